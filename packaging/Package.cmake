# The Debian package: what `cmake --install` lays out, plus the files Debian
# asks of every package, built by CPack's DEB generator (scripts/package.sh).
# The package's dependencies come from the binaries' shared libraries; the
# fonts the wall is drawn in are named here because nothing links to them.

set(GLIMMER_PACKAGE_MAINTAINER "Glimmerdeck maintainers <maintainers@users.noreply.c-seed-fb645753.example>")
set(GLIMMER_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/glimmerdeck)

configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nkf changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(glimmerdeck_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
  DESTINATION ${GLIMMER_PACKAGE_DOCDIR})

# Everything the package ships, which scripts/package.sh builds before packing.
# A tree configured without the installer ships the saver alone.
add_custom_target(glimmerdeck_packaged)
add_dependencies(glimmerdeck_packaged glimmerdeck glimmerdeck_manual glimmerdeck_changelog)
if(TARGET glimmerdeck-installer)
  add_dependencies(glimmerdeck_packaged glimmerdeck-installer glimmerdeck_installer_manual)
endif()

# CPack installs through the install rules; it must not build the tests and
# benchmarks of a test tree first. scripts/package.sh builds what is shipped.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glimmerdeck)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${GLIMMER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: a wall of fictional control-room panels")
# Debian shows the description as written: lines under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Glimmerdeck fills the screen with animated, fictional console panels:"
  "oscilloscope traces, bar meters, a radar sweep, status grids, gauges, a"
  "typing terminal, a circuit board, wireframe solids, LED banks and more,"
  "laid out anew every minute or two and coloured by one of four themes."
  "Now and then a short fictional incident plays out across the panels,"
  "from the first alarm to the all-clear."
  ""
  "The saver is an XScreenSaver hack and also runs in a window of its own."
  "On Wayland desktops it covers every output by itself, started by an"
  "idle daemon or watching idle time on its own.")
if(TARGET glimmerdeck-installer)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n"
    "The package also holds glimmerdeck-installer, which adds the saver to a\n"
    "user's XScreenSaver list.")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLIMMER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
