#!/usr/bin/env bash
# Remakes the pictures at the top of the README: a full wall in each theme and
# one story at its peak, 1280×720 PNGs in docs/. Every frame is pinned (layout
# seed, random seed, engine time), so the same build draws the same pictures.
# GLIMMERDECK=path picks the saver to draw with; otherwise a Release build is
# made first.
set -euo pipefail
cd "$(dirname "$0")/.."

saver=${GLIMMERDECK:-}
if [ -z "$saver" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGLIMMER_TESTS=OFF -DGLIMMER_BENCH=OFF >/dev/null
  cmake --build build/release -j"$(nproc)" --target glimmerdeck >/dev/null
  saver=build/release/glimmerdeck
fi

size=1280x720
mkdir -p docs

# theme, layout seed, random seed, engine time
walls=(
  "lcars 92 2 6"
  "cyanHUD 12 2 6"
  "phosphor 94 2 6"
  "neonFUI 91 2 6"
)
for wall in "${walls[@]}"; do
  read -r theme seed random at <<<"$wall"
  "$saver" --snapshot "docs/wall-$theme.png" --size "$size" --theme "$theme" --seed "$seed" \
    --random-seed "$random" --at "$at" >/dev/null
done

# A comms story three seconds into its peak: the rising beat lasts 3 seconds.
"$saver" --snapshot docs/story-peak.png --size "$size" --theme cyanHUD --seed 124 --random-seed 2 \
  --story CommsDropRestore --at 6 >/dev/null

ls -l docs/*.png
