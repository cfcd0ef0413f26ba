#!/usr/bin/env bash
# Builds the programs and rescues copies of the shipped sample tables:
#   ORDERS.DBF has a wrecked intro: tabrescue rebuilds it in one step, shows
#   every byte it changes, and keeps an undo file; --undo takes it back; then
#   the same rescue by hand, tabglean salvaging its fields and tabmend writing
#   them back.
#   CUSTOMER.DBF has 12 records but a count of 3: tabmend with its sound twin.
# tabcheck tells what is wrong first, and that both are sound afterwards.
# It builds the programs alone, without the tests, so that a compiler, make
# and CMake are all it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build/sample -DCMAKE_BUILD_TYPE=Release -DTABKIT_BUILD_TESTS=OFF >/dev/null
cmake --build build/sample -j "$(nproc)" >/dev/null

bin=$PWD/build/sample
work=build/sample-rescue
rm -rf "$work"
mkdir -p "$work"
cp samples/*.DBF "$work"
cd "$work"

# Shows each command as a user types it at a shell prompt, a word that holds
# more than letters, digits and . _ / - in single quotes ('?' and '/?' would
# be patterns to the shell), then runs it.
run() {
  local line='$' word
  for word in "$@"; do
    case $word in
      '' | *[!A-Za-z0-9_./-]*) line+=" '$word'" ;;
      *) line+=" $word" ;;
    esac
  done
  echo
  echo "$line"
  "$bin/$1/$1" "${@:2}" 2>&1 || echo "(exit status $?)"
}

run tabcheck ORDERS
run tabrescue --yes ORDERS
run tabcheck ORDERS
run tabrescue --undo ORDERS
run tabmend CUSTOMER CUSTSND '?'
run tabglean ORDERS SALVAGE 3 '/?'
run tabmend ORDERS SALVAGE '?'
run tabcheck CUSTOMER ORDERS
echo
echo "The rescued tables are in $work."
