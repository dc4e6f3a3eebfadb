# Sourced by the scripts that start bus daemons of their own.

# Starts a bus daemon of the tests' configuration ($conf) in the folder $1;
# prints its pid, then its address.
start_bus() {
  local dir=$1
  mkdir -p "$dir"
  chmod 700 "$dir"
  dbus-daemon --config-file="$conf" --address="unix:dir=$dir" --nofork --print-address=3 \
    3> "$dir/address" 2> /dev/null &
  local pid=$!
  for _ in $(seq 200); do [ -s "$dir/address" ] && break; sleep 0.05; done
  echo "$pid"
  head -n1 "$dir/address"
}
