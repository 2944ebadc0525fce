#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: packages already present are not touched and apt is not
# consulted at all when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgl-dev
  libjsoncpp-dev libudev-dev libsystemd-dev libcurl4-openssl-dev
  libpulse-dev pulseaudio pulseaudio-utils libasound2-dev
  libx11-dev libxtst-dev libxext-dev libxcb-shm0-dev
  xvfb xauth x11-xserver-utils dbus dbus-x11
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  desktop-file-utils appstream dpkg-dev file man-db qt6-base-private-dev lintian
  qemu-system-x86 linux-image-amd64 busybox-static cpio xz-utils kmod systemd udev
)
# node and npm for the SDK client test (npm installs the client package at
# test time). A node that brings its own npm (NodeSource's nodejs, which
# conflicts with Debian's npm) is left as it is.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
# Wayland: the platform plugin, and the compositors the Wayland tests start;
# the screen cast (portal over sd-bus, frames through PipeWire) and the desktop
# its tests start.
packages+=(qt6-wayland weston)
packages+=(libpipewire-0.3-dev sway swaybg xdg-desktop-portal
  xdg-desktop-portal-wlr pipewire wireplumber libglib2.0-bin)
# Recording from the family's own input nodes.
packages+=(libevdev-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo "$0" "$@"
  fi
  echo "setup-deps: need root to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
