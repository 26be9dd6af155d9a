#!/usr/bin/env bash
# ketra3d-editor on a real X server, driven with xdotool as a person would,
# on a model: select it in the node list, type a value into its material
# rollout, save the material with "Save material..." through the platform's
# save dialog (a name typed without extension), and save the scene; then undo
# both with Ctrl+Z and save again. The .mtl file must hold the typed value,
# the first scene the saved template and the value, the second the scene as
# it was. Screenshots (xwd, and PNG when convert exists) are kept in OUTDIR.
# Run under xvfb-run:
#   model_material_xvfb_test.sh EDITOR EDITOR_DATA DATA_DIR EMD_FIXTURE OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
editor_data=$2
data=$3
fixture=$4
out=$5
rm -rf "$out"
mkdir -p "$out/work/Data/Meshes"
cp -r "$data/Data/Shaders" "$out/work/Data/"
cp "$fixture" "$out/work/Data/Meshes/box.emd"
cd "$out/work"
cat >Data/Scene.xml <<'XML'
<Scene><xc val="0"/><yc val="3"/><zc val="-8"/><alpha val="90"/><betta val="-15"/>
<SceneObjects><Node><Name val="Box"/><Type val="Model"/><Properties>
<FileName val="box.emd"/><Path val="Data/Meshes/"/>
<material><drawLevel val="0"/><AlphaRef val="0.1"/><Techique val="Phong"/></material>
</Properties></Node></SceneObjects></Scene>
XML

source "$here/editor_xvfb_session.sh"
KETRA3D_EDITOR_DATA=$editor_data KETRA3D_EDITOR_SIZE=1024x768 start_editor "$editor" Data/Scene.xml
wait_for_window

read -r lx ly <<<"$(awk '$1 == "widget" && $2 == "IDNE_NLIST" { print $3, $4; exit }' "$log")"
[ -n "${lx:-}" ] || fail "no IDNE_NLIST in the layout"
before=$(lines)
xdotool mousemove --window "$window" $((lx + 30)) $((ly + 10))
sleep 0.3
xdotool click 1
expect_after "selected Box" "$before"
sleep 1
shot selected

# The model rollout, then the material rollout below it, in the node editor's type panel.
read -r px py <<<"$(awk '$1 == "widget" && $2 == "IDNE_NodeED" { print $3, $4; exit }' "$log")"
[ -n "${px:-}" ] || fail "no IDNE_NodeED in the layout"
box=rolloutmtl_widget_rolloutmtl_Phong3
xdotool mousemove --window "$window" $((px + 156)) $((py + 330))
sleep 0.3
xdotool click 1
sleep 0.5
xdotool key End
for _ in $(seq 8); do xdotool key BackSpace; done
xdotool type --delay 60 "0.5"
before=$(lines)
xdotool key Return
expect_after "event $box 5" "$before"
sleep 0.5
shot value_typed

# The dialog blocks the editor's frame (and its trace) until it closes:
# clicked until the dialog shows.
dialog=""
for dy in 0 6 12 18 24 30; do
  xdotool mousemove --window "$window" $((px + 115)) $((py + 168 + dy))
  sleep 0.3
  xdotool click 1
  for _ in $(seq 15); do
    dialog=$(xdotool search --onlyvisible --name "Save material to file" 2>/dev/null | head -1 || true)
    [ -n "$dialog" ] && break 2
    sleep 0.2
  done
done
[ -n "$dialog" ] || fail "no save dialog"
sleep 1
xwd -silent -root >"$out/save_dialog.xwd"
if command -v convert >/dev/null; then convert "$out/save_dialog.xwd" "$out/save_dialog.png"; fi
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
# Into the name box at the dialog's top.
xdotool mousemove --window "$dialog" 400 26
sleep 0.3
xdotool click 1
sleep 0.5
xdotool type --delay 60 "shiny"
sleep 1
xwd -silent -root >"$out/name_typed.xwd"
if command -v convert >/dev/null; then convert "$out/name_typed.xwd" "$out/name_typed.png"; fi
xdotool key Return
for _ in $(seq 50); do [ -f Data/Shaders/EMD/shiny.mtl ] && break; sleep 0.2; done
[ -f Data/Shaders/EMD/shiny.mtl ] || fail "no Data/Shaders/EMD/shiny.mtl written"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1
shot material_saved
saved_copy saved.xml

xdotool key ctrl+z
sleep 0.7
xdotool key ctrl+z
sleep 1
shot undone
saved_copy undone.xml

kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
trap - EXIT

grep -qx "value1 = 0.500000" Data/Shaders/EMD/shiny.mtl || fail "shiny.mtl lacks the typed ambient_pow: $(cat Data/Shaders/EMD/shiny.mtl)"
grep -q '<Techique val="shiny">' "$out/saved.xml" || fail "the saved scene does not name the saved material"
grep -A2 '<Name val="ambient_pow">' "$out/saved.xml" | grep -q '<float val="0.500000">' || fail "the saved scene lacks the typed value"
grep -q '<Techique val="Phong">' "$out/undone.xml" || fail "Ctrl+Z did not give back the template"
grep -A2 '<Name val="ambient_pow">' "$out/undone.xml" | grep -q '<float val="0.200000">' || fail "Ctrl+Z did not give back the value"
echo "material saved to Data/Shaders/EMD/shiny.mtl and undone"
