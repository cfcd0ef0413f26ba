#!/usr/bin/env bash
# Times each program's run against /bin/true in the same run: start-up is most
# of a run, and the floor is what the loader costs any program. Times tabmend
# on a 1 KiB and on a sparse 4 GiB table, and tabglean on a header of 2,000
# slots with and without 4 GiB of records behind it, to show that their cost
# does not grow with the table. Then tabcheck's walk over a real table of
# WALK_MIB MiB (written record by record, in the page cache) against reading
# it with cat. Last, tabcheck -q over a tree of TREE_TABLES tables of 2 to 200
# KiB (a mix of kinds, 2% of them damaged) in one run against cat of all the
# files, its peak memory against a tenth of the tree, and the time per table
# of a run for each table. Prints the figures and whether the targets are
# met; not a pass/fail test. Writes the tree with python3.
# The same table of WALK_MIB MiB exported by tabexport to CSV on standard
# output against cat, the best of five each, and to JSON Lines once; beside
# it ogr2ogr -f CSV and a CSV written from dbfread's records where they are
# installed, each once, as ratios to cat and to tabexport's.
# Usage: scripts/benchmark.sh [RUNS] [BUILD_DIR] [WALK_MIB] [TREE_TABLES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-200}
build=$(realpath -m "${2:-$root/build/default}")
walk_mib=${3:-1024}
tree_tables=${4:-10000}
if [ ! -x "$build/tabmend/tabmend" ] || [ ! -x "$build/tabglean/tabglean" ] ||
   [ ! -x "$build/tabcheck/tabcheck" ] || [ ! -x "$build/tabrescue/tabrescue" ] ||
   [ ! -x "$build/tabexport/tabexport" ]; then
  (cd "$root" && cmake --workflow --preset build >/dev/null)
fi
tabmend=$build/tabmend/tabmend
tabglean=$build/tabglean/tabglean
tabcheck=$build/tabcheck/tabcheck
tabrescue=$build/tabrescue/tabrescue
tabexport=$build/tabexport/tabexport
# The targets: a run of tabmend at most this many times /bin/true's, and the
# walk at most this many times cat's.
start_target=1.3
walk_target=1.05
tree_target=1.5
damaged_target=1.5
export_target=3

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
    "$@" </dev/null >/dev/null 2>&1 || true
  done
  end=$(date +%s%N)
  awk -v ns="$((end - start))" -v n="$runs" 'BEGIN { printf "%.3f", ns / 1e6 / n }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "met" or "not met": is RATIO at most TARGET?
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "not met") }'; }

cd "$work"
floor_before=$(per_run /bin/true SMALL GOOD '?')
small=$(per_run "$tabmend" SMALL GOOD '?')
large=$(per_run "$tabmend" LARGE GOOD '?')
slots=$(per_run "$tabglean" SLOTS OUT 4 /?)
slots_big=$(per_run "$tabglean" SLOTSBIG OUT 4 /?)
check=$(per_run "$tabcheck" SMALL)
floor_after=$(per_run /bin/true SMALL GOOD '?')
floor=$(awk -v a="$floor_before" -v b="$floor_after" 'BEGIN { printf "%.3f", (a + b) / 2 }')
mend_ratio=$(ratio "$small" "$floor")
printf 'runs each:                               %d\n' "$runs"
printf '/bin/true:                               %s ms   (before %s, after %s)\n' \
  "$floor" "$floor_before" "$floor_after"
printf 'tabmend, 1 KiB table:                    %s ms   %sx /bin/true\n' "$small" "$mend_ratio"
printf 'tabmend, 4 GiB table:                    %s ms   ratio to 1 KiB %s\n' "$large" "$(ratio "$large" "$small")"
printf 'tabglean, 2,000 slots:                   %s ms   %sx /bin/true\n' "$slots" "$(ratio "$slots" "$floor")"
printf 'tabglean, 2,000 slots and 4 GiB behind:  %s ms   ratio to without %s\n' "$slots_big" \
  "$(ratio "$slots_big" "$slots")"
printf 'tabcheck, 1 KiB table:                   %s ms   %sx /bin/true\n' "$check" "$(ratio "$check" "$floor")"

# A sound table of real records, none of it a hole: the sample's first record
# doubled to a block of 64 MiB or more, as many blocks as make WALK_MIB, then
# the table's own count.
header_size=$(od -An -tu2 -j8 -N2 "$root/samples/CUSTOMER.DBF" | tr -d ' ')
record_size=$(od -An -tu2 -j10 -N2 "$root/samples/CUSTOMER.DBF" | tr -d ' ')
head -c "$header_size" "$root/samples/CUSTOMER.DBF" > WALK.DBF
dd if="$root/samples/CUSTOMER.DBF" of=block bs=1 skip="$header_size" count="$record_size" status=none
block_mib=$(( walk_mib < 64 ? walk_mib : 64 ))
while [ "$(stat -c %s block)" -lt $((block_mib << 20)) ]; do
  cat block block > double && mv double block
done
block_size=$(stat -c %s block)
for _ in $(seq $(( ((walk_mib << 20) + block_size - 1) / block_size ))); do cat block; done >> WALK.DBF
rm block
printf '\032' >> WALK.DBF
"$tabmend" WALK.DBF WALK.DBF '?' >/dev/null 2>&1 || { echo "benchmark: tabmend cannot count the walk table" >&2; exit 1; }
walk_status=0
"$tabcheck" WALK.DBF >/dev/null 2>&1 || walk_status=$?
[ "$walk_status" -eq 0 ] || echo "benchmark: tabcheck finds the walk table unsound ($walk_status)" >&2

# Both read the table from the page cache; the best of five each, taken in turn.
cat WALK.DBF >/dev/null
walk_best='' cat_best=''
for _ in 1 2 3 4 5; do
  walk_ms=$(runs=1 per_run "$tabcheck" WALK.DBF)
  cat_ms=$(runs=1 per_run cat WALK.DBF)
  walk_best=$(awk -v a="$walk_ms" -v b="${walk_best:-$walk_ms}" 'BEGIN { print (a < b ? a : b) }')
  cat_best=$(awk -v a="$cat_ms" -v b="${cat_best:-$cat_ms}" 'BEGIN { print (a < b ? a : b) }')
done
walk_ratio=$(ratio "$walk_best" "$cat_best")
printf 'tabcheck, %s MiB of real records:      %s ms   cat of it: %s ms   %sx cat\n' \
  "$(( $(stat -c %s WALK.DBF) >> 20 ))" "$walk_best" "$cat_best" "$walk_ratio"
printf 'target tabmend <= %sx /bin/true:        %s (%sx)\n' "$start_target" \
  "$(verdict "$mend_ratio" "$start_target")" "$mend_ratio"
printf 'target tabcheck walk <= %sx cat:       %s (%sx)\n' "$walk_target" \
  "$(verdict "$walk_ratio" "$walk_target")" "$walk_ratio"

# The walk table damaged as accidents do, each run against its floor in one
# run, the best of three each, taken in turn: 4 KiB of random bytes in the
# middle, one byte inserted a third in, letters in every number field (no
# value parses), 4 GiB of holes behind its records (a sparse table of 5 GiB), a
# table of 40 fields with its first 512 bytes zeroed (tabcheck, and tabrescue
# --rebuild --dry-run), the header over garbage, and --salvage of the random
# one against cp of it.
# The best of three of the command and of its floor, in turn: "MS FLOOR_MS RATIO".
paired() {
  local best='' floor_best='' ms floor_ms
  for _ in 1 2 3; do
    rm -f SALVAGED.DBF SALVAGED.DBF.rejects COPY.DBF
    ms=$(runs=1 per_run sh -c "$1")
    floor_ms=$(runs=1 per_run sh -c "$2")
    best=$(awk -v a="$ms" -v b="${best:-$ms}" 'BEGIN { print (a < b ? a : b) }')
    floor_best=$(awk -v a="$floor_ms" -v b="${floor_best:-$floor_ms}" 'BEGIN { print (a < b ? a : b) }')
  done
  printf '%s %s %s' "$best" "$floor_best" "$(ratio "$best" "$floor_best")"
}
damaged_row() {
  local label=$1 figures
  figures=$(paired "$2" "$3")
  set -- $figures
  printf '%-40s %s ms   floor: %s ms   %sx   target <= %sx: %s\n' "$label" "$1" "$2" "$3" "$damaged_target" \
    "$(verdict "$3" "$damaged_target")"
}
walk_size=$(stat -c %s WALK.DBF)
records_in=$(( (walk_size - header_size - 1) / record_size ))
cp WALK.DBF RANDOM.DBF
head -c 4096 /dev/urandom | dd of=RANDOM.DBF bs=1 seek=$(( header_size + records_in / 2 * record_size + 5 )) \
  conv=notrunc status=none
at=$(( header_size + records_in / 3 * record_size + 17 ))
{ head -c "$at" WALK.DBF; printf 'X'; tail -c +$((at + 1)) WALK.DBF; } > INSERTED.DBF
# Letters over every number field of every record.
python3 - WALK.DBF LETTERS.DBF "$header_size" "$record_size" <<'PY'
import sys
source, target, header_size, record_size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
with open(source, "rb") as table, open(target, "wb") as out:
    head = table.read(header_size)
    out.write(head)
    numbers, offset = [], 1
    for slot in range(32, header_size - 32, 32):
        if head[slot] == 0x0D:
            break
        if head[slot + 11:slot + 12] in (b"N", b"F"):
            numbers.append((offset, head[slot + 16]))
        offset += head[slot + 16]
    per_block = 1 << 16
    while True:
        block = bytearray(table.read(record_size * per_block))
        whole = len(block) // record_size
        for at, length in numbers:
            letters = (b"ABCDEFGHIJKLMNOPQRSTUVWXYZ" * 10)[:length]
            for r in range(whole):
                start = r * record_size + at
                block[start:start + length] = letters
        out.write(block)
        if whole < per_block:
            break
PY
# The holes take the place of records: no marker before them.
head -c -1 WALK.DBF > SPARSE.DBF
truncate -s +4G SPARSE.DBF
# A table of 40 fields as large as the walk table, its first 512 bytes zeroed:
# the intro and the first descriptors lost, the records' start to be found.
python3 - LOST.DBF "$(stat -c %s WALK.DBF)" <<'PY'
import struct, sys
target, size = sys.argv[1], int(sys.argv[2])
fields = [("F%02d" % i, "NCDLC"[i % 5], {"N": 10, "C": 12, "D": 8, "L": 1}["NCDLC"[i % 5]]) for i in range(40)]
record_size = 1 + sum(length for _, _, length in fields)
header_size = 32 + 32 * len(fields) + 1
per_block = 4096
block = bytearray()
for r in range(per_block):
    block += b" "
    for i, (name, kind, length) in enumerate(fields):
        if kind == "N":
            block += b"%*d.%02d" % (length - 3, (r * 37 + i) % 100000, r % 100)
        elif kind == "C":
            block += (b"NAME%d-%d" % (r, i)).ljust(length)[:length]
        elif kind == "D":
            block += b"2025%02d%02d" % (r % 12 + 1, r % 28 + 1)
        else:
            block += b"TF"[r % 2:r % 2 + 1]
blocks = max(1, size // len(block))
head = struct.pack("<B3BIHH20x", 3, 125, 11, 2, blocks * per_block, header_size, record_size)
for name, kind, length in fields:
    head += name.encode().ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([length, 2 if kind == "N" else 0])
    head += b"\0" * 14
with open(target, "wb") as out:
    out.write(bytes(512) + (head + b"\r")[512:])
    for _ in range(blocks):
        out.write(block)
    out.write(b"\x1a")
PY
# The walk table's header over bytes at random (no marker among them): a
# table of garbage, or a file of another kind, of the table's size.
{ head -c "$header_size" WALK.DBF; head -c $((walk_size - header_size - 1)) /dev/urandom | tr '\032' x; printf '\032'; } \
  > GARBAGE.DBF
cat RANDOM.DBF INSERTED.DBF LETTERS.DBF LOST.DBF GARBAGE.DBF >/dev/null
damaged_row "tabcheck, 4 KiB of random bytes:" "'$tabcheck' RANDOM.DBF" "cat RANDOM.DBF"
damaged_row "tabcheck, one byte inserted:" "'$tabcheck' INSERTED.DBF" "cat INSERTED.DBF"
damaged_row "tabcheck, letters in every number:" "'$tabcheck' LETTERS.DBF" "cat LETTERS.DBF"
damaged_row "tabcheck, sparse 5 GiB table:" "'$tabcheck' SPARSE.DBF" "cat SPARSE.DBF"
damaged_row "tabcheck, 512 bytes zeroed, 40 fields:" "'$tabcheck' LOST.DBF" "cat LOST.DBF"
damaged_row "tabrescue --rebuild --dry-run, lost:" "'$tabrescue' --rebuild --dry-run LOST.DBF" "cat LOST.DBF"
damaged_row "tabcheck, garbage of the table's size:" "'$tabcheck' GARBAGE.DBF" "cat GARBAGE.DBF"
damaged_row "tabrescue --salvage, random bytes:" "'$tabrescue' --salvage SALVAGED.DBF RANDOM.DBF" \
  "cp RANDOM.DBF COPY.DBF"
rm -f RANDOM.DBF INSERTED.DBF LETTERS.DBF SPARSE.DBF LOST.DBF GARBAGE.DBF SALVAGED.DBF SALVAGED.DBF.rejects COPY.DBF

# The export of the same table to CSV, standard output to /dev/null, as cat's.
export_status=0
"$tabexport" WALK.DBF - >/dev/null 2>&1 || export_status=$?
[ "$export_status" -eq 0 ] || echo "benchmark: tabexport of the walk table ended with $export_status" >&2
export_best='' cat_best=''
for _ in 1 2 3 4 5; do
  export_ms=$(runs=1 per_run "$tabexport" WALK.DBF -)
  cat_ms=$(runs=1 per_run cat WALK.DBF)
  export_best=$(awk -v a="$export_ms" -v b="${export_best:-$export_ms}" 'BEGIN { print (a < b ? a : b) }')
  cat_best=$(awk -v a="$cat_ms" -v b="${cat_best:-$cat_ms}" 'BEGIN { print (a < b ? a : b) }')
done
export_ratio=$(ratio "$export_best" "$cat_best")
printf 'tabexport to CSV, %s MiB:               %s ms   cat of it: %s ms   %sx cat\n' \
  "$(( $(stat -c %s WALK.DBF) >> 20 ))" "$export_best" "$cat_best" "$export_ratio"
jsonl_ms=$(runs=1 per_run "$tabexport" --format jsonl WALK.DBF -)
printf '  tabexport to JSON Lines of it:         %s ms   %sx cat\n' "$jsonl_ms" "$(ratio "$jsonl_ms" "$cat_best")"
export_peak=$(/usr/bin/time -f %M "$tabexport" WALK.DBF - 2>&1 >/dev/null | tail -1 || true)
printf '  peak memory of the export:             %s KiB\n' "$export_peak"
# The peers, once each: ogr2ogr's CSV driver, and python's csv over dbfread.
if command -v ogr2ogr >/dev/null; then
  ogr_ms=$(runs=1 per_run ogr2ogr -f CSV /vsistdout/ WALK.DBF)
  printf '  ogr2ogr -f CSV of it:                  %s ms   %sx cat, %sx tabexport\n' "$ogr_ms" \
    "$(ratio "$ogr_ms" "$cat_best")" "$(ratio "$ogr_ms" "$export_best")"
fi
if /usr/bin/python3 -c 'import dbfread' 2>/dev/null; then
  dbfread_ms=$(runs=1 per_run /usr/bin/python3 -c '
import csv, sys, dbfread
table = dbfread.DBF(sys.argv[1], encoding="latin-1")
out = csv.writer(sys.stdout)
out.writerow(table.field_names)
for record in table:
    out.writerow(record.values())' WALK.DBF)
  printf '  dbfread to csv of it:                  %s ms   %sx cat, %sx tabexport\n' "$dbfread_ms" \
    "$(ratio "$dbfread_ms" "$cat_best")" "$(ratio "$dbfread_ms" "$export_best")"
fi
printf 'target tabexport to CSV <= %sx cat:     %s (%sx)\n' "$export_target" \
  "$(verdict "$export_ratio" "$export_target")" "$export_ratio"

# The tree: folders of 100 tables each; the kinds are drawn from a plain table,
# dBASE III and IV and FoxPro tables with a memo field and their memo file, and
# a Visual FoxPro table with its backlink. One table in 50 has a wrong count.
python3 - "$tree_tables" tree <<'PY'
import os, random, struct, sys
count, root = int(sys.argv[1]), sys.argv[2]
rng = random.Random(20)
fields = [(b"CODE", b"C", 10), (b"NAME", b"C", 30), (b"AMOUNT", b"N", 12), (b"SINCE", b"D", 8), (b"OPEN", b"L", 1)]
kinds = [(0x03, None, False), (0x83, "DBT", False), (0x8B, "DBT", False), (0xF5, "FPT", False), (0x30, None, True)]
for i in range(count):
    folder = os.path.join(root, "f%03d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    version, memo, backlink = kinds[rng.randrange(len(kinds))]
    table_fields = fields + ([(b"NOTES", b"M", 10)] if memo else [])
    record_size = 1 + sum(length for _, _, length in table_fields)
    header_size = 32 + 32 * len(table_fields) + 1 + (263 if backlink else 0)
    records = max(1, (rng.randint(2 << 10, 200 << 10) - header_size) // record_size)
    stated = records + 7 if i % 50 == 49 else records
    head = struct.pack("<B3BIHH20x", version, 125, 11, 2, stated, header_size, record_size)
    for name, kind, length in table_fields:
        head += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([length, 2 if kind == b"N" else 0]) + b"\0" * 14
    head += b"\r" + b"\0" * (263 if backlink else 0)
    record = b" " + b"".join(bytes([65 + (j % 26)]) * length if kind == b"C" else
                            b"%*d" % (length, j * 7) if kind == b"N" else
                            b"20251102" if kind == b"D" else b"T" if kind == b"L" else b" " * length
                            for j, (name, kind, length) in enumerate(table_fields))
    name = os.path.join(folder, "t%05d" % i)
    with open(name + ".dbf", "wb") as table:
        table.write(head + record * records + b"\x1a")
    if memo:
        with open(name + "." + memo.lower(), "wb") as memo_file:
            # An empty memo file: its next free block right behind its header.
            if memo == "FPT":
                memo_file.write(struct.pack(">IHH", 8, 0, 64).ljust(512, b"\0"))
            else:
                memo_file.write(struct.pack("<I16xH", 1, 512 if version == 0x8B else 0).ljust(512, b"\0"))
PY
tree_bytes=$(du -sb tree | cut -f1)
tree_status=0
"$tabcheck" -q tree >tree.lines 2>/dev/null || tree_status=$?
damaged=$(grep -c ': not sound: ' tree.lines || true)
[ "$tree_status" -eq 1 ] && [ "$damaged" -eq $((tree_tables / 50)) ] ||
  echo "benchmark: tabcheck -q of the tree: status $tree_status, $damaged tables not sound" >&2

# Both from the page cache, the best of five each, taken in turn.
find tree -type f -exec cat {} + >/dev/null
tree_best='' tree_cat_best=''
for _ in 1 2 3 4 5; do
  tree_ms=$(runs=1 per_run "$tabcheck" -q tree)
  tree_cat_ms=$(runs=1 per_run sh -c 'find tree -type f -exec cat {} + >/dev/null')
  tree_best=$(awk -v a="$tree_ms" -v b="${tree_best:-$tree_ms}" 'BEGIN { print (a < b ? a : b) }')
  tree_cat_best=$(awk -v a="$tree_cat_ms" -v b="${tree_cat_best:-$tree_cat_ms}" 'BEGIN { print (a < b ? a : b) }')
done
tree_ratio=$(ratio "$tree_best" "$tree_cat_best")

# Peak memory in KiB, of the whole tree and of its first tenth.
peak_kib() { /usr/bin/time -f %M "$tabcheck" -q "$@" 2>&1 >/dev/null | tail -1 || true; }
tenth=$(( (tree_tables + 999) / 1000 ))
tree_peak=$(peak_kib tree)
tenth_peak=$(peak_kib $(for n in $(seq 0 $((tenth - 1))); do printf 'tree/f%03d ' "$n"; done))

# A run for each table.
start=$(date +%s%N)
find tree -name '*.dbf' -print0 | xargs -0 -n 1 "$tabcheck" -q >/dev/null 2>&1 || true
end=$(date +%s%N)
each_ms=$(awk -v ns="$((end - start))" -v n="$tree_tables" 'BEGIN { printf "%.3f", ns / 1e6 / n }')

printf 'tabcheck -q, a tree of %d tables, %d MiB:  %s ms   cat of them: %s ms   %sx cat\n' \
  "$tree_tables" "$((tree_bytes >> 20))" "$tree_best" "$tree_cat_best" "$tree_ratio"
printf '  per table:                             %s ms in one run, %s ms in a run each\n' \
  "$(awk -v a="$tree_best" -v n="$tree_tables" 'BEGIN { printf "%.3f", a / n }')" "$each_ms"
printf '  peak memory:                           %s KiB; over a tenth of the tables %s KiB\n' \
  "$tree_peak" "$tenth_peak"
printf 'target tabcheck -q of a tree <= %sx cat: %s (%sx)\n' "$tree_target" \
  "$(verdict "$tree_ratio" "$tree_target")" "$tree_ratio"
