#pragma once
// The device's helper library: textures and cube textures from DDS images in
// memory, a surface saved to memory as a BMP image, matrix helpers, and the
// shader compiler (HLSL to our byte code, d3d9shaderblob.h).
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9shaderblob.h"

constexpr D3dResult D3DXERR_INVALIDDATA = (D3dResult)0x88760B59;

// Size and level arguments that mean "as the file has it".
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;
constexpr uint32_t D3DX_FILTER_NONE = 1;

enum D3dxImageFileFormat : uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3dxImageInfo {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t mipLevels;
    D3dFormat format;
    D3dResourceType resourceType;
    D3dxImageFileFormat imageFileFormat;
};

// A block of bytes the library hands out; Release frees it.
class D3dxBuffer {
public:
    virtual void* GetBufferPointer() = 0;
    virtual uint32_t GetBufferSize() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~D3dxBuffer() = default;
};

D3dResult D3dxCreateBuffer(uint32_t size, D3dxBuffer** buffer);

// Reads the description of a DDS image, checking that every level it
// announces lies inside the size bytes given.
D3dResult D3dxGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3dxImageInfo* info);

// Size, levels and format from the file; managed pool.
D3dResult D3dxCreateTextureFromFileInMemory(D3d9Device* device, const void* data, uint32_t size,
                                            D3d9Texture** texture);
// Width, height and levels take D3DX_DEFAULT (or 0) for the file's values,
// format D3DFMT_UNKNOWN; resizing, format conversion, generated levels and
// colour keys are refused with D3DERR_NOTAVAILABLE. A default-pool texture
// must be dynamic so that it can be filled.
D3dResult D3dxCreateTextureFromFileInMemoryEx(D3d9Device* device, const void* data, uint32_t size,
                                              uint32_t width, uint32_t height, uint32_t mipLevels,
                                              uint32_t usage, D3dFormat format, D3dPool pool,
                                              uint32_t filter, uint32_t mipFilter, uint32_t colourKey,
                                              D3dxImageInfo* srcInfo, void* palette,
                                              D3d9Texture** texture);
D3dResult D3dxCreateCubeTextureFromFileInMemory(D3d9Device* device, const void* data, uint32_t size,
                                                D3d9CubeTexture** texture);

// Only BMP: 24 bits, bottom-up rows padded to four bytes. The surface must be
// lockable (system memory, or a lockable target).
D3dResult D3dxSaveSurfaceToFileInMemory(D3dxBuffer** out, D3dxImageFileFormat format,
                                        D3d9Surface* surface, const void* palette,
                                        const D3dRect* sourceRect);

// out may be a or b.
D3dMatrix* D3dxMatrixMultiply(D3dMatrix* out, const D3dMatrix* a, const D3dMatrix* b);
D3dMatrix* D3dxMatrixIdentity(D3dMatrix* out);
D3dMatrix* D3dxMatrixTranspose(D3dMatrix* out, const D3dMatrix* m);

// ---------------------------------------------------------------------------
// Shader compilation.
//
// D3dxCompileShader compiles HLSL text for one entry point. Every profile from
// vs_1_1 / ps_1_1 to vs_3_0 / ps_3_0 compiles as one modern profile; the
// version token of the result records the profile asked for. The result is
// our byte code: the constant table of the uniforms the program really uses,
// then SPIR-V. How the program meets the device:
// - Constants (float, int and bool uniforms) live in one uniform block,
//   "$Global", descriptor set 1, binding 0, laid out as the constant register
//   file: a constant at register N starts at byte N x 16. register(cN) places
//   it at N; the others take the lowest free registers, in the order they are
//   declared, the used ones first. A scalar or vector takes one register, a
//   matrix one per column (per row when row_major), an array one element
//   after the other.
// - Samplers sit in descriptor set 0 with binding = their sampler register;
//   register(sN) keeps N, the others take the lowest free numbers.
// - Outputs of a vertex program and inputs of a pixel program are matched by
//   semantic: TEXCOORDn at location n, COLORn at 16 + n, FOG at 20, any other
//   name from 24 on in declaration order. POSITION (vertex output) is the
//   clip position; POSITION and VPOS as pixel inputs are the pixel position;
//   COLORn of a pixel program is render target n and DEPTH its depth.
// - Vertex inputs take locations in declaration order; every input and
//   output carries its semantic name as a decoration, so a device binds the
//   declaration's elements by usage and index.
// Errors (a parse error, a missing entry point, an unknown profile, too many
// registers) return D3DERR_INVALIDCALL with the compiler's text in *errors.

// The compiler's version text (the libraries' versions and a digest of our
// own compiler's sources): the program cache keeps it with each program and
// uses none made by another.
const char* D3dxCompilerVersion();
// Tests: compile as if the version text were this one (null: the real one).
void D3dxCompilerVersionOverride(const char* text);
constexpr uint32_t D3DXSHADER_DEBUG = 1u << 0;
constexpr uint32_t D3DXSHADER_SKIPVALIDATION = 1u << 1;
constexpr uint32_t D3DXSHADER_SKIPOPTIMIZATION = 1u << 2;
constexpr uint32_t D3DXSHADER_PACKMATRIX_ROWMAJOR = 1u << 3;
constexpr uint32_t D3DXSHADER_PACKMATRIX_COLUMNMAJOR = 1u << 4;
constexpr uint32_t D3DXSHADER_PARTIALPRECISION = 1u << 5;
constexpr uint32_t D3DXSHADER_AVOID_FLOW_CONTROL = 1u << 9;
constexpr uint32_t D3DXSHADER_PREFER_FLOW_CONTROL = 1u << 10;

// The set and binding of the constant block, and the first location of
// varyings whose semantic has no fixed place.
constexpr uint32_t kD3dxConstantBlockSet = 1;
constexpr uint32_t kD3dxConstantBlockBinding = 0;
constexpr uint32_t kD3dxSamplerSet = 0;
constexpr uint32_t kD3dxMaxConstantRegisters = 1024;
constexpr uint32_t kD3dxMaxSamplers = 16;

struct D3dxMacro {
    const char* name;  // a list ends with a null name
    const char* definition;
};

// A handle names a constant, or one element of an array constant.
typedef const void* D3dxHandle;

struct D3dxConstantTableDesc {
    const char* creator;
    uint32_t version;  // the byte code's version token
    uint32_t constants;
};

struct D3dxConstantDesc {
    const char* name;
    D3dShaderRegisterSet registerSet;
    uint32_t registerIndex;
    uint32_t registerCount;
    D3dShaderParameterClass parameterClass;
    D3dShaderParameterType type;
    uint32_t rows;
    uint32_t columns;
    uint32_t elements;
    uint32_t structMembers;
    uint32_t bytes;
    const void* defaultValue;  // always null: defaults are not reflected
};

class D3dxConstantTable : public D3dxBuffer {
public:
    virtual D3dResult GetDesc(D3dxConstantTableDesc* desc) = 0;
    // count: in, the room in desc (at least 1); out, the descriptions written.
    virtual D3dResult GetConstantDesc(D3dxHandle constant, D3dxConstantDesc* desc, uint32_t* count) = 0;
    // parent must be null (no structures are reflected); null when index is
    // out of range.
    virtual D3dxHandle GetConstant(D3dxHandle parent, uint32_t index) = 0;
    // "name" or "name[i]" for one element of an array; null when absent.
    virtual D3dxHandle GetConstantByName(D3dxHandle parent, const char* name) = 0;
    virtual D3dxHandle GetConstantElement(D3dxHandle constant, uint32_t index) = 0;
};

// length counts the bytes of text; macros and table may be null.
D3dResult D3dxCompileShader(const char* text, uint32_t length, const D3dxMacro* macros,
                            const char* entryPoint, const char* profile, uint32_t flags,
                            D3dxBuffer** shader, D3dxBuffer** errors, D3dxConstantTable** table);

// The constant table of a byte code that D3dShaderBlobRead accepts.
D3dResult D3dxGetShaderConstantTable(const uint32_t* function, uint32_t sizeBytes,
                                     D3dxConstantTable** table);

// The version token a profile name compiles to ("vs_2_a" gives 0xFFFE0201),
// or 0 for a name that is no profile.
uint32_t D3dxProfileVersionToken(const char* profile);
