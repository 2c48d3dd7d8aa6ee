#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks where everything
# lands: the hack where the screen-saver daemon looks for it, a command in
# bin, the manual page and the settings description.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail

build="$1"
prefix="$(mktemp -d /tmp/glimmer-install-XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/libexec/xscreensaver/glimmerdeck" ] || fail "no libexec/xscreensaver/glimmerdeck"
[ -x "$prefix/bin/glimmerdeck" ] || fail "no bin/glimmerdeck"
"$prefix/bin/glimmerdeck" --version | grep -q '^glimmerdeck ' || fail "bin/glimmerdeck does not run"
[ -s "$prefix/share/man/man6/glimmerdeck.6.gz" ] || fail "no share/man/man6/glimmerdeck.6.gz"
xml="$prefix/share/xscreensaver/config/glimmerdeck.xml"
[ -s "$xml" ] || fail "no share/xscreensaver/config/glimmerdeck.xml"
grep -q '<screensaver name="glimmerdeck"' "$xml" || fail "the settings description names another hack"
manual="$prefix/share/man/man6/glimmerdeck.6.gz"
page="$(gzip -dc "$manual")"
for option in $("$prefix/bin/glimmerdeck" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p'); do
  grep -q "^\.BI\? $(printf '%s' "$option" | sed 's/-/\\\\-/g')\( \|$\)" <<<"$page" ||
    fail "the manual page has no entry for $option"
done
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$manual" 2>&1 >/dev/null | grep . && fail "the manual page has warnings"
fi
echo "ok: installed layout under $prefix"
