#!/usr/bin/env bash
# Installs into a scratch prefix and runs what was installed; lints the manual
# pages; builds the Debian package and lists what it holds.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for path in bin/tabmend bin/tabglean bin/tabcheck share/man/man1/tabmend.1 share/man/man1/tabglean.1 \
            share/man/man1/tabcheck.1; do
  [ -f "$work/prefix/$path" ] || fail "not installed: $path"
done

# The installed programs do a whole rescue on copies of the samples.
mkdir "$work/tables"
cp "$source"/samples/*.DBF "$work/tables"
cd "$work/tables"
"$work/prefix/bin/tabglean" ORDERS SALVAGE 3 /? >glean.out 2>glean.err || fail "tabglean failed"
"$work/prefix/bin/tabmend" ORDERS SALVAGE '?' >mend.out 2>mend.err || fail "tabmend failed"
grep -qx $'\t   # of records: 8' mend.out || fail "unexpected tabmend summary: $(cat mend.out)"
printf 'TABMEND  Kestrow  v126  Feb 15 1990\n-- Repairs damaged dBASE II/III/IV file headers\n' |
  cmp -s - mend.err || fail "unexpected tabmend banner: $(cat mend.err)"
"$work/prefix/bin/tabcheck" ORDERS >check.out 2>check.err || fail "tabcheck finds the rescued table unsound"
set +e
"$work/prefix/bin/tabmend" >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "usage run ended with $status, not 2"

# The pages render without a single warning, and man finds them under the prefix.
for page in tabmend tabglean tabcheck; do
  file="$work/prefix/share/man/man1/$page.1"
  warnings=$(groff -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  warnings=$(MANWIDTH=80 man -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $page.1: $warnings"
  MANWIDTH=80 man -M "$work/prefix/share/man" "$page" 2>/dev/null | grep -q "EXIT STATUS" ||
    fail "man -M does not show $page"
done

# The Debian package holds the programs and the pages.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/tabmend ./usr/bin/tabglean ./usr/bin/tabcheck ./usr/share/man/man1/tabmend.1 \
            ./usr/share/man/man1/tabglean.1 ./usr/share/man/man1/tabcheck.1; do
  grep -q " $path\$" <<<"$contents" || fail "package lacks $path"
done
dpkg-deb --field "$deb" Description | grep -q "dBASE" || fail "package description names no purpose"
echo "install_test: installed, ran, linted and packaged"
