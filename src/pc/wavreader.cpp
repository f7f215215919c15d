// The WAV reader.
//
// A WAV is a RIFF "WAVE" container: 8-byte chunk headers (id, length), a
// "fmt " chunk of at least 16 bytes and a "data" chunk of PCM blocks. The
// reader walks the chunks from the 12-byte RIFF header, keeps the format and
// where the data lies, and then reads whole blocks. The last block of the
// data is never handed out, so the readable size is the data less one block.
//
// It refuses, with a warning: a missing or short RIFF header, a "fmt " chunk
// shorter than 16 bytes or running past the end of the file, any format but
// PCM of 8 or 16 bits in one or two channels with a matching block size and
// a rate of 100 to 200,000 Hz, and a "data" chunk of less than one block. A
// "data" chunk that claims more bytes than the file holds is cut to what is
// there (a truncated file still plays what it has).
#include "pc/wavreader.h"

#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"

#include <cstring>

namespace {

constexpr u32 kFmtMin = 16;

u32 Le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }
u16 Le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

bool ReadAt(WavReader* r, u64 pos, void* out, u32 n) {
    if (pos + n > r->limit) return false;
    if (OsFileSeek(r->file, static_cast<s64>(r->base + pos), OS_SEEK_SET) < 0) return false;
    return OsFileRead(r->file, out, n) == static_cast<s64>(n);
}

// Finds the chunk id from pos on; returns its body offset and length.
bool FindChunk(WavReader* r, u64 pos, const char* id, u64* body, u32* length) {
    u8 head[8];
    while (ReadAt(r, pos, head, 8)) {
        u32 len = Le32(head + 4);
        if (std::memcmp(head, id, 4) == 0) {
            *body = pos + 8;
            *length = len;
            return true;
        }
        pos += 8 + static_cast<u64>(len);  // no pad byte after odd lengths
    }
    return false;
}

s32 Fail(WavReader* r, const char* name, const char* why) {
    VX_WARNING("WAV %s refused: %s", name ? name : "", why);
    WavReaderClose(r);
    return WAV_E_FAIL;
}

s32 Parse(WavReader* r, const char* name, DsWaveFormat* out) {
    u8 riff[12];
    if (!ReadAt(r, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return Fail(r, name, "no RIFF WAVE header");
    u64 body = 0;
    u32 len = 0;
    if (!FindChunk(r, 12, "fmt ", &body, &len)) return Fail(r, name, "no fmt chunk");
    if (len < kFmtMin) return Fail(r, name, "fmt chunk too short");
    if (body + len > r->limit) return Fail(r, name, "fmt chunk runs past the end of the file");
    u8 f[16];
    if (!ReadAt(r, body, f, 16)) return Fail(r, name, "fmt chunk unreadable");
    DsWaveFormat fmt{Le16(f), Le16(f + 2), Le32(f + 4), Le32(f + 8), Le16(f + 12), Le16(f + 14), 0};
    if (fmt.formatTag != DS_FORMAT_PCM) return Fail(r, name, "not PCM");
    if ((fmt.channels != 1 && fmt.channels != 2) || (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16))
        return Fail(r, name, "unplayable channels or bits");
    if (fmt.blockAlign != fmt.channels * fmt.bitsPerSample / 8) return Fail(r, name, "block size does not match");
    if (fmt.samplesPerSec < DSBFREQUENCY_MIN || fmt.samplesPerSec > DSBFREQUENCY_MAX)
        return Fail(r, name, "sample rate out of range");
    u64 dataBody = 0;
    u32 dataLen = 0;
    if (!FindChunk(r, body + len, "data", &dataBody, &dataLen)) return Fail(r, name, "no data chunk");
    if (dataBody > r->limit || dataBody > 0xFFFFFFFFu) return Fail(r, name, "data chunk outside the file");
    if (dataBody + dataLen > r->limit) {
        u64 have = r->limit - dataBody;
        VX_WARNING("WAV %s: data chunk of %u bytes cut to the %llu the file holds", name ? name : "", dataLen,
                   static_cast<unsigned long long>(have));
        dataLen = static_cast<u32>(have);
    }
    if (dataLen < fmt.blockAlign) return Fail(r, name, "data chunk empty");
    r->format = fmt;
    r->dataOffset = static_cast<u32>(dataBody);
    r->dataLength = dataLen;
    r->firstBlock = 0;
    r->currentBlock = 0;
    r->lastBlock = static_cast<s32>(dataLen / fmt.blockAlign) - 1;
    if (out) *out = fmt;
    return WAV_OK;
}

}  // namespace

void WavReaderInit(WavReader* r) {
    if (!r) return;
    std::memset(r, 0, sizeof(*r));
}

s32 WavReaderOpen(WavReader* r, VxPak* pak, const char* name, DsWaveFormat* format) {
    if (!r || !name) return WAV_E_FAIL;
    WavReaderClose(r);
    if (!pak) {
        // the file layer's rules place the name under the data folder; the
        // file itself is opened here, as the loader and stream threads read
        // beside the main thread
        char host[VX_FILE_NAME_MAX];
        if (!VxHostTranslateName(VxFileGetHostDevice(), host, name, sizeof(host))) return WAV_E_FAIL;
        r->file = OsFileOpen(host, OS_FILE_READ);
        if (!r->file) {
            VX_WARNING("WAV %s: no such file; it is not played", name);
            return WAV_E_FAIL;
        }
        s64 len = OsFileLength(r->file);
        if (len < 0) return Fail(r, name, "length unknown");
        r->base = 0;
        r->limit = static_cast<u64>(len);
        return Parse(r, name, format);
    }
    // in place inside the pak: only a stored member can be read that way
    s64 offset = 0;
    u32 stored = 0;
    int index = VxPakLocate(pak, name, &offset, &stored);
    if (index < 0 || !pak->storedName) return WAV_E_FAIL;
    if (pak->entries[index].type != VX_PAK_TYPE_STORED) {
        VX_WARNING("WAV %s refused: packed members cannot be streamed", name);
        return WAV_E_FAIL;
    }
    return WavReaderOpenIn(r, pak->storedName, static_cast<u64>(offset), stored, format);
}

s32 WavReaderOpenIn(WavReader* r, const char* container, u64 offset, u64 length, DsWaveFormat* format) {
    if (!r || !container) return WAV_E_FAIL;
    WavReaderClose(r);
    r->file = OsFileOpen(container, OS_FILE_READ);
    if (!r->file) return WAV_E_FAIL;
    s64 len = OsFileLength(r->file);
    if (len < 0 || offset > static_cast<u64>(len) || length > static_cast<u64>(len) - offset)
        return Fail(r, container, "member outside its container");
    r->base = offset;
    r->limit = length;
    return Parse(r, container, format);
}

s32 WavReaderRead(WavReader* r, void* buffer, u32 bytes, u32* read) {
    if (read) *read = 0;
    if (!r || !r->file || (!buffer && bytes)) return WAV_E_FAIL;
    const u32 block = r->format.blockAlign;
    s64 blocks = static_cast<s64>(bytes / block);
    s64 left = static_cast<s64>(r->lastBlock) - r->currentBlock;
    if (blocks > left) blocks = left;
    if (blocks <= 0) return WAV_OK;
    u64 pos = r->base + r->dataOffset + static_cast<u64>(r->currentBlock) * block;
    if (OsFileSeek(r->file, static_cast<s64>(pos), OS_SEEK_SET) < 0) return WAV_E_FAIL;
    u32 want = static_cast<u32>(blocks) * block;
    s64 got = OsFileRead(r->file, buffer, want);
    if (got < 0) return WAV_E_FAIL;
    if (read) *read = static_cast<u32>(got);
    if (static_cast<u32>(got) != want) return WAV_E_FAIL;
    r->currentBlock += static_cast<s32>(blocks);
    return WAV_OK;
}

u32 WavReaderSize(const WavReader* r) {
    if (!r || !r->file) return 0;
    return static_cast<u32>(r->lastBlock - r->firstBlock) * r->format.blockAlign;
}

s32 WavReaderRewind(WavReader* r) {
    if (!r || !r->file) return WAV_E_FAIL;
    r->currentBlock = r->firstBlock;
    return WAV_OK;
}

u32 WavReaderSeek(WavReader* r, f32 seconds) {
    if (!r || !r->file || r->format.blockAlign == 0) return 0;
    double block = static_cast<double>(r->format.avgBytesPerSec) / r->format.blockAlign * seconds;
    s64 b = block > 2.0e9 ? 2000000000 : block < -2.0e9 ? -2000000000 : static_cast<s64>(block);
    if (b < r->firstBlock) b = r->firstBlock;
    if (b > r->lastBlock) b = r->lastBlock;
    r->currentBlock = static_cast<s32>(b);
    return static_cast<u32>(r->currentBlock) * r->format.blockAlign;
}

s32 WavReaderClose(WavReader* r) {
    if (!r || !r->file) return WAV_E_FAIL;
    OsFileClose(r->file);
    r->file = nullptr;
    return WAV_OK;
}
