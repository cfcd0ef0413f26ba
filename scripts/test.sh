#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, then the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer. Then the builds others
# make of the project, with warnings fatal, running the unit and program tests
# (and, for the plain Release build, the install and package test): a plain
# Release build, one with clang, and one with Debian's build flags. Last, the
# Windows build (cross-built, packed as a ZIP) run through the end-to-end
# tables under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --workflow --preset test
cmake --workflow --preset sanitize

jobs=$(nproc)
# DIR LABELS [CMAKE ARGUMENT...]: configure, build and test one more build.
extra_build() {
  local dir=$1 labels=$2
  shift 2
  echo "== $dir"
  cmake -S . -B "$dir" -DTABKIT_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  ctest --test-dir "$dir" -j "$jobs" -L "$labels" --output-on-failure --no-tests=error
}

extra_build build/plain-release 'unit|program|install' -DCMAKE_BUILD_TYPE=Release
CXX=clang++ extra_build build/clang 'unit|program' -DCMAKE_BUILD_TYPE=Release
(
  # As Debian's packaging helpers pass them: the preprocessor flags go with the compiler's.
  eval "$(dpkg-buildflags --export=sh)"
  export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
  extra_build build/debian-flags 'unit|program' -DCMAKE_BUILD_TYPE=None
)

cmake --workflow --preset windows
ctest --preset wine
