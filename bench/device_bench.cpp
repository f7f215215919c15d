// One frame of 10,000 small batches, drawn through the device's OpenGL
// backend and through GL calls written here, under SDL's offscreen driver
// with Mesa's llvmpipe. Both draw the same triangles into a 256 x 256
// offscreen target (colour and a D24S8 depth buffer) with one constant
// change each for the vertex and pixel halves and one draw a batch, then
// copy it to the window, swap and finish. The ratio of the two frame times
// is the device layer's cost.
//
// A driver made once serves every context of a process, and two contexts
// open at once slow both halves (the raw one most), so
// BM_DeviceBesideRawGl runs each half in a process of its own, one after
// the other in the order device, raw, raw, device, ... (rounds of
// --rounds=N, 4 by default), so that both see the same load on a shared
// machine: each process opens its half, draws a frame untimed (llvmpipe
// makes its code) and times frames, and the row gives the medians of the
// halves' frame times and of the drawing thread's processor times, and
// both ratios. Rasterising is on the calling thread unless LP_NUM_THREADS
// says otherwise, e.g. `LP_NUM_THREADS=4 tools/bench device`.
//
// BM_DeviceLayerNullDriver times the device layer alone: the device half's
// frame, less the present, with every GL entry point the backend calls
// turned into one that does nothing (after the half is open and has drawn
// a frame for real), so that what is left is the device's own work: its
// argument checks, state filtering and call translation. It gives the
// microseconds of a frame, the nanoseconds of one of its calls and the GL
// calls the device made a frame (the raw half makes three a batch).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "benchspawn.h"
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
        Batches();
        g.dev->Present(nullptr, nullptr, nullptr, nullptr);
        glFinish();
    }
    // The frame up to its present: the clear, the states and the draws.
    [[gnu::noinline]] void Batches() {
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

constexpr int kChildFrames = 6;  // frames a half's process times
int g_rounds = 4;

// The child's side: one half opened alone in this process, a frame untimed,
// then kChildFrames timed; the medians of frame time and processor time on
// standard output. 0 when the half could not be opened.
template <class Half>
int RunHalf() {
    Half half;
    if (!half.Open()) {
        std::fprintf(stderr, "device_bench: %s\n", half.why.c_str());
        return 1;
    }
    half.Frame();
    std::vector<double> wall, cpu;
    for (int i = 0; i < kChildFrames; ++i) {
        const double c = ThreadMillis();
        const auto start = std::chrono::steady_clock::now();
        half.Frame();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(ThreadMillis() - c);
    }
    std::printf("half %.4f %.4f\n", Median(wall), Median(cpu));
    std::fflush(stdout);
    return 0;
}

// Runs this program again as one half; its medians, or false.
bool SpawnHalf(const char* which, double* wallMs, double* cpuMs) {
    std::string text;
    return BenchRunSelf({std::string("--half=") + which}, &text) &&
           std::sscanf(text.c_str(), "half %lf %lf", wallMs, cpuMs) == 2;
}

// Each half in its own process, by turns: rounds of device, raw, raw, device.
void BM_DeviceBesideRawGl(benchmark::State& state) {
    std::vector<double> devMs, rawMs, devCpu, rawCpu, wallRatio, cpuRatio;
    for (auto _ : state) {
        for (int round = 0; round < g_rounds; ++round) {
            double w[4], c[4];
            const char* order[4] = {"device", "raw", "raw", "device"};
            for (int k = 0; k < 4; ++k)
                if (!SpawnHalf(order[k], &w[k], &c[k])) return state.SkipWithError("a half's process failed");
            devMs.push_back(w[0]), devMs.push_back(w[3]), rawMs.push_back(w[1]), rawMs.push_back(w[2]);
            devCpu.push_back(c[0]), devCpu.push_back(c[3]), rawCpu.push_back(c[1]), rawCpu.push_back(c[2]);
            wallRatio.push_back((w[0] + w[3]) / (w[1] + w[2]));
            cpuRatio.push_back((c[0] + c[3]) / (c[1] + c[2]));
        }
    }
    auto spread = [](const std::vector<double>& v) {
        const double m = Median(v);
        return m > 0 ? (*std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end())) / m : 0.0;
    };
    state.counters["device_ms"] = Median(devMs);
    state.counters["raw_ms"] = Median(rawMs);
    state.counters["device_over_raw"] = Median(wallRatio);
    state.counters["device_over_raw_spread"] = spread(wallRatio);
    state.counters["device_cpu_ms"] = Median(devCpu);
    state.counters["raw_cpu_ms"] = Median(rawCpu);
    state.counters["cpu_over_raw"] = Median(cpuRatio);
    state.counters["cpu_over_raw_spread"] = spread(cpuRatio);
    state.counters["rounds"] = g_rounds;
    state.counters["lp_threads"] = LlvmpipeThreads();
}

// ---- the device layer on a driver that does nothing ----

uint64_t g_nullCalls;  // calls the null driver took

template <class R, class... A>
R NullGl(A...) {
    ++g_nullCalls;
    return R();
}

// The GL entry points the backend calls, each swapped for one that does
// nothing (and answers 0: no error, no reset) and back.
struct NullDriver {
    struct Saved {
        void** slot;
        void* was;
    };
    std::vector<Saved> saved;
    template <class R, class... A>
    void Swap(R (**slot)(A...)) {
        saved.push_back({reinterpret_cast<void**>(slot), reinterpret_cast<void*>(*slot)});
        *slot = &NullGl<R, A...>;
    }
    void On() {
#define BM_NULL_GL(name) Swap(&epoxy_##name);
        BM_NULL_GL(glActiveTexture) BM_NULL_GL(glAttachShader) BM_NULL_GL(glBindBuffer) BM_NULL_GL(glBindFramebuffer)
        BM_NULL_GL(glBindRenderbuffer) BM_NULL_GL(glBindSampler) BM_NULL_GL(glBindTexture) BM_NULL_GL(glBindVertexArray)
        BM_NULL_GL(glBlendColor) BM_NULL_GL(glBlendEquationSeparate) BM_NULL_GL(glBlendFuncSeparate)
        BM_NULL_GL(glBlitFramebuffer) BM_NULL_GL(glBufferData) BM_NULL_GL(glBufferSubData) BM_NULL_GL(glClear)
        BM_NULL_GL(glClearColor) BM_NULL_GL(glClearDepth) BM_NULL_GL(glClearStencil) BM_NULL_GL(glColorMaski)
        BM_NULL_GL(glCullFace) BM_NULL_GL(glDepthFunc) BM_NULL_GL(glDepthMask) BM_NULL_GL(glDepthRange)
        BM_NULL_GL(glDisable) BM_NULL_GL(glDisableVertexAttribArray) BM_NULL_GL(glDrawArrays) BM_NULL_GL(glDrawBuffer)
        BM_NULL_GL(glDrawBuffers) BM_NULL_GL(glDrawElementsBaseVertex) BM_NULL_GL(glEnable)
        BM_NULL_GL(glEnableVertexAttribArray) BM_NULL_GL(glFinish) BM_NULL_GL(glFrontFace) BM_NULL_GL(glGetError)
        BM_NULL_GL(glGetGraphicsResetStatus) BM_NULL_GL(glPixelStorei) BM_NULL_GL(glPointSize)
        BM_NULL_GL(glPolygonMode) BM_NULL_GL(glPolygonOffset) BM_NULL_GL(glReadBuffer) BM_NULL_GL(glSamplerParameterf)
        BM_NULL_GL(glSamplerParameterfv) BM_NULL_GL(glSamplerParameteri) BM_NULL_GL(glScissor)
        BM_NULL_GL(glStencilFuncSeparate) BM_NULL_GL(glStencilMask) BM_NULL_GL(glStencilOpSeparate)
        BM_NULL_GL(glTexParameteri) BM_NULL_GL(glTexParameteriv) BM_NULL_GL(glTexSubImage2D) BM_NULL_GL(glUniform1i)
        BM_NULL_GL(glUniform2f) BM_NULL_GL(glUniform2fv) BM_NULL_GL(glUniform4f) BM_NULL_GL(glUniform4fv)
        BM_NULL_GL(glUniform4iv) BM_NULL_GL(glUniformMatrix4fv) BM_NULL_GL(glUseProgram) BM_NULL_GL(glVertexAttrib4f)
        BM_NULL_GL(glVertexAttribPointer) BM_NULL_GL(glViewport) BM_NULL_GL(glClipControl)
#undef BM_NULL_GL
    }
    void Off() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) *it->slot = it->was;
        saved.clear();
    }
};

// The device half's batches (no present) on the null driver: the device
// layer's own time for a frame of 10,000 batches of four calls each.
void BM_DeviceLayerNullDriver(benchmark::State& state) {
    DeviceHalf dev;
    if (!dev.Open()) return state.SkipWithError(dev.why.c_str());
    dev.Frame();  // for real: every program and state the frame needs exists
    NullDriver null;
    null.On();
    dev.Batches();
    g_nullCalls = 0;
    for (auto _ : state) dev.Batches();
    const double glCalls = (double)g_nullCalls / (double)state.iterations();
    null.Off();
    glFinish();
    constexpr double kCalls = 4.0 * kBatches + 6;  // two constants and a draw a batch, the set-up calls
    state.counters["calls"] = kCalls;
    state.counters["gl_calls"] = glCalls;  // what the device asked of the driver a frame
    state.counters["time/call"] =
        benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_DeviceBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawGlBatches)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DeviceBesideRawGl)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DeviceLayerNullDriver)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

// --half=device|raw: this process is one half of BM_DeviceBesideRawGl's
// round; --rounds=N: that benchmark's rounds.
int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--half=device") == 0) return RunHalf<DeviceHalf>();
        if (std::strcmp(argv[i], "--half=raw") == 0) return RunHalf<RawHalf>();
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            g_rounds = std::atoi(argv[i] + 9);
            if (g_rounds < 1) {
                std::fprintf(stderr, "device_bench: --rounds takes a count above 0\n");
                return 2;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
