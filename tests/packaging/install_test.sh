#!/usr/bin/env bash
# Installs into a scratch prefix and runs what was installed; lints the manual
# pages; builds the Debian package twice, checks that both are the same bytes
# and what they hold, and runs lintian on it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PROGRAM...
set -euo pipefail
build=$1
source=$2
shift 2
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "install_test: no programs named" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
paths=(share/doc/tabkit/copyright share/doc/tabkit/changelog.gz)
for program in "${programs[@]}"; do
  paths+=("bin/$program" "share/man/man1/$program.1.gz")
done
for path in "${paths[@]}"; do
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
for page in "${programs[@]}"; do
  file="$work/prefix/share/man/man1/$page.1.gz"
  warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page.1: $warnings"
  warnings=$(MANWIDTH=80 man -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $page.1: $warnings"
  MANWIDTH=80 man -M "$work/prefix/share/man" "$page" 2>/dev/null | grep -q "EXIT STATUS" ||
    fail "man -M does not show $page"
done

# The Debian package holds the programs, their pages and the licence; two runs
# of cpack give the same bytes.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/*.deb)
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/again" >/dev/null
cmp -s "$deb" "$work"/again/*.deb || fail "two builds of the package differ"
contents=$(dpkg-deb --contents "$deb")
for path in "${paths[@]}"; do
  grep -q " ./usr/$path\$" <<<"$contents" || fail "package lacks /usr/$path"
done
description=$(dpkg-deb --field "$deb" Description)
grep -q "dBASE" <<<"$description" || fail "package description names no purpose"
for program in "${programs[@]}"; do
  grep -q "^ $program " <<<"$description" || fail "package description does not name $program"
done
depends=$(dpkg-deb --field "$deb" Depends)
grep -q "libsqlite3-0" <<<"$depends" || fail "package does not depend on SQLite's library: $depends"
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tabkit/changelog.gz | zcat | head -1 |
  grep -q "^tabkit ($version) " || fail "the changelog's newest entry is not version $version"

# lintian shows no error and no warning.
status=0
lint=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
lint=$(grep -v '^running with root privileges is not recommended!$' <<<"$lint" || true)
[ "$status" -eq 0 ] && [ -z "$lint" ] || fail "lintian ended with $status: $lint"
echo "install_test: installed, ran, linted and packaged"
