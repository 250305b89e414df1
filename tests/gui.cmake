# Suites of this area: the windows on Qt's offscreen platform, and the program on an X server.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

tasklane_test(tasklane_gui_tests SOURCES
  gui/guitestmain.cpp
  gui/guitestenv.cpp
  gui/test_browsebuttons.cpp
  gui/test_desktopcommands.cpp
  gui/test_documentlife.cpp
  gui/test_fieldbytes.cpp
  gui/test_mainform.cpp
  gui/test_okform.cpp
  gui/test_previewform.cpp
  gui/test_historyform.cpp
  gui/test_progressform.cpp
  gui/test_qtmessages.cpp
  gui/test_qtpump.cpp
  gui/test_smallwindows.cpp
  gui/test_toolbarglyphs.cpp
  gui/test_undo.cpp
  LIBS tasklane_gui Qt6::Test
)
# The desktop-command tests open pages in launch_probe, the private default browser.
add_dependencies(tasklane_gui_tests launch_probe)
target_compile_definitions(tasklane_gui_tests PRIVATE
  TASKLANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")

find_package(X11 REQUIRED)
# Windows whose looks depend on real fonts and a window manager, in-process on Xvfb with openbox.
tasklane_test(tasklane_gui_wm_tests SOURCES
  gui/guitestwmmain.cpp
  gui/guitestenv.cpp
  gui/test_panel_wm.cpp
  process/xserver.cpp
  LIBS tasklane_gui Qt6::Test X11::X11
)
target_compile_definitions(tasklane_gui_wm_tests PRIVATE
  TASKLANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")

tasklane_test(tasklane_gui_e2e_tests SOURCES
  gui/test_executedisplay.cpp
  gui/test_moduleimports.cpp
  process/xserver.cpp
  LIBS X11::X11
)
target_compile_definitions(tasklane_gui_e2e_tests PRIVATE
  TASKLANE_WINDOWS_MODULE="$<TARGET_FILE:tasklane-windows>"
  TASKLANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(tasklane_gui_e2e_tests tasklane-windows)

# The editor driven like a user on an X server with a window manager: keys, a drag from another
# program, screenshots of each step.
tasklane_test(tasklane_editor_e2e_tests SOURCES
  gui/test_editor_e2e.cpp
  process/xserver.cpp
  LIBS X11::X11
)
target_compile_definitions(tasklane_editor_e2e_tests PRIVATE
  TASKLANE_WINDOWS_MODULE="$<TARGET_FILE:tasklane-windows>"
  TASKLANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(tasklane_editor_e2e_tests tasklane-windows tl_dragsource)

# The program where the environment names a display it cannot use: headless runs, and the
# display that works where one does.
tasklane_test(tasklane_display_e2e_tests SOURCES
  gui/test_unusabledisplay.cpp
  process/xserver.cpp
  LIBS X11::X11
)
target_compile_definitions(tasklane_display_e2e_tests PRIVATE
  TASKLANE_WINDOWS_MODULE="$<TARGET_FILE:tasklane-windows>")
add_dependencies(tasklane_display_e2e_tests tasklane-windows)

# The notice of a failed run nobody saw: a session bus and a notification service of the test's
# own, and an X server for the history window the notice's action opens.
tasklane_test(tasklane_notice_e2e_tests SOURCES
  gui/test_failurenotice.cpp
  process/xserver.cpp
  LIBS X11::X11
)
target_compile_definitions(tasklane_notice_e2e_tests PRIVATE
  TASKLANE_WINDOWS_MODULE="$<TARGET_FILE:tasklane-windows>"
  TASKLANE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(tasklane_notice_e2e_tests tasklane-windows tl_notifylistener)
