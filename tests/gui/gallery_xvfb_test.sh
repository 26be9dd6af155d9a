#!/usr/bin/env bash
# ketra3d-gallery on a real X server, driven with xdotool as a person would:
# click a button, type into an edit box and confirm, pick from a combo box,
# drag a slider; the gallery's printed events must follow, and a screenshot
# of the window is kept. Run under xvfb-run:
#   gallery_xvfb_test.sh GALLERY OUTDIR
set -euo pipefail
gallery=$1
out=$2
mkdir -p "$out"
log=$out/gallery_events.txt
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
KETRA3D_NOVSYNC=1 KETRA3D_GALLERY_LAYOUT=1 "$gallery" >"$log" 2>"$out/gallery_stderr.txt" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(xdotool search --sync --onlyvisible --name "Ketra 3D widget gallery" | head -1)
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 1

# The centre of a control, from the layout the gallery printed.
centre() {
  awk -v n="$1" '$1 == "widget" && $2 == n { print int($3 + $5 / 2), int($4 + $6 / 2) }' "$log"
}
expect() {
  for _ in $(seq 50); do
    grep -q "^$1\$" "$log" && return 0
    sleep 0.1
  done
  echo "FAILED: no line '$1' in $log"; cat "$log" | grep -v '^widget' ; exit 1
}
click() {
  xdotool mousemove --window "$window" $1 $2
  sleep 0.2
  xdotool click 1
  sleep 0.4
}

read -r x y <<<"$(centre IDG_Button)"
click "$x" "$y"
expect "event IDG_Button 1"
expect "event IDG_Button 2"

read -r x y <<<"$(centre IDG_Edit)"
click "$x" "$y"
xdotool key --delay 80 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 80 "Oak 7"
xdotool key Return
expect "event IDG_Edit 5 Oak 7"

read -r x y <<<"$(centre IDG_Combo)"
click "$x" "$y"
click "$x" $((y + 11 + 20 * 2 + 10))  # the third row of the drop-down
expect "event IDG_Combo 10 Pine"

read -r x y <<<"$(centre IDG_Slider)"
xdotool mousemove --window "$window" $((x - 100)) "$y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove --window "$window" $((x + 400)) $((y + 150))  # far beyond the slider's end
sleep 0.3
xdotool mouseup 1
sleep 0.3
expect "event IDG_Slider 8"

xwd -silent -id "$window" >"$out/gallery_xvfb.xwd"
if command -v convert >/dev/null; then convert "$out/gallery_xvfb.xwd" "$out/gallery_xvfb.png"; fi
kill $pid
wait $pid 2>/dev/null || true
trap - EXIT
echo "gallery driven: $(grep -c '^event' "$log") events"
