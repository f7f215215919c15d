#pragma once
// A localised text used as the format of a number display ("%d/%d",
// "%.0f%%"): the texts come from data, so only number conversions are
// filled in and any other conversion is copied as it stands.
#include "vx2api/vxcore/vxtypes.h"

// Writes the format with each number conversion (d i u x X o c as integers,
// f F e E g G as floats, with their flags, width and precision) taking the
// next value in order, 0 when the values have run out; "%%" is one '%'.
// A width or precision given as '*' and any other conversion (s, n, p and
// the rest) are copied unformatted. out is always terminated; a null format
// gives an empty text.
void MissionFormatNumbers(char* out, int size, const char* format, const f64* values, int count);
