#!/usr/bin/env bash
# Runs the real saver with --wayland on a headless sway with one 1920x1080
# output for a while and prints the CPU seconds per wall second of the saver,
# of the compositor and of both together, read from /proc: the Wayland
# counterpart of bench/cpu.sh. Sway refuses to run as root, so as root both
# run as nobody from copies in a temporary directory.
# Usage: bench/cpu-wayland.sh [GLIMMERDECK] [SECONDS] [-- saver options...]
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

chmod 755 "$work"
mkdir -m 700 "$work/run"
install -m 755 "$binary" "$work/glimmerdeck"
printf 'xwayland disable\noutput HEADLESS-1 mode 1920x1080\n' >"$work/sway.conf"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$work" "$work/run"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
session=(env -i HOME="$work" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run")

"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
pids+=("$sway")
socket=""
for _ in $(seq 100); do
  socket="$(cd "$work/run" && ls wayland-[0-9] 2>/dev/null | head -n1)" && [ -n "$socket" ] && break
  sleep 0.1
done
[ -n "$socket" ] || { echo "sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }

"${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$socket" XDG_CONFIG_HOME="$work" \
  "$work/glimmerdeck" --wayland "$@" 2>"$work/saver.log" &
saver=$!
pids+=("$saver")

# utime + stime in clock ticks; the name field may hold spaces, so skip past it.
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
now() { date +%s.%N; }

sleep 2
kill -0 "$saver" 2>/dev/null || { cat "$work/saver.log" >&2; exit 1; }
t0="$(now)"; s0="$(ticks "$saver")"; c0="$(ticks "$sway")"
sleep "$seconds"
t1="$(now)"; s1="$(ticks "$saver")"; c1="$(ticks "$sway")"
kill -0 "$saver" 2>/dev/null || { cat "$work/saver.log" >&2; exit 1; }

awk -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v s="$((s1 - s0))" -v c="$((c1 - c0))" 'BEGIN {
  wall = t1 - t0
  printf "1920x1080 on headless sway (pixman), %.1f s of wall time\n", wall
  printf "glimmerdeck  %.3f CPU-s/s\n", s / hz / wall
  printf "sway         %.3f CPU-s/s\n", c / hz / wall
  printf "combined     %.3f CPU-s/s\n", (s + c) / hz / wall
}'
