// What the realtime light editor draws: one shape primitive per circle,
// line and selection square of the shown lights, the blinking lock line of
// the heads-up display, and every sub-editor with its menu open.
#include <gtest/gtest.h>

#include <cstring>

#include "gameapi/edtools/edui.h"
#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/edrtlburnout.h"
#include "gameapi/rtl/edrtlfog.h"
#include "gameapi/rtl/edrtlhooks.h"
#include "gameapi/rtl/edrtlmenu.h"
#include "gameapi/rtl/rtlhooks.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

RtlLightSet* g_set;
RtlLightSet* LevelSet() { return g_set; }

class EdrtlDrawTest : public VxDrawTest {
protected:
    void SetUp() override {
        VxDrawTest::SetUp();
        VxFontShutdown();
        VxFontPrintReset();
        fonts_.cursor = fonts_.Base();
        VxFontInit(&fonts_.cursor, fonts_.End());
        ASSERT_NE(VxFontGetCurrent(), nullptr);
        g_set = sets_.Take<RtlLightSet>(2);  // the set and room for its grid flag
        for (RtlLight& l : g_set->lights) l.firstAlternate = l.parent = RTL_NO_LINK;
        RtlHooks level{};
        level.levelManagerLightSet = LevelSet;
        RtlSetHooks(&level);
        EdrtlSetHooks(nullptr);
        edrtl_init();
        edrtl_enter();
    }
    void TearDown() override {
        edrtl_free();
        RtlSetHooks(nullptr);
        VxFontShutdown();
        VxFontPrintReset();
        VxDrawTest::TearDown();
    }
    // The primitives a call records.
    template <typename F>
    size_t Count(F f) {
        const size_t before = Prims().size();
        f();
        return Prims().size() - before;
    }
    RtlLight* Put(int i, u8 type, f32 x, f32 radius, f32 falloffStart) {
        RtlLight& l = g_set->lights[i];
        std::memset(&l, 0, sizeof l);
        l.type = type;
        l.position = {x, 0.0f, 0.0f};
        l.radius = radius;
        l.falloffStart = falloffStart;
        l.direction = {0.0f, 0.0f, 1.0f};
        l.colour = {1.0f, 1.0f, 1.0f};
        l.multiplier = 1.0f;
        l.firstAlternate = l.parent = RTL_NO_LINK;
        return &l;
    }
    VxLowArena fonts_{1024 * 1024};
    VxLowArena sets_{256 * 1024};
};

TEST_F(EdrtlDrawTest, ShapesOfEachLightTypeAndTheSelection) {
    Put(0, RTL_POINT, 0.0f, 3.0f, 1.0f);        // two circles
    Put(1, RTL_DIRECTIONAL, 10.0f, 2.0f, 1.0f); // a line and two circles
    Put(2, RTL_CAMDIR, 20.0f, 5.0f, 1.0f);      // a line and one circle
    Put(3, 9, 30.0f, 5.0f, 1.0f);               // past the table: nothing
    Put(4, RTL_AMBIENT, 40.0f, 1.0f, 1.0f);     // reach not past the inner radius: one circle
    EXPECT_EQ(Count([] { edrtl_draw_lights(); }), 8u);
    g_edrtl.selected = &g_set->lights[0];
    EXPECT_EQ(Count([] { edrtl_draw_lights(); }), 9u);
    g_edrtl.hidden[RTL_POINT] = 1;
    EXPECT_EQ(Count([] { edrtl_draw_lights(); }), 6u);
    EXPECT_EQ(Count([] { edrtl_draw_cursor(); }), 3u);

    // The alternate-setting mode shows only the parent's settings.
    g_edrtl.hidden[RTL_POINT] = 0;
    g_set->lights[4].parent = 2;
    g_set->lights[2].firstAlternate = 4;
    g_edrtl.altParent = &g_set->lights[2];
    g_edrtl.selected = nullptr;
    EXPECT_EQ(Count([] { edrtl_draw_lights(); }), 1u);
}

TEST_F(EdrtlDrawTest, LockLineBlinksAndEveryPartDraws) {
    RtlLight* l = Put(0, 9, 0.0f, 2.0f, 1.0f);
    l->userId = 3;
    g_edrtl.selected = l;
    g_edrtl.locked = l;
    g_edrtl.blink = 0.5f;
    const size_t shown = Count([] { edrtl_light_hud(); });
    g_edrtl.blink = 0.2f;
    const size_t hidden = Count([] { edrtl_light_hud(); });
    EXPECT_GT(shown, hidden);
    g_edrtl.locked = nullptr;
    g_edrtl.selected = nullptr;
    EXPECT_LT(Count([] { edrtl_light_hud(); }), hidden);

    // Each sub-editor with its main menu open.
    Put(1, RTL_POINT, 5.0f, 2.0f, 1.0f);
    g_set->fogZones[0].zoneType = RTL_FOG_SPHERICAL;
    g_set->fogZones[0].radius = 4.0f;
    g_edrtl.mainMenuOpen = 1;
    EXPECT_GT(Count([] { edrtl_draw(); }), 5u);
    g_edrtl.subEditor = EDRTL_SUB_FOG;
    EXPECT_GT(Count([] { edrtl_draw(); }), 5u);
    g_edrtl.mainMenuOpen = 0;
    g_edrtl.subEditor = EDRTL_SUB_BURNOUTS;
    VxPad pad;
    std::memset(&pad, 0, sizeof pad);
    pad.pressed = pad.buttons = EDRTL_BURN_ADD;
    edrtl_update(0.125f, &pad);
    pad.pressed = pad.buttons = EDRTL_BURN_MENU;
    edrtl_update(0.125f, &pad);
    ASSERT_NE(edrtl_burnout_menu(), nullptr);
    EXPECT_GT(Count([] { edrtl_draw(); }), 5u);
    EXPECT_EQ(VxFontGetCoordMode(), VX_TEXT_MODE_SIXTEENTHS);
    EXPECT_EQ(VxFontGetFlags(), 0u);
}

}  // namespace
