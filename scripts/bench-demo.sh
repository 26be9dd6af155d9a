#!/usr/bin/env bash
# Measures the shipped demo as a user would see it: the saver in its test
# window at its 1024 x 768 back buffer, headless (SDL's offscreen driver, so
# Mesa's software renderer on a machine without a GPU), in real time.
# Prints the time from start to the first frame, the median and 95th
# percentile frame times, the peak memory and the size of the media pack,
# with the load average at the start: timed figures mean little on a busy
# machine. KETRA3D_SEED=N picks the shots; BUILD_DIR another build folder.
# Usage: scripts/bench-demo.sh [FRAMES]   (default 600; build first)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-600}"
build="${BUILD_DIR:-build}"
saver=$build/bin/ketra3d-saver
pack=$build/saver_pack.rar
[ -x "$saver" ] && [ -f "$pack" ] || { echo "bench-demo: build the saver first (scripts/run.sh)" >&2; exit 1; }
echo "load_average: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "${KETRA3D_SEED:-}" ] && echo "seed: $KETRA3D_SEED"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
stats=$(SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1 KETRA3D_STATS=1 \
        KETRA3D_FRAMES="$frames" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" "$saver" /t)
echo "$stats" | grep -E '^(frames|first_frame_seconds|frame_ms_median|frame_ms_p95|peak_memory_mib|failed_members):'
median=$(echo "$stats" | sed -n 's/^frame_ms_median: //p')
awk -v ms="$median" 'BEGIN { if (ms > 0) printf "fps_median: %.1f\n", 1000 / ms }'
echo "pack_bytes: $(stat -c %s "$pack")"
echo "pack_unpacked_bytes: $("$build"/bin/ketra3d-pack list "$pack" | awk 'NR > 1 { sum += $(NF - 3) } END { print sum }')"
