// The game with a watch on the console (playrun_kit.h): a message at or
// above a channel's threshold (a warning) opens the console's pane over the
// game and it stays there, so a run that a player would see clean keeps it
// hidden. The watch says on standard output when a level other than the
// frontend first runs with the player in it, and the first time the pane
// opens: the frame, the channel and the channel's newest line. The run's
// end says whether the pane ever opened.
#include <cstdio>

#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "gameapi/gui/console.h"
#include "main/playrun_kit.h"

namespace {

u32 g_frames;
bool g_inLevel;
bool g_opened;

void Watch() {
    ++g_frames;
    if (!g_inLevel && !(g_levelState.gameFlags & GAME_FLAG_LOADING) && !FrontEndActive() && g_currentLevel &&
        g_currentLevel->name && g_gameState.player) {
        g_inLevel = true;
        std::printf("consolerun: level %s at frame %u\n", g_currentLevel->name, (unsigned)g_frames);
    }
    Console& con = TheConsole();
    if (!g_opened && con.displayMode != kConsoleHidden) {
        g_opened = true;
        const int channel = con.currentChannel;
        const char* name = "?";
        const char* text = "";
        if (channel >= 0 && channel < kConsoleChannels) {
            const ConsoleChannel& c = con.channels[channel];
            name = c.name;
            text = c.lines[(c.writeIndex + kConsoleLines - 1) % kConsoleLines];
        }
        std::printf("consolerun: the console opened at frame %u on channel %s: %s\n", (unsigned)g_frames, name, text);
    }
    std::fflush(stdout);
}

void AtEnd() {
    std::printf("consolerun: %s\n", g_opened ? "the console opened" : "the console stayed hidden");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, Watch, AtEnd); }
