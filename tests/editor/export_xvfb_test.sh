#!/usr/bin/env bash
# The saver export from ketra3d-editor's window on a real X server, driven
# with xdotool as a person would: open a copy of the demo scene in a working
# folder that holds an export description in SaverData/, press "Export", pick
# the description in the file dialog (Ctrl+L, its path, Enter), close the
# message box that reports the outcome and quit. The exported saver, played
# headless, must draw the frames the shipped saver draws at the same seed
# and step, and its pack must hold the scene and every member it names.
# Screenshots (xwd, and PNG when convert exists) are kept in OUTDIR. Run
# under xvfb-run:
#   export_xvfb_test.sh EDITOR PACK_TOOL SCENE_TOOL DATA_FOLDER OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
editor=$1
pack_tool=$2
scene_tool=$3
data=$4
out=$5
shipped=$(dirname "$editor")/ketra3d-saver
rm -rf "$out"
mkdir -p "$out/work"
cp -r "$data/Data" "$out/work/Data"
cd "$out/work"

# The description's folder holds its own settings, texts and pictures: its
# paths may not leave it. Keys left out take their defaults.
mkdir -p SaverData/cfg SaverData/Bitmap SaverData/Data/Bitmap SaverData/Digits SaverData/Clock \
  SaverData/Notification
cp Data/cfg/settings.txt Data/cfg/Text.txt SaverData/cfg/
cp Data/Bitmap/*.bmp SaverData/Data/Bitmap/
cp Data/Bitmap/Logo.bmp SaverData/Bitmap/island.bmp
cp Data/Digits/digits.tga SaverData/Digits/
cp Data/Clock/*.tga SaverData/Clock/
cp Data/Notification/Loader.jpg SaverData/Notification/
for corner in ld lu rd ru; do cp "Data/Notification/loader_$corner.tga" "SaverData/Notification/4loader_$corner.tga"; done
printf '%s\r\n' '[EXPORT]' 'OutDirectory=OUT' 'SaverFileName=Island.scr' 'Icon=Bitmap\island.bmp' \
  '[Clock]' 'Table=Clock\Table.tga' >SaverData/export.ini

source "$here/editor_xvfb_session.sh"
start_editor "$editor" Data/Scene.xml
wait_for_window
shot export_opened

# A window of the editor's other than its own, by its exact title; waits up
# to $2 seconds for it to show.
find_window() {
  local id
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# export_from_window INI SHOT: presses Export, types INI's path into the
# file dialog, waits for the message box that reports the outcome (the
# export runs in between), closes it with Return and prints its report.
export_from_window() {
  local ex ey dialog box reported
  read -r ex ey <<<"$(centre IDCP_Export)"
  [ -n "${ex:-}" ] || fail "no IDCP_Export in the layout"
  reported=$(grep -c '^Export: ' "$out/editor_stderr.txt" || true)
  click "$ex" "$ey"
  dialog=$(find_window "Open File" 60) || fail "the Export button opened no file dialog"
  sleep 1
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  shot "$2_dialog" "$dialog"
  xdotool key ctrl+l
  sleep 0.3
  xdotool type --delay 20 "$1"
  sleep 0.5
  shot "$2_dialog_path" "$dialog"
  xdotool key Return
  box=$(find_window "Export" 120) || fail "no message box after the export: $(cat "$out/editor_stderr.txt")"
  sleep 0.5
  shot "$2_message" "$box"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^Export\$" >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --onlyvisible --name "^Export\$" >/dev/null 2>&1 && fail "Return did not close the message box"
  sleep 1
  shot "$2_done"
  grep '^Export: ' "$out/editor_stderr.txt" | tail -n +$((reported + 1))
}

report=$(export_from_window "$PWD/SaverData/export.ini" export) || fail "$report"
[[ "$report" == "Export: exported "*"/SaverData/OUT/Island.scr: "* ]] || fail "the export did not succeed: $report"
stamp=$(stat -c %Y.%s SaverData/OUT/Island.scr)

# A description whose output leaves its folder is refused, and says so;
# the previous output stays.
printf '%s\r\n' '[EXPORT]' 'OutDirectory=..\elsewhere' >SaverData/bad.ini
report=$(export_from_window "$PWD/SaverData/bad.ini" refused) || fail "$report"
[[ "$report" == *'OutDirectory: "..\elsewhere" goes up a folder'* ]] || fail "no refusal reported: $report"
[ ! -e elsewhere ] || fail "the refused export wrote outside its folder"
[ "$(stat -c %Y.%s SaverData/OUT/Island.scr)" = "$stamp" ] || fail "the refused export touched the previous output"

# The editor goes on after the box: Quit ends it.
read -r qx qy <<<"$(centre IDCP_Quit)"
click "$qx" "$qy"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Quit did not end the editor after the export"
wait $pid || fail "the editor ended with status $?"
trap - EXIT

exported=$PWD/SaverData/OUT/Island.scr
[ -x "$exported" ] || fail "no runnable $exported"
for beside in Island.png install.sh Island.scr.xml settings.txt; do
  [ -f "SaverData/OUT/$beside" ] || fail "no $beside beside the saver"
done
[ ! -e SaverData/OUT/Data ] || fail "the pack's working tree was left in SaverData/OUT"

# The pack: the scene, the description's files, and every member the scene names.
"$pack_tool" list --from-exe "$exported" >"$out/pack_list.txt" || fail "ketra3d-pack cannot list the saver's pack"
for member in 'Data\scene.xml' 'Data\cfg\settings.txt' 'Data\cfg\Text.txt' 'Data\Bitmap\Logo.bmp' \
  'Data\Bitmap\Preview.bmp' 'Data\Clock\Table.tga' 'Data\Notification\loader_ru.tga' 'Data\Digits\digits.tga'; do
  grep -qF "$member " "$out/pack_list.txt" || fail "the pack lacks $member"
done
grep -qF 'Data\GUI' "$out/pack_list.txt" && fail "the pack holds the editor's own files"
"$pack_tool" unpack --from-exe "$exported" "$out/unpacked" >/dev/null || fail "ketra3d-pack cannot unpack the pack"
"$scene_tool" members "$out/unpacked" Data/scene.xml >"$out/members.txt" 2>&1 || fail "members: $(tail -5 "$out/members.txt")"
grep -q " members, 0 missing" "$out/members.txt" || fail "the pack misses members: $(tail -5 "$out/members.txt")"

# Both savers played headless at the same seed and step draw the same frames.
play() {
  local run=$out/$1
  mkdir -p "$run"
  (cd "$run" && env -u DISPLAY SDL_VIDEODRIVER=offscreen KETRA3D_NO_MESSAGE_BOX=1 KETRA3D_NOVSYNC=1 \
    KETRA3D_FIXED_STEP=40 KETRA3D_SEED=3 KETRA3D_STATS=1 KETRA3D_FRAMES=100 XDG_CONFIG_HOME="$run/config" \
    KETRA3D_SCREENSHOT="$run/f.png" KETRA3D_SCREENSHOT_EVERY=50 timeout 600 "$2" /t >"$run/output.txt" 2>&1) ||
    fail "$2 /t ended with status $?: $(tail -5 "$run/output.txt")"
  grep -q "^failed_members: 0\$" "$run/output.txt" || fail "$2 could not read members: $(cat "$run/output.txt")"
}
play shipped "$shipped"
play exported "$exported"
for frame in f-00050.png f-00100.png; do
  [ -f "$out/exported/$frame" ] || fail "the exported saver wrote no $frame"
  cmp -s "$out/shipped/$frame" "$out/exported/$frame" || fail "$frame differs from the shipped saver's"
done
if command -v identify >/dev/null; then
  spread=$(identify -format '%[fx:standard_deviation]' "$out/exported/f-00100.png")
  awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the exported saver's frame is flat (deviation $spread)"
fi
echo "exported from the window: $(grep -c ' ' "$out/pack_list.txt") pack lines, $(tail -1 "$out/members.txt"), frames as shipped"
