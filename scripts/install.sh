#!/usr/bin/env bash
# Builds and installs the saver and its tools, then adds the saver to the
# user's xscreensaver list so that "Ketra 3D" can be picked in
# xscreensaver-settings. PREFIX defaults to ~/.local; PREFIX=/usr (as root)
# also puts the option file where xscreensaver's settings panel reads it.
# BUILD_DIR picks the build folder (default build). XSCREENSAVER_FILE names
# the list to edit (default ~/.xscreensaver; "none" leaves it alone).
# Usage: scripts/install.sh
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="${PREFIX:-$HOME/.local}"
build="${BUILD_DIR:-build}"
list="${XSCREENSAVER_FILE:-$HOME/.xscreensaver}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what is installed: the saver and the tools this build has.
targets=()
available=$(cmake --build "$build" --target help)
for t in ketra3d-saver ketra3d-pack ketra3d-fxc ketra3d-scene ketra3d-model ketra3d-import; do
  grep -q "\.\.\. $t\$" <<<"$available" && targets+=("$t")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
cmake --install "$build" --prefix "$prefix"

hack="$(cd "$prefix" && pwd)/libexec/xscreensaver/ketra3d"
if [ "$list" != none ]; then
  bash scripts/xscreensaver-programs.sh "$list" "$hack"
  echo "install: \"Ketra 3D\" is in $list; pick it in xscreensaver-settings"
fi
case "$prefix" in
  /usr|/usr/) ;;
  *) echo "install: xscreensaver-settings reads option files from /usr/share/xscreensaver/config only;" \
          "install with PREFIX=/usr (as root) for the saver's options there" ;;
esac
