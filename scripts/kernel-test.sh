#!/usr/bin/env bash
# The real-kernel tests: Debian's kernel under QEMU (TCG) with the host's root
# shared read-only, every product presented as a USB gadget by
# kestrelix-vdev --gadget, the unmodified program on the real hidraw nodes.
# One boot per scenario group; every scenario prints one PASS/FAIL line.
# Usage: kernel-test.sh BUILD_DIR [GROUP...]   (groups: plain systemd)
# KX_KERNEL_TEST_ONLY=WORD runs only the scenario files whose name has WORD;
# KX_KERNEL_TEST_TRACE=1 traces them into out-GROUP/guest.log;
# KX_KERNEL_BOOT_BUDGET=SECONDS allows a slower boot (120 s).
# Exit: 0 all passed, 1 a scenario failed, 77 skipped (the reason printed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# From CTest the VM runs only when asked for: under TCG it needs minutes of
# several cores, which the default run cannot count on yet.
from_ctest=0
if [ "${1:-}" = --ctest ]; then
  from_ctest=1
  shift
fi
build=$(cd "${1:?usage: kernel-test.sh [--ctest] BUILD_DIR [GROUP...]}" && pwd)
shift
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(plain systemd)

skip() {
  echo "kernel-test: SKIP: $*"
  exit 77
}

[ $from_ctest = 0 ] || [ "${KX_KERNEL_TESTS:-0}" = 1 ] ||
  skip "the real-kernel tests run with KX_KERNEL_TESTS=1 (or scripts/kernel-test.sh BUILD_DIR)"
qemu=$(command -v qemu-system-x86_64 || true)
[ -n "$qemu" ] || skip "qemu-system-x86_64 not installed (Debian: qemu-system-x86)"
vmlinuz=$(ls -1 /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1 || true)
[ -n "$vmlinuz" ] || skip "no kernel in /boot (Debian: linux-image-amd64)"
version=${vmlinuz#/boot/vmlinuz-}
modules=/lib/modules/$version
for m in usb/gadget/udc/dummy_hcd usb/gadget/libcomposite hid/usbhid/usbhid; do
  [ -f "$modules/kernel/drivers/$m.ko" ] || skip "kernel $version has no $m module"
done
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 ||
  skip "no static busybox (Debian: busybox-static)"
for tool in xz cpio; do
  command -v $tool >/dev/null || skip "$tool not installed"
done
[ -r "$vmlinuz" ] || skip "$vmlinuz is not readable"
for exe in kestrelix kestrelix-vdev kestrelixctl kx-kernel-check; do
  [ -x "$build/bin/$exe" ] || { echo "kernel-test: FAIL: $build/bin/$exe not built"; exit 1; }
done

work=$build/kernel-test
mkdir -p "$work"

# The kernel's own ELF image: booted through its PVH entry it starts in half
# the time the bzImage takes under TCG.
vmlinux=$work/vmlinux-$version
if [ ! -s "$vmlinux" ]; then
  offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$vmlinuz" | head -n 1 | cut -d: -f1)
  [ -n "$offset" ] || skip "$vmlinuz is not xz-compressed"
  tail -c +$((offset + 1)) "$vmlinuz" | xz -dc --single-stream >"$vmlinux.part" 2>/dev/null || true
  file -b "$vmlinux.part" | grep -q '^ELF' || skip "cannot unpack the ELF image of $vmlinuz"
  mv "$vmlinux.part" "$vmlinux"
fi

# The first stage: busybox, the modules that reach the 9p root, the init.
initramfs=$work/initramfs-$version.cpio
stage=$work/initramfs
rm -rf "$stage"
mkdir -p "$stage"/{bin,modules,proc,sys,dev}
cp "$busybox" "$stage/bin/busybox"
for applet in sh mount insmod sed mkdir cat cp env switch_root; do
  ln -s busybox "$stage/bin/$applet"
done
for m in virtio_pci 9pnet_virtio 9p overlay; do
  modprobe --show-depends -S "$version" "$m" | awk '$1 == "insmod" { print $2 }'
done | awk '!seen[$0]++' | while read -r ko; do
  cp "$ko" "$stage/modules/"
  basename "$ko" >>"$stage/modules.order"
done
install -m 755 "$root/tests/kernel/initramfs_init.sh" "$stage/init"

(cd "$stage" && find . | cpio -o -H newc --quiet) >"$initramfs"

# Time-outs. Each scenario names its budget ("# Budget: N s", measured on a
# quiet machine with room to spare); the host stretches it by how much slower
# than on a quiet machine the guest booted (up to max_stretch times), so a
# loaded machine gets more time and a hung scenario is still caught, by name.
boot_budget=${KX_KERNEL_BOOT_BUDGET:-120} # seconds to the guest's first line
max_stretch=3
declare -A quiet_boot=([plain]=3 [systemd]=8) # seconds, on a quiet machine
setup_budget=30                               # the modules, before the first scenario
poweroff_budget=30
# The VM's processors: no more than the host has, TCG runs one thread each.
cpus=$(nproc)
[ "$cpus" -le 4 ] || cpus=4

budget_of() {
  local n
  n=$(sed -n 's/^# Budget: \([0-9]*\) s$/\1/p' "$root/tests/kernel/scenarios/$1.sh" 2>/dev/null)
  echo "${n:-60}"
}
# group_cap GROUP: the most the group's VM may take in all.
group_cap() {
  local total=$((boot_budget + setup_budget + poweroff_budget)) f
  for f in "$root"/tests/kernel/scenarios/{"$1",any}-*.sh; do
    total=$((total + $(budget_of "$(basename "$f" .sh)") * max_stretch))
  done
  echo $total
}

# watch_group VM_PID OUT GROUP: ends the VM when the boot, the setup, a
# scenario or the power-off overruns its time, and writes which to OUT/overrun.
watch_group() {
  local vm=$1 out=$2 group=$3 phase=boot deadline=$((SECONDS + boot_budget)) stretch=100
  local booted last now
  while kill -0 "$vm" 2>/dev/null; do
    sleep 1
    now=$SECONDS
    if [ "$phase" = boot ] && booted=$(awk '$1 == "BOOTED" { print $2 }' "$out/results" 2>/dev/null) &&
      [ -n "$booted" ]; then
      # In hundredths: the boot's slowness against a quiet machine's.
      stretch=$(awk -v b="$booted" -v q="${quiet_boot[$group]}" -v m=$max_stretch \
        'BEGIN { s = b / q; if (s < 1) s = 1; if (s > m) s = m; printf "%d", s * 100 }')
      echo "booted in ${booted}s: budgets stretched $((stretch / 100)).$((stretch % 100 / 10))x" >"$out/stretch"
      phase=setup deadline=$((now + setup_budget * stretch / 100))
    fi
    last=$(awk '$1 == "START" { s = $2 } $1 == "DONE" { s = "DONE" } END { print s }' "$out/results" 2>/dev/null)
    if [ -n "$last" ] && [ "$last" != "$phase" ] && [ "$phase" != boot ]; then
      phase=$last
      if [ "$phase" = DONE ]; then
        deadline=$((now + poweroff_budget))
      else
        deadline=$((now + $(budget_of "$phase") * stretch / 100))
      fi
    fi
    [ "$now" -le "$deadline" ] && continue
    case $phase in
    boot) echo "the guest did not start its scenarios within ${boot_budget}s" ;;
    setup) echo "the guest's setup (modules, configfs) ran out of time" ;;
    DONE) echo "the VM did not power off within ${poweroff_budget}s of its last scenario" ;;
    *) echo "scenario $phase ran out of its time ($(budget_of "$phase")s budget, stretched $((stretch / 100)).$((stretch % 100 / 10))x)" ;;
    esac >"$out/overrun"
    kill -TERM "$vm" 2>/dev/null
    return
  done
}

run_group() {
  local group=$1 out=$work/out-$1
  rm -rf "$out"
  mkdir -p "$out"
  cat >"$out/env" <<ENV
KX_SRC=$root
KX_BIN=$build/bin
KX_ONLY=${KX_KERNEL_TEST_ONLY:-}
KX_TRACE=${KX_KERNEL_TEST_TRACE:-}
ENV
  local start=$SECONDS rc=0 unit= cap
  [ "$group" = systemd ] && unit=systemd.unit=kx-test.target
  cap=$(group_cap "$group")
  timeout --kill-after=10 "$cap" "$qemu" -accel tcg,thread=multi -cpu max -m 2048 \
    -smp "$cpus" -nographic -no-reboot -nic none -kernel "$vmlinux" -initrd "$initramfs" \
    -append "console=ttyS0 quiet panic=-1 kx.init=$root/tests/kernel/guest.sh kx.group=$group $unit" \
    -virtfs local,path=/,mount_tag=root,security_model=none,readonly=on,multidevs=remap \
    -virtfs local,path="$out",mount_tag=out,security_model=none,multidevs=remap \
    </dev/null >"$out/console.log" 2>&1 &
  local vm=$!
  watch_group "$vm" "$out" "$group"
  wait "$vm" || rc=$?
  local took=$((SECONDS - start))
  [ -f "$out/results" ] && grep -v '^START' "$out/results"
  if [ -s "$out/overrun" ]; then
    echo "FAIL $group: $(cat "$out/overrun")"
  elif [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
    echo "FAIL $group: the VM did not finish within ${cap}s"
  fi
  if ! grep -q '^DONE' "$out/results" 2>/dev/null; then
    echo "FAIL $group: the guest did not finish its scenarios; the console's end:"
    tail -n 30 "$out/console.log" | sed 's/^/    /'
    [ -f "$out/guest.log" ] && tail -n 30 "$out/guest.log" | sed 's/^/    /'
    return 1
  fi
  echo "group $group: ${took}s in all ($(cat "$out/stretch" 2>/dev/null))"
  ! grep -q '^FAIL' "$out/results"
}

failed=0
for g in "${groups[@]}"; do
  run_group "$g" || failed=1
done
if [ $failed -eq 0 ]; then
  echo "kernel-test: PASS (${groups[*]})"
else
  echo "kernel-test: FAIL"
fi
exit $failed
