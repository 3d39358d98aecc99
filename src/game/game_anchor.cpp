// Keeps the game library non-empty while it has no other sources.
