#!/usr/bin/env bash
# Another program of the session drives the running Kestrelix over the bus:
# the supported-device list, game light events (range-checked) and light
# control. Runs inside its own session bus; exit 77 = skipped.
set -u
kestrelix=$1
vdev=$2
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session not installed"; exit 77; }
command -v dbus-send >/dev/null || { echo "SKIP: dbus-send not installed"; exit 77; }
if [ -z "${KX_INSIDE_SESSION:-}" ]; then
  KX_INSIDE_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill $app $dev 2>/dev/null; wait $app $dev 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
# Only the keyboard, so it is the selected device.
mkdir -p "$work/bus"
mkfifo "$work/vdev.in"
"$vdev" --bus "$work/bus" keyboard <"$work/vdev.in" >/dev/null 2>&1 &
dev=$!
exec 3>"$work/vdev.in" # its input stays open while the test runs
KESTRELIX_VHID_DIR=$work/bus "$kestrelix" >/dev/null 2>&1 &
app=$!

call() { # method args... -> the reply's values on one line
  dbus-send --session --print-reply=literal --dest=org.kestrelix.Kestrelix /org/kestrelix/Kestrelix \
    "org.kestrelix.Kestrelix.$@" 2>&1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
fail() { echo "FAIL: $*"; exit 1; }

for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kestrelix.Kestrelix 2>/dev/null | grep -q "boolean true" && break
  sleep 0.1
done

list=$(call SupportedDevices)
case "$list" in
  "array [ int32 2 int32 3 int32 0 int32 2 int32 4 "*) ;;
  *) fail "supported devices: $list" ;;
esac
# The emulated keyboard connects and becomes the selected device.
for _ in $(seq 100); do
  [ "$(call Game_Start int32:0 int32:2)" = "boolean true" ] && break
  sleep 0.1
done
[ "$(call Game_Start int32:0 int32:2)" = "boolean true" ] || fail "Game_Start was refused"
for args in "int32:0 int32:9999" "int32:0 int32:-1" "int32:7 int32:2"; do
  [ "$(call Game_Kill $args)" = "boolean false" ] || fail "Game_Kill $args was accepted"
done
[ "$(call Game_End int32:1 int32:3)" = "boolean true" ] || fail "Game_End was refused"
[ "$(call SetLightControl int32:1 int32:0)" = "boolean true" ] || fail "light control off refused"
[ "$(call SetLightControl int32:2 int32:1)" = "boolean false" ] || fail "kind 2 accepted"
[ "$(call SetLightControl int32:1 int32:1)" = "boolean true" ] || fail "light control on refused"
# Nothing internal is reachable.
introspect=$(dbus-send --session --print-reply --dest=org.kestrelix.Kestrelix /org/kestrelix/Kestrelix \
  org.freedesktop.DBus.Introspectable.Introspect)
for internal in OnDeviceArrived OnDeviceRemoved MenuCommand raiseRequested; do
  echo "$introspect" | grep -q "$internal" && fail "$internal is exported"
done
kill -0 $app 2>/dev/null || fail "the program ended"
echo "PASS: the bus answers another program"
