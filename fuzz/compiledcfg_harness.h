#pragma once
// One run of the compiled configuration's load over arbitrary bytes, shared
// by the libFuzzer target, its seed writer and the corpus replay test.
// Byte 0: bit 0, the rest is the compiled copy "main.cfgc" itself (a
// damaged or hand-made one); clear, it is the text "main.cfg", which the
// game's compiler (ConfigWriteCompiled) turns into the copy. Bit 1: the heap
// is the main heap, whose end the reader lowers while it reads. Byte 1 sizes
// the heap (4 KB steps from 4 KB), byte 2 places the cursor in it (in
// 256ths); the rest is the file. ReadCompiledCfg then reads it. The run
// aborts when a promise breaks:
//   - nothing is written outside the heap, nor below the cursor;
//   - a copy that was read lies at the top of the free space, aligned,
//     taking only the room it needs, above every record the read made;
//   - the heap end and the configuration's allocation range are given back;
//   - nothing the read made points into the copy: the level records read
//     the same after the copy's room is written over.
// RunOne answers 1 when the copy was read.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/configwriter.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"

namespace compiledcfgfuzz {

constexpr u32 kGuard = 256;
constexpr u8 kGuardByte = 0xA5;
inline std::string g_folder;
inline void* g_storeStart = nullptr;

inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder);
    g_folder = folder;
    OsPathCacheFlush();
    VxFileSetDataPath(folder.c_str());
    g_storeStart = ConfigStoreCursor();
}

// What the level records hold, as text.
inline std::string Describe() {
    std::string d;
    auto put = [&d](const char* s) {
        d += s ? s : "-";
        d += '|';
    };
    for (const LevelRecord* r = LevelListFirst(); r; r = r->next) {
        put(r->name);
        put(r->path);
        put(r->dataPath);
        for (const char* s : r->sceneNames) put(s);
        put(r->startCharacter);
        for (const char* s : r->extraModuleNames) put(s);
        d += '\n';
    }
    return d;
}

inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "compiledcfg fuzzer: %s\n", what);
    std::abort();
}

inline int RunOne(const u8* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    const u8 mode = data[0];
    const u32 heapSize = 4096u * (1u + data[1]);
    const u32 offset = (u32)((u64)heapSize * data[2] / 256u);
    data += 3;
    size -= 3;
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(g_folder)) fs::remove_all(e.path());
    std::ofstream(fs::path(g_folder) / ((mode & 1) ? "main.cfgc" : "main.cfg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    OsPathCacheFlush();
    if (!(mode & 1) && !ConfigWriteCompiled("main.cfg")) return 0;
    // The copy as the file holds it (the engine names a file it makes in its
    // own letter case).
    std::vector<u8> copy;
    for (const auto& e : fs::directory_iterator(g_folder)) {
        std::string name = e.path().filename().string();
        for (char& c : name) c = (char)std::tolower((unsigned char)c);
        if (name != "main.cfgc") continue;
        std::ifstream in(e.path(), std::ios::binary);
        copy.assign(std::istreambuf_iterator<char>(in), {});
    }

    // The heap between two guards, in the program's static data as the
    // game's heap lies below 4 GB; the main heap words over it, or over a
    // block of their own when the heap read into is another.
    alignas(LEVEL_HEAP_ALIGN) static u8 block[4096u * 256u + 2 * kGuard];
    std::memset(block, kGuardByte, sizeof block);
    u8* heap = block + kGuard;
    u8* const end = heap + heapSize;
    static u8 other[4096];
    const bool main = (mode & 2) != 0;
    MainHeapUse(main ? heap : other, main ? heapSize : (u32)sizeof other);
    u8* localCursor = heap + offset;
    u8** cursor = main ? LevelHeapCursorAddress() : &localCursor;
    *cursor = heap + offset;
    u8* const start = *cursor;
    u8* const mainEnd = g_mainHeapEnd;
    ConfigStoreSetCursor(g_storeStart);
    LevelListReset();
    LevelDefReset();
    g_currentLevel = nullptr;
    g_levelState.startLevelName = nullptr;
    std::memset(heap, 0, heapSize);

    const int read = ReadCompiledCfg(cursor, end, "main.cfg");
    Check(g_mainHeapEnd == mainEnd, "the heap end was not given back");
    Check(g_configCursor == cursor && g_configEnd == end, "the configuration's range was not given back");
    for (u8* p = heap - kGuard; p < heap; ++p) Check(*p == kGuardByte, "a byte before the heap was written");
    for (u8* p = end; p < end + kGuard; ++p) Check(*p == kGuardByte, "a byte past the heap was written");
    for (u8* p = heap; p < start; ++p) Check(*p == 0, "a byte below the cursor was written");
    Check(*cursor >= start && *cursor <= end, "the cursor left the heap");
    if (read) {
        const uintptr_t room = (copy.size() + LEVEL_HEAP_ALIGN - 1) & ~(uintptr_t)(LEVEL_HEAP_ALIGN - 1);
        u8* const at = (u8*)(((uintptr_t)end & ~(uintptr_t)(LEVEL_HEAP_ALIGN - 1)) - room);
        Check(!copy.empty() && at >= start && *cursor <= at, "the copy does not lie above the records");
        Check(std::memcmp(at, copy.data(), copy.size()) == 0, "the copy is not where it was read, as it was");
        const std::string before = Describe();
        std::memset(at, 0xCD, (size_t)(end - at));
        Check(Describe() == before, "a record points into the copy");
    }
    if (main) g_heapCursor = nullptr;
    MainHeapUse(nullptr, 0);
    return read;
}

}  // namespace compiledcfgfuzz
