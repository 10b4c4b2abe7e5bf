// Provider container: filled in by its own change.
