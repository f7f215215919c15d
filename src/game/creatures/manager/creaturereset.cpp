// The edge of the world and the fall resets (see creaturestep.h): the
// player outside the level's edge polygon gets a five-second countdown;
// when it expires, or when a creature falls out of the world, the creature
// is put back on a safe respawn pair or a reset zone.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/specialentry.h"
#include "game/shell/triggers.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Counts down while the player is outside the edge polygon and puts creatures back in the world.
// CreatureEdgeCheck adds up edgeTime and, when it has run out, stores safePosition, raises
// PLAY_FLAG_EDGE_RESET and starts the fade. CreatureEdgeReset acts only once CREATURE_RESET_NOW is
// set on the creature; it uses that flag and position to choose the place, then teleports.
// Distances are measured on the ground plane, so height plays no part in what is nearest.
bool Flag(u32 bit) { return (g_gameState.flags.load() & bit) != 0; }
void SetFlag(u32 bit, bool on) {
    if (on) g_gameState.flags.fetch_or(bit);
    else g_gameState.flags.fetch_and(~bit);
}

VuVec Point(const SpecialEntry* e, u32 i) { return VuVec::FromVxVec(*SpecialEntryPoint(e, i)); }

// The nearest point of segment a-b to p on the ground plane (p's height).
VuVec NearestOnSegment(const VuVec& a, const VuVec& b, const VuVec& p) {
    const f32 dx = b.x - a.x, dz = b.z - a.z;
    const f32 len = dx * dx + dz * dz;
    // The share of the way from a to b, held to the segment's ends. For a (0, 0), b (10, 0) and p
    // (4, 3) in x and z it is 40 / 100 = 0.4, giving x = 4. A segment without length gives a.
    f32 t = len > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // The height is interpolated between a and b.
    return VuVec(a.x + dx * t, a.y + (b.y - a.y) * t, a.z + dz * t);
}

f32 FlatDistSq(const VuVec& a, const VuVec& b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); }

bool Contains(const SpecialEntry* polygon, const VuVec& p) {
    const VxVec v{p.x, p.y, p.z};
    return PolygonContainsXZ(polygon, &v);
}

}  // namespace

VuVec PolygonNearestPoint(const SpecialEntry* polygon, const VuVec& p) {
    const u32 n = polygon ? polygon->pointCount : 0;
    // Without points there is nothing to move to, so p comes back unchanged.
    if (n == 0) return p;
    VuVec best = Point(polygon, 0);
    f32 bestD = FlatDistSq(best, p);
    for (u32 i = 0; i < n; ++i) {
        // The modulo joins the last point to the first, so the closing side is tested too.
        const VuVec q = NearestOnSegment(Point(polygon, i), Point(polygon, (i + 1) % n), p);
        const f32 d = FlatDistSq(q, p);
        if (d < bestD) bestD = d, best = q;
    }
    return best;
}

void CreatureEdgeCheck(Creature* p) {
    const SpecialEntry* edge = g_creatMan ? g_creatMan->edgeOfWorld : nullptr;
    if (!edge || edge->pointCount < 3) {
        SetFlag(PLAY_FLAG_OUTSIDE_EDGE, false);
        return;
    }
    if (g_gameState.playerSwitchOff) return;
    const VuVec pos = CreatureGetPosition(p);
    ShellFadeState fade{};
    ShellFadeQuery(&fade);
    // The time is tested before this frame's is added, so the reset starts on the check after the
    // one that used it up. The flag and the fade test keep it from starting twice.
    if (p->edgeTime >= EDGE_COUNTDOWN && !Flag(PLAY_FLAG_EDGE_RESET) && !ShellFadeActive(fade)) {
        p->safePosition = PolygonNearestPoint(edge, pos);
        SetFlag(PLAY_FLAG_EDGE_RESET, true);
        HudFadeOut(1.0f);
    }
    // A reset started just above also ends here, which clears the countdown in the same call.
    if (Contains(edge, pos) || p->stateNumber == CREATURE_STATE_DIE || Flag(PLAY_FLAG_EDGE_RESET)) {
        p->edgeTime = 0.0f;
        SetFlag(PLAY_FLAG_OUTSIDE_EDGE, false);
        return;
    }
    const VuVec nearest = PolygonNearestPoint(edge, pos);
    // Too far out, the countdown is used up at once and the next check can start the reset.
    if (FlatDistSq(nearest, pos) >= EDGE_FAR_SQ) p->edgeTime = EDGE_COUNTDOWN;
    p->edgeTime += GameFrameTime;
    SetFlag(PLAY_FLAG_OUTSIDE_EDGE, true);
    const f32 left = std::clamp(EDGE_COUNTDOWN - p->edgeTime, 0.0f, EDGE_COUNTDOWN);
    // Cut down to whole hundredths, then split: 3.456 left gives 345, shown as 0:03:45.
    const int hundredths = (int)(left * 100.0f);
    char text[16];
    std::snprintf(text, sizeof text, "%01d:%02d:%02d", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    HudShowMsg2(text, 1.0f);
    // The warning flickers once the first second and a half is over.
    if (const char* warning = static_cast<const char*>(VxTextGet("EDGEOFTHEWORLD_WARNING")))
        HudShowMsg(warning, p->edgeTime <= 1.5f ? 1.0f : std::fmod(p->edgeTime, 0.5f));
    // The radar points the way back: a blip on the world's centre.
    if (g_shellHud.radarAddBlip && g_creatMan) {
        const VxVec centre{g_creatMan->worldCentre.x, g_creatMan->worldCentre.y, g_creatMan->worldCentre.z};
        g_shellHud.radarAddBlip(&g_creatMan->worldCentre, &centre, 23, 1, 0xff0000ffu, 1.5f);
    }
}

bool FindSafeRespawn(const Creature* c, VuVec* position, VuVec* direction) {
    const SpecialEntry* s = LevelFindSpecialEntry("SafeRespawn");
    if (!s) return false;
    const VuVec here = CreatureGetPosition(c);
    bool found = false;
    f32 best = 0.0f;
    // Points go in pairs, the place and then a point to face. With five points the pairs are 0-1
    // and 2-3, and the odd last one is skipped.
    for (u32 k = 0; k + 1 < s->pointCount; k += 2) {
        const VuVec a = Point(s, k);
        const f32 d = FlatDistSq(a, here);
        if (found && d >= best) continue;
        found = true;
        best = d;
        *position = VuVec(a.x, a.y, a.z);
        // Flattened but not brought to unit length; it is zero if the two points differ only in
        // height.
        VuVec dir = Point(s, k + 1).Sub(a);
        dir.y = 0.0f;
        *direction = dir;
    }
    return found;
}

void CreatureEdgeReset(Creature* c) {
    if (!(c->flags & CREATURE_RESET_NOW)) return;
    // With this flag set, creatures other than the player are killed instead of put back.
    if (c != g_gameState.player && Flag(PLAY_FLAG_KILL_FALLEN)) {
        c->flags &= ~(CREATURE_RESET_NOW | CREATURE_FALLEN_OUT);
        CreatureKill(c);
        return;
    }
    VuVec pos = c->safePosition;
    VuVec dir(0.0f, 0.0f, 1.0f);
    // Read before the teleport, since the stored edge point carries the polygon's height, not the
    // creature's.
    const f32 y0 = CreatureGetPosition(c).y;
    c->flags &= ~(CREATURE_RESET_NOW | CREATURE_FALLEN_OUT);
    if (Flag(PLAY_FLAG_EDGE_RESET)) {
        SetFlag(PLAY_FLAG_EDGE_RESET, false);
        // When no respawn pair is found, pos and dir keep the values set above, and the fallback
        // starts from the stored edge point.
        if (FindSafeRespawn(c, &pos, &dir)) {
            pos.y += 3.0f;
        } else if (g_creatMan) {
            // Inside the polygon, 3 units from the edge toward the centre, so
            // that the countdown does not start again at once.
            VuVec in = g_creatMan->worldCentre.Sub(pos);
            in.y = 0.0f;
            const f32 len = in.Length();
            // With the centre 30 and 40 away in x and z, the length is 50 and the step is 1.8 and
            // 2.4. At the centre itself nothing moves, which avoids dividing by zero.
            if (len > 0.0f) pos = pos.Add(in.Scale(3.0f / len)), dir = in.Scale(1.0f / len);
            pos.y = y0;
        }
    } else {
        if (!FindSafeRespawn(c, &pos, &dir)) CreatureNearestZoneEdge(c, &pos, &dir);
        pos.y += 3.0f;
    }
    // The switch must come before the teleport below, because CreatureSwitchToVehicle itself
    // teleports the creature to the place it already has.
    if (c == g_gameState.player && (c->flags & CREATURE_HAS_VEHICLE_FORM) &&
        ((c->flags & CREATURE_VEHICLE_FORM) || c->characterKind == KIND_DRAXMOOR || c->characterKind == KIND_VELKRYS ||
         c->characterKind == KIND_MURKAN))
        CreatureSwitchToVehicle(c);
    // A zero direction gives no heading, so +Z stands in.
    if (dir.LengthSq() <= 0.0f) dir = VuVec(0.0f, 0.0f, 1.0f);
    CreatureTeleportTo(c, pos, dir, 1, 0);
    if (g_shellFx.gameCameraReset) g_shellFx.gameCameraReset();
    if (c == g_gameState.player && !g_gameState.playerSwitchOff && !HudTestFlag(0x8000) && !HudTestFlag(0x10000)) {
        HudSetGauge(0.0f);
        HudFadeIn(4.0f);
    }
}
