// Pads.
//
// Sixteen controller records follow the input system's ports. Each frame
// VxPadUpdate reads every port, derives the pressed and released edges, the
// centred stick values with the controller's dead zone (circular or square,
// by the engine's pad switch), the stick floats and, for devices without
// pressure-sensitive buttons, pressure values emulated from four buttons
// through a ramp and a response curve. Two logical pads name the controllers
// the game reads; while none is assigned, pad 0 follows the controller on
// which start or a confirm button was just pressed, else the last connected
// one.
//
// Recording appends, per frame, the frame time and per controller its
// connected word and, when connected, its eight analogue bytes and button
// word to a caller's buffer; replay reads the same stream back. Every read
// and write is checked against the buffer end: a recording stops when less
// than a frame's reserve is left, a replay at the end of its data.
#include "pc/vxpad.h"

#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "pc/vxinput.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// Tested against the pressed edges, so holding one of these buttons does not claim pad 0 again
// each frame.
constexpr u32 kFollowButtons = 0x840;  // start, rdown
// With this step the ramp needs 300 held frames to reach 1; kRampFullFrames must be changed
// together with it.
constexpr f32 kRampStep = 0.1f / 30.0f;
constexpr u32 kRampFullFrames = 300;  // 1 / step
// ApplyDeadZone divides by 128 - d in square mode, so this limit keeps the divisor at 1 or more.
constexpr int kMaxDeadZone = 127;
const u32 kRampButtons[4] = {0x1000, 0x4000, 0x8000, 0x2000};
// Pressure byte n comes from ramp kPressureRamp[n].
const int kPressureRamp[4] = {2, 3, 0, 1};

// Indexed by input port, not by logical pad; each record's logicalPad points back to the pad that
// reads it.
VxPadController g_controllers[VX_PAD_CONTROLLERS];
// While no logical pad is assigned, pad 0 follows the controller last used;
// that is the pad layer's own choice, kept beside the input layer's table.
int g_followPort = -1;
// While this is set, pad 0 reads g_followPort, which is -1 when no controller is connected.
// PadPort can therefore return -1, and its callers check the result with PortInRange.
bool g_following = false;

const VxInputPortTable& Ports() { return *VxInputGetPortTable(); }

// The port a logical pad reads now: the table's, or the followed one.
int PadPort(int pad) { return pad == 0 && g_following ? g_followPort : Ports().pads[pad].port; }

// The buffer is borrowed from the caller and must stay valid until recording or replay is over. It
// runs from start to end, one past the last byte, and pos moves through it in both modes.
struct Recorder {
    int mode;
    u8* start;
    u8* end;
    u8* pos;
    char fileName[OS_PATH_MAX];
    int saveRequest;
    u32 recordStopMask;
    u32 replayStopMask;
    int frameTimeDone;  // the frame end took this frame's time word
};
Recorder g_rec = {};

bool PadInRange(int pad) { return pad >= 0 && pad < VX_PAD_LOGICAL; }
bool PortInRange(int port) { return port >= 0 && port < VX_PAD_CONTROLLERS; }

// Writes all n bytes or none: if they do not fit, the mode goes to off and pos stays, so the
// stream never ends in half a field.
bool Put(const void* data, u32 n) {
    if (!g_rec.pos || (u32)(g_rec.end - g_rec.pos) < n) {
        g_rec.mode = VX_PAD_RECORD_OFF;
        return false;
    }
    std::memcpy(g_rec.pos, data, n);
    g_rec.pos += n;
    return true;
}

bool Take(void* data, u32 n) {
    if (!g_rec.pos || (u32)(g_rec.end - g_rec.pos) < n) {
        g_rec.mode = VX_PAD_RECORD_OFF;  // the replay ends at the buffer end
        return false;
    }
    std::memcpy(data, g_rec.pos, n);
    g_rec.pos += n;
    return true;
}

// Handles the frame time once per frame, whichever of VxPadUpdate and VxPadReplayFrameTime comes
// first. The time word must precede the controller words in the stream, and VxPadUpdate clears
// frameTimeDone after its port loop to open the next frame.
void FrameTimeWord(f32* frameTime) {
    if (g_rec.frameTimeDone) return;
    g_rec.frameTimeDone = 1;
    if (g_rec.mode == VX_PAD_RECORDING) {
        // Checked only here, at the start of a frame, so that a frame once begun can be finished.
        // Sixteen connected controllers take 4 + 16 * 16 = 260 bytes, well within the reserve.
        if ((u32)(g_rec.end - g_rec.pos) < VX_PAD_RECORD_RESERVE) {
            g_rec.mode = VX_PAD_RECORD_OFF;
            return;
        }
        Put(frameTime, 4);
    } else if (g_rec.mode == VX_PAD_REPLAYING) {
        f32 t;
        if (Take(&t, 4)) *frameTime = t;
    }
}

// Replaces the live state of one port with the recorded one, reading in the order VxPadRecordFrame
// writes. An unconnected port has only its connected word in the stream, so reading further would
// put every later field out of step.
void ReplayController(VxPadController* c, u32* connected, u8* analogue, u32* mask) {
    u32 conn;
    if (!Take(&conn, 4)) return;
    *connected = conn;
    if (!conn) return;
    u8 bytes[8];
    u32 m;
    if (!Take(bytes, 8) || !Take(&m, 4)) return;
    std::memcpy(analogue, bytes, 8);
    *mask = m;
    (void)c;
}

// Circular mode zeroes both axes when the stick's distance from the centre is below d and
// otherwise leaves them unscaled. With d = 30, (20, 20) has length 28.3 and becomes (0, 0), while
// (25, 20) has length 32 and stays as it is.
void ApplyDeadZone(s32* x, s32* y, s32 d, bool square) {
    if (d <= 0) return;
    if (!square) {
        f32 fx = *x / 127.0f, fy = *y / 127.0f;
        fx = fx > 1.0f ? 1.0f : fx < -1.0f ? -1.0f : fx;
        fy = fy > 1.0f ? 1.0f : fy < -1.0f ? -1.0f : fy;
        if (std::sqrt(fx * fx + fy * fy) < d / 127.0f) *x = *y = 0;
        return;
    }
    // Square mode treats each axis alone and stretches what remains, so movement starts near 0
    // instead of jumping to d. With d = 30, 30 gives 1 * 127 / 98 = 1, 127 gives 127, -30 gives 0
    // and -128 gives -127.
    for (s32* v : {x, y}) {
        if (*v >= d)
            *v = (*v - d + 1) * 127 / (128 - d);
        else if (*v < -d)
            *v = (*v + d) * 127 / (128 - d);
        else
            *v = 0;
    }
}

// The clamp matters after the square stretch: an upward y of 128 with d = 127 becomes 2 * 127 / 1
// = 254, and 128 - 254 = -126 would wrap in a byte instead of stopping at 0.
u8 ToByte(s32 v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Needs buttons, raw sticks and deadZone to be set for this frame, and must run once per frame: a
// second run would find no button changes and would apply the dead zone to sticks already
// adjusted.
void Process(VxPadController* c) {
    u32 changed = c->buttons ^ c->previous;
    c->pressed = changed & c->buttons;
    c->released = changed & ~c->buttons;
    c->previous = c->buttons;

    c->stickInts[0] = c->sticks[0] - 128;
    // The y bytes grow downwards, so they are subtracted from 128 to make up positive; the same
    // flip is undone when the bytes are written back.
    c->stickInts[1] = 128 - c->sticks[1];
    c->stickInts[2] = c->sticks[2] - 128;
    c->stickInts[3] = 128 - c->sticks[3];
    bool square = VxGetEngineSwitch() != 0;
    ApplyDeadZone(&c->stickInts[0], &c->stickInts[1], c->deadZone, square);
    ApplyDeadZone(&c->stickInts[2], &c->stickInts[3], c->deadZone, square);
    c->sticks[0] = ToByte(c->stickInts[0] + 128);
    c->sticks[1] = ToByte(128 - c->stickInts[1]);
    c->sticks[2] = ToByte(c->stickInts[2] + 128);
    c->sticks[3] = ToByte(128 - c->stickInts[3]);

    for (int a = 0; a < 4; a++) {
        // The axis offset acts as a second threshold taken off the magnitude. With an offset of
        // 0.1, a stick value of 64 gives 0.5 - 0.1 = 0.4, -64 gives -0.4, and anything within 0.1
        // of the centre gives 0.
        f32 f = c->stickInts[a] / 128.0f, off = c->axisOffsets[a];
        if (f > 0.0f)
            f = f > off ? f - off : 0.0f;
        else if (f < 0.0f)
            f = f < -off ? f + off : 0.0f;
        c->stickFloats[a] = f;
    }

    if (c->flags & VX_PAD_FLAG_PRESSURE) {
        std::memcpy(c->pressure, c->devicePressure, 4);
    } else {
        for (int r = 0; r < 4; r++) {
            // From the frames held, not a running sum: a float sum of the
            // step reaches 1 a frame late.
            if (c->buttons & kRampButtons[r]) {
                // Stops counting at the full ramp, so a button held for long cannot overflow the
                // counter.
                if (c->heldFrames[r] < kRampFullFrames) c->heldFrames[r]++;
                f32 v = (f32)c->heldFrames[r] * kRampStep;
                c->ramps[r] = c->heldFrames[r] >= kRampFullFrames || v > 1.0f ? 1.0f : v;
            } else {
                c->heldFrames[r] = 0;
                c->ramps[r] = 0.0f;
            }
        }
        // The curve has only five output levels, so the byte is always 0, 25, 63, 127 or 255. The
        // first held frame already gives 25.
        for (int n = 0; n < 4; n++) c->pressure[n] = (u8)(VxPadPressureCurve(c->ramps[kPressureRamp[n]]) * 255.0f);
    }

    if (c->flags & VX_PAD_FLAG_PAIR) {
        std::memcpy(c->lastPairOut, c->lastPairIn, 2);
    } else {
        c->lastPairOut[0] = c->lastPairOut[1] = 127;
    }
}

}  // namespace

// A step function without interpolation: it returns the output of the first input point at or
// above value. So 0.5 gives 0.1, 0.51 gives 0.25 and 0.9 gives 1; zero or less gives 0.
f32 VxPadPressureCurve(f32 value) {
    static const f32 in[5] = {0.0f, 0.5f, 0.75f, 0.85f, 1.0f};
    static const f32 out[5] = {0.0f, 0.1f, 0.25f, 0.5f, 1.0f};
    if (value > 1.0f) value = 1.0f;
    for (int p = 0; p < 5; p++)
        if (in[p] >= value) return out[p];
    return 1.0f;
}

void VxPadInit() {
    std::memset(g_controllers, 0, sizeof g_controllers);
    // After the memset the index would be 0, which names a real pad, so each record must be set to
    // -1.
    for (VxPadController& c : g_controllers) c.logicalPad = -1;
    VxInputPortTableReset();
    g_followPort = -1;
    g_following = false;
}

VxPad* VxPadCreate(u32 firstWord, u32 secondWord) {
    VxPad* pad = (VxPad*)VX_MEM_ALLOC(sizeof(VxPad));
    if (!pad) return nullptr;
    std::memset(pad, 0, sizeof *pad);
    pad->firstWord = firstWord;
    pad->secondWord = secondWord;
    // 128 is the centre of a stick byte; a zero would read as fully left or up.
    std::memset(pad->sticks, 128, 4);
    return pad;
}

// Updates both the controller record and the input layer's table, since VxPadUpdate resets a
// record's logicalPad when the two disagree. Setting pad 0 also ends following.
void VxPadSetPort(int pad, int port) {
    if (!PadInRange(pad) || !PortInRange(port)) return;
    g_controllers[port].logicalPad = pad;
    if (pad == 0) g_following = false;
    VxInputAttachPort(pad, port);
}

void VxPadSetAssigned(int pad, int value) {
    if (!PadInRange(pad)) return;
    // The port must be read before g_following is cleared, so that pad 0 is assigned on the
    // controller it was following and not on the table's older port.
    int port = PadPort(pad);
    if (pad == 0) g_following = false;
    VxInputSetPortAssigned(pad, value, port);
}

int VxPadGetPort(int pad) {
    if (!PadInRange(pad)) return -1;
    int port = PadPort(pad);
    if (!PortInRange(port) || !g_controllers[port].connected) return -1;
    return port;
}

int VxPadGetPrimaryPort() { return Ports().primaryPort; }

int VxPadGetControllerPad(int port) {
    if (!PortInRange(port) || !g_controllers[port].connected) return -1;
    return g_controllers[port].logicalPad;
}

const VxPadController* VxPadGetController(int port) { return PortInRange(port) ? &g_controllers[port] : nullptr; }

// Copies the controller's state into the pad object; returns -1 when connected and 0 otherwise.
// Without a valid port only the connected bit is cleared, and the other fields keep their last
// values.
int VxPadRead(VxPad* pad) {
    if (!pad) return 0;
    int idx = (int)pad->firstWord;
    int port = PadInRange(idx) ? PadPort(idx) : -1;
    if (!PortInRange(port)) {
        pad->status &= ~VX_PAD_STATUS_CONNECTED;
        return 0;
    }
    const VxPadController& c = g_controllers[port];
    std::memcpy(pad->sticks, c.sticks, 4);
    std::memcpy(pad->extra, c.extra, 4);
    pad->buttons = c.buttons;
    pad->pressed = c.pressed;
    pad->released = c.released;
    std::memcpy(pad->stickInts, c.stickInts, sizeof c.stickInts);
    std::memcpy(pad->stickFloats, c.stickFloats, sizeof c.stickFloats);
    pad->deadZone = c.deadZone;
    std::memcpy(pad->pressure, c.pressure, 4);
    std::memcpy(pad->lastPair, c.lastPairOut, 2);
    pad->status = (pad->status & ~(VX_PAD_STATUS_ANALOGUE | VX_PAD_STATUS_CONNECTED)) |
                  ((c.flags & VX_PAD_FLAG_PRESSURE) ? VX_PAD_STATUS_ANALOGUE : 0) |
                  (c.connected ? VX_PAD_STATUS_CONNECTED : 0);
    return c.connected ? -1 : 0;
}

// Appends 16 bytes for a connected controller (4 + 8 + 4) and only the 4-byte zero word for an
// unconnected one.
void VxPadRecordFrame(int controller) {
    if (g_rec.mode != VX_PAD_RECORDING || !PortInRange(controller)) return;
    const VxPadController& c = g_controllers[controller];
    u32 conn = c.connected;
    if (!Put(&conn, 4) || !conn) return;
    u8 bytes[8];
    std::memcpy(bytes, c.sticks, 4);
    std::memcpy(bytes + 4, c.extra, 4);
    if (Put(bytes, 8)) Put(&c.buttons, 4);
}

void VxPadUpdate() {
    // The stream stores no port count, so a replay stays in step only when this count equals the
    // one during recording.
    int ports = VxInputDeviceCount();
    if (ports > VX_PAD_CONTROLLERS) ports = VX_PAD_CONTROLLERS;
    if (g_rec.mode != VX_PAD_RECORD_OFF && !g_rec.frameTimeDone) {
        f32 t = VxGetFrameTime();
        // The replayed time lands in a local and is dropped here; this call only moves the stream
        // past the time word.
        FrameTimeWord(&t);
    }
    for (int port = 0; port < ports; port++) {
        VxPadController* c = &g_controllers[port];
        u8 analogue[8];
        u32 mask = 0;
        s32 x = 0, y = 0;
        u32 connected = (u32)VxInputReadPort(port, analogue, &mask, &x, &y);
        if (g_rec.mode == VX_PAD_REPLAYING) ReplayController(c, &connected, analogue, &mask);
        // Must be stored before VxPadRecordFrame runs, which takes the connected word from the
        // record.
        c->connected = connected;
        if (connected) {
            // The raw sticks as read; a recording keeps them before the dead zone.
            std::memcpy(c->sticks, analogue, 4);
            std::memcpy(c->extra, analogue + 4, 4);
            c->buttons = mask;
            if (g_rec.mode == VX_PAD_RECORDING) VxPadRecordFrame(port);
            int dz = VxInputGetPadSetting(port);
            c->deadZone = dz < 0 ? 0 : dz > kMaxDeadZone ? kMaxDeadZone : dz;
            Process(c);
            // Only noted here and acted on after the loop, so the frame's remaining ports still
            // reach the stream before the save.
            if (g_rec.mode == VX_PAD_RECORDING && (c->pressed & g_rec.recordStopMask)) g_rec.saveRequest = 1;
            if (g_rec.mode == VX_PAD_REPLAYING && (c->pressed & g_rec.replayStopMask)) g_rec.saveRequest = 1;
        } else if (g_rec.mode == VX_PAD_RECORDING) {
            VxPadRecordFrame(port);
        }
    }
    g_rec.frameTimeDone = 0;
    if (g_rec.saveRequest) {
        if (g_rec.mode == VX_PAD_RECORDING) {
            VxPadSaveRecording(g_rec.fileName);
        } else if (g_rec.mode == VX_PAD_REPLAYING) {
            g_rec.mode = VX_PAD_RECORD_OFF;
            g_rec.pos = g_rec.start;
        }
        g_rec.saveRequest = 0;
    }
    // Drops back references that the table no longer confirms. This also clears the mark left by
    // following, which is set again below if no pad is assigned.
    for (int port = 0; port < VX_PAD_CONTROLLERS; port++) {
        VxPadController& c = g_controllers[port];
        int lp = c.logicalPad;
        if (!PadInRange(lp) || !Ports().pads[lp].assigned || Ports().pads[lp].port != port) c.logicalPad = -1;
    }
    bool assigned = false;
    for (const VxLogicalPad& p : Ports().pads)
        if (p.assigned) assigned = true;
    if (!assigned) {
        g_following = true;
        g_followPort = -1;
        // Each connected port overwrites the choice, so the last one remains unless the break
        // stops at the first with a fresh press of a follow button.
        for (int port = 0; port < ports; port++) {
            VxPadController& c = g_controllers[port];
            if (!c.connected) continue;
            g_followPort = port;
            c.logicalPad = 0;
            bool active = c.buttons != 0;
            for (u8 s : c.sticks) active = active || s != 128;
            if (active && (c.pressed & kFollowButtons)) break;
        }
    }
}

void VxPadSetSwitch(u8 value) { VxSetEngineSwitch(value); }

// Discards any earlier session first, unsaved data included, so calling it with the off mode
// simply stops. For a replay, size should be the count from VxPadLoadRecording: the replay runs to
// buffer + size, whatever those bytes hold.
void VxPadRecordSetup(int mode, u8* buffer, u32 size, const char* fileName, u32 stopMask) {
    g_rec = Recorder{};
    if (mode != VX_PAD_RECORDING && mode != VX_PAD_REPLAYING) return;
    if (!buffer || size == 0) {
        VX_WARNING("Pad recording: no buffer");
        return;
    }
    g_rec.mode = mode;
    g_rec.start = g_rec.pos = buffer;
    g_rec.end = buffer + size;
    std::snprintf(g_rec.fileName, sizeof g_rec.fileName, "%s", fileName ? fileName : "PadRec.Rec");
    if (mode == VX_PAD_RECORDING)
        g_rec.recordStopMask = stopMask;
    else
        g_rec.replayStopMask = stopMask;
}

int VxPadRecordMode() { return g_rec.mode; }
// Bytes written while recording, or consumed while replaying; a replay ended by a stop button is
// rewound and reports 0.
u32 VxPadRecordBytes() { return g_rec.start ? (u32)(g_rec.pos - g_rec.start) : 0; }

f32 VxPadReplayFrameTime(f32 frameTime) {
    if (g_rec.mode != VX_PAD_RECORD_OFF) FrameTimeWord(&frameTime);
    return frameTime;
}

// Writes the byte count, the data and the end word, so the file is count + 8 bytes long. Recording
// is off from here on even if the write fails, and a second call returns 0.
int VxPadSaveRecording(const char* fileName) {
    if (g_rec.mode != VX_PAD_RECORDING || !fileName) return 0;
    u32 count = VxPadRecordBytes();
    g_rec.mode = VX_PAD_RECORD_OFF;
    if (count == 0) return 0;
    OsFile* f = OsFileBeginAtomic(fileName);
    if (!f) {
        VX_WARNING("Pad recording: cannot write \"%s\"", fileName);
        return 0;
    }
    const u32 endWord = VX_PAD_RECORD_END;
    bool ok = OsFileWrite(f, &count, 4) == 4 && OsFileWrite(f, g_rec.start, count) == (int64_t)count &&
              OsFileWrite(f, &endWord, 4) == 4;
    if (ok && OsFileCommit(f)) return 1;
    if (!ok) OsFileClose(f);
    VX_WARNING("Pad recording: cannot write \"%s\"", fileName);
    return 0;
}

s32 VxPadLoadRecording(const char* fileName, u8* buffer, u32 size) {
    if (!fileName || !buffer) return -1;
    OsFile* f = OsFileOpen(fileName, OS_FILE_READ);
    if (!f) return -1;
    int64_t length = OsFileLength(f);
    u32 count = 0, endWord = 0;
    s32 result = -1;
    if (length < 8 || OsFileRead(f, &count, 4) != 4) {
        VX_WARNING("Pad recording \"%s\": too short", fileName);
    } else if ((int64_t)count + 8 != length || count > size) {
        // The sum is made in 64 bits because a damaged count such as 0xFFFFFFFF would wrap to 7 in
        // 32 bits. Checking count against size before the read keeps it inside the buffer.
        VX_WARNING("Pad recording \"%s\": %u bytes do not fit the file or the buffer", fileName, count);
    } else if (OsFileRead(f, buffer, count) != (int64_t)count || OsFileRead(f, &endWord, 4) != 4 ||
               endWord != VX_PAD_RECORD_END) {
        // The buffer may already have been overwritten by this point, so its contents are not to
        // be used after a -1.
        VX_WARNING("Pad recording \"%s\": damaged", fileName);
    } else {
        result = (s32)count;
    }
    OsFileClose(f);
    return result;
}
