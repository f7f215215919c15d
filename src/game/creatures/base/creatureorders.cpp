// creatureorders: the orders that mission code gives a creature.
#include "game/creatures/base/creatureorders.h"

#include "game/creatures/base/creature.h"
#include "game/shell/creatureshooks.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxscalar.h"

// Mission orders are written into the caller's structures or handed to the shell's teleport hook;
// a null target or an unset hook makes the call do nothing.
void CreatureSetFollowSpline(CreatureFollowOrder* order, const SpecialEntry* spline, f32 range, u8 search, f32 speed) {
    if (!order) return;
    order->spline = spline;
    order->range = range;
    order->search = search;
    order->speed = speed;
}

void CreatureTeleportFacing(Creature* c, const VuVec& position, const VuVec& facing, int dropToGround, int) {
    if (!c || !g_shellCreature.teleport) return;
    f32 dx = facing.x, dz = facing.z;
    const f32 l = VxSqrt(dx * dx + dz * dz);
    // Guards the division: a zero or straight up or down facing has no flat length.
    if (l > 0.0f) {
        dx /= l;
        dz /= l;
    } else {
        dx = 0.0f;
        dz = 1.0f;
    }
    // Rows right, up, forward, position.
    VuMtx m = VxMtxIdentity;
    // Right is forward turned a quarter turn in the XZ plane, so the rows stay perpendicular:
    // facing (3, 9, 4) gives forward (0.6, 0, 0.8) and right (0.8, 0, -0.6).
    m.m[0] = dz;
    m.m[2] = -dx;
    m.m[8] = dx;
    m.m[10] = dz;
    m.m[12] = position.x;
    m.m[13] = position.y;
    m.m[14] = position.z;
    g_shellCreature.teleport(c, &m, dropToGround);
}

void CreatureSetSettingsPreset(CreatureMissionSettings* s, s32 preset) {
    if (!s) return;
    static constexpr f32 kPresets[3][4] = {
        {65.0f, 35.0f, 40.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {VX_FLT_MAX, 0.0f, VX_FLT_MAX, 0.0f}};
    // Unknown presets, negative ones included, fall to row 0, keeping the index inside the table.
    const f32* d = kPresets[preset == 1 ? 1 : preset == 2 ? 2 : 0];
    for (int i = 0; i < 4; ++i) s->transformDistances[i] = d[i];
}
