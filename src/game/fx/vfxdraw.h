#pragma once
// The drawing of VFX special objects: each Special key's object of the VFX
// scene, while its slot shows it, at the key's place with its fades,
// camera facing and animation; and the VFX statistics overlay. See
// vfxdraw.cpp.
#include "game/fx/vfxstate.h"

// Once a frame, after the update; the frozen flag (paused, the editor
// closed) is not used.
void VfxDraw();
void VfxSequencesDraw(int frozen);
void VfxStatsDraw();
// The statistics switch (off; nothing in the game turns it on).
void VfxStatsSetShown(int on);

// What a Special key's object looks like at a slot time: its opacity and
// its world matrix. Exposed for the tests of the animation curves.
f32 VfxSpecialOpacity(const VfxKey* key, f32 slotTime);
void VfxSpecialWorld(const VfxKey* key, const VfxSlot* slot, VuMtx* out);
// The eased fraction of an animation type at t (0..1).
f32 VfxAnimEase(s32 animType, f32 t);
