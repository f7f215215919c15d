// The reaction, held and dying states (statereact.h).
#include "game/creatures/states/statereact.h"

#include <algorithm>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/base/creaturepfx.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxtrig.h"

// Indexed by side 0 or 1. Die's entry counts here the creatures that aren't the player's; other
// sides aren't counted.
s32 g_creatureSideKills[2] = {0, 0};

namespace {

// These animation slots double as the phases of FlyBack: reactionAnim holds one, and Update
// switches on it.
constexpr s32 kRecoil1 = 33, kRecoil2 = 36, kVeryHard = 39, kHitWall = 42;
constexpr s32 kInAir = 111, kHitFloor = 112, kFlyDie = 113, kRecover = 114, kIntoRecover = 115, kGetUp = 116,
              kPlayerLand = 117, kNone = 151;
constexpr u32 kCameraTurned = 0x2;
constexpr u32 kEarlyRecovery = 0x4;
constexpr u32 kReacting = 0x80;        // flags3
constexpr u32 kRecovering = 0x40000;   // flags2
constexpr u32 kWallProbe = 0x80000000;  // flags
constexpr u32 kDiedFlyingBack = 0x10;  // requestFlags
constexpr u32 kHoldOffDeath = 0x800000;   // moveModeFlags
constexpr u32 kDeathHeldOff = 0x1000000;  // moveModeFlags
constexpr s32 kSideKillAward = 200;

// Without a definition all values read as zero: the fly-back force is then 0 and the wall probe's
// frame window, above 2 and below 0, is empty.
const CharacterDef& Def(const Creature* c) {
    static const CharacterDef kNoDef = {};
    return c->characterDef ? *c->characterDef : kNoDef;
}

bool Landed(const Creature* c) { return !CreatureIsAirborne(c); }
f32 Speed(const Creature* c) {
    const VuVec v = CreatureGetVelocity(c);
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Heading 0 faces -Z: for a target straight along -Z the arguments are 0 and a positive number,
// which gives 0.
u16 YawTo(const VuVec& from, const VuVec& to) { return (u16)VxAngAtan2(-(to.x - from.x), -(to.z - from.z)); }

bool Heavy(s32 slot) { return slot == kVeryHard || slot == kHitWall || (slot >= kInAir && slot <= kPlayerLand); }

// Falls off a wall and stands on the ground again: as Move's entry does.
void LetGo(Creature* c) {
    if (c->flags & CREATURE_CLIMBING) CreatureLetGoOfWall(c);
}

// Without the fade hook the screen counts as not fading, so a death isn't held up.
bool ScreenFading() {
    if (!g_shellHud.fadeState) return false;
    ShellFadeState f{};
    g_shellHud.fadeState(&f);
    return f.direction != 0 || f.hold;
}

}  // namespace

bool StateMarkedDead(const Creature* c) { return (c->flags2 & 0x400) != 0; }

// ---- FlyBack ------------------------------------------------------------------------------

CreatureStateFlyBack::CreatureStateFlyBack(s32 reaction) {
    // airTimer keeps the landing test off for the first 0.35 s, and FLT_MAX in getUpHeading means
    // that no heading has been chosen.
    flyFlags &= ~0x3u;
    reactionAnim = reaction;
    airTimer = 0.35f;
    recoverTimer = 0.0f;
    comboWindow = 0.0f;
    comboDamage = 0.0f;
    getUpHeading = FLT_MAX;
}

// Changes phase and animation together, so that Update's StatePlaying test waits for the new
// phase's own animation.
void CreatureStateFlyBack::Force(Creature* c, s32 slot) {
    reactionAnim = slot;
    StateForceAnim(c, slot);
}

// Sets up the reaction in a fixed order: settle which one plays, drop any load, turn to the
// hitter, start the animation, then launch the body if it is a flight.
void CreatureStateFlyBack::Enter(Creature* c) {
    LetGo(c);
    c->flags3 |= kReacting;
    flyFlags &= ~kEarlyRecovery;
    // Comes before the kNone test, so this kind recoils even when no reaction was asked for.
    if (c->characterKind == KIND_HACKMAW) reactionAnim = kRecoil2;
    if (reactionAnim == kNone) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    // The window in which further hits add up, or for kRecover the time spent lying down.
    if (reactionAnim == kRecoil1) comboWindow = 0.15f;
    else if (reactionAnim == kRecoil2) comboWindow = 0.1f;
    else if (reactionAnim == kRecover) recoverTimer = 4.0f;
    if (c->heldBody) {
        // The load loses its energy before the drop, while heldBody still leads to it.
        if (PhysObj* o = PhysBodyOwner(c->heldBody)) {
            if (!(o->flags1 & PHYSOBJ_F1_CANNOT_DIE)) o->SetEnergy(0.0f);
        }
        if (g_creatureStateServices.CreatureDropHeld) g_creatureStateServices.CreatureDropHeld(c);
    }
    const u16 face = YawTo(CreatureBodyOrigin(c), c->hitterPosition);
    c->heading = c->headingTarget = flyHeading = face;
    StateForceAnim(c, reactionAnim);
    const bool flight = reactionAnim == kVeryHard || reactionAnim == kInAir;
    if (StatePlayerCreature(c)) {
        CreatureShakeCamera(c, 1.0f, 1.0f, 0.7f, 0.75f);
        if (flight && g_shellFx.gameCameraRecentre) {
            g_shellFx.gameCameraRecentre((f32)c->heading);
            // Remembered so that Exit turns the camera again only if it was turned here.
            flyFlags |= kCameraTurned;
        }
    }
    if (flight) {
        const CharacterDef& d = Def(c);
        const f32 up = d.flyBackUpForce > 0.0f ? d.flyBackUpForce : 0.5f;
        // Sine and cosine of the heading point backward, away from the hitter: heading 0 faces -Z
        // and gives +Z.
        VuVec dir(VxAngSin((VxAngle)c->heading), up, VxAngCos((VxAngle)c->heading));
        const f32 speed = CreatureSizeKnockBackFactor(c->hitterSizeClass, c->sizeClass) * d.flyBackForce;
        CreatureKnockBack(c, dir, speed, 1);
    }
    if (g_creatureStateServices.CreatureAwardRecoilPoints) g_creatureStateServices.CreatureAwardRecoilPoints(c, reactionAnim);
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_RECOIL);
}

void CreatureStateFlyBack::Exit(Creature* c) {
    c->flags2 &= ~kRecovering;
    c->flags3 &= ~kReacting;
    StateRestoreMask(c);
    if ((flyFlags & kCameraTurned) && StatePlayerCreature(c) && g_shellFx.gameCameraRecentre)
        g_shellFx.gameCameraRecentre((f32)(u16)(c->heading + 0x8000));
    c->flags &= ~kWallProbe;
}

// Block is the one way out offered here, and only from a light reaction late in its animation or
// with a block hold time of 0 or more. The other exits are in Update and InAir.
void CreatureStateFlyBack::CheckTransitions(Creature* c) {
    if (comboWindow > 0.0f) comboWindow -= StateFrameTime();
    c->flags4 |= 0x40;
    c->lastHitClock = CreatureGameClock();
    if (Heavy(reactionAnim)) c->flags4 |= 0x80;
    const bool light = !(c->flags4 & 0x80);
    if (light && StateHas(c, ABILITY_BLOCK) && (c->inputRequests & REQUEST_BLOCK) &&
        (StateProgress(c) > 0.8f || c->blockHoldTime >= 0.0f))
        CreatureSetState(c, STATE_BLOCK, nullptr);
}

// Damage counts toward the stronger recoil only while the window is open.
void CreatureStateFlyBack::OnHit(Creature* c, s32, s32) {
    if (comboWindow > 0.0f) comboDamage += c->lastDamage;
}

s32 CreatureStateFlyBack::HitResponse(Creature* c, s32 kind) {
    if (reactionAnim == kRecoil1 && comboWindow > 0.0f) {
        // Two hits of 35 inside the 0.15 s window make 70, over 60, so a second one of kind 3 or 4
        // turns the first recoil into the second.
        if (comboDamage > 60.0f && (kind == 3 || kind == 4)) Force(c, kRecoil2);
        return 3;
    }
    if (reactionAnim == kRecoil2 && comboWindow > 0.0f) return 3;
    if ((reactionAnim == kRecoil1 || reactionAnim == kRecoil2) && StatePlaying(c, reactionAnim)) return 1;
    if (reactionAnim == kRecover || reactionAnim == kIntoRecover) {
        if (!StatePlayerCreature(c)) {
            // A hit on a robot lying down makes Update skip the rest of its wait, or of its way
            // into the lying pose, and start getting up.
            flyFlags |= kEarlyRecovery;
            Creature* p = g_gameState.player;
            if (p && (kind == 3 || kind == 4)) {
                const VuVec o = CreatureBodyOrigin(c);
                const VuVec d = CreatureGetPosition(p).Sub(o);
                // Compares squares, 56.25 for 7.5 units. Within that range the robot will get up
                // facing the player; otherwise getUpHeading keeps its value.
                if (d.x * d.x + d.y * d.y + d.z * d.z < 7.5f * 7.5f) getUpHeading = (f32)YawTo(o, CreatureGetPosition(p));
            }
        }
        return 0;
    }
    return 0;
}

// Leaves the reaction: the alternate reaction animations go back to their
// standard ones, then Move.
void CreatureStateFlyBack::Leave(Creature* c) {
    if (CharacterDef* d = c->characterDef) {
        // Each slot is followed by its standard and its alternate animation: when slot 33 equals
        // slot 35 it takes slot 34 back. This writes to the CharacterDef, so creatures sharing it
        // are affected too.
        for (s32 slot : {29, kRecoil1, kRecoil2, kVeryHard, kHitWall}) {
            if (d->animSlots[slot + 2] != CHARACTER_SLOT_NONE && d->animSlots[slot] == d->animSlots[slot + 2] &&
                d->animSlots[slot + 1] != CHARACTER_SLOT_NONE)
                d->animSlots[slot] = d->animSlots[slot + 1];
        }
    }
    CreatureSetState(c, STATE_MOVE, nullptr);
}

// Casts level from 3 units above the origin along the backward direction of the heading. The ray
// is 2 units long but a hit counts only within 0.2; normal is written only on true.
bool CreatureStateFlyBack::WallAhead(Creature* c, u16 heading, VuVec* normal) {
    const VuVec o = CreatureBodyOrigin(c).Add(VuVec(0.0f, 3.0f, 0.0f));
    const VuVec dir(VxAngSin((VxAngle)heading), 0.0f, VxAngCos((VxAngle)heading));
    RigoRayHit hit{};
    if (!StateRayCast(c, o, dir, 2.0f, &hit) || hit.distance > 0.2f) return false;
    *normal = hit.normal;
    return true;
}

// Decides how a flight ends. Ground and speed come first, then death in the air, then the wall; a
// Force or state change ends the check for this frame, apart from the last test.
void CreatureStateFlyBack::InAir(Creature* c) {
    const CharacterDef& d = Def(c);
    const f32 energy = CreatureGetEnergy(c);
    // At launch the body is still on or near the ground, so landing and low speed mean nothing
    // until the timer has run out.
    if (airTimer <= 0.0f) {
        if (!StatePlayerCreature(c) && energy <= 1.0f && StateMarkedDead(c)) {
            Force(c, kHitFloor);
            return;
        }
        if (Landed(c)) {
            // Only a player with more than 1 energy left and the landing animation comes down on
            // its feet.
            const bool feet = StatePlayerCreature(c) && StateHasAnim(c, kPlayerLand) && energy > 1.0f;
            Force(c, feet ? kPlayerLand : kHitFloor);
            return;
        }
        if (Speed(c) < 1.0f) {
            Force(c, kRecover);
            return;
        }
    }
    if ((c->characterKind == 24 || c->characterKind == 25) && energy <= 1.0f) {
        Force(c, kFlyDie);
        return;
    }
    if (StateHasAnim(c, kHitWall)) {
        c->flags |= kWallProbe;
        // Without an animation instance the frame is 0, which fails the window below and skips the
        // ray.
        const f32 frame = c->animInstance ? c->animInstance->current.frame : 0.0f;
        VuVec n;
        if (frame > 2.0f && frame < d.recoilHitWallEndFrame && WallAhead(c, flyHeading, &n)) {
            // Taken before flyHeading is overwritten below, as the impact angle needs the old
            // direction.
            const VuVec flight(VxAngSin((VxAngle)flyHeading), 0.0f, VxAngCos((VxAngle)flyHeading));
            c->heading = c->headingTarget = flyHeading = (u16)VxAngAtan2(n.x, n.z);
            // The dot product is -1 for a head-on impact. Below -0.875, within about 29 degrees of
            // it, the wall animation plays; a 45 degree impact gives -0.71 and goes to kRecover.
            Force(c, flight.x * n.x + flight.z * n.z < -0.875f ? kHitWall : kRecover);
            CreatureShakeCamera(c, 1.0f, 1.0f, 0.7f, 0.75f);
            return;
        }
    }
    if (StateMarkedDead(c) && CreatureGetVelocity(c).y < -1.0f) CreatureSetState(c, STATE_FALL, nullptr);
}

// Advances the current phase. Nothing is judged until the requested animation really plays, since
// progress would otherwise belong to the one before it.
void CreatureStateFlyBack::Update(Creature* c) {
    const CharacterDef& d = Def(c);
    const f32 threshold = StateThreshold(c, 1.0f);
    const f32 dt = StateFrameTime();
    c->heading = c->headingTarget = flyHeading;
    if (reactionAnim == kFlyDie && g_creatureStateServices.CreatureDeathVfx) g_creatureStateServices.CreatureDeathVfx(c);
    StateRequestAnim(c, reactionAnim);
    if (StatePlaying(c, reactionAnim)) {
        const f32 p = StateProgress(c);
        const bool player = StatePlayerCreature(c);
        const f32 energy = CreatureGetEnergy(c);
        switch (reactionAnim) {
        case kHitWall: {
            const f32 frame = c->animInstance ? c->animInstance->current.frame : 0.0f;
            if (frame > d.hitWallInterruptFrame || p >= 1.0f) {
                Leave(c);
                return;
            }
            VuVec n;
            if (WallAhead(c, c->heading, &n)) {
                // wallTime measures unbroken time without a wall: a hit resets it, and more than
                // 0.8 s without one ends the reaction in the idle animation.
                wallTime = 0.0f;
            } else if ((wallTime += dt) > 0.8f) {
                StateForceAnim(c, c->loco.idleAnim);
                Leave(c);
                return;
            }
            break;
        }
        case kInAir:
            InAir(c);
            // InAir may have switched to Fall; going on would work on a reaction that is no longer
            // current.
            if (c->currentState != this || c->stateNumber != STATE_FLY_BACK) return;
            break;
        case kHitFloor:
            // A robot out of energy needn't finish the floor animation: being marked dead or
            // nearly at rest is enough to go to Die.
            if (!player && ((energy <= 1.0f && StateMarkedDead(c)) || Speed(c) < 1.0f) && energy <= 1.0f) {
                c->flags2 = (c->flags2 & ~0x20u) | 0x40u;
                CreatureSetState(c, STATE_DIE, nullptr);
                return;
            }
            if (p >= threshold) {
                const bool feet = StateHas(c, ABILITY_FLY_BACK_ON_FEET);
                if (player && energy <= 1.0f) {
                    Force(c, kFlyDie);
                } else if (feet) {
                    Leave(c);
                    return;
                } else {
                    // This wait runs down in kRecover, not during kIntoRecover, so that
                    // animation's length comes on top.
                    recoverTimer = player ? 2.0f : 3.0f;
                    Force(c, StateHas(c, ABILITY_INTO_RECOVER) ? kIntoRecover : kRecover);
                    if (!player) c->flags2 |= kRecovering;
                }
            }
            break;
        case kFlyDie:
            // Tells Die that the death animation is this one, so that it waits for its end instead
            // of requesting its own.
            c->loco.requestFlags |= kDiedFlyingBack;
            // The player's fall plays to its end and needs the energy at 0; others go on as soon
            // as they are marked dead, nearly still or done.
            if (player ? (p >= 1.0f && energy <= 0.0f) : (StateMarkedDead(c) || Speed(c) < 1.0f || p >= 1.0f)) {
                CreatureSetState(c, STATE_DIE, nullptr);
                return;
            }
            break;
        case kRecover:
            // The player doesn't wait: with the timer at 0 the subtraction below can't leave it
            // positive, so getting up starts on this pass.
            if (player) recoverTimer = 0.0f;
            if (!(flyFlags & kEarlyRecovery)) {
                recoverTimer -= dt;
                if (recoverTimer > 0.0f) break;
            }
            Force(c, kGetUp);
            c->flags2 &= ~kRecovering;
            break;
        case kIntoRecover:
            if ((flyFlags & kEarlyRecovery) && !player) {
                Force(c, kGetUp);
                c->flags2 &= ~kRecovering;
            } else if (p >= 1.0f) {
                Force(c, kRecover);
            }
            break;
        case kGetUp:
            // Repeated on each frame of this phase, because the top of Update puts the heading
            // back to flyHeading.
            if (getUpHeading != FLT_MAX) c->heading = c->headingTarget = (u16)(s32)getUpHeading;
            if (p >= 1.0f) {
                Leave(c);
                return;
            }
            break;
        default:  // recoil1, recoil2, very hard, player landing
            if (p >= threshold) {
                Leave(c);
                return;
            }
            break;
        }
    }
    // Runs in whatever phase is current, so the 0.35 s count from the start of the reaction.
    airTimer -= dt;
    if (reactionAnim == kVeryHard && StatePlaying(c, kVeryHard)) {
        c->flags |= kWallProbe;
        const f32 frame = c->animInstance ? c->animInstance->current.frame : 0.0f;
        VuVec n;
        if (frame > 2.0f && frame < d.recoilHitWallEndFrame && WallAhead(c, flyHeading, &n)) {
            const u16 wall = (u16)VxAngAtan2(n.x, n.z);
            const s32 diff = std::abs(StateAngleDiff(wall, flyHeading));
            // 8192 is an eighth of a turn. The wall's yaw must lie within that of the flight line,
            // in either sense; a quarter turn, 16384, is a glancing touch and is ignored.
            if (diff < 8192 || diff >= 24577) {
                c->heading = c->headingTarget = flyHeading = wall;
                Force(c, kHitWall);
                CreatureShakeCamera(c, 1.0f, 1.0f, 0.7f, 0.75f);
            }
        }
    }
}

// ---- Die ----------------------------------------------------------------------------------

void CreatureStateDie::Enter(Creature* c) {
    LetGo(c);
    // Update writes this back on each frame, so the body can't turn while it dies.
    dieHeading = c->heading;
    c->flags |= CREATURE_STATE_LOCK;
    c->flags3 |= kReacting;
    // This kind skips the drop, the kill count and the mission failure; Update ends it on its
    // first pass.
    if (c->characterKind == KIND_ENERGY_DRONE) return;
    c->flags2 = (c->flags2 & ~0x40u) | 0x20u;
    if (c->heldBody && g_creatureStateServices.CreatureDropHeld) g_creatureStateServices.CreatureDropHeld(c);
    if (!StatePlayerCreature(c)) {
        const s32 side = c->characterDef ? c->characterDef->side : -1;
        if (side == 0 || side == 1) {
            // Counts first and compares for equality, so the 200th kill sets the award flag and
            // the 201st doesn't.
            if (++g_creatureSideKills[side] == kSideKillAward) AwardFlagSet(side == 0 ? 19 : 20);
        }
    } else {
        HudShowMissionFailed(0, true);
    }
}

// Ends the death once. While it is held off, bit 0x1 stays clear, so Update calls again on later
// frames until it goes through.
void CreatureStateDie::Complete(Creature* c) {
    if (dieFlags & 0x1u) return;
    if ((c->moveModeFlags & kHoldOffDeath) || ScreenFading()) {
        c->moveModeFlags |= kDeathHeldOff;
        return;
    }
    dieFlags |= 0x1u;
    if (g_creatureStateServices.CreatureKillNow) g_creatureStateServices.CreatureKillNow(c);
    else c->flags2 |= 0x400;
}

void CreatureStateDie::Update(Creature* c) {
    c->heading = c->headingTarget = dieHeading;
    if (c->characterKind == KIND_ENERGY_DRONE) {
        // Its end comes once: the effect, the pickups and the points.
        if (dieFlags & 0x1u) return;
        dieFlags |= 0x1u;
        if (c->characterDef) {
            const VuVec p = CreatureGetPosition(c);
            const VxVec at = {p.x, p.y, p.z};
            VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), c->characterDef->deathVfx,
                           &at);
        }
        CreatureDropPickups(c);
        if (StatePlayerCreature(c)) c->body.physObj.SetEnergy(0.0f);
        if (g_creatureStateServices.CreatureAwardRecoilPoints) g_creatureStateServices.CreatureAwardRecoilPoints(c, 29);
        c->flags2 |= 0x400;
        return;
    }
    // Held at 0.5 on each frame of the death; FLT_MAX is left alone.
    if (c->dormantTime != FLT_MAX) c->dormantTime = 0.5f;
    // The fly-back death animation is already playing, so its progress is awaited and none is
    // requested.
    if ((c->loco.requestFlags & kDiedFlyingBack) && c->characterKind != KIND_QUILLAX) {
        if (StateProgress(c) >= 1.0f) Complete(c);
        return;
    }
    StateRequestAnim(c, deathAnim);
    if (g_creatureStateServices.CreatureDeathVfx) g_creatureStateServices.CreatureDeathVfx(c);
    if (StatePlaying(c, deathAnim) && StateProgress(c) >= 1.0f) Complete(c);
}

// ---- Electrocuted -------------------------------------------------------------------------

void CreatureStateElectrocuted::Exit(Creature* c) {
    c->flags2 &= ~kRecovering;
    c->flags3 &= ~kReacting;
    StateRestoreMask(c);
    c->captor = nullptr;
}

// Turns the victim step by step to the opposite of its captor's heading: 0x2000 there means 0xa000
// here. Without a captor nothing moves.
void CreatureStateElectrocuted::Update(Creature* c) {
    Creature* e = c->captor;
    if (!e) return;
    s16 h = (s16)c->heading;
    SeekAngle(&h, (s16)(u16)(e->heading + 0x8000), SEEK_0_1);
    c->heading = c->headingTarget = (u16)h;
    // Kept up to date because a following FlyBack faces this point and is thrown away from it.
    c->hitterPosition = CreatureGetPosition(e);
}

// ---- PickedUp -----------------------------------------------------------------------------

void CreatureStatePickedUp::Enter(Creature* c) {
    phase = 0;
    flightTime = 0.0f;
    c->flags3 |= kReacting;
}

void CreatureStatePickedUp::Exit(Creature* c) {
    c->captor = nullptr;
    StateRestoreMask(c);
    c->flags3 &= ~kReacting;
}

// Follows the holder through phases: 0 being lifted, 1 carried, 2 and 3 thrown, 4 and 5 landing
// and leaving, 6 to 8 let go, falling and getting up. The holder's animations, state and carrying
// flag drive the changes up to the release.
void CreatureStatePickedUp::Update(Creature* c) {
    Creature* holder = c->captor;
    const u16 h = holder ? holder->heading : c->heading;
    const f32 dt = StateFrameTime();
    const s32 kind = c->characterKind;
    if (kind == 3 || kind == 4 || kind == 11 || (kind >= 28 && kind <= 31))
        c->specialState.lastHitTime = CreatureGameClock();
    if (kind == 7 || kind == 8) c->specialState.breakEnergy = CreatureGameClock();
    // A lost holder, or one knocked back, frees the robot at once. After a throw the captor is
    // null on purpose, and released keeps this test from cutting the flight short.
    if (!released && (!holder || holder->stateNumber == STATE_FLY_BACK)) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    const auto holderPlays = [&](s32 slot) { return holder && StatePlaying(holder, slot); };
    switch (phase) {
    case 0: {
        StateRequestAnim(c, 87);
        s16 f = (s16)faceHeading;
        // Seeks gradually during the lift, while phase 1 sets the angle outright. Subtracting or
        // adding 0x8000 gives the same 16-bit heading.
        SeekAngle(&f, (s16)(u16)(h - 0x8000), SEEK_0_1);
        faceHeading = (u16)f;
        if (!holderPlays(48) && !holderPlays(49) && !holderPlays(47)) phase = 1;
        break;
    }
    case 1:
        faceHeading = (u16)(h + 0x8000);
        if (holderPlays(52)) {
            phase = 2;
            StateRequestAnim(c, 88);
            break;
        }
        if (holderPlays(53) || (holder && holder->stateNumber != STATE_MOVE && holder->stateNumber != STATE_PICKUP)) phase = 6;
        StateRequestAnim(c, 87);
        break;
    case 2:
    case 3:
        // Both hold bits set on the holder mean that the load is in its hands after all, so the
        // robot goes back to being carried.
        if (holder && (holder->flags3 & 0x18000000u) == 0x18000000u) {
            phase = 1;
            StateForceAnim(c, 87);
            break;
        }
        StateRequestAnim(c, 88);
        if (phase == 2) {
            if (StatePlaying(c, 88)) {
                phase = 3;
                // The flight is timed from when its animation really plays, not from the request.
                flightTime = 0.0f;
            }
            break;
        }
        // The tie to the holder lasts for the first quarter second of the flight; the flag is set
        // along with clearing the captor, or the next update would leave for Move.
        if (flightTime > 0.25f) {
            c->captor = nullptr;
            released = 1;
        }
        flightTime += dt;
        // Ground contact in the first half second is ignored. Moving to phase 4 makes the hit, the
        // points and the effects happen once.
        if (flightTime > 0.5f && !CreatureIsAirborne(c)) {
            landed = 1;
            if (g_creatureStateServices.CreatureThrownLandingHit) g_creatureStateServices.CreatureThrownLandingHit(c, 5.0f);
            g_gameState.AwardPoints(0, 250.0f, 1);
            StateRequestAnim(c, 89);
            // It lands hard: a scorch where it struck and the heavy dust.
            const VuVec at = CreatureBodyOrigin(c);
            if (g_creatureWorld.addScorchMark) g_creatureWorld.addScorchMark(&at, (u16)c->heading, 3.0f, c->fallSpeed);
            CreaturePfxLanding(1, &at);
            phase = 4;
        }
        break;
    case 4:
        StateRequestAnim(c, 89);
        if (StatePlaying(c, 89) && StateProgress(c) >= 1.0f) phase = 5;
        break;
    case 5:
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    case 6:
        StateRequestAnim(c, 87);
        // Stays in the carried pose until the holder has really let go.
        if (!holder || !holder->carrying) {
            StateRequestAnim(c, 90);
            if (StatePlaying(c, 90)) phase = 7;
        }
        break;
    case 7: {
        StateRequestAnim(c, 90);
        const VuVec v = CreatureGetVelocity(c);
        // The squared speed is compared, so 0.1 means about 0.32 units per second; this also ends
        // a fall that comes to rest without touching ground.
        if (!CreatureIsAirborne(c) || v.x * v.x + v.y * v.y + v.z * v.z < 0.1f) phase = 8;
        break;
    }
    case 8:
        StateRequestAnim(c, 91);
        if (StatePlaying(c, 91) && StateProgress(c) >= 1.0f) {
            CreatureSetState(c, STATE_MOVE, nullptr);
            return;
        }
        break;
    default:
        break;
    }
    // From phase 2 on faceHeading is no longer changed, so a thrown or dropped robot keeps the
    // heading it had in the hands.
    c->heading = c->headingTarget = faceHeading;
}
