#pragma once
// CreatureBody: the physical side of a robot, embedded in its creature. On
// the kit's character controller it keeps the robot's capsule body, its
// world matrix and the creature's own PhysObj with its damage scales, and
// moves the capsule once a frame by the displacement the creature update
// asks for. Two of the controller's contact hooks are its own: a robot
// presses down on the loose object it stands on and shoves the loose
// objects it walks into. The body and its record (creature.h) are one
// concept in two files: the record embeds it, it reaches back to its owner.
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/characterproxy.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class RigidBody;
class RigoScene;

constexpr f32 CREATURE_BODY_GRAVITY = -19.6f;
constexpr f32 CREATURE_BODY_TOLERANCE = 0.01f;  // the contact tolerance taken off the radius
constexpr f32 CREATURE_BODY_ENERGY = 2000.0f;
constexpr u8 PHYSOBJ_F1_CREATURE = 0x10;     // second flag byte: the record is a creature's
constexpr u8 PHYSOBJ_F1_SCORING = 0x02;      // second flag byte: hits on it score
constexpr u8 PHYSOBJ_F1_NOT_PUSHABLE = 0x08; // second flag byte: robots do not shove it

class CreatureBody : public CharacterProxy {
public:
    CreatureBody();
    ~CreatureBody() override;

    // Binds the body to its creature and makes (or reuses) the capsule.
    void Init(Creature* owner, f32 mass, f32 radius, f32 height);
    void SetSize(f32 radius, f32 height);
    f32 GetHeight();
    void AddToScene(RigoScene* scene);
    void RemoveFromScene();
    void PlaceAt(const VuVec& position, u16 heading);
    void SetMatrix(const VuMtx& m);
    // One frame's move by displacement through the scene.
    void Step(RigoScene* scene, f32 dt);
    void SmoothPosition();

    void OnStandOn(RigidBody* ground) override;
    void OnHitBody(RigidBody* other, const ContactPoint& contact) override;

    VuMtx matrix = VxMtxIdentity;
    PhysObj physObj{};
    Creature* owner = nullptr;
    u32 uniqueId = 0;
    VuVec displacement = VuVec(0.0f, 0.0f, 0.0f);
    VuVec centreOffset = VuVec(0.0f, 0.0f, 0.0f);
    VuVec halfExtents = VuVec(0.0f, 0.0f, 0.0f);
    VuVec actualVelocity = VuVec(0.0f, 0.0f, 0.0f);
    f32 mass = 0.0f;
    f32 radius = 0.0f;
    f32 height = 0.0f;
    f32 savedFallSpeed = 0.0f;
    // How far the climb's upward probe reaches (doubled), set to the radius
    // when the body is made.
    f32 bodyProbeLength = 0.0f;
    // The capsule's surface: its friction grips a wall while the robot
    // climbs and is the ground's again every frame.
    Material material;
    VuVec smoothedPosition = VuVec(0.0f, 0.0f, 0.0f);
    u8 inSceneFlag = 0;
    RigidBody* rigidBody() const { return body; }

private:
    void ApplyMatrix();
};

// The creature id counter: the next id, past 0x7fffffff 1 again.
u32 CreatureNextUniqueId();
void CreatureSetUniqueIdCounter(u32 value);  // tests and level start
// A robot standing on top of a resting managed object whose material tips
// sets it turning over.
void CreatureTipScenery(Creature* c, RigidBody* body);
