#!/bin/sh
# Fails when a C++ source is not formatted as .clang-format says; run
# `clang-format -i FILE` on the files it names.
set -eu
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed (scripts/deps.sh --test installs it)" >&2
    exit 1
fi
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
