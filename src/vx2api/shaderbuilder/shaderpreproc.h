#pragma once
// The shader library preprocessor: parses the HLSL library once and, per
// request, writes the vertex and the fragment program (see shaderpreproc.cpp).
#include "vx2api/shaderbuilder/shaderdesc.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int SHADER_MAX_DEFINES = 300;
constexpr int SHADER_DEFINE_SLOTS = 1024;  // the define table's name index: a power of two past 3 x 300
constexpr int SHADER_MAX_DECLARATIONS = 200;
constexpr u32 SHADER_STRING_AREA = 12288;
constexpr int SHADER_MAX_NESTING = 100;
constexpr u32 SHADER_PARSE_ARENA = 204800;
constexpr u32 SHADER_LIBRARY_BUFFER = 174080;
constexpr u32 SHADER_LIBRARY_HEADROOM = 20480;
constexpr int SHADER_INCLUDE_PATH = 260;
constexpr int SHADER_MAX_INCLUDES = 16;
constexpr u32 SHADER_INCLUDE_BUDGET = 4 * SHADER_LIBRARY_BUFFER;  // include text one parse expands
constexpr int SHADER_USE_NAME = 256;
constexpr int SHADER_VARYING_SLOTS = 16;
constexpr int SHADER_VARYING_FIRST_SLOTS = 8;
constexpr int SHADER_VARYING_EARLY = 11;  // placed varyings that still take empty slots

// Declaration kinds: a category in the low byte and stage bits.
constexpr u32 SHADER_DECL_VS_LOCAL = 2;
constexpr u32 SHADER_DECL_FS_LOCAL = 4;
constexpr u32 SHADER_DECL_VARYING = 8;
constexpr u32 SHADER_DECL_ATTRIBUTE = 16;
constexpr u32 SHADER_DECL_UNIFORM = 32;
constexpr u32 SHADER_DECL_FRAGMENT = 4096;
constexpr u32 SHADER_DECL_VERTEX = 8192;
constexpr u32 SHADER_DECL_SHARED = 16384;
constexpr u32 SHADER_DECL_CATEGORY = 0xFF;

// Type codes.
enum ShaderTypeCode : u32 {
    SHADER_TYPE_NONE = 0,
    SHADER_TYPE_FLOAT = 1,
    SHADER_TYPE_FLOAT1 = 2,
    SHADER_TYPE_FLOAT2 = 3,
    SHADER_TYPE_FLOAT3 = 4,
    SHADER_TYPE_FLOAT4 = 5,
    SHADER_TYPE_FLOAT3X3 = 6,
    SHADER_TYPE_FLOAT4X4 = 7,
    SHADER_TYPE_HALF = 8,
    SHADER_TYPE_HALF1 = 9,
    SHADER_TYPE_HALF2 = 10,
    SHADER_TYPE_HALF3 = 11,
    SHADER_TYPE_HALF4 = 12,
    SHADER_TYPE_HALF3X3 = 13,
    SHADER_TYPE_HALF4X4 = 14,
    SHADER_TYPE_BOOL = 15,
    SHADER_TYPE_INT = 16,
    SHADER_TYPE_SAMPLER1D = 17,
    SHADER_TYPE_SAMPLER2D = 18,
    SHADER_TYPE_SAMPLER3D = 19,
    SHADER_TYPE_SAMPLERCUBE = 20,
    SHADER_TYPE_HOOK = 21,
};

// Semantic codes (0: a named semantic, printed as written).
enum ShaderSemanticCode : u32 {
    SHADER_SEM_NAMED = 0,
    SHADER_SEM_DEFAULT = 1,
    SHADER_SEM_POSITION = 2,
    SHADER_SEM_POSITION1 = 3,
    SHADER_SEM_VPOS = 4,
    SHADER_SEM_NORMAL = 5,
    SHADER_SEM_TANGENT = 6,
    SHADER_SEM_BINORMAL = 7,
    SHADER_SEM_TANGENT1 = 8,
    SHADER_SEM_COLORX = 9,
    SHADER_SEM_COLOR0 = 10,
    SHADER_SEM_COLOR1 = 11,
    SHADER_SEM_FOG = 12,
    SHADER_SEM_TEXCOORDX = 13,
    SHADER_SEM_TEXCOORD0 = 14,  // .. 21 for TEXCOORD7
    SHADER_SEM_BLENDINDICES0 = 22,
    SHADER_SEM_BLENDWEIGHT0 = 23,
    SHADER_SEM_INDEX = 24,
};

// A growable text: the builder's two program buffers.
struct ShaderTextBuffer {
    char* data;
    u32 length;
    u32 capacity;
    u32 owns;
};
void ShaderTextInit(ShaderTextBuffer* buffer, u32 capacity);
void ShaderTextFree(ShaderTextBuffer* buffer);
void ShaderTextReset(ShaderTextBuffer* buffer);
void ShaderTextAppend(ShaderTextBuffer* buffer, const char* text, u32 length);
void ShaderTextPuts(ShaderTextBuffer* buffer, const char* text);

struct ShaderDefine {
    const char* name;
    const char* value;  // null: no value
    u32 emit;
    u32 slot;  // its slot in the table's name index
};

struct ShaderDeclaration {
    u32 kind;
    u32 type;
    s32 arraySize;  // -1 none, -2 unsized
    const char* name;
    u32 semantic;
    const char* semanticName;
    s32 vertexRegister;
    s32 fragmentRegister;
    s32 useCount;
};

struct ShaderDefineTable {
    ShaderDefine defines[SHADER_MAX_DEFINES];
    int defineCount;
    // The defines by name, open addressing: a slot holds a define's index + 1.
    // A slot is taken only while it names a define below defineCount that
    // names the slot back, so setting defineCount back to 0 empties the
    // index as well.
    u16 defineSlots[SHADER_DEFINE_SLOTS];
    char defineStrings[SHADER_STRING_AREA];
    u32 defineStringsUsed;
    ShaderDeclaration* declarations[SHADER_MAX_DECLARATIONS];  // by falling component count
    ShaderDeclaration declarationStore[SHADER_MAX_DECLARATIONS];
    int declarationCount;
    char declarationStrings[SHADER_STRING_AREA];
    u32 declarationStringsUsed;
    u32 printShared;
    u32 printSemantic;
    u32 printAllShared;
    const char* registerFormat;
    s32 level;
    s32 stage;  // 0 vertex, 1 fragment
    s32 texcoordLimit;
    s32 colourLimit;
    s32 skinMatrixSize;
    s32 blendShapesSize;
    char useName[SHADER_USE_NAME];
    ShaderTextBuffer* out;
    u32 overflowed;  // a table or area was full at least once this build
};

// Entries the define generation and tests use.
// False (with a warning) when the table or the string area is full, or
// when a name or value does not fit.
bool ShaderDefineSet(ShaderDefineTable* table, const char* name, const char* value, u32 emit);
const ShaderDefine* ShaderDefineFind(const ShaderDefineTable* table, const char* name);
const ShaderDeclaration* ShaderDeclarationFind(const ShaderDefineTable* table, const char* name, u32 category);

struct ShaderStatement;

class ShaderPreprocessor {
public:
    ShaderPreprocessor();
    virtual ~ShaderPreprocessor();
    virtual void SetIncludePath(const char* path);
    virtual void SetDebugFolder(const char* folder);
    virtual void SetLevelAndLimits(s32 level, s32 texcoordRegisters, s32 colourRegisters, s32 skinMatrices,
                                   s32 blendShapes);
    virtual void SetRestrictedFeatures(u32 restricted);
    // Both texts end with a zero byte (not counted in length). False when
    // no library is set.
    virtual bool Generate(const ShaderDesc* desc, ShaderTextBuffer* vertexText, ShaderTextBuffer* fragmentText);
    // The define set of a request (shaderdefines.cpp).
    virtual void GenerateDefines(const ShaderDesc* desc);

    // Copies and parses the library; length below 0: up to the first zero
    // byte. False (with a warning) when it does not fit or cannot be parsed.
    bool SetLibraryText(const char* text, s32 length);

    // Memory the preprocessor's arenas take from the caller, and where.
    static u32 ArenaBytes();
    void SetArenas(u8* block);

    ShaderDefineTable table;
    s32 level;
    u32 restricted;
    u32 vendorId;  // the display adapter's vendor (vertex fetch needs 0x10DE)

private:
    struct Include {
        char name[SHADER_INCLUDE_PATH];
        char* text;
        u32 length;
    };
    char includePath_[SHADER_INCLUDE_PATH];
    char debugFolder_[SHADER_INCLUDE_PATH];
    u8* arena_;          // statements, SHADER_PARSE_ARENA bytes
    u32 arenaUsed_;
    char* library_;      // SHADER_LIBRARY_BUFFER bytes
    ShaderStatement* list_;
    Include includes_[SHADER_MAX_INCLUDES];
    int includeCount_;
    bool parseFailed_;
    bool showDefine_ = true;

    void* Alloc(u32 bytes);
    bool Parse(char* text, u32 length, int depth);
    const Include* LoadInclude(const char* name);
    void Walk(const ShaderStatement* s, bool output);
    void PrintAnchor(u32 kind);
    void PrintVaryings();
    void PrintDeclaredUse(const ShaderDeclaration* d);
    void FreeIncludes();

    friend struct ShaderParser;
};
