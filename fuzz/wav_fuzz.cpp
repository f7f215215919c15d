// The WAV reader over any bytes: opened as a whole host file, then read to
// the end in odd-sized steps, sought and read again.
#include "pc/wavreader.h"

#include "vx2api/vxcore/vxerror.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
void Quiet(VxReportKind, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = [] {
        std::string p = "/tmp/wav_fuzz_" + std::to_string(getpid()) + ".wav";
        VxReportSetSink(Quiet);
        return p;
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    WavReader r;
    WavReaderInit(&r);
    DsWaveFormat format{};
    if (WavReaderOpenIn(&r, path.c_str(), 0, size, &format) == WAV_OK) {
        std::vector<uint8_t> buffer(4099);
        u32 got = 0;
        const u32 limit = WavReaderSize(&r);
        u32 total = 0;
        while (WavReaderRead(&r, buffer.data(), static_cast<u32>(buffer.size()), &got) == WAV_OK && got > 0) {
            total += got;
            if (total > limit) std::abort();  // never past the readable size
        }
        WavReaderSeek(&r, size ? data[0] * 0.01f : 0.0f);
        WavReaderRead(&r, buffer.data(), 64, &got);
        WavReaderRewind(&r);
        WavReaderClose(&r);
    }
    return 0;
}
