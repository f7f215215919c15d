#pragma once
// Readers of the value that follows a key in a mission argument text. For a
// keyed value the caller passes the text after the five-character literal.
#include "vx2api/vxcore/vxtypes.h"

constexpr int MISSION_ARG_SKIP = 16;  // separators skipped before a value

// Up to 16 leading blanks, '=' or ',' skipped; the word "max" (any case)
// gives 3.4028235e38, anything else the number VxAtoF reads (0.0 for none).
void ArgReadFloatOrMax(const char* text, f32* out);
