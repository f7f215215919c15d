// The OpenGL device running programs of the shader compiler: constants at
// fixed registers, samplers at their numbers, declarations' element types,
// cube maps, the alpha test after a pixel program and the pixel position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/d3dx/d3dx.h"

namespace {

using gltest::Near;

// Checks the device by drawing and looking at the pixels. Each test compiles a vertex and a pixel
// program with Make, describes its vertex layout in a declaration, sets constants, textures and
// states, draws a four-vertex strip straight from memory and reads the target back through Pixels.
// The expected colours are worked out by hand from the inputs, so a value read from the wrong
// register, sampler or byte offset shows up as a wrong pixel. Pixels are indexed as row * width +
// column, and the tests unbind their objects before releasing them.
constexpr uint32_t kBlack = 0xFF000000;

// A compiled program made into a device shader; null (and a failure) when either step fails.
template <class T>
T* Make(D3d9Device* dev, const char* text, const char* profile) {
    D3dxBuffer* code = nullptr;
    D3dxBuffer* errors = nullptr;
    D3dResult r = D3dxCompileShader(text, (uint32_t)std::strlen(text), nullptr, "main", profile, 0, &code, &errors,
                                    nullptr);
    if (r != D3D_OK) {
        ADD_FAILURE() << "compile: " << (errors ? (const char*)errors->GetBufferPointer() : "");
        if (errors) errors->Release();
        return nullptr;
    }
    // A successful compile can also hand back a message buffer, for warnings, so it is released on
    // this path too.
    if (errors) errors->Release();
    T* shader = nullptr;
    const uint32_t* words = (const uint32_t*)code->GetBufferPointer();
    // The first letter of the profile picks the create call. T must agree with it ("vs_3_0" with
    // D3d9VertexShader), because the casts below would hide a mismatch.
    if (profile[0] == 'v')
        r = dev->CreateVertexShader(words, code->GetBufferSize(), reinterpret_cast<D3d9VertexShader**>(&shader));
    else
        r = dev->CreatePixelShader(words, code->GetBufferSize(), reinterpret_cast<D3d9PixelShader**>(&shader));
    // words points into this buffer, so it is released only after the create call has read the
    // program.
    code->Release();
    EXPECT_EQ(r, D3D_OK) << "create from " << profile;
    return shader;
}

std::vector<uint32_t> Pixels(D3d9Device* dev) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(gltest::ReadTarget(dev, &px));
    return px;
}

// Clip-space positions and a colour through registers c4..c7 (a matrix, one
// register a column) and c10 (an offset); the pixel program tints with c3 and
// samples register s2.
const char* kVs = R"(
float4x4 transform : register(c4);
float4 offset : register(c10);
struct Out { float4 pos : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD1; };
Out main(float4 pos : POSITION, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    Out o;
    o.pos = mul(pos, transform) + offset;
    o.colour = colour;
    o.uv = uv;
    return o;
}
)";

// The coordinate comes in as TEXCOORD1, the semantic kVs writes, not the TEXCOORD0 of the vertex
// data. The two programs are compiled separately and meet only through matching semantics.
const char* kPs = R"(
float4 tint : register(c3);
sampler2D image : register(s2);
float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD1) : COLOR0 {
    return colour * tint * tex2D(image, uv);
}
)";

// 28 bytes without padding: position at 0, colour at 16, texture coordinate at 20. The declaration
// in the test below repeats these offsets, so both must change together.
struct Vertex {
    float x, y, z, w;
    uint32_t colour;
    float u, v;
};

TEST(D3dGlShader, ConstantsAtFixedRegistersAndSamplersAtTheirNumbers) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    D3d9Device* dev = g.dev;
    D3d9VertexShader* vs = Make<D3d9VertexShader>(dev, kVs, "vs_3_0");
    D3d9PixelShader* ps = Make<D3d9PixelShader>(dev, kPs, "ps_3_0");
    ASSERT_TRUE(vs && ps);
    const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                         {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                         {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), D3D_OK);
    const uint32_t texels[2] = {0xFFFFFFFF, 0xFF808080};
    D3d9Texture* tex = gltest::TextureOf(dev, 2, 1, D3DFMT_A8R8G8B8, texels);
    ASSERT_NE(tex, nullptr);
    // The left half of the screen, moved right by half the screen through the matrix.
    const float transform[16] = {0.5f, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // columns
    const float offset[4] = {0, 0, 0, 0};
    const float tint[4] = {1, 0.5f, 1, 1};
    // Four registers take the 16 floats, one column each. The position is multiplied as a row
    // vector, so x becomes 0.5 * x + 0.5 * w: -1 goes to 0 and 1 stays 1, which puts the quad on
    // columns 8 to 15 of 16.
    ASSERT_EQ(dev->SetVertexShaderConstantF(4, transform, 4), D3D_OK);
    ASSERT_EQ(dev->SetVertexShaderConstantF(10, offset, 1), D3D_OK);
    ASSERT_EQ(dev->SetPixelShaderConstantF(3, tint, 1), D3D_OK);
    dev->SetTexture(2, tex);
    // Point filtering gives each pixel exactly one texel; linear filtering would mix the white and
    // the grey one.
    dev->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    dev->SetSamplerState(2, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Only the colour target is cleared, so depth testing is off to keep old depth values from
    // rejecting the quad.
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    dev->SetVertexDeclaration(decl);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    const uint32_t colour = 0xFF00FFFF;  // cyan: red 0
    Vertex quad[4] = {{-1, 1, 0.5f, 1, colour, 0, 0}, {1, 1, 0.5f, 1, colour, 1, 0},
                      {-1, -1, 0.5f, 1, colour, 0, 1}, {1, -1, 0.5f, 1, colour, 1, 1}};
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    dev->EndScene();
    std::vector<uint32_t> px = Pixels(dev);
    EXPECT_EQ(px[5 * 16 + 2], kBlack) << "the left half stays clear";
    // Cyan tinted by (1, 0.5, 1): green halves; the left texel is white, the right grey.
    EXPECT_TRUE(Near(px[5 * 16 + 9], 0xFF0080FF)) << std::hex << px[5 * 16 + 9];
    // Column 13 lies past the middle of the quad and takes the grey texel: green is 1 * 0.5 * 0x80
    // = 0x40, blue 1 * 1 * 0x80 = 0x80.
    EXPECT_TRUE(Near(px[5 * 16 + 13], 0xFF004080)) << std::hex << px[5 * 16 + 13];
    // Another register file value is picked up by the next draw.
    const float moved[4] = {-0.5f, 0, 0, 0};
    // Only c10 changes; the matrix, tint, programs and texture stay set from the first draw. The
    // quad's x range 0..1 becomes -0.5..0.5, columns 4 to 11, so column 6 now shows the white
    // texel and column 14, covered before, must be clear.
    dev->SetVertexShaderConstantF(10, moved, 1);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
    dev->BeginScene();
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    dev->EndScene();
    px = Pixels(dev);
    EXPECT_TRUE(Near(px[5 * 16 + 6], 0xFF0080FF)) << std::hex << px[5 * 16 + 6];
    EXPECT_EQ(px[5 * 16 + 14], kBlack);
    dev->SetVertexShader(nullptr);
    dev->SetPixelShader(nullptr);
    dev->SetTexture(2, nullptr);
    dev->SetVertexDeclaration(nullptr);
    tex->Release();
    decl->Release();
    vs->Release();
    ps->Release();
}

// Each element type reaches the program as the device gives it: the
// program writes the value it got, scaled into a colour.
TEST(D3dGlShader, DeclarationTypesReachTheProgram) {
    GL_DEVICE_OR_SKIP(g, 8, 8);
    D3d9Device* dev = g.dev;
    const char* vs = R"(
float4 scale : register(c0);
struct Out { float4 pos : POSITION; float4 value : TEXCOORD0; };
Out main(float2 pos : POSITION, float4 value : TEXCOORD0) {
    Out o; o.pos = float4(pos, 0.5, 1); o.value = value * scale; return o;
})";
    const char* ps = "float4 main(float4 v : TEXCOORD0) : COLOR0 { return v; }";
    D3d9VertexShader* v = Make<D3d9VertexShader>(dev, vs, "vs_3_0");
    D3d9PixelShader* p = Make<D3d9PixelShader>(dev, ps, "ps_3_0");
    ASSERT_TRUE(v && p);
    // Types shorter than 16 bytes use the first bytes and the rest stay zero. UBYTE4 arrives as
    // 10, 20, 30, 40, so a scale of 1/255 brings it into colour range: red 0x0A, green 0x14, blue
    // 0x1E, alpha 0x28. SHORT2N supplies only x and y (0x7FFF is 1, 0x4000 about 0.5); z defaults
    // to 0 and w to 1, hence blue 0 and alpha 0xFF.
    struct Case {
        const char* what;
        D3dDeclType type;
        uint8_t bytes[16];
        float scale;
        uint32_t want;  // 0xAARRGGBB
    } cases[] = {
        // D3DCOLOR 0x11223344: red from the third byte.
        {"D3DCOLOR swizzled", D3DDECLTYPE_D3DCOLOR, {0x44, 0x33, 0x22, 0x11}, 1, 0x11223344},
        {"UBYTE4 not normalised", D3DDECLTYPE_UBYTE4, {10, 20, 30, 40}, 1.0f / 255, 0x280A141E},
        {"UBYTE4N", D3DDECLTYPE_UBYTE4N, {255, 128, 0, 255}, 1, 0xFFFF8000},
        // Half floats 1.0, 0.5, 0.25, 0.0.
        {"FLOAT16_4", D3DDECLTYPE_FLOAT16_4, {0x00, 0x3C, 0x00, 0x38, 0x00, 0x34, 0x00, 0x00}, 1, 0x00FF8040},
        {"SHORT2N", D3DDECLTYPE_SHORT2N, {0xFF, 0x7F, 0x00, 0x40}, 1, 0xFFFF8000},
    };
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    // An A8R8G8B8 target keeps the alpha the program wrote.
    D3d9Surface* rt = nullptr;
    D3d9Surface* back = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr), D3D_OK);
    // This call adds a reference to the original target, which is put back after the loop and then
    // released.
    dev->GetRenderTarget(0, &back);
    dev->SetRenderTarget(0, rt);
    dev->SetVertexShader(v);
    dev->SetPixelShader(p);
    for (const Case& c : cases) {
        const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                             {0, 8, c.type, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
        D3d9VertexDeclaration* decl = nullptr;
        ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), D3D_OK) << c.what;
        // 24 bytes a vertex: 8 of position and 16 of room for the widest element type.
        uint8_t vertices[4][24] = {};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            std::memcpy(vertices[i], corners[i], 8);
            // All four corners carry the same bytes, so interpolation leaves the value constant
            // over the quad.
            std::memcpy(vertices[i] + 8, c.bytes, 16);
        }
        const float scale[4] = {c.scale, c.scale, c.scale, c.scale};
        dev->SetVertexShaderConstantF(0, scale, 1);
        dev->SetVertexDeclaration(decl);
        // Cleared to zero, which no case expects, so a draw that writes nothing cannot pass.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        dev->BeginScene();
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 24), D3D_OK);
        dev->EndScene();
        std::vector<uint32_t> px = Pixels(dev);
        // The program writes (x, y, z, w) as (red, green, blue, alpha).
        EXPECT_TRUE(Near(px[3 * 8 + 3], c.want)) << c.what << ": " << std::hex << px[27];
        dev->SetVertexDeclaration(nullptr);
        decl->Release();
    }
    // The original target goes back before rt is released, so the device is not left drawing into
    // a surface the test has given up.
    dev->SetRenderTarget(0, back);
    dev->SetVertexShader(nullptr);
    dev->SetPixelShader(nullptr);
    back->Release();
    rt->Release();
    v->Release();
    p->Release();
}

TEST(D3dGlShader, CubeFacesAlphaTestAndPixelPosition) {
    GL_DEVICE_OR_SKIP(g, 8, 8);
    D3d9Device* dev = g.dev;
    const char* vs = R"(
struct Out { float4 pos : POSITION; float3 dir : TEXCOORD0; };
Out main(float2 pos : POSITION, float3 dir : TEXCOORD0) { Out o; o.pos = float4(pos, 0.5, 1); o.dir = dir; return o; })";
    // The pixel's column is turned into alpha, which the alpha test then turns into a visible
    // edge.
    const char* ps = R"(
samplerCUBE sky : register(s0);
float4 main(float3 dir : TEXCOORD0, float4 where : VPOS) : COLOR0 {
    float4 c = texCUBE(sky, dir);
    return float4(c.rgb, where.x <= 3.0 ? 1.0 : 0.25);
})";
    D3d9VertexShader* v = Make<D3d9VertexShader>(dev, vs, "vs_3_0");
    D3d9PixelShader* p = Make<D3d9PixelShader>(dev, ps, "ps_3_0");
    ASSERT_TRUE(v && p);
    D3d9CubeTexture* cube = nullptr;
    ASSERT_EQ(dev->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // One colour a face, in the order +X, -X, +Y, -Y, +Z, -Z; dirs below follows the same order,
    // so index f names the same face in both.
    const uint32_t faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (uint32_t f = 0; f < 6; ++f) {
        // Texels are placed by the returned pitch, since a row may take more than its 8 bytes of
        // pixels.
        D3dLockedRect lr{};
        ASSERT_EQ(cube->LockRect((D3dCubeFace)f, 0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) std::memcpy((uint8_t*)lr.bits + y * lr.pitch + x * 4, &faces[f], 4);
        cube->UnlockRect((D3dCubeFace)f, 0);
    }
    const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                         {0, 8, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    ASSERT_EQ(dev->CreateVertexDeclaration(elements, &decl), D3D_OK);
    dev->SetVertexDeclaration(decl);
    dev->SetVertexShader(v);
    dev->SetPixelShader(p);
    dev->SetTexture(0, cube);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    // Alpha 0.25 fails the test: only pixels whose position (whole numbers at
    // centres, as the device gives it) is at most 3 are drawn.
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // Alpha 1.0 is 255 and passes against 128; 0.25 is about 64 and is dropped.
    dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
    const float dirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (uint32_t f = 0; f < 6; ++f) {
        float vertices[4][5];
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            vertices[i][0] = corners[i][0];
            vertices[i][1] = corners[i][1];
            // The same direction at every corner keeps the whole quad sampling one face.
            std::memcpy(&vertices[i][2], dirs[f], 12);
        }
        // Without a clear in each round, the left half could still show the previous face.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1, 0);
        dev->BeginScene();
        EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, 20), D3D_OK);
        dev->EndScene();
        std::vector<uint32_t> px = Pixels(dev);
        // Columns 3 and 4 sit on either side of the limit. Column 3 has position 3.0 and is kept;
        // if centres were reported at halves it would be 3.5 and be dropped, failing this check.
        EXPECT_EQ(px[3 * 8 + 3], faces[f]) << "face " << f << ": " << std::hex << px[27];
        EXPECT_EQ(px[3 * 8 + 4], kBlack) << "face " << f << " right half alpha-tested away";
    }
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(nullptr);
    dev->SetPixelShader(nullptr);
    dev->SetVertexDeclaration(nullptr);
    decl->Release();
    cube->Release();
    v->Release();
    p->Release();
}

}  // namespace
