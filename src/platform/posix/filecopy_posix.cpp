// Filled in by the unit that needs it.
