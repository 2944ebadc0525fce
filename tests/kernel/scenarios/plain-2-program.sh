# Budget: 45 s
# The whole program connects to each family on the real hidraw nodes; a light
# change through the device API lands in the firmware's memory, and one the
# device refuses is reported as refused and leaves the memory as it was.
. "$KX_SRC/tests/kernel/program.sh"
program_ok=0 program_problems=
for batch in "keyboard mouse:4" "mousepad headset:3"; do
  products=${batch%%:*} nodes=${batch##*:}
  vdev_start --gadget $products || { program_problems+="$products: $(cat /tmp/vdev.out); "; continue; }
  wait_for 30 hidraw_count "$nodes"
  program_start
  for family in $products; do
    if ! wait_for 60 listed "$family"; then
      program_problems+="$family never connected: $(ctl list 2>&1 | tr '\n' '|'); "
      continue
    fi
    ctl light set "$family" color='#10a0f0' >/dev/null 2>&1
    set_rc=$?
    stored_colour "$family" "10 a0 f0"
    stored=$?
    vdev fault "$family" status 06 ff
    ctl light set "$family" color='#203040' >/dev/null 2>/tmp/refused.err
    refused_rc=$?
    stored_colour "$family" "10 a0 f0"
    kept=$?
    vdev fault "$family" clear
    if [ $set_rc -eq 0 ] && [ $stored -eq 0 ] && [ $refused_rc -eq 1 ] && [ $kept -eq 0 ]; then
      program_ok=$((program_ok + 1))
    else
      program_problems+="$family: set $set_rc stored $stored, refused write $refused_rc ($(head -c 200 /tmp/refused.err)) kept $kept; "
    fi
  done
  program_stop
  vdev_stop
  wait_for 20 hidraw_count 0
done
if [ $program_ok -eq 4 ]; then
  result PASS program "the program connected to the 4 families; a colour set through the device API reached each firmware, a refused one was reported and changed nothing"
else
  result FAIL program "$program_ok of 4 families; $program_problems"
fi
