# Budget: 20 s
# The keyboard's own key interface as the input layer gives it to a Wayland
# recorder: its event node, found by the product's ids, carries the keys typed.
evdev_detail="no keyboard"
if vdev_start --gadget keyboard && wait_for 30 hidraw_count 2; then
  check_start evdev evdev 320f 5055 60
  read -r ready node </tmp/evdev.out
  vdev type 60 keyboard
  check_end evdev
  evdev_rc=$?
  evdev_detail=$(tail -n +2 /tmp/evdev.out)
  vdev_stop
else
  evdev_rc=1
fi
if [ "${ready:-}" = ready ] && [ $evdev_rc -eq 0 ]; then
  result PASS evdev-keys "$evdev_detail"
else
  result FAIL evdev-keys "$evdev_detail"
fi
wait_for 20 hidraw_count 0
