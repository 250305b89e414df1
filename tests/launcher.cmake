# Suites of this area.
tasklane_test(tasklane_launcher_tests SOURCES
  unit/test_argumentsplitter.cpp
  unit/test_launcher.cpp
  unit/test_launcher_desktop.cpp
  e2e/test_run_e2e.cpp
)
add_dependencies(tasklane_launcher_tests launch_probe run_until_killed)
