#pragma once
// Animation instances: creating and releasing them from the pool, starting
// groups on them through the next-anim rules (switching and blends), and the
// once-a-frame advance with rate control, root tracking and the outputs the
// game reads (see charbaseinstance.cpp and charbaseswitch.cpp).
#include "chardef/animinstance.h"

// Flags of charbaseSetAnim.
constexpr int CB_ANIM_IMMEDIATE = 0x01;        // no blend, no rules
constexpr int CB_ANIM_IGNORE_LOCKS = 0x02;     // the locking rule and lock positions
constexpr int CB_ANIM_RESTART = 0x04;          // even when the group plays or is blended to
constexpr int CB_ANIM_AT_END = 0x08;           // start at the animation's end
constexpr int CB_ANIM_IGNORE_PRIORITY = 0x10;  // blend priority
constexpr int CB_ANIM_FREEZE_CURRENT = 0x20;   // rate 0 for the playback blended away from
constexpr int CB_ANIM_REVERSE_BLEND = 0x40;    // the current group during a blend: turn it round

// Mode flags of an instance.
constexpr u32 CB_MODE_DISTANCE = 0x1;   // frames advance with the distance moved only
constexpr u32 CB_MODE_DRAW_FLAG = 0x2;  // handed to the scene object when drawn

// 0 when the set is null or not loaded, or the pool is empty.
AnimInstance* charbaseCreateInstance(AnimSet* set);
void charbaseReleaseInstance(AnimInstance* instance);
// The current group after the call; -1 for a null instance.
int charbaseSetAnim(AnimInstance* instance, int group, int flags);
// Advances by dt seconds (and every attached instance); the current group.
int charbaseUpdateInstance(AnimInstance* instance, f32 dt);
// The first rule of entry, in file order, for the target group that matches
// the playback's position and loop count now; null when none (or when the
// entry has no loaded first animation).
const NextAnimRule* charbaseFindRule(const AnimInstance* instance, const AnimPlayback* playback,
                                     const AnimEntry* entry, int target);
// The per-instance data of handler set k (null for an unknown set).
void* charbaseInstanceData(AnimInstance* instance, int handlerSet);

// The first animation of an entry and its length (null and 0 when the
// entry has none or it is not loaded).
const void* charbaseEntryAnim(const AnimSet* set, const AnimEntry* entry);
const void* charbaseEntryAnim2(const AnimSet* set, const AnimEntry* entry);
f32 charbaseEntryLength(const AnimSet* set, const AnimEntry* entry);
