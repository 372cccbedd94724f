"""Stand-in brain for Noravel: plays the scripted Demo provider (vendor "fake")."""

VERSION = "0.2.0"
