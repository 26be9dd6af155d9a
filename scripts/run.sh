#!/usr/bin/env bash
# Installs what is missing, builds the saver (with its demo pack), and runs it
# in its test window; other switches (/s, /p ID, /c) can be given instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target ketra3d-saver
exec build/bin/ketra3d-saver "${@:-/t}"
