// Device-layer helpers: the two quaternion products, the full transform,
// the occlusion switches, the device viewport, material settings copies and
// scroll offsets.
#include "vx2api/vx3d/pc/vxrndrhelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxmath/vxquat.h"

namespace {

TEST(RndrHelp, TheHamiltonProductIsTheMathsProductTheOtherWayRound) {
    const VxQuat a{0.1f, -0.7f, 0.3f, 0.6f}, b{-0.4f, 0.2f, 0.8f, 0.35f};
    VxQuat h;
    VxQuatMulHamilton(&a, &b, &h);
    // a x b written out, scalar last.
    EXPECT_FLOAT_EQ(h.x, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y);
    EXPECT_FLOAT_EQ(h.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x);
    EXPECT_FLOAT_EQ(h.z, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
    EXPECT_FLOAT_EQ(h.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    VxQuat m, swapped;
    VxQuatMul(&m, &a, &b);
    VxQuatMul(&swapped, &b, &a);
    // The operands must not commute, or the test could not tell which order the helper uses; these
    // two give different products.
    EXPECT_NE(std::memcmp(&h, &m, sizeof h), 0);  // two products, not one
    EXPECT_EQ(std::memcmp(&h, &swapped, sizeof h), 0);
    VxQuat alias = b;
    VxQuatMulHamilton(&a, &alias, &alias);  // out may be an input
    EXPECT_EQ(std::memcmp(&alias, &h, sizeof h), 0);
}

TEST(RndrHelp, TheFullTransformKeepsTheFourthColumn) {
    VuMtx m = VxMtxIdentity;
    // Points are row vectors, so element 3 feeds x into the fourth result and elements 12 to 15
    // are added as they are. For (4, 5, 6) this gives x = 4 + 2 = 6 and w = 4 * 0.5 + 3 = 5; w is
    // returned without dividing by it.
    m.m[3] = 0.5f;  // a projective column
    m.m[12] = 2.0f;
    m.m[15] = 3.0f;
    const VxVec p{4, 5, 6};
    VxVec4 out;
    VxVecMtxTransformFull(&m, &p, &out);
    EXPECT_FLOAT_EQ(out.x, 6.0f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    EXPECT_FLOAT_EQ(out.z, 6.0f);
    EXPECT_FLOAT_EQ(out.w, 4 * 0.5f + 3.0f);
}

TEST(RndrHelp, OcclusionNeedsBothSwitches) {
    VxRndrOcclusion = VxOcclusionSwitches{};
    // A non-zero flag is stored as 1, but with the ready switch still off that does not make
    // occlusion active. The switches are global, so they are cleared at both ends of the test.
    VxOcclusionSetEnabled(5);
    EXPECT_EQ(VxOcclusionIsActive(), 0);
    VxRndrOcclusion.ready = 1;
    EXPECT_EQ(VxOcclusionIsActive(), 1);
    VxOcclusionSetEnabled(0);
    EXPECT_EQ(VxOcclusionIsActive(), 0);
    VxRndrOcclusion = VxOcclusionSwitches{};
}

class RndrHelpDevice : public VxDeviceTest {};

TEST_F(RndrHelpDevice, TheViewportRectangleGoesToTheDevice) {
    VxRndrSetViewportRect(10, 20, 300, 200);
    // A negative size is cut to 0 as well: the height of -1 becomes 0 and does not wrap to a huge
    // unsigned value.
    VxRndrSetViewportRect(-5, 0, 100, -1);  // corners cut to 0
    EXPECT_EQ(Log("SetViewport"),
              (std::vector<std::string>{"SetViewport(10, 20, 300, 200, 0, 1)", "SetViewport(0, 0, 100, 0, 0, 1)"}));
}

TEST(RndrHelp, ASettingsCopyKeepsTheIdentity) {
    auto dst = std::make_unique<VxMaterial>();
    auto src = std::make_unique<VxMaterial>();
    std::memset(dst.get(), 0x11, sizeof *dst);
    std::memset(src.get(), 0x22, sizeof *src);
    // The first 16-bit word is merged: 0xA000 from the source and 0x0FFF from the destination make
    // 0xAFFF. The rest of the identity bytes stay the destination's, and everything behind them is
    // the source's.
    const u16 srcFirst = 0xA123, dstFirst = 0x0FFF;
    std::memcpy(src.get(), &srcFirst, 2);
    std::memcpy(dst.get(), &dstFirst, 2);
    VxMaterialCopySettings(dst.get(), src.get());
    u16 first;
    std::memcpy(&first, dst.get(), 2);
    EXPECT_EQ(first, 0xAFFF);  // the top four bits come from the source
    const u8* d = (const u8*)dst.get();
    for (u32 i = 2; i < VX_MATERIAL_IDENTITY_BYTES; ++i) ASSERT_EQ(d[i], 0x11) << i;
    for (u32 i = VX_MATERIAL_IDENTITY_BYTES; i < VX_MATERIAL_SIZE; ++i) ASSERT_EQ(d[i], 0x22) << i;
}

class ScrollOffset : public VxReportTest {};

TEST_F(ScrollOffset, LayersOutsideTheBlockAreRefused) {
    VxMaterialAttributes a{};
    VxMaterialSetScrollOffset(&a, 2, 0.25f, 0.5f);
    EXPECT_EQ(a.layerOffset[2][0], 0.25f);
    EXPECT_EQ(a.layerOffset[2][1], 0.5f);
    // Layer 4 is the first one past the offsets and would land in the word behind them, so it and
    // -1 are each reported and dropped.
    VxMaterialSetScrollOffset(&a, 4, 1, 1);
    VxMaterialSetScrollOffset(&a, -1, 1, 1);
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_EQ(a.vertexFormat, 0u);  // the word behind the offsets untouched
}

}  // namespace
