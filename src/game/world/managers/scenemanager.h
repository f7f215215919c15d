#pragma once
// SceneManager: the level module (thing type 14) that owns the level's
// physics world.
//
// It builds the world as the level loads (on the loader's worker): the
// kit's heap in the level heap, the world with the level's collision scenes,
// gravity and solver settings, the collision-group pairs that never collide,
// a PhysObj for every body the scenes brought, and the contact and
// body-removal callbacks through which the kit reports to the game. Each
// unpaused frame (main thread) it updates every body's record, then steps
// the world by at most two sub-steps of 1/30 s. Inside the step its contact
// callback unpins what moving bodies strike, records the contacts and turns
// closing speeds into collision damage (PhysObj::CollisionDamage).
//
// Collision groups: 0 the static world and platforms, 3 every dynamic body
// of the scenes and every spawned physics object, 7 flying debris. Group 5
// never meets 5-8, 6 never 1-6, 7 never 0-5 or 7, 8 never 1-5.
//
// It also keeps the loose-body list: the boxes a wrecked character breaks
// into, at most 33, each living 8 to 11 s while its owner stays wrecked.
#include "game/shell/shellhandles.h"
#include "game/shell/thing.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxmath/vxmtx.h"

class Agent;
class ContactPoint;
class Creature;
class RigoScene;
class RigidBody;
class StaticWorld;
struct Encounter;
struct eduiMenu;

constexpr u32 SCENE_KIT_HEAP = 768000;        // plus the level's extra physics memory
constexpr u32 SCENE_KIT_HEAP_SPARE = 524288;  // taken beside it from the level heap
constexpr s32 SCENE_BODIES_DEFAULT = 400;
constexpr f32 SCENE_GRAVITY = -14.715f;
constexpr s32 SCENE_ITERATIONS = 4;
constexpr f32 SCENE_SUBSTEP = 1.0f / 30.0f;
constexpr s32 SCENE_SUBSTEPS = 2;
constexpr s32 SCENE_PRESTEP_MOST = 1024;
constexpr f32 SCENE_FALL_LIMIT = -170.0f;
constexpr u32 SCENE_GROUP_STATIC = 0;
constexpr u32 SCENE_GROUP_BODIES = 3;
constexpr u32 SCENE_GROUP_DEBRIS = 7;
constexpr u32 SCENE_BODY_SOUND = 41;        // the impact sound of the scenes' bodies
constexpr u32 SCENE_QUICKCAST_POOL = 9;
constexpr s32 BODYLIST_LIMIT = 33;
constexpr f32 BODYLIST_SMALLEST = 0.2f;     // the least box volume that makes a piece
constexpr f32 BODYLIST_PIECE_MASS = 250.0f;
// The owner's break-apart steps (its second flag word, bits 5 and 6): its
// pieces live while they stand at 3, broken.
constexpr u32 BODYLIST_OWNER_BREAK_FIELD = 0x60;
constexpr u32 BODYLIST_LIVE_STATE = 3;
constexpr int SCENE_DEBUG_OPTIONS = 16;

// Whether two collision groups meet, as the world is built.
bool SceneGroupsCollide(u32 a, u32 b);

// One loose body: a piece of a character's model.
struct BodyListEntry {
    BodyListEntry* next;
    BodyListEntry* previous;  // null at the head
    RigidBody* body;
    ShellSpecial part;        // the model part it shows
    VuVec offset;             // minus the part's box centre, w 1.0
    PhysObj object;           // its timer is the piece's remaining lifetime
    Creature* owner;          // the character that broke
};

// One part of a character's current model as the creature code hands it:
// the part and its joint's matrix in model space.
struct BodyModelPart {
    ShellSpecial part;
    VuMtx joint;
};

struct BodyList {
    RigoScene* world;
    f32 smallestVolume;
    s32 limit;
    BodyListEntry* head;
    s32 effect;  // the particle effect expiring pieces play, -1 none
    BodyListEntry pool[BODYLIST_LIMIT];
    u8 used[BODYLIST_LIMIT];

    explicit BodyList(RigoScene* world);
    void LoadEffect();
    // Breaks a character's model (parts at their joints, placed by world)
    // into loose boxes; parts smaller than the least volume make none, and
    // at the limit the piece with least lifetime left goes first.
    void AddModelPieces(const BodyModelPart* parts, s32 count, const VuMtx& world, Creature* owner);
    // One piece: a box of the part's bounds (lo, hi) placed by the joint's
    // world matrix; null when too small or without room.
    BodyListEntry* AddPiece(ShellSpecial part, const VxVec& lo, const VxVec& hi, const VuMtx& joint, Creature* owner);
    bool TakeEntryFree() const;
    void Remove(BodyListEntry* entry);
    void ReleaseAll();
    void ReleaseOldest();
    // Lifetimes run down; a piece whose time ran out or whose owner left its
    // wrecked state plays the effect and goes; the rest are slowed.
    void Update();
    void Draw() const;
    s32 Count() const;
};
extern s32 g_looseBodyCount;

class SceneManager : public thing {
public:
    RigoScene* world = nullptr;
    Material material;
    BodyList* bodies = nullptr;
    VxPtr32<u8> kitCursor;
    VxPtr32<u8> kitEnd;

    SceneManager(u8** cursor, u8** end);
    ~SceneManager() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Draw() override;

    void BuildWorld(u8** cursor, u8** end);
    void PrepareBodies();
    void AttachRecords();
    void PreStep();
    // One physics step by the frame time: the pre-step pass, then at most
    // two sub-steps of 1/30 s.
    void Step();
    // A ray of *length; on a hit *length becomes its distance. The extra
    // flags join the terrain's surface filter for this cast only.
    bool RayCastLength(const VuVec& origin, const VuVec& direction, f32* length, u16 groupMask, u16 extraFlags);
    RigidBody* RayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags, u16 groupFilter, u16 extraFlags);
    StaticWorld* GetStaticWorld() const;
    void DebugDraw() const;
    static void DebugMenu(eduiMenu* parent, RigoScene* world);
};

extern SceneManager* g_sceneManager;
// The one record every body without its own shares (made inert at build).
extern PhysObj g_sceneDefaultRecord;

void SceneManagerRegister();
// The kit's callbacks.
void SceneOnContact(Agent* agent, ContactPoint** list);
void SceneHandleContact(RigidBody* a, const ContactPoint* points, RigidBody* b);
void SceneOnBodyRemoved(RigidBody* body, s32 count, const Encounter* encounters);
// A body below the fall limit put back (see the opening comment of the
// source).
void SceneRecoverFallenBody(RigidBody* body, PhysObj* record);
