/*
 * Tests the scene's debug drawings by swapping the drawing sink for one that writes what it is
 * asked to draw into a global recording. The fixture clears that recording, installs the sink and
 * makes a scene before each test, and takes the sink out afterwards. A test then draws something
 * and compares the recorded colours, texts and positions, clearing lists in between so that a
 * check sees just the latest drawing.
 */
#include <string>
#include <vector>

#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/joints/vehiclejoint.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"

namespace {

// What the drawing sink was asked to draw.
struct Recording {
    // One entry per call, holding only the colour: the end points and corners are dropped.
    std::vector<u32> lines, boxes;
    std::vector<std::string> texts;
    std::vector<std::pair<f32, f32>> at;
    VuVec eye;
    bool haveCamera = true;
};
// Global because the sink's lambdas capture nothing and have no other way to reach the recording.
Recording g_rec;

const RigoDrawSink kRecorder = {
    [](f32 x, f32 y, const char* t, f32, u32) {
        g_rec.texts.push_back(t);
        g_rec.at.push_back({x, y});
    },
    nullptr,
    nullptr,
    nullptr,
    [](const VuVec&, const VuVec&, u32 c) { g_rec.lines.push_back(c); },
    [](const VuVec&, const VuVec&, u32 c) { g_rec.boxes.push_back(c); },
    nullptr,
    // An orthographic camera looking down -z over [-10, 10] x [-10, 10].
    [](VuMtx* vp, VuVec* eye) {
        VxMtxSetIdentity(vp);
        // Scales x and y so that 10 maps to 1, the edge of the view; z is squeezed around a depth
        // of 0.5, so z = 100 gives 0.6.
        vp->m[0] = vp->m[5] = 0.1f;
        vp->m[10] = 0.001f;
        vp->m[14] = 0.5f;
        *eye = g_rec.eye;
        return g_rec.haveCamera;
    },
    [](const VuVec&, const VuVec&, f32) { return true; },
};

class DrawTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        g_rec = Recording{};
        RigoDrawSetSink(&kRecorder);
        scene = new RigoScene(16);
    }
    void TearDown() override {
        RigoDrawSetSink(nullptr);
        RigoKitTest::TearDown();
    }
    RigoScene* scene = nullptr;
};

TEST_F(DrawTest, BodiesDrawAxesAndMovingOnesTheirMassAndLabel) {
    RigidBody still;
    still.Draw();
    EXPECT_EQ(g_rec.lines, (std::vector<u32>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}));
    EXPECT_TRUE(g_rec.boxes.empty());
    EXPECT_TRUE(g_rec.texts.empty());

    RigidBody* box = RigidBody::CreateBox(2.5f, VuVec(0.5f, 0.5f, 0.5f));
    box->name = "crate";
    scene->AddBody(box);
    g_rec.lines.clear();
    scene->DrawBodies();
    EXPECT_EQ(g_rec.lines.size(), 3u);
    EXPECT_EQ(g_rec.boxes, (std::vector<u32>{0xFFFF00FFu}));
    ASSERT_EQ(g_rec.texts.size(), 1u);
    EXPECT_EQ(g_rec.texts[0], "crate (2.50KG)");
    // The crate was never moved from the origin, which projects to the middle of the view.
    EXPECT_FLOAT_EQ(g_rec.at[0].first, 320.0f);
    EXPECT_FLOAT_EQ(g_rec.at[0].second, 256.0f);
}

TEST_F(DrawTest, LabelsOnlyNearAndInView) {
    // Each row but the first fails one condition: the eye at z = 151 is about 151 units from the
    // point, and x = 12 projects to 1.2, past the edge at 1.
    struct Case {
        VuVec point, eye;
        bool camera, drawn;
    } cases[] = {
        {VuVec(1.0f, 1.0f, 0.0f), VuVec(0.0f, 0.0f, 0.0f), true, true},
        {VuVec(1.0f, 1.0f, 0.0f), VuVec(0.0f, 0.0f, 151.0f), true, false},  // too far
        {VuVec(12.0f, 0.0f, 0.0f), VuVec(0.0f, 0.0f, 0.0f), true, false},   // out of view
        {VuVec(1.0f, 1.0f, 0.0f), VuVec(0.0f, 0.0f, 0.0f), false, false},   // no camera
    };
    for (const Case& c : cases) {
        g_rec.texts.clear();
        g_rec.eye = c.eye;
        g_rec.haveCamera = c.camera;
        RigoDrawLabel3D(c.point, "x", 0xFFFFFFFFu);
        EXPECT_EQ(g_rec.texts.size(), c.drawn ? 1u : 0u) << c.point.x << " " << c.eye.z;
    }
    g_rec.texts.clear();
    RigoDrawText2D(0.0f, 0.0f, nullptr, 1.0f, 0xFFFFFFFFu);
    EXPECT_TRUE(g_rec.texts.empty());
}

TEST_F(DrawTest, IslandsContactsJointsAndCones) {
    RigidBody* floor = new RigidBody();
    floor->SetGeom(new BoxGeom(5.0f, 0.5f, 5.0f));
    floor->SetTransform(VuMtx(VxMtxIdentity));
    scene->AddBody(floor);
    RigidBody* box = RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
    VuMtx at;
    // The crate's underside is at 0.95 - 0.5 = 0.45 and the floor's top at 0.5, so the two overlap
    // by 0.05 and the step makes contacts to draw.
    VxMtxSetTranslation(&at, VxVecTemp(0.0f, 0.95f, 0.0f));
    box->SetTransform(at);
    scene->AddBody(box);
    scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);

    scene->DrawIslands();
    EXPECT_EQ(g_rec.boxes, (std::vector<u32>{0xFF0000FFu}));  // awake
    box->island->flags &= ~ISLAND_AWAKE;
    g_rec.boxes.clear();
    scene->DrawIslands();
    EXPECT_EQ(g_rec.boxes, (std::vector<u32>{0xFFFF0000u}));

    g_rec.lines.clear();
    g_rec.boxes.clear();
    scene->DrawContacts();
    ASSERT_FALSE(g_rec.lines.empty());
    EXPECT_EQ(g_rec.lines.size(), g_rec.boxes.size());

    VehicleJoint joint;
    joint.body1 = box;
    joint.enabled = 1;
    joint.limitOn = 1;
    joint.coneLimit = 20.0f;
    joint.axis1 = joint.axis2 = VuVec(0.0f, 1.0f, 0.0f);
    scene->AddJoint(&joint);
    g_rec.lines.clear();
    scene->DrawJoints();
    // Three joining lines, the axis, and a cone of ten spokes and ten rims.
    EXPECT_EQ(g_rec.lines.size(), 3u + 1u + 20u);
    // The joint lives on the stack, so it must leave the scene before this function returns.
    scene->RemoveJoint(&joint);
}

}  // namespace
