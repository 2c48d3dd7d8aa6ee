#!/usr/bin/env bash
# Runs the saver headless for hours of engine time (default 8), drawing every
# frame at 1920x1080, and compares the highest resident memory by the end of
# the run with the highest by its middle: growth over 1 MB fails. It runs as fast as the machine
# allows, so 8 engine hours take well under 8 hours of wall time; drawing one
# frame in 30 (--draw-every 30) still draws every layout, story and theme and
# brings 8 engine hours down to about ten minutes. Each sample also gives the
# highest resident memory so far, the heap in use, its free space, the text
# caches' sizes and the bytes the kept panel pictures hold (now and at most).
#   scripts/soak.sh [HOURS] [extra options: --size WxH --scale N --random-seed N
#                    --draw-every N --sample-minutes M]
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-8}
shift || true
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_WERROR=ON >/dev/null
cmake --build build/test -j2 --target glimmer_soak >/dev/null
# Theme switches write the settings file: a throwaway one, not the user's.
XDG_CONFIG_HOME=$(mktemp -d /tmp/glimmer-soak.XXXXXX)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
log=build/soak-$(date +%Y%m%d-%H%M%S).jsonl
echo "soak: ${hours} engine hours, lines in $log"
start=$(date +%s)
status=0
build/test/bench/glimmer_soak --hours "$hours" --random-seed 1 "$@" | tee "$log" || status=$?
echo "soak: $(( $(date +%s) - start )) s of wall time"
exit $status
