// Program entry. The host hands over its arguments already split; they are
// joined back into one command line (words with blanks in double quotes) so
// the PC layer splits it and removes its own switches as it always does.
//
// The program runs the game's main, which brings the engine up through the
// PC start-up and brackets every frame with the engine's frame begin and
// end; the shell reaches them through its engine hooks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/vxframe.h"
#include "frame/vxpcinit.h"
#include "game/shell/enginehooks.h"
#include "game/shell/gamemain.h"
#include "game/shell/loadtimes.h"
#include "game/shell/options.h"
#include "main/charglue.h"
#include "main/gameglue.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcstartup.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

namespace {

constexpr int kExitBadSetting = 1;

// --help (or -h) anywhere on the line: the options and settings the program
// reads, before anything is started.
bool HelpAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

void PrintHelp() {
    std::printf("usage: brindlemark [OPTION [VALUE]] ...\n"
                "Starts the game on the data folder (PATH, else the current folder). Options are words,\n"
                "matched without regard to case; a word ending in ... matches any word it begins.\n\n");
    OptionsPrintHelp(stdout);
    std::printf("\nWindow switches:\n"
                "  %-28s %s\n  %-28s %s\n  %-28s %s\n\n",
                "-NoFocus_Pause", "pause while the window is inactive (the default)",
                "-NoFocus_Process", "run on while the window is inactive", "-AllowCrashDump", "accepted, no effect");
    std::printf("Settings from the environment:\n"
                "  %-28s %s\n  %-28s %s\n  %-28s %s\n  %-28s %s\n  %-28s %s\n  %-28s %s\n\n",
                "BRINDLEMARK_BACKEND=sdl|headless", "a window (the default) or none",
                "BRINDLEMARK_HEADLESS_FRAMES=N", "end after the level's N frames (the loading screen's do not count)",
                "BRINDLEMARK_SCREENSHOT_FRAME=N", "write pictures/SCREENSHOT.BMP at the level's frame N, then end",
                "BRINDLEMARK_CALL_LOG=FILE", "keep the last frame's device calls in FILE (headless only)",
                "BRINDLEMARK_TIMES=1", "say the start-up's, the level load's and a level frame's times at the end",
                "BRINDLEMARK_PROGRAM_CACHE=off", "compile every shader program again rather than keep them");
    std::printf("The settings file pcconfig.txt, the saves (SavedGames) and the control mappings are kept in\n"
                "MARROWICK/Korvane in the documents folder (XDG_DOCUMENTS_DIR, else ~/Documents); compiled\n"
                "shader programs in MARROWICK/Korvane/programs in the cache folder (XDG_CACHE_HOME, else\n"
                "~/.cache).\n");
}

}  // namespace

int main(int argc, char** argv) {
    LoadTimesProgramStart();
    if (HelpAsked(argc, argv)) {
        PrintHelp();
        return 0;
    }
    if (!OsEnvironmentCheck()) return kExitBadSetting;  // a mistyped setting is never guessed at
    if (GameGlueScreenshotFrame() < 0) {
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_SCREENSHOT_FRAME=%s is not a frame number; it accepts a whole "
                             "number of frames above 0\n", std::getenv("BRINDLEMARK_SCREENSHOT_FRAME"));
        return kExitBadSetting;
    }
    if (GameGlueTimesAsked() < 0) {
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_TIMES=%s is not known; it accepts 1\n",
                     std::getenv("BRINDLEMARK_TIMES"));
        return kExitBadSetting;
    }
    std::vector<GameGlueScriptedKey> keys;
    if (!GameGlueParseKeys(std::getenv("BRINDLEMARK_HEADLESS_KEYS"), &keys)) {
        std::fprintf(stderr, "brindlemark: BRINDLEMARK_HEADLESS_KEYS=%s is not a key script; it accepts entries "
                             "FRAME:KEY apart by blanks or commas, FRAME a game frame from 1, KEY one of RETURN "
                             "ESCAPE SPACE BACK UP DOWN LEFT RIGHT W A S D E Q WHEEL MOUSE0 MOUSE1 MOUSE2 MOUSERIGHT MOUSELEFT "
                             "MOUSEUP MOUSEDOWN\n", std::getenv("BRINDLEMARK_HEADLESS_KEYS"));
        return kExitBadSetting;
    }
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        bool quote = !argv[i][0] || std::strpbrk(argv[i], " \t");
        if (quote) line += '"';
        line += argv[i];
        if (quote) line += '"';
    }
    // The arguments point into this buffer until the process ends.
    static char* commandLine = strdup(line.c_str());
    GameGlueSetEngineHooks();
    GameGlueInstall();
    CharGlueInstall();
    return VxPcWinMain(nullptr, commandLine, OS_SW_SHOWNORMAL, GameMain);
}
