// One frame of 10,000 small batches, drawn through the device's OpenGL
// backend and through GL calls written here, under SDL's offscreen driver
// with Mesa's llvmpipe. Both draw the same triangles into a 256 x 256
// offscreen target with one constant change and one draw a batch, then copy
// it to the window, swap and finish. The ratio of the two frame times is the
// device layer's cost.
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBM_TESTS=OFF -DBM_BENCH=ON
//   cmake --build build/release --target device_bench -j4 && ./build/release/bench/device_bench
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/d3dx/d3dx.h"

namespace {

constexpr int kBatches = 10000;
constexpr int kTriangles = 64;  // distinct triangles in the buffer, drawn in turn
constexpr uint32_t kSize = 256;

// Small triangles over the target, in clip space.
std::vector<float> Triangles() {
    std::vector<float> v;
    for (int i = 0; i < kTriangles; ++i) {
        float x = -1.0f + (float)(i % 8) * 0.25f, y = -1.0f + (float)(i / 8) * 0.25f;
        const float t[6] = {x, y, x + 0.05f, y, x, y + 0.05f};
        v.insert(v.end(), t, t + 6);
    }
    return v;
}

void Colour(int batch, float* out) {
    out[0] = (float)(batch & 255) / 255.0f;
    out[1] = (float)((batch >> 8) & 255) / 255.0f;
    out[2] = 0.5f;
    out[3] = 1.0f;
}

const char* kVs = R"(
float4 shift : register(c0);
float4 main(float2 p : POSITION) : POSITION { return float4(p + shift.xy, 0.5, 1); })";
const char* kPs = R"(
float4 colour : register(c0);
float4 main() : COLOR0 { return colour; })";

D3d9Shader* Compile(D3d9Device* dev, const char* text, const char* profile) {
    D3dxBuffer* code = nullptr;
    if (D3dxCompileShader(text, (uint32_t)std::strlen(text), nullptr, "main", profile, 0, &code, nullptr, nullptr) !=
        D3D_OK)
        return nullptr;
    D3d9Shader* s = nullptr;
    const uint32_t* w = (const uint32_t*)code->GetBufferPointer();
    D3dResult r = profile[0] == 'v' ? dev->CreateVertexShader(w, code->GetBufferSize(), &s)
                                    : dev->CreatePixelShader(w, code->GetBufferSize(), &s);
    code->Release();
    return r == D3D_OK ? s : nullptr;
}

void BM_DeviceBatches(benchmark::State& state) {
    gltest::GlDevice g;
    if (!g.Open(kSize, kSize)) {
        state.SkipWithError(g.why.c_str());
        return;
    }
    D3d9Device* dev = g.dev;
    D3d9Shader* vs = Compile(dev, kVs, "vs_3_0");
    D3d9Shader* ps = Compile(dev, kPs, "ps_3_0");
    const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0}, D3D_DECL_END};
    D3d9VertexDeclaration* decl = nullptr;
    D3d9VertexBuffer* vb = nullptr;
    std::vector<float> tris = Triangles();
    if (!vs || !ps || dev->CreateVertexDeclaration(elements, &decl) != D3D_OK ||
        dev->CreateVertexBuffer((uint32_t)(tris.size() * 4), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr) !=
            D3D_OK) {
        state.SkipWithError("device set-up failed");
        return;
    }
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, tris.data(), tris.size() * 4);
    vb->Unlock();
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (auto _ : state) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        dev->BeginScene();
        dev->SetVertexDeclaration(decl);
        dev->SetStreamSource(0, vb, 0, 8);
        dev->SetVertexShader(vs);
        dev->SetPixelShader(ps);
        for (int b = 0; b < kBatches; ++b) {
            float c[4], shift[4] = {(float)(b & 7) * 0.01f, 0, 0, 0};
            Colour(b, c);
            dev->SetVertexShaderConstantF(0, shift, 1);
            dev->SetPixelShaderConstantF(0, c, 1);
            dev->DrawPrimitive(D3DPT_TRIANGLELIST, (uint32_t)(b % kTriangles) * 3, 1);
        }
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        glFinish();
    }
    state.counters["batches"] = kBatches;
    vb->Release();
    decl->Release();
    vs->Release();
    ps->Release();
}

GLuint Shader(GLenum stage, const char* text) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

void BM_RawGlBatches(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("raw", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!ctx) {
        state.SkipWithError("no GL context");
        return;
    }
    SDL_GL_MakeCurrent(w, ctx);
    SDL_GL_SetSwapInterval(0);
    GLuint prog = glCreateProgram();
    glAttachShader(prog, Shader(GL_VERTEX_SHADER, "#version 330\nlayout(location = 0) in vec2 p;\nuniform vec4 shift;\n"
                                                   "void main() { gl_Position = vec4(p + shift.xy, 0.5, 1.0); }\n"));
    glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, "#version 330\nuniform vec4 colour;\nout vec4 o;\n"
                                                     "void main() { o = colour; }\n"));
    glLinkProgram(prog);
    glUseProgram(prog);
    GLint shiftAt = glGetUniformLocation(prog, "shift"), colourAt = glGetUniformLocation(prog, "colour");
    GLuint vao, vbo, fbo, tex;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    std::vector<float> tris = Triangles();
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(tris.size() * 4), tris.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glEnableVertexAttribArray(0);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glViewport(0, 0, kSize, kSize);
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int b = 0; b < kBatches; ++b) {
            float c[4], shift[4] = {(float)(b & 7) * 0.01f, 0, 0, 0};
            Colour(b, c);
            glUniform4fv(shiftAt, 1, shift);
            glUniform4fv(colourAt, 1, c);
            glDrawArrays(GL_TRIANGLES, (b % kTriangles) * 3, 3);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, kSize, kSize, 0, kSize, kSize, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(w);
        glFinish();
    }
    state.counters["batches"] = kBatches;
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
}

BENCHMARK(BM_DeviceBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawGlBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
