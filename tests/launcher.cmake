# Suites of this area.
