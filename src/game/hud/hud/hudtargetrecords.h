#pragma once
// The HUD's small target records the creatures and the aircraft write: the
// target indicator word (cleared as a strafe starts), the player's pick-up
// candidate with the engine frame it was found in (published every frame),
// and the target hint (the player's lock-on byte and a hint timer that
// shows the hint for two seconds). Main thread only: the HUD's table hands
// the writers there.
#include "vx2api/vxcore/vxtypes.h"

struct HUDTargetHint {
    static constexpr f32 kShowTime = 2.0f;
    f32 timer = 0.0f;  // seconds the hint still shows

    void Show() { timer = kShowTime; }
    // The HUD's frame: the timer runs down to 0.
    void Update(f32 dt);
    // Non-zero while the player holds a lock-on (the target manager's lock).
    static u8 LockOn();
};

// The player's pick-up candidate (a RigidBody, null for none) and the
// engine frame that published it: a reader takes it only while the stamp is
// the current frame (CachedPtrIfCurrentFrame), so a body of an earlier
// frame or level is never handed out.
struct HudPickupCandidate {
    const void* cachedPointer = nullptr;
    u32 frameStamp = 0;
};

extern HUDTargetHint g_hudTargetHint;
extern HudPickupCandidate g_hudPickupCandidate;
extern u32 g_hudTargetIndicator;
