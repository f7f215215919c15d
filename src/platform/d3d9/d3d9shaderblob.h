#pragma once
// Shader byte code as this code base has it: what the shader-compile call of
// the helper library returns and what CreateVertexShader / CreatePixelShader
// take. It keeps the outer shape of the classic token stream (a version token
// first, the end token last) so that callers which check those two words keep
// working, and carries between them our own header, the constant table that
// the compile call reflects, and the SPIR-V words of the program.
//
//   word 0              version token: 0xFFFE0000 | version (vertex),
//                       0xFFFF0000 | version (pixel); version = major << 8 | minor
//   D3dShaderBlobHeader (starts with the version token; 32 bytes)
//   constant records    constantCount x D3dShaderConstantRecord (20 bytes each)
//   string area         NUL-terminated names, stringSize bytes, padded to 4
//   SPIR-V              spirvWords words
//   last word           D3DSHADER_END_TOKEN
//
// All offsets count bytes from the first word. The reader checks every count,
// offset and name against the size it is given before anything is used, so a
// blob from a file or a cache cannot make a device read outside it.
#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9types.h"

constexpr uint32_t kD3dShaderBlobMagic = 0x42534D42u;  // "BMSB"
constexpr uint32_t kD3dShaderBlobMaxConstants = 1024;
constexpr uint32_t kD3dShaderBlobMaxName = 256;  // bytes of a name with its terminator

// Register sets, parameter classes and types of the constant table. The
// numbers are those the helper library's constant descriptions use.
enum D3dShaderRegisterSet : uint16_t {
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};
enum D3dShaderParameterClass : uint16_t {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};
enum D3dShaderParameterType : uint16_t {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
};

struct D3dShaderBlobHeader {
    uint32_t versionToken;
    uint32_t magic;
    uint32_t constantCount;
    uint32_t constantOffset;
    uint32_t stringOffset;
    uint32_t stringSize;
    uint32_t spirvOffset;
    uint32_t spirvWords;
};
static_assert(sizeof(D3dShaderBlobHeader) == 32);

struct D3dShaderConstantRecord {
    uint32_t nameOffset;  // into the string area
    uint16_t registerSet;
    uint16_t registerIndex;
    uint16_t registerCount;
    uint16_t parameterClass;
    uint16_t parameterType;
    uint16_t rows;
    uint16_t columns;
    uint16_t elements;
};
static_assert(sizeof(D3dShaderConstantRecord) == 20);

// A checked blob: pointers into the caller's words, valid while they are.
struct D3dShaderBlobView {
    bool vertex;
    uint32_t version;  // major << 8 | minor
    uint32_t constantCount;
    const D3dShaderConstantRecord* constants;
    const char* strings;
    uint32_t stringSize;
    const uint32_t* spirv;
    uint32_t spirvWords;
};

// True when sizeBytes of words hold a well-formed blob; fills view. Checks the
// version token, the magic, every offset and count, that each name ends inside
// the string area within kD3dShaderBlobMaxName bytes, that the SPIR-V starts
// with its magic word, and the end token.
bool D3dShaderBlobRead(const uint32_t* words, uint32_t sizeBytes, D3dShaderBlobView* view);
// The name of constant i of a checked view.
const char* D3dShaderBlobConstantName(const D3dShaderBlobView* view, uint32_t i);
// The constant of a checked view whose name matches exactly, or null.
const D3dShaderConstantRecord* D3dShaderBlobFindConstant(const D3dShaderBlobView* view,
                                                         const char* name);

// One constant for the writer: its name and its record (nameOffset is ignored).
struct D3dShaderBlobConstant {
    const char* name;
    D3dShaderConstantRecord record;
};
// Builds a blob into out (words). False, with out cleared, when a name is
// empty or too long, when there are too many constants or when the SPIR-V
// is empty.
bool D3dShaderBlobWrite(bool vertex, uint32_t version, const D3dShaderBlobConstant* constants,
                        uint32_t constantCount, const uint32_t* spirv, uint32_t spirvWords,
                        std::vector<uint32_t>* out);
