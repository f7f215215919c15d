#pragma once
// RigoScene: the physics world. Bodies and joints go in and out through it;
// it owns the broad phase, the static world, the islands and the platform
// list, and steps everything in sub-steps.
#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/joints/constraintrow.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "gameapi/rigosdk/toolkit/vxset.h"

class BroadPhase;
class Island;
class Joint;
class SceneController;
class StaticWorld;
struct SpecialLink;

constexpr int RIGO_SCENE_GROUPS = 32;
constexpr int RIGO_IGNORED_PAIRS = 100;
constexpr int RIGO_CAST_CANDIDATES = 512;
constexpr int RIGO_BOX_CANDIDATES = 256;
constexpr f32 RIGO_DEFAULT_GRAVITY = -9.8f;
constexpr s32 RIGO_DEFAULT_ITERATIONS = 5;
// Time below which a step or its remainder is dropped.
constexpr f32 RIGO_STEP_MIN = 0.001f;

typedef void (*RigoContactAddedFn)(Agent* agent, ContactPoint** list);
typedef void (*RigoBodyRemovedFn)(RigidBody* body, s32 count, const struct Encounter* encounters);

struct KdTerrainRecord;
struct RigoPhysicsBlock;

// What a scene loads its physics from: the renderer scene's terrain record
// and physics block (either may be null), both inside the loaded scene image
// [image, image + imageSize), against which every record is checked, and the
// renderer scene itself for its objects.
struct RigoSceneSource {
    const KdTerrainRecord* terrainRecord;
    const RigoPhysicsBlock* physicsBlock;
    const void* image;
    u32 imageSize;
    const void* renderScene;
};

class RigoScene : public RigoHeapObject {
public:
    explicit RigoScene(s32 capacity);

    f32 GetGravity() const { return gravity; }
    void SetGravity(f32 g) { gravity = g; }
    void SetIterations(s32 n) { iterations = n; }
    void DisableGroupPair(int a, int b);
    bool GroupsCollide(int a, int b) const;
    void EnableAllGroups();
    StaticWorld* GetStaticWorld() const { return staticWorld; }

    bool AddBody(RigidBody* body);
    void RemoveBody(RigidBody* body);
    RigidBody* FindBody(const char* name) const;
    void GetBodies(Array<RigidBody*>* out) const;
    void SetPlatformGroup(int group);
    void AddStaticWorldAgent(RigidBody* body);

    void AddJoint(Joint* joint);
    void RemoveJoint(Joint* joint);
    VxSetEntry* IgnorePair(Geom* a, Geom* b);
    void UnignorePair(Geom* a, Geom* b);
    bool IsIgnoredPair(const Geom* a, const Geom* b) const;
    void RemoveController(SceneController* controller);

    // Stepping.
    void Step(f32 dt, f32 largest, s32 most);
    void Evolve(f32 h);
    void UpdatePlatforms(f32 h);
    void ProcessEncounters();
    void JoinAgent(Agent* agent);
    void RebuildIslands();
    AgentScene GetAgentScene() const;

    // Queries.
    RigidBody* RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags, u16 mask);
    RigidBody* SphereCast(RigoRay* ray, RigoRayHit* hit, u32 flags, u16 mask);
    s32 FindBodiesNear(const VuVec& p, f32 radiusSq, s32 most, RigidBody** out) const;
    void FindBodiesInBox(const VuVec& centre, const VuVec& half, Array<RigidBody*>* out);

    // Scene physics data.
    void LoadScene(const RigoSceneSource& source);
    void LoadStatic(const RigoSceneSource& source);
    Geom* MakeGeoms(s32 owner, const RigoSceneSource& source);
    void LoadBodies(const RigoSceneSource& source);
    // Whether every count, index and pointer of the source lies inside its
    // image; LoadScene refuses a source that fails with a warning.
    static bool CheckSource(const RigoSceneSource& source);

    // Debug drawing.
    void DrawBodies() const;
    void DrawGeoms() const;
    void DrawColliders() const;
    void DrawIslands() const;
    void DrawContacts() const;
    void DrawJoints() const;
    void DrawStaticWorld() const;

    s32 bodyCount = 0;
    Island* islands = nullptr;
    SpecialLink* platforms = nullptr;
    SceneController* controllers = nullptr;
    RigidBody* terrainBodies = nullptr;
    RigidBody* loadedBodies = nullptr;
    VxSet ignoredPairs;
    Material defaultMaterial;
    u8 evolving = 0;
    BroadPhase* broadPhase = nullptr;
    u32 groupMasks[RIGO_SCENE_GROUPS];
    StaticWorld* staticWorld = nullptr;
    RigidBody worldBody;
    s32 iterations = RIGO_DEFAULT_ITERATIONS;
    RowArea rowArea;  // the rows of the island being stepped
    f32 gravity = RIGO_DEFAULT_GRAVITY;
    RigoContactAddedFn contactAdded = nullptr;
    RigoBodyRemovedFn bodyRemoved = nullptr;

private:
    void ListPush(RigidBody** head, RigidBody* body);
    void ListUnlink(RigidBody** head, RigidBody* body);
    RigoScene(const RigoScene&) = delete;
    RigoScene& operator=(const RigoScene&) = delete;
};

