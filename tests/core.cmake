tasklane_test(tasklane_core_tests SOURCES
  unit/test_textlines.cpp
  unit/test_scriptfile.cpp
  unit/test_batchrows.cpp
  unit/test_commandtable.cpp
  unit/test_wait.cpp
  unit/test_pathrules.cpp
  unit/test_terminaltext.cpp
  unit/test_filetimes.cpp
WIN32_SOURCES
  unit/test_win32layer.cpp
  unit/test_win32shell.cpp
  unit/test_win32files.cpp
POSIX_SOURCES
  unit/test_fileoperations.cpp
  unit/test_filemask.cpp
  unit/test_runner.cpp
  unit/test_helppages.cpp
  unit/test_helplinks.cpp
  unit/test_shell.cpp
  unit/test_externaltools.cpp
  unit/test_consolemessages.cpp
  unit/test_runhistory.cpp
  unit/test_failurenotice.cpp
)
target_compile_definitions(tasklane_core_tests PRIVATE TASKLANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The system's clipboard is one for all: its tests run one at a time.
tasklane_test(tasklane_win32clipboard_tests WIN32_SOURCES
  unit/test_win32clipboard.cpp
PROPERTIES RESOURCE_LOCK system_clipboard
)

tasklane_test(tasklane_commandline_tests POSIX_SOURCES
  e2e/test_commandline.cpp
  e2e/test_helpoptions.cpp
  e2e/test_statuslines.cpp
  e2e/test_stop_e2e.cpp
)
