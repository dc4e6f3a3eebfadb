#!/usr/bin/env bash
# A program in a folder whose name holds every character Desktop Entry quoting
# must escape is started through an entry written with scripts/desktop-exec, by
# GLib's launcher (what GNOME and most docks use). Then the build tree's own
# entry must name the application's path the same way.
set -euo pipefail
quote=$1
built_entry=$2
if ! command -v gio >/dev/null 2>&1; then
  echo "gio is missing (libglib2.0-bin)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
folder="$dir/a \"quoted\" \`tick\` \$HOME back\\slash"
mkdir -p "$folder"
program="$folder/run me"
printf '#!/bin/sh\ntouch "%s/ran"\n' "$dir" > "$program"
chmod +x "$program"
entry="$dir/t.desktop"
printf '[Desktop Entry]\nType=Application\nName=Test\nExec=%s\n' "$("$quote" "$program")" > "$entry"
# On a bus of the test's own, as the test executables have: GLib's launcher
# talks to the session bus, which must neither be the user's nor start anything.
dbus-run-session --config-file="$(dirname "$0")/../support/bus.conf" -- gio launch "$entry"
# Generous: a busy machine may take its time; the loop ends once it ran.
for _ in $(seq 300); do
  [ -e "$dir/ran" ] && break
  sleep 0.1
done
if [ ! -e "$dir/ran" ]; then
  echo "the entry did not start $program:"
  cat "$entry"
  exit 1
fi
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$entry"; fi

# The build tree's entry: its Exec is the quoted application path and %u.
build=$(cd "$(dirname "$built_entry")/../.." && pwd)
expected="Exec=$("$quote" "$build/Tally Vane.app/Contents/MacOS/tallyvane") %u"
if ! grep -qxF "$expected" "$built_entry"; then
  echo "expected $expected in $built_entry:"
  cat "$built_entry"
  exit 1
fi
