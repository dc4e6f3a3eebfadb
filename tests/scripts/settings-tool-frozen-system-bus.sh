#!/bin/bash
# The settings tool with the system bus's daemon frozen (stopped, not gone)
# before it starts: `watch` starts and prints the change `set` makes, and
# `set` stores its value and ends with status 0 within the bound, as on a
# bus that answers (it waits 5 s for its widget reload). One line each;
# exit 1 if either fails.
#   settings-tool-frozen-system-bus.sh TVSETTINGS BUS_CONF BOUND_SECONDS
set -u
tool=$1 conf=$2 bound=$3
command -v dbus-daemon > /dev/null || { echo "dbus-daemon is missing"; exit 77; }
[ -x "$tool" ] || { echo "no tvsettings at $tool"; exit 77; }

work=$(mktemp -d)
daemons=()
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2> /dev/null; wait "$p" 2> /dev/null; done
  for d in "${daemons[@]}"; do kill -CONT "$d" 2> /dev/null; kill -KILL "$d" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/bus-daemon.sh"

# The bound in twentieths of a second, and twice it in whole seconds (it may
# have a fraction).
ticks=$(awk -v b="$bound" 'BEGIN { printf "%d", b * 20 }')
twice=$(awk -v b="$bound" 'BEGIN { printf "%d", b * 2 + 1 }')

# Waits up to the bound for a line matching $2 in the file $1.
wait_for_line() {
  for _ in $(seq "$ticks"); do
    grep -q -- "$2" "$1" 2> /dev/null && return 0
    sleep 0.05
  done
  return 1
}

mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
{ read -r session_daemon; read -r session_address; } < <(start_bus "$work/session")
{ read -r system_daemon; read -r system_address; } < <(start_bus "$work/system")
daemons+=("$session_daemon" "$system_daemon")
kill -STOP "$system_daemon"
export DBUS_SESSION_BUS_ADDRESS=$session_address DBUS_SYSTEM_BUS_ADDRESS=$system_address
export TALLYVANE_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen

failed=0
"$tool" watch > "$work/watch.log" 2>&1 &
watcher=$!
pids+=("$watcher")
if ! wait_for_line "$work/watch.log" "watching"; then
  echo "watch: did not start within ${bound}s"
  sed 's/^/    /' "$work/watch.log"
  exit 1
fi

told=$EPOCHREALTIME
timeout -s KILL "$twice" "$tool" set com.brantholm.vkmCPU showGraph 1 > "$work/set.log" 2>&1
status=$?
took=$(awk -v a="$told" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
stored=$(timeout -s KILL "$twice" "$tool" get com.brantholm.vkmCPU showGraph 2> /dev/null)
if [ "$status" -eq 0 ] && [ "$stored" = 1 ] && awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t < b) }'; then
  echo "set: ended in ${took}s with status 0, the value stored"
else
  echo "set: status $status after ${took}s, stored: ${stored:-nothing}"
  sed 's/^/    /' "$work/set.log"
  failed=1
fi

if wait_for_line "$work/watch.log" 'com.brantholm.vkmCPU "showGraph" = 1'; then
  echo "watch: printed the change"
else
  echo "watch: did not print the change"
  sed 's/^/    /' "$work/watch.log"
  failed=1
fi
exit $failed
