#pragma once
// The pad layer: the controller ports of the input system read once a frame
// into controller records with button edges, dead-zoned sticks and pressure
// values; two logical pads that the game reads through its pad objects; and
// recording or replay of the controller states frame by frame.
#include "pc/vxinput.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PAD_CONTROLLERS = 16;
constexpr u32 VX_PAD_STATUS_ANALOGUE = 0x2;
constexpr u32 VX_PAD_STATUS_CONNECTED = 0x4;
constexpr u32 VX_PAD_FLAG_PRESSURE = 0x1;
constexpr u32 VX_PAD_FLAG_PAIR = 0x2;
constexpr u32 VX_PAD_RECORD_END = 3599;  // closing word of a recording file
constexpr u32 VX_PAD_RECORD_RESERVE = 6208;

struct VxPadController {
    u32 connected;
    s32 logicalPad;   // -1 none
    u8 sticks[4];     // left x, left y, right x, right y; 128 centre, y grows downwards
    u8 extra[4];
    u32 buttons;
    u32 pressed;
    u32 released;
    u32 previous;
    u32 flags;
    s32 stickInts[4];
    s32 deadZone;     // 0..127
    f32 stickFloats[4];
    f32 axisOffsets[4];
    f32 ramps[4];
    u8 pressure[4];
    u8 devicePressure[4];
    u8 lastPairIn[2];
    u8 lastPairOut[2];
    u32 heldFrames[4];  // frames each ramp's button has been held
};


// The game's pad object. The layer fills the state part; the rest of the
// 2212 bytes belongs to the game.
struct VxPad {
    u32 firstWord;   // the logical pad index
    u32 secondWord;
    u32 status;
    u8 sticks[4];
    u8 extra[4];
    u32 buttons;
    u32 pressed;
    u32 released;
    s32 stickInts[4];
    f32 stickFloats[4];
    s32 deadZone;
    u8 pressure[4];
    u8 lastPair[2];
    u8 game[2212 - 74];
};
static_assert(sizeof(VxPad) == 2212, "pad object size");

enum VxPadRecordMode : int { VX_PAD_RECORD_OFF = 0, VX_PAD_RECORDING = 1, VX_PAD_REPLAYING = 2 };

void VxPadInit();
VxPad* VxPadCreate(u32 firstWord, u32 secondWord);
void VxPadSetPort(int pad, int port);
void VxPadSetAssigned(int pad, int value);
int VxPadGetPort(int pad);
int VxPadGetPrimaryPort();
int VxPadGetControllerPad(int port);
int VxPadRead(VxPad* pad);
void VxPadUpdate();
void VxPadSetSwitch(u8 value);
const VxPadController* VxPadGetController(int port);
// The response curve for pressure values.
f32 VxPadPressureCurve(f32 value);

// Recording: buffer and size are the caller's; stopMask ends a recording
// (with a save to fileName) or a replay when one of its buttons is pressed.
void VxPadRecordSetup(int mode, u8* buffer, u32 size, const char* fileName, u32 stopMask);
int VxPadRecordMode();
u32 VxPadRecordBytes();
void VxPadRecordFrame(int controller);
// The frame time for the frame end: recorded while recording, replaced by
// the recorded one while replaying.
f32 VxPadReplayFrameTime(f32 frameTime);
int VxPadSaveRecording(const char* fileName);
// Reads a recording file into buffer for replay; the byte count, or -1.
s32 VxPadLoadRecording(const char* fileName, u8* buffer, u32 size);
