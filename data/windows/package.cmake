# The Windows packages, both of the one folder "cmake --install" makes (the program with its help
# pages beside it): a zip, "cpack -G ZIP" in the build folder, and an installer made with
# makensis (target tasklane-installer, built with everything when makensis is there), which
# installs into Program Files, keeps the uninstaller's log Uninstall\Install.log and brings an
# uninstaller that removes what the log lists.
set(CPACK_PACKAGE_NAME Tasklane)
set(CPACK_PACKAGE_VENDOR "Tasklane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Named apart: including CPack leaves its own variable with the source package's name.
set(TASKLANE_ZIP_NAME Tasklane-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${TASKLANE_ZIP_NAME})
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

find_program(TASKLANE_MAKENSIS makensis)
if(TASKLANE_MAKENSIS)
  # Beside the program in the build, where the tests under Wine find it.
  set(TASKLANE_INSTALLER_NAME Tasklane-${PROJECT_VERSION}-setup.exe)
  set(TASKLANE_INSTALLER ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${TASKLANE_INSTALLER_NAME})
  set(work ${CMAKE_BINARY_DIR}/installer)
  set(TASKLANE_INSTALLER_STAGE ${work}/stage)
  set(TASKLANE_INSTALLER_FILES ${work}/files.nsh)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in ${work}/tasklane.nsi @ONLY)
  add_custom_command(
    OUTPUT ${TASKLANE_INSTALLER}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TASKLANE_INSTALLER_STAGE}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${TASKLANE_INSTALLER_STAGE}
            --strip
    COMMAND ${CMAKE_COMMAND} -D STAGE=${TASKLANE_INSTALLER_STAGE}
            -D OUTPUT=${TASKLANE_INSTALLER_FILES} -P ${CMAKE_CURRENT_LIST_DIR}/installerfiles.cmake
    COMMAND ${TASKLANE_MAKENSIS} -V2 -NOCD ${work}/tasklane.nsi
    DEPENDS tasklane tasklane-help $<TARGET_FILE:tasklane> ${work}/tasklane.nsi
            ${CMAKE_CURRENT_LIST_DIR}/installerfiles.cmake
    WORKING_DIRECTORY ${work}
    COMMENT "Making the installer ${TASKLANE_INSTALLER}"
    VERBATIM)
  add_custom_target(tasklane-installer ALL DEPENDS ${TASKLANE_INSTALLER})
endif()
