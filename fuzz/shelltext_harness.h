#pragma once
// One run of the shell's two small text readers over arbitrary bytes, shared
// by the libFuzzer target, its seed writer and the corpus replay test. Byte 0
// picks the reader: bit 0 clear, a level sound list read into a small heap
// (the records must lie inside it, below the cursor, the names with them);
// set, a command file (the words must fit the store). The rest is the file,
// written into a private data folder first. RunOne answers -1 when a reader
// broke what it promises.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/shell/levelsounds.h"
#include "game/shell/options.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"

namespace shelltextfuzz {

constexpr u32 kHeap = 4096;
inline std::string g_folder;

inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder);
    g_folder = folder;
    VxFileSetDataPath(folder.c_str());
}

inline int LevelSounds(const std::string& text) {
    std::ofstream(std::filesystem::path(g_folder) / "sounds.cfg", std::ios::binary) << text;
    OsPathCacheFlush();
    alignas(16) static u8 heap[kHeap + 64];
    std::memset(heap, 0xCD, sizeof heap);
    u8* cursor = heap;
    u8* const limit = heap + kHeap;
    LevelSoundsRead("sounds.cfg", &cursor, limit);
    if (cursor < heap || cursor > limit || ((uintptr_t)cursor & 3)) return -1;
    for (u32 i = kHeap; i < sizeof heap; ++i)
        if (heap[i] != 0xCD) return -1;
    int records = 0;
    for (const LevelSoundRecord* r = g_levelSounds; r; r = r->next, ++records) {
        const u8* at = reinterpret_cast<const u8*>(r);
        if (at < heap || at + sizeof *r > cursor || records > (int)kHeap) return -1;
        if (reinterpret_cast<const u8*>(r->name) < heap || reinterpret_cast<const u8*>(r->name) >= at) return -1;
        if (reinterpret_cast<const u8*>(LevelSoundIds(r) + r->count) > cursor) return -1;
        if (LevelSoundsFind(r->name) == nullptr) return -1;
    }
    g_levelSounds = nullptr;
    return 1;
}

inline int CommandFile(const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(g_folder) / "commands.txt";
    std::ofstream(path, std::ios::binary) << text;
    OsPathCacheFlush();
    OptionsReset();
    int count = -1;
    char** words = nullptr;
    ReadCommandFile(path.string().c_str(), &count, &words);
    if (count < 0 || count > COMMAND_FILE_WORDS || (count && !words)) return -1;
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) bytes += std::strlen(words[i]) + 1;
    if (bytes > (size_t)COMMAND_FILE_TEXT) return -1;
    BuildCommandLineText(words, count);
    if (std::strlen(GetCommandLineText()) >= (size_t)COMMAND_LINE_TEXT) return -1;
    OptionsReset();
    return 1;
}

inline int RunOne(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    return (data[0] & 1) ? CommandFile(text) : LevelSounds(text);
}

}  // namespace shelltextfuzz
