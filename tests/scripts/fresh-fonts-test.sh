#!/usr/bin/env bash
# scripts/with-fresh-fonts leaves DejaVu alone of this machine's fonts (and
# all of DejaVu's), and hands back the command's status.
set -euo pipefail
script=$1
if ! command -v fc-list >/dev/null 2>&1; then
  echo "fc-list is not installed"
  exit 77
fi
all=$(FONTCONFIG_FILE=/etc/fonts/fonts.conf fc-list --format '%{family[0]}\n' | sort -u)
if ! grep -qx "DejaVu Sans" <<<"$all"; then
  echo "DejaVu Sans is not installed (scripts/setup installs it)"
  exit 77
fi
left=$(bash "$script" fc-list --format '%{family[0]}\n' | sort -u)
dejavu=$(grep '^DejaVu' <<<"$all")
if [ "$left" != "$dejavu" ]; then
  echo "expected DejaVu's families alone:"
  echo "$dejavu"
  echo "found:"
  echo "$left"
  exit 1
fi
match=$(bash "$script" fc-match --format '%{family[0]}' sans-serif)
if [ "$match" != "DejaVu Sans" ]; then
  echo "sans-serif is $match, not DejaVu Sans"
  exit 1
fi
status=0
bash "$script" sh -c 'exit 3' || status=$?
if [ "$status" -ne 3 ]; then
  echo "the command's status 3 came back as $status"
  exit 1
fi
echo "left: $(tr '\n' ',' <<<"$left") of $(wc -l <<<"$all") families"
