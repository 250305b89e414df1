# Suites of this area.
tasklane_test(tasklane_launcher_tests SOURCES
  unit/test_argumentsplitter.cpp
WIN32_SOURCES
  unit/test_launcher_win32.cpp
POSIX_SOURCES
  unit/test_launcher.cpp
  unit/test_launcher_desktop.cpp
  e2e/test_run_e2e.cpp
  process/xserver.cpp
  process/xwindowlook.cpp
POSIX_LIBS tasklane_x11 X11::X11
)
if(WIN32)
  add_dependencies(tasklane_launcher_tests tl_probe)
else()
  add_dependencies(tasklane_launcher_tests launch_probe run_until_killed tl_noclone3 tl_xwindow)
endif()
