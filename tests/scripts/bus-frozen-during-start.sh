#!/bin/bash
# Starts each program of the build on a session and a system bus of its own,
# freezes both daemons (SIGSTOP) at each of the given moments of its start,
# sends it SIGTERM a moment later, and checks that it ends within the given
# bound, whatever the frozen daemons hold (Qt waits without a deadline for a
# daemon frozen as it connects). One line per start; exit 1 if any was late.
#   bus-frozen-during-start.sh BUILD_DIR BUS_CONF BOUND_SECONDS [MOMENT...]
set -u
build=$1 conf=$2 bound=$3
shift 3
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(0.005 0.01 0.05 0.1 0.15 0.5 2)
command -v dbus-daemon > /dev/null || { echo "dbus-daemon is missing"; exit 77; }

# Each program as a user starts it, and its arguments.
paths=(
  "$build/Tally Vane.app/Contents/MacOS/tallyvane"
  "$build/bin/VKM_BT2_WidgetExtension"
  "$build/Tally Vane Helper.app/Contents/MacOS/tallyvane-helper"
  "$build/bin/tvsettings"
)
arguments=("" "--window" "" "watch")

work=$(mktemp -d)
daemons=()
cleanup() {
  for d in "${daemons[@]}"; do kill -CONT "$d" 2> /dev/null; kill -KILL "$d" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a bus daemon in $1 (a folder); its address in $address, its pid in $daemon.
start_bus() {
  mkdir -p "$1"
  chmod 700 "$1"
  cat > "$1/bus.conf" << CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>$conf</include>
</busconfig>
CONF
  dbus-daemon --config-file="$1/bus.conf" --address="unix:dir=$1" --nofork --print-address=3 \
    3> "$1/address" 2> /dev/null &
  daemon=$!
  daemons+=("$daemon")
  for _ in $(seq 200); do [ -s "$1/address" ] && break; sleep 0.05; done
  address=$(head -n1 "$1/address")
}

failed=0
n=0
for i in "${!paths[@]}"; do
  path=${paths[$i]}
  read -r -a args <<< "${arguments[$i]}"
  name=$(basename "$path")
  if [ ! -x "$path" ]; then
    echo "no $name at $path"
    exit 77
  fi
  for moment in "${moments[@]}"; do
    n=$((n + 1))
    run="$work/$n"
    mkdir -p "$run/home" "$run/runtime"
    chmod 700 "$run/runtime"
    start_bus "$run/session"
    session=$address session_daemon=$daemon
    start_bus "$run/system"
    system=$address system_daemon=$daemon
    DBUS_SESSION_BUS_ADDRESS=$session DBUS_SYSTEM_BUS_ADDRESS=$system TALLYVANE_HOME="$run/home" \
      XDG_RUNTIME_DIR="$run/runtime" TALLYVANE_STATUS_PRESENTER=headless QT_QPA_PLATFORM=offscreen \
      "$path" "${args[@]}" > "$run/log" 2>&1 &
    pid=$!
    sleep "$moment"
    kill -STOP "$session_daemon" "$system_daemon"
    # What the start does next meets the frozen daemons.
    sleep 0.3
    told=$EPOCHREALTIME
    kill -TERM "$pid" 2> /dev/null
    how=hung
    while :; do
      took=$(awk -v a="$told" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
      kill -0 "$pid" 2> /dev/null || { how=ended; break; }
      awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t < b) }' || break
      sleep 0.01
    done
    if [ "$how" = hung ]; then
      kill -KILL "$pid" 2> /dev/null
      failed=1
    fi
    wait "$pid" 2> /dev/null
    status=$?
    kill -CONT "$session_daemon" "$system_daemon"
    kill -KILL "$session_daemon" "$system_daemon"
    wait "$session_daemon" "$system_daemon" 2> /dev/null
    if [ "$how" = hung ]; then
      echo "$name, buses frozen at ${moment}s: still running ${took}s after SIGTERM"
      sed 's/^/    /' "$run/log"
    else
      echo "$name, buses frozen at ${moment}s: ended ${took}s after SIGTERM (status $status)"
    fi
  done
done
exit $failed
