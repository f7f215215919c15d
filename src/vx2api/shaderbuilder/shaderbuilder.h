#pragma once
// The shader builder: shader build keys and the cache of compiled programs
// (see shaderbuilder.cpp).
#include "vx2api/shaderbuilder/shaderdesc.h"
#include "vx2api/shaderbuilder/shaderpreproc.h"
#include "vx2api/shaderbuilder/shaderrecord.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 SHADER_OPTIONS_SIZE = 148;
constexpr u32 SHADER_TEXT_CAPACITY = 65536;
constexpr u32 SHADER_SIGNATURE_SIZE = 8;
// The library, found through the file layer, and where includes are looked for.
constexpr const char* SHADER_LIBRARY_FILE = "shaders\\vx2shaderlib.hlsl";
constexpr const char* SHADER_INCLUDE_PATH_DEFAULT = "./shaders;../vx2api/shaderBuilder";
constexpr s32 SHADER_TEXCOORD_REGISTERS = 8;
constexpr s32 SHADER_COLOUR_REGISTERS = 2;
constexpr s32 SHADER_SKIN_MATRICES = 8;
constexpr s32 SHADER_BLEND_SHAPES = 8;

typedef u32 ShaderKey;

// Everything a request's program text depends on; the key covers exactly
// these bytes.
struct ShaderOptions {
    u8 bytes[SHADER_OPTIONS_SIZE];
};
static_assert(sizeof(ShaderOptions) == 148, "option block");

class ShaderBuilder {
public:
    ShaderBuilder();
    virtual ~ShaderBuilder();
    // Fills a record for a request; the base builder builds nothing.
    virtual bool Build(VxMaterialAttributes* attributes, const VxMaterial* material, u32 passFlags,
                       ShaderRecord* record, s32 index);
    // Strips what the shader level cannot draw; nothing in the base builder.
    virtual void AdjustAttributes(VxMaterialAttributes* attributes);

    ShaderRecord records[SHADER_RECORD_COUNT];
    s32 lastReplaced;
    ShaderRecord* current;
    ShaderPreprocessor* preprocessor;
    ShaderTextBuffer vertexText;
    ShaderTextBuffer fragmentText;
    u8 signature[SHADER_SIGNATURE_SIZE];  // of the library text
    s32 level;
    u32 restricted;
    // statistics
    u32 hits;
    u32 misses;
    u32 failures;  // builds whose compile failed
    u32 refusals;  // requests with no free record
};

// The platform builder: generates and compiles.
class ShaderBuilderPc : public ShaderBuilder {
public:
    bool Build(VxMaterialAttributes* attributes, const VxMaterial* material, u32 passFlags, ShaderRecord* record,
               s32 index) override;
    void AdjustAttributes(VxMaterialAttributes* attributes) override;
};

extern ShaderBuilder* g_shaderBuilder;

// Bytes ShaderBuilderCreate takes from its cursor.
u32 ShaderBuilderMemorySize();
// Constructs the builder and its preprocessor in [*cursor, end) at the
// shader level of the device layer, loads the library through the file
// layer and registers the renderer's hooks. Null (with a warning) when the
// memory is short or the library cannot be read or parsed.
ShaderBuilder* ShaderBuilderCreate(u8** cursor, u8* end, u32 restrictedFeatures = 0);
// The same over a library text the caller holds (tests, tools).
ShaderBuilder* ShaderBuilderCreateFromText(u8** cursor, u8* end, const char* library, s32 length, s32 level,
                                           u32 restrictedFeatures);
// Destroys the builder (its programs released, its buffers freed).
void ShaderBuilderDestroy();

ShaderRecord* ShaderFindOrBuild(VxMaterialAttributes* attributes, const VxMaterial* material);
ShaderRecord* ShaderFindOrBuildPass(VxMaterialAttributes* attributes, const VxMaterial* material, u32 passFlags);
ShaderRecord* ShaderRecordFromHandle(s32 handle);
void ShaderReleaseRef(ShaderRecord* record);
void ShaderBind(ShaderRecord* record);
ShaderRecord* ShaderCurrent();
void ShaderSetCurrent(ShaderRecord* record);
void ShaderRecordRelease(ShaderRecord* record);
void ShaderReleaseAll();

// Keys.
void ShaderOptionsBuild(const ShaderDesc* desc, const u8* signature, ShaderOptions* options);
ShaderKey ShaderKeyFromOptions(const ShaderOptions* options);
u32 ShaderVertexFeatures(const ShaderDesc* desc);
u16 ShaderCrc16(const u8* bytes, u32 count, bool backwards);

// The material update's part: releases the material's old programs and
// takes new ones for its attribute block (the handles go into it).
void ShaderMaterialBuild(VxMaterial* material);
// The material's references given back and its handles cleared.
void ShaderMaterialRelease(VxMaterial* material);
