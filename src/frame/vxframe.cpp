// The engine frame bracket.
//
// A frame of the game is recorded between VxFrameBegin and VxFrameEnd: the
// begin resets the per-frame state of the renderer, the animation's frame
// memory (the pose records of the frame before are drawn) and the input
// layer; the
// end advances the renderer's clocks by the previous frame time, then, with
// the display-list lock and the device lock held (in that order, the only
// place that holds both), pumps the window's messages and checks the
// device, clamps the stored frame time to 0.1 s, lets pad recording store
// or replay it, draws the time bars and the recorded frame (whose end
// presents) and measures the new frame time with the performance counter.
// After the locks it runs the frame-end callback (the particle clock check),
// yields to the background worker, reads the pads, counts
// the frame and, when a system message was waiting, shows it.
//
// An inactive window pauses the sound and waits in 10 ms steps, pumping,
// until it is active again (or the pump takes the quit message); a window
// allowed to run without focus only yields 1 ms. A quit message taken here
// is posted again, so the game's own pump ends the program through its
// shut-down path.
//
// The message screen runs frames of its own through this same bracket; it
// never starts itself again while it runs. Main thread only.
#include "frame/vxframe.h"

#include <cstring>

#include "frame/vxpcinit.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "pc/vxsound.h"
#include "platform/os/osthread.h"
#include "platform/os/oswindow.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxoccluder.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxanim/vxhierarchy.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

constexpr s32 kDefaultTimeBars = -1;
constexpr u32 kMessageClearFlags = VX_CLEAR_COLOUR | VX_CLEAR_DEPTH | VX_CLEAR_STENCIL;
constexpr u32 kMessageBackground = 0xFF000000u;
constexpr u32 kMessageColour = 0xFFFFFFFFu;
constexpr s32 kScreenCentreX = 320 * 16;  // of the 640 x 224 virtual screen, in sixteenths
constexpr s32 kScreenCentreY = 112 * 16;

char g_message[VX_SYS_MESSAGE_SIZE + 1];  // always NUL-ended behind the last line
u32 g_messageLength;
int g_messageRunning;

// Pumps; a quit taken here goes back on the queue for the game's pump.
bool Pump() {
    if (VxPcPumpMessages()) return true;
    OsPostQuitMessage(0);
    return false;
}

void PumpAndTestDevice() {
    if (VxPcWindowActive()) {
        if (Pump()) VxPcTestDevice();
        return;
    }
    if (VxPcNoFocusProcess()) {
        OsSleep(VX_FRAME_NO_FOCUS_SLEEP_MS);
        Pump();
        return;
    }
    VxSoundPause();
    do {
        OsSleep(VX_FRAME_INACTIVE_SLEEP_MS);
        if (!Pump()) break;
    } while (!VxPcWindowActive());
    VxPcTestDevice();
    VxSoundResume();
}

// The recorded stages, the pre-draw hook first; the draw's end presents.
void DrawQueue() { VxRndrDrawQueueWithHook(1, VxGetPreDrawHook()); }

void Measure() {
    u32 low = 0, high = 0, freqLow = 0, freqHigh = 0;
    VxTimeGetTicks(&low, &high);
    VxTimeGetFrequency(&freqLow, &freqHigh);
    const u64 now = ((u64)high << 32) | low;
    const u64 frequency = ((u64)freqHigh << 32) | freqLow;
    const u64 elapsed = now >= VxSys.lastFrameTick ? now - VxSys.lastFrameTick : 0;
    VxSys.frameTime = frequency ? (f32)((double)elapsed / (double)frequency) : 0.0f;
    VxSys.lastFrameTick = now;
}

bool PrimaryButtonPressed() {
    const VxPadController* c = VxPadGetController(VxPadGetPrimaryPort());
    return c && c->pressed != 0;
}

void DrawMessage() {
    VxRenderStageBegin(0, 0, 0);
    VxRenderClear(kMessageClearFlags, kMessageBackground, 1.0f);
    VxFont* font = VxPcInitDefaultFont();
    if (!font) font = VxFontGetCurrent();
    if (font) {
        int lines = 0;
        for (u32 i = 0; i < g_messageLength; ++i)
            if (g_message[i] == 0) ++lines;
        if (g_messageLength && g_message[g_messageLength - 1] != 0) ++lines;
        const s32 height = (s32)VxFontGetHeight(font);
        s32 y = kScreenCentreY - lines * height / 2;
        VxFontSetColour2D(font, kMessageColour);
        for (int n = 1; n <= lines; ++n, y += height)
            VxFontPrintf(font, kScreenCentreX, y, VX_TEXT_CENTRE, "%s", VxSysMessageLine(n));
    }
    VxRenderStageEnd();
}

}  // namespace

void VxFrameBegin() {
    ++VxSys.inFrame;
    VxClipSetsReset();
    VxAnimFrameMemoryReset();
    VxInputNewFrame();
    VxOccluderSwap();
}

f32 VxFrameEnd() {
    const bool messagePending = g_messageLength > 0;
    --VxSys.inFrame;

    VxRndrScrollMaterials(VxSys.frameTime);
    VxTexAnimUpdate(VxSys.frameTime);
    VxWindUpdate(&VxSys.wind, VxSys.frameTime);

    const int listLocked = VxDListLockEnter();
    VxRndrDeviceLockEnter();
    PumpAndTestDevice();
    if (VxSys.frameTime > VX_FRAME_TIME_MAX) VxSys.frameTime = VX_FRAME_TIME_MAX;
    VxSys.frameTime = VxPadReplayFrameTime(VxSys.frameTime);
    VxTimeBarDraw(kDefaultTimeBars);
    DrawQueue();
    Measure();
    VxRndrDeviceLockLeave();
    if (listLocked) VxDListLockLeave();
    if (VxFrameEndCallback after = VxGetFrameEndCallback()) after();

    VxBGWaitStep();
    VxPadUpdate();
    ++VxSys.frameCounter;
    if (messagePending && !g_messageRunning) {
        VxShowSystemMessage();
        VxSysMessageClear();
    }
    return VxSys.frameTime;
}

void VxSysMessageSet(const char* lines, u32 length) {
    if (!lines || length > VX_SYS_MESSAGE_SIZE) {
        g_messageLength = 0;
        return;
    }
    std::memcpy(g_message, lines, length);
    g_message[length] = 0;
    g_messageLength = length;
}

const char* VxSysMessageLine(int n) {
    if (n < 1) return g_message;
    u32 at = 0;
    for (int line = 1; line < n && at < g_messageLength; ++at)
        if (g_message[at] == 0) ++line;
    if (at >= g_messageLength) return "";
    return g_message + at;
}

u32 VxSysMessageLength() { return g_messageLength; }

void VxSysMessageClear() {
    g_messageLength = 0;
    g_message[0] = 0;
}

void VxShowSystemMessage() {
    if (g_messageRunning) return;
    g_messageRunning = 1;
    f32 shown = 0.0f;
    while (shown < VX_SYS_MESSAGE_SECONDS) {
        VxFrameBegin();
        DrawMessage();
        shown += VxFrameEnd();
        if (PrimaryButtonPressed()) break;
    }
    g_messageRunning = 0;
}
