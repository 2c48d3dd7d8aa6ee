#!/usr/bin/env bash
# Runs the real saver full screen at 1920x1080 on a private Xvfb for a while
# and prints the CPU seconds per wall second of the saver, of the X server
# and of both together, read from /proc.
# Usage: bench/cpu.sh [GLIMMERDECK] [SECONDS] [-- saver options...]
set -euo pipefail
cd "$(dirname "$0")/.."

binary="${1:-build/release/glimmerdeck}"
seconds="${2:-20}"
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
if [ ! -x "$binary" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF >/dev/null
  cmake --build build/release -j2 --target glimmerdeck >/dev/null
fi

work="$(mktemp -d /tmp/glimmer-cpu-XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
[ -s "$work/displayfd" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/displayfd")"

env -u XSCREENSAVER_WINDOW DISPLAY="$display" XDG_CONFIG_HOME="$work" "$binary" --root "$@" 2>"$work/saver.log" &
saver=$!
pids+=("$saver")

# utime + stime in clock ticks; the name field may hold spaces, so skip past it.
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
now() { date +%s.%N; }

sleep 2
kill -0 "$saver" 2>/dev/null || { cat "$work/saver.log" >&2; exit 1; }
t0="$(now)"; s0="$(ticks "$saver")"; x0="$(ticks "$xvfb")"
sleep "$seconds"
t1="$(now)"; s1="$(ticks "$saver")"; x1="$(ticks "$xvfb")"
kill -0 "$saver" 2>/dev/null || { cat "$work/saver.log" >&2; exit 1; }

awk -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v s="$((s1 - s0))" -v x="$((x1 - x0))" 'BEGIN {
  wall = t1 - t0
  printf "1920x1080, %.1f s of wall time\n", wall
  printf "glimmerdeck  %.3f CPU-s/s\n", s / hz / wall
  printf "Xvfb         %.3f CPU-s/s\n", x / hz / wall
  printf "combined     %.3f CPU-s/s\n", (s + x) / hz / wall
}'
