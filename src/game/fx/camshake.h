#pragma once
// The game camera's shake: eight channels, each a sine of its own rate that
// dies away with the cube of its remaining time, turning the camera about
// its own X axis (pitch) or Z axis (roll). The starters (ShakeAdd,
// ShakeSlotStart, in the shell) fill a channel; the camera advances and
// applies them all at the end of its frame. Five scales from the options
// let the player weaken each class of source.
#include "game/shell/recordutil.h"
#include "vx2api/vxcore/vxtypes.h"

struct VuMtx;

// A channel is the shell's shake slot: elapsed, duration, amplitude (first),
// rate (second), value, phase, axis (kind).
typedef ShakeSlot CameraShakeChannel;

constexpr int CAMERA_SHAKE_SCALES = 5;
constexpr f32 CAMERA_SHAKE_IDLE = 100.0f;  // elapsed and duration of an idle channel

// The option scales, by source class.
enum CameraShakeScale : int {
    SHAKE_SCALE_PLAYER = 0,     // the player creature's own shakes
    SHAKE_SCALE_STORED = 1,     // kept with the options only
    SHAKE_SCALE_EXPLOSIONS = 2, // explosions and mission events
    SHAKE_SCALE_PLAYER_HITS = 3,
    SHAKE_SCALE_OTHER_HITS = 4,
};

struct CameraShake {
    ShakeRecord channels;  // eight channels, then the roll sign
    f32 scales[CAMERA_SHAKE_SCALES];

    CameraShake();
    // The roll sign and the scales back to their start values; the channels
    // are left running.
    void ResetScales();
    // Advances the active channels by the frame time and turns the matrix by
    // their sums: about its own X axis by the pitch sum, then its Z axis by
    // the roll sum.
    void Apply(VuMtx* matrix, f32 frameTime);
};

// Advances one channel by dt; a channel at its end does nothing.
void CameraShakeChannelUpdate(CameraShakeChannel* channel, f32 dt);

// The shakes a cut-scene may name: name, a word nobody reads, the reset
// handler, a word nobody reads, the key handler; a null name ends it.
struct CameraShakeTableRow {
    const char* name;
    u32 unused0;
    void (*reset)(void* records);
    u32 unused1;
    void (*key)(void* key);
};
extern const CameraShakeTableRow g_cameraShakeTable[3];
// The row of a name, matched without regard to case; null when none.
const CameraShakeTableRow* CameraShakeFind(const char* name);
// A cut-scene shake key: the cut-scene camera carries its own motion, so
// the key starts no channel.
void CutSceneShakeKey(void* key);
