#!/usr/bin/env bash
# Installs what building and testing need, where a fresh Debian machine lacks it.
# Usage: install-deps.sh [build]
#   build: only what building the programs needs (a compiler, make, CMake and
#   SQLite's library, with its program to read an export back);
#   without it, also what the tests need: GoogleTest, the independent DBF
#   software (readers, and the writers of the writer matrix: its npm packages
#   come from tests/writers/package-lock.json, installed by the test itself),
#   the manual page and package linters, MinGW-w64 and wine.
set -euo pipefail

needed=(g++ make cmake libsqlite3-dev sqlite3)
if [ "${1:-}" != build ]; then
  needed+=(libgtest-dev dpkg-dev groff-base man-db lintian clang
           python3 shapelib python3-dbf python3-dbfread gdal-bin
           g++-mingw-w64-x86-64-win32 wine wine64
           python3-pyshp libdbd-xbase-perl libxbase64-dev r-cran-foreign libreoffice-calc-nogui libreoffice-base-drivers)
  # npm comes with Node.js where that is installed from elsewhere.
  command -v npm >/dev/null || needed+=(nodejs npm)
fi
missing=()
for package in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
