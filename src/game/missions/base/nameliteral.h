#pragma once
// Name literals: a script word written "#Word" reaches mission code as '@'
// followed by the four bytes of the word's name hash, least significant
// first, and then whatever value followed the word (see nameliteral.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr char NAME_LITERAL_MARK = '@';
constexpr int NAME_LITERAL_SIZE = 5;  // the mark and the hash; a value starts here

// The hash a text's literal carries; 0 when the text is null or does not
// start with '@' (every caller reads 0 as "no literal").
u32 HashFromAtLiteral(const char* text);
// Writes the five bytes of the literal of hash (no terminator).
void AtLiteralWrite(char* out, u32 hash);
// A plain script word's name hash; "0x" and eight hexadecimal digits give
// that number itself (a word known only by its hash).
u32 ScriptWordHash(const char* word);
// A script word as a name hash: its literal's hash when it is one, else the
// padded name hash of the word.
u32 MissionWordHash(const char* word);
