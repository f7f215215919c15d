#pragma once
// Shared by the building tests: one building of one type at the origin, on
// the test's main heap. Four sections wide, three floors, one deep
// (sections 4 x 4 x 4 units), damage values 0, 4, 8, 12 and at most 12;
// section k lies at grid (k / 3, k % 3, 0), its centre at Centre(k). Its
// scene object is a bare object record whose world matrix the test moves.
#include <gtest/gtest.h>

#include <cstring>

#include "game/shell/levelheap.h"
#include "game/world/records/buildings.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vx3d/vxspecial.h"

namespace buildingtest {

struct OneBuilding {
    BuildingType type{};
    BuildingInstance instance{};
    VxSceneObject* object = nullptr;

    // Made in the main heap and put in the level's building tables.
    void Make() {
        BuildingsClear();
        const u32 n[9] = {1, 4, 1, 3, 1, 0, 0, 0, 3};
        ASSERT_TRUE(BuildingTypeFromNumbers(&type, n, LevelHeapCursorAddress(), g_mainHeapEnd, "BUILDTYPE_test"));
        type.halfExtents = VuVec(8.0f, 6.0f, 2.0f);
        type.sectionHalf = VuVec(2.0f, 2.0f, 2.0f);
        type.sectionRadius = type.sectionHalf.Length();
        BuildingLayoutSections(&type, 0.0f);
        object = static_cast<VxSceneObject*>(LevelHeapAlloc(sizeof(VxSceneObject), true));
        object->world = VxMtxIdentity;
        VxHSpecial h{};
        h.scene = static_cast<VxScene*>(LevelHeapAlloc(64, true));
        h.object = object;
        std::memcpy(&instance.model, &h, sizeof h);
        instance.type = 0;
        instance.radius = type.halfExtents.Length();
        instance.sectionRadius = type.sectionRadius;
        instance.scale[0] = instance.scale[1] = instance.scale[2] = 1.0f;
        instance.sectionPieces = VxByteArrayCreate(LevelHeapCursorAddress(), type.sectionCount, g_mainHeapEnd);
        instance.damage = static_cast<u32*>(LevelHeapAlloc(16, true));
        BuildingInstanceReset(&instance);
        g_buildings.types = &type;
        g_buildings.typeCount = 1;
        g_buildings.instances = &instance;
        g_buildings.instanceCount = 1;
    }
    static VuVec Centre(u32 s) { return VuVec((f32)(s / 3) * 4.0f - 6.0f, (f32)(s % 3) * 4.0f + 2.0f, 0.0f); }
    u8 Piece(u32 s) const { return instance.sectionPieces->bytes.Get()[s]; }
};

}  // namespace buildingtest
