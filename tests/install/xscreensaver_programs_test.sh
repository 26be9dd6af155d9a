#!/usr/bin/env bash
# scripts/xscreensaver-programs.sh against hand-written settings files: each
# fixture comes out as its ".expected" twin, a second run changes nothing, the
# file keeps its permissions and the previous one stays as a backup; a path the
# shell would split is refused and leaves the file alone.
# Usage: xscreensaver_programs_test.sh SOURCE_DIR
set -euo pipefail
src=$1
script=$src/scripts/xscreensaver-programs.sh
data=$src/tests/data/xscreensaver
hack=/opt/ketra/libexec/xscreensaver/ketra3d
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for name in user moved empty oneline nolist; do
  cp "$data/$name.xscreensaver" "$work/$name"
  chmod 640 "$work/$name"
  bash "$script" "$work/$name" "$hack" "$data/app-defaults"
  cmp -s "$work/$name" "$data/$name.expected" || { fail "$name differs from $name.expected"; diff "$data/$name.expected" "$work/$name" >&2 || true; }
  cmp -s "$work/$name.ketra3d-backup" "$data/$name.xscreensaver" || fail "$name: no backup of the original"
  [ "$(stat -c %a "$work/$name")" = 640 ] || fail "$name: permissions not kept"
  cp "$work/$name" "$work/$name.once"
  bash "$script" "$work/$name" "$hack" "$data/app-defaults"
  cmp -s "$work/$name" "$work/$name.once" || fail "$name: a second run changed the file"
done

# A missing file: only the list, made of the entry and the default list.
bash "$script" "$work/absent" "$hack" "$data/app-defaults"
tail -n +2 "$data/nolist.expected" | cmp -s - "$work/absent" || fail "absent: not the entry and the default list"

# Through a symbolic link: the linked file is edited, the link stays.
cp "$data/user.xscreensaver" "$work/target"
ln -s target "$work/link"
bash "$script" "$work/link" "$hack" "$data/app-defaults"
[ -L "$work/link" ] || fail "link replaced by a file"
cmp -s "$work/target" "$data/user.expected" || fail "link: the linked file was not edited"

# Paths xscreensaver's shell would split or expand are refused.
for bad in "/opt/my saver/ketra3d" '/opt/$HOME/ketra3d' "relative/ketra3d"; do
  cp "$data/user.xscreensaver" "$work/refused"
  if bash "$script" "$work/refused" "$bad" "$data/app-defaults" 2>/dev/null; then fail "accepted $bad"; fi
  cmp -s "$work/refused" "$data/user.xscreensaver" || fail "refused $bad but changed the file"
done
[ -z "$(ls "$work" | grep ketra3d-new || true)" ] || fail "a temporary file was left behind"

[ "$failures" -eq 0 ] && echo "xscreensaver_programs: all cases pass"
exit $((failures > 0))
