#pragma once
// SpecialLink: ties a body to a named object of a loaded renderer scene. The
// body either follows the object (platforms, fixed links) or writes its pose
// back into it, keeping the object's scale.
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "gameapi/rigosdk/toolkit/rigospecial.h"

class RigidBody;

struct SpecialLink : RigoHeapObject {
    SpecialLink(VxHSpecial handle, bool fixed);

    void GetTransform(VuMtx* out) const;
    // Returns the fixed flag; a fixed link writes nothing.
    bool SetTransform(const VuMtx& m);
    const char* GetName() const { return VxSpecialGetName(handle); }
    SpecialLink* Clone() const;

    SpecialLink* next = nullptr;
    SpecialLink* prev = nullptr;
    VxHSpecial handle;
    RigidBody* body = nullptr;
    f32 rowScales[3] = {1.0f, 1.0f, 1.0f};
    u8 fixed;
};
