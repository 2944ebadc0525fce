# Budget: 60 s
# Events on every device's notification collection while command exchanges
# run on its command collection, and on the keyboard typing floods the key
# collections that share its interface: no exchange fails, no event is lost.
load_problems= load_devices=0
for batch in "keyboard keyboard-receiver:4" "mouse mouse-receiver:4" "mousepad headset:3"; do
  products=${batch%%:*} nodes=${batch##*:}
  vdev_start --gadget $products || { load_problems+="$products: $(cat /tmp/vdev.out); "; continue; }
  wait_for 30 hidraw_count "$nodes"
  check_start load load 150 40 7000
  read -r ready count </tmp/load.out
  vdev type 300 keyboard
  for ((i = 0; i < 40; i++)); do
    for d in $products; do vdev event $(printf '%x' $((0x7000 + i))) "$d"; done
    sleep 0.05
  done
  check_end load
  rc=$?
  report=$(tail -n +2 /tmp/load.out)
  echo "$report"
  if [ "$ready" = ready ] && [ $rc -eq 0 ]; then
    load_devices=$((load_devices + count))
  else
    load_problems+="$products: $(echo "$report" | tr '\n' '|'); "
  fi
  vdev_stop
  wait_for 20 hidraw_count 0
done
if [ -z "$load_problems" ] && [ $load_devices -eq 6 ]; then
  result PASS events-under-load "6 devices: 150 exchanges each, 40 of 40 events in order, the keyboard typing 300 keys meanwhile"
else
  result FAIL events-under-load "$load_problems"
fi
