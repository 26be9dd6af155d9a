#!/usr/bin/env bash
# Installs what is missing, builds, and runs the saver in its test window.
# Until the saver exists, checks a shipped archive with the pack tool instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/bin/ketra3d-saver ]; then
  exec build/bin/ketra3d-saver "${@:-/t}"
fi
exec build/bin/ketra3d-pack test tests/data/rar20/sharpcompress_Rar2.rar
