#!/usr/bin/env bash
# ketra3d-editor on a real X server, driven with xdotool as a person would,
# on a terrain: select it by Ctrl-clicking it, raise a hill with the Up tool
# (press, hold, release in the view), paint the first listed texture over
# ground of the second with the Paint tool, save, undo the paint with Ctrl+Z
# and save again. The first file must hold the hill and the paint, the second
# the hill without the paint, and both must pass `ketra3d-scene check`.
# Screenshots (xwd, and PNG when convert exists) are kept in OUTDIR. Run
# under xvfb-run:
#   terrain_xvfb_test.sh EDITOR SCENE_TOOL EDITOR_DATA OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
scene_tool=$2
editor_data=$3
out=$4
rm -rf "$out"
# The working folder holds the scene only: the brushes come with the
# editor's data (EDITOR_DATA), as its GUI files do.
mkdir -p "$out/work/Data"
cd "$out/work"

# A 10 x 10 terrain over 40 x 40 units, every point on the second listed
# texture, seen from above and behind at 45 degrees.
{
  echo '<Scene><xc val="0"/><yc val="30"/><zc val="-30"/><alpha val="90"/><betta val="-45"/>'
  echo '<SceneObjects><Node><Name val="Ground"/><Type val="Terrain"/><Properties>'
  echo '<Material><TexName val="grass.jpg"/></Material><Material><TexName val="rock.jpg"/></Material>'
  echo '<sizeX val="40"/><sizeZ val="40"/><NumX val="10"/><NumZ val="10"/>'
  for _ in $(seq 100); do echo '<LandCell><TextIndex val="2"/><Height val="0"/></LandCell>'; done
  echo '</Properties></Node></SceneObjects></Scene>'
} >Data/Scene.xml

source "$here/editor_xvfb_session.sh"
KETRA3D_EDITOR_DATA=$editor_data KETRA3D_EDITOR_SIZE=1024x768 start_editor "$editor" Data/Scene.xml

# A stroke: press at (x, y), hold for $3 seconds, release.
stroke() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.5
  xdotool mousemove --window "$window" $(($1 + 1)) "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep "$3"
  xdotool mousemove --window "$window" $(($1 + 2)) "$2"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  xdotool mousemove --window "$window" $(($1 + 3)) "$2"
  sleep 0.5
}
# Clicks down a column of the terrain panel from y0 in steps until the
# trace shows the button's event (the panel's place below the node editor's
# own controls depends on the skin; the neighbours in that column are labels).
press_panel_button() {
  local name=$1 x=$2 y0=$3 before
  for dy in 0 6 12 18 24 30 36 42 48; do
    before=$(lines)
    click "$x" $((y0 + dy))
    if tail -n +$((before + 1)) "$log" | grep -qE "^event $name (2|5)\$"; then return 0; fi
  done
  fail "no click near $x $y0 reached $name"
}

wait_for_window
shot terrain_opened

# Select the terrain by Ctrl-clicking below its middle.
read -r gx gy <<<"$(awk '$1 == "node" && $2 == "Ground" { print $(NF - 1), $NF; exit }' "$log")"
[ -n "${gx:-}" ] || fail "the trace shows no node Ground in the view"
sx=$((gx - 90))
sy=$((gy + 60))
before=$(lines)
xdotool mousemove --window "$window" "$sx" "$sy"
sleep 0.3
xdotool keydown Control_L
sleep 0.3
click "$sx" "$sy"
xdotool keyup Control_L
expect_after "selected Ground" "$before"
sleep 1

# The terrain panel's rollout stands at the top of the node editor's type panel.
read -r px py <<<"$(awk '$1 == "widget" && $2 == "IDNE_NodeED" { print $3, $4; exit }' "$log")"
[ -n "${px:-}" ] || fail "no IDNE_NodeED in the layout"
press_panel_button IDTR_Up $((px + 5 + 37)) $((py + 5 + 144 + 4))
stroke "$sx" "$sy" 2
shot terrain_raised

# Paint the first listed texture where the hill stands, then save.
press_panel_button IDTR_Paint $((px + 5 + 177)) $((py + 5 + 144 + 4))
stroke "$sx" "$sy" 0.5
shot terrain_painted
saved_copy painted.xml

# Undo the paint and save again.
xdotool key ctrl+z
sleep 1
shot terrain_undone
saved_copy undone.xml

kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
trap - EXIT

for f in painted.xml undone.xml; do
  "$scene_tool" check "$out/$f" >"$out/check_$f.txt" 2>&1 || fail "ketra3d-scene check refused $f"
done
heights() { grep -oE '<Height val="[-0-9.]+"' "$1" | grep -oE '[-0-9.]+' | sort -g | tail -1; }
count1() { grep -cE '<TextIndex val="1"' "$1" || true; }
hill=$(heights "$out/undone.xml")
awk -v h="$hill" 'BEGIN { exit !(h > 0.5) }' || fail "no hill in the saved scene (highest point $hill)"
[ "$(heights "$out/painted.xml")" = "$hill" ] || fail "the undo of the paint changed the hill"
painted=$(count1 "$out/painted.xml")
[ "$painted" -gt 0 ] || fail "the paint stroke painted nothing"
[ "$(count1 "$out/undone.xml")" = 0 ] || fail "Ctrl+Z left the paint in the scene"
echo "terrain edited: hill $hill units high, $painted points painted and undone; $(head -1 "$out/check_undone.xml.txt")"
