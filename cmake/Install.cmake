# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it. The
# package is meant to pass lintian without an error or a warning: stripped programs, manual
# pages and changelog gzipped, a machine-readable copyright file, no maintainer scripts.
set(RUNELOOM_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/runeloom)
set(RUNELOOM_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)

# Who answers for the package: -DRUNELOOM_PACKAGE_MAINTAINER="Name <address>", else Debian's
# DEBFULLNAME and DEBEMAIL of whoever builds it, else the author of the source's last commit.
# No address is made up.
set(RUNELOOM_PACKAGE_MAINTAINER
    ""
    CACHE STRING "The Debian package's maintainer: Name <address>")
set(maintainer "${RUNELOOM_PACKAGE_MAINTAINER}")
if(NOT maintainer AND "$ENV{DEBEMAIL}" MATCHES "<")
  set(maintainer "$ENV{DEBEMAIL}")
elseif(
  NOT maintainer
  AND DEFINED ENV{DEBEMAIL}
  AND DEFINED ENV{DEBFULLNAME})
  set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
find_package(Git QUIET)
if(NOT maintainer AND GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} log -1 "--format=%an <%ae>"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE maintainer
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT maintainer)
  message(STATUS "No maintainer for the Debian package: set RUNELOOM_PACKAGE_MAINTAINER")
  set(maintainer "The Runeloom developers")
endif()

# The changelog's date: SOURCE_DATE_EPOCH when set (string(TIMESTAMP) reads it), else the last
# commit's, else now; the same source gives the same package.
set(package_date "")
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND GIT_FOUND)
  execute_process(
    COMMAND ${GIT_EXECUTABLE} log -1 --format=%aD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE package_date
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT package_date)
  string(TIMESTAMP package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()

# The copyright file takes the licence's text from LICENSE, in the format's indented form.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*Copyright[^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(RUNELOOM_EXPAT_TEXT " ${licence}")
set(RUNELOOM_MAINTAINER "${maintainer}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${RUNELOOM_PACKAGING_DIR}/copyright
               @ONLY)
set(RUNELOOM_PACKAGE_DATE "${package_date}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${RUNELOOM_PACKAGING_DIR}/changelog
               @ONLY)

# Manual pages and the changelog go in gzipped, without a name or time in the header (gzip -n),
# so that the same text always gives the same bytes.
set(gzipped "")
foreach(source ${PROJECT_SOURCE_DIR}/docs/runeloom.1 ${PROJECT_SOURCE_DIR}/docs/runeloom-font.1
               ${RUNELOOM_PACKAGING_DIR}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${RUNELOOM_PACKAGING_DIR}/${name}.gz
    COMMAND sh -c "gzip -9n -c \"$0\" >\"$1\"" ${source} ${RUNELOOM_PACKAGING_DIR}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND gzipped ${RUNELOOM_PACKAGING_DIR}/${name}.gz)
endforeach()
add_custom_target(runeloom_gzipped_docs ALL DEPENDS ${gzipped})

install(FILES ${RUNELOOM_PACKAGING_DIR}/runeloom.1.gz ${RUNELOOM_PACKAGING_DIR}/runeloom-font.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RUNELOOM_PACKAGING_DIR}/copyright ${RUNELOOM_PACKAGING_DIR}/changelog.gz
        DESTINATION ${RUNELOOM_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/runeloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(
    FILES ${PROJECT_SOURCE_DIR}/assets/icons/runeloom-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME runeloom.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/runeloom.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME runeloom)
set(CPACK_PACKAGE_VENDOR "The Runeloom developers")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the installed programs link (ncursesw, SDL2, ...) become the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis is the summary above; this is the rest of the description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Runeloom edits one character of a VGA text-mode font on an emulated PC: an edit\n\
grid, a live preview drawn by the emulated adapter from its font memory, and a\n\
values panel. F2 saves one text record per glyph to brelv.out. The screen is\n\
shown in a window drawn as the VGA draws it, or in a terminal. runeloom-font\n\
builds fonts from brelv.out: PSF for the Linux console, BDF for X11, raw, a C\n\
header, and a PNG chart.")
include(CPack)
