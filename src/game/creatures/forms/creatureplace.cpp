// Falls, placement and spawning (see creatureplace.h).
#include "game/creatures/forms/creatureplace.h"

#include <cmath>

#include "ai/ainav.h"
#include "ai/attackslots.h"
#include "ai/airun.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

u16 g_creatureFallProbeMask = 0;
bool (*g_creatureFormIsAircraft)(const Creature* c) = nullptr;
AttackSlots* g_creatureAttackSlots = nullptr;

namespace {

// Same length as the count in CreatureFallWatch, so the screen finishes fading as the reset is
// asked for.
constexpr f32 kFadeSeconds = 1.0f;

// Rows are four floats apart: row 1 is up, row 2 forward and row 3 (elements 12 to 14) the
// position.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }

// Both bits must be set, so a creature that has only one of them falls without touching the
// screen.
bool IsFadingPlayer(const Creature* c) {
    return (c->flags2 & CREATURE_CREATED_AS_PLAYER) && (c->flags2 & CREATURE_BEHAVIOUR_PLAYER);
}

bool InAircraft(const Creature* c) {
    return (c->flags & CREATURE_VEHICLE_FORM) && g_creatureFormIsAircraft && g_creatureFormIsAircraft(c);
}

bool Finite(const VuVec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The terrain's ignore mask, swapped for the fall probe's while it runs.
struct IgnoreMaskScope {
    u16 saved = 0;
    bool set = false;
    // Swaps only when both the getter and the setter are installed; otherwise set stays false and
    // the destructor leaves the terrain alone.
    IgnoreMaskScope() {
        if (g_shellWorld.terrainIgnoreMask && g_shellWorld.terrainSetIgnoreMask) {
            saved = g_shellWorld.terrainIgnoreMask();
            g_shellWorld.terrainSetIgnoreMask(g_creatureFallProbeMask);
            set = true;
        }
    }
    // Restoring here covers every way out of CreatureFallWatch, including its early return while
    // the fall is being timed.
    ~IgnoreMaskScope() {
        if (set) g_shellWorld.terrainSetIgnoreMask(saved);
    }
};

// The type word of the surface straight below a point, 0 for none.
u16 CreatureSurfaceBelow(const VuVec& origin, f32 length) {
    const VuVec down(0.0f, -1.0f, 0.0f);
    VuVec at;
    u32 surface = 0;
    // A missing ray hook and a miss both read as surface 0, which matches neither deadly type.
    if (!g_creatureWorld.staticRay || !g_creatureWorld.staticRay(&origin, &down, length, &at, &surface)) return 0;
    return (u16)surface;
}

// The flag latches: the fall watch goes on counting while it is set and never clears it itself.
// Only a player's fall fades the screen, and missionHold adds the wait after the fade.
void MarkFallen(Creature* c, bool missionHold) {
    c->flags |= CREATURE_FALLEN_OUT;
    if (!IsFadingPlayer(c)) return;
    HudFadeOut(kFadeSeconds);
    if (missionHold) HudFadeWait();
}

}  // namespace

void CreatureFallWatch(Creature* c) {
    const bool vehicle = (c->flags & CREATURE_VEHICLE_FORM) != 0;
    const VehicleForm* form = vehicle ? CreatureGetVehicleForm(c) : nullptr;
    VuVec origin;
    f32 h = c->body.radius;
    if (form && form->GetBody()) {
        origin = form->GetPosition();
        VuVec ext;
        PhysBodyGetExtents(form->GetBody(), &ext);
        h = ext.y;
    } else {
        origin = CreatureGetPosition(c);
    }
    // The probe starts one half-height (or body radius) above the position and is h + 2 long, so
    // it ends 2 units below it. With h = 0.5 it runs from +0.5 to -2.0.
    origin.y += h;
    IgnoreMaskScope mask;

    const VuVec body = CreatureGetPosition(c);
    const VuVec ctl = c->body.GetPosition();
    // The floor is inclusive and the outer limit exclusive: y = -170 has fallen and -169.9 has
    // not, while x = 1000000 is still inside.
    if (body.y <= CREATURE_FALL_FLOOR || std::fabs(ctl.x) > CREATURE_WORLD_LIMIT ||
        std::fabs(ctl.y) > CREATURE_WORLD_LIMIT || std::fabs(ctl.z) > CREATURE_WORLD_LIMIT)
        MarkFallen(c, false);

    // Skipped once fallen, so a deadly surface does not start the fade again on each frame of the
    // count.
    if (!(c->flags & CREATURE_FALLEN_OUT)) {
        RigoScene* scene = PhysWorldGet();
        if (scene) {
            RigoRay ray;
            RigoRayInit(&ray, origin, VuVec(0.0f, -1.0f, 0.0f), h + 2.0f);
            ray.radius = 0.5f * c->body.radius;
            RigoRayHit hit;
            // The sphere, half the body radius wide, only decides whether there is ground at all.
            // The surface type comes from a separate thin ray at the centre, so ground touched
            // just at the sphere's edge may give type 0.
            if (scene->SphereCast(&ray, &hit, 2, 1)) {
                const u16 type = CreatureSurfaceBelow(origin, h + 2.0f);
                if (type == SURFACE_DEADLY_ON_FOOT && !InAircraft(c))
                    MarkFallen(c, true);
                else if (type == SURFACE_DEADLY)
                    MarkFallen(c, false);
            }
        }
    }

    const bool player = c == g_gameState.player;
    // The play state's switch-off word spares the player; its pending edge
    // reset counts as a fall.
    const bool edgePending = (g_gameState.flags.load() & PLAY_FLAG_EDGE_RESET) != 0;
    // A player with the switch-off set skips the count even when marked fallen, and goes on to the
    // code below, which zeroes the timer.
    if (!(player && g_gameState.playerSwitchOff)) {
        // A positive fallTime keeps the count running by itself, so a fall once begun is timed to
        // the end even if the edge reset's bit is cleared meanwhile. At 0.25 s a frame the request
        // comes on the fourth frame.
        if ((c->flags & CREATURE_FALLEN_OUT) || (player && edgePending) || c->fallTime > 0.0f) {
            c->fallTime += GameFrameTime;
            if (c->fallTime >= 1.0f) {
                c->fallTime = 0.0f;
                c->flags |= CREATURE_RESET_NOW;
            }
            return;
        }
    }

    // Reached only when no fall is being timed, so an earlier reset request is withdrawn here.
    c->flags &= ~CREATURE_RESET_NOW;
    c->fallTime = 0.0f;
    VuVec candidate = c->groundPoint;
    bool upright = false;
    if (vehicle) {
        if (form && form->GetBody()) candidate = form->GetPosition();
        // When this test fails upright stays false, so an aircraft, or a form told to keep its
        // safe position, never moves it.
        if (form && form->vehicle && !InAircraft(c) && !(form->flags & VEHICLE_FORM_KEEP_SAFE_POSITION)) {
            VuVec up = Row(form->GetMatrix(), 1);
            // An all-zero up row cannot be normalised; it stays zero and counts as not upright.
            if (up.LengthSq() > 0.0f) up.Normalise();
            upright = up.y > 0.975f;
        }
    } else {
        upright = c->groundNormal.y > 0.975f;
    }
    // The limit is a squared distance, about 31.6 units: a move of 30 gives 900 and is ignored,
    // one of 32 gives 1024 and is stored. An up component of 0.975 is a tilt of nearly 13 degrees,
    // and exactly 0.975 is refused.
    if (DistSq(c->safePosition, candidate) > CREATURE_SAFE_MOVE_SQ && !(c->airFlags & CREATURE_AIRBORNE) && upright) {
        // The fourth component is carried over, as the assignment would replace it along with the
        // position.
        const f32 w = c->safePosition.w;
        c->safePosition = candidate;
        c->safePosition.w = w;
    }
}

void CreatureTeleport(Creature* c, const VuMtx& m, u8 drop, u8 setSafe) {
    // Stored before the vehicle branch, so it holds for both forms, and before the drop, so it is
    // the height asked for and not the ground's.
    if (setSafe) c->safePosition = Row(m, 3);
    if ((c->flags & CREATURE_HAS_VEHICLE_FORM) && CreatureVehicleActive(c)) {
        VehicleForm* f = CreatureGetVehicleForm(c);
        // The active vehicle alone is moved; the robot's body stays where it is and drop is
        // ignored.
        CreatureVehicleResetAt(f ? f->vehicle : nullptr, m);
        return;
    }
    VuMtx r = m;
    // Negating the right and forward rows is a half turn about up, because the robot faces against
    // its matrix's forward row. For m facing +X, row 2 becomes (-1, 0, 0) and the heading 49152,
    // three quarters of a turn.
    for (int k = 0; k < 3; ++k) r.m[k] = -m.m[k], r.m[8 + k] = -m.m[8 + k];
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    c->body.SetMatrix(r);
    // Motion left in the rigid body would carry on from the new place.
    if (RigidBody* b = c->body.rigidBody(); b && b->mass) {
        b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        b->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    c->driveVector = c->faceVector = Row(r, 2);
    c->faceWeight = 0.0f;
    c->body.displacement = VuVec(0.0f, 0.0f, 0.0f);
    c->body.velocity = VuVec(0.0f, 0.0f, 0.0f);
    c->heading = c->headingTarget = (u16)VxAngAtan2(r.m[8], r.m[10]);
    c->groundUp = VuVec(0.0f, 1.0f, 0.0f);
    if (!drop) return;
    RigoScene* scene = PhysWorldGet();
    if (!scene) return;
    const VuVec p = Row(m, 3);
    RigoRay up;
    RigoRayInit(&up, p, VuVec(0.0f, 1.0f, 0.0f), 50.0f);
    RigoRayHit hit;
    // The drop starts just under a ceiling found within 50 units, else 50 above, so it cannot land
    // the creature on a roof overhead. From y = 8 in the open it starts at 57.75 and reaches down
    // to -42.25.
    VuVec start = scene->RayCast(up, &hit, 10, 1) ? hit.point : VuVec(p.x, p.y + 50.0f, p.z);
    start.y -= 0.25f;
    RigoRay down;
    RigoRayInit(&down, start, VuVec(0.0f, -1.0f, 0.0f), 100.0f);
    // With no ground below, the creature keeps the matrix already set above.
    if (!scene->RayCast(down, &hit, 10, 1)) return;
    VuMtx placed = r;
    placed.SetTrans(hit.point);
    c->body.SetMatrix(placed);
}

void CreatureTeleportTo(Creature* c, const VuVec& position, const VuVec& direction, u8 drop, u8 setSafe) {
    if (setSafe) c->safePosition = position;
    VuMtx m;
    MatrixFacing(&m, position, direction);
    // The safe position is already stored, hence the 0 for setSafe.
    CreatureTeleport(c, m, drop, 0);
}

u16 CreatureGetHeading(const Creature* c) {
    const VuMtx m = CreatureGetMatrix(c);
    return (u16)VxAngAtan2(m.m[8], m.m[10]);
}

bool CreatureSpawnAt(Creature* c, const VuVec& position, u16 a, const char* script,
                     const CreaturePathPlacement* placement, AiPlacement* record, u8 probe) {
    // Checked before the first write, so a refused spawn leaves the creature as it was.
    if (!Finite(position)) {
        VX_WARNING("creature spawn at a position that is not a number; refused");
        return false;
    }
    VuVec p = position;
    if (probe) {
        // Probing from 1 unit up still finds ground that the point lies slightly beneath. Without
        // a usable height the given y is kept.
        const f32 y = CollisionProbeHeight(VuVec(p.x, p.y + 1.0f, p.z), 0, 5.0f, 0xFFFFFFFFu);
        if (y != COLLISION_NO_HEIGHT && std::isfinite(y)) p.y = y;
    }
    // The AI starts again from the spawn point, active.
    const CharacterDef* d = c->characterDef;
    c->aiBody.flags2 |= CREATURE_AI_ACTIVE;
    c->dormant = 0;
    c->viewDistance = d ? (f32)d->viewDistance : 0.0f;
    c->hearingDistance = d ? (f32)d->hearDistance : 0.0f;
    c->maxViewHeight = d ? (f32)d->maxViewHeight : 0.0f;
    c->minViewHeight = d ? (f32)d->minViewHeight : 0.0f;
    // The AI body holds its own copies of these ranges, so both sets must be written together.
    c->aiBody.viewDistance = c->viewDistance, c->aiBody.hearDistance = c->hearingDistance;
    c->aiBody.maxViewHeight = c->maxViewHeight, c->aiBody.minViewHeight = c->minViewHeight;
    c->aiBody.position = VxVec{p.x, p.y, p.z};
    // The script's first actions run at once and may size steps by it.
    c->aiBody.radius = c->body.radius;
    c->aiBody.yaw = a;
    c->spawnCount += 1;
    c->ai.position = c->ai.moveTarget = VxVec{p.x, p.y, p.z};
    c->ai.opponent = c->ai.nearestOpponent = nullptr;
    c->ai.stateTime = 0.0f;
    // No goal, key location or death carried over, and no old target.
    c->aiBody.flags2 &= ~0x1044000u;
    // The ring is left while attackTarget is still set; clearing it first would skip this call and
    // keep the slot held.
    if (g_creatureAttackSlots && c->attack.attackTarget) g_creatureAttackSlots->Leave(&c->attack);
    c->attack.attackTarget = nullptr;
    c->ai.path = nullptr;
    c->ai.connection = nullptr;
    c->ai.route = 0xFF;
    if (placement) {
        aiSetPath(&c->ai, placement->path);
        aiEnterConnection(&c->ai, &c->ai.position, placement->connection, placement->direction);
    }
    if (AiLevel* level = CreatureAiLevel()) {
        aiUpdatePathPosition(level, &c->aiBody, &c->ai, 255, 0);
        // Without a full placement on a path, the nearest one is searched for; best starts at the
        // largest float so that distance rules none out.
        if (!c->ai.path || !c->ai.connection) {
            AiPathPos place{};
            f32 best = 3.4028235e38f;
            if (aiNavigate(level, &c->ai.position, &place, nullptr, 0xFFFF, 1, &best)) {
                c->ai.path = place.path;
                c->ai.connection = place.connection;
                c->ai.connectionDir = place.direction;
                c->ai.pathT = place.t;
            }
        }
        // Last of the AI steps, since the script's first actions need the position, ranges and
        // path set above.
        aiSetScript(level, &c->ai, &c->ai, record, script, nullptr, 1, nullptr, nullptr);
    }
    c->body.uniqueId = CreatureNextSpawnNumber();
    c->body.velocity = VuVec(0.0f, 0.0f, 0.0f);
    // Here angle a points along (sin a, 0, cos a), and the teleport's half turn is added to the
    // heading: a = 8192 ends as about 40960.
    const VuVec dir(VxAngSin((VxAngle)a), 0.0f, VxAngCos((VxAngle)a));
    c->safePosition = p;
    VuMtx m;
    MatrixFacing(&m, p, dir);
    CreatureTeleport(c, m, 1, 0);

    // Must follow the teleport, which sets heading.
    c->previousHeading = c->heading;
    c->flags2 |= CREATURE_COUNTED;
    c->delayedImpulse = c->slamPoint = c->hitterPosition = VuVec(0.0f, 0.0f, 0.0f);
    c->flags3 &= ~0x1800u;
    c->lastAttacker = nullptr;
    c->deathTimer = 0.0f;
    c->hitTime = c->damageTaken = c->lastDamage = c->fallTime = c->stuckTime = 0.0f;
    c->dieWaitTime = RandRange(0.0f, d ? d->dieWait : 0.0f);
    c->gravity = CREATURE_GRAVITY;
    c->spawnPosition = p;
    // Keeps the angle as given, without the half turn that heading has.
    c->tiltAngle = a;
    return true;
}
