#!/usr/bin/env bash
# A headless install into a temporary home, then the real XScreenSaver daemon
# with that home: asked to blank the screen, it must run the installed copy.
# The daemon will not run screen savers for root, so as root everything runs
# as nobody. The home has a space in its name, so the list entry has to be
# quoted right for the daemon's shell.
set -u
installer=$1

for tool in Xvfb xscreensaver xscreensaver-command; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d /tmp/glimmer-daemon.XXXXXX)
home="$work/home dir"
mkdir -p "$home"
pids=()
copy="$home/.local/libexec/glimmerdeck/glimmerdeck"
# Nothing here may outlive the test: every process started is stopped and
# waited for (this machine's init may not reap orphans).
cleanup() {
    # The daemon's own way out lets it reap its helpers first.
    [ -n "${display:-}" ] && timeout 5 "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" \
        xscreensaver-command -exit >/dev/null 2>&1
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/exe" 2>/dev/null)" = "$copy" ] && pids=("${proc#/proc/}" "${pids[@]}")
    done
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# Background processes are started without this function, so that $! is
# their own pid (setpriv and env exec into them).
run() { "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin "$@"; }
fail() {
    echo "FAIL: $*"
    echo "--- ~/.xscreensaver"
    cat "$home/.xscreensaver" 2>/dev/null
    echo "--- daemon log"
    cat "$work/daemon.log" 2>/dev/null
    exit 1
}
# Polls `$@` every 0.1 s for at most $1 seconds.
wait_for() {
    local limit=$1
    shift
    for _ in $(seq $((limit * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# nobody cannot enter a build tree under a private home (/root is 0700), so
# the installer and the saver it finds beside it run as copies from here.
mkdir -p "$work/bin"
install -m 755 "$installer" "$work/bin/glimmerdeck-installer" || fail "cannot copy $installer"
install -m 755 "$(dirname "$installer")/glimmerdeck" "$work/bin/glimmerdeck" || fail "no saver beside $installer"
installer="$work/bin/glimmerdeck-installer"

preset=$'lock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\nmode:\t\tone\nselected:\t0\ntextMode:\tliteral\n'
printf '%s' "$preset" >"$home/.xscreensaver"
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$work"
fi

# Servers of other sessions may sit in other mount namespaces, with lock
# files we cannot see; skip any display that shows a trace of one.
in_use() {
    [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ] || grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix
}
display=
number=$((200 + $$ % 600))
for _ in $(seq 8); do
    number=$((number + 1))
    in_use "$number" && continue
    : >"$work/display"
    "${as_user[@]}" env -i PATH=/usr/bin:/bin Xvfb ":$number" -displayfd 3 -noreset -screen 0 640x480x24 -nolisten tcp \
        3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    # Ready means it said so and takes a client.
    if wait_for 10 test -s "$work/display" && wait_for 5 run DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        display=":$number"
        break
    fi
done
[ -n "$display" ] || fail "Xvfb did not start"

out=$(run DISPLAY="$display" "$installer" --install 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "--install exited $status: $out"
case "$out" in Installed.*) ;; *) fail "unexpected status text: $out" ;; esac
[ -x "$copy" ] || fail "no executable copy at $copy"
head -c ${#preset} "$home/.xscreensaver" | cmp -s - <(printf '%s' "$preset") || fail "the settings before the list changed"

"${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$display" xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
pids+=($!)
wait_for 15 run DISPLAY="$display" xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon did not start"
run DISPLAY="$display" xscreensaver-command -activate >/dev/null 2>&1 || fail "-activate failed"

launched() { grep -qF "$copy\"" "$work/daemon.log" || grep -qF "$copy' --root\"" "$work/daemon.log"; }
wait_for 15 launched || fail "the daemon did not start the installed copy"
pid=$(grep -F "$copy" "$work/daemon.log" | sed -n 's/.* in pid \([0-9][0-9]*\).*/\1/p' | head -n1)
[ -n "$pid" ] || fail "no pid for the installed copy in the daemon log"

# Started is not enough: the shell the daemon runs the entry with must have
# found the copy. Either it is running now, or it ended by itself (126 and
# 127 are the shell failing to run it).
ran() {
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$copy" ] && return 0
    local code
    code=$(sed -n "s/.*child pid $pid .*exited .*status \([0-9][0-9]*\).*/\1/p" "$work/daemon.log" | head -n1)
    [ -n "$code" ] && [ "$code" != 126 ] && [ "$code" != 127 ]
}
wait_for 15 ran || fail "the installed copy did not run"
echo "PASS: the daemon ran $copy (pid $pid)"
