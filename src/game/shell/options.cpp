// options: the game's command-line options and the command file.
//
// ParseOptions walks the argument words once, left to right, before anything
// else is set up; the first word is the program's name and is never looked
// at. Each word is tested against the option table in order and the first
// row that matches applies: an exact row matches the word itself, a prefix
// row any word that begins with it, both without regard to case. A value
// row takes the word after it as its value; a value row that is the last
// word has no value and is passed over. A word that no row knows is skipped
// without a message.
//
// CMDFILE reads further words from a text file into the command-file store
// (at most 64 words in 1024 bytes of text, the store never emptied) and
// parsing goes on at the store's first word; the command line's words
// behind the file name are not parsed. Only one command file is read: a
// command file that names CMDFILE again (itself, say) would otherwise feed
// the store to itself for ever, so a second CMDFILE is passed over with a
// warning. The file is the user's own and may lie anywhere.
#include "game/shell/options.h"

#include <cstring>

#include "game/shell/editorshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

int g_fileDeviceMode = 0;
int g_optionRebootIop = 0;
int g_optionProfile = 0;
u32 g_streamBufferSize = STREAM_BUFFER_DEFAULT;
int g_backgroundLoading = 1;
f32 g_soundListenerOffset = 5.0f;
int g_languageFlag = 1;
int g_padRecordMode = 0;
char g_padRecordFile[OPTION_NAME_MAX + 1] = "PadRec.Rec";
const char* g_dataMarkerLo = "Korvane_Lo.dat";
const char* g_dataMarkerHi = "Korvane_Hi.dat";
s32 g_soakStartIndex = 0;
const char* const* g_soakLevelListInUse = g_soakLevelList;

const char* const g_soakLevelList[SOAK_LEVELS + 1] = {
    "demotranquility", "tranquility2", "hooverint", "city",         "LumrCityBoss", "qatar",       "sentraxtranquility",
    "airbase",         "inthecity",    "MrviCityBoss", "frontend",  "hexamar",      "hexamarmrvi", nullptr,
};

#define SOAK3(n) n, n, n
const char* const g_soakLevelListRepeated[SOAK_LEVELS * 3 + 1] = {
    SOAK3("demotranquility"), SOAK3("tranquility2"), SOAK3("hooverint"),    SOAK3("city"),
    SOAK3("LumrCityBoss"),    SOAK3("qatar"),        SOAK3("sentraxtranquility"), SOAK3("airbase"),
    SOAK3("inthecity"),       SOAK3("MrviCityBoss"), SOAK3("frontend"),     SOAK3("hexamar"),
    SOAK3("hexamarmrvi"),     nullptr,
};
#undef SOAK3

namespace {

// The command-file store.
char* g_storeWords[COMMAND_FILE_WORDS];
char g_storeText[COMMAND_FILE_TEXT];
int g_storeCount = 0;
int g_storeUsed = 0;
int g_commandFilesRead = 0;

char g_commandLine[COMMAND_LINE_TEXT];

// Path words kept until the end of parsing.
const char* g_pathWord = nullptr;
const char* g_hiresPathWord = nullptr;
const char* g_editorPathWord = nullptr;
int g_hiresGiven = 0;

enum Match { EXACT, PREFIX };

// The words the parser walks; an option may consume words after its own.
struct Cursor {
    char** words;
    int count;
    int index;
    const char* Next() const { return index + 1 < count ? words[index + 1] : nullptr; }
};

// Returns the words consumed (at least 1), or 0 when a value row has no value.
typedef int (*Apply)(Cursor* c);

struct Option {
    const char* word;
    Match match;
    Apply apply;
};

LevelState& LS() { return g_levelState; }

int SetDebug(u32 bit) {
    LS().debugBits |= bit;
    return 1;
}

int NoEffect(Cursor*) { return 1; }

// A value option: its word and the next, which names the value.
int Value(Cursor* c, const char** out, const char** also = nullptr) {
    if (!c->Next()) return 0;
    *out = c->Next();
    if (also) *also = c->Next();
    return 2;
}
int NoEffectValue(Cursor* c) { return c->Next() ? 2 : 0; }

u32 Megabytes(const char* text) {
    double v = VxAtoF(text) * 1048576.0;
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return (u32)v;
}

int CommandFile(Cursor* c);

int PadRecordOption(Cursor* c, int mode, int atIndex) {
    g_padRecordMode = mode;
    const char* w = c->words[c->index];
    if ((int)std::strlen(w) > atIndex && w[atIndex] == '@') VxStrNCpy(g_padRecordFile, w + atIndex + 1, sizeof g_padRecordFile);
    return 1;
}

int VfxEdit(Cursor* c) {
    LS().vfxEditor = 1;
    int used = 1;
    for (int k = 0; k < 3 && c->index + used < c->count; ++k, ++used) {
        const char* w = c->words[c->index + used];
        if (!w) break;
        if (std::strcmp(w, "Things") == 0) LS().vfxEditorTargets |= 1;
        if (std::strcmp(w, "Level") == 0) LS().vfxEditorTargets |= 2;
        if (std::strcmp(w, "VFX") == 0) LS().vfxEditorTargets |= 4;
    }
    return used;
}

int SkinOption(Cursor* c, int robot) {
    if (g_shellPlay.alternateSkinUnlock) g_shellPlay.alternateSkinUnlock(robot);
    return c->Next() ? 2 : 1;
}

int SoakOption(Cursor* c, const char* const* list) {
    LS().debugBits |= DEBUG_NO_MEMCARD;
    LS().soakTest = 1;
    g_soakStartIndex = 0;
    g_soakLevelListInUse = list;
    if (const char* next = c->Next()) {
        for (int i = 0; list[i]; ++i)
            if (std::strcmp(next, list[i]) == 0) {
                g_soakStartIndex = i;
                return 2;
            }
    }
    return 1;
}

const Option kOptions[] = {
    {"CMDFILE", EXACT, CommandFile},
    {"BUILD_PHYSOBJ", PREFIX, [](Cursor*) { g_gameState.physObjBuildFlags |= 2; return 1; }},
    {"GODMODE", PREFIX, [](Cursor*) { return SetDebug(DEBUG_GOD_MODE); }},
    {"ENABLESELECTBUTTON", PREFIX, [](Cursor*) { return SetDebug(DEBUG_SELECT_BUTTON); }},
    {"SetFlag_", PREFIX, NoEffect},
    {"AVIPAD1", PREFIX, NoEffect},
    {"Editors", PREFIX, [](Cursor*) { LS().editors = 1; return 1; }},
    {"VFXEdit", PREFIX, VfxEdit},
    {"NextGenParticles", PREFIX, [](Cursor*) { LS().nextGenParticles = 1; return 1; }},
    {"ParticleEdit", PREFIX, NoEffect},
    {"CreEdit", PREFIX, NoEffect},
    {"NOAI", EXACT, [](Cursor*) { return SetDebug(DEBUG_NO_AI); }},
    {"LOCAL", EXACT,
     [](Cursor*) {
         g_pathWord = "C:\\localdata\\korvane";
         g_hiresPathWord = "C:\\localdata\\korvane_highres";
         return 1;
     }},
    {"PADRECORD", PREFIX, [](Cursor* c) { return PadRecordOption(c, 1, 9); }},
    {"PADPLAY", PREFIX, [](Cursor* c) { return PadRecordOption(c, 2, 7); }},
    {"STEP@", PREFIX,
     [](Cursor* c) {
         g_frameStepHold.holdFrame = (u32)VxAtoI(c->words[c->index] + 5);
         return 1;
     }},
    {"RESET@", PREFIX, NoEffect},
    {"NOPAK", EXACT, [](Cursor*) { return SetDebug(DEBUG_NO_PACK); }},
    {"NOPACK", EXACT, [](Cursor*) { return SetDebug(DEBUG_NO_PACK); }},
    {"FORCEPAK", EXACT, [](Cursor*) { return SetDebug(DEBUG_FORCE_PACK); }},
    {"FORCEPACK", EXACT, [](Cursor*) { return SetDebug(DEBUG_FORCE_PACK); }},
    {"CFG", EXACT,
     [](Cursor* c) { return Value(c, &LS().configFileName); }},
    {"PROFILE", EXACT, [](Cursor*) { g_optionProfile = 1; return 1; }},
    {"Level", EXACT,
     [](Cursor* c) { return Value(c, &LS().startLevelName); }},
    {"PATH", EXACT,
     [](Cursor* c) { return Value(c, &g_pathWord); }},
    {"HRPATH", EXACT,
     [](Cursor* c) { return Value(c, &g_hiresPathWord); }},
    {"PATH2", EXACT,
     [](Cursor* c) { return Value(c, &g_pathWord, &g_hiresPathWord); }},
    {"EDPATH", EXACT,
     [](Cursor* c) { return Value(c, &g_editorPathWord); }},
    {"q1draxmoor", EXACT, [](Cursor* c) { return SkinOption(c, 0); }},
    {"q1tamber", EXACT, [](Cursor* c) { return SkinOption(c, 1); }},
    {"q1velkrys", EXACT, [](Cursor* c) { return SkinOption(c, 2); }},
    {"q1aldrix", EXACT, [](Cursor* c) { return SkinOption(c, 3); }},
    {"START", EXACT,
     [](Cursor* c) { return Value(c, &LS().startPositionName); }},
    {"DBGLINES", EXACT, NoEffect},
    {"DBUG", PREFIX, NoEffect},
    {"DEBUG", PREFIX, NoEffect},
    {"DBG", PREFIX, NoEffect},
    {"AVI", EXACT, NoEffectValue},
    {"CDROM", EXACT, [](Cursor*) { g_fileDeviceMode = 2; LS().discMode = 1; return 1; }},
    {"DVDROM", EXACT, [](Cursor*) { g_fileDeviceMode = 2; LS().discMode = 1; return 1; }},
    {"DFS", EXACT, NoEffectValue},
    {"DFSHR", EXACT, NoEffectValue},
    {"FMVDFS", EXACT, NoEffectValue},
    {"REBOOTIOP", EXACT, [](Cursor*) { g_optionRebootIop = 1; return 1; }},
    {"NOBGLOAD", EXACT, [](Cursor*) { g_backgroundLoading = 0; return 1; }},
    {"GUI_CONDENSE", EXACT, [](Cursor*) { LS().guiSourceMode = 2; return 1; }},
    {"GUI_SOURCE", EXACT, [](Cursor*) { LS().guiSourceMode = 1; return 1; }},
    {"MKFONT", EXACT,
     [](Cursor* c) {
         if (!c->Next()) return 0;
         char name[OPTION_NAME_MAX + 1];
         VxStrNCpy(name, c->Next(), (int)sizeof name);
         if (g_shellGui.setFontToolName) g_shellGui.setFontToolName(name);
         return 2;
     }},
    {"NOSOUND", EXACT, [](Cursor*) { LS().noSound = LS().noMusic = 1; return 1; }},
    {"NOFMV", EXACT, [](Cursor*) { LS().noMovies = 1; return 1; }},
    {"NOMUSIC", EXACT, [](Cursor*) { LS().noMusic = 1; return 1; }},
    {"LOWMEM", EXACT, NoEffect},
    {"JAPANESE", EXACT, NoEffect},
    {"ENGLISH", EXACT, NoEffect},
    {"SCREENSHOT", EXACT, NoEffect},
    {"CONSOLE", EXACT, [](Cursor*) { if (g_shellEditor.console) g_shellEditor.console(1, 1, 0); return 1; }},
    {"_NOCONSOLE", EXACT,
     [](Cursor*) {
         if (g_shellEditor.console) g_shellEditor.console(0, 0, 0x20000);
         return 1;
     }},
    {"BIGBUFFER", EXACT,
     [](Cursor* c) {
         if (!c->Next()) return 0;
         g_mainHeapSize = Megabytes(c->Next());
         return 2;
     }},
    {"STREAMBUFFER", EXACT,
     [](Cursor* c) {
         if (!c->Next()) return 0;
         g_streamBufferSize = Megabytes(c->Next()) & ~3u;
         return 2;
     }},
    {"consolelog", EXACT, [](Cursor*) { if (g_shellEditor.consoleLog) g_shellEditor.consoleLog(1); return 1; }},
    {"cfgc", EXACT, [](Cursor*) { return SetDebug(DEBUG_COMPILED_CFG); }},
    {"RNCREATE", EXACT, NoEffect},
    {"RNNOGRID", EXACT, NoEffect},
    {"CUTMEM", EXACT, NoEffect},
    {"SOUNDMEM", EXACT, NoEffect},
    {"MODTEXT", EXACT, NoEffect},
    {"IAMABNORMAL", EXACT,
     [](Cursor*) {
         g_gameState.cameraInvert |= 1;
         if (g_shellFrontend.optionsSetInvert) g_shellFrontend.optionsSetInvert(1);
         return 1;
     }},
    {"INVERTCAM", EXACT,
     [](Cursor*) {
         g_gameState.cameraInvert |= 1;
         if (g_shellFrontend.optionsSetInvert) g_shellFrontend.optionsSetInvert(1);
         return 1;
     }},
    {"BLOOM", EXACT, [](Cursor*) { LS().bloom[0].u = 1; return 1; }},
    {"SAFEZONE", EXACT, NoEffect},
    {"NORADARSTATIC", EXACT, [](Cursor*) { if (g_shellHud.radarStaticOff) g_shellHud.radarStaticOff(); return 1; }},
    {"USETARGETMANAGER", EXACT, NoEffect},
    {"USETARGETMANAGERFORSOUND", EXACT, NoEffect},
    {"UNLOCKMISSIONS", EXACT, NoEffect},
    {"UNLOCKALL", EXACT, [](Cursor*) { return SetDebug(DEBUG_UNLOCK_ALL); }},
    {"NOMEMCARD", EXACT, [](Cursor*) { return SetDebug(DEBUG_NO_MEMCARD); }},
    {"NOVIBRATION", EXACT, [](Cursor*) { LS().debugBits &= ~DEBUG_VIBRATION; return 1; }},
    {"DrawRigidBodies", EXACT, NoEffect},
    {"MissingFX", EXACT, NoEffect},
    {"LISTENEROFFSET", EXACT,
     [](Cursor* c) {
         if (!c->Next()) return 0;
         g_soundListenerOffset = (f32)VxAtoF(c->Next());
         return 2;
     }},
    {"ASYNC", EXACT, [](Cursor*) { return SetDebug(DEBUG_ASYNC); }},
    {"HIRES", EXACT,
     [](Cursor*) {
         LS().gameFlags |= GAME_FLAG_NEXTGEN;
         g_hiresGiven = 1;
         return 1;
     }},
    {"TESTLOADASSETS", EXACT, NoEffect},
    {"soaktest", EXACT, [](Cursor* c) { return SoakOption(c, g_soakLevelList); }},
    {"soaktest2", EXACT, [](Cursor* c) { return SoakOption(c, g_soakLevelListRepeated); }},
};

bool Matches(const Option& o, const char* word) {
    return o.match == EXACT ? VxStrICmp(word, o.word) == 0 : VxStrNICmp(o.word, word, VX_STRN_FIRST) == 0;
}

// Reading a command file replaces the list being walked; the cursor then
// stands just before the store's first word.
int CommandFile(Cursor* c) {
    const char* name = c->Next();
    if (!name) return 0;
    if (g_commandFilesRead) {
        VX_WARNING("CMDFILE %s: only one command file is read; this one is passed over", name);
        return 2;
    }
    g_commandFilesRead = 1;
    ReadCommandFile(name, &c->count, &c->words);
    BuildCommandLineText(c->words, c->count);
    c->index = -1;
    return 1;
}

void CopyPath(char* out, int size, const char* word) {
    if (!word) return;
    if ((int)std::strlen(word) >= size) VX_WARNING("path %s is longer than %d characters and is cut", word, size - 1);
    VxStrNCpy(out, word, size);
}

}  // namespace

void BuildCommandLineText(char** words, int count) {
    int n = 0;
    g_commandLine[0] = 0;
    for (int i = 0; i < count && words && words[i]; ++i) {
        for (const char* s = words[i]; *s && n < COMMAND_LINE_TEXT - 1; ++s) g_commandLine[n++] = *s;
        if (n < COMMAND_LINE_TEXT - 1) g_commandLine[n++] = ' ';
    }
    g_commandLine[n] = 0;
}

const char* GetCommandLineText() { return g_commandLine; }

void ReadCommandFile(const char* name, int* count, char*** words) {
    VxFileHandle handle = name ? VxFileOpenAbsolute(name, VX_FILE_MODE_READ) : 0;
    VxFPar* p = handle ? VxFParOpenHandle(handle) : nullptr;
    if (handle && !p) VxFileClose(handle);
    if (p) {
        bool full = false;
        while (!full && g_storeCount < COMMAND_FILE_WORDS && VxFParGetLine(p) > 0) {
            while (g_storeCount < COMMAND_FILE_WORDS && VxFParGetWord(p) > 0) {
                int n = (int)std::strlen(p->word) + 1;
                if (g_storeUsed + n > COMMAND_FILE_TEXT) {
                    VX_WARNING("command file %s: its words pass %d bytes; the rest is not read", name,
                               COMMAND_FILE_TEXT);
                    full = true;
                    break;
                }
                char* copy = g_storeText + g_storeUsed;
                std::memcpy(copy, p->word, (size_t)n);
                g_storeUsed += n;
                g_storeWords[g_storeCount++] = copy;
            }
        }
        VxFParClose(p);
    }
    if (count) *count = g_storeCount;
    if (words) *words = g_storeWords;
}

void ParseOptions(int argc, char** argv) {
    LevelState& ls = g_levelState;
    ls.startPositionName = "StartPos";
    g_languageFlag = 1;
    ls.loadGameName[0] = 0;
    ls.loadGameSlot = -1;
    g_pathWord = g_hiresPathWord = g_editorPathWord = nullptr;
    g_hiresGiven = 0;
    BuildCommandLineText(argv, argc);

    Cursor c{argv, argc, 1};
    while (c.index >= 0 && c.index < c.count && c.words && c.words[c.index]) {
        const char* word = c.words[c.index];
        if (VxStrICmp(word, "LoadGame") == 0) {
            // LoadGame does not end the step: the word after its value is
            // tested against the rest of the table at once.
            const char* value = c.Next();
            if (!value) break;
            VxStrNCpy(ls.loadGameName, value, (int)sizeof ls.loadGameName);
            c.index += 2;
            if (c.index >= c.count || !c.words[c.index]) break;
            word = c.words[c.index];
        }
        int used = 1;
        for (const Option& o : kOptions) {
            if (!Matches(o, word)) continue;
            used = o.apply(&c);
            break;
        }
        if (used == 0) break;  // a value option with no value: the list has ended
        c.index += used;
    }

    if (g_pathWord) CopyPath(g_dataPath, DATA_PATH_SIZE, g_pathWord);
    if (g_hiresPathWord && g_hiresGiven) CopyPath(g_hiresDataPath, DATA_PATH_SIZE, g_hiresPathWord);
    if (g_editorPathWord) {
        CopyPath(g_editorPath, EDITOR_PATH_SIZE, g_editorPathWord);
        if (g_shellFx.particleSetEditorFolder) g_shellFx.particleSetEditorFolder(g_editorPath);
    }
    g_dataMarkerLo = "Korvane_Lo.dat";
    g_dataMarkerHi = "Korvane_Hi.dat";
    // The sound layer reads the level state's switches directly.
    AudioSetSwitches(&ls.noSound, &ls.noMusic);
}

void OptionsReset() {
    g_storeCount = 0;
    g_storeUsed = 0;
    g_commandFilesRead = 0;
    g_commandLine[0] = 0;
    g_fileDeviceMode = 0;
    g_optionRebootIop = 0;
    g_optionProfile = 0;
    g_streamBufferSize = STREAM_BUFFER_DEFAULT;
    g_backgroundLoading = 1;
    g_soundListenerOffset = 5.0f;
    g_padRecordMode = 0;
    VxStrCpy(g_padRecordFile, "PadRec.Rec");
    g_soakStartIndex = 0;
    g_soakLevelListInUse = g_soakLevelList;
}
