#pragma once
// The names of keyboard keys by scan code, one table per language, for the
// PC input layer's control names (see pckeynames.cpp).

constexpr int kPcKeyNames = 238;            // scan codes 0 to 237
constexpr int kPcKeyNamesTranslated = 222;  // codes a translated table has

// Makes the key-name table of the engine's current language the input
// layer's: French, Spanish, German, Italian or Danish, English for every
// other language. Called once by the input layer's settings start-up,
// after the language is known.
void PcControlTextsSelect();
// The current table's name of a scan code; empty (with a warning) for a
// code outside the table.
const char* PcKeyName(int code);
// The table of a language id (English for those without one).
const char* const* PcKeyNameTable(int language);
