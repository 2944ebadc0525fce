# Budget: 60 s
# --list-devices and --probe of all six products on the real hidraw nodes:
# the same entries (ids, interface, collection, type, role) and the same
# answers as over the virtual bus, and hidraw paths of the expected form.
# The kernel serves at most four HID gadget interfaces at a time, so the
# products come in pairs (nodes: two per 0x320F product, one for the headset).
list_ok=0 probe_ok=0 problems=
fields() { awk '{ $NF = ""; print }' "$1"; }
path_form='^/dev/hidraw[0-9]+#vid_[0-9a-f]{4}&pid_[0-9a-f]{4}&mi_0[13](&col0[34])?#0003:[0-9A-F]{4}:[0-9A-F]{4}\.[0-9A-F]{4}$'
for batch in "keyboard keyboard-receiver:4:4" "mouse mouse-receiver:4:4" "mousepad headset:3:3"; do
  products=${batch%%:*} nodes=$(echo "$batch" | cut -d: -f2) entries=$(echo "$batch" | cut -d: -f3)
  bus=/tmp/kx-bus
  mkdir -p $bus
  vdev_start --bus $bus $products || { problems+="$products: no bus; "; continue; }
  KESTRELIX_VHID_DIR=$bus kestrelix --list-devices >/tmp/bus.list 2>/tmp/bus.err
  KESTRELIX_VHID_DIR=$bus kestrelix --probe >/tmp/bus.probe 2>/tmp/bus.probe-err
  bus_probe_rc=$?
  vdev_stop
  vdev_start --gadget $products || { problems+="$products: $(cat /tmp/vdev.out); "; continue; }
  wait_for 30 hidraw_count "$nodes"
  kestrelix --list-devices >/tmp/hid.list 2>/tmp/hid.err
  list_rc=$?
  kestrelix --probe >/tmp/hid.probe 2>/tmp/hid.probe-err
  probe_rc=$?
  bad_paths=$(awk '{ print $NF }' /tmp/hid.list | grep -Evc "$path_form")
  if [ $list_rc -eq 0 ] && [ "$(wc -l </tmp/hid.list)" -eq "$entries" ] &&
    [ "$(fields /tmp/hid.list)" = "$(fields /tmp/bus.list)" ] && [ "$bad_paths" -eq 0 ]; then
    list_ok=$((list_ok + entries))
  else
    problems+="$products listed (exit $list_rc): $(tr '\n' '|' </tmp/hid.list), on the bus: $(tr '\n' '|' </tmp/bus.list) $(head -c 300 /tmp/hid.err); "
  fi
  # What each command collection answered, or where its sequence stopped.
  if [ $probe_rc -eq $bus_probe_rc ] && cmp -s /tmp/hid.probe /tmp/bus.probe &&
    cmp -s /tmp/hid.probe-err /tmp/bus.probe-err; then
    probe_ok=$((probe_ok + $(cat /tmp/hid.probe /tmp/hid.probe-err | grep -c '^entry [0-9]*\( (\|$\)')))
  else
    problems+="$products probed (exit $probe_rc, $bus_probe_rc on the bus): $(diff /tmp/bus.probe /tmp/hid.probe | head -4 | cut -c1-80 | tr '\n' '|') $(head -c 300 /tmp/hid.probe-err); "
  fi
  vdev_stop
  wait_for 20 hidraw_count 0
done
if [ $list_ok -eq 11 ]; then
  result PASS list-devices "the 11 entries of the six products, as on the virtual bus"
else
  result FAIL list-devices "$list_ok of 11 entries as on the bus; $problems"
fi
if [ $probe_ok -eq 6 ]; then
  result PASS probe "the six command collections answered as on the virtual bus"
else
  result FAIL probe "$probe_ok of 6 answered as on the bus; $problems"
fi
