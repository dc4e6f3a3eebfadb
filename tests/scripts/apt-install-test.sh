#!/usr/bin/env bash
# scripts/apt-install as root, as a user with sudo and as a user without it,
# against a fake id, sudo and apt-get that record what they were asked.
set -euo pipefail
script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One case: the uid id reports, whether sudo exists; then what was run.
run_case() {
  local uid=$1 with_sudo=$2
  local bin="$dir/bin-$uid-$with_sudo"
  mkdir -p "$bin"
  printf '#!/bin/bash\necho %s\n' "$uid" > "$bin/id"
  printf '#!/bin/bash\necho "apt-get $*" >> %s/log\n' "$dir" > "$bin/apt-get"
  ln -sf "$(command -v env)" "$bin/env"
  if [ "$with_sudo" = yes ]; then
    printf '#!/bin/bash\necho "sudo $1" >> %s/log\nexec "$@"\n' "$dir" > "$bin/sudo"
  fi
  chmod +x "$bin"/*
  rm -f "$dir/log"
  status=0
  PATH="$bin" /bin/bash "$script" foo bar > "$dir/out" 2> "$dir/err" || status=$?
  log=$(cat "$dir/log" 2>/dev/null || true)
  err=$(cat "$dir/err")
}

run_case 0 no
[ "$status" -eq 0 ] || fail "root: status $status ($err)"
[ "$log" = "$(printf 'apt-get update -qq\napt-get install -y -qq --no-install-recommends foo bar')" ] || fail "root ran: $log"

run_case 1000 yes
[ "$status" -eq 0 ] || fail "sudo: status $status ($err)"
[ "$log" = "$(printf 'sudo apt-get\napt-get update -qq\nsudo env\napt-get install -y -qq --no-install-recommends foo bar')" ] ||
  fail "with sudo ran: $log"

run_case 1000 no
[ "$status" -ne 0 ] || fail "without sudo: succeeded"
[ -z "$log" ] || fail "without sudo ran: $log"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "without sudo: more than one line: $err"
case "$err" in
  *"su -c 'apt-get update && apt-get install -y --no-install-recommends foo bar'"*) ;;
  *) fail "without sudo: no command to run instead: $err" ;;
esac
case "$err" in *"command not found"*) fail "without sudo: $err" ;; esac

((failures == 0)) && echo "ok"
exit $((failures > 0))
