#pragma once
// A compiled program pair of the shader cache and the rows that say where
// each runtime uniform landed in it (see shaderbuilder.cpp, shadercompile.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int SHADER_UNIFORM_COUNT = 91;
constexpr int SHADER_RECORD_COUNT = 400;

// Row kinds, from the compiler's type and class of the constant.
enum ShaderRowKind : u32 {
    SHADER_ROW_OTHER = 0,
    SHADER_ROW_SCALAR = 1,
    SHADER_ROW_VECTOR = 2,
    SHADER_ROW_MATRIX = 3,
    SHADER_ROW_SAMPLER = 4,
};
// Row stages.
constexpr u32 SHADER_STAGE_VERTEX = 1;
constexpr u32 SHADER_STAGE_FRAGMENT = 2;

struct ShaderConstantRow {
    s32 reg;             // first register, or the sampler number; -1 unused
    u32 registerCount;
    u32 elements;
    u32 kind;            // ShaderRowKind
    u32 stage;           // SHADER_STAGE_VERTEX or SHADER_STAGE_FRAGMENT
    ShaderConstantRow* next;  // the record's upload list, by register
};

// Pass flags of a record.
constexpr u32 SHADER_RECORD_COLOUR_PASS = 1u << 0;
constexpr u32 SHADER_RECORD_NORMAL_TARGET = 1u << 1;
constexpr u32 SHADER_RECORD_GLOW = 1u << 2;
constexpr u32 SHADER_RECORD_DEPTH_TARGET = 1u << 3;

struct ShaderRecord {
    s32 handle;          // own index; -1 while it holds no program
    s32 refCount;
    u32 key;
    D3d9VertexShader* vertexShader;
    D3d9PixelShader* pixelShader;
    ShaderConstantRow rows[SHADER_UNIFORM_COUNT];
    ShaderConstantRow* uploadList;
    s32 level;
    D3d9VertexDeclaration* vertexDeclaration;  // counted reference, or null
    u32 passFlags;
};
