// Senses, separation and small services (see creaturesense.h).
#include "game/creatures/held/creaturesense.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "ai/ailevel.h"
#include "ai/ainav.h"
#include "ai/airun.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/aihooks.h"
#include "game/shell/gametime.h"
#include "game/shell/specialentry.h"
#include "game/shell/levelstate.h"
#include "game/shell/triggers.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

// Answers what a creature can see, hear or do, and keeps the small timers that go with those
// answers, as free functions working on one Creature record. Sight is split in two:
// CreatureCanSense tests the cone but no sight range, so a caller has to compare the distance with
// CreatureViewDistance itself. The blocked, dormant and hurt timers advance by GameFrameTime and
// therefore expect one call a frame. The scripted prompts are steered through the globals below: a
// mode, a trigger that lasts one call, and timed effects that are spent by setting their time to
// -1.
u8 g_playerScriptedInput = 0;
s32 g_playerPromptMode = 0;
u8 g_playerPromptTrigger = 0;
PromptTimedEffect g_playerPromptEffects[PROMPT_TIMED_EFFECTS] = {};
s32 g_playerPromptEffectCount = 0;
s32 g_creatureCountedTotal = 0;
const SpecialEntry* g_creatureZones[CREATURE_ZONES] = {};
const SpecialEntry* g_creatureZoneOutlines[CREATURE_ZONES] = {};

const f32 g_cameraTuning[CAMERA_TUNING_ROWS][6] = {
    {3, 3, 1, 1, 1, 1},         {6, 8, 1, 0.7f, 0.4f, 1}, {3, 4, 1, 0.6f, 0.5f, 1}, {2.5f, 3.5f, 1, 0.6f, 0.5f, 1},
    {6, 8, 1, 0.7f, 0.4f, 1},   {6, 1, 1, 0.6f, 1, 1},    {6, 1, 1, 0.6f, 1, 1},    {6, 0, 1, 0.6f, 1, 1},
    {3, 4, 1, 0.6f, 0.5f, 1},   {5, 4, 0.7f, 1, 0.5f, 1},
};

namespace {

constexpr u32 kAudible = 0x200;
constexpr u32 kJumpLink = 1u << 26;
constexpr u32 kInputJump = 0x8000;

bool InVehicle(const Creature* c) { return (c->flags & CREATURE_VEHICLE_FORM) != 0; }

bool AttacksOther(const Creature* c, const Creature* other) {
    return other && c->ai.opponent && c->ai.opponent == &other->aiBody;
}

}  // namespace

AiLevel* CreatureAiLevel() { return g_shellAi.levelData ? g_shellAi.levelData() : nullptr; }

// The opponent test comes first, so it also overrides the vehicle form. With a vehicle distance of
// 80 and viewDistance 100, a creature in vehicle form gets 100 against its opponent and 80 against
// anyone else. A vehicle distance of 0 falls back to viewDistance.
f32 CreatureViewDistance(const Creature* c, const Creature* other) {
    const f32 vehicle = c->characterDef ? (f32)c->characterDef->viewDistanceVehicle : 0.0f;
    if (AttacksOther(c, other)) return std::max(vehicle, c->viewDistance);
    if (InVehicle(c) && vehicle != 0.0f) return vehicle;
    return c->viewDistance;
}

u8 CreatureCanSense(const Creature* c, const Creature* other, f32 distance, const VuVec& direction) {
    const VuMtx& m = c->body.matrix;
    // The sign is flipped because the matrix's third row points backwards: heading 0 faces -Z. The
    // direction comes in unnormalised, so dividing by the distance turns the dot into a cosine. A
    // point at (5, 0, -10) gives 10 / 11.18, about 0.89, which passes a limit of 0.5.
    f32 dot = -(m.m[8] * direction.x + m.m[9] * direction.y + m.m[10] * direction.z);
    if (distance != 0.0f) dot /= distance;
    const f32 cone = c->characterDef ? c->characterDef->viewCosHalfAngle : 1.0f;
    if (dot >= cone) return 1;
    // Hearing ignores direction and needs both the audible bit and a distance strictly below the
    // range. With a null other only the cone counts.
    if (other && (other->moveModeFlags & kAudible)) {
        const f32 vehicle = c->characterDef ? (f32)c->characterDef->hearDistanceVehicle : 0.0f;
        const f32 range = InVehicle(c) && vehicle != 0.0f ? vehicle : c->hearingDistance;
        if (distance < range) return 1;
    }
    return 0;
}

// blockedTime measures one unbroken stretch: a single frame that does not count as blocked sets it
// back to 0.
void CreatureUpdateBlocked(Creature* c) {
    if (InVehicle(c)) {
        // Driving: as long as its ground vehicle says it is blocked.
        const VehicleForm* f = CreatureGetVehicleForm(c);
        if (f && f->IsBlocked()) c->blockedTime += GameFrameTime;
        else c->blockedTime = 0.0f;
        return;
    }
    const VuVec& d = c->body.displacement;
    const f32 flat = std::sqrt(d.x * d.x + d.z * d.z);
    const f32 requested = flat != 0.0f && GameFrameTime != 0.0f ? flat / GameFrameTime : 0.0f;
    const RigidBody* b = c->body.rigidBody();
    f32 actual = 0.0f;
    if (b && b->mass) actual = std::sqrt(b->mass->linearVelocity.x * b->mass->linearVelocity.x +
                                         b->mass->linearVelocity.z * b->mass->linearVelocity.z);
    // Blocked means asking for more than 1 unit a second and getting less than half of it. A
    // displacement of 0.1 in a 0.02 second frame asks for 5, so a speed under 2.5 counts. Height
    // is left out on both sides, and without a rigid body the actual speed is 0.
    if (requested > 1.0f && actual < 0.5f * requested)
        c->blockedTime += GameFrameTime;
    else
        c->blockedTime = 0.0f;
}

// Each pair is visited once and positions are written at once, so later pairs see the moved places
// and the order of the array matters. A push can create a new overlap with a pair already visited;
// that one waits for another pass.
void CreatureSeparationPass(s32 n, SeparationMover* m, const u8* blocked, f32 factor) {
    for (s32 i = 0; i < n; ++i) {
        for (s32 j = i + 1; j < n; ++j) {
            f32 r = m[i].radius + m[j].radius;
            // The factor applies when both groups are negative or both are not; a mixed pair keeps
            // the full sum of the radii.
            if ((m[i].group < 0) == (m[j].group < 0)) r *= factor;
            const f32 dx0 = m[i].position->x - m[j].position->x;
            const f32 dz0 = m[i].position->z - m[j].position->z;
            if (std::fabs(dx0) > r || std::fabs(dz0) > r) continue;
            if (m[i].top < m[j].bottom || m[j].top < m[i].bottom) continue;
            if (m[i].priority == m[j].priority) continue;
            const bool iStays = m[i].priority > m[j].priority;
            const s32 p = iStays ? j : i, s = iStays ? i : j;
            // When the lower priority cannot be moved the pair is dropped. The other one is not
            // pushed in its place, so the overlap stays.
            if ((blocked && blocked[p]) || m[p].group < 0) continue;
            // A push by an equal or higher priority stands, and only a stronger mover may push
            // again. 0 means not pushed yet, which is unambiguous since a stayer's priority is at
            // least 1. The pass does not clear pushedBy, so callers hand it in as 0.
            if (m[p].pushedBy >= m[s].priority && m[p].pushedBy != 0) continue;
            // Away from the stayer: d points from the stayer to the pushed one.
            const f32 dx = m[p].position->x - m[s].position->x;
            const f32 dz = m[p].position->z - m[s].position->z;
            const f32 d = std::sqrt(dx * dx + dz * dz);
            if (d >= r) continue;
            // Scales the offset so the pair ends exactly r apart: with d 0.5 and r 2, k is 3 and
            // an offset of 0.5 grows by 1.5 to 2. Coinciding centres give no direction to push in,
            // so k stays 0 and avoids a division by zero.
            const f32 k = d != 0.0f ? (r - d) / d : 0.0f;
            m[p].position->x += dx * k;
            m[p].position->z += dz * k;
            m[p].pushedBy = m[s].priority;
        }
    }
}

u8 CreatureDormantUpdate(Creature* c) {
    if (CreatureIsPlayer(c)) return 0;
    // An active AI runs its script in the creature update; here only the
    // script of an inactive one runs, so each runs once a frame.
    if (!(c->aiBody.flags2 & CREATURE_AI_ACTIVE)) {
        if (AiLevel* level = CreatureAiLevel()) aiRunScript(level, &c->aiBody, &c->ai, &c->ai, GameFrameTime);
        return 0;
    }
    if (!c->dormant) return 0;
    // A dormant creature with time left is a sleeper that revives when it runs out; one without is
    // a corpse waiting out dieWaitTime below.
    if (c->dormantTime > 0.0f) {
        c->dormantTime -= GameFrameTime;
        if (c->dormantTime <= 0.0f) {
            c->dormant = 0;
            CreatureSetEnergyAllForms(c, c->maxEnergy);
            if (AiLevel* level = CreatureAiLevel()) aiUpdatePathPosition(level, &c->aiBody, &c->ai, 255, 1);
        }
        return 0;
    }
    c->deathTimer += GameFrameTime;
    if (c->deathTimer < c->dieWaitTime) return 0;
    c->deathTimer = c->dieWaitTime;
    // Clearing the active bit is what makes the 1 a single report: the next call takes the script
    // branch above and returns 0, unless the bit has been set again.
    c->aiBody.flags2 &= ~CREATURE_AI_ACTIVE;
    c->ai.navByte = 3;
    return 1;
}

void CreatureRequestPathJump(Creature* c) {
    const AiConnection* link = c->ai.connection;
    const AiPath* path = c->ai.path;
    if (!link || !path || !path->nodes) return;
    const u8 dir = c->ai.connectionDir ? 1 : 0;
    if (!(link->dir[dir] & kJumpLink)) return;
    const u8 first = dir ? link->a : link->b, other = dir ? link->b : link->a;
    // The node numbers come from the link, so both are checked against the path before they index
    // its nodes.
    if (first >= path->nodeCount || other >= path->nodeCount) return;
    const AiNode& nf = path->nodes[first];
    const AiNode& no = path->nodes[other];
    const VuVec p = VuVec::FromVxVec(c->ai.position);
    // The jump is withheld only once the creature is outside the first node's radius and inside
    // the other's, which is when it has arrived.
    if (Dist(p, VuVec::FromVxVec(nf.position)) < nf.radius || Dist(p, VuVec::FromVxVec(no.position)) > no.radius)
        c->inputRequests |= kInputJump;
}

void PlayerScriptedInput(Creature* c, f32 elapsed) {
    static u8 latch = 0;
    CreatureResetMoveRequest(c);
    switch (g_playerPromptMode) {
    case 1:
        if (g_playerPromptTrigger) c->inputRequests |= 0x40;
        break;
    case 2:
        if (elapsed > 0.25f) c->inputRequests |= 0x2;
        break;
    case 3: c->inputRequests |= 0x8; break;
    case 4:
        // The trigger is cleared at the end of each call, so the latch carries one seen before 0.3
        // seconds over to the later branch, which spends it on a single 0x200 request.
        if (g_playerPromptTrigger) latch = 1;
        if (elapsed < 0.3f) {
            c->inputRequests |= 0x200;
        } else {
            c->inputRequests |= 0x400 | 0x2;
            if (latch) c->inputRequests |= 0x200, latch = 0;
        }
        break;
    case 5:
        if (elapsed > 0.1f && !latch) {
            c->inputRequests |= 0x8000;
            if (c->body.displacement.y < 0.15f) c->inputRequests |= 0x10000, latch = 1;
        }
        break;
    default: break;
    }
    for (s32 i = 0; i < std::min(g_playerPromptEffectCount, PROMPT_TIMED_EFFECTS); ++i) {
        PromptTimedEffect& e = g_playerPromptEffects[i];
        // An effect fires on the first call after its time has passed. It is marked used even when
        // there is no remap table, so it is not retried later.
        if (e.time == -1.0f || !(e.time < elapsed)) continue;
        if (g_levelState.vfxRemapTable)
            VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), e.vfx, &e.point);
        e.time = -1.0f;
    }
    g_playerPromptTrigger = 0;
}

void PlayerHurtFeedback(Creature* c) {
    if (c->hurtFeedbackTime > 0.0f) c->hurtFeedbackTime -= GameFrameTime;
    const f32 health = c->characterDef ? (f32)c->characterDef->energy : 0.0f;
    if (c->damageThisFrame > 0.01f && health > 0.0f) {
        // The loss is capped at a quarter of the health, and the factors map it to 0 to 4: with
        // 100 health, 10 damage gives 0.09 * 16.67 = 1.5, and 25 or more gives 4. A new hit
        // replaces the time left, even with a shorter one; a loss of 1% or less leaves it running.
        const f32 f = std::min(c->damageThisFrame, 0.25f * health) / health;
        if (f > 0.01f) c->hurtFeedbackTime = std::min(f - 0.01f, 0.24f) * 4.1666665f * 4.0f;
    }
    c->damageThisFrame = 0.0f;
}

// The AI body's slot is the creature's pool slot, its bit in every
// creature mask: counting leaves it be.
void CreatureMarkCounted(Creature* c) {
    c->flags2 |= CREATURE_COUNTED;
    ++g_creatureCountedTotal;
}

u8 CreatureSpecialMoveReady(const Creature* c) {
    const bool target = c->ai.opponent != nullptr;
    const bool guardDown = (c->specialState.flags & 1) != 0;
    const u32 mode = c->specialState.mode;
    switch (c->characterKind) {
    case 3: case 4: case 11: case 30: case 31: return target && !guardDown ? 1 : 0;
    case 7: return target && mode != 2 ? 1 : 0;
    // Three states accept one mode each: 27 takes 1, 29 takes 0 and 32 takes 2. In other states
    // every mode but 3 will do.
    case 8:
        if (!target) return 0;
        if (c->stateNumber == 27) return mode == 1 ? 1 : 0;
        if (c->stateNumber == 29) return mode == 0 ? 1 : 0;
        if (c->stateNumber == 32) return mode == 2 ? 1 : 0;
        return mode != 3 ? 1 : 0;
    // The reverse of the first group on targets: without one these kinds are ready whatever the
    // flag says, and only a target together with the set flag holds them back.
    case 28: case 29: return !target || !guardDown ? 1 : 0;
    default: return 0;
    }
}

f32 CreatureChargeLevel(const Creature* c) {
    return std::clamp(std::max(c->chargeLevels[0], c->chargeLevels[1]), 0.0f, 1.0f);
}

f32 CreatureHeldSize(Creature* c) {
    if (!CreatureHeldAlive(c)) return 1.0f;
    return std::max(2.0f * c->heldObj->radius, 1.0f);
}

void SetValueWithTimer(TimedValue* record, f32 value) {
    record->value = value;
    // A value of 0 or less is stored but leaves the timer as it was.
    if (value > 0.0f) record->timer = 10.0f;
}

void CreatureSetBodyPartMode(Creature* c, s32 kind, s32 mode) {
    // Setting the mode already held returns here, so pending layers are not cleared a second time.
    if (kind < 0 || kind >= (s32)sizeof(c->bodyPartMode) || c->bodyPartMode[kind] == (u8)mode) return;
    c->bodyPartMode[kind] = (u8)mode;
    for (CreatureBodyPartLayer& l : c->bodyParts)
        if (l.def && l.def->attackClass == mode) l.pending = 0;
}

bool CreatureHasBodyPartLayer(const Creature* c, s32 kind, s32 mode) {
    for (const CreatureBodyPartLayer& l : c->bodyParts)
        if (l.def && l.def->arm == kind && l.def->attackClass == mode) return true;
    return false;
}

f32 CreatureGuardAllowance(const Creature* c) {
    if (c->characterKind == KIND_CORVATH) return 9.0f;
    if (c->characterKind == KIND_SENTRAX && MissionContextType() == 5) return 6.0f;
    return 3.0f;
}

// A negative stored type is reported as 20, so callers never see a negative one.
s32 MissionContextType() { return g_creatureMissionContextType < 0 ? 20 : g_creatureMissionContextType; }

// The point is both input and output: the first zone containing it moves it onto the nearest
// outline edge. In the fallback it stays where it is, and the normal is the flat direction from
// the ground point towards safePosition.
void CreatureNearestZoneEdge(const Creature* c, VuVec* point, VuVec* normal) {
    for (s32 i = 0; i < CREATURE_ZONES; ++i) {
        if (!g_creatureZones[i] || !PolygonContainsXZ(g_creatureZones[i], point)) continue;
        const SpecialEntry* outline = g_creatureZoneOutlines[i] ? g_creatureZoneOutlines[i] : g_creatureZones[i];
        VuVec nearest;
        s32 a = 0, b = 0;
        // A failed search ends the loop instead of trying the next zone, and the fallback below
        // supplies the normal.
        if (SplineNearestPoint(*point, &nearest, outline, &a, &b, 1) < 0.0f) break;
        const VuVec pa = VuVec::FromVxVec(*SpecialEntryPoint(outline, (u32)a));
        const VuVec pb = VuVec::FromVxVec(*SpecialEntryPoint(outline, (u32)b));
        VuVec n;
        // Crossing the edge with the up axis gives a horizontal perpendicular, so a height
        // difference between its ends drops out. Which side it faces depends on the order of a and
        // b.
        n.Cross(pb.Sub(pa), VuVec(0.0f, 1.0f, 0.0f));
        if (n.LengthSq() > 0.0f) n.Normalise();
        *point = nearest;
        *normal = n;
        return;
    }
    VuVec n = c->safePosition.Sub(c->groundPoint);
    n.y = 0.0f;
    if (n.LengthSq() > 0.0f) n.Normalise();
    *normal = n;
}

void CreatureSetTargetPoint(Creature* c, const VuVec& point) {
    c->targetPoint = point;
    c->flags3 |= CREATURE_TARGET_POINT_SET;
    c->targetTime = CreatureGameClock();
}

bool IsFollowSplineVehicle(const char* name) { return name && strcasecmp(name, "FollowSplineVeh") == 0; }

// Mode 2 puts the largest finite float in x and z, so adding to it is harmless but squaring it
// overflows to infinity.
void SplineCameraOffset(VuVec* out, s32 mode) {
    if (mode == 1)
        *out = VuVec(0.0f, 0.0f, 0.0f);
    else if (mode == 2)
        *out = VuVec(3.4028235e38f, 0.0f, 3.4028235e38f);
    else
        *out = VuVec(65.0f, 35.0f, 40.0f);
    out->w = 0.0f;
}
