# Suites of the settings store, placeholders and utilities.
tasklane_test(tasklane_settings_tests SOURCES
  unit/test_settings.cpp
  unit/test_placeholders.cpp
  unit/test_utilities.cpp
POSIX_SOURCES
  unit/test_atomicreplace.cpp
)
