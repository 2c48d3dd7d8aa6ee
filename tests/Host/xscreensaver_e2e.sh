#!/usr/bin/env bash
# Runs the real screen-saver daemon on a private Xvfb with a temporary home
# whose programs list holds only the saver, activates it, checks that the
# saver's frame is on the screen, and deactivates it again.
# The daemon refuses to start hacks as root, so as root everything runs as
# nobody. Usage: xscreensaver_e2e.sh path/to/glimmerdeck, or a bare command
# name (xscreensaver_e2e.sh glimmerdeck) to test an installed saver listed
# the way users list it, found on the daemon's own search path.
set -euo pipefail

binary="$1"
work="$(mktemp -d /tmp/glimmer-xss-XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Bounded waits: `until_true SECONDS command...`.
until_true() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

home="$work/home"
mkdir -p "$home"
chmod 755 "$work"
if [[ "$binary" == */* ]]; then
  # The build tree may not be readable by the unprivileged user.
  install -m 755 "$binary" "$work/glimmerdeck"
  command="$work/glimmerdeck"
else
  command="$binary"
fi
cat >"$home/.xscreensaver" <<CONFIG
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
textMode:	literal
programs:	"Glimmerdeck"  $command --root --theme lcars	\\n\\
CONFIG

run_as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R 65534:65534 "$home"
  run_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
as_user() {
  "${run_as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin ${display:+DISPLAY="$display"} "$@"
}

# Started as plain commands, not through as_user, so that $! is the server
# and the daemon themselves and the clean-up reaches them.
: >"$work/displayfd"
"${run_as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin \
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/displayfd" 2>"$work/xvfb.log" &
pids+=($!)
until_true 10 test -s "$work/displayfd" || fail "Xvfb did not start"
display=":$(head -n1 "$work/displayfd")"

"${run_as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" \
  xscreensaver --no-splash ${GLIMMER_E2E_VERBOSE:+-verbose} >"$work/xscreensaver.log" 2>&1 &
pids+=($!)
until_true 30 as_user xscreensaver-command -version >/dev/null 2>&1 || fail "the daemon did not come up"

as_user xscreensaver-command -activate >/dev/null
saver_pid() { pgrep -f "^$command --root" | head -n1; }
saver_running() { [ -n "$(saver_pid)" ]; }
until_true 10 saver_running || fail "activating did not start the saver"
pid="$(saver_pid)"
executable="$(readlink "/proc/$pid/exe" 2>/dev/null)" || fail "the saver ended as soon as it started"
tr '\0' '\n' <"/proc/$pid/environ" | grep -q '^XSCREENSAVER_WINDOW=' || fail "the saver has no XSCREENSAVER_WINDOW"

# The share of the screen in the theme's background colour.
backdrop_share() {
  as_user import -window root png:- >"$work/shot.png" 2>>"$work/import.log" || return 1
  convert "$work/shot.png" -fuzz 1% -fill white -opaque 'rgb(5,5,10)' -fill black +opaque white \
    -format '%[fx:mean]' info:
}
shows_the_saver() {
  local share
  share="$(backdrop_share)" || return 1
  awk -v s="$share" 'BEGIN { exit !(s > 0.003) }'
}
until_true 10 shows_the_saver || fail "the screen does not show the saver's frame (share $(backdrop_share))"
kill -0 "$pid" 2>/dev/null || fail "the saver died while running"

as_user xscreensaver-command -deactivate >/dev/null
# Gone, or a zombie its parent has yet to reap.
saver_ended() { case "$(ps -o stat= -p "$pid" 2>/dev/null)" in "" | Z*) return 0 ;; *) return 1 ;; esac; }
until_true 10 saver_ended || fail "deactivating did not end the saver"
echo "ok: the daemon ran $executable on $display and stopped it"
