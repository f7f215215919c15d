#pragma once
// RIFF WAVE reader for the sample loader and the stream players: PCM only,
// from a host file or in place inside a container file.
#include "platform/dsound/dsound.h"
#include "vx2api/vxcore/vxtypes.h"

struct OsFile;
struct VxPak;

constexpr s32 WAV_OK = 0;
constexpr s32 WAV_E_FAIL = static_cast<s32>(0x80004005u);

struct WavReader {
    OsFile* file;       // null when closed
    u64 base;           // offset of the WAV inside its container (0 for a plain file)
    DsWaveFormat format;
    s32 firstBlock;
    s32 lastBlock;      // data length / block size - 1
    s32 currentBlock;
    u32 dataOffset;     // from base
    u32 dataLength;
    u64 limit;          // bytes of the WAV from base, as the container holds them
};

// Opens name under the data folder (pak null), or the stored member name of
// pak in place inside the pak's own file.
s32 WavReaderOpen(WavReader* r, VxPak* pak, const char* name, DsWaveFormat* format);
// The bytes at offset..offset+length of a host file (a translated name).
s32 WavReaderOpenIn(WavReader* r, const char* container, u64 offset, u64 length, DsWaveFormat* format);
s32 WavReaderRead(WavReader* r, void* buffer, u32 bytes, u32* read);
u32 WavReaderSize(const WavReader* r);
s32 WavReaderRewind(WavReader* r);
u32 WavReaderSeek(WavReader* r, f32 seconds);
s32 WavReaderClose(WavReader* r);
void WavReaderInit(WavReader* r);
