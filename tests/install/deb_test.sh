#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack and checks its
# file list and control data (dependencies, the udev reload after install).
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/kx-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 77; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work" -maxdepth 1 -name 'kestrelix_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package made"
dpkg-deb -c "$deb" >"$work/list"
for f in ./usr/bin/kestrelix ./usr/bin/kestrelix-vdev ./usr/bin/kestrelixctl \
  ./usr/share/kestrelix/skin/res.xml ./usr/share/bash-completion/completions/kestrelixctl \
  ./usr/share/kestrelix/DefaultData/Language.config ./usr/lib/udev/rules.d/60-kestrelix.rules \
  ./usr/share/applications/org.kestrelix.Kestrelix.desktop \
  ./usr/share/metainfo/org.kestrelix.Kestrelix.metainfo.xml \
  ./usr/share/dbus-1/services/org.kestrelix.Kestrelix.service \
  ./usr/share/icons/hicolor/48x48/apps/org.kestrelix.Kestrelix.png \
  ./usr/share/man/man1/kestrelix.1 ./usr/share/man/man1/kestrelixctl.1 \
  ./usr/share/kestrelix/Font/Simplified_Chinese.ttf; do
  grep -q " $f\( \|$\)" "$work/list" || fail "the package lacks $f"
done
grep -q 'Simplified_Chinese.ttf -> /usr/share/fonts/' "$work/list" || fail "Font/ does not link the system face"
dpkg-deb -f "$deb" Depends | grep -q fonts-noto-cjk || fail "no dependency on the CJK font"
dpkg-deb -e "$deb" "$work/control"
grep -q 'udevadm control --reload-rules' "$work/control/postinst" || fail "postinst does not reload udev"
[ -x "$work/control/postinst" ] || fail "postinst is not executable"
echo "$(basename "$deb"): $(wc -l <"$work/list") entries"
