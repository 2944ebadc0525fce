# Budget: 16 s
# A macro recorded from the keyboard gadget's own event nodes, as where X
# RECORD sees nothing: the keys typed give the rows the X RECORD test gives
# for them, each once although the keyboard reports them on two interfaces;
# the receiver's typing (other ids, not handed to the hook) is not recorded.
record_detail="no keyboard and receiver"
record_rows=$'keyboard_key_A:down\nkeyboard_key_A:up\nkeyboard_key_B:down\nkeyboard_key_B:up\nkeyboard_key_C:down\nkeyboard_key_C:up'
record_rc=1
if vdev_start --gadget keyboard keyboard-receiver && wait_for 30 hidraw_count 4; then
  if check_start record record 320f 5055 6; then
    vdev type 5 keyboard-receiver
    sleep 1 # read by now, were its nodes open
    vdev type 3 keyboard
  fi
  check_end record
  record_rc=$?
  got=$(sed -n '/^ready/,$p' /tmp/record.out | tail -n +2)
  record_detail="$(grep -m 1 -e '^ready' -e '^no ' /tmp/record.out); exit $record_rc, rows: $(echo "$got" | tr '\n' ' ')"
  [ "$got" = "$record_rows" ] || record_rc=1
  vdev_stop
fi
if [ $record_rc -eq 0 ]; then
  result PASS evdev-record "$record_detail"
else
  result FAIL evdev-record "$record_detail"
fi
wait_for 20 hidraw_count 0
