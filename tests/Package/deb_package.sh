#!/usr/bin/env bash
# Packs a build tree into the Debian package and checks what apt would
# install: the files and where they go, the control fields, that installing
# runs nothing (so no one's ~/.xscreensaver is touched), that the packed
# saver and its manual page work, and that lintian finds no errors.
# Usage: deb_package.sh SOURCE_DIR BUILD_DIR. Exits 77 (skipped) where the
# Debian tools are missing.
set -euo pipefail

source_dir="$1"
build="$2"
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so the Debian package is not built (scripts/deps.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d /tmp/glimmer-deb-XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! "$source_dir/scripts/package.sh" --build-dir "$build" --out "$work" >"$work/package.log" 2>&1; then
  cat "$work/package.log" >&2
  fail "scripts/package.sh failed"
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"
deb="$work/glimmerdeck_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work")"

# Every file and link, and nothing else (directories aside).
expected="$(
  cat <<'FILES'
./usr/bin/glimmerdeck -> ../libexec/xscreensaver/glimmerdeck
./usr/bin/glimmerdeck-installer
./usr/libexec/xscreensaver/glimmerdeck
./usr/share/applications/glimmerdeck-installer.desktop
./usr/share/doc/glimmerdeck/changelog.gz
./usr/share/doc/glimmerdeck/copyright
./usr/share/icons/hicolor/scalable/apps/glimmerdeck.svg
./usr/share/man/man1/glimmerdeck-installer.1.gz
./usr/share/man/man6/glimmerdeck.6.gz
./usr/share/xscreensaver/config/glimmerdeck.xml
FILES
)"
actual="$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "the package holds:
$actual
expected:
$expected"
dpkg-deb --contents "$deb" | awk '$6 ~ /\/(glimmerdeck|glimmerdeck-installer)$/ && $1 ~ /^-/ && $1 != "-rwxr-xr-x" { bad = 1 } END { exit bad }' ||
  fail "a program in the package is not mode 0755"

# Control fields: exact values, and the dependencies shlibdeps must find
# plus the fonts nothing links to.
field() { dpkg-deb --field "$deb" "$1"; }
while read -r name value; do
  [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', expected '$value'"
done <<FIELDS
Package glimmerdeck
Version $version
Architecture $arch
Recommends xscreensaver
Section x11
Priority optional
FIELDS
for name in Maintainer Description; do
  [ -n "$(field "$name")" ] || fail "no $name field"
done
depends="$(field Depends)"
for dependency in fonts-inter fonts-dejavu-core libc6 libstdc++6 libcairo2 libpangocairo-1.0-0 libx11-6 libxext6 \
  libgtkmm-4.0-0; do
  grep -q "^ *$dependency\( \|$\)" <<<"${depends//,/$'\n'}" ||
    fail "Depends lacks $dependency: $depends"
done
grep -q -- '-dev\b' <<<"$depends" && fail "Depends names a development package: $depends"

# No maintainer scripts: installing copies files and changes nothing else.
members="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx "\./" | LC_ALL=C sort | tr '\n' ' ')"
[ "$members" = "./control ./md5sums " ] || fail "the control archive holds: $members"

# The packed files work: the link reaches the stripped saver, the manual
# page reads cleanly, the installer finds the saver beside it.
root="$work/root"
dpkg-deb --extract "$deb" "$root"
"$root/usr/bin/glimmerdeck" --version | grep -qx "glimmerdeck $version" ||
  fail "the packed saver does not report version $version: $("$root/usr/bin/glimmerdeck" --version 2>&1)"
if command -v man >/dev/null 2>&1; then
  warnings="$(MANWIDTH=80 man -l "$root/usr/share/man/man6/glimmerdeck.6.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
  rendered="$(MANWIDTH=80 man -l "$root/usr/share/man/man6/glimmerdeck.6.gz" 2>/dev/null)"
  grep -q '^NAME' <<<"$rendered" || fail "the manual page does not render"
fi
grep -qx 'Icon=glimmerdeck' "$root/usr/share/applications/glimmerdeck-installer.desktop" ||
  fail "the installer's menu entry does not use the packed icon"

# Lintian's errors fail the check; its warnings are shown.
if ! lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian reports errors"
fi
cat "$work/lintian.log"
echo "ok: $(basename "$deb")"
