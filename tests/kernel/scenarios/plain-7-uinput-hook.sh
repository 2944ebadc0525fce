# Budget: 10 s
# The input hook's own evdev tests on this kernel: input devices made through
# uinput with the keyboard's ids and foreign ones, recorded through the hook.
# Where /dev/uinput cannot be opened they skip, which here counts as a failure.
uinput_detail=
if modprobe uinput; then
  QT_QPA_PLATFORM=offscreen timeout 60 "$KX_BIN/input_hook_tests" --gtest_filter='Evdev*' \
    >/tmp/uinput-hook.out 2>&1
  uinput_rc=$?
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' /tmp/uinput-hook.out)
  skipped=$(grep -c '^\[  SKIPPED \]' /tmp/uinput-hook.out)
  uinput_detail="exit $uinput_rc, ${passed:-0} passed, $skipped skip lines: $(grep -E '^\[ *(FAILED|SKIPPED) *\]|Failure|skip' /tmp/uinput-hook.out | head -5 | tr '\n' '|')"
else
  uinput_rc=1 passed=0 skipped=0
  uinput_detail="modprobe uinput failed"
fi
if [ $uinput_rc -eq 0 ] && [ "${passed:-0}" -gt 0 ] && [ "$skipped" -eq 0 ]; then
  result PASS evdev-hook-uinput "input_hook_tests Evdev*: $passed passed, none skipped"
else
  result FAIL evdev-hook-uinput "$uinput_detail"
fi
