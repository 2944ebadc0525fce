#!/usr/bin/env bash
# Installs the build tree into a DESTDIR under a prefix of its own and checks
# what a desktop needs of it: the tree, the desktop entry and the AppStream
# metadata (validated by the desktop's own tools), the icon sizes, the D-Bus
# service naming the installed program, and the installed program finding its
# data folder from its own place and saving a demo screenshot; the
# command-line client with its manual page and bash completion.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/kx-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=/opt/kestrelix-test
root=$work/root
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }
top=$root$prefix
id=org.kestrelix.Kestrelix

for f in bin/kestrelix bin/kestrelix-vdev bin/kestrelixctl \
  share/kestrelix/skin/res.xml share/kestrelix/skin/XML/main.xml \
  share/kestrelix/DefaultData/Language.config share/kestrelix/DefaultData/keyboard.Json \
  lib/udev/rules.d/60-kestrelix.rules \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/dbus-1/services/$id.service share/dbus-1/interfaces/$id.xml share/dbus-1/interfaces/$id.Device.xml \
  share/icons/hicolor/scalable/apps/$id.svg \
  share/man/man1/kestrelix.1 share/man/man1/kestrelix-vdev.1 share/man/man1/kestrelixctl.1 \
  share/bash-completion/completions/kestrelixctl share/doc/kestrelix/copyright; do
  [ -f "$top/$f" ] || fail "missing $f"
done
[ -x "$top/bin/kestrelix" ] || fail "kestrelix is not executable"
# Nothing of the tests or benchmarks is installed.
extra=$(find "$top/bin" -type f ! -name kestrelix ! -name kestrelix-vdev ! -name kestrelixctl)
[ -z "$extra" ] || fail "unexpected programs installed: $extra"

# Each PNG size is a PNG of that size (width and height are bytes 16..23).
for size in 16 22 24 32 48 64 128 256; do
  png=$top/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "missing icon ${size}x${size}"
  [ "$(head -c 4 "$png" | tail -c 3)" = PNG ] || fail "${size}x${size} icon is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ')
  expected=$(printf ' 0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))
  [ "$dims" = "$expected" ] || fail "${size}x${size} icon measures$dims"
done

# Font links resolve to faces on this system (the set-up installs them).
for f in Simplified_Chinese.ttf Halberon-Regular.otf NotoSansThai-Regular.ttf NotoSansCJKtc-Regular.otf; do
  readlink -e "$top/share/kestrelix/Font/$f" >/dev/null || fail "Font/$f does not lead to a font"
done

desktop-file-validate "$top/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$top/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Exec=$prefix/bin/kestrelix --minimized" "$top/share/dbus-1/services/$id.service" ||
  fail "the D-Bus service does not start the installed program: $(cat "$top/share/dbus-1/services/$id.service")"
grep -qx "Name=$id" "$top/share/dbus-1/services/$id.service" || fail "D-Bus service name"
grep -q 'TAG+="uaccess"' "$top/lib/udev/rules.d/60-kestrelix.rules" || fail "udev rule content"
# The input-node rule is installed for the user to enable, never enabled.
[ -f "$top/share/kestrelix/udev/61-kestrelix-input.rules" ] || fail "missing the optional input rule"
[ ! -e "$top/lib/udev/rules.d/61-kestrelix-input.rules" ] || fail "the input rule is enabled"
if command -v man >/dev/null; then
  for page in kestrelix kestrelix-vdev kestrelixctl; do
    MANWIDTH=80 man -l "$top/share/man/man1/$page.1" 2>&1 | grep -q "^NAME" || fail "man page $page"
  done
fi

# The installed program, started from the DESTDIR prefix, with no help from
# the environment or the build tree, finds its data and draws the demo.
mkdir -m 700 "$work/run"
shot=$work/shot.png
# A sanitizer build keeps its tools' settings (the leak suppressions).
tools=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!v:-}" ] && tools+=("$v=${!v}")
done
env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  DBUS_SESSION_BUS_ADDRESS=disabled: "${tools[@]}" \
  "$top/bin/kestrelix" --demo --screenshot "$shot" >"$work/run.out" 2>&1 ||
  { cat "$work/run.out"; fail "the installed program did not run"; }
[ "$(head -c 4 "$shot" | tail -c 3)" = PNG ] || fail "no screenshot"
[ "$(stat -c %s "$shot")" -gt 10000 ] || fail "the screenshot is empty"
"$top/bin/kestrelix" --version | grep -q '^kestrelix ' || fail "--version"
"$top/bin/kestrelixctl" --version | grep -q '^kestrelixctl ' || fail "kestrelixctl --version"
bash -c "source '$top/share/bash-completion/completions/kestrelixctl' && complete -p kestrelixctl" \
  >/dev/null || fail "the completion does not register"
echo "installed tree under $prefix checks out"
