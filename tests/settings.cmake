# Suites of the settings store, placeholders and utilities.
