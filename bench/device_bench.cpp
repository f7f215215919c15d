// One frame of 10,000 small batches, drawn through the device's OpenGL
// backend and through GL calls written here, under SDL's offscreen driver
// with Mesa's llvmpipe. Both draw the same triangles into a 256 x 256
// offscreen target (colour and a D24S8 depth buffer) with one constant
// change each for the vertex and pixel halves and one draw a batch, then
// copy it to the window, swap and finish. The ratio of the two frame times
// is the device layer's cost.
//
// Both halves live in one process and share its one llvmpipe, made under the
// device tests' settings (rasterising on the calling thread unless
// LP_NUM_THREADS says otherwise, e.g. `LP_NUM_THREADS=4 tools/bench device`),
// each in its own context. BM_DeviceBesideRawGl draws their frames by turns,
// in the order device, raw, raw, device, ..., so that both see the same load
// on a shared machine, and gives the medians of both and their ratio, in
// frame time and in the drawing thread's processor time.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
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

// The device half: the device, its programs, declaration and buffer, and
// the context it draws with.
struct DeviceHalf {
    gltest::GlDevice g;
    D3d9Shader* vs = nullptr;
    D3d9Shader* ps = nullptr;
    D3d9VertexDeclaration* decl = nullptr;
    D3d9VertexBuffer* vb = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string why;

    bool Open() {
        if (!g.Open(kSize, kSize)) return why = g.why, false;
        window = SDL_GL_GetCurrentWindow();
        context = SDL_GL_GetCurrentContext();
        D3d9Device* dev = g.dev;
        vs = Compile(dev, kVs, "vs_3_0");
        ps = Compile(dev, kPs, "ps_3_0");
        const D3dVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0}, D3D_DECL_END};
        std::vector<float> tris = Triangles();
        if (!vs || !ps || dev->CreateVertexDeclaration(elements, &decl) != D3D_OK ||
            dev->CreateVertexBuffer((uint32_t)(tris.size() * 4), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb,
                                    nullptr) != D3D_OK)
            return why = "device set-up failed", false;
        void* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, tris.data(), tris.size() * 4);
        vb->Unlock();
        dev->SetRenderState(D3DRS_ZENABLE, 0);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        return true;
    }
    [[gnu::noinline]] void Frame() {  // out of line, for profiles
        // The other half's context may be current; the device keeps to its own.
        SDL_GL_MakeCurrent(window, context);
        D3d9Device* dev = g.dev;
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
    ~DeviceHalf() {
        if (!g.dev) return;
        SDL_GL_MakeCurrent(window, context);
        if (vb) vb->Release();
        if (decl) decl->Release();
        if (vs) vs->Release();
        if (ps) ps->Release();
    }
};

GLuint Shader(GLenum stage, const char* text) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// The raw half: the same drawing in GL calls, in a context of its own on
// the same driver.
struct RawHalf {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint prog = 0, vao = 0, vbo = 0, fbo = 0, tex = 0, depth = 0;
    GLint shiftAt = -1, colourAt = -1;
    std::string why;

    bool Open() {
        gltest::UseOffscreenOpenGl();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return why = "no SDL video", false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("raw", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) return why = "no GL context", false;
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(0);
        prog = glCreateProgram();
        glAttachShader(prog, Shader(GL_VERTEX_SHADER, "#version 330\nlayout(location = 0) in vec2 p;\nuniform vec4 shift;\n"
                                                       "void main() { gl_Position = vec4(p + shift.xy, 0.5, 1.0); }\n"));
        glAttachShader(prog, Shader(GL_FRAGMENT_SHADER, "#version 330\nuniform vec4 colour;\nout vec4 o;\n"
                                                         "void main() { o = colour; }\n"));
        glLinkProgram(prog);
        glUseProgram(prog);
        shiftAt = glGetUniformLocation(prog, "shift");
        colourAt = glGetUniformLocation(prog, "colour");
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        std::vector<float> tris = Triangles();
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(tris.size() * 4), tris.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        glEnableVertexAttribArray(0);
        // The device's back buffer and depth surface, in the forms its backend makes them.
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glViewport(0, 0, kSize, kSize);
        return true;
    }
    [[gnu::noinline]] void Frame() {  // out of line, for profiles
        SDL_GL_MakeCurrent(window, context);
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
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    ~RawHalf() {
        if (context) {
            SDL_GL_MakeCurrent(window, context);
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &depth);
            glDeleteTextures(1, &tex);
            glDeleteBuffers(1, &vbo);
            glDeleteVertexArrays(1, &vao);
            glDeleteProgram(prog);
            SDL_GL_MakeCurrent(nullptr, nullptr);
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
    }
};

// llvmpipe's rasteriser threads, as the driver was made with them.
double LlvmpipeThreads() {
    const char* t = std::getenv("LP_NUM_THREADS");
    return t ? std::atof(t) : -1.0;
}

void BM_DeviceBatches(benchmark::State& state) {
    DeviceHalf dev;
    if (!dev.Open()) return state.SkipWithError(dev.why.c_str());
    dev.Frame();  // llvmpipe makes its code for the frame's states
    for (auto _ : state) dev.Frame();
    state.counters["batches"] = kBatches;
    state.counters["lp_threads"] = LlvmpipeThreads();
}

void BM_RawGlBatches(benchmark::State& state) {
    RawHalf raw;
    if (!raw.Open()) return state.SkipWithError(raw.why.c_str());
    raw.Frame();
    for (auto _ : state) raw.Frame();
    state.counters["batches"] = kBatches;
    state.counters["lp_threads"] = LlvmpipeThreads();
}

double ThreadMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// Each iteration is a round of two frames of each half, device, raw, raw,
// device; a frame of each before timing makes llvmpipe's code for both.
void BM_DeviceBesideRawGl(benchmark::State& state) {
    DeviceHalf dev;
    RawHalf raw;
    if (!dev.Open()) return state.SkipWithError(dev.why.c_str());
    if (!raw.Open()) return state.SkipWithError(raw.why.c_str());
    dev.Frame();
    raw.Frame();
    std::vector<double> devMs, rawMs, devCpu, rawCpu;
    auto timed = [](auto frame, std::vector<double>* wall, std::vector<double>* cpu) {
        const double c = ThreadMillis();
        const auto start = std::chrono::steady_clock::now();
        frame();
        wall->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu->push_back(ThreadMillis() - c);
    };
    for (auto _ : state) {
        timed([&] { dev.Frame(); }, &devMs, &devCpu);
        timed([&] { raw.Frame(); }, &rawMs, &rawCpu);
        timed([&] { raw.Frame(); }, &rawMs, &rawCpu);
        timed([&] { dev.Frame(); }, &devMs, &devCpu);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["device_ms"] = median(devMs);
    state.counters["raw_ms"] = median(rawMs);
    state.counters["device_over_raw"] = median(devMs) / median(rawMs);
    state.counters["device_cpu_ms"] = median(devCpu);
    state.counters["raw_cpu_ms"] = median(rawCpu);
    state.counters["cpu_over_raw"] = median(devCpu) / median(rawCpu);
    state.counters["lp_threads"] = LlvmpipeThreads();
}

BENCHMARK(BM_DeviceBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawGlBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DeviceBesideRawGl)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
