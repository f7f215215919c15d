// physdebris: the burning debris pieces (see physdebris.h). Main thread
// only; the physics-object manager runs its passes.
#include "game/world/managers/physdebris.h"

#include "game/shell/gametime.h"
#include "game/shell/recordutil.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Keeps a fixed pool of burning debris pieces, each tied to a physics object. Push writes requests
// into a ring; Process turns a limited number of them per call into objects through Spawn and ages
// the live pieces, and Draw emits fire and smoke according to their timers. A piece's slot, its
// bit in usedBits and usedCount change together, and OnRelease, hooked to each spawned instance,
// gives them back when the object goes. InitKinds has to run before anything can spawn, because
// kind numbers are checked against kindCount.
PhysDebris g_debris;

constexpr s32 kEvictTimer = -5;       // a piece burnt out this long may go
constexpr f32 kEvictAhead = 20.0f;    // units ahead of the view
// Ageing stops here. The value lies below kEvictTimer, so a piece whose timer has stopped can
// still be evicted.
constexpr f32 kBurnOutTimer = -30.0f;
constexpr f32 kEmitRate = 30.0f;
// For a Rand between 0 and 1, (Rand - 0.5) * 1.9 lies within 0.95 either way, which keeps start
// points just inside the box's faces.
constexpr f32 kPointSpread = 1.9f;
constexpr f32 kLaunchAcross = 15.0f;
constexpr f32 kLaunchUp = 10.0f;
constexpr u32 kBuildingKindsPerClass = 4;
// Picks one of the four kinds of a class; it has to stay one less than kBuildingKindsPerClass.
constexpr u8 kBuildingKindMask = 3;
constexpr u32 kFirstPieceTypes = 16;

f32 Rand() { return VxRandFloat(); }

// The x and y spins always add up to 2: an x of 3 gives a y of -1.
VxVec RandomSpin() {
    const f32 a = Rand() * 8.0f - 4.0f;
    return VxVec{a, 2.0f - a, Rand() * 10.0f - 5.0f};
}

// One bit per piece, 32 to a word: piece 37 is bit 5 of word 1.
bool Used(const PhysDebris& d, int i) { return (d.usedBits[i >> 5] >> (i & 31)) & 1u; }
// Changes the bit only; whoever calls it must keep usedCount in step.
void SetUsed(PhysDebris& d, int i, bool on) {
    const u32 bit = 1u << (i & 31);
    d.usedBits[i >> 5] = on ? d.usedBits[i >> 5] | bit : d.usedBits[i >> 5] & ~bit;
}

// The sound a damage level of a material class plays, by the class nibble.
const u32 kMediumSounds[7] = {SFX_IMPACT_STRUCTURE_MED_CONCRETE, SFX_IMPACT_STRUCTURE_MED_BRICK,
                              SFX_IMPACT_STRUCTURE_MED_WOOD,     SFX_IMPACT_STRUCTURE_MED_METAL,
                              SFX_IMPACT_STRUCTURE_MED_CORRUGATED, SFX_IMPACT_STRUCTURE_MED_GLASS,
                              SFX_IMPACT_STRUCTURE_SMALL_TENT};
const u32 kLargeSounds[7] = {SFX_IMPACT_STRUCTURE_LARGE_CONCRETE, SFX_IMPACT_STRUCTURE_LARGE_BRICK,
                             SFX_IMPACT_STRUCTURE_LARGE_WOOD,     SFX_IMPACT_STRUCTURE_LARGE_METAL,
                             SFX_IMPACT_STRUCTURE_LARGE_CORRUGATED, SFX_IMPACT_STRUCTURE_SMALL_GLASS,
                             SFX_IMPACT_STRUCTURE_SMALL_TENT};
// Pieces of the four classes each damage kind throws.
const u8 kPieces[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {4, 0, 0, 0}, {1, 2, 1, 0}, {0, 1, 1, 2}};

}  // namespace

PhysDebris* g_physDebris = &g_debris;

// Rewinds the cursors and forgets the waiting sound, but leaves live pieces and queued requests
// alone; Clear drops those.
void PhysDebris::Reset() {
    ringCursor = 0;
    requestCursor = 0;
    pendingSound = SFX_NONE;
    pendingLevel = 0;
    pendingPosition = VuVec();
}

// The order built here is what request kinds index: 0 to 15 are the consecutive building types,
// four to a class, 16 and 17 plain debris and 18 vehicle debris. An effect id below zero makes
// Draw skip that effect.
void PhysDebris::InitKinds() {
    const s32 fire = ParticleFindInSet("BitFire1", 0);
    const s32 smoke = ParticleFindInSet("BitSmoke1", 0);
    const u32 types[] = {PHYSOBJ_TYPE_DEBRIS, PHYSOBJ_TYPE_DEBRIS, PHYSOBJ_TYPE_VEHICLE_DEBRIS};
    kindCount = 0;
    for (u32 i = 0; i < kFirstPieceTypes + 3; ++i) {
        PhysDebrisKind& k = kinds[kindCount++];
        k.type = i < kFirstPieceTypes ? PHYSOBJ_TYPE_BUILDING_DEBRIS + i : types[i - kFirstPieceTypes];
        k.fire = fire;
        k.smoke = smoke;
        k.fireLimit = PHYSDEBRIS_FIRE_LIMIT;
        k.smokeLimit = PHYSDEBRIS_SMOKE_LIMIT;
    }
}

void PhysDebris::Push(const VuVec& position, const VuVec& velocity, const VxVec& spin, u8 kind, u8 mask) {
    PhysDebrisRequest& r = requests[requestCursor];
    requestCursor = (requestCursor + 1) % PHYSDEBRIS_REQUESTS;  // a full ring overwrites the oldest
    r.position = position;
    r.velocity = velocity;
    r.spin = spin;
    r.kind = kind;
    // The low four bits carry the variant mask that Spawn reads back; the queued bit must stay
    // clear of them.
    r.flags = (u8)(PHYSDEBRIS_QUEUED | (mask & 0x0F));
}

// Scatters the requests through the body's box and adds a random velocity to the body's own. With
// a spread of 4 and Rand between 0 and 1, a piece gains up to 4 either way in x and z, but only 0
// to 4 upwards in y. kindList must hold count entries, and the mask of 0 means that exactly these
// kinds are spawned.
void PhysDebris::Queue(RigidBody* body, f32 spread, const u8* kindList, s32 count) {
    if (!body || !kindList) return;
    VuVec half;
    PhysBodyGetExtents(body, &half);
    const VuVec base = body->mass ? body->mass->linearVelocity : VuVec(0.0f, 0.0f, 0.0f);
    for (s32 i = 0; i < count; ++i) {
        const VuVec local((Rand() - 0.5f) * kPointSpread * half.x, (Rand() - 0.5f) * kPointSpread * half.y,
                          (Rand() - 0.5f) * kPointSpread * half.z);
        const VuVec at = local.TransformedBy(body->GetTransform());
        const VuVec v(base.x + (Rand() - 0.5f) * spread * 2.0f, base.y + Rand() * spread,
                      base.z + (Rand() - 0.5f) * spread * 2.0f);
        Push(at, v, RandomSpin(), kindList[i], 0);
    }
}

// Frees the burnt-out, unheld piece farthest from a point ahead of the camera, where its loss is
// least likely to be noticed. When no piece qualifies, best is still 0 and piece 0 goes, whatever
// its state, so a full pool always yields a slot.
s32 PhysDebris::Evict() {
    const VxCamera* c = VxCameraGetCurrent();
    VuVec ahead;
    if (c) {
        const VuMtx& m = c->matrix;
        ahead = VuVec(m.m[12] + m.m[8] * kEvictAhead, m.m[13] + m.m[9] * kEvictAhead, m.m[14] + m.m[10] * kEvictAhead);
    }
    s32 best = 0;
    // Below any squared distance, so that a piece exactly at the point can still be chosen.
    f32 bestD = -1.0f;
    for (int i = 0; i < PHYSDEBRIS_PIECES; ++i) {
        const PhysDebrisPiece& p = pieces[i];
        if (!Used(*this, i) || !(p.timer < (f32)kEvictTimer) || !p.body) continue;
        const PhysObj* o = PhysBodyOwner(p.body);
        if (o && o->IsHeld()) continue;
        const VuMtx& m = p.body->GetTransform();
        const f32 d = DistSq(VuVec(m.m[12], m.m[13], m.m[14]), ahead);
        if (d > bestD) {
            bestD = d;
            best = i;
        }
    }
    // If removing the instance has already run OnRelease, the slot's handle is PHYSOBJ_HANDLE_NONE
    // by the second call, which then matches no used piece and changes nothing.
    PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, pieces[best].handle);
    if (inst && inst->InUse()) PhysMan::RemoveInstance(g_physManData, inst);
    OnRelease(pieces[best].handle);  // cleared even when its object was gone already
    return best;
}

void PhysDebris::Spawn(PhysDebrisRequest* request) {
    if (!g_physManData) return;
    // Evicting comes before the search, which would otherwise find no free slot in a full pool.
    if (usedCount >= PHYSDEBRIS_PIECES) Evict();
    s32 slot = -1;
    for (int k = 0; k < PHYSDEBRIS_PIECES; ++k) {
        const int i = (int)((ringCursor + (u32)k) % PHYSDEBRIS_PIECES);
        if (!Used(*this, i)) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return;
    const u32 mask = request->flags & 0x0F;
    const u32 r = VxRand() >> 16;
    VuMtx m = VxMtxIdentity;
    m.m[12] = request->position.x;
    m.m[13] = request->position.y;
    m.m[14] = request->position.z;
    PhysObjHandle h = PHYSOBJ_HANDLE_NONE;
    u32 kind = 0;
    // Tries the variants in turn from a random start until one spawns. With kind 4, mask 3 and r
    // ending in binary 10, the order is 6, 7, 4, 5; with mask 0 there is a single try.
    for (u32 k = 0; k <= mask && h == PHYSOBJ_HANDLE_NONE; ++k) {
        kind = request->kind + ((r + k) & mask);
        if (kind >= kindCount) continue;
        h = PhysMan::SpawnObject(g_physManData, kinds[kind].type, &m, 1);
    }
    // Nothing has been recorded for the slot yet, so a failed spawn leaves the pool as it was.
    if (h == PHYSOBJ_HANDLE_NONE) return;
    PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, h);
    // Without this hook the slot would keep pointing at a body whose object is gone.
    inst->release = OnRelease;
    PhysObj* obj = &inst->block->obj;
    RigidBody* body = inst->body;
    PhysDebrisPiece& p = pieces[slot];
    p.body = body;
    p.handle = h;
    p.kind = (u16)kind;
    p.timer = PHYSDEBRIS_START_TIMER;
    SetUsed(*this, slot, true);
    ++usedCount;
    ringCursor = (u32)(slot + 1) % PHYSDEBRIS_PIECES;
    body->Wake();
    if (body->mass) {
        body->mass->linearVelocity = request->velocity;
        body->mass->angularVelocity = VuVec(request->spin.x, request->spin.y, request->spin.z);
    }
    // The piece stays in the flying group until its timer runs out in Process.
    if (body->geom) body->geom->SetGroup(PHYSDEBRIS_GROUP_FLYING);
    obj->flags0 |= PHYSOBJ_F0_RELEASED;
    obj->flags2 |= PHYSOBJ_F2_KNOCKED_FLYING;
    obj->Unpin();
}

void PhysDebris::Process() {
    // One sound at most per call; zeroing the level lets the next damage of any level set a new
    // one.
    if (pendingLevel) {
        SfxPlayAt(pendingSound, &pendingPosition, 1.0f);
        pendingLevel = 0;
    }
    s32 spawned = 0;
    for (int k = 0; k < PHYSDEBRIS_REQUESTS && spawned < PHYSDEBRIS_SPAWNS_PER_FRAME; ++k) {
        PhysDebrisRequest& r = requests[(ringCursor + (u32)k) % PHYSDEBRIS_REQUESTS];
        if (!(r.flags & PHYSDEBRIS_QUEUED)) continue;
        // Cleared before spawning, so a request that fails is dropped rather than tried again. It
        // still counts towards the limit.
        r.flags &= (u8)~PHYSDEBRIS_QUEUED;
        Spawn(&r);
        ++spawned;
    }
    for (int i = 0; i < PHYSDEBRIS_PIECES; ++i) {
        if (!Used(*this, i)) continue;
        PhysDebrisPiece& p = pieces[i];
        // The group changes once, in the frame where the timer crosses zero: 0.02 less a frame of
        // 0.03 gives -0.01 and the piece counts as landed. From then on only the timer moves.
        if (p.timer > 0.0f) {
            p.timer -= GameFrameTime;
            if (p.timer <= 0.0f && p.body && p.body->geom) p.body->geom->SetGroup(PHYSDEBRIS_GROUP_LANDED);
        } else if (p.timer > kBurnOutTimer) {
            p.timer -= GameFrameTime;
        }
    }
}

void PhysDebris::Draw() {
    if (!g_pfxBursts.particle) return;
    for (int i = 0; i < PHYSDEBRIS_PIECES; ++i) {
        const PhysDebrisPiece& p = pieces[i];
        if (!Used(*this, i) || !p.body || p.kind >= kindCount) continue;
        const PhysDebrisKind& k = kinds[p.kind];
        const VuMtx& m = p.body->GetTransform();
        const VxVec at{m.m[12], m.m[13], m.m[14]};
        // Fire and smoke each last while the timer is above their own limit, so the two can end at
        // different times.
        if (p.timer > k.fireLimit && k.fire >= 0) g_pfxBursts.particle(k.fire, &at, kEmitRate, GameFrameTime);
        if (p.timer > k.smokeLimit && k.smoke >= 0) g_pfxBursts.particle(k.smoke, &at, kEmitRate, GameFrameTime);
    }
}

// Static, so it reaches the pool through g_physDebris. A handle that no used piece holds changes
// nothing, which makes repeated calls harmless.
void PhysDebris::OnRelease(PhysObjHandle handle) {
    PhysDebris& d = *g_physDebris;
    for (int i = 0; i < PHYSDEBRIS_PIECES; ++i) {
        PhysDebrisPiece& p = d.pieces[i];
        if (!Used(d, i) || p.handle != handle) continue;
        p = PhysDebrisPiece{nullptr, PHYSOBJ_HANDLE_NONE, 0, 0.0f};
        SetUsed(d, i, false);
        if (d.usedCount) --d.usedCount;
    }
}

void PhysDebris::Clear() {
    for (int i = 0; i < PHYSDEBRIS_PIECES; ++i) {
        if (!Used(*this, i)) continue;
        // Copied first, because removing the instance may run OnRelease and blank the slot.
        const PhysObjHandle h = pieces[i].handle;
        PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, h);
        if (inst && inst->InUse()) PhysMan::RemoveInstance(g_physManData, inst);
        OnRelease(h);
    }
    for (PhysDebrisRequest& r : requests) r.flags = 0;
    for (u32& b : usedBits) b = 0;
    usedCount = 0;
    for (PhysDebrisPiece& p : pieces) p = PhysDebrisPiece{nullptr, PHYSOBJ_HANDLE_NONE, 0, 0.0f};
}

// The highest damage level since the last Process call chooses the sound; at equal levels the
// first one stands. Kinds outside 1 to 4 do nothing, and kind 1 adds no pieces.
void BuildingSpawnDebris(PhysDebris* d, const BuildingDebrisSource& b, const VuMtx& M, VxAngle angle, int kind) {
    if (!d || kind < 1 || kind > 4) return;
    const u32 material = b.materialClass & 0x0F;
    switch (kind) {
        case 1:
            if (d->pendingLevel < 1) {
                d->pendingSound = SFX_IMPACT_STRUCTURE_LARGE_ROCK;
                d->pendingLevel = 1;
            }
            return;  // a sound and no pieces
        case 2:
            if (d->pendingLevel < 2 && b.hasSceneObject) {
                d->pendingSound = SFX_IMPACT_STRUCTURE_SMALL_GLASS;
                d->pendingLevel = 2;
            }
            break;
        case 3:
            if (d->pendingLevel < 3) {
                d->pendingLevel = 3;
                // The class nibble can reach 15 but the sound tables have seven entries, hence the
                // check.
                if (material < 7) d->pendingSound = kMediumSounds[material];
            }
            break;
        default:
            if (d->pendingLevel < 4) {
                d->pendingLevel = 4;
                d->pendingPosition = VuVec(M.m[12], M.m[13], M.m[14]);
                if (material < 7) d->pendingSound = kLargeSounds[material];
            }
            break;
    }
    // All pieces of one call share this velocity and differ only in start point and spin. An angle
    // of 0 gives 0 across x, 10 up and 15 along z.
    const VuVec launch(kLaunchAcross * VxAngSin(angle), kLaunchUp, kLaunchAcross * VxAngCos(angle));
    // Each class starts at kind 4 * c. Damage kind 4 has the row 0, 1, 1, 2: one piece from kinds
    // 4 to 7, one from 8 to 11 and two from 12 to 15.
    for (u32 c = 0; c < 4; ++c)
        for (u8 n = 0; n < kPieces[kind][c]; ++n) {
            const VuVec local((Rand() - 0.5f) * kPointSpread * b.halfSize.x, (Rand() - 0.5f) * kPointSpread * b.halfSize.y,
                              (Rand() - 0.5f) * kPointSpread * b.halfSize.z);
            d->Push(local.TransformedBy(M), launch, RandomSpin(), (u8)(kBuildingKindsPerClass * c), kBuildingKindMask);
        }
}
