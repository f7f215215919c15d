#pragma once
// CharacterProxy: a kinematic mover for walking characters. It sweeps its
// body's shape through the world, slides along walls, stands on ground up to
// a slope limit, steps down onto ground below it and pushes what it walks
// into. The body stays frozen: to the solver it is an immovable obstacle
// moving with the proxy's velocity.
#include "gameapi/rigosdk/entities/scenecontroller.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxmtx.h"

class ContactPoint;
struct Material;

// Flag bits.
constexpr u32 PROXY_AIRBORNE = 1;
constexpr u32 PROXY_NO_PROBE = 2;
constexpr u32 PROXY_ON_GROUND = 4;
constexpr u32 PROXY_GROUNDED_RECENTLY = 8;
constexpr u32 PROXY_WAS_ON_GROUND = 16;

// Move flag: a ground probe, which stops at the first ground hit.
constexpr u32 PROXY_MOVE_PROBE = 1;

constexpr int PROXY_CANDIDATES = 256;
constexpr int PROXY_MOVE_ITERATIONS = 6;

class CharacterProxy : public SceneController {
public:
    CharacterProxy();
    ~CharacterProxy() override;
    int GetType() override { return SCENE_CONTROLLER_CHARACTER; }
    virtual void Depenetrate(bool enabled);
    virtual bool IsBlocking(RigidBody* body);
    virtual void OnHit(RigidBody* body, const RigoRayHit& hit);
    virtual void OnStandOn(RigidBody*) {}
    virtual void OnHitBody(RigidBody*, const ContactPoint&) {}
    virtual void PushBody(RigidBody* body, const VuVec& normal);
    virtual void PushProxy(CharacterProxy* other, const VuVec& normal);

    void Attach(RigidBody* body);
    void Update(RigoScene* scene, f32 dt) override;
    bool Move(const VuVec& d, u32 flags);
    void GroundProbe();
    bool DeepestContactWith(Geom* geom, ContactPoint* out);
    bool IsTouching();
    bool IsOnGround() const { return (flags & PROXY_ON_GROUND) != 0; }
    VuVec GetPosition() const { return VuVec(transform.m[12], transform.m[13], transform.m[14]); }

    VuVec velocity;
    VuMtx transform;
    f32 pushFactor = 1.0f;
    f32 skin = 0.2f;
    f32 gravity = -9.8f;
    f32 probeDepth = -0.4f;
    f32 groundSlope = 0.70710677f;         // cos 45
    f32 dynamicGroundSlope = 0.8660254f;   // cos 30
    f32 thirdSlope = 0.80901700f;          // cos 36, for the game
    u32 flags = 0;
    s16 stuckCounter = 0;
    s16 airCounter = 0;
    VuVec groundNormal;
    const Material* groundMaterial = nullptr;
    s32 candidateCount = 0;
    RigidBody* candidates[PROXY_CANDIDATES];
    TriangleListGeom triangles;

private:
    bool Sweep(const VuVec& d, RigoRayHit* hit, RigidBody** body);
    void PlaceAt(const VuVec& p);
};
