#pragma once
// Compiling a generated program pair into a cache record (shadercompile.cpp).
#include "vx2api/shaderbuilder/shaderrecord.h"

// The profiles a shader level compiles to.
const char* ShaderVertexProfile(s32 level);
const char* ShaderPixelProfile(s32 level);

// Fills the record: both programs compiled and created, the rows set from
// their constant tables. False, with the compiler's text logged as a
// warning and the record left without programs, when either program fails
// to compile or to be created. A null fragment text builds a vertex program
// alone.
bool ShaderCompile(ShaderRecord* record, u32 key, s32 handle, const char* vertexText, u32 vertexLength,
                   const char* fragmentText, u32 fragmentLength, s32 level);
// Compiles made since start-up (successful or not).
u32 ShaderCompileCount();
// A new library: compile faults name it (null: the text given) and each fault
// is said once again, however many programs it breaks.
void ShaderCompileNewLibrary(const char* name);
