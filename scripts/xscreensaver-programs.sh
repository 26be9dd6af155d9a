#!/usr/bin/env bash
# Adds the Ketra 3D hack to the "programs:" list of an xscreensaver settings
# file (normally ~/.xscreensaver), keeping every other line as it was.
# An entry that is already there (the same hack, wherever installed) is
# updated in place, disabled or not; otherwise the entry goes last in the
# list, so that "selected:" (an index into the list) still names the hack it
# named. Without a list, the file gets one made of the system's default list
# (xscreensaver's app-defaults), so the other hacks stay, and then the entry.
# The file is replaced atomically (the old one kept as FILE.ketra3d-backup),
# with its permissions; a missing file is created with only that list.
# Usage: scripts/xscreensaver-programs.sh FILE HACK_PATH [APP_DEFAULTS]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 FILE HACK_PATH [APP_DEFAULTS]" >&2; exit 2; }
file=$1
hack=$2
defaults=${3:-/etc/X11/app-defaults/XScreenSaver}
case "$hack" in
  /*) ;;
  *) echo "xscreensaver-programs: the hack's path must be absolute: $hack" >&2; exit 2 ;;
esac
# xscreensaver runs the line through the shell: keep to paths that need no quoting.
if [[ "$hack" =~ [^A-Za-z0-9_./+@%=,:-] ]]; then
  echo "xscreensaver-programs: cannot name $hack in the list (blanks, quotes or other shell characters in the path)" >&2
  exit 1
fi
[ -L "$file" ] && file=$(readlink -f "$file")

# No "GL:" visual: in the screen's default visual the saver draws straight
# into the host's window (it copes with xscreensaver's GL visual too, through
# a window of its own inside the host's).
entry=$(printf '\t\t\t\t"Ketra 3D"  %s --root\t\t\t    \\n' "$hack")
new="$file.ketra3d-new"
trap 'rm -f "$new"' EXIT

# The system's default list, entries only (continuation lines of "*programs:").
default_entries() {
  [ -r "$defaults" ] || return 0
  awk '
    !inlist && /^\*programs:/ { inlist = 1; next }
    inlist { print; if ($0 !~ /\\$/) exit }
  ' "$defaults"
}

if [ -f "$file" ] && grep -q '^[[:space:]]*programs:' "$file"; then
  # Through the environment: awk -v would turn the entry's \n into a line break.
  ENTRY="$entry" awk '
    BEGIN { entry = ENVIRON["ENTRY"] }
    # An entry of this hack: the command word ends in /ketra3d (or is ketra3d).
    function is_ours(line) { return line ~ /(^|[[:space:]"\/])ketra3d[[:space:]]/ }
    function tail(line) { return line ~ /\\$/ ? "\\" : "" }
    # A last entry continued so that ours can follow: it gets its "\n" if it
    # had none (entries are separated by it), then the continuation.
    function continued(line) {
      sub(/[[:space:]]+$/, "", line)
      if (line !~ /\\n$/) line = line " \\n"
      return line "\\"
    }
    { lines[NR] = $0 }
    END {
      for (i = 1; i <= NR; ++i) if (lines[i] ~ /^[[:space:]]*programs:/) { head = i; break }
      last = head
      while (last < NR && lines[last] ~ /\\$/) ++last
      for (i = head + 1; i <= last; ++i) if (is_ours(lines[i])) found = i
      empty = lines[head] ~ /^[[:space:]]*programs:[[:space:]]*$/
      for (i = 1; i <= NR; ++i) {
        if (i == found) {
          disabled = lines[i] ~ /^[[:space:]]*-/ ? "-" : ""
          print disabled entry tail(lines[i])
        } else if (i == last && !found) {
          if (empty) {
            print "programs:\t\t\t\t\t\t\t      \\"
          } else {
            print continued(lines[i])
          }
          print entry
        } else {
          print lines[i]
        }
      }
    }
  ' "$file" > "$new"
else
  {
    [ -f "$file" ] && cat "$file"
    printf 'programs:\t\t\t\t\t\t\t      \\\n'
    list=$(default_entries)
    # The default list, its last entry continued, then ours.
    [ -n "$list" ] && printf '%s\\\n' "$list"
    printf '%s\n' "$entry"
  } > "$new"
fi

if [ -f "$file" ]; then
  if cmp -s "$file" "$new"; then
    exit 0  # already listed as it should be
  fi
  cp -p "$file" "$file.ketra3d-backup"
  chmod --reference="$file" "$new"
  chown --reference="$file" "$new" 2>/dev/null || true
fi
mv -f "$new" "$file"
trap - EXIT
