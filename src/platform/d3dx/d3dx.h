#pragma once
// The device's helper library: textures and cube textures from DDS images in
// memory, a surface saved to memory as a BMP image, and matrix helpers.
// Shader compilation joins it with the shader builder.
#include "platform/d3d9/d3d9.h"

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
