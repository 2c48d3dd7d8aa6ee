#!/usr/bin/env bash
# Builds a Release Glimmerdeck and runs it: in a window when there is a
# display, otherwise as a snapshot PNG. Extra arguments go to the saver.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target glimmerdeck

if [ -n "${DISPLAY:-}" ] && [ -x build/release/glimmerdeck ] && build/release/glimmerdeck --help | grep -q -- '--window'; then
  exec build/release/glimmerdeck --window "$@"
fi
mkdir -p out
build/release/glimmerdeck --snapshot out/glimmerdeck.png "$@" >/dev/null
echo "No display: wrote a snapshot to $(pwd)/out/glimmerdeck.png"
