# The Debian package, made by CPack from the install rules (cmake/Install.cmake).
# scripts/package.sh builds it in a build folder of its own; the package
# holds what `cmake --install --prefix /usr` would install.
set(t6_debian ${PROJECT_SOURCE_DIR}/packaging/debian)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME t6-control)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "t6-control developers <maintainers@t6-control.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control program for the T6 karaoke and home-theatre DSP unit")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${t6_debian}/description)
set(CPACK_PACKAGE_HOMEPAGE_URL ${T6_HOMEPAGE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders the install rules create are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps (the X11 platform plugin is
# in libqt6gui6 with them). What is loaded at run time shlibdeps cannot see:
# Qt's Wayland plugin (without it a Wayland desktop shows the window through
# XWayland), a font with the Chinese glyphs, and udev to apply the rule.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-wqy-microhei | fonts-noto-cjk, udev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${t6_debian}/postinst ${t6_debian}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
