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
editor=$1
editor_data=$2
out=$3
rm -rf "$out"
mkdir -p "$out/work/Data/Editor"
cp "$editor_data/Data/Editor/Brushes.txt" "$out/work/Data/Editor/"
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

log=$out/editor_trace.txt
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
KETRA3D_EDITOR_DATA=$editor_data KETRA3D_EDITOR_SIZE=1024x768 KETRA3D_NOVSYNC=1 KETRA3D_EDITOR_TRACE=1 \
  KETRA3D_EDITOR_LAYOUT=1 "$editor" Data/Scene.xml >"$log" 2>"$out/editor_stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

fail() {
  echo "FAILED: $1"
  grep -v '^widget' "$log" | tail -40
  exit 1
}
expect_after() {
  for _ in $(seq 600); do
    tail -n +$(($2 + 1)) "$log" | grep -qE "^$1\$" && return 0
    kill -0 $pid 2>/dev/null || fail "the editor ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no line '$1' in $log"
}
lines() { wc -l <"$log"; }
shot() {
  xwd -silent -id "$window" >"$out/$1.xwd"
  if command -v convert >/dev/null; then convert "$out/$1.xwd" "$out/$1.png"; fi
}
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}
# Clicks (or double-clicks) down a column from y0 until the trace shows the event.
press_until() {
  local name=$1 code=$2 x=$3 y0=$4 repeat=$5 before
  for dy in 0 8 16 24 32 40 48; do
    before=$(lines)
    xdotool mousemove --window "$window" "$x" $((y0 + dy))
    sleep 0.3
    xdotool click --repeat "$repeat" --delay 80 1
    sleep 0.6
    if tail -n +$((before + 1)) "$log" | grep -qE "^event $name $code\$"; then return 0; fi
  done
  fail "no click near $x $y0 raised $name $code"
}
saved_copy() {
  local stamp
  stamp=$(stat -c %Y.%s Data/Scene.xml)
  sleep 1.1
  xdotool key ctrl+s
  for _ in $(seq 100); do
    [ "$(stat -c %Y.%s Data/Scene.xml)" != "$stamp" ] && break
    sleep 0.1
  done
  [ "$(stat -c %Y.%s Data/Scene.xml)" != "$stamp" ] || fail "Ctrl+S did not write Data/Scene.xml"
  cp Data/Scene.xml "$out/$1"
}
fog() { grep -oE '<fg[RGB]1 val="[^"]*"' "$1" | sed -E 's/.*val="([^"]*)"/\1/' | tr '\n' ' '; }

expect_after ready 0
window=$(xdotool search --sync --onlyvisible --name "Ketra 3D Scene Editor" | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1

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
