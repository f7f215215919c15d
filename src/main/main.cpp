// Program entry. The host hands over its arguments already split; they are
// joined back into one command line (words with blanks in double quotes) so
// the PC layer splits it and removes its own switches as it always does.
//
// The game's main is not built yet. Until it is, MainLoop stands in for it:
// it brings up the part of the PC start-up that exists (settings, window and
// single-instance lock, log, input and pads), then pumps messages and reads
// the pads once a frame until the program quits.
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "platform/os/osthread.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

constexpr unsigned kFrameMs = 16;
constexpr int kExitNoWindow = 1;

int MainLoop(int argc, char** argv) {
    VxTimeInit();
    VxSetCommandLine(&argc, &argv);
    VxPcConfigInitPath();
    VxPcLoadSettings();
    if (!VxPcCreateWindow(VxPc.instance, VxPc.showCommand)) std::exit(kExitNoWindow);
    VxPcLogOpen();
    VxInputInit(VxPc.instance, VxPc.mainWindow);
    VxPadInit();
    VxInputAssignPorts(1);
    while (VxPcPumpMessages()) {
        VxPcTestDevice();
        // What the frame end will do: a new input frame, then the pads.
        VxSys.frameTime = kFrameMs / 1000.0f;
        VxInputNewFrame();
        VxPadUpdate();
        OsSleep(kFrameMs);
    }
    VxPcShutdown();
    return 0;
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
    return VxPcWinMain(nullptr, commandLine, OS_SW_SHOWNORMAL, MainLoop);
}
