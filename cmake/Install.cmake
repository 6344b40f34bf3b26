# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix: the three programs, the
# desktop entry, the icon at the icon theme's sizes, the AppStream metadata, the file types,
# the manual pages, the bash completion, the udev rule of the USB bridge and
# the copyright and changelog files. A file added here goes into
# packaging/contents too: scripts/check-package.sh compares the
# package's file list with it.
include(GNUInstallDirs)

# The reverse-DNS name the desktop knows the program by, in lower case: the
# desktop entry's, the AppStream component's and the MIME definitions' file
# names, the icon's name, the window's application id and its settings folder
# all follow it, so that a desktop finds one from the other. The project has
# no home page yet: neither the metadata nor the package names one.
set(T6_APP_ID "org.t6control.t6control" CACHE STRING "Desktop application id (lower-case reverse domain name)")
# Build folders made before the id was lower case hold the old default.
if(T6_APP_ID STREQUAL "org.t6control.T6Control")
  set(T6_APP_ID "org.t6control.t6control" CACHE STRING "Desktop application id (lower-case reverse domain name)" FORCE)
endif()
# X11 ties a window to its desktop entry by the window's WM_CLASS, whose class
# part Qt takes from the application name (Nodra.cpp).
set(T6_WM_CLASS "t6-control")
# udev reads rules from lib/udev/rules.d below /usr and /usr/local (and from
# /etc/udev/rules.d); under any other prefix the rule lands where udev does
# not look, and is to be copied by hand (README) or this set to an absolute
# folder. GNUInstallDirs' LIBDIR (lib64, lib/<multiarch>) is not udev's.
set(T6_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Folder of udev rules, relative to the prefix or absolute")

set(t6_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(t6_generated ${PROJECT_BINARY_DIR}/packaging)
set(t6_udev_rule 70-t6-ch9326.rules)

# The installed rule, as the manual pages name it.
if(IS_ABSOLUTE "${T6_UDEV_RULES_DIR}")
  set(T6_UDEV_RULE_PATH "${T6_UDEV_RULES_DIR}/${t6_udev_rule}")
else()
  set(T6_UDEV_RULE_PATH "${CMAKE_INSTALL_PREFIX}/${T6_UDEV_RULES_DIR}/${t6_udev_rule}")
endif()
string(REPLACE "-" "\\-" T6_UDEV_RULE_PATH "${T6_UDEV_RULE_PATH}")  # roff: a hyphen, not a minus
set(T6_VERSION ${PROJECT_VERSION})

# --- programs --------------------------------------------------------------------

foreach(program IN ITEMS t6-control t6ctl t6sim_tool)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET t6app)
  # The window tells the desktop which entry it belongs to (Wayland app id)
  # and keeps its settings in a folder of that name.
  target_compile_definitions(t6app PRIVATE T6_APP_ID="${T6_APP_ID}")
endif()

# --- manual pages and completion -------------------------------------------------

# Pages are compressed at build time, as installed manual pages are.
find_program(T6_GZIP gzip REQUIRED)
set(t6_man_pages)
foreach(page IN ITEMS t6-control.1 t6ctl.1 t6sim.1)
  configure_file(${t6_packaging}/man/${page} ${t6_generated}/man/${page} @ONLY)
  add_custom_command(
    OUTPUT ${t6_generated}/man/${page}.gz
    COMMAND ${T6_GZIP} -9 -n -c ${t6_generated}/man/${page} > ${t6_generated}/man/${page}.gz
    DEPENDS ${t6_generated}/man/${page}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND t6_man_pages ${t6_generated}/man/${page}.gz)
endforeach()
install(FILES ${t6_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${t6_packaging}/t6ctl.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME t6ctl)

# --- desktop ---------------------------------------------------------------------

if(TARGET t6-control)
  configure_file(${t6_packaging}/t6-control.desktop.in ${t6_generated}/${T6_APP_ID}.desktop @ONLY)
  configure_file(${t6_packaging}/t6-control.metainfo.xml.in ${t6_generated}/${T6_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${t6_generated}/${T6_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${t6_generated}/${T6_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The preset and bank file types; shared-mime-info's trigger rebuilds the
  # database when the package is installed or removed.
  install(FILES ${t6_packaging}/t6-control.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${T6_APP_ID}.xml)

  # The icon at the theme's sizes, drawn by the program's own artwork code;
  # the scalable one is the same drawing by hand.
  set(t6_icon_sizes 16 22 24 32 48 64 128 256)
  set(t6_theme ${t6_generated}/icons/hicolor)
  set(t6_icon_files)
  foreach(size IN LISTS t6_icon_sizes)
    list(APPEND t6_icon_files ${t6_theme}/${size}x${size}/apps/${T6_APP_ID}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${t6_icon_files}
    # Drawing needs no display; a sanitizer build must not fail on Qt's leaks.
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:t6appartwork> --theme ${t6_theme} ${T6_APP_ID}
    DEPENDS t6appartwork
    COMMENT "Drawing the icon at the icon theme's sizes"
    VERBATIM)
  foreach(size IN LISTS t6_icon_sizes)
    install(FILES ${t6_theme}/${size}x${size}/apps/${T6_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${t6_packaging}/t6-control.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${T6_APP_ID}.svg)
endif()

# --- udev, licence, changelog ---------------------------------------------------

install(FILES ${PROJECT_SOURCE_DIR}/res/udev/${t6_udev_rule} DESTINATION ${T6_UDEV_RULES_DIR})

# The changelog of a native Debian package is doc/<package>/changelog.gz;
# debian/ holds it and the copyright file for dpkg-buildpackage as well.
add_custom_command(
  OUTPUT ${t6_generated}/changelog.gz
  COMMAND ${T6_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/debian/changelog > ${t6_generated}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  VERBATIM)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${t6_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Everything the rules above install that is made at build time, so that a
# build of only the installed parts (scripts/package.sh) has them all.
add_custom_target(t6-install-data ALL DEPENDS ${t6_man_pages} ${t6_generated}/changelog.gz ${t6_icon_files})
set(t6_installed_targets t6-install-data)
foreach(program IN ITEMS t6-control t6ctl t6sim_tool)
  if(TARGET ${program})
    list(APPEND t6_installed_targets ${program})
  endif()
endforeach()
add_custom_target(t6-installed DEPENDS ${t6_installed_targets})
