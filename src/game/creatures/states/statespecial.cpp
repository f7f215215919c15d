// The special move states (statespecial.h).
#include "game/creatures/states/statespecial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/weapondef.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/helpmanager.h"
#include "game/world/managers/projectileman.h"
#include "game/world/records/explosionnames.h"
#include "gameapi/particle/vxparticleemit.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr s32 kSpinStart = 133, kSpinIdle = 134, kSpinWalk = 135;
constexpr s32 kChargeIdle = 136, kChargeRun = 137;
constexpr s32 kSonicCharge = 138, kSonicRelease = 139, kSonicRecover = 140;
constexpr s32 kFlame = 144, kWeaponsUp = 148, kWeaponsFire = 149, kWeaponsDown = 150;
constexpr s32 kTurnLeft = 6, kTurnRight = 7;
// Set while the flame special runs and cleared on its exit. The electrocution tests check the same
// bit, so it is shared between specials and must not be left set.
constexpr u32 kSpecialRuns = 0x8000;  // flags3
constexpr u32 kBlockHintDone = 0x100000;  // GameState flags
constexpr int kChargeEffect = 23;  // ChargeWx
constexpr u32 kStrafeMoveSound = 153;
constexpr u32 kHoldAtEnd = CB_PLAYBACK_HOLD_AT_END;

// Gives null when the service is not installed, so callers check the result before they read
// rounds or timers.
WeaponDef* Weapon(Creature* c, s32 slot) {
    return g_creatureStateServices.creatureWeapon ? g_creatureStateServices.creatureWeapon(c, slot) : nullptr;
}

int Fire(Creature* c, s32 slot, s32 noTarget) {
    return g_creatureStateServices.CreatureFireByAnimation
               ? g_creatureStateServices.CreatureFireByAnimation(c, slot, noTarget, 1, 1.0f)
               : 0;
}

void PlayAt(Creature* c, const char* name) {
    const VuVec p = CreatureGetPosition(c);
    const f32 at[3] = {p.x, p.y, p.z};
    AudioPlayByName(name, at, 1.0f, 1.0f);
}

void FlameSounds(Creature* c) {
    PlayAt(c, "fire_md");
    PlayAt(c, "veh_draxmoor_jet_afterburn_lp");
}

void SwipeSound(Creature* c) { PlayAt(c, "mov_swipe_sma"); }

void UpdateAimPoint(Creature* c) {
    if (g_creatureStateServices.CreatureUpdateAimPoint) g_creatureStateServices.CreatureUpdateAimPoint(c);
}

// Normalizes on the ground plane: y is dropped, and a vector without horizontal length gives zero
// instead of a division by zero.
VuVec Unit(const VuVec& v) {
    const f32 len = std::sqrt(v.x * v.x + v.z * v.z);
    return len > 0.0f ? VuVec(v.x / len, 0.0f, v.z / len) : VuVec(0.0f, 0.0f, 0.0f);
}

// Heading of a direction in 65536 units to the turn, with 0 along negative z: (0, 0, -1) gives 0
// and (0, 0, 1) gives 0x8000. The cast wraps negative angles into the u16 range.
s32 Yaw(const VuVec& d) { return (u16)VxAngAtan2(-d.x, -d.z); }

// When the service is absent or has no point to offer, the answer is a point 10 units ahead along
// the heading, so callers have a direction to face without a target.
VuVec LookPoint(Creature* c) {
    VuVec p;
    if (g_creatureStateServices.CreatureLookPoint && g_creatureStateServices.CreatureLookPoint(c, &p)) return p;
    return CreatureBodyOrigin(c).Add(CreatureHeadingDirection(c->heading).Scale(10.0f));
}

bool ModeIs(const Creature* c, u32 mode) { return c->specialState.mode == mode; }

}  // namespace

// The first arm's weapon decides for both: with no round left or its fireTimer still running,
// neither arm fires. With countOnlyFired a shot is booked on its weapon only if Fire reported one;
// otherwise it is booked regardless.
void StateFireBothArms(Creature* c, bool countOnlyFired) {
    WeaponDef* first = Weapon(c, 0);
    if (!first || first->Rounds() < 1 || first->fireTimer > 0.0f) return;
    for (s32 slot = 0; slot < 2; ++slot) {
        WeaponDef* w = Weapon(c, slot);
        const int fired = Fire(c, slot, 1);
        if (w && (fired || !countOnlyFired)) WeaponOnFired(w, 1);
    }
}

// ---- SpinHook -----------------------------------------------------------------------------

CreatureStateSpinHook::CreatureStateSpinHook() {
    // Bits of spinFlags: 0x1 first update still to come, 0x2 start animation done, 0x4 stop and go
    // near the player, 0x8 stand still. A new state has just 0x1 of these set.
    spinFlags = (spinFlags & ~0xeu) | 0x1u;
    nearTimer = 0.0f;
    run.graceTimer = 0.0f;
    run.lastStick = VuVec(0.0f, 0.0f, 0.0f);
}

void CreatureStateSpinHook::Enter(Creature* c) {
    CreatureLocomotion& l = c->loco;
    l.walkAnim = l.runAnim = kSpinWalk;
    l.idleAnim = kSpinIdle;
    l.walkSpeed = c->characterDef ? c->characterDef->specialFlailSpeed : 0.0f;
    l.runSpeed = 0.0f;
    c->allowedTransitions &= ~(c->transitionMaskSource & TRANS_BLOCK);
    // Chooses how the creature behaves near the player in Update: a Sentrax, or another kind below
    // 99% energy, alternates between standing and walking, while the rest simply stop when close.
    if (c->characterKind == KIND_SENTRAX || CreatureGetEnergyFraction(c) < 0.99f) spinFlags |= 0x4;
}

void CreatureStateSpinHook::CheckTransitions(Creature* c) {
    // The boss changes specials through specialState.mode, and here mode 1 keeps the spin alive.
    // Other kinds are not ended by this check.
    if (c->characterKind == KIND_DRAXMOOR && !ModeIs(c, 1)) CreatureSetState(c, STATE_MOVE, nullptr);
}

void CreatureStateSpinHook::Update(Creature* c) {
    CreatureLocomotion& l = c->loco;
    const s32 throwSound = AudioFindSound("Throw_Sma");
    if (throwSound >= 0) AudioVisitSound(throwSound, AudioRequestSound);
    if (spinFlags & 0x1) StateRequestAnim(c, kSpinStart);
    // A creature without the start animation counts as having finished it, as it would otherwise
    // wait here for good. Once set, 0x2 stays, so the movement below runs from then on.
    if (!StateHasAnim(c, kSpinStart) || (StatePlaying(c, kSpinStart) && StateProgress(c) >= 1.0f)) spinFlags |= 0x2;
    if (spinFlags & 0x2) {
        if (run.graceTimer > 0.0f) run.graceTimer -= StateFrameTime();
        // With 0x8 set the stick reads as zero. The walk then runs on for what is left of the
        // grace time before the creature stands and spins.
        VuVec v = (spinFlags & 0x8) ? VuVec(0.0f, 0.0f, 0.0f) : StateStick(c);
        bool moving = true;
        // The threshold is squared: 0.25 means a stick length of 0.5. Below it the last good
        // direction stays in use until 0.2 seconds have passed, so a short dip of the stick does
        // not break the walk.
        if (v.x * v.x + v.z * v.z < 0.25f) {
            if (run.graceTimer <= 0.0f) {
                StateRequestAnim(c, l.idleAnim);
                moving = false;
            }
            v = run.lastStick;
        } else {
            run.graceTimer = 0.2f;
            run.lastStick = v;
        }
        if (moving) StateRequestAnim(c, l.walkAnim);
        // Hold the animation at its end until the request has taken over.
        if (AnimInstance* in = c->animInstance) {
            const bool requested = StatePlaying(c, c->requestedAnim);
            if (requested) in->current.flags &= ~kHoldAtEnd;
            else in->current.flags |= kHoldAtEnd;
        }
        // The creature moves when the walk is requested and is either really playing or missing
        // from its set. While the walk is still waiting to take over it stands, which keeps it
        // from sliding in another animation.
        const bool walkMissing = c->requestedAnim == l.walkAnim && !StateHasAnim(c, l.walkAnim);
        if (!walkMissing && !(StateHasAnim(c, l.walkAnim) && StatePlaying(c, l.walkAnim) &&
                              c->requestedAnim == l.walkAnim)) {
            StateStand(c);
        } else {
            const s32 diff = std::clamp(StateAngleDiff(Yaw(v), c->headingTarget), -64000, 64000);
            const VuVec dir = CreatureHeadingDirection((u16)(c->headingTarget + diff));
            // Movement and facing get the same vector, so the creature turns into its walk; the
            // strafe state passes two different ones.
            StateMoveRequest(c, dir, dir, l.walkSpeed);
        }
    }
    if (Creature* p = g_gameState.player) {
        const VuVec d = CreatureGetPosition(p).Sub(CreatureGetPosition(c));
        // The gap is measured between the surfaces, not the centres, and overlapping bodies count
        // as 0. Squared, the limits below are 30 units (900) and 20 units (400).
        const f32 gap = std::max(d.Length() - CreatureGetRadius(p) - CreatureGetRadius(c), 0.0f);
        const f32 gap2 = gap * gap;
        if (spinFlags & 0x4) {
            if (gap2 < 900.0f) {
                // Only an exact zero marks the first frame inside the range, and it starts the
                // cycle with the standing half. The flag takes effect at the next update, since
                // the stick was read above.
                if (nearTimer == 0.0f) spinFlags |= 0x8;
                nearTimer += StateFrameTime();
                if (nearTimer >= 3.0f) {
                    // Restarts the three seconds with a tiny value instead of zero. After the
                    // first toggle has cleared 0x8, a zero here would pass for a new approach and
                    // set the bit again on the next frame, so the walking half would not come.
                    nearTimer = 1.1920929e-07f;
                    spinFlags ^= 0x8;
                }
            } else {
                nearTimer = 0.0f;
                spinFlags &= ~0x8u;
            }
        } else if (gap2 < 400.0f) {
            spinFlags |= 0x8;
        } else {
            spinFlags &= ~0x8u;
        }
    }
    spinFlags &= ~0x1u;
}

// ---- SpecialFlame -------------------------------------------------------------------------

void CreatureStateSpecialFlame::Enter(Creature* c) {
    StateRequestAnim(c, kFlame);
    c->flags3 |= kSpecialRuns;
}

void CreatureStateSpecialFlame::Exit(Creature* c) {
    c->flags3 &= ~kSpecialRuns;
    c->flags2 &= ~CREATURE_STRAFE_MODE;
    c->strafeLockTime = 0.1f;
    StateRestoreMask(c);
}

// The state lives on the held button: released while the flame animation is under way, or before
// it has taken over, it returns to MOVE. The sounds are requested again on each check while the
// animation plays.
void CreatureStateSpecialFlame::CheckTransitions(Creature* c) {
    const bool held = (c->inputRequests & REQUEST_SPECIAL) != 0;
    if (StatePlaying(c, kFlame)) {
        FlameSounds(c);
        if (StateHasAnim(c, kFlame) && StateProgress(c) < 1.0f && !held) CreatureSetState(c, STATE_MOVE, nullptr);
        else if (!StateHasAnim(c, kFlame) && !held) CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    if (!held) CreatureSetState(c, STATE_MOVE, nullptr);
}

void CreatureStateSpecialFlame::Update(Creature* c) {
    c->flags2 |= CREATURE_STRAFE_MODE;
    StateFireBothArms(c, true);
    UpdateAimPoint(c);
    if (Creature* p = g_gameState.player) {
        VuVec u = CreatureGetPosition(p).Sub(CreatureGetPosition(c));
        const f32 len = u.Length();
        if (len > 0.0f) u.ScaleAssign(1.0f / len);
        // The height of the unit vector is scaled to degrees, clamped to 45 either way and turned
        // into angle units, 65536 / 360 = 182.04445 per degree. A u.y of 0.25 gives 22.5 degrees
        // or about 4096 units; from 0.5 upward the clamp holds it at 45.
        const f32 pitch = std::clamp(90.0f * u.y, -45.0f, 45.0f) * 182.04445f;
        CreatureSeekAimY(c, (s32)pitch);
        c->flags2 |= CREATURE_NOT_DODGING;
    }
}

// ---- SpecialCharge ------------------------------------------------------------------------

void CreatureStateSpecialCharge::Enter(Creature* c) {
    CreatureLocomotion& l = c->loco;
    l.idleAnim = kChargeIdle;
    l.runAnim = kChargeRun;
    l.walkSpeed = 0.0f;
    // The charge speed travels in runSpeed because Update hands that field to the run helper; the
    // walk speed is zeroed so that no earlier value remains. Without a characterDef the creature
    // charges in place.
    l.runSpeed = c->characterDef ? c->characterDef->specialChargeSpeed : 0.0f;
}

void CreatureStateSpecialCharge::CheckTransitions(Creature* c) {
    c->flags4 |= 0x100;
    if (c->characterKind == KIND_DRAXMOOR && !ModeIs(c, 0)) CreatureSetState(c, STATE_MOVE, nullptr);
}

void CreatureStateSpecialCharge::Update(Creature* c) {
    run.Run(c, c->loco.idleAnim, c->loco.runAnim, c->loco.runSpeed);
}

// ---- ShootLikeAMadMan ---------------------------------------------------------------------

namespace {

constexpr f32 kBossShotLife = 4.0f;
constexpr f32 kBossShotHoming = 2.0f;
constexpr f32 kBossTargetWord = 29205.135f;

// The boss's shots fly four times as long, burst as its own explosion and
// home on the player's body.
void TuneBossShot(Projectile* shot) {
    // EXPLOSION_TYPE_COUNT + 1 means not looked up yet. The name is resolved once and the index
    // kept for later shots.
    static u32 explosion = EXPLOSION_TYPE_COUNT + 1;  // looked up on the first shot
    if (explosion == EXPLOSION_TYPE_COUNT + 1) explosion = ExplosionTypeIndex("EFX_CORVATHBOSS");
    shot->SetLife(shot->life * kBossShotLife);
    if (shot->def) shot->def->explosion = explosion;
    Creature* player = g_gameState.player;
    ProjectileTarget t;
    // Without a target the shot keeps its longer life and its explosion, but it flies unguided and
    // its flame flag is left alone.
    if (!ProjectileCreatureTarget(player ? CreatureGetPhysObj(player) : nullptr, kBossTargetWord, &t)) return;
    shot->SetTarget(&t);
    shot->SetHoming(kBossShotHoming);
    shot->flight &= ~PROJECTILE_FLIGHT_FLAME;
}

}  // namespace

void CreatureStateShootLikeAMadMan::Enter(Creature* c) {
    CreatureLocomotion& l = c->loco;
    l.walkAnim = ANIM_WALK;
    l.runAnim = ANIM_RUN;
    l.idleAnim = ANIM_IDLE;
    l.strafeSpeed = 0.0f;
    l.attackState = 0;
    l.walkSpeed = c->characterDef ? c->characterDef->walkSpeed : 0.0f;
    l.runSpeed = c->characterDef ? c->characterDef->runSpeed : 0.0f;
    // Starts with raising the weapons, not with the waiting phase 0. Bit 0x1 of madFlags asks
    // phase 3 to leave the state, so a value from an earlier run must not survive.
    phase = 1;
    madFlags &= ~0x1u;
}

// Cycles through phases: 1 raises the weapons, 2 fires while a fire button is held, 3 lowers them,
// and 0 runs about until fire is pressed again. A creature of another kind goes straight back to
// MOVE.
void CreatureStateShootLikeAMadMan::Update(Creature* c) {
    if (c->characterKind != KIND_CORVATH) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    const u32 in = c->inputRequests;
    switch (phase) {
    case 0:
        StateRequestAnim(c, ANIM_IDLE);
        if (in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT)) phase = 1;
        else run.Run(c, c->loco.idleAnim, c->loco.runAnim, c->loco.runSpeed);
        // The weapons are already down in this phase, so a change of mode can leave at once; from
        // phase 2 it has to go through the lowering first.
        if (!ModeIs(c, 0)) CreatureSetState(c, STATE_MOVE, nullptr);
        break;
    case 1:
        StateRequestAnim(c, kWeaponsUp);
        // The request may take some frames to come through. Until then the progress would belong
        // to the animation before, and a finished one would skip the raising.
        if (!StatePlaying(c, kWeaponsUp)) break;
        if (c->effectIds[kChargeEffect] >= 0) {
            const VuVec p = CreatureGetPosition(c);
            const VxVec at = {p.x, p.y, p.z};
            VxParticleAddEffectRotated(c->effectIds[kChargeEffect], &at, 60, StateFrameTime(), 0, (s16)c->heading,
                                       nullptr);
        }
        if (StateProgress(c) >= 1.0f) phase = 2;
        break;
    case 2: {
        StateRequestAnim(c, kWeaponsFire);
        const bool left = (in & REQUEST_FIRE_LEFT) != 0, right = (in & REQUEST_FIRE_RIGHT) != 0;
        if (!left && !right) {
            phase = 3;
        } else {
            // Slot 2 stands for both arms at once, 0 for the left and 1 for the right. It names no
            // single weapon, so the booking below is done for one-arm shots only.
            const s32 slot = left && right ? 2 : left ? 0 : 1;
            StateTakeFiredProjectile();  // only this shot's projectile is tuned
            if (g_creatureStateServices.CreatureFireByAnimation &&
                g_creatureStateServices.CreatureFireByAnimation(c, slot, 0, 1, 1.0f)) {
                if (Projectile* shot = StateTakeFiredProjectile()) TuneBossShot(shot);
            }
            if (slot != 2) {
                if (WeaponDef* w = Weapon(c, slot)) WeaponOnFired(w, 1);
            }
        }
        // The mode has moved on, so the weapons are lowered even with fire still held, and 0x1
        // makes phase 3 end in MOVE instead of phase 0.
        if (!ModeIs(c, 0)) {
            phase = 3;
            madFlags |= 0x1;
        }
        break;
    }
    case 3:
        StateRequestAnim(c, kWeaponsDown);
        if (StatePlaying(c, kWeaponsDown) && StateProgress(c) >= 1.0f) {
            if (madFlags & 0x1) {
                CreatureSetState(c, STATE_MOVE, nullptr);
                return;
            }
            phase = 0;
        }
        break;
    default:
        break;
    }
}

// ---- SonicBoom ----------------------------------------------------------------------------

namespace {

void KindSound(Creature* c, const char* name) {
    if (c->characterKind != KIND_WEXBOLT && c->characterKind != KIND_WEXBOLT2) return;
    PlayAt(c, name);
}

// Runs on each frame of the charge. A player seen blocking sets the done bit first, so no window
// is opened on that frame or later while the bit stays set; a player in vehicle form gets no hint.
void BlockHint() {
    Creature* p = g_gameState.player;
    if (!g_helpManager || !p) return;
    if (p->stateNumber == STATE_BLOCK || p->stateNumber == STATE_BLOCK_COUNTER) g_gameState.flags |= kBlockHintDone;
    // The block button's hint window, not a hint request: a request would
    // mark the block as taught and keep its window shut.
    if (!(g_gameState.flags & kBlockHintDone) && !(p->flags & CREATURE_VEHICLE_FORM)) g_helpManager->OpenHintWindow(HINT_BLOCK);
}

}  // namespace

void CreatureStateSonicBoom::Enter(Creature* c) {
    c->loco.walkSpeed = c->characterDef ? c->characterDef->walkSpeed : 0.0f;
    c->loco.runSpeed = 0.0f;
}

void CreatureStateSonicBoom::Exit(Creature* c) {
    c->specialStateFlags2 &= ~0x2u;
    StateRestoreMask(c);
    // The state can be left in the middle of a charge, before phase 5 has released the effect, and
    // the emitter would then outlive it.
    VxParticleReleaseFade(&emitter);
}

// One boom runs through the phases in order: 1 resets, 2 walks until triggered, 3 and 4 charge, 5
// and 6 release the wave, 7 and 8 recover, then back to 1. The odd phases from 3 on request an
// animation and wait until it plays, so that the next phase can trust its progress.
void CreatureStateSonicBoom::Update(Creature* c) {
    const f32 dt = StateFrameTime();
    // Cleared at each update and set again only in phase 8, so the bit is on just while the
    // creature recovers.
    c->specialStateFlags2 &= ~0x2u;
    const s32 effect = c->effectIds[kChargeEffect];
    const VuVec at = CreatureGetPosition(c);
    switch (phase) {
    case 1:
        // Drops the trigger bit 0x1 as well, so a Wexbolt needs a new one for its next boom. Other
        // kinds do not wait for it and spend a single update in phase 2.
        c->specialStateFlags2 &= ~0x3u;
        phase = 2;
        break;
    case 2:
        run.Run(c, c->loco.idleAnim, c->loco.walkAnim, c->loco.walkSpeed);
        if ((c->characterKind != KIND_WEXBOLT && c->characterKind != KIND_WEXBOLT2) || (c->specialStateFlags2 & 0x1))
            phase = 3;
        break;
    case 3:
        boomTimer = 0.0f;
        StateRequestAnim(c, kSonicCharge);
        if (StatePlaying(c, kSonicCharge)) {
            KindSound(c, "wx_shockwave_charge");
            phase = 4;
        }
        // This phase can last several frames while the animation is awaited; the check on the
        // handle keeps a second emitter from being started.
        if (effect >= 0 && emitter == 0xFFFFFFFFu) VxParticleStart(&emitter, effect, at.x, at.y, at.z);
        break;
    case 4:
        if (effect >= 0 && emitter != 0xFFFFFFFFu) {
            VxParticleSetPosition(emitter, at.x, at.y, at.z);
            emitClock += dt;
            if (emitClock >= 1.0f / 60.0f) {
                // Emits 60 particles a second whatever the frame rate. After 0.04 seconds 2.4 are
                // due: 2 are emitted and 0.04 - 2/60, about 0.0067 seconds, stays on the clock for
                // the next frame.
                const s32 n = (s32)(emitClock * 60.0f);
                if (VxParticleEmitter* e = VxParticleEmitterGet(emitter)) VxParticleSetCount(e, n);
                emitClock -= (f32)n / 60.0f;
            }
        }
        BlockHint();
        // An animation that has been replaced counts as finished too, so an interruption cannot
        // leave the state stuck in the charge.
        if (!StatePlaying(c, kSonicCharge) || StateProgress(c) >= 1.0f) phase = 5;
        break;
    case 5:
        VxParticleReleaseFade(&emitter);
        boomTimer = 0.0f;
        boomFlags &= ~0x2u;
        StateRequestAnim(c, kSonicRelease);
        if (StatePlaying(c, kSonicRelease)) {
            KindSound(c, "wx_shockwave_blast");
            phase = 6;
        }
        break;
    case 6: {
        // Phase 5 left the timer at zero, so this holds on the first update of the phase. The wave
        // starts then, and bit 0x2 keeps the end of the animation from starting another.
        const bool first = boomTimer <= 0.0f;
        boomTimer += dt;
        const bool over = !StatePlaying(c, kSonicRelease) || StateProgress(c) >= 1.0f;
        if ((first || over) && !(boomFlags & 0x2)) {
            boomFlags |= 0x2;
            if (g_shellFx.shockWaveStart) g_shellFx.shockWaveStart(&at);
        }
        if (over) phase = 7;
        break;
    }
    case 7:
        boomTimer = 0.0f;
        StateRequestAnim(c, kSonicRecover);
        if (StatePlaying(c, kSonicRecover)) phase = 8;
        break;
    case 8:
        boomTimer += dt;
        c->specialStateFlags2 |= 0x2;
        // Recovery is timed by the clock, one second, and not by the length of its animation.
        if (boomTimer >= 1.0f) phase = 1;
        break;
    default:
        phase = 1;
        break;
    }
}

// ---- DraxmoorFlame ------------------------------------------------------------------------

void CreatureStateDraxmoorFlame::Enter(Creature* c) {
    for (s32 i = 0; i < 2; ++i) {
        WeaponDef* w = Weapon(c, i);
        // The name has to be noted before WeaponFind puts the flame into the same WeaponDef. An
        // arm without a weapon keeps null, and Exit then leaves it alone.
        savedWeapons[i] = w ? w->name : nullptr;
        if (w) WeaponFind(w, "DraxmoorFlame", c);
    }
    releaseTimer = 0.0f;
}

void CreatureStateDraxmoorFlame::Exit(Creature* c) {
    for (s32 i = 0; i < 2; ++i) {
        if (WeaponDef* w = Weapon(c, i)) {
            if (savedWeapons[i]) WeaponFind(w, savedWeapons[i], c);
        }
    }
    StateRestoreMask(c);
}

void CreatureStateDraxmoorFlame::CheckTransitions(Creature* c) {
    if (!ModeIs(c, 2)) CreatureSetState(c, STATE_MOVE, nullptr);
}

void CreatureStateDraxmoorFlame::Update(Creature* c) {
    StateRequestAnim(c, kFlame);
    if (StatePlaying(c, kFlame)) FlameSounds(c);
    StateFireBothArms(c, true);
    UpdateAimPoint(c);
    // The timer counts unbroken release: a gap of 0.1 seconds in the request is forgiven, while
    // more than 0.2 ends the flame.
    if (c->inputRequests & REQUEST_FLAME) releaseTimer = 0.0f;
    else releaseTimer += StateFrameTime();
    if (releaseTimer > 0.2f) CreatureSetState(c, STATE_MOVE, nullptr);
}

// ---- StrafeCharge -------------------------------------------------------------------------

void CreatureStateStrafeCharge::Enter(Creature* c) {
    if (g_creatureStateServices.hudClearTargetIndicator) g_creatureStateServices.hudClearTargetIndicator();
    StateRestoreMask(c);
    c->flags2 |= CREATURE_STRAFE_MODE;
    // Keeps the state for at least half a second unless a block cuts it short; after that, holding
    // fire or a running dodge prolongs it.
    holdTimer = 0.5f;
    SwipeSound(c);
    lastHeading = c->heading;
}

void CreatureStateStrafeCharge::Exit(Creature* c) {
    c->flags2 &= ~CREATURE_STRAFE_MODE;
    StateRestoreMask(c);
    // Update has been steering the target toward the look point. Taking the present heading stops
    // the creature from turning on after it has left.
    c->headingTarget = c->heading;
    c->strafeLockTime = 0.5f;
    SwipeSound(c);
    // Update raises the playback speed to as much as 1.5, which must not carry over into the next
    // state.
    c->animSpeed = 1.0f;
}

void CreatureStateStrafeCharge::CheckTransitions(Creature* c) {
    const u32 in = c->inputRequests;
    // Block comes before targeting and firing, so a frame that asks for both blocks without a
    // shot.
    if (StateHas(c, ABILITY_BLOCK) && (in & REQUEST_BLOCK)) {
        CreatureSetState(c, STATE_BLOCK, nullptr);
        return;
    }
    const CreatureStateServices& s = g_creatureStateServices;
    // Targets are sought for all but a player's creature in vehicle form.
    if (s.targetManagerExists && s.targetManagerExists() && s.CreatureAcquireTarget &&
        (!StatePlayerCreature(c) || !(c->flags & CREATURE_VEHICLE_FORM)))
        s.CreatureAcquireTarget(c);
    // Left wins when both buttons are held, so at most one arm fires per check.
    const s32 slot = (in & REQUEST_FIRE_LEFT) ? 0 : (in & REQUEST_FIRE_RIGHT) ? 1 : -1;
    if (slot < 0) return;
    WeaponDef* w = Weapon(c, slot);
    if (!w || w->Rounds() < 1 || w->fireTimer > 0.0f) return;
    Fire(c, slot, 0);
    WeaponOnFired(w, 1);
}

void CreatureStateStrafeCharge::Update(Creature* c) {
    const VuVec origin = CreatureBodyOrigin(c);
    UpdateAimPoint(c);
    if (holdTimer > 0.0f) holdTimer -= StateFrameTime();
    const u32 in = c->inputRequests;
    if (!dodge && holdTimer <= 0.0f && !(in & (REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT))) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    if (dodge) {
        c->flags2 &= ~CREATURE_NOT_DODGING;
        const s32 anim = dodge == 1 ? ANIM_STRAFE_DODGE_N : ANIM_STRAFE_DODGE_S;
        StateRequestAnim(c, anim);
        // Once the dodge is over the code below runs with dodge at 0, so the stick steers again in
        // this same update.
        if (StatePlaying(c, anim) && StateProgress(c) >= 1.0f) dodge = 0;
    } else {
        c->flags2 |= CREATURE_NOT_DODGING;
    }
    c->animSpeed = 1.0f;
    const VuVec v = StateStick(c);
    const VuVec look = LookPoint(c);
    // The limit is squared: 0.16 is a stick length of 0.4. A running dodge skips this branch and
    // ends at StateStand.
    if (!dodge && v.x * v.x + v.z * v.z >= 0.16f) {
        const VuVec dir = Unit(v);
        const s32 faceLook = Yaw(VuVec(look.x - origin.x, 0.0f, look.z - origin.z));
        const s32 d = StateAngleDiff(faceLook, Yaw(v));
        // Scales the animation and, further down, the speed alike, so the steps fit the ground
        // covered: a moveAmount of 0.5 gives 1.0, and from 0.75 on the cap of 1.5 holds.
        c->animSpeed = std::min(2.0f * c->moveAmount, 1.5f);
        const CharacterDef* def = c->characterDef;
        // Up to a quarter turn (0x4000) between the look direction and the stick counts as
        // forward. A stick 0x3000 off the look direction strafes forward, one 0x6000 off goes
        // backward with its own speed and animation.
        const bool forward = std::abs(d) <= 0x4000;
        StateRequestAnim(c, forward ? ANIM_STRAFE_N : ANIM_STRAFE_S);
        const f32 speed = def ? (forward ? def->strafeForwardSpeed : def->strafeBackwardSpeed) : 0.0f;
        c->headingTarget = (u16)faceLook;
        // Moves along the stick but faces the look point, which is what makes this a strafe.
        StateMoveRequest(c, dir, CreatureHeadingDirection((u16)faceLook), c->animSpeed * speed);
        StatePlaySoundEffect(c, kStrafeMoveSound);
        lastHeading = c->heading;
        return;
    }
    if (!dodge) {
        // Reached only with the stick near rest, since the moving branch has returned; the dodge
        // animation is requested from the next update on.
        if (StateHas(c, ABILITY_STRAFE_DODGE) && (in & REQUEST_DODGE)) dodge = 2;
        // The turn since the last update picks the animation. Up to 100 units, about half a
        // degree, counts as standing, so small corrections do not start a turn. This relies on
        // lastHeading being stored at the end of both the moving and the standing path.
        const s32 t = StateAngleDiff(c->heading, lastHeading);
        StateRequestAnim(c, t < -100 ? kTurnLeft : t > 100 ? kTurnRight : ANIM_STRAFE_IDLE);
        c->headingTarget = (u16)Yaw(VuVec(look.x - origin.x, 0.0f, look.z - origin.z));
    }
    StateStand(c);
    lastHeading = c->heading;
}
