#pragma once
// The script pre-pass: once a level's AI scripts are loaded, every "#Word"
// in the argument texts of their action lines becomes a name literal
// (base/nameliteral.h). See scriptprepass.cpp.
#include "vx2api/vxcore/vxtypes.h"

struct AiLevel;

constexpr int SCRIPT_PREPASS_TEXT_MAX = 1024;  // a rewritten argument text, terminator included

// Rewrites the level's scripts of the AI system's level data (the AI hooks'
// level data), once a level, while a Module Manager exists; nothing without
// either.
void ScriptLiteralPrePass();
// The rewrite of one text into out (at most outSize bytes, terminator
// included); the length written, the hash bytes counted, or -1 when it does
// not fit. rawMarks counts the '@' characters the text held itself, which
// stay unless dropMarks is set.
int ScriptLiteralRewrite(const char* text, char* out, int outSize, int* rawMarks, bool dropMarks = false);
