// Program entry. The host hands over its arguments already split; they are
// joined back into one command line (words with blanks in double quotes) so
// the PC layer splits it and removes its own switches as it always does.
//
// The program runs the game's main. The PC start-up it calls and the
// engine's frame bracket are still to come; until they are linked in, the
// parts of them that exist stand in through the shell's engine hooks: the
// start-up brings up the settings, the window and single-instance lock, the
// log, input and pads and the Direct3D device; a frame begins, presents
// through the device, pumps the messages and reads the pads.
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/shell/gameframe.h"
#include "game/shell/gamemain.h"
#include "game/shell/shellhooks.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "platform/os/osthread.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

constexpr unsigned kFrameMs = 16;
constexpr int kExitNoWindow = 1;

int PcStartup(u8** cursor, u8** end, u32 further, ...) {
    (void)cursor;
    (void)end;
    (void)further;
    VxTimeInit();
    VxPcConfigInitPath();
    VxPcLoadSettings();
    if (!VxPcCreateWindow(VxPc.instance, VxPc.showCommand)) std::exit(kExitNoWindow);
    VxPcLogOpen();
    VxInputInit(VxPc.instance, VxPc.mainWindow);
    VxPadInit();
    VxInputAssignPorts(1);
    VxPcDeviceInit();
    VxPcDeviceCreate();
    g_padPointers[0] = VxPadCreate(0, 0);
    g_padPointers[1] = VxPadCreate(1, 0);
    return 1;
}

void FrameBegin() { VxPcBeginFrame(); }

f32 FrameEnd() {
    VxPcEndScene();
    VxPcPresentFrame();  // starts the next input frame
    if (!VxPcPumpMessages()) VxPcQuitToDesktop();
    // What the frame end will do: the pads, after the present's new input frame.
    VxSys.frameTime = kFrameMs / 1000.0f;
    VxPadUpdate();
    VxBGWaitStep();
    OsSleep(kFrameMs);
    return VxSys.frameTime;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OsEnvironmentCheck()) return kExitNoWindow;  // a mistyped setting is never guessed at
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
    ShellEngineHooks engine{};
    engine.pcInit = PcStartup;
    engine.frameBegin = FrameBegin;
    engine.frameEnd = FrameEnd;
    engine.displayAspect = VxPcGetAspectRatio;
    ShellSetEngineHooks(&engine);
    return VxPcWinMain(nullptr, commandLine, OS_SW_SHOWNORMAL, GameMain);
}
