#!/usr/bin/env bash
# Retakes the README's pictures of the demo from the current build with the
# saver's test hooks: a repeatable run (fixed seed and 40 ms steps), three of
# its frames scaled to 400 x 300 (JPEG) under docs/screenshots/. Build first.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Seed 7 plays the flight over the hill, the hill view, then the bird over the
# lighthouse; other frames can be picked with HILL=, FLIGHT=, BIRD=.
SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1 KETRA3D_FIXED_STEP=40 KETRA3D_SEED=7 \
  KETRA3D_FRAMES=1000 KETRA3D_SCREENSHOT="$work/demo.png" KETRA3D_SCREENSHOT_EVERY=50 \
  XDG_CONFIG_HOME="$work" XDG_RUNTIME_DIR="$work" build/bin/ketra3d-saver /t >/dev/null
mkdir -p docs/screenshots
pick() { convert "$work/demo-$1.png" -resize 400x300 -strip -quality 82 "docs/screenshots/$2.jpg"; }
pick "${HILL:-00400}" demo-hill
pick "${FLIGHT:-00100}" demo-flight
pick "${BIRD:-00700}" demo-bird
ls -l docs/screenshots
