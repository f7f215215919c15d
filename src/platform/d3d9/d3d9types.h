/*
 * Gives the rendering code one shared vocabulary for talking to a Direct3D 9 style device: result
 * codes, resource formats and flags, state ids with their values, and plain records passed by
 * pointer or value. State travels as pairs of 32-bit numbers, an id from one enum and a value from
 * another, while the records describe resources, display modes, vertex layouts and device limits.
 * Nothing here holds state or calls a device; the few functions are pure arithmetic. Enums have
 * fixed underlying types, so a field of such a type has a known width inside a record.
 */
#pragma once
// Constants and records of the device interface. The numbers are the ones
// stored data and shader tables use (texture formats, render-state ids, blend
// and compare values), so they must not be renumbered.
#include <cstdint>

typedef int32_t D3dResult;

// Error codes have the top bit set, so the cast to a signed 32-bit type makes them negative.
// D3dFailed relies on that sign.
constexpr D3dResult D3D_OK = 0;
constexpr D3dResult D3DERR_OUTOFVIDEOMEMORY = (D3dResult)0x8876017C;
constexpr D3dResult D3DERR_WASSTILLDRAWING = (D3dResult)0x8876021C;
constexpr D3dResult D3DERR_DRIVERINTERNALERROR = (D3dResult)0x88760827;
constexpr D3dResult D3DERR_NOTFOUND = (D3dResult)0x88760866;
constexpr D3dResult D3DERR_MOREDATA = (D3dResult)0x88760867;
// In Direct3D 9 a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that it can be
// now. Recovery code has to tell the two apart and wait on the first.
constexpr D3dResult D3DERR_DEVICELOST = (D3dResult)0x88760868;
constexpr D3dResult D3DERR_DEVICENOTRESET = (D3dResult)0x88760869;
constexpr D3dResult D3DERR_NOTAVAILABLE = (D3dResult)0x8876086A;
constexpr D3dResult D3DERR_INVALIDCALL = (D3dResult)0x8876086C;
constexpr D3dResult D3D_E_OUTOFMEMORY = (D3dResult)0x8007000E;

// Tests only the sign, so a positive code counts as success just as D3D_OK does. Comparing with
// D3D_OK instead would turn such codes into failures.
inline bool D3dFailed(D3dResult r) { return r < 0; }

constexpr uint32_t D3D_SDK_VERSION = 32;

// Packs four characters with the first in the lowest byte, so on a little-endian machine the
// number reads as the text in memory. 'D','X','T','1' gives 0x31545844. Each char goes through
// uint8_t first; a negative char widened directly would fill the higher bytes with ones.
constexpr uint32_t D3dFourCC(char a, char b, char c, char d) {
    return (uint32_t)(uint8_t)a | ((uint32_t)(uint8_t)b << 8) | ((uint32_t)(uint8_t)c << 16) |
           ((uint32_t)(uint8_t)d << 24);
}

// Channel names run from the highest bits to the lowest, so A8R8G8B8 lies in little-endian memory
// as blue, green, red, alpha. Swapping it with A8B8G8R8 exchanges red and blue. Small numbers and
// four-character codes share this one 32-bit space, so the values are too sparse to index a table
// directly.
enum D3dFormat : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_V8U8 = 60,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_V16U16 = 64,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_L16 = 81,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_D24FS8 = 83,
    // These three describe buffer contents, not pixels; they appear in D3dBufferDesc.
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    // The DXT formats store blocks of 4x4 pixels: 8 bytes a block for DXT1, 16 for the others.
    // Size arithmetic must round up to whole blocks, so a 1x1 DXT1 level still takes 8 bytes.
    D3DFMT_DXT1 = D3dFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = D3dFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = D3dFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = D3dFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = D3dFourCC('D', 'X', 'T', '5'),
};

enum D3dResourceType : uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// The pool decides who keeps a resource's contents. Under Direct3D 9 rules, default-pool resources
// must be released before a device reset and made again afterwards, while managed ones are
// restored from a system-memory copy.
enum D3dPool : uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// Usage bits.
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr uint32_t D3DUSAGE_DONOTCLIP = 0x20;
constexpr uint32_t D3DUSAGE_POINTS = 0x40;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;

// Lock flags.
constexpr uint32_t D3DLOCK_READONLY = 0x10;
constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
// A promise by the caller not to touch data that queued draws may still read; the lock can then
// return without waiting. D3DLOCK_DISCARD instead gives up the whole old contents.
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000;
// With this flag a lock that would have to wait fails with D3DERR_WASSTILLDRAWING, which means try
// again later, not that the resource is broken.
constexpr uint32_t D3DLOCK_DONOTWAIT = 0x4000;
constexpr uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Clear flags.
constexpr uint32_t D3DCLEAR_TARGET = 0x1;
constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

enum D3dDevType : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// Device creation flags.
constexpr uint32_t D3DCREATE_FPU_PRESERVE = 0x2;
constexpr uint32_t D3DCREATE_MULTITHREADED = 0x4;
constexpr uint32_t D3DCREATE_PUREDEVICE = 0x10;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// From 2 up the value is the sample count itself. 0 and 1 are special: 1 does not mean one sample
// but leaves the choice to the separate quality number.
enum D3dMultisampleType : uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};
constexpr uint32_t D3D_MULTISAMPLE_MAX = 16;

enum D3dSwapEffect : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x0;
constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 0x1;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

constexpr uint32_t D3DBACKBUFFER_TYPE_MONO = 0;
constexpr uint32_t D3DSGR_NO_CALIBRATION = 0;
constexpr uint32_t D3DSGR_CALIBRATE = 1;

// Device capability bits the engine reads.
constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000;
// Read together with D3DPTEXTURECAPS_NONPOW2CONDITIONAL. Neither bit means any size is accepted,
// this bit alone means powers of two only, and both mean other sizes under restrictions. Testing
// this bit alone would reject sizes the device can take.
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x4;
constexpr uint32_t D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x100;  // with POW2: sizes other than powers of two, with limits
constexpr uint32_t D3DPTEXTURECAPS_CUBEMAP = 0x800;
constexpr uint32_t D3DPTEXTURECAPS_MIPMAP = 0x4000;
constexpr uint32_t D3DPTEXTURECAPS_MIPCUBEMAP = 0x10000;

// The major number sits in bits 8 to 15 and the minor in bits 0 to 7, so D3dVsVersion(2, 1) is
// 0xFFFE0201. A minor above 255 would spill into the major. Tokens of one kind compare in version
// order with plain less-than.
constexpr uint32_t D3dVsVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
// The upper half 0xFFFF marks a pixel program, so each pixel token is larger than each vertex
// token whatever the versions are. Compare only tokens of the same kind.
constexpr uint32_t D3dPsVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr uint32_t D3DSHADER_END_TOKEN = 0x0000FFFF;

// The ids have gaps, and the value paired with an id is a raw 32-bit word. Fog start, end and
// density, point sizes and scales, and the depth biases expect the bits of a float, so converting
// the float to an integer would give a wrong setting.
enum D3dRenderState : uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    // WRAP1 to WRAP7 follow at 129 to 135. The second group starts again at D3DRS_WRAP8, so
    // coordinate set n is at 128 + n below 8 and at 190 + n from there on: set 9 is 199.
    D3DRS_WRAP0 = 128,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_DEBUGMONITORTOKEN = 165,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_POSITIONDEGREE = 172,
    D3DRS_NORMALDEGREE = 173,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
    D3DRS_MINTESSELLATIONLEVEL = 178,
    D3DRS_MAXTESSELLATIONLEVEL = 179,
    D3DRS_ADAPTIVETESS_X = 180,
    D3DRS_ADAPTIVETESS_Y = 181,
    D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183,
    D3DRS_ENABLEADAPTIVETESSELLATION = 184,
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILZFAIL = 187,
    D3DRS_CCW_STENCILPASS = 188,
    D3DRS_CCW_STENCILFUNC = 189,
    // The mask of render target 0 is D3DRS_COLORWRITEENABLE at 168, apart from these. Targets 1 to
    // 3 are at 189 + n, so a loop over targets needs a separate case for 0.
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_COLORWRITEENABLE2 = 191,
    D3DRS_COLORWRITEENABLE3 = 192,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SRGBWRITEENABLE = 194,
    D3DRS_DEPTHBIAS = 195,
    D3DRS_WRAP8 = 198,
    D3DRS_WRAP15 = 205,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};
// One more than the highest id, D3DRS_BLENDOPALPHA at 209, so an array of this length can be
// indexed by id directly.
constexpr uint32_t D3D_RENDER_STATE_LIMIT = 210;  // ids below this; not all are valid

// Values begin at 1, so a zeroed state word is no valid blend factor; D3DBLEND_ZERO is 1. The
// operation, comparison, cull, fill and stencil enums below also begin at 1.
enum D3dBlend : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

enum D3dBlendOp : uint32_t {
    D3DBLENDOP_ADD = 1,
    // Source minus destination; D3DBLENDOP_REVSUBTRACT is destination minus source.
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

enum D3dCmpFunc : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// The name gives the winding that is thrown away, not the one that is kept.
enum D3dCull : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3dFillMode : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3dShadeMode : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
enum D3dZBufferType : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };

enum D3dStencilOp : uint32_t {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    // The SAT forms stop at the ends of the range and the plain forms wrap. With 8 stencil bits,
    // incrementing 255 stays 255 here and becomes 0 with D3DSTENCILOP_INCR.
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

constexpr uint32_t D3DCOLORWRITEENABLE_RED = 0x1;
constexpr uint32_t D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr uint32_t D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr uint32_t D3DCOLORWRITEENABLE_ALPHA = 0x8;

enum D3dSamplerState : uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // The value is the bits of a float, unlike D3DSAMP_MAXMIPLEVEL, which is a level index where 0
    // is the largest image.
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
    D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
};
// One above the last id, 13. Ids start at 1, so entry 0 of an array this long stays unused.
constexpr uint32_t D3D_SAMPLER_STATE_LIMIT = 14;

enum D3dTextureAddress : uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3dTextureFilter : uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};

// Ids 12 to 21, 25 and 29 to 31 are not defined here, so a loop up to D3D_STAGE_STATE_LIMIT passes
// over numbers that name no state. The bump matrix, scale and offset values are float bits.
enum D3dTextureStageState : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
};
constexpr uint32_t D3D_STAGE_STATE_LIMIT = 33;

enum D3dTextureOp : uint32_t {
    // Disabling the colour operation of a stage also ends the chain: later stages have no effect.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Adds and then subtracts one half, so 0.75 and 0.5 give 0.75.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // This and D3DTOP_LERP take a third input, from D3DTSS_COLORARG0 or D3DTSS_ALPHAARG0. The lerp
    // uses that input as the weight of argument 1.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};

// The low four bits select one source, and the two flags at the end may be added to it.
// D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12, one minus the texture value. Mask the flags off before
// comparing with a source.
constexpr uint32_t D3DTA_DIFFUSE = 0x0;
constexpr uint32_t D3DTA_CURRENT = 0x1;
constexpr uint32_t D3DTA_TEXTURE = 0x2;
constexpr uint32_t D3DTA_TFACTOR = 0x3;
constexpr uint32_t D3DTA_SPECULAR = 0x4;
constexpr uint32_t D3DTA_TEMP = 0x5;
constexpr uint32_t D3DTA_CONSTANT = 0x6;
constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

enum D3dTransformState : uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // Texture matrix n is at 16 + n, up to 23.
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};
// A count, not an upper id as the other limits are: the first id past the world matrices is
// D3DTS_WORLD + 256 = 512.
constexpr uint32_t D3D_WORLD_MATRIX_LIMIT = 256;  // world matrices 256..511

// Draw calls count primitives, not vertices. For n triangles a list needs 3n vertices and a strip
// or fan n + 2, so 10 triangles take 30 or 12.
enum D3dPrimitiveType : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// Half the value, rounded down, is the axis, and an odd value is the negative side: 3 is axis 1,
// negative Y.
enum D3dCubeFace : uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};
constexpr uint32_t D3D_CUBE_FACES = 6;

// Vertex element types, methods and usages.
enum D3dDeclType : uint8_t {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    // Four bytes packed as A8R8G8B8 that the shader receives as red, green, blue, alpha in 0 to 1.
    // D3DDECLTYPE_UBYTE4N has the same size but keeps memory order, so exchanging them swaps red
    // and blue.
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_UDEC3 = 13,
    D3DDECLTYPE_DEC3N = 14,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3dDeclMethod : uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
enum D3dDeclUsage : uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    // A position already in screen space; such vertices bypass vertex processing.
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13,
};

// One field of a vertex: where it lies, how it is stored and what it means. Usage and usageIndex
// together form the semantic matched with shader inputs, so usage 5 with index 1 is TEXCOORD1. The
// three enum values are kept as bytes to hold the record at the 8 bytes asserted below.
struct D3dVertexElement {
    uint16_t stream;   // 0xFF ends the list
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
static_assert(sizeof(D3dVertexElement) == 8, "vertex element layout");
constexpr D3dVertexElement D3D_DECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// An array for a full declaration needs 65 entries, because D3D_DECL_END must still fit.
constexpr uint32_t D3D_MAX_DECL_ELEMENTS = 64;  // without the end marker

// Right and bottom lie just outside the area, so the width is right - left: 10 to 14 covers 4
// pixels.
struct D3dRect {
    int32_t left, top, right, bottom;
};

struct D3dLockedRect {
    // Step between rows with this value, never with a width times pixel size, since rows may carry
    // padding. A 64-pixel-wide DXT1 level has 16 blocks a row, at least 128 bytes, and pixel row y
    // lies in block row y / 4.
    int32_t pitch;  // bytes per row, or per row of 4x4 blocks for compressed formats
    void* bits;
};

struct D3dViewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};
static_assert(sizeof(D3dViewport) == 24, "viewport is six words");

// Indexed as row, then column. Direct3D matrices work on row vectors, so the translation is in
// m[3][0] to m[3][2]. A shader matrix that takes one register per column therefore needs the
// transpose.
struct D3dMatrix {
    float m[4][4];
};

// Indexed by an 8-bit channel value, with 16-bit output levels. The neutral ramp is i * 257, which
// takes 255 to 65535.
struct D3dGammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};

struct D3dDisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    D3dFormat format;
};

struct D3dSurfaceDesc {
    D3dFormat format;
    D3dResourceType type;
    uint32_t usage;
    D3dPool pool;
    D3dMultisampleType multiSampleType;
    uint32_t multiSampleQuality;
    uint32_t width;
    uint32_t height;
};

struct D3dBufferDesc {
    D3dFormat format;  // VERTEXDATA, INDEX16 or INDEX32
    D3dResourceType type;
    uint32_t usage;
    D3dPool pool;
    uint32_t size;
};

struct D3dPresentParameters {
    uint32_t backBufferWidth;
    uint32_t backBufferHeight;
    D3dFormat backBufferFormat;
    uint32_t backBufferCount;
    D3dMultisampleType multiSampleType;
    uint32_t multiSampleQuality;
    D3dSwapEffect swapEffect;
    // A pointer, so the size of this record and the offsets after it depend on the platform; it
    // cannot be stored as raw bytes and read elsewhere.
    void* deviceWindow;
    // A truth value in 32 bits: test it for nonzero, not for equality with 1. The same holds for
    // enableAutoDepthStencil.
    int32_t windowed;
    int32_t enableAutoDepthStencil;
    D3dFormat autoDepthStencilFormat;
    uint32_t flags;
    uint32_t fullScreenRefreshRate;
    uint32_t presentationInterval;
};

struct D3dAdapterIdentifier {
    char driver[512];
    char description[512];
    char deviceName[32];
    // The version has four 16-bit parts, the first two in driverVersionHigh and the last two here.
    // A high word of 0x000A0012 reads as 10.18. Compare the high word first.
    uint32_t driverVersionLow;
    uint32_t driverVersionHigh;
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint8_t deviceIdentifier[16];
    uint32_t whqlLevel;
};

// The capabilities the engine reads; the other fields of the original record
// have no reader here.
struct D3dCaps {
    D3dDevType deviceType;
    uint32_t adapterOrdinal;
    uint32_t devCaps;
    uint32_t textureCaps;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t maxStreams;
    uint32_t maxStreamStride;
    uint32_t maxPrimitiveCount;
    uint32_t maxVertexIndex;
    // A token as D3dVsVersion builds it, so a check reads vertexShaderVersion >= D3dVsVersion(2,
    // 0). The pixel version below needs D3dPsVersion.
    uint32_t vertexShaderVersion;
    uint32_t maxVertexShaderConst;
    uint32_t pixelShaderVersion;
    uint32_t numSimultaneousRTs;
    uint32_t maxUserClipPlanes;
    float maxPointSize;
};

// Vendor ids the engine tells apart.
constexpr uint32_t D3D_VENDOR_NVIDIA = 0x10DE;
// PCI vendor numbers, to be compared with the vendorId of D3dAdapterIdentifier.
constexpr uint32_t D3D_VENDOR_ATI = 0x1002;
