# The whole program in the guest, as a user runs it: off-screen, on a
# session bus of its own, reached through kestrelixctl. Sourced by guest.sh.

# program_start: kestrelix --minimized on a fresh bus, profile and data folders.
program_start() {
  local home
  home=$(mktemp -d /tmp/kx-user.XXXXXX)
  mkdir -m 700 "$home/run"
  export XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
  export QT_QPA_PLATFORM=offscreen
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$home/address" 4>"$home/bus.pid"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$home/address")
  export DBUS_SESSION_BUS_ADDRESS
  bus_pid=$(cat "$home/bus.pid")
  "$KX_BIN/kestrelix" --minimized >"$home/program.log" 2>&1 &
  program_pid=$!
  program_home=$home
}
program_stop() {
  kill -TERM "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  kill "$bus_pid" 2>/dev/null
}
ctl() { timeout 30 "$KX_BIN/kestrelixctl" --no-start "$@"; }
# listed FAMILY: the program shows FAMILY as connected.
listed() { timeout 5 "$KX_BIN/kestrelixctl" --no-start list 2>/dev/null | awk -v f="$1" '$2 == f { found = 1 } END { exit !found }'; }
unlisted() { ! listed "$1"; }
# stored_colour MODEL "10 a0 f0": MODEL's profile record holds that colour.
stored_colour() {
  [ "$(vdev_ask dump profile "$1" | grep '^[0-9a-f]*:' | cut -d: -f2 | tr -d '\n' | grep -c " $2")" -gt 0 ]
}
