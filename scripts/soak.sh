#!/usr/bin/env bash
# Runs kestrelix for MINUTES on a private Xvfb with the four emulated devices
# (kestrelix-vdev) on a private virtual bus: every 5 s each device is unplugged
# and plugged back, the keyboard streams a music light mode the whole time, and
# every 30 s the keyboard switches its onboard profile (the only outside way to
# switch profiles: the program has no command or bus call for its own profile
# list). Reports RSS, threads and descriptors sampled every minute, and errors.
# Usage: soak.sh MINUTES   (KX_SOAK_BIN=folder uses built programs from there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:?usage: soak.sh MINUTES}
if [ -n "${KX_SOAK_BIN:-}" ]; then
  bin=$KX_SOAK_BIN
else
  bash "$root/scripts/setup-deps.sh"
  bin=$(bash "$root/scripts/build.sh" kestrelix kestrelix-vdev | tail -n 1)/bin
fi
work=$(mktemp -d /tmp/kx-soak.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$work/bus" "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

# A private X server; off-screen when Xvfb is missing.
export QT_QPA_PLATFORM=offscreen
if command -v Xvfb >/dev/null; then
  exec {dfd}<> <(:)
  Xvfb -displayfd "$dfd" -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 10 -u "$dfd" display && export DISPLAY=:$display QT_QPA_PLATFORM=xcb
fi
export KESTRELIX_VHID_DIR=$work/bus HOME=$work XDG_DATA_HOME=$work/data \
  XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:

# One keyboard profile in the music mode 30: the program streams every frame.
python3 - "$root/DefaultData/keyboard.Json" "$work/data/Kestrelix/keyboard" <<'PY'
import json, os, sys
doc = json.load(open(sys.argv[1]))
folder = sys.argv[2]
os.makedirs(folder, exist_ok=True)
uid = "2026_01_01_00_00_00_000"
doc["profilename"], doc["profileUUID"] = "profile1", uid
doc["Device"][0]["LightInfo"]["SelectItem"] = 30
json.dump(doc, open(os.path.join(folder, uid + ".Json"), "w"))
entry = {"profilename": "profile1", "profileUUID": uid, "profileislink": 0, "profilelinkmame": ""}
json.dump({"profilelist": [entry], "profileselect": 0}, open(os.path.join(folder, "ProfileList.ini"), "w"))
PY

devices=(keyboard mouse mousepad headset)
mkfifo "$work/vdev.in"
"$bin/kestrelix-vdev" --bus "$work/bus" "${devices[@]}" <"$work/vdev.in" >"$work/vdev.log" 2>&1 &
pids+=($!)
exec {vdev}>"$work/vdev.in"
say() { echo "$*" >&"$vdev"; }
say "mode fe" # the record leaves the light mode to the program
sleep 1
"$bin/kestrelix" >"$work/program.out" 2>"$work/program.err" &
program=$!
pids+=("$program")
sleep 8

sample() { # label
  local s=/proc/$program/status
  [ -r "$s" ] || { echo "$1: program gone"; return; }
  printf '%-8s rss %6d kB  threads %3d  descriptors %4d\n' "$1" \
    "$(awk '/^VmRSS/ {print $2}' "$s")" "$(awk '/^Threads/ {print $2}' "$s")" \
    "$(ls "/proc/$program/fd" | wc -l)"
}

samples=$work/samples
sample start | tee "$samples"
end=$((SECONDS + minutes * 60))
next_sample=$((SECONDS + 60)) next_profile=$((SECONDS + 30)) profile=0 plugs=0
while [ $SECONDS -lt $end ] && kill -0 "$program" 2>/dev/null; do
  for d in "${devices[@]}"; do say "unplug $d"; done
  sleep 1
  for d in "${devices[@]}"; do say "replug $d"; done
  plugs=$((plugs + 1))
  if [ $SECONDS -ge $next_profile ]; then
    profile=$(((profile + 1) % 3))
    say "profile $profile"
    next_profile=$((SECONDS + 30))
  fi
  sleep 4
  if [ $SECONDS -ge $next_sample ]; then
    sample "$(((SECONDS - end + minutes * 60) / 60)) min" | tee -a "$samples"
    next_sample=$((SECONDS + 60))
  fi
done
sample end | tee -a "$samples"

status=0
if ! kill -0 "$program" 2>/dev/null; then
  wait "$program" && code=0 || code=$?
  echo "CRASH: the program ended early (exit $code)"
  status=1
fi
say "count 12 keyboard"
sleep 1
echo "hot-plug rounds: $plugs (each device unplugged and plugged back)"
echo "keyboard live-frame transfers: $(grep -o 'count keyboard.*' "$work/vdev.log" | tail -n 1)"
errors=$(grep -c . "$work/program.err" || true)
echo "program stderr lines: $errors (in $work/program.err)"
grep -iE 'error|assert|sanitizer|fatal|abort' "$work/program.err" | sort | uniq -c | sort -rn | head -n 10 || true
echo "logs kept in $work"
trap - EXIT
cleanup
exit $status
