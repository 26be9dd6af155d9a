#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the tools need.
# Idempotent: packages already present are skipped. Without root it prints the
# apt-get line to run instead.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git
  # platform layer: windows, drawing, audio, images, XML, dialogs, X11
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libopenal-dev libsndfile1-dev
  libstb-dev libtinyxml-dev libgtk-3-dev libx11-dev
  # tools: fonts for generated pictures, model import, ocean FFT
  libfreetype-dev fonts-dejavu-core libassimp-dev libfftw3-dev
  # content generators: sounds encoded as Ogg Vorbis
  libvorbis-dev libogg-dev
  # tests and benchmarks: unit tests, benchmarks, fuzzing (clang), reference
  # RAR extractor, headless X server, PNG inspection
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev unar xvfb xauth
  # independent DDS reader for the texture format tests
  imagemagick
  # the saver on the desktop: display power (DPMS), the screensaver host and
  # its tests (screenshots, window driving), option-file and manual-page checks
  libxext-dev xscreensaver x11-apps xdotool libxml2-utils groff-base
  # an exported saver's desktop entry started as desktops start it (gio launch)
  libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
  else
    echo "install-deps: run as root:"
    echo "  apt-get update && ${cmd[*]}"
    exit 1
  fi
else
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
fi
