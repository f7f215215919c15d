// The same scripted calls through the headless and the OpenGL device: every
// returned value agrees, refusals included, and so do the pixels both can
// read back (clears and copies).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/d3dx/d3dx.h"

namespace {

// Runs one fixed sequence of device calls on two devices and compares the recorded results by
// position. Script takes a new device through resources, shaders, state, drawing, copies, Reset
// and release, and its R macro stores each call's source text and value in a Results. The test
// runs it on the OpenGL device first, because the headless device is then given that device's
// capabilities. Steps build on what earlier ones left bound, locked or created, so moving one can
// change the values after it.
struct Results {
    std::vector<std::string> what;
    std::vector<int64_t> value;
    // Both vectors grow together, so the index of a differing value also finds the text of its
    // call.
    void Add(const char* w, int64_t v) {
        what.push_back(w);
        value.push_back(v);
    }
};

// Returns the compiled shader as 32-bit words, or an empty vector when compilation fails.
std::vector<uint32_t> Blob(const char* text, const char* profile) {
    D3dxBuffer* code = nullptr;
    std::vector<uint32_t> words;
    if (D3dxCompileShader(text, (uint32_t)std::strlen(text), nullptr, "main", profile, 0, &code, nullptr, nullptr) ==
        D3D_OK) {
        words.resize(code->GetBufferSize() / 4);
        std::memcpy(words.data(), code->GetBufferPointer(), code->GetBufferSize());
        code->Release();
    }
    return words;
}

void Script(D3d9Device* dev, D3dPresentParameters* pp, Results* r) {
// The argument is turned into text and evaluated once, so calls with side effects can be wrapped.
// Results, counts and booleans all widen to one 64-bit type.
#define R(call) r->Add(#call, (int64_t)(call))
    D3d9Texture* tex = nullptr;
    D3d9Texture* bad = nullptr;
    // Zero levels asks for the full chain: 8, 4, 2, 1, so four levels. The next creation asks for
    // five, one more than the size allows.
    R(dev->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr));
    R(tex->GetLevelCount());
    R(dev->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad, nullptr));
    R(dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &bad, nullptr));
    R(dev->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad, nullptr));
    D3dLockedRect lr{};
    R(tex->LockRect(0, &lr, nullptr, 0));
    R(lr.pitch);
    // Locks a level that is already locked; the second unlock below likewise has no lock left to
    // end.
    R(tex->LockRect(0, &lr, nullptr, 0));
    R(tex->UnlockRect(0));
    R(tex->UnlockRect(0));
    D3d9Texture* dxt = nullptr;
    R(dev->CreateTexture(16, 16, 1, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, &dxt, nullptr));
    // DXT5 stores 4x4 blocks, and columns 2 to 6 cut through two of them.
    const D3dRect offBlock{2, 0, 6, 4};
    R(dxt->LockRect(0, &lr, &offBlock, 0));
    D3d9CubeTexture* cube = nullptr;
    R(dev->CreateCubeTexture(4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
    R(cube->GetLevelCount());

    D3d9VertexBuffer* vb = nullptr;
    D3d9VertexBuffer* dyn = nullptr;
    D3d9IndexBuffer* ib = nullptr;
    // Four vertices of 28 bytes: 16 for position, 4 for colour, 8 for the texture coordinate, 112
    // in all.
    R(dev->CreateVertexBuffer(4 * 28, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr));
    R(dev->CreateVertexBuffer(4 * 28, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dyn, nullptr));
    R(dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr));
    void* p = nullptr;
    R(vb->Lock(0, 0, &p, D3DLOCK_DISCARD));
    // Bytes 100 to 120 run past the 112-byte end. The zero offset and size on the next line lock
    // the whole buffer, and that pointer takes the copy.
    R(vb->Lock(100, 20, &p, 0));
    R(vb->Lock(0, 0, &p, 0));
    // The fifth float fills the colour slot; 0.0f has all bits clear, so it reads as colour 0.
    const float quad[4][7] = {{0, 0, 0.5f, 1, 0, 0, 0}, {8, 0, 0.5f, 1, 0, 0, 0}, {0, 8, 0.5f, 1, 0, 0, 0},
                              {8, 8, 0.5f, 1, 0, 0, 0}};
    std::memcpy(p, quad, sizeof quad);
    R(vb->Unlock());
    R(dyn->Lock(0, 0, &p, D3DLOCK_DISCARD));
    R(dyn->Unlock());
    R(ib->Lock(0, 0, &p, 0));
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, idx, sizeof idx);
    R(ib->Unlock());

    const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                         {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                         {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    // Two elements claim the same usage with the same usage index.
    const D3dVertexElement twice[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                      {0, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    D3d9VertexDeclaration* badDecl = nullptr;
    R(dev->CreateVertexDeclaration(elements, &decl));
    R(dev->CreateVertexDeclaration(twice, &badDecl));

    std::vector<uint32_t> vs = Blob("float4 main(float4 p : POSITION) : POSITION { return p; }", "vs_3_0");
    std::vector<uint32_t> ps = Blob("float4 c : register(c1); float4 main() : COLOR0 { return c; }", "ps_3_0");
    D3d9VertexShader* vsh = nullptr;
    D3d9PixelShader* psh = nullptr;
    R(dev->CreateVertexShader(vs.data(), (uint32_t)vs.size() * 4, &vsh));
    R(dev->CreatePixelShader(ps.data(), (uint32_t)ps.size() * 4, &psh));
    // Vertex shader code offered as a pixel shader, then code cut to two words. psh and vsh
    // already hold the good shaders, and later steps use and release them, so these calls must
    // leave both pointers usable.
    R(dev->CreatePixelShader(vs.data(), (uint32_t)vs.size() * 4, &psh));
    R(dev->CreateVertexShader(vs.data(), 8, &vsh));
    const float c1[4] = {0.25f, 0.5f, 0.75f, 1};
    float back[4] = {};
    R(dev->SetPixelShaderConstantF(1, c1, 1));
    R(dev->GetPixelShaderConstantF(1, back, 1));
    R(back[2] == 0.75f);
    // Two registers from 255 reach 256, past the end of a 256-register file.
    R(dev->SetVertexShaderConstantF(255, c1, 2));

    R(dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    R(dev->SetRenderState(D3DRS_CULLMODE, 7));
    R(dev->SetRenderState(D3DRS_LIGHTING, 0));
    R(dev->SetRenderState((D3dRenderState)3, 0));
    R(dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP));
    R(dev->SetSamplerState(20, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP));
    R(dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2));
    R(dev->SetTextureStageState(0, D3DTSS_COLOROP, 99));
    // The back buffer is 16 wide, so the second viewport sticks out by one column.
    const D3dViewport vp{0, 0, 16, 16, 0, 1}, wide{0, 0, 17, 16, 0, 1};
    R(dev->SetViewport(&vp));
    R(dev->SetViewport(&wide));
    uint32_t value = 0;
    // Reads back the cull mode to show what the out-of-range 7 left behind.
    R(dev->GetRenderState(D3DRS_CULLMODE, &value));
    R(value);

    R(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1, 0));
    R(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 2.0f, 0));
    // The second rectangle overhangs the 16x16 target, leaving 12 to 16 on both axes to be filled.
    // The quad's corners span only 0 to 8, so that corner keeps its clear colour for the later
    // readback.
    const D3dRect rects[2] = {{0, 0, 4, 4}, {12, 12, 20, 20}};
    R(dev->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFF8000, 1, 0));
    // Draws outside a scene; the draw after BeginScene still has no declaration or stream.
    R(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    R(dev->BeginScene());
    R(dev->BeginScene());
    R(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    R(dev->SetVertexDeclaration(decl));
    R(dev->SetStreamSource(0, vb, 0, 28));
    R(dev->SetStreamSource(0, vb, 2, 28));
    R(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    // A strip of two triangles needs four vertices, here 1 to 4, but the buffer ends at vertex 3.
    R(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2));
    R(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    R(dev->SetIndices(ib));
    R(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));
    // Declares vertices 0 to 2 while the indices reach 3.
    R(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2));
    R(dev->SetTexture(0, tex));
    R(dev->SetPixelShader(psh));
    R(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 28));
    // In Direct3D 9 a DrawPrimitiveUP call clears stream 0, so this draw repeats an earlier one
    // without its vertex buffer.
    R(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    R(dev->SetPixelShader(nullptr));
    R(dev->SetVertexShader(vsh));
    R(dev->SetPixelShader((D3d9PixelShader*)vsh));
    R(dev->SetVertexShader(nullptr));
    R(dev->SetTexture(0, nullptr));
    R(dev->EndScene());
    R(dev->EndScene());

    D3d9Surface* bb = nullptr;
    D3d9Surface* rt = nullptr;
    D3d9Surface* sys = nullptr;
    D3d9Surface* sysSmall = nullptr;
    R(dev->GetBackBuffer(0, 0, 0, &bb));
    // Index 1 is past the single back buffer. rt stays free for the render target made next.
    R(dev->GetBackBuffer(0, 1, 0, &rt));
    R(dev->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &rt, nullptr));
    R(dev->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr));
    R(dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sysSmall, nullptr));
    const D3dRect corner{12, 12, 16, 16};
    // Enlarges the orange 4x4 corner to fill the 8x8 target, so the pixel read later comes from
    // the clipped clear.
    R(dev->StretchRect(bb, &corner, rt, nullptr, D3DTEXF_POINT));
    R(dev->StretchRect(bb, nullptr, sys, nullptr, D3DTEXF_POINT));
    R(dev->StretchRect(rt, nullptr, rt, nullptr, D3DTEXF_POINT));
    // The 4x4 destination does not match the 8x8 target; the next call uses one that does.
    R(dev->GetRenderTargetData(rt, sysSmall));
    R(dev->GetRenderTargetData(rt, sys));
    R(sys->LockRect(&lr, nullptr, D3DLOCK_READONLY));
    // X8 leaves the top byte undefined, so it is forced to FF before comparing: orange gives
    // 0xFFFF8000.
    R(((const uint32_t*)lr.bits)[0] | 0xFF000000u);
    R(sys->UnlockRect());

    R(dev->Present(nullptr, nullptr, nullptr, nullptr));
    R(dev->TestCooperativeLevel());
    R(dev->Reset(pp));  // the back buffer and the target are still held
    R(rt->Release());
    R(bb->Release());
    R(dev->TestCooperativeLevel());
    // dyn, also in the default pool, is still held here, so this result covers a Reset with that
    // buffer alive.
    R(dev->Reset(pp));
    R(dev->TestCooperativeLevel());
    // Shows whether the cull mode set earlier outlived the Reset calls.
    R(dev->GetRenderState(D3DRS_CULLMODE, &value));
    R(value);

    // Release returns the remaining reference count, so these lines also compare how both devices
    // count references.
    R(sys->Release());
    R(sysSmall->Release());
    R(decl->Release());
    R(vsh->Release());
    R(psh->Release());
    R(vb->Release());
    R(dyn->Release());
    R(ib->Release());
    R(cube->Release());
    R(dxt->Release());
    R(tex->AddRef());
    R(tex->Release());
    R(tex->Release());
#undef R
}

TEST(D3dGlAgree, ScriptedCallsReturnWhatTheHeadlessDeviceReturns) {
    GL_DEVICE_OR_SKIP(g, 16, 16);
    Results gl;
    Script(g.dev, &g.pp, &gl);

    // A headless device with the GL adapter's capabilities.
    D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();
    // With equal limits, a call refused for exceeding a capability meets the same bound on both
    // devices.
    ASSERT_EQ(g.dev->GetDeviceCaps(&desc.caps), D3D_OK);
    // The description and the backend are both set before D3d9Create, so the new object is made
    // under them.
    D3dHeadlessSetDesc(&desc);
    D3dSetBackend(D3D_BACKEND_HEADLESS);
    D3d9* d3d = D3d9Create(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // A copy, so the headless run's CreateDevice and Reset work on their own parameters and not on
    // g.pp.
    D3dPresentParameters pp = g.pp;
    D3d9Device* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, g.window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    Results headless;
    Script(dev, &pp, &headless);
    dev->Release();
    d3d->Release();
    D3dHeadlessSetDesc(nullptr);

    // Stops on a length mismatch, since the loop indexes both vectors by the first one's size.
    // Inside the loop EXPECT_EQ carries on, so one run lists every differing call.
    ASSERT_EQ(gl.value.size(), headless.value.size());
    for (size_t i = 0; i < gl.value.size(); ++i)
        EXPECT_EQ(gl.value[i], headless.value[i]) << "call " << i << ": " << gl.what[i] << std::hex << " gl 0x"
                                                  << gl.value[i] << " headless 0x" << headless.value[i];
}

}  // namespace
