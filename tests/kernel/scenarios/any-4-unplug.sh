# Budget: 45 s
# Unplugged in the middle of a write, the keyboard's write fails (it is not
# reported as done), the program notices the removal; replugged, it connects
# again and takes a write. Runs in both groups: without udevd and with it.
. "$KX_SRC/tests/kernel/program.sh"
unplug_detail=
if vdev_start --gadget keyboard && wait_for 30 hidraw_count 2; then
  program_start
  if wait_for 60 listed keyboard; then
    vdev fault keyboard drop 1 # answers StartConfig, then leaves the bus
    ctl light set keyboard color='#304050' >/dev/null 2>/tmp/dropped.err
    dropped_rc=$?
    wait_for 20 hidraw_count 0
    wait_for 20 unlisted keyboard && removed=0 || removed=1
    vdev fault keyboard clear
    vdev replug keyboard
    wait_for 60 listed keyboard && back=0 || back=1
    ctl light set keyboard color='#405060' >/dev/null 2>&1
    again_rc=$?
    stored_colour keyboard "40 50 60" && stored=0 || stored=1
    unplug_detail="write during unplug exit $dropped_rc ($(head -c 120 /tmp/dropped.err)), removal seen $removed, back $back, write after replug $again_rc, stored $stored"
    [ $dropped_rc -eq 1 ] && [ $removed -eq 0 ] && [ $back -eq 0 ] && [ $again_rc -eq 0 ] &&
      [ $stored -eq 0 ] && unplug_ok=1
  else
    unplug_detail="the keyboard never connected: $(tail -c 300 "$program_home/program.log")"
  fi
  program_stop
  vdev_stop
else
  unplug_detail="no keyboard gadget"
fi
udevd=without
pgrep -x systemd-udevd >/dev/null && udevd=with
if [ "${unplug_ok:-0}" -eq 1 ]; then
  result PASS "unplug-replug-$udevd-udevd" "$unplug_detail"
else
  result FAIL "unplug-replug-$udevd-udevd" "$unplug_detail"
fi
wait_for 20 hidraw_count 0
