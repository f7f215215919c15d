// The game with a watch on the HUD (playrun_kit.h), headless with the
// device's call log kept. The HUD's draw hook is wrapped once the hooks are
// filled, so the watch sees the running game's frame call it. On the level
// it notes the device's draw calls of each frame. At level frame kShowFrame
// it asks the HUD for its score box through the shell's HUD hooks, as a
// mission does; at kScoreFrame it adds kPoints to the score on the player's
// side. It notes when the box ("GABI_SCORE_DISPLAY") opens and when its
// text ("GabiScoreText") says the new score. The run's end says on
// standard output:
//   hudrun draws  the level frames and those the HUD's draw ran in; the
//                 device's draw calls a frame before the box was asked for
//                 and once it was open (the most of kSpan frames each)
//   hudrun score  the frames the box took to open, its text then, the
//                 score after the points and the frames its text took to
//                 say it
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/hud/base/hudbits.h"
#include "game/hud/base/hudview.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"
#include "main/playrun_kit.h"
#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"

namespace {

constexpr u32 kShowFrame = 20;
constexpr u32 kScoreFrame = 40;
constexpr u32 kSpan = 10;
constexpr s32 kPoints = 500;

void (*g_hudDraw)() = nullptr;
u32 g_levelFrames = 0, g_drawFrames = 0;
bool g_ranThisFrame = false;
u32 g_drawsBefore = 0, g_drawsShown = 0;
int g_openAfter = -1, g_saidAfter = -1;
std::string g_openText = "-";
s32 g_target = 0;

u32 DrawCalls() {
    D3d9Device* device = VxPcDev.device;
    if (!device) return 0;
    u32 n = 0;
    for (const std::string& call : D3dHeadlessCallTexts(device)) n += call.rfind("Draw", 0) == 0;
    D3dHeadlessClearCallLog(device);
    return n;
}

void CountedHudDraw() {
    g_ranThisFrame = true;
    g_hudDraw();
}

void Setup() {
    ShellHudHooks h = g_shellHud;
    g_hudDraw = h.draw;
    if (g_hudDraw) h.draw = CountedHudDraw;
    ShellSetHudHooks(&h);
    D3dHeadlessKeepCallLogs(true);
}

GuiWindow* Window(const char* name) {
    return g_guiManager ? g_guiManager->FindWindowInBanks(name) : nullptr;
}

std::string ScoreText() {
    GuiWindow* w = Window("GabiScoreText");
    return w && w->text && w->text->text ? w->text->text : "";
}

void WatchHud() {
    const u32 frame = g_gameState.frameCounter;
    const u32 draws = DrawCalls();
    const bool ran = g_ranThisFrame;
    g_ranThisFrame = false;
    if (frame == 0 || !g_gameState.player) return;
    ++g_levelFrames;
    g_drawFrames += ran;
    if (frame >= kShowFrame - kSpan && frame < kShowFrame && draws > g_drawsBefore) g_drawsBefore = draws;
    if (frame == kShowFrame && g_shellHud.setFlag) g_shellHud.setFlag(HUD_BIT_GABI_SCORE);
    GuiWindow* box = Window("GABI_SCORE_DISPLAY");
    const bool open = box && box->IsOpen();
    if (frame > kShowFrame && open && g_openAfter < 0) {
        g_openAfter = (int)(frame - kShowFrame);
        g_openText = ScoreText();
    }
    if (g_openAfter >= 0 && frame > kShowFrame + (u32)g_openAfter && frame <= kShowFrame + (u32)g_openAfter + kSpan &&
        draws > g_drawsShown)
        g_drawsShown = draws;
    if (frame == kScoreFrame) {
        g_target = std::abs(g_gameState.Score()) + kPoints;
        g_gameState.SetScore(HudFactionA() ? g_target : -g_target);
    } else if (frame > kScoreFrame && g_saidAfter < 0 && std::atoi(ScoreText().c_str()) == g_target) {
        g_saidAfter = (int)(frame - kScoreFrame);
    }
}

void SayHud() {
    std::printf("hudrun draws %u level frames, the HUD drawn in %u, device draws %u before the box, %u with it\n",
                g_levelFrames, g_drawFrames, g_drawsBefore, g_drawsShown);
    std::printf("hudrun score the box open after %d frames saying '%s', %d said after %d frames\n", g_openAfter,
                g_openText.c_str(), g_target, g_saidAfter);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMainWithSetup(argc, argv, Setup, WatchHud, SayHud); }
