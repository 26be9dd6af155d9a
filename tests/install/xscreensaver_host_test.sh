#!/usr/bin/env bash
# The saver under the real screensaver host: installed into a fresh prefix and
# added to a user's ~/.xscreensaver by scripts/xscreensaver-programs.sh (as
# the last of the system's list, in "one" mode), xscreensaver on a private
# Xvfb display runs it on -activate; a screenshot of the root window shows the
# scene; -deactivate ends it with no process of it left. xscreensaver refuses
# to run hacks as root, so it runs as the unprivileged user 65534 with a home
# of its own.
# Usage: xscreensaver_host_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
# Running the host as another user needs root (as in CI); skipped otherwise.
[ "$(id -u)" -eq 0 ] || { echo "xscreensaver_host: needs root to run the host as another user"; exit 77; }
src=$1
build=$2
work=$(mktemp -d)
chmod 755 "$work"
xvfb_pid=
host_pid=
# Ends a process: politely, then (after 5 s) for sure; never waits longer.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
}
cleanup() {
  stop "$host_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
hack=$work/prefix/libexec/xscreensaver/ketra3d
home=$work/home
mkdir -p "$home"
printf 'mode:\t\tone\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\ndpmsEnabled:\tFalse\ntimeout:\t1:00:00\n' > "$home/.xscreensaver"
bash "$src/scripts/xscreensaver-programs.sh" "$home/.xscreensaver" "$hack"
# "one" mode plays the selected entry: ours, the last of the list.
entries=$(awk '/^programs:/ { on = 1; next } on { ++n; if ($0 !~ /\\$/) exit } END { print n }' "$home/.xscreensaver")
printf 'selected:\t%d\n' $((entries - 1)) >> "$home/.xscreensaver"
chown -R 65534:65534 "$home"

# A display of our own: Xvfb picks a free number and tells it.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")
as_user() {
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" "$@"
}
as_user xscreensaver -no-splash >"$work/host.log" 2>&1 &
host_pid=$!
# A loaded machine (the suite runs two tests at a time) may take many seconds.
ready=no
for _ in $(seq 600); do
  as_user xscreensaver-command -version >/dev/null 2>&1 && { ready=yes; break; }
  sleep 0.1
done
[ "$ready" = yes ] || { fail "xscreensaver did not start"; cat "$work/host.log" >&2; exit 1; }

as_user xscreensaver-command -activate >/dev/null
# Wait for the scene: many colours on the screen (a blank screen has one).
colours=0
for _ in $(seq 60); do
  sleep 0.5
  xwd -root -silent -display "$display" >"$work/root.xwd" 2>/dev/null || continue
  colours=$(convert "$work/root.xwd" -format '%k' info: 2>/dev/null || echo 0)
  [ "$colours" -gt 1000 ] && break
done
[ "$colours" -gt 1000 ] || fail "the screen shows $colours colours, not the scene"
pgrep -u 65534 -f "^$hack" >/dev/null || fail "xscreensaver did not run the hack"
# The whole screen is the scene: its corners too.
convert "$work/root.xwd" "$work/root.png" 2>/dev/null
for corner in 2,2 797,2 2,597 797,597; do
  pixel=$(convert "$work/root.png" -format "%[pixel:p{$corner}]" info:)
  case "$pixel" in
    "gray(0)"|"black"|"srgb(0,0,0)") fail "corner $corner is black" ;;
  esac
done

as_user xscreensaver-command -deactivate >/dev/null
left=yes
for _ in $(seq 50); do
  pgrep -f "^$hack" >/dev/null || { left=no; break; }
  sleep 0.1
done
[ "$left" = no ] || fail "the hack is still running after -deactivate"

[ "$failures" -eq 0 ] && echo "xscreensaver_host: the scene drawn ($colours colours), ended on -deactivate"
exit $((failures > 0))
