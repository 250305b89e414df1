# Suites of the copy engine.
tasklane_test(tasklane_copy_tests POSIX_SOURCES
  copy/test_filecopy.cpp
  copy/test_foldercopy.cpp
  copy/test_copyengine.cpp
  copy/test_copy_e2e.cpp
WIN32_SOURCES
  copy/test_win32copy.cpp
)
