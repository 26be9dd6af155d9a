#!/usr/bin/env bash
# ketra3d-editor on a real X server, driven with xdotool as a person would:
# select a terrain, choose its second texture (the panel's picture shows
# it), double-click the fog swatch, drag in the colour picker's palette,
# press Ok and save; then undo with Ctrl+Z and save again. The first file
# must hold the picked fog colour, the second the colour the scene had.
# Screenshots (xwd, and PNG when convert exists) are kept in OUTDIR. Run
# under xvfb-run:
#   fog_picker_xvfb_test.sh EDITOR EDITOR_DATA OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
editor_data=$2
out=$3
rm -rf "$out"
mkdir -p "$out/work/Data"
cd "$out/work"
{
  echo '<Scene><xc val="0"/><yc val="30"/><zc val="-30"/><alpha val="90"/><betta val="-45"/>'
  echo '<SceneObjects><Node><Name val="Ground"/><Type val="Terrain"/><Properties>'
  echo '<Material><TexName val="grass.jpg"/></Material><Material><TexName val="rock.jpg"/></Material>'
  echo '<sizeX val="40"/><sizeZ val="40"/><NumX val="10"/><NumZ val="10"/>'
  echo '<fgR1 val="0.8"/><fgG1 val="0.3"/><fgB1 val="0.1"/>'
  for _ in $(seq 100); do echo '<LandCell><TextIndex val="2"/><Height val="0"/></LandCell>'; done
  echo '</Properties></Node></SceneObjects></Scene>'
} >Data/Scene.xml

source "$here/editor_xvfb_session.sh"
KETRA3D_EDITOR_DATA=$editor_data KETRA3D_EDITOR_SIZE=1024x768 start_editor "$editor" Data/Scene.xml
fog() { grep -oE '<fg[RGB]1 val="[^"]*"' "$1" | sed -E 's/.*val="([^"]*)"/\1/' | tr '\n' ' '; }

wait_for_window

ctrl_click_node Ground -90 60

# The terrain rollout's controls below the node editor's type panel origin.
read -r px py <<<"$(awk '$1 == "widget" && $2 == "IDNE_NodeED" { print $3, $4; exit }' "$log")"
[ -n "${px:-}" ] || fail "no IDNE_NodeED in the layout"
press_until IDTR_TexList 9 $((px + 45)) $((py + 50)) 1
shot texture_chosen
press_until IDTR_FGCLR 11 $((px + 196)) $((py + 320)) 2
shot picker_opened

# Drag in the palette (the picker stands centred in the window), then Ok.
read -r ww wh <<<"$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }')"
cx=$(((ww - 460) / 2))
cy=$(((wh - 333) / 2))
xdotool mousemove --window "$window" $((cx + 60)) $((cy + 80))
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove --window "$window" $((cx + 90)) $((cy + 70))
sleep 0.3
xdotool mouseup 1
sleep 0.5
shot picker_dragged
press_until IDD_CPKR_OK 2 $((cx + 395)) $((cy + 236)) 1
shot picker_closed
saved_copy picked.xml

xdotool key ctrl+z
sleep 1
shot undone
saved_copy undone.xml

kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
trap - EXIT

picked=$(fog "$out/picked.xml")
undone=$(fog "$out/undone.xml")
[ "$undone" = "0.800000 0.300000 0.100000 " ] || fail "Ctrl+Z did not give back the fog colour (it is $undone)"
[ "$picked" != "$undone" ] || fail "the picker changed no fog colour"
echo "fog colour picked: $picked; undone: $undone"
