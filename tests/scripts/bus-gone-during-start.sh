#!/bin/bash
# Starts the application on a session bus of its own whose desktop portal is
# slow to start, kills the bus daemon at each of the given moments after the
# start, and checks that every start quits as at a logout (status 0) by
# itself, or on SIGTERM where it never had the bus, within the given bound
# counted from the kill, or from the signal. One line per start; exit 1 if
# any was left hanging, was late or ended otherwise.
#   bus-gone-during-start.sh EXECUTABLE BUS_CONF BOUND_SECONDS [MOMENT...]
set -u
app=$1 conf=$2 bound=$3
shift 3
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(0.1 0.25 0.4 0.55 0.7 0.85 1.0 1.15 1.3 1.5)
command -v dbus-daemon > /dev/null || { echo "dbus-daemon is missing"; exit 77; }
[ -x "$app" ] || { echo "no application at $app"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Waits up to the bound for the process $1 to end and sets $took to the
# seconds since $2 (an $EPOCHREALTIME); true once it has ended. (In this
# shell: a child is seen gone once this shell reaped it.)
ends() {
  local gone=1
  while :; do
    kill -0 "$1" 2> /dev/null || { gone=0; break; }
    took=$(awk -v a="$2" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
    awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t < b) }' || break
    sleep 0.01
  done
  took=$(awk -v a="$2" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  return $gone
}
failed=0
n=0
for moment in "${moments[@]}"; do
  n=$((n + 1))
  run="$work/$n"
  mkdir -p "$run/services" "$run/bus" "$run/home" "$run/runtime"
  chmod 700 "$run/bus" "$run/runtime"
  printf '#!/bin/sh\necho $$ > %s/portal.pid\nexec sleep 600\n' "$run" > "$run/slow-portal"
  chmod +x "$run/slow-portal"
  printf '[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=%s\n' "$run/slow-portal" \
    > "$run/services/portal.service"
  cat > "$run/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>$conf</include>
  <servicedir>$run/services</servicedir>
</busconfig>
CONF
  dbus-daemon --config-file="$run/bus.conf" --address="unix:dir=$run/bus" --nofork --print-address=3 \
    3> "$run/address" 2> /dev/null &
  daemon=$!
  for _ in $(seq 100); do [ -s "$run/address" ] && break; sleep 0.05; done
  address=$(head -n1 "$run/address")
  DBUS_SESSION_BUS_ADDRESS=$address TALLYVANE_HOME="$run/home" XDG_RUNTIME_DIR="$run/runtime" \
    TALLYVANE_STATUS_PRESENTER=headless QT_QPA_PLATFORM=offscreen "$app" > "$run/log" 2>&1 &
  pid=$!
  sleep "$moment"
  gone=$EPOCHREALTIME
  kill -KILL "$daemon" 2> /dev/null
  wait "$daemon" 2> /dev/null
  # Ends by itself (the bus it had went), else on SIGTERM (it never had
  # one, and runs on), each within the bound.
  how=hung late=
  if ends "$pid" "$gone"; then
    how="ended by itself ${took}s after the bus went"
  else
    # One that heard the bus go is late; the signal only ends the run.
    grep -q 'The session bus went away' "$run/log" && late=", heard the bus go but still ran after ${bound}s"
    told=$EPOCHREALTIME
    kill -TERM "$pid" 2> /dev/null
    ends "$pid" "$told" && how="ended ${took}s after SIGTERM$late"
  fi
  [ "$how" = hung ] && kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  status=$?
  [ -s "$run/portal.pid" ] && kill -KILL "$(cat "$run/portal.pid")" 2> /dev/null
  echo "bus killed at ${moment}s: $how (status $status)"
  if [ "$how" = hung ] || [ -n "$late" ] || [ "$status" -ne 0 ]; then
    failed=1
    sed 's/^/    /' "$run/log"
  fi
done
exit $failed
