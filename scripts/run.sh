#!/usr/bin/env bash
# Builds the program and starts it on its embedded default: the demo, with an
# emulated keyboard, mouse, mouse pad and headset inside the process. Where no
# display exists it draws off-screen and saves a picture of the window instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
dir=$(bash "$root/scripts/build.sh" kestrelix kestrelix-vdev | tail -n 1)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$dir/bin/kestrelix" --demo "$@"
fi
shot=${KESTRELIX_SCREENSHOT:-$root/kestrelix-demo.png}
QT_QPA_PLATFORM=offscreen "$dir/bin/kestrelix" --demo --screenshot "$shot" "$@"
