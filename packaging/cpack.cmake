# The Debian package: `cpack -G DEB` in the build tree. Its maintainer scripts
# reload the udev rules so a plugged device is reachable without a reboot.
set(CPACK_PACKAGE_NAME kestrelix)
set(CPACK_PACKAGE_VENDOR "Kestrelix")
set(CPACK_PACKAGE_CONTACT "Kestrelix developers <dev@kestrelix.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration centre for a keyboard, mouse, mouse pad and headset")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Font/ folder links to these faces; the Chinese interface needs the CJK one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk, udev")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the program: no test or benchmark programs, whatever else installs.
set(CPACK_GENERATOR DEB)
include(CPack)
