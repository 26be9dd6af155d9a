#!/usr/bin/env bash
# ketra3d-editor on a real X server, driven with xdotool as a person would:
# open the demo scene, select a tree by Ctrl-clicking it in the view (again
# on the same spot until it is the one picked), drag it along x by the
# gizmo's handle, undo with Ctrl+Z, add a Model from the control panel, play
# (F1) and come back (Esc), save with Ctrl+S and quit; the saved scene must load in `ketra3d-scene check`
# with nothing skipped, hold the new model and the tree where it stood.
# Screenshots (xwd, and PNG when convert exists) are kept in OUTDIR. Run
# under xvfb-run:
#   editor_xvfb_test.sh EDITOR SCENE_TOOL DATA_FOLDER OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
scene_tool=$2
data=$3
out=$4
target=${KETRA3D_EDITOR_TEST_NODE:-Pine1}
rm -rf "$out"
mkdir -p "$out/work"
cp -r "$data/Data" "$out/work/Data"
cd "$out/work"
source "$here/editor_xvfb_session.sh"
start_editor "$editor" Data/Scene.xml
wait_for_window
shot editor_opened

# Select the target by Ctrl-clicking where it stands; the same spot again
# steps through what lies under it.
# The target when it shows in the view beside the panels, else the first
# model there (the demo's view may change).
free_view='$4 > 20 && $4 < 690 && $5 > 130 && $5 < 780'
read -r nx ny <<<"$(awk -v n="$target" "\$1 == \"node\" && \$2 == n && \$3 == \"Model\" && $free_view { print \$4, \$5; exit }" "$log")"
if [ -z "${nx:-}" ]; then
  read -r target nx ny <<<"$(awk "\$1 == \"node\" && \$3 == \"Model\" && $free_view { print \$2, \$4, \$5; exit }" "$log")"
fi
[ -n "${nx:-}" ] || fail "the trace shows no model in the view beside the panels"
picked=0
for _ in 1 2 3 4 5 6; do
  before=$(lines)
  ctrl_click "$nx" "$ny"
  expect_after "selected .*" "$before"
  if [ "$(last selected)" = "selected $target" ]; then picked=1; break; fi
done
[ $picked = 1 ] || fail "Ctrl-clicks at $nx $ny never selected $target"
expect_after "gizmo .*" 0
sleep 1
original=$(last "position $target ")
shot editor_selected

# Drag the gizmo's x handle 120 pixels to the right.
read -r _ _ _ hx hy <<<"$(last gizmo)"
before=$(lines)
xdotool mousemove --window "$window" "$hx" "$hy"
sleep 0.5
xdotool mousedown 1
sleep 0.5
for step in 1 2 3 4 5 6; do
  xdotool mousemove --window "$window" $((hx + step * 20)) "$hy"
  sleep 0.3
done
sleep 0.5
xdotool mouseup 1
sleep 0.5
expect_after "position $target .*" "$before"
moved=$(last "position $target ")
[ "$moved" != "$original" ] || fail "the gizmo drag left $target where it was"
awk -v a="$original" -v b="$moved" 'BEGIN { split(a, p); split(b, q); exit !(q[3] > p[3] + 0.2 && q[4] == p[4] && q[5] == p[5]) }' ||
  fail "the drag should move $target along +x only: '$original' -> '$moved'"
shot editor_moved

# Undo puts it back.
before=$(lines)
xdotool key ctrl+z
expect_after "$original" "$before"

# A Model from the control panel's first type button.
read -r bx by <<<"$(centre NDP_Button0)"
[ -n "${bx:-}" ] || fail "no type button NDP_Button0 in the layout"
objects=$(last objects | awk '{ print $2 }')
before=$(lines)
click "$bx" "$by"
expect_after "objects $((objects + 1))" "$before"
expect_after "selected Model_[0-9]+" "$before"
added=$(last selected | awk '{ print $2 }')
sleep 1
shot editor_added

# Play the scene and come back with Esc.
before=$(lines)
xdotool key F1
expect_after "playing 1" "$before"
sleep 2
shot editor_playing
before=$(lines)
xdotool key Escape
expect_after "playing 0" "$before"
sleep 0.5

# Save and quit.
saved_copy saved.xml
read -r qx qy <<<"$(centre IDCP_Quit)"
click "$qx" "$qy"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Quit did not end the editor"
wait $pid || fail "the editor ended with status $?"
trap - EXIT

"$scene_tool" check Data/Scene.xml >"$out/scene_check.txt" 2>&1 || fail "ketra3d-scene check refused the saved scene"
if grep -q "warning" "$out/scene_check.txt"; then cat "$out/scene_check.txt"; fail "the saved scene has skipped parts"; fi
grep -q "<Name val=\"$added\">" Data/Scene.xml || fail "the saved scene lacks $added"
read -r _ _ ox oy oz <<<"$original"
grep -A12 "<Name val=\"$target\">" Data/Scene.xml | grep -q "<x val=\"$ox" || fail "$target was not saved where the undo put it ($ox)"
echo "editor driven: picked $target, moved and undone, added $added, saved; $(head -1 "$out/scene_check.txt")"
