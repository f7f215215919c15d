// The whole game as the program runs it, with the program's own glue, and
// one of two checks made from inside the run:
//
//   brindlemark_check hooks SOURCE_DIR WAITS_FILE GAME_ARGS...
//     On the level's first frame (every install, the shell's own among them,
//     has run), every entry of the hook tables listed below that is still
//     null is named. Each such entry must be in WAITS_FILE with what it
//     waits for, and each entry the file names must still be null: the list
//     says exactly what the running game lacks. The entries' names are read
//     from the tables' headers under SOURCE_DIR, in their order; a table
//     whose header does not read as one function pointer a member is named
//     and fails the check rather than be walked wrongly.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chardef/chargamehooks.h"
#include "game/missions/events/missioncogs.h"
#include "game/missions/events/missiondronespawner.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/aihooks.h"
#include "game/shell/characterhooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/editorshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/rtl/rtlhooks.h"
#include "main/charglue.h"
#include "main/gameglue.h"
#include "main/playrun_kit.h"
#include "pc/pcapi.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// ---- the hook tables -------------------------------------------------------

struct HookTable {
    const char* name;    // the struct
    const char* header;  // under the source folder
    const void* table;   // the live table
    size_t size;
};

#define BM_TABLE(T, header, table) HookTable{#T, header, table, sizeof(T)}

std::vector<HookTable> Tables() {
    return {
        BM_TABLE(ShellEngineHooks, "game/shell/enginehooks.h", &g_shellEngine),
        BM_TABLE(ShellRenderHooks, "game/shell/renderhooks.h", &g_shellRender),
        BM_TABLE(ShellGuiHooks, "game/shell/guihooks.h", &g_shellGui),
        BM_TABLE(ShellCharacterHooks, "game/shell/characterhooks.h", &g_shellCharacter),
        BM_TABLE(ShellLevelHooks, "game/shell/shellhooks.h", &g_shellLevel),
        BM_TABLE(ShellPlayHooks, "game/shell/shellhooks.h", &g_shellPlay),
        BM_TABLE(ShellSaveHooks, "game/shell/shellhooks.h", &g_shellSave),
        BM_TABLE(ShellSoundHooks, "game/shell/shellhooks.h", &g_shellSound),
        BM_TABLE(ShellAdvertHooks, "game/shell/shellhooks.h", &g_shellAdvert),
        BM_TABLE(ShellControllerHooks, "game/shell/shellhooks.h", &g_shellController),
        BM_TABLE(ShellWorldHooks, "game/shell/worldhooks.h", &g_shellWorld),
        BM_TABLE(ShellVehicleHooks, "game/shell/vehicleshooks.h", &g_shellVehicle),
        BM_TABLE(ShellCreatureHooks, "game/shell/creatureshooks.h", &g_shellCreature),
        BM_TABLE(ShellHudHooks, "game/shell/hudhooks.h", &g_shellHud),
        BM_TABLE(ShellFxHooks, "game/shell/fxhooks.h", &g_shellFx),
        BM_TABLE(ShellMissionHooks, "game/shell/missionshooks.h", &g_shellMission),
        BM_TABLE(ShellFrontendHooks, "game/shell/frontendhooks.h", &g_shellFrontend),
        BM_TABLE(ShellAiHooks, "game/shell/aihooks.h", &g_shellAi),
        BM_TABLE(ShellEditorHooks, "game/shell/editorshooks.h", &g_shellEditor),
        BM_TABLE(MissionModuleHooks, "game/missions/modules/modulehooks.h", &g_missionModuleHooks),
        BM_TABLE(MissionDroneHooks, "game/missions/events/missiondronespawner.h", &g_missionDroneHooks),
        BM_TABLE(MissionCogHooks, "game/missions/events/missioncogs.h", &g_missionCogHooks),
        BM_TABLE(ModuleManagerClassHooks, "game/missions/manager/modulemanager.h", &g_moduleManagerClassHooks),
        BM_TABLE(VxParticleHooks, "gameapi/particle/vxparticle.h", &g_vxParticleHooks),
        BM_TABLE(CharGameHooks, "chardef/chargamehooks.h", CharGameGetHooks()),
        BM_TABLE(RtlHooks, "gameapi/rtl/rtlhooks.h", RtlGetHooks()),
    };
}

std::string WithoutComments(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The members' names of "struct NAME {...};" in declaration order: each
// statement of the body is one member, named by its first "(*name)"; a
// statement that is no function pointer gives an empty name.
bool MemberNames(const std::string& header, const char* name, std::vector<std::string>* out) {
    std::ifstream in(header);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = WithoutComments(buffer.str());
    const std::string opening = std::string("struct ") + name + " {";
    size_t at = text.find(opening);
    if (at == std::string::npos) return false;
    at += opening.size();
    int depth = 0;
    std::string statement;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '}' && depth == 0) break;
        if (c == '(' || c == '{') ++depth;
        if (c == ')' || c == '}') --depth;
        if (c == ';' && depth == 0) {
            std::string member;
            const size_t star = statement.find("(*");
            if (star != std::string::npos) {
                size_t p = star + 2;
                while (p < statement.size() && statement[p] == ' ') ++p;
                while (p < statement.size() && (std::isalnum((unsigned char)statement[p]) || statement[p] == '_'))
                    member += statement[p++];
            }
            out->push_back(member);
            statement.clear();
        } else {
            statement += c;
        }
    }
    return true;
}

std::string g_sourceDir, g_waitsFile;
bool g_hooksChecked;
int g_hooksResult = 1;

// Named "Table.entry" each: the null entries of the running game.
int CheckHooks() {
    int result = 0;
    std::set<std::string> waits;
    std::ifstream in(g_waitsFile);
    if (!in) {
        std::printf("hooks: cannot read %s\n", g_waitsFile.c_str());
        return 1;
    }
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        waits.insert(line.substr(0, line.find_first_of(" \t")));
    }
    int entries = 0, nulls = 0;
    std::set<std::string> seen;
    for (const HookTable& t : Tables()) {
        std::vector<std::string> names;
        if (!MemberNames(g_sourceDir + "/" + t.header, t.name, &names)) {
            std::printf("hooks: %s is not found in %s\n", t.name, t.header);
            result = 1;
            continue;
        }
        // A data word among the entries (a pointer-sized name) is passed over.
        const bool plain = names.size() * sizeof(void (*)()) == t.size;
        if (!plain || !t.table) {
            std::printf("hooks: %s does not read as %zu function pointers (%zu bytes)\n", t.name, names.size(),
                        t.size);
            result = 1;
            continue;
        }
        void (*const* words)() = static_cast<void (*const*)()>(t.table);
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty()) continue;
            const std::string key = std::string(t.name) + "." + names[i];
            ++entries;
            if (words[i]) continue;
            ++nulls;
            seen.insert(key);
            if (!waits.count(key)) {
                std::printf("hooks: %s is null and not listed as waiting\n", key.c_str());
                result = 1;
            }
        }
    }
    for (const std::string& w : waits)
        if (!seen.count(w)) {
            std::printf("hooks: %s is listed as waiting but is filled (or no longer exists)\n", w.c_str());
            result = 1;
        }
    std::printf("hooks: %d entries in %zu tables, %d null\n", entries, Tables().size(), nulls);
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
    std::fprintf(stderr, "usage: brindlemark_check hooks SOURCE_DIR WAITS_FILE ARGS... | soak N ARGS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OsEnvironmentCheck()) return 1;
    if (argc < 3) return Usage();
    int first;
    if (std::strcmp(argv[1], "hooks") == 0 && argc >= 4) {
        g_sourceDir = argv[2];
        g_waitsFile = argv[3];
        first = 4;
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
