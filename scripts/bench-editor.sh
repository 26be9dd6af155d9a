#!/usr/bin/env bash
# Measures the scene editor on the demo scene as a user would see it: its
# window at 1280 x 800 with the control panel and node editor shown,
# headless (SDL's offscreen driver, so Mesa's software renderer on a machine
# without a GPU), in real time. Prints the time LoadSceneFile took for the
# demo scene, the time to the first frame, the median and 95th percentile
# frame times with the frames per second they mean, and the peak memory,
# with the load average at the start: timed figures mean little on a busy
# machine. BUILD_DIR another build folder.
# Usage: scripts/bench-editor.sh [FRAMES]   (default 300; build first)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-300}"
build="${BUILD_DIR:-build}"
editor=$build/bin/ketra3d-editor
data=$build/saver_pack_data
[ -x "$editor" ] && [ -f "$data/Data/Scene.xml" ] || { echo "bench-editor: build the editor and the saver's pack first" >&2; exit 1; }
echo "load_average: $(cut -d' ' -f1-3 /proc/loadavg)"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
editor=$(cd "$(dirname "$editor")" && pwd)/$(basename "$editor")
stats=$(cd "$data" && SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1 KETRA3D_STATS=1 \
        KETRA3D_FRAMES="$frames" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" "$editor" Data/Scene.xml)
echo "$stats" | grep -E '^(scene_load_seconds|frames|first_frame_seconds|frame_ms_median|frame_ms_p95|peak_memory_mib):'
median=$(echo "$stats" | sed -n 's/^frame_ms_median: //p')
p95=$(echo "$stats" | sed -n 's/^frame_ms_p95: //p')
awk -v ms="$median" -v p="$p95" 'BEGIN { if (ms > 0) printf "fps_median: %.1f\nfps_p95: %.1f\n", 1000 / ms, 1000 / p }'
