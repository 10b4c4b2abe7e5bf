// Path router: filled in by its own change.
