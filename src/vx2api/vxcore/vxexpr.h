#pragma once
// Expression evaluators for number words of data files and for other modules:
// a float form with an optional name resolver and an integer form with C-like
// operators. Both stop at a semicolon, the end of the text or any character
// they do not know.
#include "vx2api/vxcore/vxtypes.h"

// Called for each name in an expression; sets the value through whichever
// pointer is given (the float evaluator passes floatValue, intValue null).
typedef void (*VxExprResolver)(const char* name, f32* floatValue, s32* intValue);

// Names longer than this are cut; nesting deeper than this counts as 0.
constexpr int VX_EXPR_NAME_MAX = 63;
constexpr int VX_EXPR_DEPTH_MAX = 256;

f32 VxExprEvalFloat(const char* text);
f32 VxExprEvalFloatSym(const char* text, VxExprResolver resolver);
s32 VxExprEvalInt(const char* text);
