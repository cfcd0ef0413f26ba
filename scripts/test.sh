#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the Windows build
# (cross-built, packed as a ZIP) run through the end-to-end tables under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --workflow --preset test
cmake --workflow --preset sanitize
cmake --workflow --preset windows
ctest --preset wine
