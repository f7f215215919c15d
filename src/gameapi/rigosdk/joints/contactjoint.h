#pragma once
// Joint and ContactJoint: the contact joint is one kept contact point
// between two bodies. It lives from step to step while its contact keeps its
// feature, and carries the impulses of the last solve so that the next one
// starts from them. The solver's row operations come with the island solver.
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
struct ConstraintRow;

class Joint : public RigoHeapObject {
public:
    virtual ~Joint() = default;
    virtual void DebugDraw() {}
    // Rows written at rows / read back from them (joints/constraintrow.h);
    // the island pass calls both.
    virtual s32 GetRows(ConstraintRow* rows) = 0;
    virtual s32 ReadBack(const ConstraintRow* rows) = 0;

    Joint* next = nullptr;
    Joint* prev = nullptr;
    RigidBody* body1 = nullptr;
    RigidBody* body2 = nullptr;
    u8 enabled = 0;

protected:
    Joint() = default;
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;
};

// At most this much penetration is corrected per pass, after the first
// CONTACT_ALLOWED_PENETRATION that is allowed.
constexpr f32 CONTACT_ALLOWED_PENETRATION = 0.01f;

class ContactJoint final : public Joint {
public:
    ContactJoint(RigidBody* body1, RigidBody* body2, f32 friction, u32 featureId);

    // point on body 1, normal from body 2 towards body 1.
    void Set(const VuVec& point, const VuVec& normal, f32 depth);
    void DebugDraw() override;
    s32 GetRows(ConstraintRow* rows) override;
    s32 ReadBack(const ConstraintRow* rows) override;
    ContactJoint* Next() const { return static_cast<ContactJoint*>(next); }

    const void* featureKeyA = nullptr;
    const void* featureKeyB = nullptr;
    VuVec point;        // w: the position error
    f32 normal[3] = {};
    f32 friction;
    u32 featureId;
    u8 frictionOnly = 0;
    f32 impulses[3] = {};
};
