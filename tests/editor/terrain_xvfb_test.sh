#!/usr/bin/env bash
# ketra3d-editor on a real X server, driven with xdotool as a person would,
# on a terrain: select it by Ctrl-clicking it, raise a hill with the Up tool
# (press, hold, release in the view), paint the first listed texture over
# ground of the second with the Paint tool, save, undo the paint with Ctrl+Z
# and save again. The first file must hold the hill and the paint, the second
# the hill without the paint, and both must pass `ketra3d-scene check`. Last,
# the saved scene is packed into a saver (SAVER, PACK_TOOL, the saver's staged
# data in STAGE), whose frame must show the hill: it differs from the frame of
# the scene before the edit. Screenshots (xwd, and PNG when convert exists)
# are kept in OUTDIR. Run under xvfb-run:
#   terrain_xvfb_test.sh EDITOR SCENE_TOOL EDITOR_DATA OUTDIR SAVER PACK_TOOL STAGE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
scene_tool=$2
editor_data=$3
out=$4
saver=$5
pack_tool=$6
stage=$7
rm -rf "$out"
# The working folder holds the scene only: the brushes come with the
# editor's data (EDITOR_DATA), as its GUI files do.
mkdir -p "$out/work/Data"
cd "$out/work"

# A 10 x 10 terrain over 40 x 40 units, every point on the second listed
# texture, seen from above and behind at 45 degrees, and a light.
{
  echo '<Scene><xc val="0"/><yc val="30"/><zc val="-30"/><alpha val="90"/><betta val="-45"/>'
  echo '<SceneObjects><Node><Name val="Ground"/><Type val="Terrain"/><Properties>'
  echo '<Material><TexName val="grass.jpg"/></Material><Material><TexName val="rock.jpg"/></Material>'
  echo '<sizeX val="40"/><sizeZ val="40"/><NumX val="10"/><NumZ val="10"/>'
  for _ in $(seq 100); do echo '<LandCell><TextIndex val="2"/><Height val="0"/></LandCell>'; done
  echo '</Properties></Node>'
  # A light from the side, so the saver shades the hill's slopes.
  echo '<Node><Name val="Sun"/><Type val="DirectionLight"/><Properties><x val="60"/><y val="60"/><z val="80"/>'
  echo '<Mat_Rotate><m11 val="0.813734"/><m12 val="0"/><m13 val="-0.581238"/><m21 val="-0.186201"/>'
  echo '<m22 val="0.947298"/><m23 val="-0.260682"/><m31 val="0.550606"/><m32 val="0.320353"/><m33 val="0.770848"/>'
  echo '<m41 val="0"/><m42 val="0"/><m43 val="0"/></Mat_Rotate><color_R val="1"/><color_G val="1"/><color_B val="1"/>'
  echo '<power val="1"/></Properties></Node></SceneObjects></Scene>'
} >Data/Scene.xml
cp Data/Scene.xml "$out/flat.xml"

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
ctrl_click_node Ground -90 60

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
# saver_frame NAME SCENE: the frame a saver packed with SCENE draws, as
# $out/saver_NAME/f-00010.png.
saver_frame() {
  local run=$out/saver_$1
  rm -rf "$run"
  mkdir -p "$run"
  cp -r "$stage" "$run/stage"
  cp "$2" "$run/stage/Data/Scene.xml"
  "$pack_tool" create "$run/pack.rar" "$run/stage" >"$run/pack.txt" 2>&1 || fail "cannot pack $2: $(tail -3 "$run/pack.txt")"
  "$pack_tool" embed "$saver" "$run/pack.rar" "$run/saver" >>"$run/pack.txt" 2>&1 || fail "cannot embed the pack of $2"
  (cd "$run" && env -u DISPLAY SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1 \
    KETRA3D_FIXED_STEP=40 KETRA3D_FRAMES=10 XDG_CONFIG_HOME="$run/config" KETRA3D_SCREENSHOT="$run/f.png" \
    KETRA3D_SCREENSHOT_EVERY=10 timeout 300 ./saver /t >"$run/output.txt" 2>&1) ||
    fail "the saver of $2 ended with status $?: $(tail -5 "$run/output.txt")"
  [ -f "$run/f-00010.png" ] || fail "the saver of $2 wrote no frame"
}
saver_frame flat "$out/flat.xml"
saver_frame hill "$out/undone.xml"
if command -v compare >/dev/null; then
  changed=$(compare -metric AE -fuzz 2% "$out/saver_flat/f-00010.png" "$out/saver_hill/f-00010.png" /dev/null 2>&1 || true)
  [ "${changed%%.*}" -gt 2000 ] 2>/dev/null || fail "the saver shows no hill: $changed pixels differ from the flat terrain"
else
  cmp -s "$out/saver_flat/f-00010.png" "$out/saver_hill/f-00010.png" && fail "the saver shows no hill"
fi
echo "terrain edited: hill $hill units high, $painted points painted and undone; $(head -1 "$out/check_undone.xml.txt")"
