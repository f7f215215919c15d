// Editor special objects: the level's named objects as instances with the
// name filter, created objects with their own fields, clones, the handle
// look-up by name, and created objects saved in the editor list.
#include "game/editors/editorspecial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/editors/editorlist.h"
#include "game/editors/editors_testkit.h"
#include "vx2api/vx3d/pc/vxscenefile.h"

namespace {

// A scene of special records in static memory (pointer words hold it).
VxScene g_scene;
VxSpecial g_specials[3];
VxSceneInstance g_instances[3];

class SpecialTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        edtest::EditorsReset();
        VxReportSetSink(edtest::KeepReport);
        std::memset(&g_scene, 0, sizeof g_scene);
        std::memset(g_specials, 0, sizeof g_specials);
        std::memset(g_instances, 0, sizeof g_instances);
        const char* const names[] = {"Lamp01", "streetLAMP", "door"};
        for (int i = 0; i < 3; ++i) {
            g_specials[i].matrix = VxMtxIdentity;
            g_specials[i].matrix.m[12] = (f32)(i * 10);
            g_specials[i].name = names[i];
            g_specials[i].flags = VX_SPECIAL_ENABLED;
            g_instances[i].matrix = g_specials[i].matrix;
            g_instances[i].flags = VX_INSTANCE_VISIBLE;
            g_specials[i].instance = &g_instances[i];
        }
        g_scene.specialCount = 3;
        g_scene.specials = g_specials;
        VxScene* list[] = {&g_scene};
        EditorSceneListSet(list, 1);
        EditorSceneOps scenes{EditorSceneFind};
        EditorSetSceneOps(&scenes);
        ASSERT_EQ(EditorsRegisterClass(&g_editorSpecialClassDesc), 1);
        TheLevelEditor().AddEditor(&TheClassEditor());
        ASSERT_EQ(TheLevelEditor().Init(), 1);
        cls = ClassEditorFindClass(TheClassEditor().Registry(), "SpecialObject");
        ASSERT_NE(cls, nullptr);
        TheSpecialClass().Rebuild();
    }
    void TearDown() override {
        TheSpecialClass().Reset();
        TheSpecialClass().filter[0] = 0;
        EditorSceneListSet(nullptr, 0);
        edtest::EditorsReset();
        VxReportSetSink(nullptr);
    }
    std::vector<EditorSpecialObject*> Walk() {
        std::vector<EditorSpecialObject*> out;
        for (void* o = TheSpecialClass().Next(nullptr); o; o = TheSpecialClass().Next(o))
            out.push_back(static_cast<EditorSpecialObject*>(o));
        return out;
    }
    ClassEditorClass* cls = nullptr;
};

TEST_F(SpecialTest, SceneObjectsAreInstancesAndTheFilterPicksThem) {
    ASSERT_EQ(EditorSpecialWrapperCount(), 3);
    EditorSpecialObject* made = static_cast<EditorSpecialObject*>(TheSpecialClass().Create());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->Name(), "object");
    EXPECT_EQ(made->Visible(), 1);
    EXPECT_EQ(TheSpecialClass().Count(), 4);
    std::vector<EditorSpecialObject*> all = Walk();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_STREQ(all[1]->Name(), "streetLAMP");
    EXPECT_EQ(all[1]->objectFlags, EDITOR_SPECIAL_SCENE_FLAGS);
    EXPECT_EQ(all[3], made);
    // "lamp" in any case: two scene objects, and the created one always.
    std::strcpy(TheSpecialClass().filter, "lamp");
    all = Walk();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_STREQ(all[0]->Name(), "Lamp01");
    EXPECT_STREQ(all[1]->Name(), "streetLAMP");
    EXPECT_EQ(all[2], made);
    // Scene objects have no bounding sphere here: radius 1.
    EXPECT_EQ(all[0]->Radius(), 1.0f);
    // Deleting a scene object does nothing; a created one goes.
    TheSpecialClass().Delete(all[0]);
    EXPECT_EQ(EditorSpecialWrapperCount(), 3);
    TheSpecialClass().Delete(made);
    EXPECT_EQ(EditorSpecialCreatedCount(), 0);
    // A saved handle's name is found in the listed scenes, any case.
    VxHSpecial h;
    ASSERT_EQ(EditorSceneFind("DOOR", &h), 1);
    EXPECT_EQ(h.special.Get(), &g_specials[2]);
    EXPECT_EQ(EditorSceneFind("window", &h), 0);
}

TEST_F(SpecialTest, EditsReachTheSceneObjectAndCreatedObjectsKeepTheirOwn) {
    EditorSpecialObject* door = Walk()[2];
    // The class editor moves the copy; the next edit frame hands it on.
    VuVec at(1, 2, 3);
    ASSERT_TRUE(ClassEditorSetPosition(cls, door, at));
    TheSpecialClass().EditFrame(door, nullptr);
    EXPECT_EQ(g_instances[2].matrix.m[12], 1.0f);
    EXPECT_EQ(g_instances[2].matrix.m[14], 3.0f);
    // Hidden through the copy, hidden in the scene.
    door->visible = 0;
    TheSpecialClass().EditFrame(door, nullptr);
    EXPECT_EQ(VxSpecialIsVisible(&door->handle), 0);
    EXPECT_EQ(door->Position().y, 2.0f);
    // A scene object takes no name and makes no clone.
    door->SetName("other");
    EXPECT_STREQ(door->Name(), "door");
    EXPECT_EQ(door->Clone(), nullptr);

    EditorSpecialObject* made = static_cast<EditorSpecialObject*>(TheSpecialClass().Create());
    made->SetName("a_name_longer_than_thirty_one_characters");
    EXPECT_EQ(std::strlen(made->Name()), 31u);
    made->SetName("crate");
    const f32 extra[4] = {4, 5, 6, 7};
    made->SetExtra(extra);
    EXPECT_EQ(made->Position().z, 6.0f);
    made->SetVisible(0);
    EditorSpecialObject* copy = made->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name(), "crate01");
    EXPECT_EQ(copy->Position().x, 4.0f);
    EXPECT_EQ(copy->Visible(), 0);
    EXPECT_EQ(EditorSpecialCreatedCount(), 2);
}

// The class editor's objects written to a list, the level started again
// and the list read back.
void SaveAndReload() {
    std::vector<u8> bytes(64 * 1024);
    LevelEditorEditor* editors[] = {&TheClassEditor()};
    const EditorListInfo info{1, 1.0f, 1};
    const u32 n = EditorListSaveBytes(bytes.data(), (u32)bytes.size(), &info, editors, 1);
    ASSERT_GT(n, 0u);
    TheClassEditor().NotifyReset();
    TheSpecialClass().Rebuild();
    std::vector<u8> scratch(256 * 1024), lasting(4096);
    EditorMemArea keep{lasting.data(), lasting.data() + lasting.size()};
    EditorListInfo got{0, 0.0f, 0};
    ASSERT_EQ(EditorListLoadBytes("special.lst", bytes.data(), n, &got, editors, 1, scratch.data(),
                                  (u32)scratch.size(), &keep),
              1);
}

TEST_F(SpecialTest, CreatedObjectsAreSavedAndSceneObjectsAreNot) {
    EditorSpecialObject* made = static_cast<EditorSpecialObject*>(TheSpecialClass().Create());
    made->SetName("crate");
    made->world.m[13] = 9.0f;
    VxSpecialFind(&g_scene, &made->handle, "Lamp01");
    SaveAndReload();
    EXPECT_EQ(EditorSpecialWrapperCount(), 3);
    ASSERT_EQ(EditorSpecialCreatedCount(), 1);
    const EditorSpecialObject* back = Walk()[3];
    EXPECT_STREQ(back->Name(), "crate");
    EXPECT_EQ(back->world.m[13], 9.0f);
    EXPECT_EQ(back->handle.special.Get(), &g_specials[0]);
}

// New/Copy of a scene object makes a created object of its own: it takes
// the scene object's handle, place and a fresh name but not its flags, so
// it is saved and comes back.
TEST_F(SpecialTest, ACloneOfASceneObjectIsSavedAndReadBack) {
    EditorSpecialObject* lamp = Walk()[0];
    g_selectHandler.cursorPoint = VuVec(3.0f, 4.0f, 7.0f);  // where new objects go
    ClassEditor& ce = TheClassEditor();
    ce.SelectionChange(EditorObjectRef{cls, lamp, 0}, SELECT_REPLACE);
    ASSERT_EQ(ce.NewObject(cls), nullptr);
    ASSERT_EQ(EditorSpecialCreatedCount(), 1);
    const EditorSpecialObject* clone = static_cast<const EditorSpecialObject*>(ce.selFirst->object);
    EXPECT_EQ(clone->objectFlags, 0u);
    EXPECT_STREQ(clone->Name(), "Lamp02");
    EXPECT_EQ(clone->world.m[12], 3.0f);
    EXPECT_EQ(clone->world.m[14], 7.0f);
    SaveAndReload();
    ASSERT_EQ(EditorSpecialCreatedCount(), 1);
    const EditorSpecialObject* back = Walk()[3];
    EXPECT_STREQ(back->Name(), "Lamp02");
    EXPECT_EQ(back->objectFlags, 0u);
    EXPECT_EQ(back->world.m[14], 7.0f);
    EXPECT_EQ(back->handle.special.Get(), &g_specials[0]);
}

// A hidden created object shows its wire sphere where it is: at its world
// matrix, which the editors move.
TEST_F(SpecialTest, AHiddenCreatedObjectsWireSphereIsWhereItIs) {
    static std::vector<VxVec> centres;
    centres.clear();
    EditorDrawOps draw{};
    draw.sphere = [](const VxVec* c, f32, f32, u32) { centres.push_back(*c); };
    EditorSetDrawOps(&draw);
    EditorSpecialObject* made = static_cast<EditorSpecialObject*>(TheSpecialClass().Create());
    VuMtx at = VxMtxIdentity;
    at.m[12] = 5.0f, at.m[13] = 1.0f;
    ASSERT_TRUE(ClassEditorSetRole(cls, made, FIELD_ROLE_MATRIX, &at, (s32)sizeof at));
    made->SetVisible(0);
    TheSpecialClass().DrawCreated(0);  // the level editor not running: nothing
    EXPECT_TRUE(centres.empty());
    TheSpecialClass().DrawCreated(1);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_EQ(centres[0].x, 5.0f);
    EXPECT_EQ(centres[0].y, 1.0f);
}

// A walk over every instance looks at each once, however many there are.
TEST_F(SpecialTest, AWalkStepsOnceAnInstance) {
    constexpr int kMany = 400;
    static VxSpecial many[kMany];
    static VxSceneInstance instances[kMany];
    static VxScene scene;
    std::memset(&scene, 0, sizeof scene);
    for (int i = 0; i < kMany; ++i) {
        many[i] = VxSpecial{};
        many[i].matrix = VxMtxIdentity;
        many[i].name = "post";
        many[i].flags = VX_SPECIAL_ENABLED;
        instances[i] = VxSceneInstance{};
        instances[i].matrix = VxMtxIdentity;
        many[i].instance = &instances[i];
    }
    scene.specialCount = kMany;
    scene.specials = many;
    VxScene* list[] = {&scene};
    EditorSceneListSet(list, 1);
    TheSpecialClass().Rebuild();
    for (int i = 0; i < kMany; ++i) ASSERT_NE(TheSpecialClass().Create(), nullptr);
    TheSpecialClass().walkSteps = 0;
    EXPECT_EQ(Walk().size(), (size_t)(2 * kMany));
    EXPECT_GE(TheSpecialClass().walkSteps, (u32)(2 * kMany));  // each instance looked at
    EXPECT_LE(TheSpecialClass().walkSteps, (u32)(3 * kMany));  // and none again
}

}  // namespace
