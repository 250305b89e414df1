tasklane_test(tasklane_core_tests SOURCES
  unit/test_textlines.cpp
  unit/test_scriptfile.cpp
  unit/test_fileoperations.cpp
  unit/test_runner.cpp
)
