// physobj: the physics-object record's operations, its per-frame update,
// its hits, the contact pool, links and the small body helpers (see
// physobj.h).
//
// Timers count ticks of 1/256 s and run down by the frame's tick count
// (FrameTime256, the frame time x 256 truncated, published before the
// things run). The contact pool is one array of 128 lists given out in turn
// and taken back all at once (PhysContactPoolReset) after the scene
// manager's pre-step pass; an exhausted pool only loses the contact details
// of that frame.
#include "game/world/records/physobj.h"

#include <cmath>

#include "game/shell/creatureshooks.h"
#include "game/shell/gabimeter.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/vehicleshooks.h"
#include "game/world/records/effectids.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobjowner.h"
#include "game/world/records/physobjtype.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/joints/contactjoint.h"

const u32 g_physObjHighlightColours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FFFF};

namespace {

// Indexed by the top two bits of flags3. The last class scales by 0.0, which cancels the impulse
// PhysBlast::Apply works out for it.
constexpr f32 kClassScales[4] = {1.0f, 0.75f, 0.5f, 0.0f};
constexpr f32 kVehicleSoundThreshold = 5.0f;
constexpr f32 kSoundThreshold = 1.0f;
constexpr f32 kSoundVolumePerSpeed = 0.05f;
constexpr f32 kSoundVolumeMax = 0.5f;
constexpr f32 kSoundVolumeMin = 0.001f;
constexpr f32 kSparkSpeedSq = 1.0f;
constexpr f32 kThrowEndDistance = 10.0f;
constexpr f32 kFlightSpeedMin = 0.5f;
constexpr f32 kWhooshLargeMass = 50.0f;
constexpr f32 kPackedUnit = 1.0f / 127.0f;
constexpr int kStackedMost = 64;       // objects above one another released by one unpin
constexpr int kNearBodiesMost = 1024;
constexpr u32 kAwardObject = 7;

PhysContactList g_contactPool[PHYSOBJ_CONTACT_LISTS];
u32 g_contactPoolUsed = 0;

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// a / b, or 0.0 when either is 0.0.
f32 SafeDivide(f32 a, f32 b) { return a == 0.0f || b == 0.0f ? 0.0f : a / b; }

// At 256 ticks a second, 0.5 s gives 128 ticks, and anything from about 128 s up is held at 32767.
// The negated test sends a NaN to the lower bound, as converting it to an integer would be
// undefined.
s16 TicksOf(f32 seconds) {
    const f32 t = seconds * PHYSOBJ_TICKS_PER_SECOND;
    if (!(t > -32768.0f)) return -32768;  // a NaN too
    return t >= 32767.0f ? (s16)32767 : (s16)t;
}

// Subtracts in 32 bits, so a large tick count cannot wrap the 16-bit timer round to a positive
// value. The result may fall below zero, which is why the timers are tested with > 0 or < 1 and
// not for equality.
s16 RunDown(s16 timer, s32 ticks) {
    const s32 t = (s32)timer - ticks;
    return (s16)(t < -32768 ? -32768 : t);
}

VuVec BodyPosition(const RigidBody* body) {
    const VuMtx& m = body->GetTransform();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

// The creature's owner operations tell which record the player is using at the moment. Without a
// player or that operation, no record counts as the player's.
bool IsPlayerRecord(const PhysObj* obj) {
    Creature* player = g_gameState.player;
    if (!player) return false;
    const PhysObjOwnerOps& ops = PhysObjOwnerOpsOf(PHYSOBJ_KIND_CREATURE);
    return ops.activeRecord && ops.activeRecord(player) == obj;
}

u32 RecoilFor(const PhysObj* obj, const ImpactDef* d) {
    if (obj->owner && obj->owner == g_gameState.player && (d->flags & IMPACT_DEF_NO_PLAYER_RECOIL)) return 0;
    return d->recoilType;
}

}  // namespace

// ---- the contact pool ----------------------------------------------------------

void PhysContactPoolReset() { g_contactPoolUsed = 0; }
u32 PhysContactPoolUsed() { return g_contactPoolUsed; }

// Each component becomes one signed byte: 1.0 gives 0x7F and -1.0 gives 0x81. The cast through u8
// stops the sign bits of a negative component from spreading into its neighbours when the bytes
// are joined.
u32 PhysContactPackNormal(const VxVec& n) {
    auto b = [](f32 v) { return (u32)(u8)(s8)(s32)(Clamp(v, -1.0f, 1.0f) * 127.0f); };
    return b(n.x) | (b(n.y) << 8) | (b(n.z) << 16);
}

// The s8 casts bring the signs back. Packing cuts fractions off, so the normal can come back
// slightly short, and it is not normalised again here.
VuVec PhysContactUnpackNormal(u32 p) {
    return VuVec((f32)(s8)(p & 0xFF) * kPackedUnit, (f32)(s8)((p >> 8) & 0xFF) * kPackedUnit,
                 (f32)(s8)((p >> 16) & 0xFF) * kPackedUnit);
}

// ---- links -----------------------------------------------------------------------

void PhysLinkRelease(PhysObjLink* link) {
    // Takes the joint out of its scene, deletes it, detaches the linked objects and marks the link
    // free for reuse.
    if (!link) return;
    if (link->kind == PHYSOBJ_LINK_FIRST || link->kind == PHYSOBJ_LINK_SECOND) {
        // The link's kind doubles as the index of its joint, which is why it is checked against
        // the two valid values first.
        if (Joint* joint = link->joints[link->kind]) {
            // A joint may have only one of its bodies set, so the scene is reached through
            // whichever is there. Removal must come before the delete, or the scene would keep a
            // dangling pointer.
            RigidBody* b = joint->body1 ? joint->body1 : joint->body2;
            if (b && b->scene) b->scene->RemoveJoint(joint);
            delete joint;
        }
    }
    // An object that has since been given another link keeps it; only pointers to this link are
    // cleared.
    for (PhysObj* o : link->objects)
        if (o && o->link == link) o->link = nullptr;
    link->kind = PHYSOBJ_LINK_FREE;
    link->joints[0] = link->joints[1] = nullptr;
    link->objects[0] = link->objects[1] = nullptr;
}

// ---- the record ----------------------------------------------------------------

void PhysObj::Reset() {
    // The body and the serial are not touched here; Init sets both after calling this. The link
    // pointer is merely dropped, without releasing the link it pointed to.
    radius = 0.0f;
    energy = 0.0f;
    work[0] = work[1] = 0.0f;
    damageThisFrame = throwDistance = lastDamage = impactSpeedSum = impactSpeedMax = 0.0f;
    kind = PHYSOBJ_KIND_PLAIN;
    pinReleaseEffect = destructionEffect = 0;
    impactSound = SFX_NONE;
    type = PHYSOBJ_TYPE_NONE;
    previousContact = contact = 0;
    instance = nullptr;
    contacts = nullptr;
    owner = nullptr;
    vehicle = nullptr;
    link = nullptr;
    for (u16& a : attackers) a = PHYSOBJ_ATTACKER_NONE;
    handle = PHYSOBJ_HANDLE_NONE;
    removalTimer = maxEnergy = 0;
    pinCount = 0;
    detonationTimer = activeTimer = damageCooldown = 0;
    flags0 = flags1 = flags3 = 0;
    // The inert bit is the one flag that survives a reset. The record then starts out open to hits
    // from every side.
    flags2 = (u8)((flags2 & PHYSOBJ_F2_INERT) | PHYSOBJ_F2_HURT_BY_ALL);
    ScorePointsDefaults(&score);
    scalars.Reset();
}

void PhysObj::Init(RigidBody* b, u32 k, u32 sound, const char* name) {
    (void)name;
    // Reset has to come first, since it would wipe the kind and the sound. UpdateRadius has to
    // come last, since it measures the body stored just before it.
    Reset();
    kind = k;
    impactSound = sound;
    body = b;
    instance = nullptr;
    owner = nullptr;
    destructionEffect = 0;
    serial = 0xFFFFFFFFu;
    UpdateRadius();
}

// The radius is half the diagonal of the body's bounding box: a box of 2 x 4 x 4 has a diagonal of
// 6 and gives 3. The transform is refreshed first so that the box matches the body's current pose.
// The box follows the world axes, so the result can change with the rotation.
void PhysObj::UpdateRadius() {
    if (!body) return;
    body->UpdateTransform();
    VuVec mn, mx;
    body->GetAABB(&mn, &mx);
    const VuVec d = mx.Sub(mn);
    radius = 0.5f * d.Length();
}

void PhysObj::SetEnergy(f32 value) {
    if (value != value) return;  // a NaN changes nothing
    // God mode refuses only a loss of energy, and only for the player's own record, so healing
    // still works.
    if ((g_levelState.debugBits & DEBUG_GOD_MODE) && value < energy && IsPlayerRecord(this)) return;
    if (value < PHYSOBJ_ENERGY_FLOOR)
        energy = PHYSOBJ_ENERGY_FLOOR;
    else
        energy = value > (f32)maxEnergy ? (f32)maxEnergy : value;
}

// Starts the record's energy afresh: the value is stored directly, not through SetEnergy, which
// would hold it to the previous ceiling. The same value then sets the new ceiling.
void PhysObj::SetEnergySide(f32 value, u32 side, u32 unused1, u32 unused2) {
    (void)unused1, (void)unused2;
    side &= 3;
    // The side goes into bits 2-3 and the side after destruction into bits 4-5. Side 2 sets 0x08
    // and 0x20, so destruction changes nothing until SetSideAfterDestruction is called.
    flags0 = (u8)((flags0 & ~(PHYSOBJ_F0_SIDE | PHYSOBJ_F0_SIDE_AFTER)) | (side << 2) | (side << 4));
    energy = value;
    // The ceiling is whole units in 16 bits; data beyond that is held to it.
    const f32 c = Clamp(value, -32768.0f, 32767.0f);
    // Clamp hands a NaN through, because its comparisons all fail; c == c catches it here before
    // the integer cast.
    maxEnergy = c == c ? (s16)c : 0;
    flags1 &= (u8)~PHYSOBJ_F1_THROW_TRACKING;
    throwDistance = 0.0f;
    // Sides 1 and 2 are hurt by the other sides but not by their own, side 0 is hurt by all, and
    // side 3 leaves the hit bits as they were.
    switch (side) {
        case 0: flags2 |= PHYSOBJ_F2_HURT_BY_ALL; break;
        case 1: flags2 = (u8)((flags2 & ~PHYSOBJ_F2_HURT_BY_SIDE1) | PHYSOBJ_F2_HURT_BY_SIDE0 | PHYSOBJ_F2_HURT_BY_SIDE2); break;
        case 2: flags2 = (u8)((flags2 & ~PHYSOBJ_F2_HURT_BY_SIDE2) | PHYSOBJ_F2_HURT_BY_SIDE0 | PHYSOBJ_F2_HURT_BY_SIDE1); break;
        default: break;
    }
}

void PhysObj::SetEnergySideScalars(f32 value, u32 side, const ImpactScalars* scales) {
    if (scales) scalars = *scales;
    SetEnergySide(value, side);
}

void PhysObj::SetSide(u32 side) { flags0 = (u8)((flags0 & ~PHYSOBJ_F0_SIDE) | ((side & 3) << 2)); }

void PhysObj::SetSideAfterDestruction(u32 side) {
    flags0 = (u8)((flags0 & ~PHYSOBJ_F0_SIDE_AFTER) | ((side & 3) << 4));
}

void PhysObj::SetHitSides(u32 unused, u32 side0, u32 side1, u32 side2) {
    (void)unused;
    // Replaces the whole set of hit sides; a side whose argument has its lowest bit clear can no
    // longer hurt the object.
    flags2 = (u8)((flags2 & ~PHYSOBJ_F2_HURT_BY_ALL) | ((side0 & 1) ? PHYSOBJ_F2_HURT_BY_SIDE0 : 0) |
                  ((side1 & 1) ? PHYSOBJ_F2_HURT_BY_SIDE1 : 0) | ((side2 & 1) ? PHYSOBJ_F2_HURT_BY_SIDE2 : 0));
}

// The count is also an energy level: AfterDamage unpins the object once its energy falls below it.
// With a count of 50, an object at energy 60 stays fixed after losing 5 and comes loose after
// losing 15.
void PhysObj::SetPinned(f32 count, u32 releaseEffect, u32 keep) {
    const f32 c = Clamp(count, 0.0f, 65535.0f);
    pinCount = c == c ? (u16)c : 0;
    pinReleaseEffect = releaseEffect;
    flags1 = (u8)((flags1 & ~PHYSOBJ_F1_KEEP_PINNED) | ((keep & 1) ? PHYSOBJ_F1_KEEP_PINNED : 0));
    if (body) body->SetFrozen(count != 0.0f);
}

void PhysObj::KeepAwake(f32 seconds) { activeTimer = TicksOf(seconds); }

f32 PhysObj::ClassScale() const { return kClassScales[flags3 >> 6]; }

// Hands out pointers into the live body, its mass and this record, not copies. They must not be
// used after any of these has gone. A missing body or mass gives null.
void PhysObj::GetMotionRefs(const f32** position, const VuVec** velocity, const u32** serialRef) const {
    if (position) *position = body ? &body->GetTransform().m[12] : nullptr;
    if (velocity) *velocity = body && body->mass ? &body->mass->linearVelocity : nullptr;
    if (serialRef) *serialRef = &serial;
}

// The field names do not follow the arguments: throwScale lands in attackScale, where TrackThrow
// reads it, and attackScale in unnamed2.
void PhysObj::SetScorePoints(s16 pickup, s16 destroy, s16 minThrow, s16 throwScale, s16 attackScale, s16 health) {
    score.pickup = pickup;
    score.destroy = destroy;
    score.throwDist = minThrow;
    score.attackScale = throwScale;  // word 4
    score.unnamed2 = attackScale;    // word 5
    score.health = health;
}

// Newest first. The shift runs from the end so that no entry is overwritten before it is copied,
// and the oldest drops out.
void PhysObj::PushAttacker(u16 attacker) {
    for (int i = PHYSOBJ_ATTACKERS - 1; i > 0; --i) attackers[i] = attackers[i - 1];
    attackers[0] = attacker;
}

// The previous point is set to the present position so that the first step TrackThrow measures
// does not start from an old one.
void PhysObj::StartThrowTracking() {
    flags1 |= PHYSOBJ_F1_THROW_TRACKING | PHYSOBJ_F1_DRAW_FAR;
    throwDistance = 0.0f;
    contact = previousContact = PHYSOBJ_CONTACT_NONE;
    if (body) previousPoint = BodyPosition(body);
}

// The object draws a list from the pool at its first contact of the frame and keeps it until
// EndFrame. The number of contacts is held in the first contact's count field, so it must be
// zeroed when the list is drawn.
void PhysObj::StoreContact(const VxVec& position, const VxVec& normal, const VxVec& velocity) {
    if (!contacts && g_contactPoolUsed < PHYSOBJ_CONTACT_LISTS) {
        contacts = &g_contactPool[g_contactPoolUsed++];
        contacts->contacts[0].count = 0;
    }
    if (contacts && contacts->Count() < PHYSOBJ_CONTACTS) {
        const u32 n = contacts->Count();
        PhysContact& c = contacts->contacts[n];
        c.position = position;
        c.packedNormal = PhysContactPackNormal(normal);
        c.velocity = velocity;
        contacts->contacts[0].count = n + 1;
    }
    // Runs even when the contact itself found no room, so touching something marks an unpinned
    // object as released either way.
    flags0 = (u8)(pinCount < 1 ? flags0 | PHYSOBJ_F0_RELEASED : flags0 & ~PHYSOBJ_F0_RELEASED);
}

// ---- the per-frame update ----------------------------------------------------------

void PhysObj::Update() {
    // The order matters: the sound, spark and throw steps read what the frame's collisions
    // gathered, and EndFrame wipes it. The cooldowns run down last, so a sound cooldown set in
    // step 1 already loses this frame's ticks.
    if (IsInert() || !body) return;
    const s32 ticks = FrameTime256;
    // 1. The impact sound: steady contact keeps it back until it stops for
    // the cooldown.
    if (kind != PHYSOBJ_KIND_CREATURE && impactSound != SFX_NONE) {
        const bool vehicle = kind == PHYSOBJ_KIND_VEHICLE_FORM || kind == PHYSOBJ_KIND_GROUND_VEHICLE;
        // Vehicles are judged by their strongest single impact, other objects by the sum of the
        // frame's impacts.
        const f32 measure = vehicle ? impactSpeedMax : impactSpeedSum;
        const f32 threshold = vehicle ? kVehicleSoundThreshold : kSoundThreshold;
        if (measure >= threshold) {
            bool play = true;
            // While the cooldown runs, nothing is played but the cooldown starts again, so an
            // object rubbing along stays silent. An impact too faint to hear neither plays nor
            // starts it.
            if (soundCooldown < 1) {
                // For an object that is no vehicle, a measure of 5 gives (5 - 1) * 0.05 = 0.2; the
                // limit of 0.5 is reached at 11.
                const f32 v = (measure - threshold) * kSoundVolumePerSpeed;
                const f32 volume = v > kSoundVolumeMax ? kSoundVolumeMax : v;
                if (!(volume >= kSoundVolumeMin)) {
                    play = false;
                } else {
                    const VuVec at = BodyPosition(body);
                    SfxPlayAt(impactSound, &at, volume);
                }
            }
            if (play) soundCooldown = PHYSOBJ_SOUND_COOLDOWN;
        }
    }
    // 2. Sparks where the contacts slid.
    if (kind != PHYSOBJ_KIND_CREATURE && contacts && !body->IsAsleep() && !(body->flags & BODY_FROZEN)) {
        for (u32 i = 0; i < contacts->Count(); ++i) {
            const PhysContact& c = contacts->contacts[i];
            if (VxVecLengthSq(&c.velocity) < kSparkSpeedSq) continue;
            const VuVec n = PhysContactUnpackNormal(c.packedNormal);
            // d is the speed into the surface, and r below is what remains along it. With velocity
            // (4, -1, 0) on a floor whose normal is (0, 1, 0), d is 1, count is 2 and r has length
            // 4. As 4 is more than 2 * d, this is a slide and emits 4 sparks.
            const f32 d = -VxVecDot(&n, &c.velocity);
            const s32 count = (s32)Clamp(2.0f * d, 1.0f, 10.0f);
            VxVec r;
            VxVecAddScaled(&r, &c.velocity, &n, d);
            if (VxVecLength(&r) <= std::fabs(2.0f * d))
                PfxEmit(PFX_IMPACT, count, &c.position);
            else
                PfxEmit(PFX_SPARKS, 2 * count, &c.position);
        }
    }
    // 3. Throw scoring.
    if (kind != PHYSOBJ_KIND_CREATURE && IsThrown() && (flags3 & PHYSOBJ_F3_THROW_SCORING)) {
        bool allowed = true;
        if (owner) {
            // An owner can hold throw scoring back through its state word; a kind without that
            // operation always allows it.
            const PhysObjOwnerOps& ops = PhysObjOwnerOpsOf(kind);
            allowed = !ops.stateWord || (ops.stateWord(owner) & PHYSOBJ_STATE_THROW_SCORING);
        }
        if (allowed) TrackThrow();
    }
    // 4. The active timer.
    if (activeTimer > 0) activeTimer = (s16)(activeTimer > ticks ? activeTimer - ticks : 0);
    // 5. The flight sound.
    if ((flags2 & PHYSOBJ_F2_KNOCKED_FLYING) || IsThrown()) FlightSound();
    // 6. The end of the frame.
    EndFrame();
    // 7. Cooldowns.
    if (damageCooldown > 0) damageCooldown = RunDown(damageCooldown, ticks);
    if (soundCooldown > 0) soundCooldown = RunDown(soundCooldown, ticks);
}

// Adds up the path flown since StartThrowTracking and pays points for each frame beyond the
// minimum distance. It must run before EndFrame, which clears the contact and the side 1 flag it
// reads.
void PhysObj::TrackThrow() {
    if (!body) return;
    const VuVec at = BodyPosition(body);
    if (flags1 & PHYSOBJ_F1_THROW_TRACKING) {
        // A contact ends the throw only after 10 units of flight, so a touch near the start does
        // not. The distance tested is that of the earlier frames; this frame's step is not yet in
        // it.
        if (HasContact() && throwDistance >= kThrowEndDistance) {
            flags1 &= (u8)~PHYSOBJ_F1_THROW_TRACKING;
            score.unnamed1 = 0;
            throwDistance = 0.0f;
        } else {
            const f32 step = Dist(previousPoint, at);
            throwDistance += step;
            if ((s32)throwDistance > score.throwDist) {
                // Word 4 is the throw scale, word 3 the point category.
                if (score.attackScale > 1) {
                    // The bonus is added once, as the scale is zeroed with it: a scale of 3 adds
                    // 2. Zeroing is also what stops the next frame from adding it again.
                    score.unnamed1 = (s16)(score.unnamed1 + score.attackScale - 1);
                    score.attackScale = 0;
                }
                if (flags1 & PHYSOBJ_F1_HIT_BY_SIDE1) score.unnamed1 = (s16)(score.unnamed1 + 1);
                // Multiplied by the frame time, so the total depends on how long the object stays
                // beyond the distance and not on the frame rate.
                g_gameState.AddGabi(g_gameState.responseScoring[SCORE_THROWN] * GameFrameTime);
                if (step > 0.0f) GabiFeatEvent(AWARD_THROW);
            }
        }
    }
    previousPoint = at;
}

void PhysObj::FlightSound() {
    if (!body || !body->mass) return;
    const f32 s = body->mass->linearVelocity.Length();
    if (s < kFlightSpeedMin) return;
    // The streaks are offered for knocked and thrown objects alike; the sound that follows is for
    // thrown ones.
    if (g_shellVehicle.speedStreaks) g_shellVehicle.speedStreaks(this);
    if (!IsThrown()) return;
    const u32 sound = body->mass->GetMass() > kWhooshLargeMass ? SFX_WHOOSH_LOOP_LARGE : SFX_WHOOSH_LOOP_SMALL;
    const VuVec at = BodyPosition(body);
    // The volume rises from 0 at speed 0.5 to 1.0 at speed 20.5; a speed of 10.5 gives 0.5.
    SfxPlayAt(sound, &at, Clamp((s - kFlightSpeedMin) * kSoundVolumePerSpeed, 0.0f, 1.0f));
}

// Clears what the frame gathered, so blasts and collisions have to be reported before the object's
// update to count in it.
void PhysObj::EndFrame() {
    flags1 &= (u8)~PHYSOBJ_F1_HIT_BY_SIDE1;
    previousContact = contact;
    contact = PHYSOBJ_CONTACT_NONE;
    // The list is only let go here; the pool gets it back when PhysContactPoolReset runs. The next
    // contact draws a new one.
    contacts = nullptr;
    work[0] = work[1] = 0.0f;
    damageThisFrame = impactSpeedSum = impactSpeedMax = 0.0f;
    // During tracking, previousPoint is the start of TrackThrow's next step and must stay.
    // Otherwise it takes over this frame's hit point.
    if (!(flags1 & PHYSOBJ_F1_THROW_TRACKING)) {
        previousPoint = hitPoint;
        hitPoint = VuVec(0.0f, 0.0f, 0.0f);
    }
}

void PhysObj::ReleaseLink() {
    if (link) PhysLinkRelease(link);
}

// ---- hits -------------------------------------------------------------------------

void PhysObj::TakeHit(const PhysBlast* hit) {
    // Works in stages: the impact is noted for the sound, then the side and the impact scale
    // decide whether it hurts, and only then are energy, flags and AfterDamage dealt with.
    if (!hit || IgnoresHits() || IsInert()) return;
    if (body && body->mass && body->mass->GetMass() > 0.0f) {
        impactSpeedSum += (hit->velocity.Length() + hit->force) / body->mass->GetMass();
        // Clearing the cooldown lets the next Update play the impact at once. This comes before
        // the side test, so a hit that does no harm can still be heard.
        soundCooldown = 0;
    }
    // The three side bits lie next to each other, so shifting the first by the side picks the
    // right one. A side above 2 skips the test and hurts regardless.
    if (hit->side <= 2 && !(flags2 & (PHYSOBJ_F2_HURT_BY_SIDE0 << hit->side))) return;
    const ImpactDef* d = GetImpactDef(hit->impactType);
    const f32 s = scalars.ScaleFor(hit->impactType);
    // A scale of zero means no damage, yet the owner is still told, so that it can react to the
    // hit.
    if (s == 0.0f) {
        if (owner) {
            const PhysObjOwnerOps& ops = PhysObjOwnerOpsOf(kind);
            if (ops.takeImpact) ops.takeImpact(owner, d->hitParam, this, hit->impactType, RecoilFor(this, d));
        }
        return;
    }
    // Meant for an object already destroyed and waiting to go off: a suitable impact cuts the wait
    // short, unless the last damage is still cooling down.
    if (energy < 0.0f && detonationTimer > 0 && (d->flags & IMPACT_DEF_INSTANT_DETONATE) && damageCooldown <= 0)
        detonationTimer = 1;  // goes off at the manager's next update
    const f32 damage = s * d->damage;
    // A record with an owner loses no energy here; its owner is handed the damage in AfterDamage.
    // A negative scale destroys an ownerless object outright, whatever the damage value.
    if (!owner) {
        if (s < 0.0f)
            SetEnergy(-1.0f);
        else
            AddEnergy(-damage);
        // An object that cannot die is put back to energy 1 and leaves here, so no damage is
        // recorded and AfterDamage is not reached.
        if ((flags1 & PHYSOBJ_F1_CANNOT_DIE) && energy < 0.0f) {
            energy = 1.0f;
            return;
        }
    }
    lastDamage = damage;
    damageThisFrame += damage;
    flags1 |= PHYSOBJ_F1_DAMAGED;
    flags1 = (u8)(hit->side == 1 ? flags1 | PHYSOBJ_F1_HIT_BY_SIDE1 : flags1 & ~PHYSOBJ_F1_HIT_BY_SIDE1);
    damageCooldown = PHYSOBJ_DAMAGE_COOLDOWN;
    hitPoint = hit->positionOverride ? *hit->positionOverride : hit->position;
    AfterDamage(hit->impactType, damage, hit);
}

// The common end of TakeHit and CollisionDamage. A collision passes no hit, so it names no
// attacker and earns no points.
void PhysObj::AfterDamage(u32 impactType, f32 damage, const PhysBlast* hit) {
    const ImpactDef* d = GetImpactDef(impactType);
    if ((f32)pinCount > energy) Unpin();
    if (owner) {
        // Told before the energy tests below, because the callers have not lowered an owned
        // record's energy themselves.
        const PhysObjOwnerOps& ops = PhysObjOwnerOpsOf(kind);
        if (ops.takeDamage)
            ops.takeDamage(owner, damage, d->hitParam, this, impactType, RecoilFor(this, d), hit ? hit->attacker : 0, hit);
    }
    if (energy < 0.0f) flags0 |= PHYSOBJ_F0_RELEASED;  // destroyed
    // Points, paid once for the destruction: the point value goes to 0.
    if ((energy < 0.0f || kind != PHYSOBJ_KIND_MANAGED) && kind != PHYSOBJ_KIND_CREATURE && score.destroy != 0 && hit &&
        (hit->side == 1 || hit->side == 2)) {
        // With 100 points, a ceiling of 200 and damage of 50, the hit earns 100 * 50 / 200 = 25.
        // If it also destroys the object, the full 100 is added, making 125.
        f32 p = SafeDivide((f32)score.destroy * std::fabs(damage), (f32)maxEnergy);
        if (energy < 0.0f) {
            p += (f32)score.destroy;
            score.destroy = 0;
        }
        if (hit->side == 1)
            g_gameState.AwardPoints(kAwardObject, p, 1);
        else
            g_gameState.AddDestructionPoints((s32)std::lround(p));
    }
    // Moves bits 4-5 down to bits 2-3, so the wreck changes side: 0x20 becomes 0x08, side 2. A
    // stored side of 0 leaves the present side alone.
    if (energy < 0.0f && (flags0 & PHYSOBJ_F0_SIDE_AFTER))
        flags0 = (u8)((flags0 & ~(PHYSOBJ_F0_SIDE | PHYSOBJ_F0_SIDE_AFTER)) | ((flags0 & PHYSOBJ_F0_SIDE_AFTER) >> 2));
}

// Frees the body, then the objects of linked types above and below it, and sets off the release
// effect if there is one. A count of 0 returns at once, so calling it for an unpinned object does
// nothing.
void PhysObj::Unpin() {
    if (pinCount == 0) return;
    if (body) {
        body->SetFrozen(false);
        const PhysObjType* t = g_physObjTypes ? g_physObjTypes->Find(type) : nullptr;
        if (t && t->linkedTypes[0] != PHYSOBJ_TYPE_NONE) {
            const VuMtx& m = body->GetTransform();
            // The second row of the matrix is the object's own up axis, so the search follows a
            // tilted object and not the world's vertical.
            const VuVec up(m.m[4], m.m[5], m.m[6]);
            VuVec point = BodyPosition(body);
            // Whatever stands on it, then on that, and so on upwards.
            for (int i = 0; i < kStackedMost; ++i) {
                // Each round climbs two radii: for a radius of 1.5 the points lie 3, 6, 9 and so
                // on above the centre. The climb ends at the first point where nothing was freed.
                point = point.Add(up.Scale(2.0f * radius));
                if (!PhysUnpinLinked(this, point, 2.0f * radius, true)) break;
            }
            // Below, the search is not forced, so supports marked to stay pinned are left
            // standing; above, they are released as well.
            PhysUnpinLinked(this, BodyPosition(body).Sub(up.Scale(radius)), 2.0f * radius, false);
        }
        if (pinReleaseEffect != 0 && g_physObjWorld.explodeAt) {
            const VuVec at = BodyPosition(body);
            g_physObjWorld.explodeAt(Side(), &at, pinReleaseEffect);
        }
    }
    pinCount = 0;
}

// ---- bodies ------------------------------------------------------------------------

PhysObj* PhysBodyOwner(const RigidBody* body) { return body ? reinterpret_cast<PhysObj*>(body->userWord) : nullptr; }

// Gives half sizes along the body's axes, with y as the capsule's long axis. Other shapes fall
// back to the owner's radius on all three axes, or to zero without an owner.
void PhysBodyGetExtents(const RigidBody* body, VuVec* out) {
    if (!out) return;
    *out = VuVec(0.0f, 0.0f, 0.0f);
    if (!body) return;
    const Geom* g = body->geom;
    if (g && g->shape == GEOM_BOX) {
        const BoxGeom* b = static_cast<const BoxGeom*>(g);
        *out = VuVec(b->half[0], b->half[1], b->half[2]);
    } else if (g && g->shape == GEOM_CAPSULE) {
        const CapsuleGeom* c = static_cast<const CapsuleGeom*>(g);
        *out = VuVec(c->radius, c->halfLength, c->radius);
    } else if (g && g->shape == GEOM_COMPOUND) {
        const CompoundGeom* c = static_cast<const CompoundGeom*>(g);
        *out = c->boundsMax.Sub(c->boundsMin).Scale(0.5f);
    } else {
        const PhysObj* o = PhysBodyOwner(body);
        const f32 r = o ? o->radius : 0.0f;
        *out = VuVec(r, r, r);
    }
}

// Scales the vector in place, so the axis of the spin is kept: a speed of 20 against a maximum of
// 5 is multiplied by 0.25.
void PhysClampAngularSpeed(RigidBody* body, f32 maximum) {
    if (!body || !body->mass) return;
    VuVec& w = body->mass->angularVelocity;
    const f32 s = w.Length();
    if (s > maximum && s > 0.0f) w.ScaleAssign(maximum / s);
}

// The list ends at its first PHYSOBJ_TYPE_NONE or when it is full, so a full list needs no end
// mark.
bool PhysTypeInList(const u16* list, u32 type) {
    if (!list) return false;
    for (int i = 0; i < PHYSOBJ_TYPE_LINKED && list[i] != PHYSOBJ_TYPE_NONE; ++i)
        if (list[i] == type) return true;
    return false;
}

// Frees the bodies near the point whose type is in obj's linked list. The result tells Unpin
// whether to go on climbing.
bool PhysUnpinLinked(PhysObj* obj, const VuVec& point, f32 radius, bool forced) {
    if (!obj || !obj->body || !obj->body->scene || !(radius > 0.0f)) return false;
    const PhysObjType* t = g_physObjTypes ? g_physObjTypes->Find(obj->type) : nullptr;
    if (!t) return false;
    static RigidBody* near[kNearBodiesMost];  // main thread only
    const s32 n = obj->body->scene->FindBodiesNear(point, radius * radius, kNearBodiesMost, near);
    bool any = false;
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = near[i];
        PhysObj* o = PhysBodyOwner(b);
        if (!b->mass || !b->geom || !o || !PhysTypeInList(t->linkedTypes, o->type)) continue;
        if (o->IsKeepPinned() && !forced) continue;
        VuVec c;
        // The scene search only gathers candidates. This compares squared distances to the nearest
        // surface point, so a body whose surface lies outside the radius stays pinned.
        if (b->geom->ClosestPoint(point, &c, radius * radius) >= radius * radius) continue;
        b->SetFrozen(false);
        // Cleared directly and not through Unpin, which would call this function again and
        // overwrite the shared list while the loop is reading it. It also means the neighbour's
        // own release effect is not set off.
        o->pinCount = 0;
        // A small upward push on top of the wake-up, so that the freed body starts to move.
        b->mass->linearVelocity.y += 1.0f;
        b->Wake();
        any = true;
    }
    return any;
}

u32 PhysObjNextSerial() { return g_gameState.NextObjectSerial(); }

// ---- collisions --------------------------------------------------------------------

namespace {

constexpr u32 kThrownLevels = 3;             // thrown collisions follow the three plain levels
constexpr s32 kOwnerThrowStates[2] = {30, 31};  // a creature mid-throw keeps its speed
constexpr f32 kLightThrow = 175.0f;
constexpr f32 kMediumThrow = 300.0f;
constexpr u32 kVehicleBusyStates = 0x1C0;

VuVec BodyVelocity(const RigidBody* b) { return b && b->mass ? b->mass->linearVelocity : VuVec(0.0f, 0.0f, 0.0f); }

}  // namespace

// Replaces the reported speed with the relative speed of the two bodies, cut down for light ones.
// Called from CollisionDamage after the sound values are summed, so the cut does not make the
// impact quieter.
f32 PhysObj::ThrownImpactSpeed(f32 speed) {
    if (owner && g_shellCreature.stateId) {
        const s32 state = g_shellCreature.stateId(owner);
        if (state == kOwnerThrowStates[0] || state == kOwnerThrowStates[1]) return speed;
    }
    RigidBody* other = ContactBody();
    speed = BodyVelocity(body).Sub(BodyVelocity(other)).Length();
    PhysObj* o = PhysBodyOwner(other);
    // Weight is the other body's mass times its object's radius: mass 80 and radius 2 give 160, so
    // 0.3 of the speed counts, while 200 would give 0.6. A body without an owner record weighs 0
    // and falls in the lightest class.
    const f32 weight = (other && other->mass ? other->mass->GetMass() : 0.0f) * (o ? o->radius : 0.0f);
    if (weight < kLightThrow)
        speed *= 0.3f;
    else if (weight < kMediumThrow)
        speed *= 0.6f;
    // The first such collision uses up the throw: the other object no longer counts as thrown or
    // scores.
    if (o) {
        o->flags1 &= (u8)~PHYSOBJ_F1_THROWN;
        o->flags3 &= (u8)~PHYSOBJ_F3_THROW_SCORING;
    }
    return speed;
}

// Swaps the plain collision level for a run-over level when a creature is struck by an owned
// vehicle. An early return leaves speed and level as they were, except for the same-side case,
// which sets level 0 and so stops the damage.
void PhysObj::RunOverImpact(f32* speed, u32* level) {
    if (kind != PHYSOBJ_KIND_CREATURE || !speed || !level) return;
    RigidBody* other = ContactBody();
    PhysObj* v = PhysBodyOwner(other);
    if (!v || v->kind != PHYSOBJ_KIND_VEHICLE_FORM || !v->owner) return;
    const PhysObjOwnerOps& ops = PhysObjOwnerOpsOf(PHYSOBJ_KIND_VEHICLE_FORM);
    if (ops.stateWord && (ops.stateWord(v->owner) & kVehicleBusyStates)) return;
    const VuVec mine = BodyVelocity(body), theirs = BodyVelocity(other);
    // The vehicle has to be the faster of the two; a creature running into a slower or standing
    // one keeps the plain level.
    if (!(theirs.LengthSq() > mine.LengthSq())) return;
    if (v->Side() == Side()) {
        *level = 0;
        return;
    }
    f32 vehicleMass = 0.0f, ownMass = 0.0f, limits[3] = {0.0f, 0.0f, 0.0f}, unused[3];
    const PhysObjOwnerOps& mineOps = PhysObjOwnerOpsOf(kind);
    // Both owners must supply their values before anything is changed, otherwise the plain level
    // stands.
    if (!ops.runOverValues || !ops.runOverValues(v->owner, &vehicleMass, limits)) return;
    if (!mineOps.runOverValues || !mineOps.runOverValues(owner, &ownMass, unused)) return;
    *speed = mine.Sub(theirs).Length();
    f32 ratio = ownMass > 0.0f ? vehicleMass / ownMass : 1.0f;
    // A vehicle of 2000 against a creature of 80 has a ratio of 25, held to 4, so a relative speed
    // of 10 is compared with the limits as 40. The speed handed back stays unscaled.
    ratio = Clamp(ratio, 0.25f, 4.0f);
    const f32 s = ratio * *speed;
    if (s < limits[0])
        *level = 0;
    else if (s < limits[1])
        *level = IMPACT_RUNOVERCOLLISION_MIN;
    else if (s < limits[2])
        *level = IMPACT_RUNOVERCOLLISION_MED;
    else
        *level = IMPACT_RUNOVERCOLLISION_MAX;
}

// Passes on hitPoint, so CollisionDamage must store the contact point before calling this.
void PhysObj::CollisionBuildingHit(bool byThrown) {
    if (!HasContact() || kind == PHYSOBJ_KIND_CREATURE || !g_physObjWorld.collisionHitBuildings) return;
    g_physObjWorld.collisionHitBuildings(&hitPoint, radius * 0.5f, kind, type, byThrown ? 1 : 0);
}

// Turns a contact speed into an impact level and that level into damage. Objects already
// destroyed, with energy below zero, are left out, and so is a NaN speed.
void PhysObj::CollisionDamage(f32 s, bool byThrown, const VuVec& point) {
    if (IsInert() || IgnoresHits()) return;
    if (!(s >= 0.0f) || !(energy >= 0.0f)) return;
    impactSpeedSum += s;
    if (s > impactSpeedMax) impactSpeedMax = s;
    if (byThrown) s = ThrownImpactSpeed(s);
    u32 level;
    // The tests run from the lowest threshold up, so the impact definitions must have rising
    // speeds for MIN, MED and MAX. Below the first there is no damage, but the speed already
    // counts for the sound.
    if (s < GetImpactDef(IMPACT_COLLISION_MIN)->impactVelocity) return;
    if (s < GetImpactDef(IMPACT_COLLISION_MED)->impactVelocity)
        level = IMPACT_COLLISION_MIN;
    else if (s < GetImpactDef(IMPACT_COLLISION_MAX)->impactVelocity)
        level = IMPACT_COLLISION_MED;
    else
        level = IMPACT_COLLISION_MAX;
    // Relies on the thrown levels following the plain ones in the same order, three places further
    // on.
    if (byThrown) level += kThrownLevels;
    RunOverImpact(&s, &level);
    if (level == 0) return;
    hitPoint = point;
    CollisionBuildingHit(byThrown);
    // A record with an owner takes nothing from the levels below the thrown ones, but the building
    // check above has been made for it by then.
    if (owner && level < IMPACT_THROWNCOLLISION_MIN) return;
    const f32 scale = scalars.ScaleFor(level);
    if (scale == 0.0f) return;
    const f32 damage = scale * GetImpactDef(level)->damage;
    // During the cooldown only the strongest hit counts: after a damage of 10, one of 25 first
    // gives the 10 back and then takes 25, so the loss is 25 and not 35. A smaller or equal one is
    // dropped.
    if (damageCooldown > 0) {
        if (!(damage > lastDamage)) return;
        AddEnergy(lastDamage);  // the larger hit replaces the first
    }
    damageCooldown = PHYSOBJ_DAMAGE_COOLDOWN;
    lastDamage = damage;
    if (!owner) {
        if (scale < 0.0f)
            SetEnergy(-1.0f);
        else
            AddEnergy(-damage);
        if ((flags1 & PHYSOBJ_F1_CANNOT_DIE) && energy < 0.0f) {
            energy = 1.0f;
            // The energy was just put back to 1, so there is no damage left for a larger hit to
            // give back.
            lastDamage = 0.0f;
            return;
        }
    }
    flags1 |= PHYSOBJ_F1_DAMAGED;
    hitPoint = point;
    AfterDamage(level, damage, nullptr);
}
