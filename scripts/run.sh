#!/usr/bin/env bash
# Builds the program and runs it against an emulated keyboard on a private
# virtual bus: the emulator presents the device, discovery lists what it finds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
dir=$(bash "$root/scripts/build.sh" kestrelix kestrelix-vdev | tail -n 1)
bus=$(mktemp -d "${TMPDIR:-/tmp}/kxbus.XXXXXX")
"$dir/bin/kestrelix-vdev" --bus "$bus" keyboard </dev/null >/dev/null &
vdev=$!
trap 'kill $vdev 2>/dev/null; wait $vdev 2>/dev/null; rm -rf "$bus"' EXIT
for _ in $(seq 50); do [ -n "$(ls -A "$bus")" ] && break; sleep 0.1; done
echo "Devices found on the emulated bus $bus:"
KESTRELIX_VHID_DIR=$bus "$dir/bin/kestrelix" --list-devices
