// The perception sweep (creatureperception.h).
#include "game/creatures/held/creatureperception.h"

#include <cmath>

#include "game/creatures/base/creature.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/base/creatureworld.h"
#include "chardef/characterdef.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/world/records/physobj.h"
#include "game/world/managers/quickcast.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Works out which creatures see each other, what blocks a creature's way, and what the radar
// shows. The sweep walks pairs of creatures with a cursor kept between calls, so the cost of rays
// is spread over many frames. Its results land as bits in each creature's creatureMask, indexed by
// the other's perception slot, and CreatureSees reads them back. The remaining functions are
// separate passes over one creature or the whole list.
constexpr u32 kPoolMaskBodies = 1u << 8;  // the bodies' quick-cast pool

// Three quarters of the body height above the position: a height of 4 puts the eye 3 up.
VuVec Eye(const Creature* c) {
    VuVec e = CreatureGetPosition(c);
    e.y += 0.75f * c->body.height;
    return e;
}

// A sees B: within its view distance of B and with B's height over it
// strictly between its lowest and highest view heights.
bool InView(const Creature* a, const Creature* b, f32 distSq, f32 heightOver) {
    const f32 v = CreatureViewDistance(a, b);
    return distSq < v * v && heightOver > a->minViewHeight && heightOver < a->maxViewHeight;
}

void SetSeen(Creature* c, const Creature* other, bool seen) {
    const s32 s = CreaturePerceptionSlot(other);
    // A creature without a slot is never recorded, so CreatureSees answers false for it.
    if (s < 0) return;
    if (seen) c->creatureMask |= 1ull << s;
    else c->creatureMask &= ~(1ull << s);
}

}  // namespace

// creatureMask has 64 bits, so slots from 64 up have no place in it and give -1, as does null.
s32 CreaturePerceptionSlot(const Creature* c) { return c && c->aiBody.slot < 64 ? c->aiBody.slot : -1; }

bool CreatureSees(const Creature* c, const Creature* other) {
    const s32 s = CreaturePerceptionSlot(other);
    return c && s >= 0 && (c->creatureMask >> s) & 1;
}

// a and b are followed through next, so they must still be in head's list when this is called.
// Pairs on the same team are skipped and their bits left as they were. A call ends when the rays
// are spent or the end of the list is reached for the current b, and the next one resumes from
// there.
void CreaturePerception::Update(Creature* head) {
    if (!head) {
        a = b = nullptr;
        return;
    }
    if (!a) a = head;
    if (!b) b = head;
    int rays = 0;
    const Creature* startA = a;
    const Creature* startB = b;
    while (rays < CREATURE_PERCEPTION_RAYS) {
        if (a != b && a->team != b->team) {
            VuVec ea = Eye(a);
            const VuVec eb = Eye(b);
            VuVec d = eb.Sub(ea);
            if (phase != 0) {
                // Sideways by A's radius along the flat perpendicular of d.
                VuVec side(-d.z, 0.0f, d.x);
                const f32 l = side.Length();
                if (l > 0.0f) {
                    // Phases 1 and 2 look past each side of A, and only A's end of the line moves.
                    // With d = (0, 0, 10) and radius 2, side is (-10, 0, 0) and becomes (-2, 0, 0)
                    // in phase 1 and (2, 0, 0) in phase 2.
                    side.ScaleAssign((phase == 1 ? 1.0f : -1.0f) * a->body.radius / l);
                    ea.AddAssign(side);
                    d = eb.Sub(ea);
                }
            }
            const f32 distSq = d.LengthSq();
            // One line serves both directions, so the height changes sign: if B is 3 above A, A is
            // -3 above B.
            const bool aSees = InView(a, b, distSq, d.y), bSees = InView(b, a, distSq, -d.y);
            // Out of view both ways costs no ray, so such pairs do not use up the budget.
            if (!aSees && !bSees) {
                SetSeen(a, b, false);
                SetSeen(b, a, false);
            } else {
                const f32 len = std::sqrt(distSq);
                VuVec dir = len > 0.0f ? d.Scale(1.0f / len) : d;
                VuVec hit;
                u32 surface = 0;
                // Without a ray function, or with both eyes at the same point, nothing counts as
                // blocking.
                const bool blocked = g_creatureWorld.staticRay && len > 0.0f &&
                                     g_creatureWorld.staticRay(&ea, &dir, len, &hit, &surface);
                SetSeen(a, b, !blocked && aSees);
                SetSeen(b, a, !blocked && bSees);
                ++rays;
            }
        }
        // A advances; past the end B advances and the phase turns.
        a = a->next;
        if (!a) {
            a = head;
            b = b->next;
            if (!b) b = head;
            phase = (phase + 1) % 3;
            return;
        }
        if (a == startA && b == startB) return;
    }
}

// True when a probe was made, false for the player or a creature without a lifting ability. Being
// blocked for over half a second takes precedence over the pickup search.
bool CreatureLineOfSightProbe(Creature* c) {
    if (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) return false;
    if (c->blockedTime > 0.5f) {
        VuVec end, start, dir;
        CreatureReachSegment(c, &end, &start, &dir);
        if (g_quickCastManager && g_quickCastManager->Query(end, 2.0f, kPoolMaskBodies, CreatureGetBody(c)))
            c->moveModeFlags |= CREATURE_OBJECT_AHEAD;
        if (g_creatureWorld.staticRay) {
            const VuVec ahead(-VxAngSin(c->heading), 0.0f, -VxAngCos(c->heading));
            const f32 r = CreatureGetRadius(c);
            VuVec hit;
            u32 surface = 0;
            VuVec low = CreatureGetPosition(c);
            low.y += 0.5f - r;
            if (g_creatureWorld.staticRay(&low, &ahead, 3.0f, &hit, &surface)) {
                c->moveModeFlags |= CREATURE_LOW_OBSTACLE;
                c->moveModeFlags &= ~CREATURE_HIGH_OBSTACLE;
            }
            // The high ray is cast only after a low hit or with a flag still set from before.
            // Whichever ray hits last replaces the other's flag; if both miss, the old flags stay.
            if (c->moveModeFlags & (CREATURE_LOW_OBSTACLE | CREATURE_HIGH_OBSTACLE)) {
                VuVec high = CreatureGetPosition(c);
                high.y += r + 0.5f;
                if (g_creatureWorld.staticRay(&high, &ahead, 3.0f, &hit, &surface)) {
                    c->moveModeFlags |= CREATURE_HIGH_OBSTACLE;
                    c->moveModeFlags &= ~CREATURE_LOW_OBSTACLE;
                }
            }
        }
        return true;
    }
    const u32 lifts = ABILITY_PICKUP_POLE | ABILITY_PICKUP_BLOCK | ABILITY_PICKUP_SMALL;
    if (!c->characterDef || !(c->characterDef->abilities & lifts)) return false;
    RigidBody* b = CreatureFindPickup(c);
    c->combatMemory.pickupCandidate = b ? PhysBodyOwner(b) : nullptr;
    // Stamped even when nothing was found, so a null candidate also counts as this frame's answer.
    c->combatMemory.pickupStamp = g_gameState.frameCounter;
    return true;
}

void CreaturesUpdateRadar(Creature* head) {
    if (!g_shellHud.radarAddBlip) return;
    for (Creature* c = head; c; c = c->next) {
        const VuVec at = CreatureGetPosition(c);
        if (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) {
            g_shellHud.radarAddBlip(c, &at, 0, (c->flags2 >> 1) & 1, 0xffffffffu, 1.0f);
            continue;
        }
        if (!(c->flags2 & 0x3) || (c->moveModeFlags & CREATURE_AI_DEAD)) continue;
        s32 kind = 1;
        u32 colour = 0xffff0000u;
        // The drone test comes first, so a drone on SIDE_MORVAI still gets kind 0.
        if (c->characterKind == KIND_ENERGY_DRONE) kind = 0, colour = 0xff0000ffu;
        else if (c->characterDef && c->characterDef->side == SIDE_MORVAI) kind = 2, colour = 0xff0000ffu;
        g_shellHud.radarAddBlip(c, &at, kind, 1, colour, 1.0f);
    }
}

// startDistSq is a squared limit: 100 finds only creatures closer than 10. On a tie the earlier
// one in the list wins, and null means none was close enough.
Creature* CreatureNearest(Creature* head, const VuVec& point, f32 startDistSq) {
    Creature* best = nullptr;
    f32 bestSq = startDistSq;
    for (Creature* c = head; c; c = c->next) {
        const f32 d = CreatureGetPosition(c).Sub(point).LengthSq();
        if (d < bestSq) {
            bestSq = d;
            best = c;
        }
    }
    return best;
}
