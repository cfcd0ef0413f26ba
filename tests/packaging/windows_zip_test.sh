#!/usr/bin/env bash
# Unpacks the Windows ZIP into an empty folder and runs what it holds under
# wine, with nothing beside the programs: the sample rescue must leave the
# same bytes as the Linux programs leave.
# Usage: windows_zip_test.sh ZIP LINUX_BUILD_DIR SOURCE_DIR WINE
set -euo pipefail
zip=$1
linux=$2
source=$3
wine=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "windows_zip_test: $*" >&2; exit 1; }

[ -f "$zip" ] || fail "no package at $zip (cmake --workflow --preset windows)"
(cd "$work" && cmake -E tar xf "$zip")
folder=$(ls -d "$work"/tabkit-*-win64)
listing=$(cd "$folder" && ls | sort | tr '\n' ' ')
[ "$listing" = "README.txt tabcheck.exe tabcheck.txt tabexport.exe tabexport.txt tabglean.exe tabglean.txt tabmend.exe tabmend.txt tabrescue.exe tabrescue.txt " ] ||
  fail "unexpected contents: $listing"
# The README is the Windows user's: no Linux set-up in it.
grep -q 'cmd.exe' "$folder/README.txt" || fail "README.txt says nothing of cmd.exe"
! grep -qiE 'debian|apt-get|cmake|scripts/|wine|linux' "$folder/README.txt" ||
  fail "README.txt holds the Linux set-up: $(grep -iE 'debian|apt-get|cmake|scripts/|wine|linux' "$folder/README.txt")"
for page in tabmend tabglean tabcheck tabrescue tabexport; do
  grep -q 'EXIT STATUS' "$folder/$page.txt" || fail "$page.txt is no manual page"
done
for text in tabmend tabglean tabcheck tabrescue tabexport README; do
  [ "$(grep -c $'\r$' "$folder/$text.txt")" -eq "$(wc -l <"$folder/$text.txt")" ] ||
    fail "$text.txt has lines without CR LF"
done

# The same rescue of copies of the samples, once by each build.
for side in windows linux; do
  mkdir "$work/$side"
  cp "$source"/samples/*.DBF "$work/$side"
done
# run_SIDE OUTPUT PROGRAM ARGUMENTS...: both streams appended to OUTPUT.
run_windows() {
  # Under load wine now and then ends a start with status 1 before the program ran.
  local status tries
  for tries in 1 2 3; do
    status=0
    (cd "$work/windows" && "$wine" "$folder/$2.exe" "${@:3}") >"$work/attempt" 2>&1 || status=$?
    [ "$status" -eq 1 ] && [ ! -s "$work/attempt" ] || break
  done
  cat "$work/attempt" >>"$1"
  return "$status"
}
run_linux() { (cd "$work/linux" && "$linux/$2/$2" "${@:3}") >>"$1" 2>&1; }
for side in windows linux; do
  "run_$side" "$work/$side.glean" tabglean ORDERS SALVAGE 3 /? || fail "$side tabglean failed"
  "run_$side" "$work/$side.mend" tabmend ORDERS SALVAGE '?' || fail "$side tabmend failed"
  "run_$side" "$work/$side.mend" tabmend CUSTOMER CUSTSND '?' || fail "$side tabmend failed"
  "run_$side" "$work/$side.check" tabcheck ORDERS || fail "$side tabcheck finds the rescue unsound"
done
for table in ORDERS.DBF SALVAGE.DBF CUSTOMER.DBF CUSTSND.DBF; do
  cmp -s "$work/windows/$table" "$work/linux/$table" || fail "$table differs from the Linux rescue"
done
# The console texts agree once the Windows line ends are plain line feeds.
for output in glean mend; do
  tr -d '\r' <"$work/windows.$output" | cmp -s - "$work/linux.$output" ||
    fail "$output texts differ: $(diff <(tr -d '\r' <"$work/windows.$output") "$work/linux.$output")"
done
grep -q $'^\t   # of records: 8\r$' "$work/windows.mend" || fail "no CR LF line ends on the console"
# tabexport writes the same CSV bytes on both sides, and Windows refuses SQLite, saying why.
for side in windows linux; do
  "run_$side" "$work/$side.export" tabexport CUSTOMER customer.csv || fail "$side tabexport failed"
done
cmp -s "$work/windows/customer.csv" "$work/linux/customer.csv" || fail "customer.csv differs from the Linux export"
status=0
run_windows "$work/windows.sqlite" tabexport CUSTOMER customer.sqlite || status=$?
[ "$status" -eq 2 ] && grep -q "Unable to export to SQLite: this build has no SQLite" "$work/windows.sqlite" &&
  [ ! -e "$work/windows/customer.sqlite" ] || fail "tabexport.exe did not refuse sqlite ($status): $(cat "$work/windows.sqlite")"
echo "windows_zip_test: the ZIP's programs ran alone under wine and rescued as on Linux"
