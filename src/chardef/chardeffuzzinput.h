/*
 * Turns one byte string into one run of a character data reader and aborts when the result breaks
 * a rule. Setup must come first: it creates the folder, installs the hooks and takes the memory.
 * RunOne then calls Reset, writes the bytes out as a file, runs the chosen reader on it and checks
 * where the heap cursor ended. All of them share the one State behind S(), and the hooks hand out
 * that same cursor and string store.
 */
#pragma once
// One input of the character-definition fuzzer, shared by the fuzz target,
// its seed writer and the test that replays its corpus. Byte 0 picks the
// reader (its value modulo 6); the rest is the file:
//   0 a character definition file, parsed and copied out;
//   1 a level's creatures.cfg (CHARACTER blocks, INCLUDE, PLATFORM);
//   2 ModCreTypes.cfg, then its types looked up;
//   3 main configuration text with CREATURE, Weapon and ForceProjectiles
//     blocks, then the definitions and weapons looked up;
//   4 a character's animation pack "chars\fz\Fz_PC.pak" under a fixed
//     definition naming two animations;
//   5 the same definition's loose animation file "chars\fz\idle.an3".
// Everything is read into a private data folder and a heap of the target's
// own; what a reader builds must lie inside that heap, and everything is
// released before the next input.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "chardef/charbase.h"
#include "chardef/characterdef.h"
#include "chardef/chargamehooks.h"
#include "chardef/creaturescfg.h"
#include "chardef/weapondef.h"
#include "platform/os/osfile.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxpakfile.h"

namespace chardeffuzz {

// The setup arena is carved up once by Setup and kept, while the heap and the string store are
// rewound for each input.
constexpr u32 kSetupBytes = 4u << 20;
constexpr u32 kHeapBytes = 8u << 20;
constexpr u32 kStringBytes = 1u << 16;

struct State {
    std::string folder;
    u8* setup = nullptr;
    u8* heap = nullptr;
    // Next free byte of the heap. Readers advance it through its address, so it must stay between
    // heap and heap + kHeapBytes.
    u8* cursor = nullptr;
    char strings[kStringBytes];
    u32 stringsUsed = 0;
    CharacterDefTable table;
};
// The static of an inline function is one object for the whole program, so each source file that
// includes this header sees the same state.
inline State& S() {
    static State s;
    return s;
}

// Unlike assert, this still acts in builds that define NDEBUG.
inline void Oracle(bool ok) {
    if (!ok) std::abort();
}

// The loose file run writes only idle.an3, so there the walk entry has no file of its own to load.
inline const char* kFixedDefinition =
    "CHARACTER Fz\n  PATH chars\\fz\n  OBJECT fz\n"
    "  ANIMGROUP idle\n    ANIMENTRY idle idle\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "  ANIMGROUP walk\n    ANIMENTRY walk walk\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
    "ENDCHARACTER\n";

// Parent folders are made first because ofstream does not create them. The stream is a temporary,
// so the file is closed before a reader opens it.
inline void Put(const std::string& rel, const char* data, size_t size) {
    const std::filesystem::path p = std::filesystem::path(S().folder) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(data, (std::streamsize)size);
}

// The configuration string store, as the game hands it to the library and
// to the definitions: emptied before every input.
inline char* StoreString(const char* t) {
    State& st = S();
    // The length includes the terminator. A text that does not fit gives null and leaves the store
    // unchanged.
    const u32 n = (u32)std::strlen(t) + 1;
    if (st.stringsUsed + n > kStringBytes) return nullptr;
    char* at = st.strings + st.stringsUsed;
    std::memcpy(at, t, n);
    st.stringsUsed += n;
    return at;
}
inline char* StoreMark() { return S().strings + S().stringsUsed; }
inline void StoreRelease(char* mark) {
    State& st = S();
    // Release only moves the end of the store backwards; a mark outside the used part is ignored.
    if (mark >= st.strings && mark <= st.strings + st.stringsUsed) st.stringsUsed = (u32)(mark - st.strings);
}

inline void Setup(const std::string& folder) {
    State& s = S();
    s.folder = folder;
    std::filesystem::create_directories(folder);
    VxFileSetDataPath((folder + "/").c_str());
    OsPathCacheFlush();
    static u8 sceneStandIn[64];
    // Scene loads return one dummy block without looking at the bytes, so scene contents are not
    // exercised. The named load still requires the file to exist.
    static CharbaseHooks hooks = [] {
        CharbaseHooks h = {};
        h.sceneLoadMemory = [](void*, u32, u8**, u8*) -> void* { return sceneStandIn; };
        h.sceneLoadNamed = [](const char* name, u8**, u8*) -> void* {
            return VxFileExists(name) ? sceneStandIn : nullptr;
        };
        h.sceneFree = [](void*) {};
        h.materialSetClass = [](int) { return 3; };
        return h;
    }();
    charbaseSetHooks(&hooks);
    static CharGameHooks game = [] {
        CharGameHooks g = {};
        // Gives the cursor's address, so allocations made through the hooks move the same cursor
        // that RunOne checks.
        g.heapCursor = [] { return &S().cursor; };
        g.heapEnd = [] { return S().heap + kHeapBytes; };
        g.configStringStore = StoreString;
        g.configStoreAlloc = [](u32 size, u32 alignment) -> void* {
            State& st = S();
            const u32 a = alignment ? alignment : 1;
            // Rounds the offset up to a multiple of the alignment: 5 used bytes with alignment 4
            // start the block at 8.
            const u32 at = (st.stringsUsed + a - 1) / a * a;
            // The sum is made in 64 bits so that a huge size cannot wrap round and seem to fit.
            if ((u64)at + size > kStringBytes) return nullptr;
            st.stringsUsed = at + size;
            return st.strings + at;
        };
        g.levelDataPath = [] { return "levels\\fz"; };
        return g;
    }();
    CharGameSetHooks(&game);
    s.setup = static_cast<u8*>(VxLowHeapAlloc(kSetupBytes));
    s.heap = static_cast<u8*>(VxLowHeapAlloc(kHeapBytes));
    static u8* poses = static_cast<u8*>(VxLowHeapAlloc(64 * 1024));
    u8* pc = poses;
    VxAnimInit(256, &pc);
    // Tag and value pairs closed by a lone CB_TAG_END. Function addresses travel in the same
    // words, so CharTagWord must be able to hold a pointer.
    const CharTagWord tags[] = {CB_TAG_SETS, 12, CB_TAG_FILES, 20, CB_TAG_RULES, 20, CB_TAG_FUNCS, 4,
                                CB_TAG_ENTRIES, 20, CB_TAG_GROUPS, 12, CB_TAG_INSTANCES, 8, CB_TAG_POI_DEFS, 8,
                                CB_TAG_POIS, 20, CB_TAG_LAYERS, 12, CB_TAG_POI_HANDLERS, 4, CB_TAG_SOUNDS, 8,
                                CB_TAG_LODS, 3, CB_TAG_STRING_STORE, (CharTagWord)&StoreString,
                                CB_TAG_STRING_MARK, (CharTagWord)&StoreMark, CB_TAG_STRING_RELEASE,
                                (CharTagWord)&StoreRelease, CB_TAG_END};
    // A copy is advanced, so s.setup keeps the start of the arena.
    u8* c = s.setup;
    Oracle(charbaseInitTags(&c, s.setup + kSetupBytes, tags) == 1);
}

inline bool InHeap(const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return b >= S().heap && b < S().heap + kHeapBytes;
}

// Sets and definitions are released while their memory is still intact; only then does the cursor
// go back to the start of the heap and the string store become empty.
inline void Reset() {
    State& s = S();
    charbaseReleaseAllAnimSets();
    charbaseResetDefinitions();
    std::memset(&s.table, 0, sizeof s.table);
    CharacterDefTableSet(&s.table);
    CharacterDefReset();
    WeaponDefsClear();
    ModCreTypesClear();
    s.cursor = s.heap;
    s.stringsUsed = 0;
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(s.folder)) fs::remove_all(e.path());
    OsPathCacheFlush();
}

// A file that cannot be opened is skipped silently. The first word of a line selects the block
// reader, and lines without a word are passed over.
inline void ReadRows(const std::string& name) {
    static const VxFParCmd top[] = {{"CREATURE", CreatureBlockRead},
                                    {"Weapon", WeaponBlockRead},
                                    {"ForceProjectiles", ForceProjectilesRead},
                                    {nullptr, nullptr}};
    VxFPar* p = VxFParOpen(name.c_str());
    if (!p) return;
    VxFParPushCommands(p, top);
    while (VxFParGetLine(p))
        if (VxFParGetWord(p)) VxFParCommand(p);
    VxFParClose(p);
}

// What the reader made: a set, the file read, the types or definitions found.
inline int RunOne(const u8* data, size_t size) {
    // Byte 0 must exist to choose the reader. Inputs above 256 KiB are refused before Reset, so
    // the state of the previous run remains.
    if (size < 1 || size > (1u << 18)) return 0;
    State& s = S();
    Reset();
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    u8* const end = s.heap + kHeapBytes;
    int made = 0;
    switch (data[0] % 6) {
    case 0: {
        Put("fuzz.def", text, n);
        AnimSet* set = charbaseParseFile("fuzz.def", &s.cursor, end);
        Oracle(s.cursor >= s.heap && s.cursor <= end);
        if (set) {
            made = 1;
            charbaseLoadAnims(set, &s.cursor, end, nullptr);
            Oracle(s.cursor <= end);
        }
        break;
    }
    case 1:
        Put("creatures.cfg", text, n);
        made = CreaturesCfgRead("creatures.cfg");
        Oracle(s.cursor >= s.heap && s.cursor <= end);
        break;
    case 2:
        Put("ModCreTypes.cfg", text, n);
        ModCreTypesRead("ModCreTypes.cfg");
        // Four names under two kinds make eight lookups, so this case returns at most 8.
        for (const char* name : {"Guard", "guard", "Drone", ""})
            for (int kind = 0; kind < 2; ++kind)
                if (ModCreType* t = ModCreTypeFind(name, kind)) {
                    Oracle(InHeap(t));
                    ModCreTypeCharacterIndex(t);
                    ++made;
                }
        break;
    case 3: {
        Put("game.cfg", text, n);
        ReadRows("game.cfg");
        Oracle(s.table.count >= 0 && s.table.count <= CHARACTER_DEFS_MAX && s.cursor <= end);
        for (int i = 0; i < s.table.count; ++i) {
            CharacterDef* d = CharacterDefGet(&s.table, i);
            // Only some match is required, not this very definition, since two blocks may carry
            // the same name.
            if (d && d->name) Oracle(CharacterDefFind(&s.table, d->name) != nullptr);
        }
        for (int i = 0; i < WEAPON_DEFS_MAX; ++i)
            if (const WeaponDef* w = WeaponDefGet(i)) {
                WeaponDef copy;
                WeaponFind(&copy, w->name, nullptr);
                WeaponGetRounds(&copy);
                WeaponUpdate(&copy, 0.5f);
            }
        made = s.table.count;
        break;
    }
    // Remainders 4 and 5 share this path; a first byte of 10, for example, gives 4 and writes the
    // pack.
    default: {
        if (data[0] % 6 == 4) Put("chars/fz/Fz_PC.pak", text, n);
        else Put("chars/fz/idle.an3", text, n);
        // Needed because sceneLoadNamed answers null when the named file is absent; the five bytes
        // themselves are not interpreted.
        Put("chars/fz/fz", "scene", 5);
        const std::string def = kFixedDefinition;
        Put("fz.def", def.data(), def.size());
        AnimSet* set = charbaseParseFile("fz.def", &s.cursor, end);
        // The definition does not depend on the input, so failing to parse it is an error whatever
        // the fuzzer supplied.
        Oracle(set != nullptr);
        charbaseLoadAnims(set, &s.cursor, end, nullptr);
        Oracle(s.cursor >= s.heap && s.cursor <= end);
        made = 1;
        break;
    }
    }
    // Only the sets are released here; the rest stays until the next Reset, which the replay test
    // therefore calls once more at its end.
    charbaseReleaseAllAnimSets();
    return made;
}

}  // namespace chardeffuzz
