#pragma once
// Readers of the value that follows a key in a mission argument text. For a
// keyed value the caller passes the text after the five-character literal.
#include "vx2api/vxcore/vxtypes.h"

struct VuVec;

constexpr int MISSION_ARG_SKIP = 16;  // separators skipped before a value

// Up to 16 leading blanks, '=' or ',' skipped; the word "max" (any case)
// gives 3.4028235e38, anything else the number VxAtoF reads (0.0 for none).
void ArgReadFloatOrMax(const char* text, f32* out);
// As ArgReadFloatOrMax without the word "max"; returns where the number
// ends (the next blank or ',' within 16 characters), so that numbers can be
// read one after another.
const char* ArgReadFloatList(const char* text, f32* out);
// ArgReadFloatOrMax's number as a value (0.0 for none).
f32 ArgFloat(const char* text);
// x, y, z read one after the other, w = 1.0; missing numbers stay 0.
void ArgReadVector(const char* text, VuVec* out);
// False when the key is given and not found (case-blind); otherwise the
// number after the key and up to 16 blanks or '='.
bool ArgFindFloat(const char* text, const char* key, f32* out);
// out = empty; false when the key is null or not found; otherwise the text
// after the key and up to 16 blanks or '=', at most size - 1 characters.
bool ArgFindString(const char* text, const char* key, char* out, int size);
// The text after up to 16 leading blanks or '=', cut to size - 2 characters
// and terminated; an empty text for a null one. size below 2 writes nothing.
void ArgCopyString(const char* text, char* out, int size);
// The value after a five-character literal: the text past the literal; a
// plain text is its own value, a null one gives an empty text.
const char* ArgValueAfterLiteral(const char* text);
