// Creature weapon fire and aim (creatureweapon.h).
//
// A shot by animation needs three things at once: the "Shoot" ability, a
// current muzzle event of the animation (MISSILEPOS or MISSILEPOS2) and a
// playing animation of one of the firing slots. Two current muzzle events
// take turns shot by shot; a rotary barrel turns a tenth of a turn a shot.
// Weapon slots come from data: a slot outside 0..3 is refused with a
// warning, and rates, clips and reloads are the weapon copy's own.
#include "game/creatures/combat/creatureweapon.h"

#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "chardef/weapondef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/actors/weaponfire.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobj.h"
#include "game/world/records/physobjowner.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

f32 g_creatureFreeAimHeight = 0.0f;
CreatureWeaponFeedbackFunc g_creatureWeaponFeedback = nullptr;

namespace {

constexpr s32 kFiringSlots[] = {5, 9, 11, 86, 144, 145, 146, 147, 149};
constexpr s32 kChargeShotEffect = 18;  // "ChargeShot" of the effect ids

bool PlayerControlled(const Creature* c) { return (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) != 0; }

bool SlotOk(s32 slot) {
    if (slot >= 0 && slot < CREATURE_WEAPONS) return true;
    VX_WARNING("creature weapon slot %d refused: a creature has %d", slot, CREATURE_WEAPONS);
    return false;
}

// An animation event's record while it is current.
struct CreatureEventView {
    VuMtx matrix;
    u16 hitId;
};

bool Event(Creature* c, u32 e, CreatureEventView* out) {
    if (e >= (u32)CREATURE_EVENT_RECORDS || !CreatureEventCurrent(c->events[e])) return false;
    out->matrix = c->events[e].matrix;
    out->hitId = c->events[e].hitId;
    return true;
}

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

VuVec Unit(VuVec v) {
    const f32 l = v.Length();
    if (l > 0.0f && std::isfinite(l)) v.ScaleAssign(1.0f / l);
    v.w = 1.0f;
    return v;
}

// (sin b, 0, cos b): the direction a yaw word points, as the guns count it.
VuVec YawDirection(s32 b) { return VuVec(VxAngSin((VxAngle)b), 0.0f, VxAngCos((VxAngle)b)); }

// The lock-on target record's position: its first word points at it.
bool TargetPosition(const void* target, VuVec* out) {
    if (!target) return false;
    const f32* p = static_cast<const AimTargetRecord*>(target)->position;
    if (!p) return false;
    *out = VuVec(p[0], p[1], p[2]);
    return true;
}

bool TargetValid(const void* target) {
    return target && (static_cast<const AimTargetRecord*>(target)->flags & AIM_TARGET_VALID) != 0;
}

// The creature an AI body is embedded in, or null for another owner's.
const Creature* TargetCreature(const AiBody* t) {
    const Creature* tc = static_cast<const Creature*>(t->owner);
    return tc && &tc->aiBody == t ? tc : nullptr;
}

// Where the AI's target stands: its creature's position, or the centre of
// its AI body.
bool AttackTargetPoint(const Creature* c, VuVec* out) {
    const AiBody* t = c->ai.opponent;
    if (!t) return false;
    if (const Creature* tc = TargetCreature(t)) {
        *out = CreatureGetPosition(tc);
        return true;
    }
    *out = VuVec(t->position.x, t->position.y + (t->lowHeight + t->highHeight) * 0.5f, t->position.z);
    return true;
}

}  // namespace

bool CreatureIsFiringSlot(s32 slot) {
    for (s32 s : kFiringSlots)
        if (s == slot) return true;
    return false;
}

s32 CreaturePlayingSlot(const Creature* c) {
    if (c->characterKind == KIND_QUILLAX || c->characterKind == KIND_WRENLOCK_TURRET) return CREATURE_SLOT_CHARGE_FIRE;
    const CharacterDef* d = c->characterDef;
    const AnimInstance* in = c->animInstance;
    if (!d || !in || in->current.group < 0) return CHARACTER_ANIM_SLOTS;
    for (s32 s = 1; s < CHARACTER_ANIM_SLOTS; ++s)
        if ((d->animSlots[s] & 0xFFFF) == (u32)in->current.group) return s;
    return CHARACTER_ANIM_SLOTS;
}

u32 CreatureFireByAnimation(Creature* c, s32 i, u8 noTarget, s32 mode, f32 scale) {
    if (!c || !SlotOk(i)) return 0;
    const CharacterDef* d = c->characterDef;
    if (!d || !(d->abilities & CREATURE_ABILITY_SHOOT)) return 0;
    CreatureEventView first{}, second{}, shoot{};
    const bool hasFirst = Event(c, EVENT_MISSILEPOS, &first);
    const bool hasSecond = Event(c, EVENT_MISSILEPOS2, &second);
    if (!hasFirst && !hasSecond) return 0;
    const s32 slot = CreaturePlayingSlot(c);
    if (!CreatureIsFiringSlot(slot)) return 0;
    const bool npc = !PlayerControlled(c);
    const s32 type = d->weaponTypes[2 * i + (npc ? 1 : 0)];
    const f32 spread = std::isfinite(c->fireSpread) ? c->fireSpread : 0.0f;
    const s32 a = spread != 0.0f ? (s32)(RandRange(-16384.0f, 16384.0f) * spread) : 0;

    // The muzzle: the two current events take turns.
    const bool useSecond = hasSecond && (c->flags2 & CREATURE_SECOND_MUZZLE);
    const CreatureEventView& muzzleEvent = useSecond || !hasFirst ? second : first;
    VuVec m = Row(muzzleEvent.matrix, 3);
    c->flags2 ^= CREATURE_SECOND_MUZZLE;

    const void* target = spread == 0.0f ? c->aimTarget : nullptr;
    // The robot's forward is its negated Z row: a lock in front of it is
    // the one aimed at.
    const VuVec forward = Row(c->body.matrix, 2).Negate();
    VuVec dir;
    if (type == CREATURE_PROJECTILE_MORTAR) {
        dir = YawDirection(c->heading + c->aimAngleX + 32768);
    } else if ((!npc || (c->flags3 & CREATURE_AIM_HELD)) && !noTarget) {
        const VuVec look = CreatureLookPoint(c);
        dir = Unit(look.Sub(m));
    } else if (VuVec tp; TargetValid(target) && TargetPosition(target, &tp)) {
        dir = Unit(tp.Sub(m));
        if (VxVecDot(&dir, &forward) < CREATURE_LOCK_CONE) {
            dir = c->lastFireDirection;
            if (mode == 2) mode = 0;
        }
    } else if (VuVec at; !c->ai.opponent || noTarget || !AttackTargetPoint(c, &at)) {
        VuVec y = YawDirection(c->heading + c->aimAngleX + a + 32768);
        VuVec r;
        VxVecRotateX(&r, &y, (VxAngle)c->aimAngleY);
        r.y = c->characterKind == KIND_QUILLAX ? 0.01f : -r.y;
        dir = Unit(r);
    } else {
        dir = Unit(at.Sub(m));
        if (a != 0) {
            VuVec r;
            VxVecRotateY(&r, &dir, (VxAngle)a);
            dir = Unit(r);
        }
    }
    c->lastFireDirection = dir;

    if (slot == CREATURE_SLOT_CHARGE_FIRE && c->effectIds[kChargeShotEffect] >= 0) {
        VuMtx along;
        const VuVec ahead = m.Add(dir);
        const VxVec up = {0.0f, 1.0f, 0.0f};
        VxMtxLookAt(&along, &m, &ahead, &up);
        VxParticleAddEffectCore(c->effectIds[kChargeShotEffect], &m, nullptr, 30, GameFrameTime, nullptr, &along,
                                nullptr, 120, 0);
    }
    const VuVec anchor = CreatureGetVelocity(c);
    if (mode == 0 && Event(c, EVENT_SHOOT, &shoot)) {
        dir = Unit(Row(shoot.matrix, 1).Negate());
        m = m.Add(dir);
    }
    WeaponDef& w = c->weapons[i];
    if (w.rotaryRadius > 0.0f && std::isfinite(w.rotaryRadius)) {
        VuMtx turn, spun;
        VxMtxSetRotateZ(&turn, (VxAngle)(w.shotCounter * CREATURE_ROTARY_STEP));
        const VuMtx& base = hasFirst ? first.matrix : second.matrix;
        spun = turn.Mul(base);
        m = m.Add(Row(spun, 0).Scale(w.rotaryRadius));
    }
    const u8 pair = hasSecond && !(c->flags2 & CREATURE_SECOND_MUZZLE);
    const u32 r = CreatureFireWeapon(c, i, &m, dir, target, scale, &anchor, (s32)w.BulletsPerShot(), 0, pair,
                                     w.shotCounter);
    if (!r) return 1;
    if (WeaponIsTracerShot(&w)) WeaponStartTracer(m, dir);
    if (!npc && g_creatureWeaponFeedback) g_creatureWeaponFeedback(c, d->weaponFeedbackKind[i]);
    c->flags4 |= CREATURE_FIRED;
    c->moveModeFlags |= CREATURE_MOVE_AUDIBLE;
    return r;
}

u32 CreatureFireWeapon(Creature* c, s32 i, VuVec* m, const VuVec& d, const void* target, f32 scale,
                       const VuVec* anchor, s32 count, u32 extra, u8 pair, s32 muzzleSlot) {
    if (!c || !m || !SlotOk(i)) return 0;
    const CharacterDef* def = c->characterDef;
    WeaponDef& w = c->weapons[i];
    const bool npc = !PlayerControlled(c);
    const bool vehicle = (c->flags & CREATURE_VEHICLE_FORM) != 0;
    const BodyPart* part = def ? def->vehicleWeaponPart : nullptr;
    f32 carrier = 0.0f;
    // The barrels turn over the muzzles the weapon part's model placed; one
    // it never placed would fire from wherever the record last held.
    const s32 placed = c->vehicleMuzzleCount;
    const s32 barrels = placed > 0 && placed <= (s32)(sizeof c->vehicleMuzzles / sizeof c->vehicleMuzzles[0]) ? placed : 1;
    if (vehicle && part) {
        if (c->barrelIndex < 0 || c->barrelIndex >= barrels) c->barrelIndex = 0;
        *m = c->vehicleMuzzles[c->barrelIndex];
        if (const VehicleForm* f = CreatureGetVehicleForm(c)) carrier = f->GetSpeed();
    }
    if (!w.CloseDamage()) {
        // The copy's clip and fire timer decide whether a round may leave,
        // and the live-bullet limit whether another may fly.
        if (!WeaponCanFire(&w, 1)) return 0;
        const s32 type = def ? def->weaponTypes[2 * i + (npc ? 1 : 0)] : WEAPON_PROJECTILE_NONE;
        const u32 most = w.MaxActiveBullets();
        if (most > 0 && g_physObjWorld.projectileCountLive &&
            (u32)g_physObjWorld.projectileCountLive(WeaponProjectileType(&w, type), c) >= most)
            return 0;
        const f32 shotScale = def ? def->weaponShotScale[i] : 1.0f;
        const u32 r = WeaponFireProjectile(&w, type, *m, d, c->body.physObj.Side(), target, shotScale, scale, anchor,
                                           nullptr, count, extra, carrier);
        if (!r) return 0;
        WeaponOnFired(&w, 1);
        const s32 k = c->characterKind;
        if (vehicle && part) {
            WeaponStartMuzzleEffects(&w, m, &d, 2, c->barrelIndex, nullptr);
            c->barrelIndex = (c->barrelIndex + 1) % barrels;
        } else if (!vehicle) {
            if (k == KIND_ALDRIXSOVRA || k == KIND_QUILLAX || k == KIND_WRENLOCK_TURRET)
                WeaponStartMuzzleEffects(&w, m, &d, 0, pair, nullptr);
            else
                WeaponStartMuzzleEffects(&w, m, &d, 0, i, nullptr);
            (void)muzzleSlot;
        }
        return r;
    }
    // A close-damage weapon strikes at the muzzle as a melee blow: the
    // muzzle event's firing is the blow, so what it struck is not struck
    // again while the same firing goes on.
    PhysBlast b{};
    b.Init();
    b.position = *m;
    b.velocity = Unit(d);
    b.velocity.w = 0.0f;
    b.force = w.closeDamageForce;
    b.radius = w.closeDamageRadius;
    b.damageScale = scale;
    b.skipImpulse = b.skipDamage = CreatureGetBody(c);
    b.side = CreatureGetPhysObj(c)->Side();
    if (CreatureEventView e{}; Event(c, EVENT_MISSILEPOS, &e)) b.id = e.hitId;
    b.attacker = b.id;
    if (std::isfinite(b.radius) && b.radius > 0.0f && std::isfinite(b.force)) PhysMan::MeleeSweep(&b);
    return 0;
}

bool CreatureAcquireTarget(Creature* c) {
    if (!c || !g_shellHud.targetAcquire) return false;
    const bool player = PlayerControlled(c);
    const bool vehicle = (c->flags & CREATURE_VEHICLE_FORM) != 0;
    VuVec origin, dir;
    if (player && !vehicle) {
        VxVec cam, at;
        if (!g_shellFx.gameCameraPosition || !g_shellFx.gameCameraPosition(&cam)) return false;
        if (!g_shellFx.gameCameraAimPoint || !g_shellFx.gameCameraAimPoint(&at)) return false;
        dir = Unit(VuVec(at.x - cam.x, at.y - cam.y, at.z - cam.z));
        origin = CreatureGetPosition(c);
        if (c->characterKind != KIND_QUILLAX && c->characterDef)
            origin.y += 0.8f * c->body.height * c->characterDef->scale;
        return g_shellHud.targetAcquire(&origin, &dir, c->notPlayer, &c->aimTarget, 1, 0, c->carrying != 0,
                                        (c->flags3 >> 25) & 1, 2, 0) != 0;
    }
    origin = c->body.GetPosition();
    origin.y += 2.0f;
    // The lock request follows the held word: a lock asked for stays asked
    // for while the button is down, not only on the frame it went down.
    if (c->padButtons[1] & 0x2) c->flags3 |= CREATURE_LOCK_REQUEST;
    const s32 b = c->heading + c->aimAngleX;
    dir = VuVec(-VxAngSin((VxAngle)b), 0.0f, -VxAngCos((VxAngle)b));
    if (!player) return false;
    if (!g_shellHud.targetAcquire(&origin, &dir, c->notPlayer, &c->aimTarget, 1, vehicle, c->carrying != 0,
                                  (c->flags3 >> 25) & 1, 2, 0))
        return false;
    c->flags3 &= ~CREATURE_LOCK_REQUEST;
    return true;
}

void CreatureUpdateAimPoint(Creature* c) {
    if (!c) return;
    if (!PlayerControlled(c)) {
        VuVec at;
        if (!(c->flags3 & CREATURE_AIM_HELD) && c->ai.opponent && TargetCreature(c->ai.opponent) && AttackTargetPoint(c, &at))
            c->aimPoint = at;
        c->flags3 &= ~CREATURE_AIM_HELD;
        return;
    }
    if (c->heldBody) {
        const VuVec p = CreatureGetPosition(c);
        const f32 D = 150.0f;
        const f32 pitch = g_shellFx.gameCameraPitch ? g_shellFx.gameCameraPitch() : 0.0f;
        c->aimPoint = VuVec(p.x - D * VxAngSin((VxAngle)c->heading), p.y + D * VxAngSin((VxAngle)(s32)pitch),
                            p.z - D * VxAngCos((VxAngle)c->heading));
        return;
    }
    if (VuVec tp; c->aimTarget && TargetPosition(c->aimTarget, &tp)) {
        c->aimPoint = tp;
        return;
    }
    f32 v = c->padCamera[0];
    if (std::isfinite(v) && std::fabs(v) > 0.5f) {
        v = v > 0.0f ? v - 0.5f : v + 0.5f;
        g_creatureFreeAimHeight -= 100.0f * v * GameFrameTime;
        if (g_creatureFreeAimHeight > CREATURE_FREE_AIM_LIMIT) g_creatureFreeAimHeight = CREATURE_FREE_AIM_LIMIT;
        if (g_creatureFreeAimHeight < -CREATURE_FREE_AIM_LIMIT) g_creatureFreeAimHeight = -CREATURE_FREE_AIM_LIMIT;
    }
    const VuVec o = CreatureBodyOrigin(c);
    VuMtx cam = VxMtxIdentity;
    if (g_shellFx.gameCameraMatrix) g_shellFx.gameCameraMatrix(&cam);
    const VxAngle b = VxAngAtan2(-cam.m[8], -cam.m[10]);
    c->aimPoint = VuVec(o.x - 50.0f * VxAngSin(b), o.y + g_creatureFreeAimHeight, o.z - 50.0f * VxAngCos(b));
}
