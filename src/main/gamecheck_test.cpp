// The whole game as the program runs it, with the program's own glue, and
// one of two checks made from inside the run:
//
//   brindlemark_check hooks SOURCE_DIR WAITS_FILE NOT_LINKS_FILE GAME_ARGS...
//     Every link one folder leaves for another to fill is read on the level's
//     first frame (every install, the shell's own among them, has run). The
//     links are found in the sources under SOURCE_DIR (linkscan.h: every
//     function pointer at namespace scope, every struct held by value with
//     one inside, every pointer to a table of them), so a new one is read as
//     soon as it is written; each is read where the program keeps it,
//     through the program's own symbol table, and a struct is laid out from
//     its members and checked against the size the program gives it. Each
//     entry still null must be in WAITS_FILE with what it waits for, and each
//     entry the file names must still be null: the list says exactly what
//     the running game lacks. A variable the scan finds that is no link (a
//     menu's own state, a sink set for one call, a registry) is in
//     NOT_LINKS_FILE with why; one in neither file fails the check, as does
//     a line of either file that names nothing.
//
//   brindlemark_check soak N GAME_ARGS...
//     N load and release cycles of the level the command line starts: at the
//     tenth frame of each, the level heap in use and the engine allocator's
//     live bytes and blocks are noted and the level is left, which starts
//     the next load. After the Nth the run ends and says each cycle's
//     figures; it fails when any cycle after the first differs from the
//     second.
//
// Either check says its result on standard output and sets the exit code.
#include <cxxabi.h>
#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/gamestate.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "main/linkscan.h"
#include "main/playrun_kit.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// ---- the program's symbols ---------------------------------------------------

struct Symbol {
    std::string file;  // the object's source file name, for a local symbol
    bool local = false, threadLocal = false;
    uintptr_t address = 0;
    size_t size = 0;
};

// Each data symbol of the running program by its name as the source writes
// it (namespaces "ns::", no unnamed namespace), read from the executable's
// own symbol table.
std::map<std::string, std::vector<Symbol>> g_symbols;

bool ReadSymbols(std::string* error) {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fits = [&](size_t offset, size_t size) { return offset <= image.size() && size <= image.size() - offset; };
    if (!fits(0, sizeof(Elf64_Ehdr)) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) {
        *error = "the program's image does not read as ELF";
        return false;
    }
    Elf64_Ehdr eh;
    std::memcpy(&eh, image.data(), sizeof eh);
    if (!fits(eh.e_shoff, (size_t)eh.e_shnum * sizeof(Elf64_Shdr))) {
        *error = "the program's section table lies outside its image";
        return false;
    }
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), image.data() + eh.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    uintptr_t bias = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;  // the program is first
            return 1;
        },
        &bias);
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != SHT_SYMTAB || sh.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[sh.sh_link];
        if (!fits(sh.sh_offset, sh.sh_size) || !fits(strings.sh_offset, strings.sh_size)) break;
        std::string file;
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= sh.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + sh.sh_offset + at, sizeof sym);
            if (sym.st_name >= strings.sh_size) continue;
            const char* raw = image.data() + strings.sh_offset + sym.st_name;
            if (!std::memchr(raw, 0, strings.sh_size - sym.st_name)) continue;
            const int type = ELF64_ST_TYPE(sym.st_info);
            if (type == STT_FILE) file = raw;
            if ((type != STT_OBJECT && type != STT_TLS) || sym.st_shndx == SHN_UNDEF) continue;
            std::string name = raw;
            int status = 0;
            if (char* plain = abi::__cxa_demangle(raw, nullptr, nullptr, &status)) {
                name = plain;
                std::free(plain);
            }
            for (size_t unnamed; (unnamed = name.find("(anonymous namespace)::")) != std::string::npos;)
                name.erase(unnamed, std::strlen("(anonymous namespace)::"));
            Symbol s;
            s.local = ELF64_ST_BIND(sym.st_info) == STB_LOCAL;
            s.file = s.local ? file : "";
            s.threadLocal = type == STT_TLS;
            s.address = sym.st_value + bias;
            s.size = sym.st_size;
            g_symbols[name].push_back(s);
        }
    }
    if (g_symbols.empty()) {
        *error = "the program has no symbol table (a stripped build cannot be checked)";
        return false;
    }
    return true;
}

// Where the program keeps a variable the scan found, or null (*why says why
// when it is there but cannot be told apart or read).
const Symbol* Find(const LinkScanVar& v, std::string* why) {
    const auto it = g_symbols.find(v.scope + v.name);
    if (it == g_symbols.end()) return nullptr;
    const std::string base = v.file.substr(v.file.rfind('/') + 1);
    const Symbol* found = nullptr;
    int count = 0;
    for (const Symbol& s : it->second) {
        if (v.internal ? !(s.local && s.file == base) : s.local) continue;
        found = &s;
        ++count;
    }
    if (count > 1) {
        *why = v.internal ? "two files named " + base + " each keep one: rename one" : "it is kept twice";
        return nullptr;
    }
    if (found && found->threadLocal) {
        *why = "it is thread-local: each thread has its own";
        return nullptr;
    }
    return found;
}

uintptr_t Word(uintptr_t address) {
    uintptr_t w;
    std::memcpy(&w, reinterpret_cast<const void*>(address), sizeof w);
    return w;
}

// ---- the check -----------------------------------------------------------------

// "NAME reason" lines ('#' starts a comment line); a line without a reason
// is refused.
bool ReadList(const std::string& path, std::map<std::string, std::string>* out) {
    std::ifstream in(path);
    if (!in) {
        std::printf("hooks: cannot read %s\n", path.c_str());
        return false;
    }
    bool ok = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t end = line.find_first_of(" \t");
        const size_t reason = end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end);
        const std::string name = line.substr(0, end);
        if (reason == std::string::npos) {
            std::printf("hooks: %s in %s gives no reason\n", name.c_str(), path.c_str());
            ok = false;
        }
        if (!out->emplace(name, reason == std::string::npos ? "" : line.substr(reason)).second) {
            std::printf("hooks: %s is named twice in %s\n", name.c_str(), path.c_str());
            ok = false;
        }
    }
    return ok;
}

std::string g_sourceDir, g_waitsFile, g_notLinksFile;
LinkScan g_scan;
bool g_hooksChecked;
int g_hooksResult = 1;

// The scan, before the game starts.
bool ScanSources() {
    if (!LinkScanTree(&g_scan, g_sourceDir)) {
        std::printf("hooks: no sources under %s\n", g_sourceDir.c_str());
        return false;
    }
    std::string error;
    if (!ReadSymbols(&error)) {
        std::printf("hooks: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Named each: a function-pointer variable by its scan name, a table's
// entry "Type.entry" (by the variable's name when two links share a type).
int CheckHooks() {
    int result = 0;
    std::map<std::string, std::string> waits, notLinks;
    if (!ReadList(g_waitsFile, &waits) || !ReadList(g_notLinksFile, &notLinks)) result = 1;
    std::map<std::string, int> typeUses;
    for (const LinkScanVar& v : g_scan.vars)
        if (!v.constant && !notLinks.count(v.Id()) && !v.function) ++typeUses[v.type];
    int links = 0, entries = 0, nulls = 0, absent = 0;
    std::set<std::string> seen, found;
    auto entry = [&](const std::string& key, bool filled) {
        ++entries;
        if (filled) return;
        ++nulls;
        seen.insert(key);
        if (!waits.count(key)) {
            std::printf("hooks: %s is null and not listed as waiting\n", key.c_str());
            result = 1;
        }
    };
    for (const LinkScanVar& v : g_scan.vars) {
        if (v.constant) continue;
        const std::string id = v.Id();
        found.insert(id);
        if (notLinks.count(id)) continue;
        auto refuse = [&](const std::string& why) {
            std::printf("hooks: %s (%s) cannot be read: %s; make it plain or list it in %s with why it is no link\n",
                        id.c_str(), v.file.c_str(), why.c_str(), g_notLinksFile.c_str());
            result = 1;
        };
        if (!v.wrapper.empty() && v.wrapper != "atomic") {
            refuse("it is held in " + v.wrapper);
            continue;
        }
        std::string why;
        const Symbol* sym = Find(v, &why);
        if (!why.empty()) {
            refuse(why);
            continue;
        }
        ++links;
        if (!sym) {
            // Nothing the program links refers to it: nothing fills it either.
            std::printf("hooks: %s (%s) is in nothing the program links: its entries count as null\n", id.c_str(),
                        v.file.c_str());
            ++absent;
        }
        if (v.function) {
            const size_t count = v.array ? (sym ? sym->size / sizeof(void*) : 1) : 1;
            for (size_t i = 0; i < count; ++i)
                entry(v.array ? id + "[" + std::to_string(i) + "]" : id, sym && Word(sym->address + i * sizeof(void*)));
            continue;
        }
        const LinkScanStruct* s = g_scan.Struct(v.type, v.file);
        if (!s) {
            refuse("its type " + v.type + " is defined in several files or none");
            continue;
        }
        std::vector<LinkScanEntry> layout;
        size_t size = 0;
        if (!g_scan.Layout(*s, &layout, &size, &why)) {
            refuse("it cannot be laid out: " + why);
            continue;
        }
        const std::string prefix = typeUses[v.type] > 1 ? id : v.type;
        if (v.pointer) {
            const uintptr_t table = sym ? Word(sym->address) : 0;
            if (!table) {
                entry(id, false);
                continue;
            }
            for (const LinkScanEntry& e : layout) entry(prefix + "." + e.name, Word(table + e.offset) != 0);
            continue;
        }
        if (sym && (sym->size == 0 || sym->size % size != 0 || (!v.array && sym->size != size))) {
            refuse("the program gives it " + std::to_string(sym->size) + " bytes and its members come to " +
                   std::to_string(size));
            continue;
        }
        const size_t count = sym ? sym->size / size : 1;
        for (size_t i = 0; i < count; ++i)
            for (const LinkScanEntry& e : layout)
                entry((v.array ? prefix + "[" + std::to_string(i) + "]" : prefix) + "." + e.name,
                      sym && Word(sym->address + i * size + e.offset) != 0);
    }
    for (const auto& [name, reason] : waits)
        if (!seen.count(name)) {
            std::printf("hooks: %s is listed as waiting but is filled (or no longer exists)\n", name.c_str());
            result = 1;
        }
    for (const auto& [name, reason] : notLinks)
        if (!found.count(name)) {
            std::printf("hooks: %s is listed as no link but the sources hold no such variable\n", name.c_str());
            result = 1;
        }
    std::printf("hooks: %d entries in %d links (%d of them in nothing the program links), %d null; %zu variables "
                "are no links\n",
                entries, links, absent, nulls, notLinks.size());
    return result;
}

// ---- the soak ----------------------------------------------------------------

constexpr u32 kSoakFrame = 10;

struct SoakFigures {
    u32 levelHeap;  // the main heap in use up to the level heap's cursor
    u32 liveBytes;  // the engine allocator's
    u32 liveBlocks;
};

int g_soakCycles;
std::vector<SoakFigures> g_soak;
u32 g_lastFrame;
u32 g_cycleFrames;  // the level frames of this cycle
bool g_exitAsked;   // this cycle's level left

int SoakResult() {
    int result = (int)g_soak.size() == g_soakCycles ? 0 : 1;
    for (size_t i = 0; i < g_soak.size(); ++i) {
        const SoakFigures& f = g_soak[i];
        const bool grew = i > 1 && (f.levelHeap != g_soak[1].levelHeap || f.liveBytes != g_soak[1].liveBytes ||
                                    f.liveBlocks != g_soak[1].liveBlocks);
        if (grew) result = 1;
        std::printf("soak: cycle %zu: level heap %u bytes, engine memory %u bytes in %u blocks%s\n", i + 1,
                    (unsigned)f.levelHeap, (unsigned)f.liveBytes, (unsigned)f.liveBlocks,
                    grew ? " (differs from cycle 2)" : "");
    }
    std::printf("soak: %zu of %d cycles, %s\n", g_soak.size(), g_soakCycles,
                result ? "NOT flat" : "flat after the first");
    return result;
}

// ---- the frame end -------------------------------------------------------------

bool g_quit;

// Runs on the main thread after the frame, when no load is running.
void CheckFrame() {
    const u32 frame = g_gameState.frameCounter;
    if (!g_waitsFile.empty() && frame != 0 && !g_hooksChecked) {
        g_hooksChecked = true;
        g_hooksResult = CheckHooks();
        if (!g_quit) OsPostQuitMessage(0), g_quit = true;
    }
    // The level's frames are counted here: the game's own count runs on
    // over a reload, and the loading screen's frames do not count.
    if (g_levelState.gameFlags & GAME_FLAG_LOADING || frame == 0)
        g_cycleFrames = 0;
    else if (frame != g_lastFrame)
        ++g_cycleFrames;
    if (g_soakCycles > 0 && g_cycleFrames == kSoakFrame && !g_exitAsked && !g_quit) {
        g_exitAsked = true;
        g_soak.push_back({LevelHeapUsed(), VxMemLiveTotal(), VxMemLiveCount()});
        if ((int)g_soak.size() >= g_soakCycles)
            OsPostQuitMessage(0), g_quit = true;
        else
            g_levelState.levelExitRequest = 1;
    }
    if (g_cycleFrames == 0) g_exitAsked = false;
    g_lastFrame = frame;
}

// The game ends through exit(): the check's result is said then, and a
// failed check ends the process with 1 at once.
void SayResult() {
    if (!g_hooksChecked && g_soakCycles == 0) std::printf("hooks: the run ended before a level frame\n");
    const int result = g_soakCycles > 0 ? SoakResult() : (g_hooksChecked ? g_hooksResult : 1);
    std::fflush(stdout);
    if (result) std::_Exit(1);
}

int Usage() {
    std::fprintf(stderr, "usage: brindlemark_check hooks SOURCE_DIR WAITS_FILE NOT_LINKS_FILE ARGS... | soak N ARGS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OsEnvironmentCheck()) return 1;
    if (argc < 3) return Usage();
    int first;
    if (std::strcmp(argv[1], "hooks") == 0 && argc >= 5) {
        g_sourceDir = argv[2];
        g_waitsFile = argv[3];
        g_notLinksFile = argv[4];
        if (!ScanSources()) return 1;
        first = 5;
    } else if (std::strcmp(argv[1], "soak") == 0) {
        g_soakCycles = std::atoi(argv[2]);
        if (g_soakCycles < 1) return Usage();
        first = 3;
    } else {
        return Usage();
    }
    // The game's own arguments follow the check's.
    return PlayRunMain(argc - first + 1, argv + first - 1, CheckFrame, SayResult);
}
