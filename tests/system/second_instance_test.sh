#!/usr/bin/env bash
# A second start on the same session bus raises the first and exits 0.
# Runs inside its own session bus (dbus-run-session); exit 77 = skipped.
set -u
kestrelix=$1
command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session not installed"; exit 77; }
if [ -z "${KX_INSIDE_SESSION:-}" ]; then
  KX_INSIDE_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill $first 2>/dev/null; wait $first 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
KESTRELIX_DEBUG_FILE=$work/first.log "$kestrelix" --demo &
first=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kestrelix.Kestrelix 2>/dev/null | grep -q "boolean true" && break
  sleep 0.1
done
timeout 20 "$kestrelix" --demo
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: second start exited $rc"; exit 1; }
kill -0 $first 2>/dev/null || { echo "FAIL: the first instance is gone"; exit 1; }
for _ in $(seq 50); do grep -q "come to the front" "$work/first.log" 2>/dev/null && break; sleep 0.1; done
grep -q "come to the front" "$work/first.log" || { echo "FAIL: the first instance was not raised"; exit 1; }
echo "PASS: second start raised the first and exited 0"
