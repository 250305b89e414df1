# The Windows packages under Wine: the zip unpacked and its program run (checked from the build
# machine), and the installer's silent install, run and uninstall (a suite run under Wine).
set(zip_dir ${CMAKE_BINARY_DIR}/package)
add_test(NAME tasklane_windows_zip_build
         COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                 -B ${zip_dir})
set_tests_properties(tasklane_windows_zip_build PROPERTIES FIXTURES_SETUP tasklane_zip
                                                           TIMEOUT 300)
add_test(NAME tasklane_windows_zip_run
         COMMAND ${CMAKE_COMMAND} -D ZIP=${zip_dir}/${TASKLANE_ZIP_NAME}.zip
                 -D WORK=${CMAKE_BINARY_DIR}/zip-test -D TOP=${TASKLANE_ZIP_NAME}
                 -D WINE=${CMAKE_CROSSCOMPILING_EMULATOR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/package/windowszip.cmake)
set_tests_properties(tasklane_windows_zip_run PROPERTIES FIXTURES_REQUIRED tasklane_zip
                                                         TIMEOUT 300)
if(TARGET tasklane-installer)
  tasklane_test(tasklane_installer_tests WIN32_SOURCES package/test_installer.cpp)
  add_dependencies(tasklane_installer_tests tasklane-installer)
  target_compile_definitions(tasklane_installer_tests PRIVATE
    TASKLANE_INSTALLER_NAME="${TASKLANE_INSTALLER_NAME}")
endif()
