# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cpack -G DEB` in a build tree. Its Depends are
# those of the linked libraries (found by dpkg-shlibdeps) and the programs and
# data the program uses at run time without linking them.
set(CPACK_PACKAGE_NAME quorvell)
set(CPACK_PACKAGE_VENDOR "Quorvell maintainers")
set(CPACK_PACKAGE_CONTACT "Quorvell maintainers <maintainers@users.noreply.c-seed-248c5bc0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application launcher bar at the edge of the screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvell is an application-launcher bar: a narrow window at the left or right\n\
edge of the screen with a column of icon slots that start programs, a\n\
properties dialog per slot, a control panel with a Run box and history, a clock\n\
and a built-in plain-text editor.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Qt's platform plugin for X11, the icon-file and SVG image plugins, a font,
# the desktop's opener for documents and the icon themes the item icons come from.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, fonts-liberation2, xdg-utils, shared-mime-info, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme")

include(CPack)
