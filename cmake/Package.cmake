# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules (cmake/Install.cmake).
# scripts/package.sh builds it in a build folder of its own; the package
# holds what `cmake --install --prefix /usr` would install. Its control
# fields are read from debian/control, which dpkg-buildpackage builds the
# same package from (debian/rules), so that both say the same.
set(t6_debian ${PROJECT_SOURCE_DIR}/debian)

# The value of a field of debian/control, its continuation lines joined.
# Fields of the binary package follow those of the source package, so the
# last one of a name wins.
file(READ ${t6_debian}/control t6_control)
function(t6_control_field name out)
  string(REGEX MATCHALL "(^|\n)${name}:[^\n]*(\n[ \t][^\n]*)*" found "${t6_control}")
  list(POP_BACK found value)
  string(REGEX REPLACE "^\n?${name}: *" "" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
# A relation field as one line, without substitution variables (CPack has its
# own shlibdeps) and without the trailing comma.
function(t6_control_relations name out)
  t6_control_field(${name} value)
  string(REGEX REPLACE "\\$\\{[^}]*\\}," "" value "${value}")
  string(REGEX REPLACE "[\n \t]+" " " value "${value}")
  string(REGEX REPLACE " *, *$" "" value "${value}")
  string(STRIP "${value}" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

t6_control_field(Maintainer t6_maintainer)
t6_control_field(Section t6_section)
t6_control_field(Priority t6_priority)
t6_control_field(Description t6_description)
t6_control_relations(Depends t6_depends)
t6_control_relations(Recommends t6_recommends)
t6_control_relations(Suggests t6_suggests)
# The description's first line is the summary; the rest is the long text,
# each line indented by one space and an empty line written " .".
# (CMake's REGEX REPLACE anchors "^" at every match, so no "^" below.)
string(FIND "${t6_description}" "\n" t6_newline)
string(SUBSTRING "${t6_description}" 0 ${t6_newline} t6_summary)
math(EXPR t6_newline "${t6_newline} + 1")
string(SUBSTRING "${t6_description}" ${t6_newline} -1 t6_long)
string(REPLACE "\n .\n" "\n\n" t6_long "\n${t6_long}")
string(REPLACE "\n " "\n" t6_long "${t6_long}")
string(SUBSTRING "${t6_long}" 1 -1 t6_long)
file(WRITE ${PROJECT_BINARY_DIR}/packaging/description "${t6_long}\n")

# The maintainer scripts without debhelper's mark, where dh_installdeb puts
# what the other dh tools add (nothing at present).
foreach(script IN ITEMS postinst postrm)
  file(READ ${t6_debian}/${script} text)
  string(REPLACE "#DEBHELPER#\n" "" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/${script} "${text}")
  file(CHMOD ${PROJECT_BINARY_DIR}/packaging/${script}
       PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME t6-control)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${t6_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${t6_summary}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_BINARY_DIR}/packaging/description)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders the install rules create are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "${t6_section}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "${t6_priority}")
# The shared libraries come from dpkg-shlibdeps (the X11 platform plugin is
# in libqt6gui6 with them); debian/control names what is loaded at run time
# that shlibdeps cannot see: Qt's own translations, Qt's Wayland plugin
# (without it a Wayland desktop shows the window through XWayland), a font
# with the Chinese glyphs, and udev to apply the rule.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${t6_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${t6_recommends}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${t6_suggests}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/postinst ${PROJECT_BINARY_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
