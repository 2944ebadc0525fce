#!/usr/bin/env bash
# kestrelixctl on a private session bus: without the program (no service
# file, or one whose program fails) it says Kestrelix is not running and
# exits 1; with the real program activated through a service file it reaches
# it and reports a refused game event as exit 1; without any bus it says so;
# usage errors exit 2 before any bus is asked. Exit 77 = skipped.
# Usage: ctl_bus_test.sh KESTRELIXCTL KESTRELIX
set -u
ctl=$1
kestrelix=$2
command -v dbus-daemon >/dev/null || { echo "SKIP: dbus-daemon not installed"; exit 77; }

work=$(mktemp -d /tmp/kx-ctl.XXXXXX)
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  # The program the bus started, if it is still up: by the pid it wrote.
  [ -f "$work/program.pid" ] && kill "$(cat "$work/program.pid")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -m 700 "$work/run"
mkdir "$work/services"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data \
  XDG_CONFIG_HOME=$work/config

# start_bus [SERVICE_EXEC]: a bus of our own whose only service directory
# holds, when given, a Kestrelix service running SERVICE_EXEC.
start_bus() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  rm -f "$work/services/"*
  if [ $# -gt 0 ]; then
    printf '[D-BUS Service]\nName=org.kestrelix.Kestrelix\nExec=%s\n' "$1" \
      >"$work/services/org.kestrelix.Kestrelix.service"
  fi
  cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$work</listen>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address >"$work/address" 2>"$work/daemon.log" &
  daemon=$!
  for _ in $(seq 50); do [ -s "$work/address" ] && break; sleep 0.1; done
  [ -s "$work/address" ] || { cat "$work/daemon.log"; echo "SKIP: dbus-daemon did not start"; exit 77; }
  export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/address")
}

# expect RC PATTERN ARGS...: kestrelixctl ARGS exits RC and its stderr matches PATTERN.
expect() {
  local rc=$1 pattern=$2
  shift 2
  timeout 30 "$ctl" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ $got -eq "$rc" ] || fail "kestrelixctl $* exited $got, not $rc: $(cat "$work/err")"
  grep -q -- "$pattern" "$work/err" || fail "kestrelixctl $*: stderr lacks '$pattern': $(cat "$work/err")"
}

# No service file: activation fails, whatever the command.
start_bus
for cmd in "list" "info keyboard" "light set mouse mode=wave" "dpi get 0" "game start 1" "watch"; do
  # shellcheck disable=SC2086
  expect 1 'Kestrelix is not running.*kestrelix --minimized' $cmd
done
# Usage errors come first: no bus call, status 2 and the usage line.
for cmd in "" "frobnicate" "light" "light set mouse" "light set mouse glow=1" "dpi set mouse x 800" \
  "list extra" "game start"; do
  # shellcheck disable=SC2086
  expect 2 '^usage: kestrelixctl' $cmd
done
"$ctl" --version | grep -q '^kestrelixctl [0-9]' || fail "--version"
"$ctl" --help | grep -q 'light set DEVICE' || fail "--help"

# A service whose program fails to start.
start_bus /bin/false
expect 1 'Kestrelix is not running' list

# The real program, started by the bus for the call.
wrapper=$work/start-kestrelix
printf '#!/bin/sh\necho $$ >"%s/program.pid"\nexec "%s" --demo --minimized\n' "$work" "$kestrelix" >"$wrapper"
chmod +x "$wrapper"
start_bus "$wrapper"
expect 1 'Kestrelix is not running; start it' --no-start game death 999
[ ! -f "$work/program.pid" ] || fail "--no-start started the program"
expect 1 'refused Game_Death (kind 0, mode 999)' game death 999
[ -f "$work/program.pid" ] || fail "the bus did not start the program"
kill -0 "$(cat "$work/program.pid")" 2>/dev/null || fail "the started program is gone"
expect 1 'refused Game_Start (kind 7, mode 1)' game start 1 --kind 7

# No session bus at all.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-such-bus expect 1 'D-Bus session bus' list
echo "PASS: kestrelixctl reports a missing program, a refusal, a missing bus and usage errors"
