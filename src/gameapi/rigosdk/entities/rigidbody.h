#pragma once
// RigidBody: one object of the physics world. Its geom gives the shape, an
// optional mass record makes it move, and its transform places both. The
// body links to the scene's machinery: its broad-phase collider, island,
// scene controller and static-world agent. Game objects find their way back
// from a body through its user word.
#include <cstdint>

#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxmath/vxmtx.h"

class Collider;
class Island;
class RigoScene;
class SceneController;
class StaticWorldAgent;
struct SpecialLink;
struct StaticWorldNode;
typedef void* VxHSpecial;

// Body flag bits.
constexpr u16 BODY_IN_SCENE = 1;
constexpr u16 BODY_ASLEEP = 2;
constexpr u16 BODY_GRAVITY = 4;
constexpr u16 BODY_FROZEN = 8;

constexpr u8 BODY_KIND_KIT = 2;

class RigidBodyBase : public RigoHeapObject {
public:
    virtual ~RigidBodyBase() = default;
};

class RigidBody : public RigidBodyBase {
public:
    RigidBody();
    RigidBody(RigidMass* mass, Geom* geom);
    ~RigidBody() override;

    static RigidBody* CreateBox(f32 mass, const VuVec& halfExtents);
    static RigidBody* CreateSphere(f32 mass, f32 radius);
    static RigidBody* CreateCapsule(f32 mass, f32 radius, f32 halfLength);
    RigidBody* Clone() const;

    const VuMtx& GetTransform() const { return transform; }
    void SetTransform(const VuMtx& m);
    void UpdateTransform();
    void PlaceGeom();
    void UpdateCollider();
    void GetAABB(VuVec* min, VuVec* max) const;

    void SetMass(RigidMass* m);
    void SetGeom(Geom* g);

    void Wake();
    void Sleep();
    void SetFrozen(bool frozen);
    void SetKeepStaticCache(bool keep);
    TriangleListGeom* GetStaticCache() const;
    // Scene-object links, sleeping and drawing (entities/rigidbodyscene.cpp).
    bool AttachSpecial(VxHSpecial handle, bool fixed);
    void SyncSpecial();
    void FollowSpecial(f32 rate);
    void UpdateSleep(f32 rate);
    void Draw() const;
    bool IsStatic() const { return (staticFlag & 1) != 0; }
    bool IsAsleep() const { return (flags & BODY_ASLEEP) != 0; }

    const char* name = nullptr;
    Collider* collider = nullptr;
    Geom* geom = nullptr;
    uintptr_t userWord = 0;
    SceneController* controller = nullptr;
    RigoScene* scene = nullptr;
    u8 ignoredPairs = 0;
    u8 kind = BODY_KIND_KIT;
    u8 staticFlag = 1;
    RigidBody* islandNext = nullptr;
    RigidBody* islandPrev = nullptr;
    s16 restCounter = 0;
    u16 flags = BODY_GRAVITY;
    Island* island = nullptr;
    SpecialLink* special = nullptr;
    RigidMass* mass = nullptr;
    StaticWorldAgent* staticAgent = nullptr;
    VuMtx transform;
    // A static terrain body's leaf in the static world (kept apart from the
    // collider, which the body updates as a broad-phase entry).
    StaticWorldNode* worldEntry = nullptr;
    // Scratch of the continuous pass.
    f32 impactFraction = 0.0f;
    // Scratch of the islands: the support sweep's distance from something
    // that does not move and its queue; the rebuild's component links.
    s32 supportLevel = 0;
    RigidBody* supportNext = nullptr;
    class Agent* supportAgents = nullptr;  // the agents with rows this pass
    Island* rebuildTarget = nullptr;

private:
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;
};
