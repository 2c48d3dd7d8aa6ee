#!/usr/bin/env bash
# Times the real saver from its start to its first frame on screen: on a
# private Xvfb of each size, glimmer_first_frame starts `glimmerdeck --root`
# again and again and waits for the server to report the first drawing.
# Usage: bench/first-frame.sh [GLIMMERDECK] [RUNS] [-- saver options...]
# Sizes: 1920x1080, and 3840x2160 at scale 2.
set -euo pipefail
cd "$(dirname "$0")/.."

binary="${1:-build/release/glimmerdeck}"
runs="${2:-7}"
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
if [ ! -x "$binary" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF >/dev/null
  cmake --build build/release -j2 --target glimmerdeck >/dev/null
fi
watcher=build/test/bench/glimmer_first_frame
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_WERROR=ON >/dev/null
cmake --build build/test -j2 --target glimmer_first_frame >/dev/null

work="$(mktemp -d /tmp/glimmer-first-XXXXXX)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for setting in "1920x1080 1" "3840x2160 2"; do
  read -r size scale <<<"$setting"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/fd" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/fd" ] && break; sleep 0.1; done
  [ -s "$work/fd" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  printf '%s scale %s: ' "$size" "$scale"
  env -u XSCREENSAVER_WINDOW -u WAYLAND_DISPLAY DISPLAY=":$(head -n1 "$work/fd")" XDG_CONFIG_HOME="$work" \
    "$watcher" --runs "$runs" -- "$binary" --root --scale "$scale" "$@"
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  : >"$work/fd"
done
