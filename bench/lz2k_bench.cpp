// LZ2K decoding throughput beside zlib's inflate (level 6, the same 32 KB
// blocks, one inflate state) and a plain copy of the output. Figures are
// MB/s of output; BM_Lz2kBesideZlib runs the decoders by turns and gives the
// ratios, which hold steady on a loaded machine where the separate figures
// do not.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testsupport/lz2kencoder.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxlz2k.h"

namespace {

using testsupport::Bytes;

struct Block {
    Bytes plain;
    Bytes lz2k;  // payload
    Bytes zlib;
};

Bytes Vector(const std::string& name) { return testsupport::ReadFileBytes(std::string(BM_TESTDATA_DIR) + "/lz2k/" + name); }

Bytes Deflate(const Bytes& in) {
    uLongf size = compressBound(in.size());
    Bytes out(size);
    compress2(out.data(), &size, in.data(), in.size(), 6);
    out.resize(size);
    return out;
}

// About 4 MB of word salad from the shared text: its words in a random order.
Bytes LargeText() {
    Bytes text = Vector("text.bin");
    std::vector<std::string> words;
    std::string cur;
    for (u8 c : text) {
        cur += (char)c;
        if (c == ' ' || c == '\n') {
            words.push_back(cur);
            cur.clear();
        }
    }
    std::mt19937 rng(5);
    Bytes out;
    while (out.size() < (4u << 20)) {
        const std::string& w = words[rng() % words.size()];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(4u << 20);
    return out;
}

const std::vector<Block>& Set(int which) {
    static std::vector<Block> sets[2];
    std::vector<Block>& s = sets[which];
    if (s.empty()) {
        if (which == 0) {
            for (const char* v : {"text", "zeros", "small"}) {
                Bytes block = Vector(std::string(v) + ".lz2k");
                Block b;
                b.plain = Vector(std::string(v) + ".bin");
                b.lz2k.assign(block.begin() + 12, block.end());
                s.push_back(b);
            }
        } else {
            Bytes all = LargeText();
            for (size_t at = 0; at < all.size(); at += LZ2K_BLOCK_MAX) {
                Block b;
                b.plain.assign(all.begin() + at, all.begin() + std::min(all.size(), at + LZ2K_BLOCK_MAX));
                b.lz2k = testsupport::Lz2kEncodePayload(b.plain);
                s.push_back(b);
            }
        }
        for (Block& b : s) b.zlib = Deflate(b.plain);
    }
    return s;
}

size_t OutputBytes(const std::vector<Block>& s) {
    size_t n = 0;
    for (const Block& b : s) n += b.plain.size();
    return n;
}

// One pass over a corpus; false when a block does not decode to its data
// (checked once, before timing).
bool Lz2kPass(const std::vector<Block>& s, Bytes& out, bool check) {
    for (const Block& b : s) {
        int n = Lz2kDecode(b.lz2k.data(), out.data(), (u32)b.lz2k.size(), (u32)b.plain.size());
        if (check && (n != (int)b.plain.size() || std::memcmp(out.data(), b.plain.data(), b.plain.size()) != 0))
            return false;
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    return true;
}

// One inflate state for every block, reset between them, as a program that
// inflates many blocks would keep it (uncompress would build and free a state
// and its window each call). The streams keep zlib's wrapper, so the Adler-32
// check is paid as uncompress pays it; the raw variant drops it.
struct Inflater {
    z_stream z{};
    bool raw;
    explicit Inflater(bool r) : raw(r) { inflateInit2(&z, raw ? -15 : 15); }
    ~Inflater() { inflateEnd(&z); }
    bool Pass(const std::vector<Block>& s, Bytes& out) {
        for (const Block& b : s) {
            inflateReset(&z);
            // Raw streams are the zlib ones without their 2-byte head and 4-byte tail.
            z.next_in = const_cast<Bytef*>(b.zlib.data()) + (raw ? 2 : 0);
            z.avail_in = (uInt)b.zlib.size() - (raw ? 6 : 0);
            z.next_out = out.data();
            z.avail_out = (uInt)out.size();
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != b.plain.size()) return false;
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        return true;
    }
};

void BM_Lz2kDecode(benchmark::State& state) {
    const std::vector<Block>& s = Set((int)state.range(0));
    Bytes out(LZ2K_BLOCK_MAX);
    if (!Lz2kPass(s, out, true)) return state.SkipWithError("decode mismatch");
    for (auto _ : state) Lz2kPass(s, out, false);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)OutputBytes(s));
}

void ZlibInflate(benchmark::State& state, bool raw) {
    const std::vector<Block>& s = Set((int)state.range(0));
    Bytes out(LZ2K_BLOCK_MAX);
    Inflater z(raw);
    for (auto _ : state)
        if (!z.Pass(s, out)) return state.SkipWithError("inflate failed");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)OutputBytes(s));
}

void BM_ZlibInflate(benchmark::State& state) { ZlibInflate(state, false); }
void BM_ZlibInflateRaw(benchmark::State& state) { ZlibInflate(state, true); }

// LZ2K, zlib and raw zlib by turns, each round some passes over the corpus
// (about 2 ms of LZ2K), so that all three see the same load on a shared
// machine: the medians of MB/s of output and of zlib's times over LZ2K's
// ("x_zlib" is how many times faster LZ2K is).
void BM_Lz2kBesideZlib(benchmark::State& state) {
    const std::vector<Block>& s = Set((int)state.range(0));
    const int passes = state.range(0) == 0 ? 64 : 1;
    Bytes out(LZ2K_BLOCK_MAX);
    Inflater zlib(false), raw(true);
    if (!Lz2kPass(s, out, true)) return state.SkipWithError("decode mismatch");
    auto micros = [passes](auto run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < passes; ++i) run();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> lz, zl, rw, overZlib, overRaw;
    bool ok = true;
    for (auto _ : state) {
        const double a = micros([&] { Lz2kPass(s, out, false); });
        const double b = micros([&] { ok &= zlib.Pass(s, out); });
        const double c = micros([&] { ok &= raw.Pass(s, out); });
        lz.push_back(a), zl.push_back(b), rw.push_back(c), overZlib.push_back(b / a), overRaw.push_back(c / a);
    }
    if (!ok) return state.SkipWithError("inflate failed");
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double bytes = (double)OutputBytes(s) * passes;  // bytes / microsecond = MB/s
    state.counters["lz2k_MBps"] = bytes / median(lz);
    state.counters["zlib_MBps"] = bytes / median(zl);
    state.counters["raw_MBps"] = bytes / median(rw);
    state.counters["x_zlib"] = median(overZlib);
    state.counters["x_raw"] = median(overRaw);
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<Block>& s = Set((int)state.range(0));
    Bytes out(LZ2K_BLOCK_MAX);
    for (auto _ : state) {
        for (const Block& b : s) {
            std::memcpy(out.data(), b.plain.data(), b.plain.size());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)OutputBytes(s));
}

// Argument 0: the shared vectors; 1: the large text in 32 KB blocks.
BENCHMARK(BM_Lz2kDecode)->Arg(0)->Arg(1);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1);
BENCHMARK(BM_ZlibInflateRaw)->Arg(0)->Arg(1);
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);
BENCHMARK(BM_Lz2kBesideZlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
