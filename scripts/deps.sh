#!/usr/bin/env bash
# Installs the Debian packages Glimmerdeck needs to build and run, and only
# those that are missing, so a second run costs a dpkg query. `--test` adds
# what only the tests and benchmarks need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libcairo2-dev libpixman-1-dev libpango1.0-dev fonts-inter fonts-dejavu-core
  libx11-dev libxext-dev
  libgtkmm-4.0-dev
  libwayland-dev wayland-protocols plasma-wayland-protocols
  # The Debian package's dependencies, read from the binaries.
  dpkg-dev file
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # X servers, the screen-saver daemon, screenshots and synthetic input.
    xvfb xauth x11-utils xscreensaver imagemagick procps util-linux libxtst-dev
    # bench/first-frame.sh watches the screen for the first picture.
    libxdamage-dev
    # The Wayland host's tests: a headless compositor, screenshots and typing.
    sway grim wtype
    # The Debian package's test.
    lintian
    # scripts/check-format.sh
    clang-format
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "glimmerdeck: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
