#!/usr/bin/env bash
# Builds a Release Glimmerdeck and packs it into a Debian package,
# out/glimmerdeck_<version>_<arch>.deb; install it with
#   sudo apt install ./out/glimmerdeck_*.deb
# --build-dir DIR packs an already configured build tree instead (the package
# test packs the test build); --out DIR puts the package elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/package.sh [--build-dir DIR] [--out DIR]" >&2
  exit 2
}
build=build/release
out=out
configure=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) [ $# -ge 2 ] || usage; build="$2"; configure=0; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out="$2"; shift 2 ;;
    *) usage ;;
  esac
done

if [ "$configure" = 1 ]; then
  scripts/deps.sh
  # The same tree scripts/run.sh builds, with the hardening Debian builds
  # its packages with.
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fstack-protector-strong -D_FORTIFY_SOURCE=2" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
fi
[ -f "$build/CPackConfig.cmake" ] || { echo "glimmerdeck: $build is not a configured build tree" >&2; exit 1; }
# Only what the package ships: packing builds nothing on its own.
cmake --build "$build" -j"$(nproc)" --target glimmerdeck_packaged

mkdir -p "$out"
staging="$(mktemp -d "${TMPDIR:-/tmp}/glimmer-package-XXXXXX")"
trap 'rm -rf "$staging"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$staging" >"$staging/cpack.log" 2>&1; then
  cat "$staging/cpack.log" >&2
  exit 1
fi
for deb in "$staging"/*.deb; do
  [ -f "$deb" ] || { cat "$staging/cpack.log" >&2; exit 1; }
  mv "$deb" "$out/"
  echo "$out/$(basename "$deb")"
done
