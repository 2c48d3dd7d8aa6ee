#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]
# Each fuzzer starts from its seed corpus in fuzz/corpus/ and grows a working
# corpus in build/fuzz/corpus/; inputs that break a check land in
# build/fuzz/artifacts/. Exits non-zero when any fuzzer found something.
# Add a finding to fuzz/corpus/ (and a test) once it is fixed.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
all=(options settings xscreensaver_file)
targets=("${@:-${all[@]}}")

cxx=${CLANGXX:-$(command -v clang++ || command -v clang++-14)}
if [ -z "$cxx" ]; then
    echo "fuzz.sh: clang++ is needed (apt-get install clang libclang-rt-14-dev)" >&2
    exit 2
fi

cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_FUZZ=ON \
    -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF >/dev/null || exit 2
cmake --build build/fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzzer}" || exit 2

declare -A maxLen=([options]=512 [settings]=2048 [xscreensaver_file]=4096)
status=0
for target in "${targets[@]}"; do
    work=build/fuzz/corpus/$target
    artifacts=build/fuzz/artifacts/$target/
    mkdir -p "$work" "$artifacts"
    log=build/fuzz/$target.log
    echo "== $target: ${seconds}s"
    build/fuzz/fuzz/${target}_fuzzer "$work" "fuzz/corpus/$target" -max_total_time="$seconds" \
        -max_len="${maxLen[$target]:-1024}" -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1
    result=$?
    grep -E "^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY|fuzz check failed" "$log"
    if [ $result -ne 0 ]; then
        echo "!! $target found a problem (exit $result); see $log and $artifacts"
        status=1
    fi
done
exit $status
