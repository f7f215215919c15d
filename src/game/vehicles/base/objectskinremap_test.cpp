#include "game/vehicles/base/objectskinremap.h"

#include <gtest/gtest.h>

#include "game/vehicles/base/vehconfig.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxspecial.h"

namespace {

// A skin's materials take their remap ids' places; a material without an
// id, and the places no material names, stay null; a skin with none of
// them gives no table, and an empty or unknown skin sets no remap.
TEST(ObjectSkinRemapTest, MaterialsTakeTheirRemapIdsPlaces) {
    VxMaterial plain{}, wheel{}, advert{};
    wheel.remap = 3;
    advert.remap = 205;
    VxMaterial* materials[] = {&plain, &wheel, nullptr, &advert};
    VxMaterial* table[OBJECT_SKIN_REMAP_IDS];
    ASSERT_TRUE(ObjectSkinFillRemap(materials, 4, table));
    EXPECT_EQ(table[3], &wheel);
    EXPECT_EQ(table[205], &advert);
    int filled = 0;
    for (VxMaterial* m : table) filled += m != nullptr;
    EXPECT_EQ(filled, 2);
    VxMaterial* onlyPlain[] = {&plain};
    EXPECT_FALSE(ObjectSkinFillRemap(onlyPlain, 1, table));
    EXPECT_EQ(table[3], nullptr);

    ObjectSkinClear();
    VxRndrSetMaterialRemap(0, nullptr);
    EXPECT_FALSE(ObjectSkinApply(0));
    EXPECT_FALSE(ObjectSkinApply(-1));
    EXPECT_FALSE(ObjectSkinApply(OBJECT_SKIN_KINDS));
    EXPECT_EQ(VxRndrGetMaterialRemap(), nullptr);
    VxRndrSetMaterialRemap(1, table);
    ObjectSkinRemapClear();
    EXPECT_EQ(VxRndrGetMaterialRemap(), nullptr);
}

}  // namespace
