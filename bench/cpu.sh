#!/usr/bin/env bash
# Runs the real saver full screen for a while and prints the CPU seconds per
# wall second of the saver, of its display server and of both together, read
# from /proc. With --peer, XScreenSaver's m6502 hack runs on an X server of
# its own beside it, measured over the same seconds, so the two compare under
# the same load.
# Usage: bench/cpu.sh [--host x11|wayland] [--peer] [--size WxH]
#                     [GLIMMERDECK] [SECONDS] [-- saver options...]
#   --host x11      (default) the saver with --root on a private Xvfb
#   --host wayland  the saver with --wayland on a headless sway (pixman);
#                   sway refuses root, so as root both run as nobody
#   --peer          also m6502 -root on a second Xvfb of the same size
#   --size WxH      the screen, 1920x1080 by default
set -euo pipefail
cd "$(dirname "$0")/.."

host=x11
peer=0
size=1920x1080
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="$2"; shift 2 ;;
    --peer) peer=1; shift ;;
    --size) size="$2"; shift 2 ;;
    *) break ;;
  esac
done
case "$host" in x11 | wayland) ;; *) echo "unknown host: $host (x11 or wayland)" >&2; exit 2 ;; esac
binary="${1:-build/release/glimmerdeck}"
seconds="${2:-20}"
shift $(($# < 2 ? $# : 2))
[ "${1:-}" = "--" ] && shift
if [ ! -x "$binary" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF >/dev/null
  cmake --build build/release -j2 --target glimmerdeck >/dev/null
fi
m6502=""
if [ "$peer" -eq 1 ]; then
  for candidate in /usr/libexec/xscreensaver/m6502 /usr/lib/xscreensaver/m6502; do
    [ -x "$candidate" ] && m6502="$candidate" && break
  done
  [ -n "$m6502" ] || { echo "--peer needs XScreenSaver's m6502 hack (Debian: xscreensaver-data-extra)" >&2; exit 1; }
fi

work="$(mktemp -d /tmp/glimmer-cpu-XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts an Xvfb of the screen's size; sets xvfb_pid and xvfb_display.
start_xvfb() {
  local fd="$work/displayfd-$1"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fd" 2>"$work/xvfb-$1.log" &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 100); do [ -s "$fd" ] && break; sleep 0.1; done
  [ -s "$fd" ] || { echo "Xvfb did not start" >&2; exit 1; }
  xvfb_display=":$(head -n1 "$fd")"
}

if [ "$host" = x11 ]; then
  start_xvfb saver
  server=$xvfb_pid
  server_name=Xvfb
  env -u XSCREENSAVER_WINDOW DISPLAY="$xvfb_display" XDG_CONFIG_HOME="$work" "$binary" --root "$@" \
    2>"$work/saver.log" &
  saver=$!
  pids+=("$saver")
else
  chmod 755 "$work"
  mkdir -m 700 "$work/run"
  install -m 755 "$binary" "$work/glimmerdeck"
  printf 'xwayland disable\noutput HEADLESS-1 mode %s\n' "$size" >"$work/sway.conf"
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$work" "$work/run"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  session=(env -i HOME="$work" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$work/run")
  "${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  server=$!
  server_name=sway
  pids+=("$server")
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
fi

if [ -n "$m6502" ]; then
  start_xvfb peer
  peer_server=$xvfb_pid
  env -u XSCREENSAVER_WINDOW DISPLAY="$xvfb_display" "$m6502" -root 2>"$work/m6502.log" &
  peer_hack=$!
  pids+=("$peer_hack")
fi

# utime + stime in clock ticks; the name field may hold spaces, so skip past it.
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
now() { date +%s.%N; }
alive() {
  kill -0 "$saver" 2>/dev/null || { cat "$work/saver.log" >&2; exit 1; }
  if [ -n "$m6502" ]; then kill -0 "$peer_hack" 2>/dev/null || { cat "$work/m6502.log" >&2; exit 1; }; fi
}

sleep 2
alive
t0="$(now)"; s0="$(ticks "$saver")"; x0="$(ticks "$server")"
p0=0; q0=0
if [ -n "$m6502" ]; then p0="$(ticks "$peer_hack")"; q0="$(ticks "$peer_server")"; fi
sleep "$seconds"
t1="$(now)"; s1="$(ticks "$saver")"; x1="$(ticks "$server")"
p1=0; q1=0
if [ -n "$m6502" ]; then p1="$(ticks "$peer_hack")"; q1="$(ticks "$peer_server")"; fi
alive

awk -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" -v s="$((s1 - s0))" -v x="$((x1 - x0))" \
  -v p="$((p1 - p0))" -v q="$((q1 - q0))" -v peer="$peer" -v size="$size" -v host="$host" -v name="$server_name" 'BEGIN {
  wall = t1 - t0
  printf "%s on %s, %.1f s of wall time\n", size, host, wall
  printf "glimmerdeck      %.3f CPU-s/s\n", s / hz / wall
  printf "%-16s %.3f CPU-s/s\n", name, x / hz / wall
  printf "combined         %.3f CPU-s/s\n", (s + x) / hz / wall
  if (peer) {
    printf "m6502            %.3f CPU-s/s\n", p / hz / wall
    printf "its Xvfb         %.3f CPU-s/s\n", q / hz / wall
    printf "m6502 combined   %.3f CPU-s/s\n", (p + q) / hz / wall
    if (p + q > 0)
      printf "ratio            %.2f (glimmerdeck and its server over m6502 and its Xvfb)\n", (s + x) / (p + q)
  }
}'
