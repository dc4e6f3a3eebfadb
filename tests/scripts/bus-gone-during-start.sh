#!/bin/bash
# Starts the application on a session bus of its own whose desktop portal is
# slow to start, kills the bus daemon at each of the given moments after the
# start, and checks that every start ends by itself, or on SIGTERM, within
# the given bound. One line per start; exit 1 if any was left hanging.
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
  kill -KILL "$daemon" 2> /dev/null
  wait "$daemon" 2> /dev/null
  # Ends by itself, else on SIGTERM, within the bound.
  how=hung
  for _ in $(seq $((bound * 20))); do
    kill -0 "$pid" 2> /dev/null || { how="ended by itself"; break; }
    sleep 0.05
  done
  if [ "$how" = hung ]; then
    kill -TERM "$pid" 2> /dev/null
    for _ in $(seq $((bound * 20))); do
      kill -0 "$pid" 2> /dev/null || { how="ended on SIGTERM"; break; }
      sleep 0.05
    done
  fi
  if [ "$how" = hung ]; then
    kill -KILL "$pid" 2> /dev/null
    failed=1
  fi
  wait "$pid" 2> /dev/null
  status=$?
  [ -s "$run/portal.pid" ] && kill -KILL "$(cat "$run/portal.pid")" 2> /dev/null
  echo "bus killed at ${moment}s: $how (status $status)"
  [ "$how" = hung ] && sed 's/^/    /' "$run/log"
done
exit $failed
