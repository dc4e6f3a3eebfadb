#!/usr/bin/env bash
# Each desktop entry (the application's, and the widget extensions' hidden
# ones) names an icon that is installed where desktops look for it (the
# hicolor theme of the same share folder), so menus, docks, task lists and
# GNOME's bar show the application's picture rather than a generic one.
set -euo pipefail
share=$1
entries=("$share"/applications/*.desktop)
if [ ! -f "$share/applications/tallyvane.desktop" ]; then
  echo "no $share/applications/tallyvane.desktop"
  exit 1
fi
for entry in "${entries[@]}"; do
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
done
