// Shockwaves.
//
// A creature's sonic boom starts the level's one wave at a point: the
// shockwave VFX sequence plays there, and every 0.16 s of the wave's 0.8 s an
// explosion ring goes off, 18 units wider than the last (10, 28, 46, 64 and
// 82 with a frame time of 1/60 s), pushing and damaging what it reaches. The
// wave ends with its fifth ring, its timer, or its VFX sequence: a sequence
// that fails to start (no VFX player, no bound sequence) or ends early stops
// the rings. The module is a level thing made on first request; it goes with
// the level's things.
#include "game/fx/shockwaves.h"

#include <cmath>
#include <new>

#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/shell/worldhooks.h"

static_assert(VFX_SHOCKWAVE == 170, "the shockwave's VFX_ name");

namespace {

ShockWaves* g_shockWaves;

bool VfxPlaying(s32 slot) { return slot >= 0 && g_shellFx.vfxIsPlaying && g_shellFx.vfxIsPlaying(slot); }

}  // namespace

ShockWaves::ShockWaves() {
    type = QL_THING;
    skipFlags = 0;
    g_shockWaves = this;
}

ShockWaves::~ShockWaves() {
    if (g_shockWaves == this) g_shockWaves = nullptr;
}

void ShockWaves::Process(ThingContext*, VxPad**) {
    if (flags & SHOCKWAVE_ACTIVE) Update();
}

void ShockWaves::Start(const VuVec* at) {
    if (!at) return;
    flags = SHOCKWAVE_ACTIVE | SHOCKWAVE_JUST_STARTED;
    timer = SHOCKWAVE_TIME;
    position = *at;
}

void ShockWaves::Stop() {
    flags = 0;
    vfx = -1;
    timer = 0.0f;
    rings = 0.0f;
}

void ShockWaves::Update() {
    if (!(flags & SHOCKWAVE_ACTIVE)) return;
    const f32 before = std::fmod(timer, SHOCKWAVE_INTERVAL);
    if (flags & SHOCKWAVE_JUST_STARTED) {
        vfx = VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), VFX_SHOCKWAVE, &position);
        flags &= ~SHOCKWAVE_JUST_STARTED;
    } else if (rings >= (f32)SHOCKWAVE_RINGS || !VfxPlaying(vfx)) {
        Stop();
        return;
    }
    const int ended = CountDown(&timer);
    // The timer crossed a multiple of the interval (as it does in the first
    // frame): the next ring.
    if (std::fmod(timer, SHOCKWAVE_INTERVAL) > before) {
        const f32 r = SHOCKWAVE_SPACING * rings + SHOCKWAVE_FIRST_RADIUS;
        if (g_shellWorld.detonateExplosion) g_shellWorld.detonateExplosion(SHOCKWAVE_EFX, &position, r, r - 0.01f, r, 2);
        rings += 1.0f;
    }
    if (ended) Stop();
}

ShockWaves* ShockWavesGet(u8** cursor, u8** end) {
    if (g_shockWaves) return g_shockWaves;
    void* memory = cursor ? LevelHeapAllocAt(cursor, end ? *end : nullptr, sizeof(ShockWaves), true)
                          : LevelHeapAlloc(sizeof(ShockWaves), true);
    if (!memory) return nullptr;
    return new (memory) ShockWaves();
}
