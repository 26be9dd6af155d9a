# The start of every Xvfb test of ketra3d-editor, sourced (not run) by them:
# starts the editor with its trace and layout lines on, waits for its window,
# and gives the helpers that wait for trace lines, find widgets, click and
# take screenshots. The sourcing script sets out (its output folder) first.

log=$out/editor_trace.txt
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
# GTK's dialogs (the file chooser) without a desktop session.
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

# start_editor PROGRAM ARGS...: the editor in the background (pid), its trace
# in $log, ended when the script ends. Variables set before the call reach it.
start_editor() {
  KETRA3D_NOVSYNC=1 KETRA3D_EDITOR_TRACE=1 KETRA3D_EDITOR_LAYOUT=1 "$@" >"$log" 2>"$out/editor_stderr.txt" &
  pid=$!
  trap 'kill $pid 2>/dev/null || true' EXIT
}

fail() {
  echo "FAILED: $1"
  grep -v '^widget' "$log" | tail -40
  exit 1
}
# Waits (up to a minute: the software renderer under a loaded machine is
# slow) for a line matching the pattern after line number $2 of the trace.
expect_after() {
  for _ in $(seq 600); do
    tail -n +$(($2 + 1)) "$log" | grep -qE "^$1\$" && return 0
    kill -0 $pid 2>/dev/null || fail "the editor ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no line '$1' in $log"
}
lines() { wc -l <"$log"; }
last() { grep -E "^$1" "$log" | tail -1; }
# The centre of a widget, from the layout lines.
centre() {
  awk -v n="$1" '$1 == "widget" && $2 == n { print int($3 + $5 / 2), int($4 + $6 / 2) }' "$log" | head -1
}
# shot NAME [WINDOW]: the window (the editor's by default) as NAME.xwd in
# $out, and NAME.png when ImageMagick is there.
shot() {
  xwd -silent -id "${2:-$window}" >"$out/$1.xwd"
  if command -v convert >/dev/null; then convert "$out/$1.xwd" "$out/$1.png"; fi
}
# A press and release apart in time, so that frames see both.
click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  sleep 0.5
}
# Waits for the editor to be ready and its window (window) to be shown, and
# gives it the keyboard.
wait_for_window() {
  expect_after ready 0
  window=$(xdotool search --sync --onlyvisible --name "Ketra 3D Scene Editor" | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 1
}
# press_until NAME CODE X Y0 [CLICKS]: clicks (CLICKS times: 2 for a double
# click) down a column from y0 until the trace shows the control's event.
press_until() {
  local name=$1 code=$2 x=$3 y0=$4 repeat=${5:-1} before
  for dy in 0 6 12 18 24 30 36 42 48; do
    before=$(lines)
    xdotool mousemove --window "$window" "$x" $((y0 + dy))
    sleep 0.3
    xdotool click --repeat "$repeat" --delay 80 1
    sleep 0.6
    if tail -n +$((before + 1)) "$log" | grep -qE "^event $name $code\$"; then return 0; fi
  done
  fail "no click near $x $y0 raised $name $code"
}
# saved_copy NAME: Ctrl+S, waits for Data/Scene.xml to change, and keeps a
# copy as NAME in $out.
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
# ctrl_click X Y: a left click at (X, Y) with the left Ctrl key held, the
# pointer resting there first as a hand would.
ctrl_click() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool keydown Control_L
  sleep 0.3
  click "$1" "$2"
  xdotool keyup Control_L
}
# ctrl_click_node NAME DX DY: selects the node by Ctrl-clicking the view at
# (DX, DY) from where the trace shows it; the spot stays in sx and sy.
ctrl_click_node() {
  local nx ny before
  read -r nx ny <<<"$(awk -v n="$1" '$1 == "node" && $2 == n { print $(NF - 1), $NF; exit }' "$log")"
  [ -n "${nx:-}" ] || fail "the trace shows no node $1 in the view"
  sx=$((nx + $2))
  sy=$((ny + $3))
  before=$(lines)
  ctrl_click "$sx" "$sy"
  expect_after "selected $1" "$before"
  sleep 1
}
