# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cpack -G DEB` in a build tree. Its Depends are
# those of the linked libraries (found by dpkg-shlibdeps) and the programs and
# data the program uses at run time without linking them.
set(CPACK_PACKAGE_NAME quorvell)
set(CPACK_PACKAGE_VENDOR "Quorvell developers")
set(CPACK_PACKAGE_CONTACT "${QUORV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application launcher bar at the edge of the screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvell is an application-launcher bar: a narrow window at the left or right\n\
edge of the screen with a column of icon slots that start programs, a\n\
properties dialog per slot, a control panel with a Run box and history, a clock\n\
and a built-in plain-text editor.")
# Stripped as dh_strip strips: debugging symbols and the .comment and .note
# sections go (cmake/StripPackage.cmake runs on the staged files).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Besides the linked libraries (Qt's X11 platform plugin and ICO reader come
# with libqt6gui6): the SVG and further image plugins, the fonts the forms
# name, the desktop's opener for documents and the icon theme the item icons
# fall back to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qt6-image-formats-plugins, fonts-liberation2, xdg-utils, shared-mime-info, hicolor-icon-theme")
# The Wayland platform plugin, for a session without XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme, qt6-wayland")

include(CPack)
