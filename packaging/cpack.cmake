# The Debian package: `cpack -G DEB` in the build tree. Its maintainer scripts
# reload the udev rules so a plugged device is reachable without a reboot.
set(CPACK_PACKAGE_NAME kestrelix)
set(CPACK_PACKAGE_VENDOR "Kestrelix")
set(CPACK_PACKAGE_CONTACT "Kestrelix developers <dev@kestrelix.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration centre for a keyboard, mouse, mouse pad and headset")
set(CPACK_PACKAGE_DESCRIPTION [[
Kestrelix is the configuration centre for one family of gaming peripherals:
an RGB mechanical keyboard (wired or through its 2.4 GHz receiver), a mouse,
a lit mouse pad with a phone-charging surface and a USB headset.

It sets key assignments, macros recorded from keyboard and mouse and the
profiles kept on the device; lighting modes, per-key colours and light that
follows the music or the screen; the mouse's DPI stages and report rate, and
the headset's equaliser and microphone. Emulated devices (kestrelix-vdev) let
every page be tried without hardware, and kestrelixctl drives the running
program from scripts.]])
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Packaged from the upstream tree, not a native Debian package: the revision
# names this packaging, and the changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Font/ folder links to these faces; the Chinese interface needs the CJK one.
# Qt's Wayland platform plugin is a package of its own: without it a Wayland
# session runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk, udev, qt6-wayland")
# The screen colour mode on Wayland goes through the desktop portal.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "dbus-user-session, pulseaudio | pipewire-pulse, xdg-desktop-portal")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The package's own documents: the copyright file goes with every install;
# the changelog, the compressed manual pages and lintian's overrides only into
# the package.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrelix)
set(KX_DEBIAN_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
string(TIMESTAMP KX_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog.in ${KX_PACKAGING_OUT}/changelog.Debian @ONLY)
set(CPACK_CUSTOM_INSTALL_VARIABLES KX_DEBIAN_PACKAGE=ON)
install(CODE "
  if(KX_DEBIAN_PACKAGE)
    set(KX_MAN_DIR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
    set(KX_DOC_DIR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/kestrelix\")
    set(KX_OVERRIDES_DIR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\")
    set(KX_CHANGELOG \"${KX_PACKAGING_OUT}/changelog.Debian\")
    set(KX_OVERRIDES \"${CMAKE_CURRENT_SOURCE_DIR}/debian/lintian-overrides\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/debian/layout.cmake\")
  endif()
")

# Only the program: no test or benchmark programs, whatever else installs.
set(CPACK_GENERATOR DEB)
include(CPack)
