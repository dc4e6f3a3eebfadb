#!/bin/bash
# Starts the application on session and system buses of its own, on a
# machine with a battery (a /sys fixture), and kills the system bus daemon at
# each of the given moments into the start, counted from the application's
# connection to that bus (its Hello, seen by a monitor: on a quiet machine it
# connects at once, and on a busy one a moment counted from the process's
# start would fall before it connects). The application must run on without
# it, and quit on SIGTERM as at a logout: status 0, within the bound counted
# from the signal (5 s unless given; waits of the bus's own 25 s pass none
# given here). One line per start, then the count of those that aborted;
# exit 1 if any aborted, hung, was late or ended otherwise.
#   system-bus-gone-during-start.sh EXECUTABLE BUS_CONF SYS_ROOT [BOUND_SECONDS [MOMENT...]]
set -u
# Aborts are counted, not kept.
ulimit -c 0
app=$1 conf=$2 sysroot=$3 bound=${4:-5}
shift $(($# < 4 ? $# : 4))
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(0.05 0.08 0.11 0.14 0.17 0.2 0.22 0.25 0.28 0.3)
# How long an awaited step of the start may take on a busy machine.
patience=30
command -v dbus-daemon > /dev/null || { echo "dbus-daemon is missing"; exit 77; }
command -v dbus-monitor > /dev/null || { echo "dbus-monitor is missing"; exit 77; }
[ -x "$app" ] || { echo "no application at $app"; exit 77; }
[ -d "$sysroot" ] || { echo "no /sys fixture at $sysroot"; exit 77; }

work=$(mktemp -d)
daemons=()
cleanup() {
  for d in "${daemons[@]}"; do kill -KILL "$d" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/bus-daemon.sh"

# Waits for the process $1 to end, up to the patience, and sets $took to the
# seconds since $2 (an $EPOCHREALTIME), to the hundredth; true once it has
# ended. (In this shell: a child is seen gone once this shell reaped it.)
ends() {
  local gone=1
  for _ in $(seq $((patience * 100))); do
    kill -0 "$1" 2> /dev/null || { gone=0; break; }
    sleep 0.01
  done
  took=$(awk -v a="$2" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  return $gone
}

aborted=0 failed=0 n=0
for moment in "${moments[@]}"; do
  n=$((n + 1))
  run="$work/$n"
  mkdir -p "$run/home" "$run/runtime"
  chmod 700 "$run/runtime"
  { read -r session_daemon; read -r session_address; } < <(start_bus "$run/session")
  { read -r system_daemon; read -r system_address; } < <(start_bus "$run/system")
  daemons+=("$session_daemon" "$system_daemon")
  # Whatever connects to the system bus says Hello first.
  dbus-monitor --address "$system_address" > "$run/system.monitor" 2>&1 &
  monitor=$!
  daemons+=("$monitor")
  for _ in $(seq 200); do [ -s "$run/system.monitor" ] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$session_address DBUS_SYSTEM_BUS_ADDRESS=$system_address \
    TALLYVANE_SYS_ROOT="$sysroot" TALLYVANE_HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
    TALLYVANE_STATUS_PRESENTER=headless QT_QPA_PLATFORM=offscreen "$app" > "$run/log" 2>&1 &
  pid=$!
  for _ in $(seq $((patience * 100))); do
    grep -q 'member=Hello' "$run/system.monitor" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.01
  done
  sleep "$moment"
  kill -KILL "$system_daemon" 2> /dev/null
  kill "$monitor" 2> /dev/null
  wait "$monitor" 2> /dev/null
  wait "$system_daemon" 2> /dev/null
  # It runs on: a second start hands it an argument, which only a running
  # event loop takes (it ignores it, with a line).
  env DBUS_SESSION_BUS_ADDRESS=$session_address DBUS_SYSTEM_BUS_ADDRESS=$system_address \
    TALLYVANE_SYS_ROOT="$sysroot" TALLYVANE_HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
    TALLYVANE_STATUS_PRESENTER=headless QT_QPA_PLATFORM=offscreen \
    timeout "$patience" "$app" --started > "$run/second.log" 2>&1
  how= took=
  if kill -0 "$pid" 2> /dev/null; then
    told=$EPOCHREALTIME
    kill -TERM "$pid" 2> /dev/null
    if ends "$pid" "$told"; then
      how="ended ${took}s after SIGTERM"
    else
      how="still running ${took}s after SIGTERM"
      kill -KILL "$pid" 2> /dev/null
    fi
  fi
  wait "$pid" 2> /dev/null
  status=$?
  ok=0
  if [ -z "$how" ]; then
    if [ "$status" -gt 128 ]; then
      how="ended by signal $((status - 128)) before SIGTERM"
      aborted=$((aborted + 1))
    else
      how="ended by itself before SIGTERM"
    fi
  elif [ "$status" -ne 0 ]; then
    # 143: SIGTERM's own action, which leaves the quit undone.
    how="$how, not as at a logout"
  elif awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t <= b) }'; then
    ok=1
  else
    how="$how, past the bound of ${bound}s"
  fi
  [ "$ok" -eq 1 ] || failed=$((failed + 1))
  kill -KILL "$session_daemon" 2> /dev/null
  wait "$session_daemon" 2> /dev/null
  echo "system bus killed at ${moment}s: $how (status $status)"
  [ "$ok" -eq 1 ] || sed 's/^/    /' "$run/log" | tail -n 20
done
echo "$aborted of $n starts aborted; $((failed - aborted)) others did not quit as at a logout within ${bound}s of SIGTERM"
[ "$failed" -eq 0 ]
