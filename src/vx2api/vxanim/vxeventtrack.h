#pragma once
// Event tracks (time-keyed on/off values) and the per-frame player of a
// scene instance's event tracks and object animations.
#include "vx2api/vxanim/vxanim.h"

// File and memory format.
struct VxEventTrack {
    u16 count;
    u16 length;                // frames
    VxPtr32<u8> times;         // f32 per event, ascending
    VxPtr32<u8> values;        // u8 per event
};
static_assert(sizeof(VxEventTrack) == 12, "event track layout");

// The cursor is one byte, so a track's first 255 events are the ones stepped.
constexpr int VX_EVENT_TRACK_EVENTS_MAX = 255;

// Steps the cursor to time: forwards over every event at or before it, else
// backwards over every event after it. Returns 1 when at least one event
// was crossed (value then holds the last one crossed), else 0.
int VxEventTrackStep(const VxEventTrack* track, u8* cursor, u8* value, f32 time);

// The track at base + offset with its two non-zero pointers raised by
// offset, once its events are checked to lie inside the image; null
// otherwise (or for a null base).
VxEventTrack* VxEventTrackFixup(void* base, intptr_t offset, const void* image, u32 imageSize);

// Scene animation state flags.
constexpr u32 VX_SCENEANIM_PLAYING = 0x1;
constexpr u32 VX_SCENEANIM_REVERSED = 0x2;
constexpr u32 VX_SCENEANIM_INTRO = 0x4;
constexpr u32 VX_SCENEANIM_LOOPING = 0x8;

// One animated object or event track of a scene instance. A new state has
// cursor 0 and a last value of -1.
struct VxSceneAnimState {
    f32 rate;
    f32 introLength;
    f32 endHold;
    f32 time;          // frames from 1
    u32 flags;
    u16 track;         // event tracks: the track index
    u16 anim;          // object animations: the scene's animation index
    f32 lastValue;     // event tracks: last value; objects: last time sampled
    u8 cursor;
    u8 eventValue;
    s16 object;        // the scene object driven, -1 none
    VuMtx matrix;      // objects: the matrix last built
};

// What a scene instance hands the player: its states, tracks and animation
// blocks, and the operations on its objects (the renderer's scene code fills
// them: the object table's visibility bit and matrix, or the older special
// records).
struct VxSceneAnimScene {
    VxSceneAnimState* eventStates;
    int eventStateCount;
    VxSceneAnimState* objectStates;
    int objectStateCount;
    const VxEventTrack* const* tracks;
    int trackCount;
    const void* const* anims;
    int animCount;
    int objectCount;
    void* scene;
    int (*objectVisible)(void* scene, int object);
    void (*setObjectEvent)(void* scene, int object, u8 value);  // visibility and animation value
    void (*objectRestPosition)(void* scene, int object, VxVec* out);
    void (*setObjectMatrix)(void* scene, int object, const VuMtx* m);
};

// The value a state shows after advancing by dt frames (and its time moved).
f32 VxSceneAnimAdvance(VxSceneAnimState* state, f32 length, f32 dt);
// Advances and applies every event track, then every object animation of a
// visible object.
void VxSceneAnimPlay(VxSceneAnimScene* scene, f32 dt);
