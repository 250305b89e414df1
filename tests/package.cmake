# The installation and the Debian package, checked with the desktop's and Debian's own tools. The
# package is made once, by the test that the others need. Left out of the sanitizer build, which
# checks the code, not its packaging.
if(NOT TASKLANE_SANITIZE)
  set(package_dir ${CMAKE_BINARY_DIR}/package)
  add_test(NAME tasklane_package_build
           COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
                   -B ${package_dir})
  set_tests_properties(tasklane_package_build PROPERTIES FIXTURES_SETUP tasklane_deb TIMEOUT 300)

  find_package(X11 REQUIRED)
  tasklane_test(tasklane_package_tests
    SOURCES package/test_package.cpp process/xserver.cpp
    LIBS X11::X11
    PROPERTIES FIXTURES_REQUIRED tasklane_deb)
  target_compile_definitions(tasklane_package_tests PRIVATE
    TASKLANE_PACKAGE_DIR="${package_dir}"
    TASKLANE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    CMAKE_COMMAND="${CMAKE_COMMAND}")
  add_dependencies(tasklane_package_tests tasklane-windows tasklane-clipboard tasklane-windowstate
                   tasklane-data)
endif()
