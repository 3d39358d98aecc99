"""Generators for Vexatune's resources (art, sounds, fonts, particles, score files, texts)."""
