#pragma once
// One input of the texture-file fuzzer, shared by the fuzz target, its seed
// writer and the test that replays its corpus. Byte 0 gives the room the
// loader's memory has for the texture record past the cursor (255: no
// limit); the rest is the file "tex\fuzz_PC.dds" in a private data folder,
// loaded with VxTexLoad on a headless device. A refused file must leave the
// cursor where it was and nothing behind (no device object, no texture
// slot, no reference to the device); an accepted one must have taken one
// record inside the room, its size read back, and leave nothing once
// released. The run aborts when a
// promise breaks; RunOne answers 1 when the texture loaded.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/osfile.h"
#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vxcore/vxfile.h"

namespace texloadfuzz {

constexpr u8 kNoLimit = 255;
inline std::string g_folder;

// The device, the texture slots and the data folder; call once before RunOne.
inline void Setup(const std::string& folder) {
    SceneFuzzSetUp();
    std::filesystem::create_directories(folder + "/tex");
    g_folder = folder;
    VxFileSetDataPath(folder.c_str());
}

// The device's references: a load must give back any it takes.
inline u32 DeviceRefs() {
    const u32 n = VxPcDev.device->AddRef();
    VxPcDev.device->Release();
    return n;
}

inline int RunOne(const u8* data, size_t size) {
    SceneFuzzState* st = SceneFuzzSetUp();
    if (!st->memory || size < 1 || size > (4u << 20)) return 0;
    const u32 refs = DeviceRefs();
    const u8 room = data[0];
    std::ofstream(std::filesystem::path(g_folder) / "tex" / "fuzz_PC.dds", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), (std::streamsize)(size - 1));
    OsPathCacheFlush();
    const SceneFuzzCounts before = SceneFuzzCount();
    // The cursor off the 4-byte grid the record is placed on.
    u8* const start = st->scenes + 1;
    u8* cursor = start;
    const u8* limit = room == kNoLimit ? nullptr : start + room;
    const VxTexId id = VxTexLoad("tex\\fuzz", &cursor, limit);
    if (!id) {
        SceneFuzzOracle(cursor == start, "a refused texture moved the cursor");
        SceneFuzzOracle(SceneFuzzCount() == before, "a refused texture left objects behind");
        SceneFuzzOracle(DeviceRefs() == refs, "a refused texture kept a reference to the device");
        return 0;
    }
    u8* const at = (u8*)(((uintptr_t)start + 3) & ~(uintptr_t)3);
    SceneFuzzOracle(cursor == at + VX_TEX_RECORD_SIZE, "the record is not where the cursor was");
    SceneFuzzOracle(!limit || cursor <= limit, "the record passed the room it was given");
    const VxTexture* record = VxTexGetRecord(id);
    SceneFuzzOracle(record == reinterpret_cast<const VxTexture*>(at), "the slot holds another record");
    SceneFuzzOracle(record->width && record->height && VxTexGetWidth(id) == record->width &&
                        VxTexGetHeight(id) == record->height,
                    "a loaded texture has no size");
    SceneFuzzOracle(record->data == nullptr && record->texture.Get() != nullptr, "a loaded texture has no device object");
    VxTexRelease(id);
    SceneFuzzOracle(SceneFuzzCount() == before, "a released texture left objects behind");
    SceneFuzzOracle(DeviceRefs() == refs, "a released texture kept a reference to the device");
    return 1;
}

}  // namespace texloadfuzz
