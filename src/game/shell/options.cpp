// options: the game's command-line options and the command file.
//
// ParseOptions walks the argument words once, left to right, before anything
// else is set up; the first word is the program's name and is never looked
// at. Each word is tested against the option table in order and the first
// row that matches applies: an exact row matches the word itself, a prefix
// row any word that begins with it, both without regard to case. A value
// row takes the word after it as its value; a value row that is the last
// word has no value and ends the parse. A word that no row knows is skipped;
// the first such word, or a value row without its value, is kept for the
// start-up, which refuses the line with it (a mistyped option would
// otherwise start the game on what the player did not ask for).
//
// CMDFILE reads further words from a text file into the command-file store
// (at most 64 words in 1024 bytes of text, the store never emptied) and
// parsing goes on at the store's first word; the command line's words
// behind the file name are not parsed. Only one command file is read: a
// command file that names CMDFILE again (itself, say) would otherwise feed
// the store to itself for ever, so a second CMDFILE is passed over with a
// warning. The file is the user's own and may lie anywhere.
#include "game/shell/options.h"

#include <cstdio>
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

// Stays 0 unless CDROM or DVDROM sets it to 2; both also set the level state's disc mode.
int g_fileDeviceMode = 0;
int g_optionRebootIop = 0;
int g_optionProfile = 0;
u32 g_streamBufferSize = STREAM_BUFFER_DEFAULT;
int g_backgroundLoading = 1;
f32 g_soundListenerOffset = 5.0f;
int g_languageFlag = 1;
// 0 for neither, 1 to record (PADRECORD), 2 to play back (PADPLAY); when both are given, the later
// one wins.
int g_padRecordMode = 0;
char g_padRecordFile[OPTION_NAME_MAX + 1] = "PadRec.Rec";
const char* g_dataMarkerLo = "Korvane_Lo.dat";
const char* g_dataMarkerHi = "Korvane_Hi.dat";
s32 g_soakStartIndex = 0;
// This takes only the array's address, so it does not matter that the list is defined further
// down.
const char* const* g_soakLevelListInUse = g_soakLevelList;

// SoakOption scans to the null, so the list has to keep one at its end. An entry's position is
// also the start index that the option yields.
const char* const g_soakLevelList[SOAK_LEVELS + 1] = {
    "demotranquility", "tranquility2", "hooverint", "city",         "LumrCityBoss", "qatar",       "sentraxtranquility",
    "airbase",         "inthecity",    "MrviCityBoss", "frontend",  "hexamar",      "hexamarmrvi", nullptr,
};

#define SOAK3(n) n, n, n
// Each level stands three times in a row, and the scan in SoakOption stops at the first match:
// "tranquility2" gives start index 3 here, against 1 in the plain list.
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
// Level, START, CFG and the path options keep pointers into this text rather than copies, so it
// must stay unchanged for as long as those names are in use.
char g_storeText[COMMAND_FILE_TEXT];
// Both counters only grow until OptionsReset: this one is the next free word slot, g_storeUsed the
// next free byte of the text, terminators included.
int g_storeCount = 0;
int g_storeUsed = 0;
int g_commandFilesRead = 0;

char g_commandLine[COMMAND_LINE_TEXT];

// Path words kept until the end of parsing.
const char* g_pathWord = nullptr;
// Has an effect only together with HIRES. The two may come in either order, because the check is
// made after the whole parse.
const char* g_hiresPathWord = nullptr;
const char* g_editorPathWord = nullptr;
int g_hiresGiven = 0;

// What the parse could not take: the first word no row knows, the first
// value row with no value.
const char* g_unknownWord = nullptr;
// Set at most once per parse, since a missing value ends the walk. Like g_unknownWord, it points
// at the caller's or the store's text and is not a copy.
const char* g_valueMissing = nullptr;

enum Match { EXACT, PREFIX };

// The words the parser walks; an option may consume words after its own.
struct Cursor {
    char** words;
    int count;
    int index;
    // Gives null both at the end of the count and for a null entry, so one test covers either way
    // of running out of words.
    const char* Next() const { return index + 1 < count ? words[index + 1] : nullptr; }
};

// Returns the words consumed (at least 1), or 0 when a value row has no value.
typedef int (*Apply)(Cursor* c);

struct Option {
    const char* word;
    Match match;
    // This is for display only and does not decide how many words are consumed; the handler's
    // return value does. VFXEdit and soaktest show a bracketed placeholder and also work without a
    // following word.
    const char* value;  // the value word's placeholder, for the help; null for a switch
    const char* help;   // one line
    // ParseOptions calls this without a null check, so a row that does nothing still needs
    // NoEffect or NoEffectValue.
    Apply apply;
};

LevelState& LS() { return g_levelState; }

// Bits are only added here, so switches add up in whatever order they come. NOVIBRATION is the
// exception among the debug bits: it clears its bit and does so directly in its row.
int SetDebug(u32 bit) {
    LS().debugBits |= bit;
    return 1;
}

int NoEffect(Cursor*) { return 1; }

// A value option: its word and the next, which names the value.
int Value(Cursor* c, const char** out, const char** also = nullptr) {
    // Returning 0 before anything is written leaves the earlier setting in place and makes
    // ParseOptions stop and record the word.
    if (!c->Next()) return 0;
    *out = c->Next();
    // PATH2 uses this to make one word serve as both the data folder and the high-resolution
    // folder.
    if (also) *also = c->Next();
    return 2;
}
// The value is still consumed although nothing uses it; otherwise the NAME after AVI or DFS would
// be parsed as an option and could be reported as unknown.
int NoEffectValue(Cursor* c) { return c->Next() ? 2 : 0; }

// Fractions are allowed: "1.5" gives 1572864 bytes and "85" gives 89128960.
u32 Megabytes(const char* text) {
    double v = VxAtoF(text) * 1048576.0;
    // Written as a negated comparison so that a NaN gives 0 as well, along with zero and negative
    // sizes.
    if (!(v > 0.0)) return 0;
    // Converting a double beyond the range of u32 is undefined, so large sizes are capped first:
    // 4096 megabytes would be 4294967296, one more than a u32 holds.
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return (u32)v;
}

int CommandFile(Cursor* c);

int PadRecordOption(Cursor* c, int mode, int atIndex) {
    g_padRecordMode = mode;
    const char* w = c->words[c->index];
    // The length is tested before the character is read. A bare PADRECORD, or one followed by
    // something other than '@', sets the mode and keeps the file name already there.
    if ((int)std::strlen(w) > atIndex && w[atIndex] == '@') VxStrNCpy(g_padRecordFile, w + atIndex + 1, sizeof g_padRecordFile);
    return 1;
}

int VfxEdit(Cursor* c) {
    LS().vfxEditor = 1;
    int used = 1;
    // Up to three following words are consumed whether or not they name a scope, so an option
    // placed among them is not applied. The loop stops early at the end of the list.
    for (int k = 0; k < 3 && c->index + used < c->count; ++k, ++used) {
        const char* w = c->words[c->index + used];
        if (!w) break;
        // Unlike the option words, the scope names are compared with regard to case. Their bits
        // combine: "Things VFX" gives 1 + 4 = 5, and with nothing after them the option has used 3
        // words.
        if (std::strcmp(w, "Things") == 0) LS().vfxEditorTargets |= 1;
        if (std::strcmp(w, "Level") == 0) LS().vfxEditorTargets |= 2;
        if (std::strcmp(w, "VFX") == 0) LS().vfxEditorTargets |= 4;
    }
    return used;
}

int SkinOption(Cursor* c, int robot) {
    if (g_shellPlay.alternateSkinUnlock) g_shellPlay.alternateSkinUnlock(robot);
    // Returns 1 rather than 0 at the end of the list, so a skin option standing last still takes
    // effect and is not reported as lacking its value.
    return c->Next() ? 2 : 1;
}

int SoakOption(Cursor* c, const char* const* list) {
    LS().debugBits |= DEBUG_NO_MEMCARD;
    LS().soakTest = 1;
    // Clears what an earlier soaktest on the same line may have chosen, since an index into one
    // list does not fit the other.
    g_soakStartIndex = 0;
    g_soakLevelListInUse = list;
    if (const char* next = c->Next()) {
        // The comparison minds case. "soaktest qatar" starts at index 5 and uses two words;
        // "soaktest Qatar" matches nothing and starts at 0.
        for (int i = 0; list[i]; ++i)
            if (std::strcmp(next, list[i]) == 0) {
                g_soakStartIndex = i;
                return 2;
            }
    }
    // The next word was no level of the list, so it is not consumed and the walk tests it as an
    // option of its own.
    return 1;
}

// The first matching row wins, so order matters wherever a prefix row could also take a longer
// word. PATH and soaktest are exact; as prefix rows they would swallow PATH2 and soaktest2, which
// stand further down.
const Option kOptions[] = {
    {"CMDFILE", EXACT, "FILE", "read further words from a text file; its words replace the rest of the line",
     CommandFile},
    {"BUILD_PHYSOBJ", PREFIX, nullptr, "rebuild the physics-object cache",
     [](Cursor*) { g_gameState.physObjBuildFlags |= 2; return 1; }},
    {"GODMODE", PREFIX, nullptr, "the player takes no damage", [](Cursor*) { return SetDebug(DEBUG_GOD_MODE); }},
    {"ENABLESELECTBUTTON", PREFIX, nullptr, "the Select button no longer opens the pause menu",
     [](Cursor*) { return SetDebug(DEBUG_SELECT_BUTTON); }},
    {"SetFlag_", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"AVIPAD1", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"Editors", PREFIX, nullptr, "the in-game editors on", [](Cursor*) { LS().editors = 1; return 1; }},
    {"VFXEdit", PREFIX, "[SCOPE ...]", "the VFX editor on; of the next three words Things, Level, VFX set its scope",
     VfxEdit},
    {"NextGenParticles", PREFIX, nullptr, "the next-generation particles",
     [](Cursor*) { LS().nextGenParticles = 1; return 1; }},
    {"ParticleEdit", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"CreEdit", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"NOAI", EXACT, nullptr, "no AI", [](Cursor*) { return SetDebug(DEBUG_NO_AI); }},
    {"LOCAL", EXACT, nullptr, "data in C:\\localdata\\korvane (and _highres)",
     [](Cursor*) {
         // Only the pointers are set here, so a PATH or HRPATH later on the line replaces either
         // of them: the last one given counts.
         g_pathWord = "C:\\localdata\\korvane";
         g_hiresPathWord = "C:\\localdata\\korvane_highres";
         return 1;
     }},
    {"PADRECORD", PREFIX, nullptr, "record the pads (PADRECORD@FILE names the file)",
     [](Cursor* c) { return PadRecordOption(c, 1, 9); }},
    {"PADPLAY", PREFIX, nullptr, "play recorded pads back (PADPLAY@FILE names the file)",
     [](Cursor* c) { return PadRecordOption(c, 2, 7); }},
    {"STEP@", PREFIX, nullptr, "STEP@N: hold the game as if paused after N frames",
     [](Cursor* c) {
         // The 5 skips "STEP@" itself, so STEP@120 sets the hold frame to 120.
         g_frameStepHold.holdFrame = (u32)VxAtoI(c->words[c->index] + 5);
         return 1;
     }},
    {"RESET@", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"NOPAK", EXACT, nullptr, "read files loose, never from the packs",
     [](Cursor*) { return SetDebug(DEBUG_NO_PACK); }},
    {"NOPACK", EXACT, nullptr, "the same as NOPAK", [](Cursor*) { return SetDebug(DEBUG_NO_PACK); }},
    {"FORCEPAK", EXACT, nullptr, "read files from the packs only",
     [](Cursor*) { return SetDebug(DEBUG_FORCE_PACK); }},
    {"FORCEPACK", EXACT, nullptr, "the same as FORCEPAK", [](Cursor*) { return SetDebug(DEBUG_FORCE_PACK); }},
    {"CFG", EXACT, "FILE", "the main configuration file (default Brindlemark.cfg in the data folder)",
     [](Cursor* c) { return Value(c, &LS().configFileName); }},
    {"PROFILE", EXACT, nullptr, "profiling on", [](Cursor*) { g_optionProfile = 1; return 1; }},
    {"Level", EXACT, "NAME", "start this level of the main configuration",
     [](Cursor* c) { return Value(c, &LS().startLevelName); }},
    {"PATH", EXACT, "FOLDER", "the data folder",
     [](Cursor* c) { return Value(c, &g_pathWord); }},
    {"HRPATH", EXACT, "FOLDER", "the high-resolution data folder (with HIRES)",
     [](Cursor* c) { return Value(c, &g_hiresPathWord); }},
    {"PATH2", EXACT, "FOLDER", "the data folder and the high-resolution one",
     [](Cursor* c) { return Value(c, &g_pathWord, &g_hiresPathWord); }},
    {"EDPATH", EXACT, "FOLDER", "the editors' folder",
     [](Cursor* c) { return Value(c, &g_editorPathWord); }},
    {"q1draxmoor", EXACT, "WORD", "the classic skin of this robot (the next word is ignored)",
     [](Cursor* c) { return SkinOption(c, 0); }},
    {"q1tamber", EXACT, "WORD", "the same for this robot", [](Cursor* c) { return SkinOption(c, 1); }},
    {"q1velkrys", EXACT, "WORD", "the same for this robot", [](Cursor* c) { return SkinOption(c, 2); }},
    {"q1aldrix", EXACT, "WORD", "the same for this robot", [](Cursor* c) { return SkinOption(c, 3); }},
    {"START", EXACT, "NAME", "the player's start locator (default StartPos)",
     [](Cursor* c) { return Value(c, &LS().startPositionName); }},
    {"DBGLINES", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"DBUG", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"DEBUG", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"DBG", PREFIX, nullptr, "accepted, no effect", NoEffect},
    {"AVI", EXACT, "NAME", "accepted, no effect", NoEffectValue},
    {"CDROM", EXACT, nullptr, "read the data from a disc",
     [](Cursor*) { g_fileDeviceMode = 2; LS().discMode = 1; return 1; }},
    {"DVDROM", EXACT, nullptr, "the same as CDROM",
     [](Cursor*) { g_fileDeviceMode = 2; LS().discMode = 1; return 1; }},
    {"DFS", EXACT, "NAME", "accepted, no effect", NoEffectValue},
    {"DFSHR", EXACT, "NAME", "accepted, no effect", NoEffectValue},
    {"FMVDFS", EXACT, "NAME", "accepted, no effect", NoEffectValue},
    {"REBOOTIOP", EXACT, nullptr, "passed to the PC start-up", [](Cursor*) { g_optionRebootIop = 1; return 1; }},
    {"NOBGLOAD", EXACT, nullptr, "load levels on the main thread",
     [](Cursor*) { g_backgroundLoading = 0; return 1; }},
    {"GUI_CONDENSE", EXACT, nullptr, "GUI scripts: the condensed mode",
     [](Cursor*) { LS().guiSourceMode = 2; return 1; }},
    {"GUI_SOURCE", EXACT, nullptr, "GUI scripts: read the source, never the compiled copy",
     [](Cursor*) { LS().guiSourceMode = 1; return 1; }},
    {"MKFONT", EXACT, "NAME", "the font tool's file name",
     [](Cursor* c) {
         if (!c->Next()) return 0;
         // The name is cut to OPTION_NAME_MAX characters and lives on the stack only for this
         // call, so a hook that wants to keep it has to copy it.
         char name[OPTION_NAME_MAX + 1];
         VxStrNCpy(name, c->Next(), (int)sizeof name);
         if (g_shellGui.setFontToolName) g_shellGui.setFontToolName(name);
         return 2;
     }},
    {"NOSOUND", EXACT, nullptr, "no sound and no music: no audio device is opened",
     [](Cursor*) { LS().noSound = LS().noMusic = 1; return 1; }},
    {"NOFMV", EXACT, nullptr, "no movies", [](Cursor*) { LS().noMovies = 1; return 1; }},
    {"NOMUSIC", EXACT, nullptr, "no music", [](Cursor*) { LS().noMusic = 1; return 1; }},
    {"LOWMEM", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"JAPANESE", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"ENGLISH", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"SCREENSHOT", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"CONSOLE", EXACT, nullptr, "the editors' console shown",
     [](Cursor*) { if (g_shellEditor.console) g_shellEditor.console(1, 1, 0); return 1; }},
    {"_NOCONSOLE", EXACT, nullptr, "the editors' console hidden",
     [](Cursor*) {
         if (g_shellEditor.console) g_shellEditor.console(0, 0, 0x20000);
         return 1;
     }},
    {"BIGBUFFER", EXACT, "MB", "the main heap in megabytes (default 85)",
     [](Cursor* c) {
         if (!c->Next()) return 0;
         g_mainHeapSize = Megabytes(c->Next());
         return 2;
     }},
    {"STREAMBUFFER", EXACT, "MB", "the stream buffer in megabytes",
     [](Cursor* c) {
         if (!c->Next()) return 0;
         // Clearing the low two bits rounds the size down to a multiple of 4: a value that comes
         // to 10 bytes becomes 8, and the capped maximum becomes 0xFFFFFFFC.
         g_streamBufferSize = Megabytes(c->Next()) & ~3u;
         return 2;
     }},
    {"consolelog", EXACT, nullptr, "the console writes its log",
     [](Cursor*) { if (g_shellEditor.consoleLog) g_shellEditor.consoleLog(1); return 1; }},
    {"cfgc", EXACT, nullptr, "read the compiled main configuration first",
     [](Cursor*) { return SetDebug(DEBUG_COMPILED_CFG); }},
    {"RNCREATE", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"RNNOGRID", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"CUTMEM", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"SOUNDMEM", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"MODTEXT", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"IAMABNORMAL", EXACT, nullptr, "the camera inverted",
     [](Cursor*) {
         // The setting is held in two places, the game state's bit and the front end's options.
         // Without the front-end hook only the bit is set.
         g_gameState.cameraInvert |= 1;
         if (g_shellFrontend.optionsSetInvert) g_shellFrontend.optionsSetInvert(1);
         return 1;
     }},
    {"INVERTCAM", EXACT, nullptr, "the camera inverted",
     [](Cursor*) {
         g_gameState.cameraInvert |= 1;
         if (g_shellFrontend.optionsSetInvert) g_shellFrontend.optionsSetInvert(1);
         return 1;
     }},
    {"BLOOM", EXACT, nullptr, "bloom on", [](Cursor*) { LS().bloom[0].u = 1; return 1; }},
    {"SAFEZONE", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"NORADARSTATIC", EXACT, nullptr, "no static on the radar",
     [](Cursor*) { if (g_shellHud.radarStaticOff) g_shellHud.radarStaticOff(); return 1; }},
    {"USETARGETMANAGER", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"USETARGETMANAGERFORSOUND", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"UNLOCKMISSIONS", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"UNLOCKALL", EXACT, nullptr, "everything unlocked", [](Cursor*) { return SetDebug(DEBUG_UNLOCK_ALL); }},
    {"NOMEMCARD", EXACT, nullptr, "no saves", [](Cursor*) { return SetDebug(DEBUG_NO_MEMCARD); }},
    {"NOVIBRATION", EXACT, nullptr, "no pad vibration",
     [](Cursor*) { LS().debugBits &= ~DEBUG_VIBRATION; return 1; }},
    {"DrawRigidBodies", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"MissingFX", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"LISTENEROFFSET", EXACT, "NUMBER", "the sound listener's offset (default 5)",
     [](Cursor* c) {
         if (!c->Next()) return 0;
         g_soundListenerOffset = (f32)VxAtoF(c->Next());
         return 2;
     }},
    {"ASYNC", EXACT, nullptr, "asynchronous loading (a debug switch)", [](Cursor*) { return SetDebug(DEBUG_ASYNC); }},
    {"HIRES", EXACT, nullptr, "the high-resolution data, textures and adverts",
     [](Cursor*) {
         LS().gameFlags |= GAME_FLAG_NEXTGEN;
         // Remembered apart from the game flag so that ParseOptions can tell, once all words are
         // read, whether this parse asked for the high-resolution folder.
         g_hiresGiven = 1;
         return 1;
     }},
    {"TESTLOADASSETS", EXACT, nullptr, "accepted, no effect", NoEffect},
    {"soaktest", EXACT, "[LEVEL]", "the soak test, from the listed level",
     [](Cursor* c) { return SoakOption(c, g_soakLevelList); }},
    {"soaktest2", EXACT, "[LEVEL]", "the soak test over the longer list",
     [](Cursor* c) { return SoakOption(c, g_soakLevelListRepeated); }},
};

bool Matches(const Option& o, const char* word) {
    // The arguments are swapped between the two calls: the prefix comparison takes its length from
    // its first string, which has to be the table's word and not the typed one.
    return o.match == EXACT ? VxStrICmp(word, o.word) == 0 : VxStrNICmp(o.word, word, VX_STRN_FIRST) == 0;
}

// Reading a command file replaces the list being walked; the cursor then
// stands just before the store's first word.
int CommandFile(Cursor* c) {
    const char* name = c->Next();
    if (!name) return 0;
    // Tested after the name, so a second CMDFILE with nothing behind it still counts as missing
    // its value. Returning 2 steps over the file name, which would otherwise be taken for an
    // option.
    if (g_commandFilesRead) {
        VX_WARNING("CMDFILE %s: only one command file is read; this one is passed over", name);
        return 2;
    }
    g_commandFilesRead = 1;
    // Replaces the cursor's list and count in place. If the file cannot be opened and the store is
    // empty, the count becomes 0 and the walk ends here.
    ReadCommandFile(name, &c->count, &c->words);
    // From here on the command-line text shows the file's words; the program's name and the words
    // typed around CMDFILE are gone from it.
    BuildCommandLineText(c->words, c->count);
    // The caller adds the 1 returned below, which lands on index 0. The store has no program name
    // to skip, unlike argv, where the walk starts at 1.
    c->index = -1;
    return 1;
}

void CopyPath(char* out, int size, const char* word) {
    if (!word) return;
    // size counts the terminator, so a word of size - 1 characters still fits whole and one of
    // exactly size characters is cut.
    if ((int)std::strlen(word) >= size) VX_WARNING("path %s is longer than %d characters and is cut", word, size - 1);
    VxStrNCpy(out, word, size);
}

}  // namespace

void BuildCommandLineText(char** words, int count) {
    int n = 0;
    g_commandLine[0] = 0;
    // Stops at the count or at the first null entry, whichever comes first, and takes a null list
    // as an empty one.
    for (int i = 0; i < count && words && words[i]; ++i) {
        // One byte is held back for the terminator. Once the buffer is full the remaining words
        // add nothing, so a long line is cut and not overrun.
        for (const char* s = words[i]; *s && n < COMMAND_LINE_TEXT - 1; ++s) g_commandLine[n++] = *s;
        // Every word gets a blank after it, the last one too: the words "game" and "NOSOUND" give
        // "game NOSOUND ".
        if (n < COMMAND_LINE_TEXT - 1) g_commandLine[n++] = ' ';
    }
    g_commandLine[n] = 0;
}

// The pointer is to one shared buffer, whose contents change with the next BuildCommandLineText or
// OptionsReset.
const char* GetCommandLineText() { return g_commandLine; }

void ReadCommandFile(const char* name, int* count, char*** words) {
    VxFileHandle handle = name ? VxFileOpenAbsolute(name, VX_FILE_MODE_READ) : 0;
    VxFPar* p = handle ? VxFParOpenHandle(handle) : nullptr;
    // With no parser there is no VxFParClose further down to end the use of the file, so the
    // handle is closed here.
    if (handle && !p) VxFileClose(handle);
    if (p) {
        bool full = false;
        // The word limit is tested in both loops, so that a full store stops the reading of lines
        // as well as of words.
        while (!full && g_storeCount < COMMAND_FILE_WORDS && VxFParGetLine(p) > 0) {
            while (g_storeCount < COMMAND_FILE_WORDS && VxFParGetWord(p) > 0) {
                int n = (int)std::strlen(p->word) + 1;
                // n includes the terminator: with 1020 of 1024 bytes used, a four-letter word
                // needs 5 and is refused. The flag is needed because the break leaves only the
                // inner loop.
                if (g_storeUsed + n > COMMAND_FILE_TEXT) {
                    VX_WARNING("command file %s: its words pass %d bytes; the rest is not read", name,
                               COMMAND_FILE_TEXT);
                    full = true;
                    break;
                }
                // The words are copied because the options go on pointing at them after the parser
                // has been closed.
                char* copy = g_storeText + g_storeUsed;
                std::memcpy(copy, p->word, (size_t)n);
                g_storeUsed += n;
                g_storeWords[g_storeCount++] = copy;
            }
        }
        VxFParClose(p);
    }
    // Both results are set even when nothing could be read. They describe the whole store, so a
    // further call without OptionsReset returns the earlier words as well.
    if (count) *count = g_storeCount;
    if (words) *words = g_storeWords;
}

void ParseOptions(int argc, char** argv) {
    LevelState& ls = g_levelState;
    ls.startPositionName = "StartPos";
    g_languageFlag = 1;
    ls.loadGameName[0] = 0;
    ls.loadGameSlot = -1;
    // Without this a second parse would apply the paths, or report the refusal, of the one before.
    g_pathWord = g_hiresPathWord = g_editorPathWord = nullptr;
    g_hiresGiven = 0;
    g_unknownWord = g_valueMissing = nullptr;
    BuildCommandLineText(argv, argc);

    // Index 1 passes over the program's name; with argc 1 the loop below does not run and only the
    // defaults are set.
    Cursor c{argv, argc, 1};
    while (c.index >= 0 && c.index < c.count && c.words && c.words[c.index]) {
        const char* word = c.words[c.index];
        if (VxStrICmp(word, "LoadGame") == 0) {
            // LoadGame does not end the step: the word after its value is
            // tested against the rest of the table at once.
            const char* value = c.Next();
            if (!value) {
                g_valueMissing = word;
                break;
            }
            VxStrNCpy(ls.loadGameName, value, (int)sizeof ls.loadGameName);
            // The cursor has to move before the table is tried, because handlers look for their
            // value from its index. In "LoadGame save1 CFG my.cfg" it goes from 1 to 3, so that
            // CFG finds my.cfg.
            c.index += 2;
            if (c.index >= c.count || !c.words[c.index]) break;
            word = c.words[c.index];
        }
        // This is also the step for a word that matches no row: it is passed over alone and the
        // walk goes on.
        int used = 1;
        bool known = false;
        for (const Option& o : kOptions) {
            if (!Matches(o, word)) continue;
            used = o.apply(&c);
            known = true;
            break;
        }
        // Only the first unknown word is kept. The parse does not stop for it, so the options
        // behind it still take effect before the start-up asks OptionsRefusal.
        if (!known && !g_unknownWord) g_unknownWord = word;
        if (used == 0) {  // a value option with no value: the list has ended
            g_valueMissing = word;
            break;
        }
        c.index += used;
    }

    // Paths are copied only now, so the last one given wins, whether it came from the command line
    // or the command file. With none given, the folder already in g_dataPath stays.
    if (g_pathWord) CopyPath(g_dataPath, DATA_PATH_SIZE, g_pathWord);
    if (g_hiresPathWord && g_hiresGiven) CopyPath(g_hiresDataPath, DATA_PATH_SIZE, g_hiresPathWord);
    if (g_editorPathWord) {
        CopyPath(g_editorPath, EDITOR_PATH_SIZE, g_editorPathWord);
        // Comes after the copy, so the particle code is handed the stored folder, cut to size if
        // need be, and not the raw word.
        if (g_shellFx.particleSetEditorFolder) g_shellFx.particleSetEditorFolder(g_editorPath);
    }
    g_dataMarkerLo = "Korvane_Lo.dat";
    g_dataMarkerHi = "Korvane_Hi.dat";
    // The sound layer reads the level state's switches directly.
    AudioSetSwitches(&ls.noSound, &ls.noMusic);
}

// Returns 1 when the line is to be refused, whether or not a message is wanted: a null buffer or a
// size of 0 just asks. The answer is about the latest ParseOptions.
int OptionsRefusal(char* message, int size) {
    if (!g_unknownWord && !g_valueMissing) return 0;
    if (message && size > 0) {
        // An unknown word goes before a missing value: for "FOO CFG" both are recorded and the
        // message names FOO.
        if (g_unknownWord)
            std::snprintf(message, (size_t)size, "Unknown option \"%s\": brindlemark --help lists the options.",
                          g_unknownWord);
        else
            std::snprintf(message, (size_t)size, "The option %s needs a value after it: brindlemark --help lists "
                          "the options.", g_valueMissing);
    }
    return 1;
}

void OptionsPrintHelp(std::FILE* out) {
    // LoadGame is tested before the table, so it heads the list.
    std::fprintf(out, "  %-28s %s\n", "LoadGame FILE", "start from the saved game FILE");
    for (const Option& o : kOptions) {
        char word[64];
        // Prefix rows show dots after the word and value rows their placeholder, as in "STEP@..."
        // and "CFG FILE". The text is cut at 63 characters.
        std::snprintf(word, sizeof word, "%s%s%s%s", o.word, o.match == PREFIX ? "..." : "", o.value ? " " : "",
                      o.value ? o.value : "");
        std::fprintf(out, "  %-28s %s\n", word, o.help);
    }
}

// Puts back this file's own settings and empties the command-file store, so a command file can be
// read again. What options wrote to the level state, the game state or the hooks stays; the path
// words and the refusal are cleared by the next ParseOptions.
void OptionsReset() {
    g_storeCount = 0;
    g_storeUsed = 0;
    // Must be cleared together with the store; left at 1, the next parse would pass over its
    // CMDFILE.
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
