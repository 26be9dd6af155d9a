#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: every file a desktop and xscreensaver
# need is there; the option file is well-formed XML, names the hack and only
# options the installed saver accepts; the manual pages format without
# warnings; the desktop entry names the installed saver.
# Usage: install_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

hack=$prefix/libexec/xscreensaver/ketra3d
expected=(
  libexec/xscreensaver/ketra3d bin/ketra3d-saver
  bin/ketra3d-pack bin/ketra3d-fxc bin/ketra3d-scene
  share/xscreensaver/config/ketra3d.xml share/applications/ketra3d.desktop
  share/man/man6/ketra3d.6 share/man/man6/ketra3d-saver.6
  share/man/man1/ketra3d-pack.1 share/man/man1/ketra3d-fxc.1 share/man/man1/ketra3d-scene.1
)
# The model tools are built only where Assimp is present.
for tool in ketra3d-model ketra3d-import; do
  [ -x "$build/bin/$tool" ] && expected+=("bin/$tool" "share/man/man1/$tool.1")
done
for f in "${expected[@]}"; do [ -e "$prefix/$f" ] || fail "missing $f"; done
for f in libexec/xscreensaver/ketra3d bin/ketra3d-pack bin/ketra3d-fxc bin/ketra3d-scene; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done
[ "$(readlink "$prefix/bin/ketra3d-saver")" = ../libexec/xscreensaver/ketra3d ] || fail "bin/ketra3d-saver is not a link to the hack"
cmp -s "$hack" "$build/bin/ketra3d-saver" || fail "the hack is not the built saver (with its pack)"
unexpected=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
for f in $unexpected; do
  printf '%s\n' "${expected[@]}" | grep -qx "$f" || fail "unexpected file $f"
done

# The option file: well-formed, the hack's name, and options the saver takes.
xml=$prefix/share/xscreensaver/config/ketra3d.xml
xmllint --noout "$xml" || fail "xmllint rejects ketra3d.xml"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = ketra3d ] || fail "ketra3d.xml names another hack"
[ "$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")" = "Ketra 3D" ] || fail "ketra3d.xml's label is not \"Ketra 3D\""
# Every switch the panel can add, with the slider's lowest and highest value:
# without a display the saver gets as far as opening it (the options were
# accepted) and ends with status 1 saying so.
mapfile -t numbers < <(xmllint --xpath '//number' "$xml" | grep -o 'arg="[^"]*"\|low="[^"]*"\|high="[^"]*"' | paste - - - )
[ "${#numbers[@]}" -ge 3 ] || fail "ketra3d.xml has fewer sliders than expected"
lines=()
for row in "${numbers[@]}"; do
  arg=$(sed 's/.*arg="\([^"]*\)".*/\1/' <<<"$row")
  for v in $(sed 's/.*low="\([^"]*\)".*/\1/' <<<"$row") $(sed 's/.*high="\([^"]*\)".*/\1/' <<<"$row"); do
    lines+=("${arg//%/$v}")
  done
done
while read -r switch; do lines+=("$switch"); done < <(xmllint --xpath '//@arg-set | //command/@arg' "$xml" | sed 's/^ *[a-z-]*="\(.*\)"$/\1/')
for switches in "${lines[@]}"; do
  # shellcheck disable=SC2086  # the switches are split as xscreensaver's shell splits them
  out=$(DISPLAY= "$hack" --root $switches 2>&1) && status=0 || status=$?
  # Exactly that line: an unknown switch would add a line saying it is ignored.
  [ "$status" = 1 ] && [ "$out" = "ketra3d-saver: cannot open the X display to draw into its window" ] ||
    fail "the saver does not take '$switches': $out"
done

# Manual pages: format without warnings, each with a NAME section.
for page in "$prefix"/share/man/man*/*; do
  [ "$(basename "$page")" = ketra3d-saver.6 ] && { grep -qx '.so man6/ketra3d.6' "$page" || fail "ketra3d-saver.6 is no link to ketra3d.6"; continue; }
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  grep -q '^\.SH NAME' "$page" || fail "$(basename "$page") has no NAME section"
done

# The desktop entry runs the installed saver.
desktop=$prefix/share/applications/ketra3d.desktop
grep -qx '\[Desktop Entry\]' "$desktop" || fail "desktop entry without its group"
grep -qx 'Type=Application' "$desktop" || fail "desktop entry without Type"
grep -qx 'Name=Ketra 3D' "$desktop" || fail "desktop entry without Name"
while read -r exec; do
  program=${exec%% *}
  [ -x "$program" ] || fail "desktop entry runs $program, which is not installed"
done < <(sed -n 's/^\(Try\)\{0,1\}Exec=//p' "$desktop")
grep -q '@BINDIR@' "$desktop" && fail "desktop entry keeps a placeholder"

[ "$failures" -eq 0 ] && echo "install_tree: ${#expected[@]} files, ${#lines[@]} switch sets checked"
exit $((failures > 0))
