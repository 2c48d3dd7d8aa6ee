#!/usr/bin/env bash
# Checks the formatting, builds everything with warnings as errors and runs
# the whole test suite, then runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
# Exits non-zero on any failure. GLIMMER_SKIP_SANITIZE=1 skips the second run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --test
scripts/check-format.sh
jobs="$(nproc)"

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLIMMER_WERROR=ON >/dev/null
cmake --build build/test -j"$jobs"
ctest --test-dir build/test --output-on-failure -j"$jobs"

if [ "${GLIMMER_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGLIMMER_WERROR=ON -DGLIMMER_SANITIZE=ON \
    -DGLIMMER_BENCH=OFF >/dev/null
  cmake --build build/sanitize -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j"$jobs"
fi
