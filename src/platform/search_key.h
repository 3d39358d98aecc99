// The form in which names are compared when the player searches for them: the music library
// indexes titles, artists and albums in it and turns every keyword into it, and the game finds its
// built-in songs by name through it, so both match alike.
#pragma once

#include <string>
#include <string_view>

namespace vexatune {

/// `text` in canonical form (NFC), with Unicode full case folding ("Straße" and "STRASSE" both
/// give "strasse") and without the accents of the shared combining marks ("Café", composed or
/// with a combining acute, gives "cafe"; "Zoë" gives "zoe"). Marks that make letters of their own script
/// stay: the kana voicing marks, Indic vowel signs, Hebrew points. Two texts a player would call
/// the same name have the same key, and a keyword is found in a name when its key is a substring
/// of the name's key. Ill-formed UTF-8 counts as U+FFFD.
std::string searchKey(std::string_view text);

}  // namespace vexatune
