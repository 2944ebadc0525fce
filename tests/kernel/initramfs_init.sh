#!/bin/sh
# First stage of the test VM (busybox): mounts the host's root read-only over
# 9p with a tmpfs overlay on top, so the guest can write anywhere without
# touching the host, adds the results share and hands over to the real init.
set -eu
/bin/mount -t proc proc /proc
/bin/mount -t sysfs sysfs /sys
/bin/mount -t devtmpfs devtmpfs /dev
for m in $(cat /modules.order); do /bin/insmod "/modules/$m"; done
arg() { sed -n "s/.*\bkx\.$1=\([^ ]*\).*/\1/p" /proc/cmdline; }
init=$(arg init)
group=$(arg group)

mkdir -p /lower /rw /newroot
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose,msize=524288 root /lower
mount -t tmpfs -o mode=0755 tmpfs /rw
mkdir -p /rw/upper /rw/work
mount -t overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work overlay /newroot
mkdir -p /newroot/kx-out
mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 out /newroot/kx-out
for fs in proc sys dev; do mount --move /$fs /newroot/$fs; done

if [ "$group" = systemd ]; then
    # The guest's own units live in the overlay only.
    units=/newroot/etc/systemd/system
    # Walking the host's whole tree over 9p would take minutes and change
    # nothing the tests need.
    for unit in systemd-tmpfiles-setup.service systemd-tmpfiles-clean.timer \
        systemd-journal-flush.service ldconfig.service systemd-random-seed.service \
        e2scrub_reap.service apt-daily.timer apt-daily-upgrade.timer man-db.timer; do
        ln -sf /dev/null $units/$unit
    done
    # The seat logins need logind's sessions, not a user manager for each.
    ln -sf /dev/null $units/user@.service
    cat >$units/kx-test.target <<UNIT
[Unit]
Description=Kestrelix kernel tests
Requires=kx-test.service
After=kx-test.service
AllowIsolate=yes
UNIT
    cat >$units/kx-test.service <<UNIT
[Unit]
Description=Kestrelix kernel test scenarios
Wants=systemd-udevd.service systemd-udev-trigger.service systemd-logind.service dbus.service
After=systemd-udevd.service systemd-udev-trigger.service systemd-logind.service dbus.service
[Service]
Type=oneshot
StandardOutput=journal+console
ExecStart=$init $group
UNIT
    # Booted from a container's tree: systemd would take itself for a
    # container's init and skip udev and the seats.
    exec env container= switch_root /newroot /lib/systemd/systemd
fi
exec switch_root /newroot "$init" "$group"
