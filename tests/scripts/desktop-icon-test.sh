#!/usr/bin/env bash
# The desktop entry names an icon that is installed where desktops look for
# it (the hicolor theme of the same share folder), so menus, docks and
# GNOME's bar show the application's picture rather than a generic one.
set -euo pipefail
share=$1
entry="$share/applications/tallyvane.desktop"
icon=$(sed -n 's/^Icon=//p' "$entry")
if [ -z "$icon" ] || [ "${icon#/}" != "$icon" ]; then
  echo "expected an icon theme name in $entry, found '$icon'"
  exit 1
fi
found=$(find "$share/icons/hicolor" -path "*/apps/$icon.*" 2>/dev/null | sort)
if ! grep -q "/scalable/apps/$icon.svg$" <<<"$found"; then
  echo "no scalable $icon.svg under $share/icons/hicolor (found: $found)"
  exit 1
fi
if command -v desktop-file-validate >/dev/null 2>&1; then desktop-file-validate "$entry"; fi
