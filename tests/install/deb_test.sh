#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack and checks its
# file list and control data (dependencies, the udev reload after install),
# what Debian's policy asks of it (copyright, changelog, compressed manual
# pages, a description, relative links), and that lintian finds no error or
# warning in it.
# Usage: deb_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/kx-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "SKIP: no dpkg-deb"; exit 77; }
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup-deps.sh installs it)"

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
  ./usr/share/man/man1/kestrelix.1.gz ./usr/share/man/man1/kestrelix-vdev.1.gz \
  ./usr/share/man/man1/kestrelixctl.1.gz \
  ./usr/share/doc/kestrelix/copyright ./usr/share/doc/kestrelix/changelog.Debian.gz \
  ./usr/share/kestrelix/Font/Simplified_Chinese.ttf; do
  grep -q " $f\( \|$\)" "$work/list" || fail "the package lacks $f"
done
! grep -q '/man1/.*\.1$' "$work/list" || fail "an uncompressed manual page: $(grep '/man1/.*\.1$' "$work/list")"

dpkg-deb -x "$deb" "$work/root"
# Each font link is relative and leads, from where it is installed, to the
# face the font packages put there.
for f in Simplified_Chinese.ttf Halberon-Regular.otf NotoSansThai-Regular.ttf NotoSansCJKtc-Regular.otf; do
  link=$(readlink "$work/root/usr/share/kestrelix/Font/$f") || fail "Font/$f is not a link"
  case $link in /*) fail "Font/$f links absolutely: $link" ;; esac
  [ -f "$(realpath -m "/usr/share/kestrelix/Font/$link")" ] || fail "Font/$f -> $link leads to no face"
done
doc=$work/root/usr/share/doc/kestrelix
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"
version=$(dpkg-deb -f "$deb" Version)
[ "$(gzip -dc "$doc/changelog.Debian.gz" | head -n 1)" = "kestrelix ($version) unstable; urgency=medium" ] ||
  fail "the changelog does not start with this version ($version)"
for page in "$work"/root/usr/share/man/man1/*.gz; do
  gzip -t "$page" || fail "$page is not gzip"
  MANWIDTH=80 man -l "$page" 2>&1 | grep -q '^NAME' || fail "man page $(basename "$page")"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"
dpkg-deb -f "$deb" Depends | grep -q fonts-noto-cjk || fail "no dependency on the CJK font"
dpkg-deb -e "$deb" "$work/control"
grep -q 'udevadm control --reload-rules' "$work/control/postinst" || fail "postinst does not reload udev"
[ -x "$work/control/postinst" ] || fail "postinst is not executable"
# lintian as Debian checks a package: any error or warning fails (the
# package's overrides say why each overridden tag does not apply).
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian"; }
! grep -q 'absolute-symlink-in-top-level-folder' "$work/lintian.log" || fail "absolute font links"
echo "$(basename "$deb"): $(wc -l <"$work/list") entries, lintian clean"
