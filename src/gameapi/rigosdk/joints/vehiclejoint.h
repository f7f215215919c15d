#pragma once
// VehicleJoint: ties two bodies at an anchor (three rows) and can keep two
// body axes within a cone (a fourth row).
#include "gameapi/rigosdk/joints/contactjoint.h"

constexpr f32 VEHICLE_JOINT_ERROR_FACTOR = 0.3f;

class VehicleJoint final : public Joint {
public:
    VehicleJoint();
    void DebugDraw() override;
    s32 GetRows(ConstraintRow* rows) override;
    s32 ReadBack(const ConstraintRow* rows) override;
    void GetWorldAxes(VuVec* axis1, VuVec* axis2) const;

    VuVec anchor1;  // from body 1's centre of mass, body 1's axes
    VuVec anchor2;
    VuVec worldAnchor1;
    VuVec worldAnchor2;
    u8 limitOn = 0;
    VuVec axis1;  // body 1's axes
    VuVec axis2;
    f32 coneLimit = 0.0f;  // degrees
    f32 errorFactor = VEHICLE_JOINT_ERROR_FACTOR;
    s32 rowCount = 0;
    f32 impulses[4] = {};
};
