# The Debian package: "cpack -G DEB" in the build folder. Its dependencies come from the
# libraries the installed programs and the windows module really link (dpkg-shlibdeps); the MIME,
# desktop, icon and manual databases are refreshed by the triggers of the packages that own them.
set(CPACK_PACKAGE_NAME tasklane)
set(CPACK_PACKAGE_VENDOR "Tasklane developers")
set(CPACK_PACKAGE_CONTACT "${TASKLANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and runner of batches of system actions")
# Lines of the long description as Debian wants them, below 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tasklane runs a batch of system actions - start a program, copy, rename,"
  "make a folder, delete files, delete a folder tree, end or kill a process,"
  "put text on the clipboard - saved as a small text script (.tln). Scripts"
  "are built in its editor window and run from there, from the command line"
  "(also without a display), from the file manager and at log-in.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The desktop entry names the program by its installed path, so the staging folder goes into
# DESTDIR and the prefix is the one on the target machine.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TASKLANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TASKLANE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening documents and addresses, and the file-type registration of one user.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils")
include(CPack)
