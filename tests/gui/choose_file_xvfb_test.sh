#!/usr/bin/env bash
# ChooseFile's GTK 3 dialog on a real X server, driven with xdotool: a file
# inside the working folder comes back as its name and relative folder; a
# file outside it is refused with a message; Escape cancels. Run under
# xvfb-run: choose_file_xvfb_test.sh PROBE
set -euo pipefail
probe=$1
work=$(mktemp -d)
outside=$(mktemp -d)
trap 'rm -rf "$work" "$outside"' EXIT
mkdir -p "$work/Data/Textures"
: >"$work/Data/Textures/grass.tga"
: >"$outside/stone.tga"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 KETRA3D_NO_MESSAGE_BOX=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}

# Runs the probe in the working folder and answers its dialog with keys.
choose() {
  local out=$work/probe_out.txt err=$work/probe_err.txt
  (cd "$work" && "$probe" "Data/" "*.tga" >"$out" 2>"$err") &
  local pid=$!
  local window
  window=$(xdotool search --sync --onlyvisible --name "Open File" | head -1)
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  if [ "$1" = cancel ]; then
    xdotool key Escape
  else
    xdotool key ctrl+l
    sleep 0.3
    xdotool type --delay 20 "$1"
    sleep 0.3
    xdotool key Return
  fi
  wait $pid
  cat "$out"
  cat "$err" >&2
}

result=$(choose "$work/Data/Textures/grass.tga")
[ "$result" = "chosen grass.tga Data/Textures/" ] || { echo "FAILED inside: '$result'"; exit 1; }
result=$(choose "$outside/stone.tga" 2>"$work/refused.txt")
[ "$result" = "none" ] || { echo "FAILED outside: '$result'"; exit 1; }
grep -q "inside the working folder" "$work/refused.txt" || { echo "FAILED: no refusal message"; exit 1; }
result=$(choose cancel)
[ "$result" = "none" ] || { echo "FAILED cancel: '$result'"; exit 1; }
echo "ChooseFile: inside, outside and cancel as expected"
