// The player's and the non-players' own steps, the motion step, the form
// switches and the player's scripted spline run (see creaturestep.h).
#include "game/creatures/manager/creaturestep.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>

#include "ai/ainav.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/base/creatureworld.h"
#include "game/creatures/states/statejump.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/aihooks.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/fxhooks.h"
#include "pc/d3dcore.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "game/world/state/physworld.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

f32 g_playerFov = 0.0f;
const void* g_playerFovCamera = nullptr;
f32 g_playerFovCameraOwn = 0.0f;
SplineFollower* g_splineFollower = nullptr;

namespace {

constexpr u32 kRobotInWorld = 0x100000;
constexpr u32 kVehicleModeBits = 0x1c0000;
constexpr f32 kFovBase = 0.75f;
constexpr f32 kFovGround = 0.9f;
constexpr f32 kFovAir = 1.2f;
constexpr f32 kFovBoost = 1.3f;
constexpr f32 kFovRate = 0.2f;
constexpr f32 kMaxRobotSpeed = 44.694447f;

bool AiActive(const Creature* c) { return (c->aiBody.flags2 & CREATURE_AI_ACTIVE) != 0; }
bool Down(const Creature* c) { return (c->flags2 & CREATURE_DEAD) != 0; }
bool Loaded(const Creature* c) { return c->characterDef && c->characterDef->loadState == CHARACTER_LOADED; }

f32 Decay(f32 v) { return std::max(0.0f, v - GameFrameTime); }

}  // namespace

void CreaturePlayerStep(Creature* p) {
    if (AiLevel* level = CreatureAiLevel()) aiUpdatePathPosition(level, &p->aiBody, &p->ai, 255, 1);
    // The robots round the player: no more than the ring keeps, and of
    // those the nearest that want melee (seen from behind the player, as
    // the camera looks) may strike.
    if (CreatMan* m = g_creatMan; m && p->attack.attackersHead >= 0) {
        m->attackSlots.Trim(&p->attack.attackersHead, (int)AttackSlots::maxAttackersPerTarget);
        VxVec eye{};
        const bool camera = g_shellFx.gameCameraPosition && g_shellFx.gameCameraPosition(&eye);
        m->attackSlots.GiveTokens(p->attack.attackersHead, (int)g_gameState.ringTokens, camera ? &eye : nullptr);
    }
    // The fly camera sets its own view.
    if (!g_gameState.flyCamera) {
        if (g_playerFov == 0.0f) {
            g_playerFov = kFovBase;
            const u32 mode = g_gameState.flags.load() & 0x18u;
            const f32 display = VxPcGetAspectRatio();
            if (mode == 8 && display > 0.0f) g_playerFov = (kFovBase * (1.0f / display) * 1.3333334f + kFovBase) * 0.5f;
        }
        // The camera's own view, taken again whenever the game camera changes.
        if (g_gameState.gameCamera != g_playerFovCamera || g_playerFovCameraOwn <= 0.0f) {
            g_playerFovCamera = g_gameState.gameCamera;
            g_playerFovCameraOwn = g_shellFx.gameCameraFieldOfView ? g_shellFx.gameCameraFieldOfView() : 0.0f;
        }
        f32 target = kFovBase;
        const VehicleForm* f = CreatureGetVehicleForm(p);
        if (p->flags & CREATURE_VEHICLE_FORM) {
            target = g_creatureFormIsAircraft && g_creatureFormIsAircraft(p) ? kFovAir : kFovGround;
            if (f && f->IsBoosting()) target = kFovBoost;
        }
        const f32 step = GameFrameTime * kFovRate;
        if (g_playerFov < target) g_playerFov = std::min(target, g_playerFov + step);
        else if (g_playerFov > target) g_playerFov = std::max(target, g_playerFov - 2.0f * step);
        if (g_playerFovCameraOwn > 0.0f && g_shellFx.gameCameraSetFieldOfView)
            g_shellFx.gameCameraSetFieldOfView(g_playerFovCameraOwn * (1.0f + kFovBase - g_playerFov));
    }
    // Nothing holds the player's vehicle pinned while the screen fades.
    ShellFadeState fade{};
    ShellFadeQuery(&fade);
    if (ShellFadeActive(fade) && (p->flags & CREATURE_HAS_VEHICLE_FORM)) {
        const VehicleForm* f = CreatureGetVehicleForm(p);
        if (f && !f->IsWrecked() && !f->IsBoosting())
            if (PhysObj* o = f->GetPhysObj()) o->SetPinned(0.0f, o->pinReleaseEffect, o->IsKeepPinned() ? 1 : 0);
    }
    // The player's form (1 robot, 2 ground vehicle, 3 aircraft) chooses the
    // control context its pad is mapped by from the next frame on.
    const bool vehicle = (p->flags & CREATURE_VEHICLE_FORM) != 0;
    ControlSchemeRequest(!vehicle ? 1 : g_creatureFormIsAircraft && g_creatureFormIsAircraft(p) ? 3 : 2);
}

void CreatureNpcStep(Creature* c) {
    if (c->characterDef && c->characterDef->animSet && !c->animInstance) return;
    if (AiActive(c) && !Down(c)) {
        if (g_creatMan) g_creatMan->attackSlots.Update(&c->attack);
        bool steered = true;
        if (g_shellAi.aiFrozen && g_shellAi.aiFrozen())
            c->ai.moveOutput = c->aiBody.position;  // frozen: it holds where it stands
        else if (AiLevel* level = CreatureAiLevel())
            aiProcessCharacter(level, &c->aiBody, &c->ai, 1, GameFrameTime, 1, 1);
        else
            steered = false;
        CreatureChooseTarget(c);
        CreatureTargetGap(c);
        if (steered) CreatureAiSteer(c);
    }
    if (c->moveModeFlags & 0x400000) {
        c->hitLevel = 1;
        CreatureSetState(c, CREATURE_STATE_FLY_BACK, nullptr);
        c->moveModeFlags &= ~0x400000u;
    }
    CreatureCombatMemoryStep(c);
}

// What the AI's frame leaves for the creature: its target as the AI's
// opponent, the move output as the point it moves to and the face target
// as the point it looks at.
void CreatureAiSteer(Creature* c) {
    Creature* t = CreatureAttackTarget(c);
    c->ai.opponent = t ? &t->aiBody : nullptr;
    c->ai.opponentRange = t ? CreatureGetPosition(t).Sub(CreatureGetPosition(c)).Length() : 0.0f;
    c->moveTarget = VuVec(c->ai.moveOutput.x, c->ai.moveOutput.y, c->ai.moveOutput.z);
    c->hasLookTarget = c->ai.faceTarget ? 1 : 0;
    if (c->ai.faceTarget) c->lookTarget = VuVec(c->ai.faceTarget->x, c->ai.faceTarget->y, c->ai.faceTarget->z);
}

void CreatureChooseTarget(Creature* a) {
    CreatMan* m = g_creatMan;
    const f32 now = CreatureGameClock();
    // Struck by a robot of another kind: even odds it turns on its attacker.
    if (a->lastAttacker && (a->flags3 & CREATURE_HIT_THIS_FRAME) && a->lastAttacker->characterDef != a->characterDef &&
        VxRandFloat() < 0.5f) {
        if (m) m->attackSlots.Join(&a->attack, &a->lastAttacker->attack);
        if (CreatureAttackTarget(a)) a->targetHoldTime = FLT_MAX;
        if (m) {
            const s32 slot = m->SlotOf(a->lastAttacker);
            if (slot >= 0 && slot < CREATMAN_MASK_SLOTS) a->creatureMask |= 1ull << slot;
        }
    }
    a->flags3 &= ~CREATURE_HIT_THIS_FRAME;
    Creature* t = CreatureAttackTarget(a);
    if (t && a->targetHoldTime > now && AiActive(t) && !Down(t)) return;
    if (!m) return;
    const bool forgets = (a->aiBody.flags2 & CREATURE_AI_FORGETS) != 0;
    Creature* best = nullptr;
    f32 bestScore = FLT_MAX;
    const VuVec pa = CreatureGetPosition(a);
    for (Creature* b = m->creatures.first; b; b = b->next) {
        if (b == a || !AiActive(b)) continue;
        if (b == g_gameState.player && (a->flags3 & 0x4000)) continue;
        if (b->team == a->team) continue;
        const s32 slot = m->SlotOf(b);
        if (slot < 0 || slot >= CREATMAN_MASK_SLOTS) continue;
        const u64 bit = 1ull << slot;
        const VuVec dir = CreatureGetPosition(b).Sub(pa);
        const f32 d = dir.Length();
        if (a->creatureMask & bit) {
            const f32 range = CreatureViewDistance(a, b);
            const bool hold = a->targetHoldTime != 0.0f;
            if (forgets && hold && (d > range || (!m->RelationBit(a, b) && now - a->targetTime > 10.0f))) {
                a->creatureMask &= ~bit;
                continue;
            }
        } else {
            if (forgets && !m->RelationBit(a, b)) continue;
            if (!CreatureCanSense(a, b, d, d > 0.0f ? dir.Scale(1.0f / d) : dir)) continue;
            a->creatureMask |= bit;
        }
        const f32 score = d - (b == t ? 5.0f : 0.0f);
        if (score < bestScore) bestScore = score, best = b;
    }
    if (best) {
        // The target is the ring it takes a slot in: a full ring leaves it
        // without one until a later frame.
        m->attackSlots.Join(&a->attack, &best->attack);
        if (CreatureAttackTarget(a)) a->targetHoldTime = FLT_MAX;
        if (!(forgets && !m->RelationBit(a, best))) a->targetTime = now;
    } else {
        m->attackSlots.Leave(&a->attack);
        if (a->attack.attackSlot >= 0) m->attackSlots.Release(nullptr, &a->attack.attackSlot);
        a->attack.attackTarget = nullptr;
    }
    a->targetAge = a->targetTime == now ? a->targetAge + GameFrameTime : 0.0f;
}

void CreatureTargetGap(Creature* c) {
    Creature* t = CreatureAttackTarget(c);
    if (!t) return;
    const f32 d = CreatureGetPosition(t).Sub(CreatureGetPosition(c)).Length();
    c->targetGap = d - CreatureGetRadius(c) - CreatureGetRadius(t);
    // Its slot says again whether it wants to close in (the ring's tokens
    // go to those that do).
    if (g_creatMan) CreatureUpdateMeleeWish(&g_creatMan->attackSlots, c);
}

void CreatureCombatMemoryStep(Creature* c) {
    c->threat = std::min(Decay(c->threat), 15.0f);
    c->meleeCount = std::min(Decay(c->meleeCount), 6.0f);
    c->meleePartner = Decay(c->meleePartner);
    c->physicsScore = std::min(Decay(c->physicsScore), 1.95f);
    Creature* t = CreatureAttackTarget(c);
    if (t && Down(t)) c->threat = 0.0f;
    TransformAdviceStep(&c->transformAdvice, c);
    CreatureCombatMemory& m = c->combatMemory;
    m.threatLevel = std::clamp(c->threat * 0.1f, 0.0f, 1.0f);
    m.meleeLevel = std::clamp(c->meleeCount * 0.25f, 0.0f, 1.0f);
    m.physicsLevel = std::clamp(c->physicsScore * 0.7692308f, 0.0f, 1.0f);
    if (t) {
        VuVec d = CreatureGetPosition(t).Sub(CreatureGetPosition(c));
        d.y = 0.0f;
        const f32 gap = d.Length() - CreatureGetRadius(c) - CreatureGetRadius(t);
        c->contactTime = gap < 0.5f ? c->contactTime + GameFrameTime : 0.0f;
    } else {
        c->contactTime = 0.0f;
    }
}

void CreatureVehicleFormStep(Creature* c) {
    if (!(c->flags & kRobotInWorld)) return;
    c->flags &= ~kRobotInWorld;
    c->body.RemoveFromScene();
    c->formBlend = 0.0f;
    VehicleForm* f = CreatureGetVehicleForm(c);
    if (!(c->flags & CREATURE_HAS_VEHICLE_FORM) || !f) return;
    f->active = 1;
    if (RigidBody* vb = f->GetBody(); vb && vb->mass) {
        const VuMtx m = f->GetMatrix();
        VuVec v = VuVec(m.m[8], m.m[9], m.m[10]).Scale(15.0f);
        v.y += 5.0f;
        VuVec robot = CreatureGetVelocity(c);
        robot.y = std::max(robot.y, -7.0f);
        vb->mass->linearVelocity = v.Add(robot);
    }
    CreatureHandIdToVehicle(c, 1);
    if (c->characterDef) {
        c->delayedImpulse = VuVec(0.0f, c->characterDef->robotToVehicleJumpVelocity, 0.0f);
        c->delayedImpulseTime = c->characterDef->robotToVehicleJumpTime;
    }
}

void CreatureRobotFormStep(Creature* c) {
    if (c->flags & kRobotInWorld) return;
    c->flags |= kRobotInWorld;
    VehicleForm* f = (c->flags & CREATURE_HAS_VEHICLE_FORM) ? CreatureGetVehicleForm(c) : nullptr;
    VuVec v(0.0f, 0.0f, 0.0f);
    if (f) f->GetVelocity(&v);
    if (f) f->active = 0;
    if (RigoScene* scene = PhysWorldGet()) c->body.AddToScene(scene);
    c->formBlend = 1.0f;
    if (f) {
        const f32 len = v.Length();
        if (len > kMaxRobotSpeed) v = v.Scale(kMaxRobotSpeed / len);
        CreatureSetVelocity(c, v);
        CreatureHandIdToVehicle(c, 0);
        if ((c->stateNumber == 6 || c->stateNumber == 7) && c->characterKind != KIND_GRUNDEL && c->characterDef) {
            CreatureSetDelayedImpulse(c, VuVec(0.0f, c->characterDef->vehicleToRobotJumpVelocity, 0.0f),
                                      c->characterDef->vehicleToRobotJumpTime);
            c->skidTime = 2.5f;
        }
    }
    c->vehicleFormSelector = 0;
}

// The skid timer runs down in the effects step; this one is the scrape's.
void CreatureScrapeStep(Creature* c) {
    if (c->scrapeTime > 0.0f) c->scrapeTime -= GameFrameTime;
    // A knocked robot scrapes along the ground.
    if (c->flags2 & CREATURE_KNOCK_REQUESTED) {
        const VuMtx m = CreatureGetMatrix(c);
        CreatureScrapeSparks(c, VuVec(m.m[0], m.m[1], m.m[2]));
    }
}

// ------------------------------------------------------------ wall climb

namespace {

constexpr u32 kClimbEntered = 0x4;       // flags3: set by the climb state on entry
constexpr u32 kClimbOverPending = 0x4;   // flags4: the climb-over carries the body
constexpr s32 kPhaseLetGo = 11;
constexpr s32 kPhaseIdle = 2;
constexpr s32 kPhaseClimbDown = 18;
constexpr f32 kWallPushOff = 7.5f;
constexpr f32 kClimbFriction = 10.0f;
constexpr f32 kClimbTurnHold = 0.3f;

CreatureStateClimb* ClimbState(Creature* c) {
    return c->currentState && c->currentState->StateId() == STATE_CLIMB ? static_cast<CreatureStateClimb*>(c->currentState)
                                                                        : nullptr;
}

// A wall section that stops climbing (the building's stop surface); none
// without the world's answer.
bool StopsClimb(Creature* c, const VuVec& at) {
    return c->climbWall && g_creatureWorld.buildingStopsClimb &&
           g_creatureWorld.buildingStopsClimb(static_cast<BuildingInstance*>(c->climbWall), &at);
}

VuVec Unit(const VuVec& v) {
    const f32 len = v.Length();
    return len > 0.0f ? v.Scale(1.0f / len) : v;
}

// A blocked way shows the clinging idle, unless a request is locked in.
void RequestClimbIdle(Creature* c) {
    if (!(c->animRequest.lock & 1)) c->animRequest.requestedAnim = ANIM_CLIMB_IDLE;
}

// The wall ends above: the climb state takes the robot over the top.
void LedgeTop(Creature* c) { c->flags2 |= CREATURE_LEDGE_FOUND; }

}  // namespace

void CreatureClimbStep(Creature* c) {
    if (c != g_gameState.player || (c->flags & (CREATURE_DRIVE_MODE | CREATURE_VEHICLE_FORM))) return;
    const s32 state = c->stateNumber;
    const VuVec& bv = c->body.velocity;
    const bool moving = state == STATE_MOVE && bv.x * bv.x + bv.z * bv.z >= 0.01f;
    if (!(state == STATE_CLIMB || state == STATE_STRAFE || state == STATE_JUMP || state == STATE_FALL || moving)) return;
    if (c->flags4 & kClimbOverPending) {
        CreatureClimbOver(c);
        return;
    }
    CreatureClimbCheck(c);
    if (!(c->flags & CREATURE_CLIMBING)) return;
    const VuVec origin = CreatureBodyOrigin(c);
    CreatureStateClimb* climb = ClimbState(c);
    if (StopsClimb(c, origin)) {
        if (climb) {
            if (climb->Phase() != kPhaseLetGo) climb->SetMoveHold(kClimbTurnHold);
            climb->SetPhase(kPhaseLetGo);
        }
        return;
    }
    RigidBody* rb = c->body.rigidBody();
    if (rb) rb->flags &= ~BODY_GRAVITY;
    c->body.material.SetFriction(kClimbFriction);
    const VuVec push = c->pushDir;
    // A heading along the wall's normal faces the wall (the heading's
    // direction runs against its angle), and the wall rays go along it.
    c->headingTarget = (u16)VxAngAtan2(push.x, push.z);
    VuVec v = push.Scale(-1.0f);
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec side, wallUp;
    side.Cross(up, push);
    side = Unit(side);
    wallUp.Cross(push, side);  // up the wall, for a wall normal pointing out of it
    wallUp = Unit(wallUp);
    const CharacterDef* d = c->characterDef;
    const f32 r = c->body.radius, h = c->body.height;
    RigoRayHit hit;
    if (c->flags3 & kClimbEntered) {
        const s32 w = CreatureFindClimbWall(c, origin.Add(VuVec(0.0f, 1.15f * h, 0.0f)), &hit, 0);
        if (w != 1 && w != 2) LedgeTop(c);
        c->flags3 &= ~kClimbEntered;
    }
    s32 move = 0;
    // Sideways, right (move 4) or left (move 3): a wall half a radius that
    // way carries the robot along it, else that side is blocked.
    const bool right = (c->flags2 & CLIMB_MOVE_RIGHT) != 0;
    if (right || (c->flags2 & CLIMB_MOVE_LEFT)) {
        const VuVec way = side.Scale(right ? 1.0f : -1.0f);
        if (CreatureFindClimbWall(c, origin.Add(way.Scale(0.5f * r)), &hit, 0) == 1) {
            v = v.Add(way.Scale(d->climbSpeedLateral));
            move = right ? 4 : 3;
        } else {
            c->flags2 |= right ? CLIMB_BLOCKED_RIGHT : CLIMB_BLOCKED_LEFT;
            RequestClimbIdle(c);
        }
    }
    if (c->flags2 & CLIMB_MOVE_UP) {
        const s32 w = CreatureFindClimbWall(c, origin.Add(VuVec(0.0f, 1.05f * h, 0.0f)), &hit, 0);
        if (w == 1) {
            v = v.Add(wallUp.Scale(d->climbSpeedUp));
            move = 1;
        } else if (w == 2) {
            c->flags2 |= CLIMB_BLOCKED_UP;
            RequestClimbIdle(c);
        } else {
            LedgeTop(c);
        }
    } else if (c->flags2 & CLIMB_MOVE_DOWN) {
        if (CreatureCastRay(CreatureGetPosition(c), VuVec(0.0f, -1.0f, 0.0f), 2.0f * r, &hit)) {
            CreaturePushOffWall(c, kWallPushOff);
            return;
        }
        v = v.Sub(wallUp.Scale(d->climbSpeedDown * c->climbAnimSpeed));
        move = 2;
        c->flags2 &= ~CREATURE_LEDGE_FOUND;
    }
    const u32 blocked = CLIMB_BLOCKED_UP | CLIMB_BLOCKED_DOWN | CLIMB_BLOCKED_LEFT | CLIMB_BLOCKED_RIGHT;
    if (!move) {
        c->body.velocity = VuVec(0.0f, 0.0f, 0.0f);
        if (rb && rb->mass) rb->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    } else {
        c->body.velocity = v;
        // The probe reaches further up, where the body's top meets the wall.
        const f32 reach = move == 1 ? 2.0f * c->body.bodyProbeLength : r;
        const VuVec probe = origin.Add(Unit(v.Add(push)).Scale(reach));
        if (!c->climbWall) {
            c->flags2 &= ~blocked;
        } else if (StopsClimb(c, probe)) {
            c->body.velocity = push.Scale(-1.0f);
            if (climb) {
                if (climb->Phase() != kPhaseClimbDown && climb->Phase() != kPhaseIdle) climb->SetMoveHold(kClimbTurnHold);
                climb->SetPhase(kPhaseIdle);
            }
            c->flags2 &= ~CLIMB_MOVE_BITS;
            static const u32 kBlockedOf[5] = {0, CLIMB_BLOCKED_UP, CLIMB_BLOCKED_DOWN, CLIMB_BLOCKED_LEFT, CLIMB_BLOCKED_RIGHT};
            c->flags2 |= kBlockedOf[move];
        } else {
            c->flags2 &= ~blocked;
        }
    }
    if (c->flags2 & CLIMB_OFF_WALL) CreaturePushOffWall(c, kWallPushOff);
}

void CreatureUpdateMotion(Creature* c) {
    if (!Loaded(c) || (c->characterDef->animSet && !c->animInstance)) return;
    CreatureCheckVehicleImmunity(c);
    CreatureEdgeReset(c);
    if (!(c->aiBody.flags2 & 0x80) && DebugOptionTest(8)) return;
    if ((c->flags2 & 0x60) != 0x60) {
        if (c->flags & CREATURE_VEHICLE_FORM) CreatureVehicleFormStep(c);
        else CreatureRobotFormStep(c);
    }
    c->body.material.SetFriction(MATERIAL_DEFAULT_FRICTION);
    // The wall climb, unless a jump is past its launch or a point draws the
    // creature along.
    const bool attracted = std::fabs(c->attractPoint.x) > 0.001f || std::fabs(c->attractPoint.y) > 0.001f ||
                           std::fabs(c->attractPoint.z) > 0.001f;
    if (!(c->stateNumber == STATE_JUMP && c->loco.jumpPhase >= 3) && !attracted) CreatureClimbStep(c);
    CreatureKnockBackLanding(c);
    CreatureUpdateDelayedImpulse(c);
    CreatureScrapeStep(c);
    CreaturePushBodies(c);
    CreatureUpdateDig(c);
    CreatureUpdateTilt(c);
    if (CreatureGetEnergy(c) <= 1.0f) CreatureClearIds(c);
    c->ageTime += GameFrameTime;
    if (AiActive(c)) {
        if (g_creatManUpdateDone) {
            g_creatManUpdateDone = 0;
            if (c->flags3 & CREATURE_PAD_CONTROL) c->aiBody.flags2 |= 0x80;
            else c->aiBody.flags2 &= ~0x80u;
        }
        CreatureMarkCounted(c);
        // The animations move on with the creature: the slot its states
        // asked for starts, and the playback advances by the frame.
        if (c->flags2 & CREATURE_COUNTED) CreatureAnimUpdate(c);
        CreatureMoveStep(c);
        CreatureFootEffects(c);
        CreatureStuckDrain(c);
    }
    if (!(c->flags & CREATURE_VEHICLE_FORM) && g_creatureUpdate.weaponUpdate) g_creatureUpdate.weaponUpdate(c);
}

void CreatureSwitchToVehicle(Creature* c) {
    if (!(c->flags & CREATURE_HAS_VEHICLE_FORM)) return;
    if (g_currentLevel && (g_currentLevel->levelFlags & 0x4)) return;
    if (!c->vehicleForm1) return;
    // The vehicle takes the robot's place facing the robot's way (its +Z
    // row is the robot's forward); a creature already driving keeps the
    // place of the vehicle it drives.
    VuMtx m = c->body.matrix;
    for (int i : {0, 1, 2, 8, 9, 10}) m.m[i] = -m.m[i];
    const bool driving = (c->flags & CREATURE_VEHICLE_FORM) && CreatureVehicleActive(c);
    if (driving) m = CreatureGetMatrix(c);
    // The robot of a creature already driving stays out of the world: the
    // form step would take it for a robot just changed and launch the
    // vehicle forward, also one a reset has just set down at rest.
    const u32 robotGone = driving && !(c->flags & kRobotInWorld) ? kRobotInWorld : 0u;
    if (c == g_gameState.player && g_shellHud.showSpeedometer) g_shellHud.showSpeedometer(1, 0);
    // The first form: the one the creature reports from now on. A creature
    // driving its second form puts that one away: the first takes its place.
    VehicleForm* driven = driving ? CreatureGetVehicleForm(c) : nullptr;
    c->vehicleFormSelector = 0;
    VehicleForm* f = CreatureGetVehicleForm(c);
    if (driven && driven != f) driven->SetActive(false, c);
    CreatureSetState(c, 14, nullptr);
    f->SetActive(true, c);
    CreatureTeleport(c, m, 1, 0);
    c->flags |= kVehicleModeBits;
    c->flags &= ~robotGone;
    CreatureUpdateGroundStatus(c);
}

void CreatureSwitchToRobot(Creature* c) {
    if (c == g_gameState.player && g_shellHud.showSpeedometer) g_shellHud.showSpeedometer(0, 0);
    CreatureSetState(c, CREATURE_STATE_IDLE, nullptr);
    if (VehicleForm* f = CreatureGetVehicleForm(c)) f->SetActive(false, c);
    c->flags &= ~kVehicleModeBits;
}

void CreaturePlaceInForm(Creature* c, const VuMtx& m, u8 inVehicle, u8 drop) {
    if (c->stateNumber == CREATURE_STATE_CLIMB) CreatureSetState(c, CREATURE_STATE_IDLE, nullptr);
    if (inVehicle && (c->flags & CREATURE_HAS_VEHICLE_FORM)) CreatureSwitchToVehicle(c);
    else if (c->flags & CREATURE_VEHICLE_FORM) CreatureSwitchToRobot(c);
    CreatureTeleport(c, m, drop, 0);
}

// ------------------------------------------------------------ spline run

SplineFollower* CreatureFollowSplineNew(f32 seconds, const char* splineName) {
    auto* f = static_cast<SplineFollower*>(LevelHeapAlloc(sizeof(SplineFollower), true));
    if (!f) return nullptr;
    CreatureFollowSpline(f, splineName);
    f->timeLeft = seconds;
    return f;
}

void CreatureClearAi(Creature* c) {
    // Cleared as a fresh AI character is: it still reads its creature
    // through its body, and its "none" bytes say none.
    aiCharacterInit(&c->ai, &c->aiBody);
    c->ai.moveFlags |= AI_MOVE_NEEDS_LOS;
    c->ai.trackFlags |= AI_TRACK_ALL_PATHS | AI_TRACK_EXITS;
}

SplineFollower* CreatureFollowSpline(SplineFollower* follower, const char* splineName) {
    if (g_splineFollower) CreatureFollowSplineStop(g_splineFollower);
    Creature* p = g_gameState.player;
    if (p) {
        CreatureClearAi(p);
        if (AiLevel* level = CreatureAiLevel())
            if (AiScript* s = aiFindScript(level, "FollowSplineCre", 0, 1, 1))
                aiSetScript(level, nullptr, &p->ai, nullptr, nullptr, "FollowSpline", 0, s, nullptr);
        p->flags3 &= ~CREATURE_PAD_CONTROL;
        p->flags2 &= ~CREATURE_BEHAVIOUR_PLAYER;
        p->aiBody.flags2 &= ~0x80u;
        p->aiSpline = const_cast<SpecialEntry*>(splineName ? LevelFindSpecialEntry(splineName) : nullptr);
        p->splineSpeeds[0] = p->splineSpeeds[1] = 80.0f;
        p->splineSpeeds[2] = 50.0f;
    }
    g_splineFollower = follower;
    return follower;
}

void CreatureFollowSplineStop(SplineFollower* follower) {
    if (follower && follower == g_splineFollower) g_splineFollower = nullptr;
    Creature* p = g_gameState.player;
    if (!p) return;
    CreatureClearAi(p);
    p->flags3 |= CREATURE_PAD_CONTROL;
    p->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
    p->aiBody.flags2 |= 0x80u;
    p->splineIndex = CREATURE_SPLINE_POINT_NONE;
    // Its vehicle leaves the scripted drive for the pad's.
    if (CreatureGetVehicleForm(p)) VehicleForm::TakePlayerControl(p);
}
