#pragma once
// Inside the OpenGL backend: its records of the device's objects and the
// helpers its files share. Not for callers outside platform/d3d9.
//
// Conventions, kept in one place so every file agrees:
// - Rows: GL row 0 of every texture, render target and read-back is the
//   device's top row. Vertex positions are mirrored in y in clip space, so
//   the viewport, scissor and copy rectangles take the device's numbers as
//   they are; only Present mirrors once more into the window.
// - Pixel centres: the device's lie on whole coordinates, GL's half a pixel
//   further; positions move by exactly half a pixel. With the rows mirrored,
//   GL's tie rule for a centre on an edge is then the device's top-left rule
//   (the edge-on-centre tests prove it); a shift a hair under one half, the
//   usual cure when rows are not mirrored, would move centres off vertices
//   and misjudge slanted edges through them.
// - Depth: clip z runs 0..1 as on the device (glClipControl, or a fix-up at
//   the end of each vertex program where that is missing).
// - Winding: with y mirrored, what the device calls clockwise GL sees as
//   counter-clockwise; front faces are GL's counter-clockwise ones.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/d3d9device.h"
#include "platform/d3d9/d3d9gloptions.h"

namespace d3d9gl {

using namespace d3d9dev;

constexpr uint32_t kGlUnits = d3d9dev::kMaxSamplers + 5;  // texture units: 16 pixel, then 256..260
constexpr uint32_t kGlVertexUnitFirst = 17;               // the unit of vertex sampler 0 (257)
constexpr uint32_t kGlMaxAttributes = 16;

// A device format in GL terms. Formats GL has no layout for are expanded to
// 8888 on upload (expand).
struct GlFormat {
    GLenum internal = 0;  // 0 when the format has no GL form
    GLenum format = 0;    // upload and read-back format and type
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
    bool expand = false;
    uint32_t bytesPerPixel = 0;  // of the upload data (4 when expanded)
};
bool GlFormatFor(D3dFormat format, GlFormat* out);
// Rows of one level (or one rectangle of it) in the device's layout to the
// upload layout: a copy, or the expansion of an 8-bit luminance-alpha or
// 3-3-2 format to 8888.
void GlFormatExpand(D3dFormat format, const uint8_t* src, uint32_t srcPitch, uint32_t width,
                    uint32_t height, std::vector<uint8_t>* out);

// The backend's record of a surface: where its pixels live in GL.
struct GlSurf {
    GLenum target = 0;  // GL_TEXTURE_2D, a cube face, GL_RENDERBUFFER, or 0 (memory only)
    GLuint name = 0;
    GLint level = 0;
    bool owned = false;  // a standalone surface owns its GL object
    GlFormat fmt;
};

// The record of a texture or cube texture.
struct GlTex {
    GLenum target = 0;
    GLuint name = 0;
    GlFormat fmt;
};

struct GlBuf {
    GLuint name = 0;
};

struct GlDecl {
    bool pretransformed = false;  // a POSITIONT element: no vertex processing
};

// One input or output of a stage program, matched by its semantic.
struct GlVarying {
    std::string semantic;  // "TEXCOORD0", "COLOR1", ...
    std::string type;      // the GLSL type as declared
    uint32_t location = 0;
};

struct GlSampler {
    std::string name;  // bm_s<n>
    uint32_t binding = 0;
    bool cube = false;
};

// The record of a shader: its GLSL, what it reads and writes, its samplers
// and how many constant registers it uses.
struct GlShaderRec {
    bool vertex = false;
    std::string glsl;
    std::vector<GlVarying> inputs;
    std::vector<GlVarying> outputs;
    std::vector<GlSampler> samplers;
    uint32_t constants = 0;  // registers of the bm_c array
    GLuint object = 0;       // the compiled GL shader
};

// A linked pair. Fixed-function halves are generated to fit the other half.
struct GlProgram {
    virtual ~GlProgram() = default;
    GLuint program = 0;
    GLint vsConstants = -1, psConstants = -1;
    uint32_t vsCount = 0, psCount = 0;
    GLint pixelFix = -1;  // vec4: x, y shift in clip units per w; z 1 = depth fix-up
    GLint alphaTest = -1; // vec2: compare function, reference 0..255
    // fixed function
    GLint ffMatrix = -1, ffScreen = -1, ffStages = -1, ffArgs = -1, ffFactor = -1, ffHasTex = -1;
    bool fixedVertex = false;
    std::vector<GlVarying> attributes;  // vertex inputs by semantic and location
    std::vector<GLuint> ownShaders;     // generated halves to delete with the program
};

// The backend's record of a device.
struct GlDev {
    const void* host = nullptr;  // the host layer's window (OsWindow*)
    void* window = nullptr;      // its SDL_Window*
    void* context = nullptr;  // SDL_GLContext
    // A context sharing the device's objects, for the one other thread that
    // creates and fills resources inside the device lock (the loader on the
    // background worker); null when the driver gives none.
    void* workerContext = nullptr;
    void* workerWindow = nullptr;  // its hidden SDL_Window*
    unsigned long owner = 0;  // SDL thread id of the thread that made the device
    bool clipControl = false;
    bool robust = false;
    bool anisotropy = false;  // GL_EXT_texture_filter_anisotropic, asked once a context
    GLuint vao = 0, drawFbo = 0, readFbo = 0, blitFbo = 0, userBuffer = 0, resolve = 0;
    uint32_t resolveW = 0, resolveH = 0;
    GLenum resolveFormat = 0;
    GLuint samplers[kGlUnits] = {};
    std::unordered_map<uint64_t, GlProgram*> programs;
    GlProgram* program = nullptr;
    DvDecl* inputDecl = nullptr;  // what the attribute pointers were set for
    int32_t inputBase = -1;
    uint32_t inputKey = 0;
    float pixelShift = 0.5f;
    bool depthFixup = false;
    // Render state as last given to GL.
    uint32_t applied[D3D_RENDER_STATE_LIMIT] = {};
    bool appliedValid = false;
    bool hasStencil = false, hasDepth = false;
};

inline GlDev* Gl(DvDevice* d) { return static_cast<GlDev*>(d->native); }
// False while the context is lost: the work of calls made then is dropped.
bool GlLive(DvDevice* d);
void GlMakeCurrent(DvDevice* d);
// After work on the worker's context: waits until it is done, so that the
// device's own context sees the objects complete.
void GlWorkerFinish(DvDevice* d);

// Binds the device's targets to the draw framebuffer when they changed.
void GlBindTargets(DvDevice* d);
// Attaches one surface as colour 0 (or depth) of a framebuffer.
void GlAttach(GLuint fbo, GLenum attachment, DvSurface* s);
// A surface the read framebuffer reads, resolved when it is multisampled.
void GlBindRead(DvDevice* d, DvSurface* s);

// Objects.
int GlObjectCreate(DvDevice* d, DvObj* o);
void GlObjectDestroy(DvDevice* d, DvObj* o);
void GlSurfaceUpload(DvSurface* s);
void GlSurfaceLock(DvDevice* d, DvSurface* s, uint32_t flags);
void GlSurfaceUnlock(DvDevice* d, DvSurface* s);
void GlBufferLock(DvDevice* d, DvBuffer* b, uint32_t flags);
void GlBufferUnlock(DvDevice* d, DvBuffer* b);
void GlClear(DvDevice* d, const D3dRect* rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil);
void GlStretchRect(DvDevice* d, DvSurface* s, const D3dRect* sr, DvSurface* t, const D3dRect* tr,
                   D3dTextureFilter filter);
void GlRenderTargetData(DvDevice* d, DvSurface* target, DvSurface* dest);
bool GlReadBackBuffer(DvDevice* d, std::vector<uint32_t>* pixels);
// Reads a surface's pixels into its memory copy.
void GlSurfaceDownload(DvDevice* d, DvSurface* s, DvBytes* bits);

// Shaders and programs.
bool GlShaderTranslate(const uint32_t* words, uint32_t sizeBytes, bool vertex, GlShaderRec* out);
GlProgram* GlProgramFor(DvDevice* d, DvShader* vs, DvShader* ps, bool pretransformed);
void GlProgramsForget(DvDevice* d, DvShader* shader);  // a shader goes: its programs go too
void GlProgramsDestroy(DvDevice* d);
const char* GlUsageName(uint32_t usage);
GLuint GlCompile(GLenum stage, const std::string& text, const char* what);  // 0, said on stderr, on failure  // "TEXCOORD" for the declaration usage

// Drawing.
void GlDraw(DvDevice* d, const D3dDrawCall* call);
void GlStatesReset(DvDevice* d);  // after something else changed GL state behind the cache

}  // namespace d3d9gl
