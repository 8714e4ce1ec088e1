# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.
install(FILES ${PROJECT_SOURCE_DIR}/docs/runeloom.1 ${PROJECT_SOURCE_DIR}/docs/runeloom-font.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/assets/runeloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/runeloom-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME runeloom.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/runeloom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME runeloom)
set(CPACK_PACKAGE_VENDOR "The Runeloom developers")
set(CPACK_PACKAGE_CONTACT "Runeloom developers <runeloom@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/runeloom")
# The libraries the installed programs link (ncursesw, SDL2, ...) become the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Full-screen editor for one 8 x 16 glyph of the VGA text-mode font\n\
Runeloom edits one character of a VGA text-mode font on an emulated PC: an edit\n\
grid, a live preview drawn by the emulated adapter from its font memory, and a\n\
values panel. F2 saves one text record per glyph to brelv.out. The screen is\n\
shown in a window drawn as the VGA draws it, or in a terminal. runeloom-font\n\
builds fonts from brelv.out: PSF for the Linux console, BDF for X11, raw, a C\n\
header, and a PNG chart.")
include(CPack)
