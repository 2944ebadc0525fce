#!/bin/bash
# Inside the test VM: sets the machine up for its group and runs the group's
# scenarios. Each scenario appends one "PASS name: ..." or "FAIL name: ..."
# line to /kx-out/results after a "START name" line; "DONE" ends a complete
# run. As PID 1 (group plain) it also powers the VM off.
# Usage: guest.sh plain|systemd
set -uo pipefail
shopt -s nullglob
group=$1
out=/kx-out
# shellcheck disable=SC1091
. $out/env
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
exec >>$out/guest.log 2>&1

result() { echo "$1 $2: $3" >>$out/results; echo "$1 $2: $3"; }
uptime_s() { cut -d' ' -f1 /proc/uptime; }

# wait_for SECONDS COMMAND...: true once COMMAND succeeds. Counted on the
# clock, not in tries: on a loaded host one try can take longer than its pause.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt "$end" ] || return 1
    sleep 0.1
  done
}

setup_machine() {
  if [ "$group" = plain ]; then
    mount -t tmpfs tmpfs /run
    mount -t tmpfs tmpfs /tmp
    mount -t devpts devpts /dev/pts 2>/dev/null || true
  fi
  modprobe dummy_hcd num=8 && modprobe libcomposite && modprobe usb_f_hid &&
    modprobe usb_f_ss_lb && modprobe usbhid && modprobe hid_generic && modprobe evdev &&
    { mountpoint -q /sys/kernel/config || mount -t configfs configfs /sys/kernel/config; }
}

# The emulator with a console on a FIFO: vdev_start MODEL..., vdev CMD, vdev_stop.
vdev_start() {
  rm -f /tmp/vdev.in /tmp/vdev.out
  mkfifo /tmp/vdev.in
  "$KX_BIN/kestrelix-vdev" "$@" </tmp/vdev.in >/tmp/vdev.out 2>&1 &
  vdev_pid=$!
  exec 7>/tmp/vdev.in
  wait_for 20 grep -q 'device(s)' /tmp/vdev.out && return 0
  echo "kestrelix-vdev $* did not start: $(cat /tmp/vdev.out)"
  return 1
}
vdev() { echo "$*" >&7; }
# vdev_ask CMD: what the console printed for CMD (an unknown word, answered
# once CMD's answer is out, marks its end).
vdev_ask() {
  local before fence=kx-fence-$RANDOM
  before=$(wc -c </tmp/vdev.out)
  vdev "$@"
  vdev "$fence"
  wait_for 10 vdev_printed_since "$before" "$fence"
  tail -c +$((before + 1)) /tmp/vdev.out | sed "/$fence/,\$d"
}
vdev_printed_since() { [ "$(tail -c +$(($1 + 1)) /tmp/vdev.out | grep -c "$2")" -gt 0 ]; }
vdev_stop() {
  vdev quit
  exec 7>&-
  wait "$vdev_pid" 2>/dev/null
  vdev_pid=
}

# Kernel-side nodes of the gadgets: hidraw_count N waits for N nodes.
# (A glob, not ls: with nullglob an ls of no nodes would list the folder.)
hidraw_count() {
  local nodes=(/dev/hidraw*)
  [ ${#nodes[@]} -eq "$1" ]
}

kestrelix() { timeout 60 "$KX_BIN/kestrelix" "$@"; }

# check_start NAME ARGS...: kx-kernel-check in the background, its output in
# /tmp/NAME.out; true once it is ready. check_end NAME: its exit status.
check_start() {
  local name=$1
  shift
  timeout 90 "$KX_BIN/kx-kernel-check" "$@" >/tmp/$name.out 2>&1 &
  eval "${name}_pid=$!"
  wait_for 30 grep -q '^ready' /tmp/$name.out
}
check_end() {
  local pid
  eval "pid=\$${1}_pid"
  wait "$pid"
}

echo "booted $(uptime_s) s, group $group"
echo "BOOTED $(uptime_s)" >>$out/results
if ! setup_machine; then
  result FAIL setup "the gadget and HID modules did not load"
else
  for scenario in "$KX_SRC"/tests/kernel/scenarios/{"$group",any}-*.sh; do
    [[ $(basename "$scenario") == *${KX_ONLY:-}* ]] || continue
    start=$(uptime_s)
    # The host holds each scenario to its budget from this line on.
    echo "START $(basename "$scenario" .sh) $start" >>$out/results
    # A scenario that breaks off must not take PID 1 with it.
    # shellcheck disable=SC1090
    (
      [ -n "${KX_TRACE:-}" ] && set -x
      . "$scenario"
      exit 0
    ) || result FAIL "$(basename "$scenario" .sh)" "broke off with status $?"
    echo "scenario $(basename "$scenario") took $(awk "BEGIN { print $(uptime_s) - $start }") s"
  done
fi
echo "DONE $(uptime_s)" >>$out/results
sync
if [ $$ -eq 1 ]; then
  echo o >/proc/sysrq-trigger
  sleep 30
fi
systemctl --force --force poweroff
