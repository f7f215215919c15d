// projectileman: the projectile pool, flight and the physics shots (see
// projectileman.h).
//
// Fixed behaviour by type: ARTILLERY_SHELL (12) lands on its target or aim
// point scattered by the landing offsets over the flight time given and
// explodes where it lands; MORTAR_SHELL (19) climbs for a second and calls
// down a FALLING_MORTAR (20) from 80 onto its aim point instead of
// exploding; GRENADE (5) and MURKANDISK (24) test the static world in every
// sweep. Definitions whose explosion is none get a fixed one by type.
#include "game/world/managers/projectileman.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/playview.h"
#include "game/shell/recordutil.h"
#include "game/shell/renderhooks.h"
#include "game/shell/vfxremap.h"
#include "game/shell/worldhooks.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physquery.h"
#include "game/world/state/physworld.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vxmath/vxrand.h"

// Set by the constructor and cleared by the destructor of the manager it names. Launch and
// ShotObjectRemoved reach the manager through it because neither is handed one.
ProjectileManager* g_projectileManager = nullptr;

namespace {

constexpr u32 kCastFull = RIGO_CAST_NORMAL | RIGO_CAST_POINT | RIGO_CAST_NO_INSIDE;  // 11
// Leaves out the static world. Straight shots can be swept with this because PredictImpact has
// already found where their path meets something; bodies that move still have to be tested as the
// shot flies.
constexpr u32 kCastBodies = kCastFull | RIGO_CAST_SKIP_WORLD;                       // 27
// Asks for no normal, since PredictImpact keeps only the point.
constexpr u32 kCastPredict = RIGO_CAST_POINT | RIGO_CAST_TWO_SIDED | RIGO_CAST_NO_INSIDE;  // 14
constexpr u16 kSide1Groups = 61;
constexpr f32 kBounceFactor = 0.7f;
constexpr f32 kBounceGravity = -27.0f;
constexpr f32 kBounceLift = 0.02f;
constexpr f32 kHomingBoost = 160.0f;
constexpr f32 kHomingTopSpeed = 240.0f;
constexpr f32 kHomingAim = 0.3f;
constexpr f32 kOvershootTime = 0.35f;
// Compared with LengthSq, so the range itself is 25.
constexpr f32 kLetGoRange = 625.0f;  // squared
constexpr f32 kMortarClimb = 2.0f;
constexpr f32 kMortarSpeed = 30.0f;
constexpr f32 kMortarDropHeight = 80.0f;
constexpr f32 kGravityAccel = 9.81f;
// The second number is 1 / 9.81, so this is 4 / 9.81. Launch takes the square root of drop times
// this as a falling mortar's life: a drop of 80 gives sqrt(32.6), about 5.7.
constexpr f32 kFallFactor = 4.0f * 0.101936795f;
constexpr f32 kArtilleryRaise = 50.0f;
constexpr f32 kArtilleryRay = 100.0f;
constexpr f32 kLongRay = 1000.0f;
constexpr f32 kBouncedLife = 3.0f;
constexpr f32 kPlayerShotScale = 0.05f;  // on creatures that are not the player's
constexpr f32 kShotSoundVolume = 0.66f;
constexpr f32 kSteerRange = 70.0f;
constexpr f32 kSteerFar = 40.0f;
constexpr u32 kShotUsed = 1, kShotLifeOver = 2, kShotTarget = 4, kShotOld = 8;
constexpr u32 kTrailFlame = 1;  // missilesmoke1

// Takes the bits from 16 up and divides by 65536, so a top half of 65535 still gives a value below
// 1. Callers subtract 0.5 where they want a spread about zero.
f32 Random() { return (f32)(VxRand() >> 16) / 65536.0f; }

// An angle in 16-bit units from a float of any size (only the low 16 bits
// turn anything).
VxAngle Angle(f32 units) {
    // Infinity and NaN have no integer value and converting them is undefined, so they turn
    // nothing.
    if (!std::isfinite(units)) return 0;
    // The remainder is taken while still a float, because a value too large for the integer would
    // be undefined to convert. 70000 becomes 4464, and the sign is kept, so -70000 becomes -4464.
    return (VxAngle)(s32)(s64)std::fmod(units, 65536.0f);
}

// Side 1 casts against a narrower set of groups; any other side casts against all sixteen.
u16 GroupsFor(u32 side) { return side == 1 ? kSide1Groups : 0xFFFF; }

// Every ray of the pooled shots goes through here. A miss comes back zeroed with hit false, so
// point and normal mean something only when hit is true. The direction is expected at unit length,
// as length is measured along it.
ProjectileHit Cast(const VuVec& from, const VuVec& dir, f32 length, u32 flags, u16 groups) {
    ProjectileHit h{};
    // Written as a negated test so that a NaN length is turned away along with zero and negative
    // ones.
    if (!(length > 0.0f)) return h;
    RigoRay ray{};
    ray.origin = from;
    ray.direction = dir;
    ray.length = ray.fullLength = length;
    RigoRayHit r{};
    r.distance = length;
    r.wordA = -1;
    h.body = PhysRayCast(ray, &r, flags, groups, 0);
    if (!h.body) return h;
    h.hit = true;
    h.point = r.point;
    h.normal = r.normal;
    return h;
}

// Used by Detonate when the definition names no explosion. A type not listed, such as 15 or 24,
// sets none and returns EXPLOSION_TYPE_NONE, and the request then keeps whatever type Reset gave
// it.
u32 FixedExplosion(u32 type, bool* none) {
    *none = false;
    switch (type) {
        case 0: case 1: return EFX_BULLET;
        case 2: case 4: case 9: case 14: case 18: return EFX_MISSILEIMPACT;
        case 3: case 11: case 12: return EFX_BOMB;
        case 5: return EFX_GRENADEIMPACT;
        case 6: return EFX_LASERBOLTIMPACT;
        case 7: case 8: return EFX_LASERBOLTIMPACTRED;
        case 10: case 13: case 16: case 17: return EFX_CHAINGUN;
        default: *none = true; return EXPLOSION_TYPE_NONE;
    }
}

// Reads through the target's pointer at each call, so the answer follows a moving object. The
// pointed-to position must therefore stay readable for as long as the target is in use.
VuVec TargetPosition(const ProjectileTarget& t) {
    return t.position ? VuVec(t.position[0], t.position[1], t.position[2]) : VuVec();
}

}  // namespace

// ---- a projectile -------------------------------------------------------------------

void Projectile::Orient() {
    // Rebuilds the rotation from direction alone: row z is forward, row x is square to world up
    // and forward, and row y completes them. Only the position survives from the old matrix, so
    // the spin that Draw multiplied in is dropped here. A direction of no length leaves the matrix
    // untouched.
    VuVec f = direction;
    if (!(f.Normalise() > 0.0f)) return;
    VuVec r;
    r.Cross(VuVec(0.0f, 1.0f, 0.0f), f);
    // A shot going straight up or down is parallel to world up, which leaves the cross product
    // without length; world x stands in so the rows stay usable.
    if (!(r.Normalise() > 0.0f)) r = VuVec(1.0f, 0.0f, 0.0f);
    VuVec u;
    u.Cross(f, r);
    const VuVec at(matrix.m[12], matrix.m[13], matrix.m[14]);
    matrix = VxMtxIdentity;
    matrix.SetRowX(r);
    matrix.SetRowY(u);
    matrix.SetRowZ(f);
    matrix.SetTrans(at);
}

// Fills a target with references into the object rather than copies, so position and velocity stay
// current while the shot flies. Without an object, a body or an output it returns false and writes
// nothing.
bool ProjectileCreatureTarget(PhysObj* object, f32 value, ProjectileTarget* out) {
    if (!object || !object->body || !out) return false;
    ProjectileTarget t{};
    object->GetMotionRefs(&t.position, &t.velocity, &t.watch);
    t.object = object;
    t.flags |= PROJECTILE_TARGET_VALID;
    t.kind = PROJECTILE_TARGET_CREATURE;
    // Stores the float's bits unchanged in a spare word; reading it back needs the same copy, not
    // a conversion.
    std::memcpy(&t.spare2[0], &value, sizeof value);
    *out = t;
    return true;
}

// Copies the record but not what it points to. Null only clears the valid flag and leaves the old
// fields in place, so the flag must be tested before any of them is used.
void Projectile::SetTarget(const ProjectileTarget* t) {
    if (!t) {
        target.flags &= ~PROJECTILE_TARGET_VALID;
        return;
    }
    target = *t;
    target.flags |= PROJECTILE_TARGET_VALID;
    // Remembers the watched value as it is now. Home compares it with the live one, and a
    // difference means the target is no longer the one that was aimed at. Zero is stored when
    // there is nothing to watch, and is then not compared.
    watch = target.watch ? *target.watch : 0;
}

// Casts one ray over the whole remaining flight, so that later sweeps need not test the static
// world. It uses the current position, direction, life and speed, which must all be final: life 2
// at speed 100 looks 200 ahead. A definition with gravity is refused, as its path is not a
// straight line.
void Projectile::PredictImpact() {
    if (!def || def->gravity != 0.0f) {
        flight &= ~PROJECTILE_FLIGHT_PREDICTED;
        return;
    }
    const VuVec at(matrix.m[12], matrix.m[13], matrix.m[14]);
    const ProjectileHit h = Cast(at, direction, life * speed, kCastPredict, 0xFFFF);
    if (h.hit) {
        predicted = h.point;
        flight |= PROJECTILE_FLIGHT_PREDICTED;
    } else {
        flight &= ~PROJECTILE_FLIGHT_PREDICTED;
    }
}

// Turns the shot back into an unguided one. While homing it was swept against the world in full; a
// straight shot loses that, so its impact is predicted from here. A bouncing shot gets a fixed
// remaining life instead, unless it is flagged as a mortar.
void Projectile::StopHoming() {
    homing = 0.0f;
    if (!def) return;
    if (!(def->flags & PROJ_FLAG_BOUNCE))
        PredictImpact();
    else if (!(def->flags & PROJ_FLAG_MORTAR))
        life = kBouncedLife;
}

// A new life changes how far the shot can reach, so the predicted impact is looked for again.
// Homing, bouncing, artillery and raw-ray shots do not rely on one and only take the time.
void Projectile::SetLife(f32 seconds) {
    life = seconds;
    if (homing <= 0.0f && def && !(def->flags & PROJ_FLAG_BOUNCE) && Type() != PROJ_ARTILLERY_SHELL && !rawRay)
        PredictImpact();
}

// Fills a pool slot and makes it active. An unknown type returns before anything is written, so
// the slot keeps its former state. The owner and rawRay are left to the caller, which sets them
// first. The steps build on each other: direction, then speed, then life from range and speed,
// then the changes by type, and the prediction after those.
void Projectile::Launch(u32 type, const VuVec& p, const VuVec& d, u32 s, const ProjectileTarget* t, f32 ds, f32 is,
                        const VuVec* v, const VuVec* a, f32 flightTime, f32 landingMin, f32 landingRange, f32 scale) {
    def = GetProjectileDef(type);
    if (!def) return;
    f32 bonus = 0.0f;
    if (v) {
        VuVec unit = d;
        unit.Normalise();
        // Only the part of the given velocity that lies along the shot counts. Moving at 30 in the
        // firing direction adds 30; moving backwards gives a negative value and is raised to 0, so
        // a retreat does not slow the shot.
        bonus = v->x * unit.x + v->y * unit.y + v->z * unit.z;
        if (bonus < 0.0f) bonus = 0.0f;
    }
    side = s;
    damageScale = ds;
    impulseScale = is;
    launchTime = 0.0f;
    untested = 0.0f;
    word = 0xFFFF;
    // The type sits above the low two bits, which are left for state flags: type 12 is stored as
    // 48 plus the active flag.
    state = (type << 2) | PROJECTILE_ACTIVE;
    flight &= ~(PROJECTILE_FLIGHT_PREDICTED | PROJECTILE_FLIGHT_REACHED);
    gravity = def->gravity;
    spin = def->spin;
    overshoot = 0.0f;
    effect = -1;
    matrix = VxMtxIdentity;
    matrix.SetTrans(p);
    direction = d;
    // An aimed shot leaves exactly along d. An unaimed one is moved by up to half the spread each
    // way on each axis, before d is normalised, so a longer d is turned less by the same spread.
    if (t) {
        SetTarget(t);
        direction.Normalise();
    } else {
        target.flags &= ~PROJECTILE_TARGET_VALID;
        direction.x += (Random() - 0.5f) * def->spread.x;
        direction.y += (Random() - 0.5f) * def->spread.y;
        direction.z += (Random() - 0.5f) * def->spread.z;
        direction.Normalise();
    }
    Orient();
    const f32 least = scale * def->minSpeedMultiplier;
    // The greater of the two minimums wins, and the bonus goes on top. Fire and FireFrom both pass
    // a scale of 0, which makes the first one 0.
    startSpeed = (least > def->minSpeedValue ? least : def->minSpeedValue) + bonus;
    // The floor of 1 keeps the division of range by speed below finite. A range of 300 at speed
    // 100 gives a life of 3 seconds.
    speed = startSpeed < 1.0f ? 1.0f : startSpeed;
    peakSpeed = startSpeed + def->peakSpeedModifier;
    life = def->range / speed;
    lockSpeed = def->lockSpeed;
    homing = def->homingRate;
    if (def->sound < SFX_NONE) {
        f32 volume = kShotSoundVolume;
        if (type == PROJ_WEXBOLTPLASMA && g_gameState.player && g_shellCreature.flagWord &&
            (g_shellCreature.flagWord(g_gameState.player) & 0x40000))
            volume = 1.0f;
        SfxPlayAtPitched(def->sound, &p, volume, 1.0f);
    }
    if (type == PROJ_ARTILLERY_SHELL) {
        const bool has = t != nullptr || a != nullptr;
        // A target comes before a given point. The target's position is read once here, so the
        // landing place does not follow it afterwards.
        aim = t ? TargetPosition(target) : (a ? *a : VuVec());
        if (!has) aim.y = FLT_MAX;
        if (has) {
            // Each axis is moved on its own, by at least landingMin and by less than landingMin
            // plus landingRange, to a random side. With 5 and 10 the shell lands 5 to 15 away on x
            // and on z, never right on the point unless landingMin is 0.
            for (f32* axis : {&aim.x, &aim.z}) *axis += (Random() * landingRange + landingMin) * (Random() < 0.5f ? -1.0f : 1.0f);
            // Scattering moved the point sideways only, so its height is found again: the ray
            // starts 50 above and runs 100 down, covering 50 either side of the old height. If it
            // meets nothing, the scattered point stays as it is.
            const ProjectileHit h = Cast(aim.Add(VuVec(0.0f, kArtilleryRaise, 0.0f)), VuVec(0.0f, -1.0f, 0.0f), kArtilleryRay,
                                         RIGO_CAST_POINT, 0xFFFF);
            if (h.hit) aim = h.point;
        }
        // Needed for the blast, since EndOfFrame otherwise removes a shot whose life is over
        // without one. Detonate then puts the explosion at aim, not at the shell, so the raised
        // direction below affects only how the shell is seen to fly.
        def->flags |= PROJ_FLAG_EXPLODE_WHEN_DEAD;
        launchTime = flightTime;
        direction.y += 0.2f;
        direction.Normalise();
        life = flightTime;
        SfxPlayAt(PROJECTILE_SOUND_ARTILLERY, &p, 1.0f);
    } else if (type == PROJ_MORTAR_SHELL) {
        // Added to a unit direction this makes a steep climb: a level (0, 0, 1) becomes (0, 2, 1),
        // about 63 degrees up.
        direction.y += kMortarClimb;
        direction.Normalise();
        speed = startSpeed = bonus + kMortarSpeed;
        peakSpeed = speed + kMortarSpeed;
        life = 1.0f;
        // Detonate calls down the falling mortar only while the definition names no explosion, so
        // it is cleared here.
        def->explosion = EXPLOSION_TYPE_NONE;
        if (t) {
            aim = TargetPosition(target);
        } else {
            const ProjectileHit h = Cast(p, direction, kLongRay, kCastFull, GroupsFor(s));
            aim = h.hit ? h.point : p.Add(direction.Scale(kLongRay));
        }
    } else if (type == PROJ_FALLING_MORTAR) {
        const ProjectileHit h = Cast(p, VuVec(0.0f, -1.0f, 0.0f), kLongRay, RIGO_CAST_POINT, 0xFFFF);
        const f32 drop = h.hit ? p.y - h.point.y : kLongRay;
        // Launch time keeps the full life, which Draw needs to tell how much of the fall is over.
        // A drop below zero is taken as 0, as a negative one has no square root.
        life = launchTime = std::sqrt((drop > 0.0f ? drop : 0.0f) * kFallFactor);
        speed = 0.0f;
        aim = a ? *a : p;
        direction = aim.Sub(p);
        direction.Normalise();
    }
    if (def->flags & PROJ_FLAG_PHYSICS) {
        flight |= PROJECTILE_FLIGHT_FLAME;
        const f32 base[9] = {1.0f, 0.7f, 0.3f, 1.0f, 0.6f, 0.45f, 24.0f, 18.0f, 12.0f};
        // Makes each flame swirl a little differently. The first six are sizes and lose up to 0.1;
        // the last three divide the distance in FlameStep and lose up to 2, so the 24 ends between
        // 22 and 24 and cannot reach 0.
        for (int i = 0; i < 9; ++i) flame[i] = base[i] - (i < 6 ? 0.1f : 2.0f) * Random();
    } else {
        flight &= ~PROJECTILE_FLIGHT_FLAME;
    }
    // Comes after the branches by type because they may change direction, speed and life, and the
    // prediction ray is built from all three.
    if (homing <= 0.0f) {
        if (!(def->flags & PROJ_FLAG_BOUNCE) && type != PROJ_ARTILLERY_SHELL)
            PredictImpact();
        else if (!(def->flags & PROJ_FLAG_MORTAR))
            life = kBouncedLife;
    }
    // Sweep looks for the predicted impact between previous and the next position, so the first
    // stretch has to begin at the muzzle.
    previous = p;
    // Taken once life is final. Update knows the first step by life still being equal to it, and
    // FlameStep measures age from it.
    initialLife = life;
    // A shot whose next unit of travel lies in a building goes off at its start point. Detonate
    // ends the slot, so a launch can return with the shot already inactive; FireFrom checks for
    // this and Fire does not.
    if (g_shellWorld.buildingAt) {
        const VxVec ahead{p.x + direction.x, p.y + direction.y, p.z + direction.z};
        if (g_shellWorld.buildingAt(&ahead)) {
            ProjectileHit h{};
            h.hit = true;
            h.point = p;
            Detonate(g_projectileManager, &h);
        }
    }
}

// Works on speed and direction as one velocity vector, adds thrust and gravity, then splits it
// again. Thrust is added only below peakSpeed, so the last push may carry the speed slightly past
// it. A level shot at 100 with gravity -27 gains -2.7 of fall in 0.1 seconds.
void Projectile::Accelerate(f32 f) {
    VuVec v = direction.Scale(speed);
    if (def->acceleration != 0.0f && speed < peakSpeed) v.AddAssign(direction.Scale(f * def->acceleration));
    if (gravity != 0.0f) v.y += f * gravity;
    // Gravity changes the length as well as the heading, so speed is measured again. With neither
    // gravity nor thrust it is left alone, which keeps rounding from creeping in.
    if (!(gravity == 0.0f && def->acceleration <= 0.0f)) speed = v.Length();
    if (v.Normalise() > 0.0f) direction = v;
}

// Turns and speeds up the shot towards a valid target. Direction and speed change here, but the
// shot is moved later in the same update by its sweep.
void Projectile::Home(f32 f) {
    if (!(target.flags & PROJECTILE_TARGET_VALID)) return;
    const VuVec at(matrix.m[12], matrix.m[13], matrix.m[14]);
    const VuVec tp = TargetPosition(target);
    // Within 25 of a flying aircraft the shot stops steering and goes on straight, with a fresh
    // prediction from StopHoming.
    if (target.kind == PROJECTILE_TARGET_CREATURE && target.object && target.object->owner && g_shellCreature.flyingAircraft &&
        g_shellCreature.flyingAircraft(target.object->owner) && tp.Sub(at).LengthSq() < kLetGoRange) {
        StopHoming();
        return;
    }
    if (target.watch && *target.watch != watch) {
        homing = 0.0f;  // the target is gone
        return;
    }
    VuVec aimAt = tp;
    // Aims ahead of a moving target by 0.3 times its velocity: one moving at 20 is aimed at 6
    // units ahead.
    if (target.velocity) aimAt.AddAssign(target.velocity->Scale(kHomingAim));
    VuVec to = aimAt.Sub(at);
    if (!(to.Normalise() > 0.0f)) return;
    // A positive dot product means the target is still in front; only then does the shot turn and
    // gain speed. From 100 it takes 0.875 seconds at 160 a second to reach the cap of 240.
    if (to.x * direction.x + to.y * direction.y + to.z * direction.z > 0.0f) {
        speed += f * kHomingBoost;
        if (speed > kHomingTopSpeed) speed = kHomingTopSpeed;
        // The share of the new heading that comes from the target, applied once per call. A rate
        // of 0.25 keeps three quarters of the old direction, and anything above 1 other than
        // exactly 2 turns straight at the target.
        const f32 t = homing == 2.0f ? 0.6f : (homing < 1.0f ? homing : 1.0f);
        VuVec d = to.Scale(t).Add(direction.Scale(1.0f - t));
        if (d.Normalise() > 0.0f) direction = d;
        // Refilled while the target is ahead, so the countdown below starts only once it has been
        // passed. A value of -1 or less marks a shot that has already made its sideways turn, and
        // it stays that way.
        if (overshoot > -1.0f) overshoot = kOvershootTime;
    } else if (homing == 2.0f) {
        // After 0.35 seconds past the target the shot veers aside once, a quarter of the way
        // towards the horizontal perpendicular. Setting -1 afterwards closes this test for the
        // rest of the flight.
        overshoot -= f;
        if (overshoot <= 0.0f && overshoot > -1.0f) {
            side3.Cross(direction, VuVec(0.0f, 1.0f, 0.0f));
            side3.Normalise();
            VuVec d = side3.Scale(0.25f).Add(direction.Scale(0.75f));
            if (d.Normalise() > 0.0f) direction = d;
            overshoot = -1.0f;
        }
    }
}

void Projectile::Bounce(const VuVec& n, f32 k) {
    const f32 c = direction.x * n.x + direction.y * n.y + direction.z * n.z;
    if (c <= -1.0f) return;
    // Mirrors the direction about the surface: (0.6, -0.8, 0) on a floor with normal (0, 1, 0) has
    // c = -0.8 and leaves as (0.6, 0.8, 0).
    VuVec d = direction.Sub(n.Scale(2.0f * c));
    d.Normalise();
    // Scatters the rebound by up to half a unit on x and z, while y gains between 0.5 and 1.5, so
    // the shot is thrown upwards whatever it struck.
    d.x += Random() - 0.5f;
    d.y += Random() + 0.5f;
    d.z += Random() - 0.5f;
    if (d.Normalise() > 0.0f) direction = d;
    // Each bounce multiplies what is left: at 0.7, a speed of 100 becomes 70 and then 49. The
    // gravity set next belongs to this shot alone; the definition keeps its own.
    speed *= k;
    gravity = kBounceGravity;
    spin = VuVec(0.0f, 0.0f, 0.0f);
    // Turned away and falling, it no longer flies to the impact it had
    // predicted: that point must not set it off.
    flight &= ~(PROJECTILE_FLIGHT_FLAME | PROJECTILE_FLIGHT_PREDICTED | PROJECTILE_FLIGHT_REACHED);
    homing = 0.0f;
}

// Passes the hit on to the creature code, and only for a creature of another side than the shot's.
// It neither ends the shot nor changes the hit, so the caller still decides what happens next.
void Projectile::HitCreature(const ProjectileHit& hit) const {
    PhysObj* o = PhysBodyOwner(hit.body);
    if (!o || o->kind != PHYSOBJ_KIND_CREATURE || !o->owner || o->Side() == side || !g_shellCreature.takeHit) return;
    g_shellCreature.takeHit(o->owner, hit.point);
}

// Throws the shot back off an object that is immune to ranged attacks, provided the definition has
// a reflect factor. Returns false and leaves the hit alone in every other case, so EndOfFrame then
// treats it as an ordinary impact.
bool Projectile::Ricochet(ProjectileHit* hit) {
    if (!hit->hit || def->reflectFactor == 0.0f) return false;
    PhysObj* o = PhysBodyOwner(hit->body);
    if (!o || !o->scalars.IsRangedImmune()) return false;
    Bounce(hit->normal, def->reflectFactor);
    SfxPlayAt(PROJECTILE_SOUND_BOUNCE, &hit->point, 1.0f);
    matrix.SetTrans(hit->point);
    // Cleared so that EndOfFrame neither detonates nor removes the shot that has just been turned
    // away. Body and point stay in the record.
    hit->hit = false;
    ProjectileHit copy = *hit;
    copy.hit = true;
    HitCreature(copy);
    return true;
}

// Moves the shot along its direction and returns what it struck. It ends at the hit point, at the
// predicted impact or at the full length. Direction must already be of unit length. A body met on
// the way returns first, so it wins over a predicted impact behind it.
ProjectileHit Projectile::Sweep(const ProjectileManager* manager, f32 length, bool full) {
    ProjectileHit h{};
    const VuVec at(matrix.m[12], matrix.m[13], matrix.m[14]);
    const VuVec next = at.Add(direction.Scale(length));
    // Halves the number of rays: shots with an odd index cast on odd frames and the others on even
    // ones. A shot whose turn it is not moves on without a cast.
    if (!full && manager && ((manager->frameCounter ^ index) & 1)) {
        matrix.SetTrans(next);
        untested += length;
        return h;
    }
    const u32 type = Type();
    // A raw ray leaves out the world whatever the type or full says. Otherwise the world is
    // included for the two types that test it each time and for a caller that asks for a full
    // sweep.
    const u32 flags = rawRay ? kCastBodies : ((type == PROJ_GRENADE || type == PROJ_MURKANDISK || full) ? kCastFull : kCastBodies);
    h = Cast(at, direction, length, flags, GroupsFor(side));
    if (h.hit) {
        matrix.SetTrans(h.point);
        untested = 0.0f;
        return h;
    }
    VuVec land = next;
    if (flight & PROJECTILE_FLIGHT_PREDICTED) {
        const bool alongX = direction.x > direction.z;
        const f32 before = alongX ? previous.x - predicted.x : previous.z - predicted.z;
        const f32 after = alongX ? next.x - predicted.x : next.z - predicted.z;
        if ((before < 0.0f) != (after < 0.0f)) {
            land = predicted;
            // Set only here. The shot is placed exactly on the predicted point, and the end of its
            // step sees the flag and sets it off.
            flight |= PROJECTILE_FLIGHT_REACHED;
        }
    }
    matrix.SetTrans(land);
    // Not updated on a frame without a cast, so the next comparison with the predicted point
    // covers that stretch too.
    previous = land;
    untested = 0.0f;
    return h;
}

void Projectile::EmitTrail(const ProjectileManager* manager, const VuVec& at, u32 trail, s32 rate) {
    if (!manager || trail >= TRAIL_TYPE_COUNT) return;
    const s32 id = manager->trailEffects[trail];
    // An effect that was not found has a negative id, and its trail is simply not drawn.
    if (id < 0 || rate <= 0) return;
    VxParticleAddEffectRotated(id, &at, rate, GameFrameTime, 0, 0, nullptr);
}

// Ends the shot with its explosion, or with the falling mortar for a mortar shell whose definition
// has none. The slot is inactive on return in every case, so callers must test Active before going
// on with it.
void Projectile::Detonate(ProjectileManager* manager, const ProjectileHit* hit) {
    const u32 type = Type();
    u32 efx = def ? def->explosion : EXPLOSION_TYPE_NONE;
    ExplosionRequest r;
    r.Reset();
    const VuVec at(matrix.m[12], matrix.m[13], matrix.m[14]);
    if (efx == EXPLOSION_TYPE_NONE) {
        if (type == PROJ_MORTAR_SHELL) {
            // Fired before Kill on purpose: this slot is still active, so FirstFree cannot hand it
            // out while its own aim is being passed by reference to the new shot.
            if (manager) manager->FireFallingMortar(VuVec(aim.x, kMortarDropHeight, aim.z), aim, side, 1.0f, 1.0f);
            Kill();
            return;
        }
        bool none = false;
        efx = FixedExplosion(type, &none);
    }
    if (efx != EXPLOSION_TYPE_NONE) r.SetType(efx);
    f32 k = 1.0f;
    PhysObj* o = hit && hit->hit ? PhysBodyOwner(hit->body) : nullptr;
    // A direct hit on a creature other than the player scales the whole explosion down: with
    // damageScale 1, both damage and push are multiplied by 0.05. A blast that struck no creature
    // keeps its full strength.
    if (o && o->kind == PHYSOBJ_KIND_CREATURE && o->owner && o->owner != g_gameState.player) k = kPlayerShotScale;
    r.forceDamageScale *= damageScale * k;
    r.forcePhysicsScale *= impulseScale * k;
    r.side = side;
    // Artillery goes off at its landing point wherever the shell itself has got to; other shots at
    // the hit, or where they are when nothing was struck.
    r.position = type == PROJ_ARTILLERY_SHELL ? aim : (hit && hit->hit ? hit->point : at);
    r.blastOffsetRef = &direction;
    DetonateExplosion(&g_explosionRing, &r);
    Kill();
}

// Adds 9.81 a second to the speed, sweeps and decides the end by itself. Its explosion is EFX_BOMB
// whatever the definition says, and it is not scaled down for a creature as in Detonate.
void Projectile::MortarStep(ProjectileManager* manager, f32 f) {
    speed += f * kGravityAccel;
    Orient();
    // Tested in full, the static world too: a falling mortar has no
    // predicted impact to stop it (it starts at speed 0), so a sweep that
    // left the world out would carry it through the roof it was called onto.
    ProjectileHit h = Sweep(manager, f * speed + untested, true);
    if (def->trail != TRAIL_TYPE_NONE) EmitTrail(manager, VuVec(matrix.m[12], matrix.m[13], matrix.m[14]), def->trail, def->trailRate);
    const bool ends = (life <= 0.0f && (def->flags & PROJ_FLAG_EXPLODE_WHEN_DEAD)) ||
                      (h.hit && (def->flags & PROJ_FLAG_DETONATE_ON_IMPACT)) || (flight & PROJECTILE_FLIGHT_REACHED);
    if (ends) {
        ExplosionRequest r;
        r.Reset();
        r.SetType(EFX_BOMB);
        r.position = VuVec(matrix.m[12], matrix.m[13], matrix.m[14]);
        r.side = side;
        r.forceDamageScale *= damageScale;
        r.forcePhysicsScale *= impulseScale;
        r.blastOffsetRef = &direction;
        DetonateExplosion(&g_explosionRing, &r);
        Kill();
        return;
    }
    // The life ran out with no flag asking for a blast, so the shot just disappears.
    if (life <= 0.0f) {
        Kill();
        return;
    }
    life -= f;
}

// Draws the trail from a point that circles the shot, then sweeps and ends the step. The point is
// the mean of three offsets across the line of flight, each with its own size and rate from the
// flame values, which gives an uneven swirl.
void Projectile::FlameStep(ProjectileManager* manager, f32 f) {
    Orient();
    const bool early = launchTime >= 0.0f;
    const f32 trailSpeed = early ? speed : speed * 0.25f;
    const VuVec at(matrix.m[12], matrix.m[13], matrix.m[14]);
    const f32 along = trailSpeed * life;
    // The limit lies inside the range of s32; a larger or non-finite value would be undefined to
    // convert, and counts as 0.
    const s32 n = std::isfinite(along) && std::fabs(along) < 1.0e9f ? (s32)along : 0;
    VuVec sum(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 3; ++k) {
        // The angle follows the distance still to fly, so it turns as life runs down. With 24 left
        // and a divisor of 24 it is half a turn, and a zero divisor gives no turn.
        const f32 a = flame[6 + k] != 0.0f ? (f32)n / flame[6 + k] * 3.14159265f : 0.0f;  // 32768 units: half a turn
        sum.AddAssign(at.Add(VuVec(matrix.m[0], matrix.m[1], matrix.m[2]).Scale(std::sin(a) * flame[k]))
                          .Add(VuVec(matrix.m[4], matrix.m[5], matrix.m[6]).Scale(std::cos(a) * flame[3 + k])));
    }
    VuVec emit = sum.Scale(1.0f / 3.0f);
    const f32 age = initialLife - life;
    // Over the first 0.2 seconds the trail moves out from the shot itself to the circling point;
    // at an age of 0.1 it is halfway.
    if (age < 0.2f) emit = emit.Scale(age * 5.0f).Add(at.Scale(1.0f - age * 5.0f));
    const u32 trail = early ? def->trail : kTrailFlame;
    const s32 rate = early ? def->trailRate : def->trailRate / 4;
    EmitTrail(manager, emit, trail, rate);
    // When the last two points are more than 4 apart, one more puff goes between them to close the
    // gap.
    if (emit.Sub(aim).LengthSq() > 16.0f) EmitTrail(manager, emit.Add(aim).Scale(0.5f), trail, rate);
    // For a flame, aim holds the last trail point rather than a landing place. Draw puts the model
    // there.
    aim = emit;
    ProjectileHit h = Sweep(manager, f * speed, true);
    if (h.hit) HitCreature(h);
    Ricochet(&h);
    EndOfFrame(manager, f, &h);
    launchTime += f;
}

// Takes the frame off the life and decides how the step ends. The order matters: a blast is tried
// for an expired life, a hit and a predicted impact before the shot is removed quietly. Reaching
// the predicted point detonates without needing any flag, while a hit needs the impact flag.
void Projectile::EndOfFrame(ProjectileManager* manager, f32 f, const ProjectileHit* h) {
    life -= f;
    if (life <= 0.0f && (def->flags & PROJ_FLAG_EXPLODE_WHEN_DEAD))
        Detonate(manager, h);
    else if (h->hit && (def->flags & PROJ_FLAG_DETONATE_ON_IMPACT))
        Detonate(manager, h);
    else if (flight & PROJECTILE_FLIGHT_REACHED)
        Detonate(manager, h);
    else if (life <= 0.0f || h->hit)
        Kill();
}

// One step of an active shot: steer, change speed, turn the matrix, sweep, answer the hit, leave a
// trail, then end or go on. Each part may kill the slot, which is why Active is tested before
// continuing.
void Projectile::Update(ProjectileManager* manager, f32 f) {
    if (!def) {
        Kill();
        return;
    }
    if (homing > 0.0f) Home(f);
    // A mortar that survives its own step also takes the ordinary one below. It is therefore moved
    // twice in an update, and its life drops by 2f.
    if (def->flags & PROJ_FLAG_MORTAR) {
        MortarStep(manager, f);
        if (!Active()) return;
    }
    // A flame flies its own step, then lifts or speeds up and falls like any
    // shot; only the sweep, trail and end of the ordinary step are its own.
    const bool flame = (flight & PROJECTILE_FLIGHT_FLAME) != 0;
    if (flame) {
        FlameStep(manager, f);
        if (!Active()) return;
    }
    if (def->liftTime > 0.0f) {
        def->liftTime -= f;
        if (def->liftTime <= 0.0f) def->liftTime = 0.0f;
        matrix.m[13] += f * def->liftSpeed;
    } else {
        Accelerate(f);
    }
    Orient();
    if (flame) return;
    // These shots cannot rely on a predicted impact: a homing one changes course and one with
    // gravity curves. The first step is also tested in full, so that a shot fired close to
    // something meets it at once.
    const bool full = homing > 0.0f || def->gravity != 0.0f || life == initialLife;
    ProjectileHit h = Sweep(manager, f * speed + untested, full);
    if (h.hit) {
        HitCreature(h);
        if (def->flags & PROJ_FLAG_BOUNCE) {
            Bounce(h.normal, kBounceFactor);
            SfxPlayAt(PROJECTILE_SOUND_BOUNCE, &h.point, 1.0f);
            // Off the surface it struck, so that the next sweep does not
            // start inside it and fall through once the shot has slowed.
            matrix.SetTrans(h.point.Add(h.normal.Scale(kBounceLift)));
            // A bounce uses the hit up: the shot flies on until its life
            // ends (or it is set to go off on impact).
            if (!(def->flags & PROJ_FLAG_DETONATE_ON_IMPACT)) h.hit = false;
        } else {
            Ricochet(&h);
        }
    }
    if (def->trail != TRAIL_TYPE_NONE)
        EmitTrail(manager, VuVec(matrix.m[12], matrix.m[13], matrix.m[14]), def->trail, def->trailRate);
    EndOfFrame(manager, f, &h);
}

// Draws one shot, or a marker on the ground for the two types that land on a known point.
void Projectile::Draw(bool paused) {
    if (!def) return;
    // The spin is multiplied into the shot's own matrix, and Orient clears it in the next update.
    // Drawing again without an update would add turn upon turn, so a paused game skips it.
    if (!paused) {
        VuMtx turn;
        VxAngVec a{Angle(spin.x * life), Angle(spin.y * life), Angle(spin.z * life)};
        VxMtxSetRotateXYZ(&turn, &a);
        VuMtx m;
        VxMtxMul3x3(&m, &turn, &matrix);
        // Copies the three rotation rows only; the position in elements 12 to 14 stays.
        for (int i = 0; i < 12; ++i) matrix.m[i] = m.m[i];
    }
    const u32 type = Type();
    if (type == PROJ_ARTILLERY_SHELL || type == PROJ_FALLING_MORTAR) {
        // Grows from 0 at launch to 9 at the end of life, so at half the time the marker has size
        // 4.5. A launch time of 0 would divide by zero and draws no marker.
        const f32 k = launchTime > 0.0f ? (1.0f - life / launchTime) * 9.0f : 0.0f;
        if (k > 0.0f) DrawGroundMarker(aim.Add(VuVec(0.0f, 3.0f, 0.0f)), 40.0f, VuVec(k, k, k), 0.5f, 25.0f, 125.0f);
    } else if (def->model && g_shellRender.specialDraw) {
        if (flight & PROJECTILE_FLIGHT_FLAME) {
            VuMtx m = matrix;
            m.SetTrans(aim);
            g_shellRender.specialDraw(def->model, &m);
        } else {
            g_shellRender.specialDraw(def->model, &matrix);
        }
    }
}

// ---- the manager --------------------------------------------------------------------

ProjectileManager::ProjectileManager(s32 n, u8** cursor, u8** end) {
    type = QL_PROJECTILES;
    // Zero or a negative number asks for the default pool size.
    count = n > 0 ? n : PROJECTILE_RECORDS_DEFAULT;
    g_projectileManager = this;
    void* mem = LevelHeapAllocAt(cursor, end ? *end : nullptr, (u32)(sizeof(Projectile) * (u32)count), true);
    pool = mem ? static_cast<Projectile*>(mem) : nullptr;
    // Without memory the count is 0, so every loop over the pool does nothing and FirstFree
    // returns null; shots then fail to fire rather than crash.
    if (!pool) count = 0;
    for (s32 i = 0; i < count; ++i) {
        new (&pool[i]) Projectile{};
        // Fixed for the life of the pool. Sweep uses its lowest bit to share the casts between
        // frames.
        pool[i].index = (u32)i;
        pool[i].effect = -1;
    }
    Reset();
    for (u32 t = 0; t < TRAIL_TYPE_COUNT; ++t) trailEffects[t] = ParticleFind(g_trailTypeNames[t]);
    ProjectileResolveModels(this);
}

ProjectileManager::~ProjectileManager() {
    // Another manager may have registered itself since, and its pointer must not be cleared.
    if (g_projectileManager == this) g_projectileManager = nullptr;
}

// Ends the pooled shots and restarts the frame count. Physics shots keep their slots.
void ProjectileManager::Reset() {
    for (s32 i = 0; i < count; ++i) pool[i].Kill();
    frameCounter = 0;
}

Projectile* ProjectileManager::FirstFree() {
    for (s32 i = 0; i < count; ++i)
        if (!pool[i].Active()) return &pool[i];
    return nullptr;
}

s32 ProjectileManager::ActiveCount() const {
    s32 n = 0;
    for (s32 i = 0; i < count; ++i) n += pool[i].Active() ? 1 : 0;
    return n;
}

// Picks the slot with the least life left, not the one fired first. Side 1 is passed over, so the
// result is null when it holds every slot. It does not look at Active, and FireFrom calls it only
// after finding no free slot.
Projectile* ProjectileManager::TakeOldest() {
    Projectile* best = nullptr;
    f32 least = FLT_MAX;
    for (s32 i = 0; i < count; ++i)
        if (pool[i].side != 1 && pool[i].life < least) {
            least = pool[i].life;
            best = &pool[i];
        }
    return best;
}

// Launches from a free slot and returns null when there is none or the type is unknown; it never
// takes over a flying shot. The returned shot may already have gone off inside Launch.
Projectile* ProjectileManager::Fire(u32 t, const VuVec& p, const VuVec& d, u32 s, const ProjectileTarget* target, f32 ds,
                                    f32 is, const VuVec* v, const VuVec* a, f32 flightTime, f32 landMin, f32 landRange) {
    Projectile* pr = FirstFree();
    ProjectileDef* def = GetProjectileDef(t);
    if (!pr || !def) return nullptr;
    // Each type's model handle goes to its definition; an empty one keeps
    // the definition's own.
    if (models[t]) def->model = models[t];
    pr->rawRay = 0;
    pr->owner = nullptr;
    pr->Launch(t, p, d, s, target, ds, is, v, a, flightTime, landMin, landRange, 0.0f);
    return pr;
}

// Unlike Fire, lets side 1 take over another side's shot when the pool is full, records the owner,
// and returns null if the shot went off as it was launched.
Projectile* ProjectileManager::FireFrom(u32 t, VuVec* position, const VuVec& d, u32 s, const ProjectileTarget* target,
                                        f32 ds, f32 is, const VuVec* v, const VuVec* a, u32, f32 speed,
                                        const void* owner) {
    Projectile* pr = FirstFree();
    if (!pr && s == 1) pr = TakeOldest();
    // Changes the caller's own vector, even when no shot follows. It moves two frames ahead along
    // d: at speed 30 and a frame of 1/30 second that is 2 units.
    if (position) position->AddAssign(d.Scale(2.0f * GameFrameTime * speed));
    if (!pr || !position || !GetProjectileDef(t)) return nullptr;
    pr->rawRay = 0;
    pr->owner = owner;
    pr->Launch(t, *position, d, s, target, ds, is, v, a, 0.0f, 0.0f, 0.0f, 0.0f);
    return pr->Active() ? pr : nullptr;
}

// The point is passed as the aim and not as a target, so it is fixed at launch. The sound plays
// only if a slot was found.
Projectile* ProjectileManager::FireFallingMortar(const VuVec& start, const VuVec& aimAt, u32 s, f32 ds, f32 is) {
    Projectile* pr = Fire(PROJ_FALLING_MORTAR, start, aimAt.Sub(start), s, nullptr, ds, is, nullptr, &aimAt, 0.0f, 0.0f, 0.0f);
    if (pr) SfxPlayAt(PROJECTILE_SOUND_FALLING_MORTAR, &start, 1.0f);
    return pr;
}

// Takes the first free slot and returns false when all are used. A handle already present is not
// looked for, so a second call for it takes a second slot. The definition is kept by pointer.
bool ProjectileManager::AddPhysicsShot(PhysObjHandle handle, u32 t, const ProjectileTarget* target, u32 a, u32 b,
                                       const ProjectileDef* def) {
    for (PhysicsShot& s : shots) {
        if (s.flags & kShotUsed) continue;
        s = PhysicsShot{};
        s.handle = handle;
        s.type = t;
        s.flags = kShotUsed;
        s.ownerA = a;
        s.ownerB = b;
        s.def = def;
        if (target) {
            s.target = *target;
            s.flags |= kShotTarget;
            s.watch = target->watch ? *target->watch : 0;
        }
        return true;
    }
    return false;
}

// Clears every slot with this handle, and does nothing for one that has none.
void ProjectileManager::RemovePhysicsShot(PhysObjHandle handle) {
    for (PhysicsShot& s : shots)
        if ((s.flags & kShotUsed) && s.handle == handle) {
            s.flags = 0;
            s.ownerA = 0;
            s.age = 0.0f;
            s.watch = 0;
        }
}

s32 ProjectileManager::CountPhysicsShots(u32 a, u32 b) const {
    s32 n = 0;
    for (const PhysicsShot& s : shots) n += (s.flags & kShotUsed) && s.ownerA == a && s.ownerB == b ? 1 : 0;
    return n;
}

namespace {

// An owner's address in a physics shot's two owner words.
u32 OwnerLow(const void* owner) { return (u32)(reinterpret_cast<uintptr_t>(owner) & 0xFFFFFFFFu); }
// Widened to 64 bits first, because shifting a 32-bit address by 32 would be undefined; there the
// upper word is simply 0.
u32 OwnerHigh(const void* owner) { return (u32)((u64)reinterpret_cast<uintptr_t>(owner) >> 32); }

// A kept physics shot leaves its slot as its object is removed.
void ShotObjectRemoved(PhysObjHandle handle) {
    if (g_projectileManager) g_projectileManager->RemovePhysicsShot(handle);
}

}  // namespace

bool ProjectileManager::AdoptPhysObj(PhysObjHandle handle, u32 t, const void* owner, const ProjectileTarget* target) {
    const ProjectileDef* def = GetProjectileDef(t);
    if (!def || handle == PHYSOBJ_HANDLE_NONE) return false;
    // The slot stores the physics object type, which ProcessPhysicsShots filters by. The
    // projectile type is recoverable only through the definition pointer, and CountLive compares
    // that.
    return AddPhysicsShot(handle, def->physObjType, target, OwnerLow(owner), OwnerHigh(owner), def);
}

// Throws a physics object instead of using the pool. Returns its handle plus one, so that handle 0
// can be told from the 0 that means failure.
u32 ProjectileManager::LaunchPhysical(u32 t, const VuMtx& m, const void* owner, const ProjectileTarget* target) {
    const ProjectileDef* def = GetProjectileDef(t);
    if (!def || !(def->flags & PROJ_FLAG_PHYSICS) || !g_physManData) return 0;
    const VuVec row0(m.m[0], m.m[1], m.m[2]), row1(m.m[4], m.m[5], m.m[6]), row2(m.m[8], m.m[9], m.m[10]);
    const VuVec& l = def->launchDirection;
    // Turns the definition's launch vector from the matrix's own axes into the world. Its length
    // is kept as the speed: (0, 0, 50) gives 50 along the third row.
    const VuVec velocity = row0.Scale(l.x).Add(row1.Scale(l.y)).Add(row2.Scale(l.z));
    const PhysObjHandle h = PhysMan::SpawnThrown(g_physManData, def->physObjType, &m, velocity, 0.0f, 1.0f);
    PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, h);
    PhysObj* o = PhysMan::ObjectOf(g_physManData, h);
    if (!inst || !o) return 0;
    if (o->body && o->body->mass)
        o->body->mass->angularVelocity = row0.Scale(def->spin.x).Add(row1.Scale(def->spin.y)).Add(row2.Scale(def->spin.z));
    inst->flags |= PHYSOBJ_INSTANCE_KEPT;
    // Ties the slot to the object: when the object is removed, the callback frees the slot, which
    // would otherwise stay used with a dead handle.
    inst->release = ShotObjectRemoved;
    const VuVec start(m.m[12], m.m[13], m.m[14]);
    if (def->sound != SFX_NONE) SfxPlayAt(def->sound, &start, 1.0f);
    if (!AdoptPhysObj(h, t, owner, target)) {
        // No slot to steer it from: it flies as a plain thrown object.
        inst->release = nullptr;
        inst->flags &= (u8)~PHYSOBJ_INSTANCE_KEPT;
    }
    return (u32)h + 1u;
}

// Counts an owner's shots of one type over both kinds, pooled and physical. A null owner counts
// those fired without one.
s32 ProjectileManager::CountLive(u32 t, const void* owner) const {
    const ProjectileDef* def = GetProjectileDef(t);
    if (!def) return 0;
    s32 n = 0;
    for (s32 i = 0; i < count; ++i) n += pool[i].Active() && pool[i].Type() == t && pool[i].owner == owner ? 1 : 0;
    for (const PhysicsShot& s : shots)
        n += (s.flags & kShotUsed) && s.def == def && s.ownerA == OwnerLow(owner) && s.ownerB == OwnerHigh(owner) ? 1 : 0;
    return n;
}

// Turns an aim record into a target and returns out, or null without touching it when there is
// nothing to aim at. The result can go straight to Fire, which reads null as no target.
const ProjectileTarget* ProjectileTargetOfAim(const void* aimRecord, ProjectileTarget* out) {
    const AimTargetRecord* r = static_cast<const AimTargetRecord*>(aimRecord);
    if (!r || !r->position || !out) return nullptr;
    *out = ProjectileTarget{};
    out->position = r->position;
    out->velocity = r->velocity;
    out->watch = r->idRef;
    out->object = r->object;
    out->flags = PROJECTILE_TARGET_VALID;
    out->kind = r->creature ? PROJECTILE_TARGET_CREATURE : 0;
    return out;
}

// Adds a push towards the target to the body's velocity at each call. It does nothing once the
// watched value has changed.
void ProjectileManager::SteerPhysicsShot(PhysicsShot* s, RigidBody* body) {
    if (!s || !body || !body->mass || !(s->flags & kShotTarget)) return;
    if (s->target.watch && *s->target.watch != s->watch) return;
    const VuMtx& m = body->GetTransform();
    VuVec dir = TargetPosition(s->target).Sub(VuVec(m.m[12], m.m[13], m.m[14]));
    const f32 d = dir.Normalise();
    // Also true for a NaN distance, so a bad position pushes nothing.
    if (!(d < kSteerRange)) return;
    if (d > kSteerFar) {
        body->mass->linearVelocity.AddAssign(dir.Scale(kSteerFar));
        return;
    }
    // Maps the distance onto the second quarter of a sine in 16-bit angle units. On the target the
    // angle is 32768, the sine 0 and the push 1; at a distance of 40 the push is about 0.51.
    const f32 units = (1.0f - d * d / (kSteerRange * kSteerRange)) * 16384.0f + 16384.0f;
    body->mass->linearVelocity.AddAssign(dir.Scale(1.0f - std::sin(units * 3.14159265f / 32768.0f)));
}

// Steps the thrown objects that hold a slot. One whose object or body cannot be found is skipped
// whole, so it does not age either.
void ProjectileManager::ProcessPhysicsShots(f32 f) {
    for (PhysicsShot& s : shots) {
        if (!(s.flags & kShotUsed) || s.type != PROJECTILE_PHYSICS_TYPE || !s.def || !g_physManData) continue;
        PhysObj* o = PhysMan::ObjectOf(g_physManData, s.handle);
        if (!o || !o->body) continue;
        // Tested before overtime grows, so it takes effect on a later update than the one that
        // ends the life. With a life of 5 and a detonate time of 2 the energy is driven below zero
        // after about 7 seconds.
        if (s.overtime >= s.def->detonateTime && (s.flags & kShotLifeOver)) o->SetEnergy(-10.0f);
        if (s.age >= 1.0f) s.flags |= kShotOld;
        if (s.age >= s.def->life) s.flags |= kShotLifeOver;
        if (s.flags & kShotLifeOver) {
            s.overtime += f;
            // An object past its life is kept active so that it does not come to rest before its
            // detonate time.
            if (o->activeTimer < 10) o->KeepAwake(127.0f);
        }
        PhysObj* touched = PhysBodyOwner(o->ContactBody());
        // Touching another object sets the shot off, except the player, a managed object, one of
        // kind 1, or whatever PhysBodyOwner gives for no body.
        if (touched && touched != PhysBodyOwner(nullptr) && !(g_gameState.player && touched->owner == g_gameState.player) &&
            touched->kind != PHYSOBJ_KIND_MANAGED && touched->kind != 1)
            o->SetEnergy(-10.0f);
        if ((s.flags & kShotTarget) && s.def->homingRate > 0.0f) SteerPhysicsShot(&s, o->body);
        if (s.def->trail != TRAIL_TYPE_NONE) {
            const VuMtx& m = o->body->GetTransform();
            const s32 id = trailEffects[s.def->trail];
            const VuVec at(m.m[12], m.m[13], m.m[14]);
            if (id >= 0) VxParticleAddEffectRotated(id, &at, s.def->trailRate, f, 0, 0, nullptr);
        }
        s.age += f;
    }
}

// A falling mortar fired during this loop is stepped in the same frame if its slot lies further
// on, and otherwise in the next one.
void ProjectileManager::ProcessAt(f32 f) {
    for (s32 i = 0; i < count; ++i) {
        Projectile& p = pool[i];
        if (!p.Active()) continue;
        p.Update(this, f);
        if (p.Active() && p.effect >= 0) {
            const VxVec at{p.matrix.m[12], p.matrix.m[13], p.matrix.m[14]};
            VfxInstanceMove(p.effect, &at);
        }
    }
    ProcessPhysicsShots(f);
    // Raised only after all shots have moved, so that every one of them saw the same count when
    // sharing out the casts.
    ++frameCounter;
}

void ProjectileManager::Process(ThingContext*, VxPad**) {
    ProcessAt(GameFrameTime);
    // Runs after the shots, so explosions they have just asked for are already in the ring for
    // this frame.
    g_explosionRing.ProcessFrame(GameFrameCounterNow());
}

void ProjectileManager::Draw() {
    const bool paused = LevelStateIsPaused() != 0;
    for (s32 i = 0; i < count; ++i) {
        Projectile& p = pool[i];
        if (!p.Active()) continue;
        p.Draw(paused);
    }
}

void ProjectileResolveModel(ProjectileDef* d) {
    if (!d) return;
    // A handle is an entry of the scenes' pool, given to another object once
    // its scene is freed: each level finds its own, none stays from before.
    d->model = nullptr;
    const LevelRecord* level = g_currentLevel;
    if (!d->modelName[0] || !g_shellRender.specialFindFlags) return;
    // The level's first scene is searched before its effects scene, so a model present in both
    // comes from the first. If neither has it the handle stays null, and Draw skips the model.
    ShellSpecial found = level ? g_shellRender.specialFindFlags(level->scenes[0], d->modelName, 0) : nullptr;
    if (!found && level) found = g_shellRender.specialFindFlags(level->effectsScene, d->modelName, 0);
    d->model = found;
}

void ProjectileResolveModels(ProjectileManager*) {
    for (u32 t = 0; t < PROJECTILE_TYPE_COUNT; ++t) ProjectileResolveModel(GetProjectileDef(t));
}

// Projects a fading grey patch onto the static world below a point and returns the number of
// triangles drawn, 0 if it is too faint or meets no surface.
s32 DrawGroundMarker(const VuVec& point, f32 height, const VuVec& size, f32 alpha, f32 nearDistance, f32 farDistance) {
    ShellViewCamera cam;
    PlayViewCamera(&cam);
    const f32 d = VuVec::FromVxVec(cam.position).Sub(point).Length();
    // 0 up to the near distance and 1 from the far one. With 25 and 125, a camera 75 away gives
    // 0.5 and halves the alpha. If far is not beyond near, nothing is drawn.
    f32 k = farDistance > nearDistance ? (d - nearDistance) / (farDistance - nearDistance) : 1.0f;
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    const f32 a = (1.0f - k) * alpha;
    if (!(a > 0.01f)) return 0;
    // The box: size across x and z about the point, reaching down by height.
    VuMtx box;
    VxMtxSetZero(&box);
    box.m[0] = size.x;
    box.m[6] = size.z;
    box.m[9] = -height;
    box.m[12] = point.x, box.m[13] = point.y, box.m[14] = point.z, box.m[15] = 1.0f;
    static DecalPolygons polys;  // main thread only
    if (!PhysStaticDecal(box, &polys)) return 0;
    // Alpha goes into the top byte, so it must not exceed 1: a larger product would lose its upper
    // bits in the shift. 0.5 gives 127.
    const u32 colour = ((u32)(a * 255.0f) << 24) | 0x7F7F7Fu;
    s32 triangles = 0;
    int first = 0;
    VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, 0, nullptr, &VxMtxIdentity);
    for (int i = 0; i < polys.polygonCount && i < DECAL_MAX_POLYGONS; ++i) {
        const int n = polys.vertexCounts[i];
        // The polygons lie one after another in a single vertex array, and first is where the
        // current one starts. The check stops before a count would read past the end.
        if (first + n > DECAL_MAX_VERTICES) break;
        // Draws each polygon as a fan from its first vertex: five corners give three triangles,
        // and fewer than three give none.
        for (int c = 1; c + 1 < n; ++c, ++triangles)
            for (int v : {first, first + c, first + c + 1}) {
                VxRndrSetVertexColour(colour);
                VxRndrAddVertex3D(polys.vertices[v].x, polys.vertices[v].y, polys.vertices[v].z);
            }
        first += n;
    }
    VxRndrEndPrim();
    return triangles;
}

// Lets the thing factory build the manager in memory it provides. The argument becomes the pool
// size, and the pool itself is taken from the level heap through the cursor.
void ProjectileManagerRegister() {
    ThingFactoryRegister(MODULE_PROJECTILE_MANAGER, sizeof(ProjectileManager),
                         [](void* memory, u8** cursor, u8** end, u32 argument) -> thing* {
                             return new (memory) ProjectileManager((s32)argument, cursor, end);
                         });
}
