#!/usr/bin/env bash
# Times tabmend on a 1 KiB and on a sparse 4 GiB table, and tabglean on a
# header of 2,000 slots with and without 4 GiB of records behind it, to show
# that their cost does not grow with the table; and tabcheck's walk over the
# 4 GiB table against reading it with cat. Not a pass/fail test.
# Usage: scripts/benchmark.sh [RUNS] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200}
build=${2:-$root/build/default}
if [ ! -x "$build/tabmend/tabmend" ] || [ ! -x "$build/tabglean/tabglean" ] ||
   [ ! -x "$build/tabcheck/tabcheck" ]; then
  (cd "$root" && cmake --workflow --preset build >/dev/null)
fi
tabmend=$build/tabmend/tabmend
tabglean=$build/tabglean/tabglean
tabcheck=$build/tabcheck/tabcheck

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/samples/CUSTSND.DBF" "$work/GOOD.DBF"
cp "$root/samples/CUSTOMER.DBF" "$work/SMALL.DBF"
truncate -s 1024 "$work/SMALL.DBF"
cp "$root/samples/CUSTOMER.DBF" "$work/LARGE.DBF"
truncate -s 4G "$work/LARGE.DBF"

# 2,000 slots of one-byte character fields behind a wrecked intro.
{
  head -c 32 /dev/zero
  for i in $(seq 2000); do
    printf 'F%04d\0\0\0\0\0\0C\0\0\0\0\001\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' "$i"
  done
  printf '\r'
} > "$work/SLOTS.DBF"
cp "$work/SLOTS.DBF" "$work/SLOTSBIG.DBF"
truncate -s 4G "$work/SLOTSBIG.DBF"

# Milliseconds per run of the command, over $runs runs.
per_run() {
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do
    "$@" </dev/null >/dev/null 2>&1
  done
  end=$(date +%s%N)
  awk -v ns="$((end - start))" -v n="$runs" 'BEGIN { printf "%.3f", ns / 1e6 / n }'
}

cd "$work"
small=$(per_run "$tabmend" SMALL GOOD '?')
large=$(per_run "$tabmend" LARGE GOOD '?')
slots=$(per_run "$tabglean" SLOTS OUT 4 /?)
slots_big=$(per_run "$tabglean" SLOTSBIG OUT 4 /?)
printf 'runs each:                               %d\n' "$runs"
printf 'tabmend, 1 KiB table:                    %s ms\n' "$small"
printf 'tabmend, 4 GiB table:                    %s ms   ratio %s\n' "$large" \
  "$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%.2f", a / b }')"
printf 'tabglean, 2,000 slots:                   %s ms\n' "$slots"
printf 'tabglean, 2,000 slots and 4 GiB behind:  %s ms   ratio %s\n' "$slots_big" \
  "$(awk -v a="$slots_big" -v b="$slots" 'BEGIN { printf "%.2f", a / b }')"

# tabcheck reads every record's first byte: compare one walk with one plain read,
# both of a table already in the page cache.
cat LARGE.DBF >/dev/null
check_ms=$(runs=1 per_run "$tabcheck" LARGE)
cat_ms=$(runs=1 per_run cat LARGE.DBF)
printf 'tabcheck, 4 GiB table:                   %s ms   cat of it: %s ms   ratio %s\n' "$check_ms" "$cat_ms" \
  "$(awk -v a="$check_ms" -v b="$cat_ms" 'BEGIN { printf "%.2f", a / b }')"
