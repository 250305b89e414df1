# Suites of this area: process list, "Kill Process", "End Process" on real X servers, clipboard,
# window state of started programs, and the preview of a batch against what its run does.
tasklane_test(tasklane_process_tests SOURCES
  unit/test_previewtext.cpp
WIN32_SOURCES
  process/test_processes_win32.cpp
POSIX_SOURCES
  process/test_preview.cpp
  process/xserver.cpp
  process/test_processkill.cpp
  process/test_endprocess.cpp
  process/scriptrun.cpp
  process/test_clipboard.cpp
  process/test_processitems_e2e.cpp
  process/xwindowlook.cpp
  process/test_windowstate_e2e.cpp
  process/test_waylandclipboard.cpp
POSIX_LIBS tasklane_x11 X11::X11
)
if(WIN32)
  add_dependencies(tasklane_process_tests tl_probe tl_window)
else()
  add_dependencies(tasklane_process_tests tl_waiter tl_xwindow tasklane-clipboard
                   tasklane-windowstate launch_probe)
endif()
