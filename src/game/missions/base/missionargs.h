#pragma once
// Readers of the value that follows a key in a mission argument text. For a
// keyed value the caller passes the text after the five-character literal.
#include "vx2api/vxcore/vxtypes.h"

constexpr int MISSION_ARG_SKIP = 16;  // separators skipped before a value

// Up to 16 leading blanks, '=' or ',' skipped; the word "max" (any case)
// gives 3.4028235e38, anything else the number VxAtoF reads (0.0 for none).
void ArgReadFloatOrMax(const char* text, f32* out);
// The text after up to 16 leading blanks or '=', cut to size - 2 characters
// and terminated; an empty text for a null one. size below 2 writes nothing.
void ArgCopyString(const char* text, char* out, int size);
// The value after a five-character literal: the text past the literal; a
// plain text is its own value, a null one gives an empty text.
const char* ArgValueAfterLiteral(const char* text);
