#!/usr/bin/env bash
# Builds the programs and rescues copies of the shipped sample tables:
#   ORDERS.DBF has a wrecked intro: tabrescue rebuilds it in one step, shows
#   every byte it changes, and keeps an undo file; --undo takes it back; then
#   the same rescue by hand, tabglean salvaging its fields and tabmend writing
#   them back.
#   CUSTOMER.DBF has 12 records but a count of 3: tabmend with its sound twin.
# tabcheck tells what is wrong first, and that both are sound afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --workflow --preset build >/dev/null

bin=$PWD/build/default
work=build/sample-rescue
rm -rf "$work"
mkdir -p "$work"
cp samples/*.DBF "$work"
cd "$work"

run() {
  echo
  echo "\$ $*"
  "$bin/$1/$1" "${@:2}" 2>&1 || echo "(exit status $?)"
}

run tabcheck ORDERS
run tabrescue --yes ORDERS
run tabcheck ORDERS
run tabrescue --undo ORDERS
run tabmend CUSTOMER CUSTSND '?'
run tabglean ORDERS SALVAGE 3 /?
run tabmend ORDERS SALVAGE '?'
run tabcheck CUSTOMER
run tabcheck ORDERS
echo
echo "The rescued tables are in $work."
