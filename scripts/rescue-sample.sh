#!/usr/bin/env bash
# Builds the programs and rescues copies of the shipped sample tables:
#   CUSTOMER.DBF has 12 records but a count of 3: tabmend with its sound twin.
#   ORDERS.DBF has a wrecked intro: tabglean salvages its fields, tabmend writes them back.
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
run tabmend CUSTOMER CUSTSND '?'
run tabglean ORDERS SALVAGE 3 /?
run tabmend ORDERS SALVAGE '?'
run tabcheck CUSTOMER
run tabcheck ORDERS
echo
echo "The rescued tables are in $work."
