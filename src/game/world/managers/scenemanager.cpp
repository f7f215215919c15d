// scenemanager: the level's physics world and its callbacks (see
// scenemanager.h).
//
// Falling bodies: a body below y -170 is put back rather than falling
// forever. A physics object of the manager (kind 32) or a scenery body
// (kind 2) is frozen where it is, with a pin count of 0, and raised by 5.0;
// anything else is dropped from 250 straight down onto the ground under it
// (or set at y 50 when nothing is there) and put to sleep.
#include "game/world/managers/scenemanager.h"
#include "game/world/state/partsweep.h"

#include "game/world/state/scorchmarks.h"

#include <cmath>
#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/modules.h"
#include "game/shell/recordutil.h"
#include "game/shell/renderhooks.h"
#include "game/shell/editorshooks.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/physobjowner.h"
#include "game/world/records/specialbounds.h"
#include "game/world/state/physquery.h"
#include "game/world/state/physworld.h"
#include "ai/aihooks.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"

// Set by the constructor; the destructor clears it only if it still points at the manager being
// destroyed.
SceneManager* g_sceneManager = nullptr;
// One record shared by all bodies that have none of their own. PreStep hands it out, so nothing
// kept in it belongs to a single body.
PhysObj g_sceneDefaultRecord{};
// Counts the pieces of all lists together: AddPiece raises it, Remove lowers it, and AddPiece
// holds it against the limit.
s32 g_looseBodyCount = 0;

namespace {

// The pairs that never collide: group, and the groups it never meets.
struct GroupPairs {
    u32 group;
    u32 mask;
};
// A pair may stand under one group only: 0 with 7 is listed just under 7, so a lookup has to try
// both ways round.
constexpr GroupPairs kNeverCollide[] = {
    {5, (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8)},
    {6, 0x7Eu},   // 1 to 6
    {7, 0xBFu},   // 0 to 5 and 7
    {8, 0x3Eu},   // 1 to 5
};

constexpr f32 kRecoverRaise = 5.0f;
constexpr f32 kDropFrom = 250.0f;
constexpr f32 kDropLength = 500.0f;
constexpr f32 kNoGroundY = 50.0f;
constexpr f32 kPieceLifeBase = 8.0f;
constexpr f32 kPieceLifeRandom = 3.0f;
constexpr f32 kPieceSpeed = 10.0f;
constexpr f32 kPieceSpin = 50.0f;
constexpr f32 kPieceMaxSpeed = 20.0f;
constexpr f32 kPieceSink = 5.0f;
// Serves twice: as the world's contact slop and as the amount added to each half extent of a
// piece's box.
constexpr f32 kBoxGrowth = 0.05f;
constexpr u8 kShapeFast = 0x08;
constexpr u8 kShapeToi = 0x20;
constexpr u8 kMassFlag = 0x01;

// Indexed by the menu items' ids. It lives outside the manager, so the choices outlast a level.
u8 g_debugOptions[SCENE_DEBUG_OPTIONS];
bool g_debugMenuBuilt = false;
RigoScene* g_debugWorld = nullptr;
eduiMenu* g_debugSubmenu = nullptr;

// Drops the low 16 bits and divides by 65536, so 0x40000000 gives 0.25.
f32 RandomUnit() { return (f32)(VxRand() >> 16) / 65536.0f; }

VuVec BodyPos(const RigidBody* b) {
    const VuMtx& m = b->GetTransform();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

// The kind is checked before the owner is used as a creature, since other kinds may keep something
// else there.
bool BelongsToCreature(const PhysObj* r) { return r && r->kind == PHYSOBJ_KIND_CREATURE && r->owner; }

void TouchCreature(PhysObj* r, RigidBody* other) {
    if (BelongsToCreature(r) && g_shellCreature.touchBody) g_shellCreature.touchBody(r->owner, other);
}

// A missing body, or one without mass, counts as standing still, so contacts with fixed geometry
// need no case of their own.
VuVec PointVelocity(const RigidBody* b, const VuVec& p) {
    VuVec v(0.0f, 0.0f, 0.0f);
    if (b && b->mass) b->mass->GetPointVelocity(p, &v);
    return v;
}

// Marks the slot as used before returning it, so a caller that then gives up must clear the mark
// itself. Returns null when all slots are taken.
BodyListEntry* TakeEntry(BodyList* list) {
    for (int i = 0; i < BODYLIST_LIMIT; ++i)
        if (!list->used[i]) {
            list->used[i] = 1;
            return &list->pool[i];
        }
    return nullptr;
}

}  // namespace

// Tries the table with each group in either role: 0 and 7 fail on bit 0 of group 7's mask, while 6
// and 7 appear in neither mask and collide. Both groups must be below 32 for the shifts.
bool SceneGroupsCollide(u32 a, u32 b) {
    for (const GroupPairs& p : kNeverCollide) {
        if (a == p.group && (p.mask >> b) & 1) return false;
        if (b == p.group && (p.mask >> a) & 1) return false;
    }
    return true;
}

// ---- the loose-body list ---------------------------------------------------------

BodyList::BodyList(RigoScene* w) : world(w), smallestVolume(BODYLIST_SMALLEST), limit(BODYLIST_LIMIT), head(nullptr), effect(-1) {
    for (u8& u : used) u = 0;
}

// Until this runs the effect is -1, and Update removes pieces without showing one.
void BodyList::LoadEffect() { effect = ParticleFindInSet("FootImpact", 0); }

s32 BodyList::Count() const {
    s32 n = 0;
    for (const BodyListEntry* e = head; e; e = e->next) ++n;
    return n;
}

// Takes the body out of the world, unlinks the entry, deletes the body and frees the slot, in that
// order, so the world is not left holding a deleted body. Null does nothing.
void BodyList::Remove(BodyListEntry* e) {
    if (!e) return;
    if (e->body && world) world->RemoveBody(e->body);
    // An entry with no previous one is the head, so the head moves on instead.
    if (e->previous)
        e->previous->next = e->next;
    else
        head = e->next;
    if (e->next) e->next->previous = e->previous;
    --g_looseBodyCount;
    delete e->body;
    e->body = nullptr;
    // The entry's place in the pool gives its slot; clearing the mark lets TakeEntry give it out
    // again.
    used[e - pool] = 0;
}

void BodyList::ReleaseAll() {
    while (head) Remove(head);
}

// Oldest here means the least life left, not the first added, since lives are partly random. An
// empty list ends in Remove(nullptr), which does nothing.
void BodyList::ReleaseOldest() {
    BodyListEntry* oldest = nullptr;
    for (BodyListEntry* e = head; e; e = e->next)
        if (!oldest || e->object.detonationTimer < oldest->object.detonationTimer) oldest = e;
    Remove(oldest);
}

void BodyList::AddModelPieces(const BodyModelPart* parts, s32 count, const VuMtx& placed, Creature* owner) {
    if (!parts || count <= 0 || !world) return;
    for (s32 i = 0; i < count; ++i) {
        VxVec lo, hi;
        if (!SpecialBounds(parts[i].part, &lo, &hi)) continue;
        VuMtx joint;
        VxMtxMul(&joint, &parts[i].joint, &placed);
        // A null result alone may only mean a part too small to keep, so the loop goes on; it ends
        // when no slot is free either.
        if (AddPiece(parts[i].part, lo, hi, joint, owner) == nullptr && !TakeEntryFree()) return;
    }
}

// Only looks for a free slot; unlike TakeEntry it marks nothing.
bool BodyList::TakeEntryFree() const {
    for (u8 u : used)
        if (!u) return true;
    return false;
}

// Makes a box body for one part, throws it upward and links it at the head of the list. Returns
// null for a part below the smallest volume, or when no slot or body can be had.
BodyListEntry* BodyList::AddPiece(ShellSpecial part, const VxVec& lo, const VxVec& hi, const VuMtx& joint,
                                  Creature* owner) {
    if (!world) return nullptr;
    // Centre and half extents: bounds from (0, 0, 0) to (2, 4, 6) give c (1, 2, 3), h (1, 2, 3)
    // and a volume of 8 x 6 = 48.
    const VuVec c((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
    const VuVec h(hi.x - c.x, hi.y - c.y, hi.z - c.z);
    // Written as a negated >= so that a NaN volume is turned away too.
    if (!(8.0f * h.x * h.y * h.z >= smallestVolume)) return nullptr;
    // The body's origin is the box centre, so the shift to the centre is applied before the joint.
    // The offset of -c stored below undoes it in Draw, which puts the part exactly on its joint at
    // first.
    VuMtx m = VxMtxIdentity;
    m.SetTrans(c);
    VxMtxMul(&m, &m, &joint);
    while (g_looseBodyCount >= limit && head) ReleaseOldest();
    BodyListEntry* e = TakeEntry(this);
    if (!e) return nullptr;
    RigidBody* b = RigidBody::CreateBox(BODYLIST_PIECE_MASS, VuVec(h.x + kBoxGrowth, h.y + kBoxGrowth, h.z + kBoxGrowth));
    if (!b) {
        // The entry is not linked or counted yet, so Remove cannot be used; only the slot goes
        // back.
        used[e - pool] = 0;
        return nullptr;
    }
    b->SetTransform(m);
    if (b->mass) b->mass->flags |= kMassFlag;
    e->next = e->previous = nullptr;
    e->body = b;
    e->part = part;
    e->offset = VuVec(-c.x, -c.y, -c.z);
    e->owner = owner;
    e->object = PhysObj{};
    e->object.Reset();
    e->object.kind = PHYSOBJ_KIND_PLAIN;
    e->object.impactSound = SCENE_BODY_SOUND;
    e->object.body = b;
    e->object.score.destroy = 0;
    e->object.UpdateRadius();
    e->object.serial = PhysObjNextSerial();
    // Ties the body to its own record, so PreStep does not give it the shared default one.
    b->userWord = reinterpret_cast<uintptr_t>(&e->object);
    ++g_looseBodyCount;
    // The detonation timer serves as the remaining life, 8 to 11 seconds in ticks; a random 0.5
    // gives 9.5 seconds.
    e->object.detonationTimer = (s16)((kPieceLifeBase + kPieceLifeRandom * RandomUnit()) * PHYSOBJ_TICKS_PER_SECOND);
    if (b->mass) {
        // The height part is fixed at 0.5, so the vector cannot be zero and points upward: with
        // both sides at -0.5 the piece still rises at about 5.8 of its speed of 10.
        VuVec up(RandomUnit() - 0.5f, 0.5f, RandomUnit() - 0.5f);
        up.Normalise();
        b->mass->linearVelocity = up.Scale(kPieceSpeed);
        // Spins about the piece's own x axis, the first row of its matrix, at 25 to 75.
        b->mass->angularVelocity = VuVec(m.m[0], m.m[1], m.m[2]).Scale(kPieceSpin * (0.5f + RandomUnit()));
    }
    e->next = head;
    if (head) head->previous = e;
    head = e;
    // Added last, once the record, velocities and links are complete.
    world->AddBody(b);
    return e;
}

void BodyList::Update() {
    for (BodyListEntry* e = head; e;) {
        // Read before Remove can give this entry's slot back.
        BodyListEntry* next = e->next;
        e->object.detonationTimer = (s16)(e->object.detonationTimer - FrameTime256);
        // A piece stays only while its owner's break field, shifted down by 5, equals
        // BODYLIST_LIVE_STATE. With no owner or no hook the test passes, and the timer alone ends
        // the piece.
        const bool wrecked = !e->owner || !g_shellCreature.secondFlagWord ||
                             (g_shellCreature.secondFlagWord(e->owner) & BODYLIST_OWNER_BREAK_FIELD) >> 5 ==
                                 BODYLIST_LIVE_STATE;
        if (e->object.detonationTimer < 0 || !wrecked) {
            if (effect >= 0 && e->body) {
                const VuVec at = BodyPos(e->body);
                VxParticleAddEffectRotated(effect, &at, 1, GameFrameTime, 0, 0, nullptr);
            }
            Remove(e);
        } else if (e->body && e->body->mass) {
            PhysClampBodySpeed(e->body, kPieceMaxSpeed);
            // A pull on top of the world's gravity, applied after the clamp, so a piece can leave
            // here slightly above the top speed until the next update.
            e->body->mass->linearVelocity.y -= kPieceSink * GameFrameTime;
        }
        e = next;
    }
}

void BodyList::Draw() const {
    if (!g_shellRender.specialDraw) return;
    for (const BodyListEntry* e = head; e; e = e->next) {
        if (!e->part || !e->body) continue;
        // The offset moves the part's box centre to the origin before the body's transform turns
        // and places it.
        VuMtx offset = VxMtxIdentity;
        offset.SetTrans(e->offset);
        VuMtx m;
        VxMtxMul(&m, &offset, &e->body->GetTransform());
        g_shellRender.specialDraw(e->part, &m);
    }
}

// ---- the manager -------------------------------------------------------------------

SceneManager::SceneManager(u8** cursor, u8** end) {
    type = QL_SCENEMANAGER;
    g_sceneManager = this;
    BuildWorld(cursor, end);
    // The list needs the finished world. Without one, bodies stays null, which is why its users
    // check it.
    if (world) {
        void* mem = LevelHeapAllocAt(cursor, end ? *end : nullptr, sizeof(BodyList), true);
        if (mem) bodies = new (mem) BodyList(world);
    }
}

SceneManager::~SceneManager() {
    if (g_sceneManager == this) g_sceneManager = nullptr;
    // The pieces go while the world pointer is still there for Remove to use. The list itself lies
    // in level memory, so it is only forgotten, not deleted.
    if (bodies) bodies->ReleaseAll();
    bodies = nullptr;
    if (PhysWorldGet() == world) PhysWorldSet(nullptr);
    PartSetPhysicsScene(nullptr, 1);
    VxParticleSetCollisionWorld(nullptr);
    aiSetCollisionWorld(nullptr);
}

// The ground decals start each level afresh, with the level's materials;
// the level's modules are set up by now, so the loose pieces find the
// effect they end with.
void SceneManager::EnterLevel(LevelRecord*, u8**, u8**) {
    g_scorchMarks.Reset();
    ScorchMarks::FindMaterials();
    if (bodies) bodies->LoadEffect();
}

void SceneManager::Draw() {
    if (bodies) bodies->Draw();
    g_scorchMarks.Draw();
    DebugDraw();
}

// Sets up the physics heap in level memory, creates and fills the world, prepares its bodies and
// then hands it to the other systems. An early return leaves world unset, so the rest of the class
// tests it before use.
void SceneManager::BuildWorld(u8** cursor, u8** end) {
    const LevelRecord* level = g_currentLevel;
    const u32 size = SCENE_KIT_HEAP + (level ? level->extraPhysicsMemory : 0) + SCENE_KIT_HEAP_SPARE;
    u8* block = static_cast<u8*>(LevelHeapAllocAt(cursor, end ? *end : nullptr, size, false));
    if (!block) {
        VX_WARNING("SceneManager: no room for the physics heap in the level's memory");
        return;
    }
    kitCursor = block;
    kitEnd = block + size;
    if (RigoHeapInit(&kitCursor, &kitEnd) != 0) {
        VX_WARNING("SceneManager: the physics heap could not be set up");
        return;
    }
    // A fixed seed, so each world built starts from the same point in the random sequence.
    VxRandSetSeed(1);
    const s32 capacity = g_physicsLimits.maxBodies > 0 ? g_physicsLimits.maxBodies : SCENE_BODIES_DEFAULT;
    world = new RigoScene(capacity);
    if (!world) return;
    RigoSetContactSlop(kBoxGrowth);
    world->contactAdded = SceneOnContact;
    world->bodyRemoved = SceneOnBodyRemoved;
    world->SetIterations(SCENE_ITERATIONS);
    if (level && g_shellRender.scenePhysics) {
        for (int i = 0; i < LEVEL_SCENES; ++i) {
            RigoSceneSource source{};
            if (level->scenes[i] && g_shellRender.scenePhysics(level->scenes[i], &source)) world->LoadScene(source);
        }
    }
    world->SetGravity(SCENE_GRAVITY);
    g_gameState.MaskCollisionGroups(0xFFFF);
    g_sceneDefaultRecord.Reset();
    // Inert keeps bodies on the shared record from being registered as quick-cast targets in
    // PreStep.
    g_sceneDefaultRecord.flags2 |= PHYSOBJ_F2_INERT;
    // The frame reads the fixed rate each frame end; the level builds on the
    // worker, so the clear is handed to the main thread.
    VxBGOnMainThread([] { ClearFixedFrameRate(); });
    // Tells the world about the same table SceneGroupsCollide reads, one pair for each set bit;
    // mask 0x7E disables group 6 against 1 to 6.
    for (const GroupPairs& p : kNeverCollide)
        for (u32 g = 0; g < 16; ++g)
            if ((p.mask >> g) & 1) world->DisableGroupPair((int)p.group, (int)g);
    material.friction = 0.0f;
    // Comes before AttachRecords, so bodies without geometry are gone before records are spent on
    // them.
    PrepareBodies();
    AttachRecords();
    PhysWorldSet(world);
    if (StaticWorld* s = world->GetStaticWorld()) {
        // The particles, the PART debris (which bounces off it), the
        // editors and the AI all take the level's static world.
        VxParticleSetCollisionWorld(s);
        CollisionSetWorld(s);
        PartSetPhysicsScene(world, 1);
        if (g_shellEditor.setCollisionWorld) g_shellEditor.setCollisionWorld(s, 0);
        aiSetCollisionWorld(s);
    }
}

namespace {

// The world's bodies (at most the pre-step's number), each handed to visit
// until it answers false.
template <typename Visit>
void ForEachBody(RigoScene* world, Visit visit) {
    if (!world) return;
    // The bodies are listed before the first visit, which lets PrepareBodies remove one while the
    // walk goes on.
    ArrayBuffer<RigidBody*, SCENE_PRESTEP_MOST> list;
    world->GetBodies(&list);
    for (s32 i = 0; i < list.count; ++i)
        if (list.data[i] && !visit(list.data[i])) return;
}

}  // namespace

// Puts the static world and platforms in one group and the loaded bodies in another, and drops any
// body without geometry, which has no shape to carry a group.
void SceneManager::PrepareBodies() {
    if (!world) return;
    if (world->GetStaticWorld()) world->GetStaticWorld()->SetGroup((int)SCENE_GROUP_STATIC);
    world->SetPlatformGroup((int)SCENE_GROUP_STATIC);
    ForEachBody(world, [&](RigidBody* b) {
        if (b->geom)
            b->geom->SetGroup((int)SCENE_GROUP_BODIES);
        else
            world->RemoveBody(b);
        return true;
    });
}

void SceneManager::AttachRecords() {
    ForEachBody(world, [](RigidBody* b) {
        void* mem = LevelHeapAlloc(sizeof(PhysObj), true);
        // Out of memory ends the walk; the bodies not reached get the shared default record in
        // PreStep.
        if (!mem) return false;
        PhysObj* r = new (mem) PhysObj{};
        r->Reset();
        r->kind = PHYSOBJ_KIND_PLAIN;
        r->impactSound = SCENE_BODY_SOUND;
        r->body = b;
        r->destructionEffect = 0;
        r->serial = PhysObjNextSerial();
        r->UpdateRadius();
        b->userWord = reinterpret_cast<uintptr_t>(r);
        return true;
    });
}

void SceneRecoverFallenBody(RigidBody* b, PhysObj* r) {
    if (!b) return;
    if (b->mass) {
        // Stops the body first, or it would carry the speed of its fall to the new place.
        b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        b->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    if (r) {
        // Ends any hold or throw, so the moved body does not go on as a scoring throw.
        r->flags1 &= (u8)~(PHYSOBJ_F1_HELD | PHYSOBJ_F1_THROWN | PHYSOBJ_F1_THROW_TRACKING);
        r->flags2 &= (u8)~PHYSOBJ_F2_KNOCKED_FLYING;
        r->flags3 &= (u8)~PHYSOBJ_F3_THROW_SCORING;
        r->flags0 |= PHYSOBJ_F0_RELEASED;
    }
    // A body without a record is treated as plain scenery, so it is frozen and raised rather than
    // dropped.
    const u32 kind = r ? r->kind : PHYSOBJ_KIND_PLAIN;
    VuMtx m = b->GetTransform();
    if (kind == PHYSOBJ_KIND_MANAGED || kind == PHYSOBJ_KIND_PLAIN) {
        if (r) r->SetPinned(0.0001f, 0, 0);
        b->SetFrozen(true);
        if (r) r->pinCount = 0;
        // A body far below the limit comes up over several frames: from -178 it goes to -173, is
        // caught again, and then stands at -168.
        m.m[13] += kRecoverRaise;
        b->SetTransform(m);
        return;
    }
    // The ray starts high above rather than at the body, which is already under the ground, and
    // reaches from y 250 down to -250.
    const VuVec from(m.m[12], kDropFrom, m.m[14]);
    f32 length = kDropLength;
    VuVec hit;
    const f32 radius = r ? r->radius : 0.0f;
    // Starting from identity also drops the body's rotation, so it is set down upright.
    m = VxMtxIdentity;
    // Raised by the radius so the centre sits above the surface: ground at 12 with radius 1.5
    // gives 13.5.
    if (PhysRayCastLength(from, VuVec(0.0f, -1.0f, 0.0f), &length, 1, 0, &hit))
        m.SetTrans(VuVec(hit.x, hit.y + radius, hit.z));
    else
        m.SetTrans(VuVec(from.x, kNoGroundY, from.z));
    b->SetTransform(m);
    b->UpdateTransform();
    b->Sleep();
}

// Runs over the bodies before each step: gives out missing records, recovers fallen bodies,
// updates the records and registers quick-cast targets.
void SceneManager::PreStep() {
    ForEachBody(world, [](RigidBody* b) {
        // From here on the body has a record, which is why r is used below without a null test.
        if (!b->userWord) b->userWord = reinterpret_cast<uintptr_t>(&g_sceneDefaultRecord);
        PhysObj* r = PhysBodyOwner(b);
        if (b->GetTransform().m[13] < SCENE_FALL_LIMIT) SceneRecoverFallenBody(b, r);
        // A sleeping body with no active time left skips its update, and if it was thrown the
        // throw ends here.
        if (b->IsAsleep() && !(r->activeTimer > 0)) {
            if (r->IsThrown()) {
                r->flags1 &= (u8)~PHYSOBJ_F1_THROWN;
                r->flags3 &= (u8)~PHYSOBJ_F3_THROW_SCORING;
            }
        } else {
            r->Update();
        }
        if (!r->IsInert() && (r->IsThrown() || (r->flags3 & PHYSOBJ_F3_QUICKCAST)) && g_physObjWorld.quickCastAdd) {
            const VuVec at = BodyPos(b);
            g_physObjWorld.quickCastAdd(&at, r->radius, SCENE_QUICKCAST_POOL, PHYSOBJ_KIND_PLAIN, b, 2);
        }
        return true;
    });
    // Comes after the walk and just before the step that brings new contacts in through
    // SceneOnContact.
    PhysContactPoolReset();
}

void SceneManager::Step() {
    // Goes first so that bodies have their records by the time contact callbacks ask for them.
    PreStep();
    if (world) world->Step(GameFrameTime, SCENE_SUBSTEP, SCENE_SUBSTEPS);
}

bool SceneManager::RayCastLength(const VuVec& origin, const VuVec& direction, f32* length, u16 groupMask, u16 extraFlags) {
    return PhysRayCastLength(origin, direction, length, groupMask, extraFlags);
}

RigidBody* SceneManager::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags, u16 groupFilter, u16 extraFlags) {
    return PhysRayCast(ray, hit, castFlags, groupFilter, extraFlags);
}

StaticWorld* SceneManager::GetStaticWorld() const { return world ? world->GetStaticWorld() : nullptr; }

// ---- callbacks ---------------------------------------------------------------------

void SceneOnContact(Agent* agent, ContactPoint** list) {
    if (!agent || !agent->geomA || !agent->geomB) return;
    RigidBody* a = agent->geomA->owner;
    RigidBody* b = agent->geomB->owner;
    PhysObj* ra = PhysBodyOwner(a);
    PhysObj* rb = PhysBodyOwner(b);
    if ((ra && ra->IsThrown()) || (rb && rb->IsThrown())) {
        // Both bits go together, and only from a geom with 0x20 set; one with just 0x08 keeps it.
        for (Geom* g : {agent->geomA, agent->geomB})
            if (g->flags & kShapeToi) g->flags &= (u8)~(kShapeFast | kShapeToi);
    }
    auto speedSq = [](const RigidBody* r) { return r && r->mass ? r->mass->linearVelocity.LengthSq() : 0.0f; };
    // Each body is released by the speed of the other one. The limit is on the square, which at
    // 1.0 is also a speed of 1; a body without mass counts as 0 and releases nothing.
    if (ra && speedSq(b) >= 1.0f && !ra->IsKeepPinned()) ra->Unpin();
    if (rb && speedSq(a) >= 1.0f && !rb->IsKeepPinned()) rb->Unpin();
    SceneHandleContact(a, list ? *list : nullptr, b);
}

// Passes each contact point to the records of both bodies, then tells a creature owning the first
// body about the touch once, however many points there were. With no points only that touch is
// reported.
void SceneHandleContact(RigidBody* a, const ContactPoint* points, RigidBody* b) {
    PhysObj* ra = PhysBodyOwner(a);
    PhysObj* rb = PhysBodyOwner(b);
    if (!points) {
        TouchCreature(ra, b);
        return;
    }
    for (const ContactPoint* c = points; c; c = c->next) {
        // The velocity of b as seen from a, then its part along the normal: with normal (0, 1, 0),
        // a at rest and b falling at 6, s is -6. Both records get the same sign.
        const VuVec v = PointVelocity(b, c->point).Sub(PointVelocity(a, c->point));
        const f32 s = v.x * c->normal.x + v.y * c->normal.y + v.z * c->normal.z;
        if (ra) {
            ra->SetContact(b);
            // The flag tells whether the other body was thrown, not this one.
            ra->CollisionDamage(s, rb && rb->IsThrown(), c->point);
            ra->StoreContact(c->point, c->normal, v);
        }
        if (rb) {
            rb->SetContact(a);
            rb->CollisionDamage(s, ra && ra->IsThrown(), c->point);
            rb->StoreContact(c->point, c->normal, v);
        }
    }
    TouchCreature(ra, b);
}

// When a held body leaves the world, whatever it was in contact with is unpinned, unfrozen and
// woken, so that things resting on it can move.
void SceneOnBodyRemoved(RigidBody* body, s32 count, const Encounter* encounters) {
    PhysObj* r = PhysBodyOwner(body);
    if (!r || !r->IsHeld() || !encounters) return;
    for (s32 i = 0; i < count; ++i) {
        for (Collider* c : {encounters[i].a, encounters[i].b}) {
            RigidBody* other = c ? c->owner : nullptr;
            PhysObj* o = PhysBodyOwner(other);
            // Bodies marked to keep their pin stay as they are; one without a record is still
            // freed.
            if (!other || (o && o->IsKeepPinned())) continue;
            if (o) o->Unpin();
            other->SetFrozen(false);
            other->Wake();
        }
    }
}

// ---- debug drawing -----------------------------------------------------------------

namespace {

struct DebugToggle {
    const char* name;
    int option;
};
// Each number is both the menu item's id and the index in g_debugOptions that DebugDraw tests, so
// the three must change together.
constexpr DebugToggle kToggles[] = {
    {"Render Colliders", 1}, {"Render Bodies", 3},         {"Render Geoms", 2},   {"Render Joints", 4},
    {"Render Contact Points", 5}, {"Render Terrain", 9}, {"Render Islands", 10},
};
const u32 kColours[4] = {EDUI_WHITE, 0x8000ffffu, EDUI_DARK_GREY, EDUI_GREY};

// The id comes from the menu item and is checked against the array size before it is used as an
// index.
void ToggleOption(eduiMenu*, eduiItem* item, u32) {
    if (item && item->id < SCENE_DEBUG_OPTIONS) g_debugOptions[item->id] = (u8)(g_debugOptions[item->id] ? 0 : 1);
}

void OpenSubmenu(eduiMenu* menu, eduiItem* item, u32) {
    if (!g_debugSubmenu || !menu) return;
    // Placed relative to the chosen item, or to the menu if there is none: an item at (100, 120)
    // opens it at (110, 70).
    g_debugSubmenu->x = (item ? item->x : menu->x) + 10;
    g_debugSubmenu->y = (item ? item->y : menu->y) - 50;
    eduiMenuOpenSub(menu, g_debugSubmenu);
}

}  // namespace

void SceneManager::DebugMenu(eduiMenu* parent, RigoScene* w) {
    // The options are cleared on the first call only, so building the menu again keeps the choices
    // made.
    if (!g_debugMenuBuilt) {
        for (u8& o : g_debugOptions) o = 0;
        g_debugWorld = w;
        g_debugMenuBuilt = true;
    }
    // The submenu is rebuilt on each call, and its toggles start from the current options.
    if (g_debugSubmenu) eduiMenuDestroy(g_debugSubmenu);
    g_debugSubmenu = eduiMenuCreate(200, 70, 180, 240, 0, eduiMenuPopBack, "RigoSdk");
    if (!g_debugSubmenu) return;
    for (const DebugToggle& t : kToggles)
        eduiMenuAppendItem(g_debugSubmenu, eduiItemCreateToggle((u32)t.option, kColours, g_debugOptions[t.option], 0,
                                                                ToggleOption, t.name));
    if (parent) eduiMenuAppendItem(parent, eduiItemCreate(0, kColours, 0, 0, OpenSubmenu, "RigoSdk"));
}

void SceneManager::DebugDraw() const {
    const RigoScene* w = g_debugWorld ? g_debugWorld : world;
    // Nothing is drawn until DebugMenu has run once.
    if (!w || !g_debugMenuBuilt) return;
    if (g_debugOptions[1]) w->DrawColliders();
    if (g_debugOptions[2]) w->DrawGeoms();
    if (g_debugOptions[4]) w->DrawJoints();
    if (g_debugOptions[5]) w->DrawContacts();
    if (g_debugOptions[9]) w->DrawStaticWorld();
    if (g_debugOptions[10]) w->DrawIslands();
    if (g_debugOptions[3]) w->DrawBodies();
}

void SceneManagerRegister() {
    // The factory is given the object's size and builds it in the memory it is passed, so the
    // manager is not allocated here.
    ThingFactoryRegister(MODULE_SCENE_MANAGER, sizeof(SceneManager), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        return new (memory) SceneManager(cursor, end);
    });
}
