// The game camera over a real creature: the creatures' camera record makes
// the follow camera stand behind the robot, look at it and go with it.
#include <cmath>
#include <memory>

#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/base/creaturecamera.h"
#include "game/fx/camera_testkit.h"
#include "game/fx/campresets.h"
#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"

namespace {

class CameraFollowTest : public creaturetest::CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        ShellCreatureHooks h{};
        h.cameraTarget = CreatureCameraTarget;
        ShellSetCreatureHooks(&h);
        ShellSetHudHooks(nullptr);
    }
    void TearDown() override {
        camera_.reset();
        g_gameState.player = nullptr;
        ShellSetCreatureHooks(nullptr);
        CreatureTest::TearDown();
    }
    // The player robot at p with its heading word; it faces half a turn
    // from the heading (the body's Z axis points back).
    Creature* Player(VuVec p, u16 heading) {
        Creature* c = Make(p);
        c->heading = c->headingTarget = heading;
        c->body.PlaceAt(p, heading);
        c->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
        g_gameState.player = c;
        camera_.reset(new GameCamera());
        return c;
    }
    void Frames(int n) { CameraFrames(camera_.get(), n); }
    VxVec Eye() const { return CameraEye(*camera_); }
    VxVec Forward() const { return CameraForward(*camera_); }
    std::unique_ptr<GameCamera> camera_;
};

TEST_F(CameraFollowTest, RecordIsTheActiveBodysAndNoneWithoutACreature) {
    Creature* c = Player(VuVec(3.0f, 0.5f, -6.0f), 0x4000);
    c->padCamera[0] = 0.25f;
    c->padCamera[1] = -0.5f;
    ShellCameraTarget t{};
    ASSERT_EQ(CreatureCameraTarget(c, &t), 1);
    EXPECT_FLOAT_EQ(t.position.x, 3.0f);
    EXPECT_FLOAT_EQ(t.position.z, -6.0f);
    EXPECT_FLOAT_EQ(t.heading, (f32)0x4000);
    EXPECT_FLOAT_EQ(t.stickPitch, 0.25f);
    EXPECT_FLOAT_EQ(t.stickYaw, -0.5f);
    EXPECT_FLOAT_EQ(t.body.m[12], 3.0f);
    EXPECT_EQ(t.inVehicleForm, 0);
    EXPECT_EQ(t.hasTarget, 0);
    EXPECT_GT(t.aimHeight, 0.0f);
    EXPECT_EQ(CreatureCameraTarget(nullptr, &t), 0);
}

// Facings as the placements give them: the camera ends behind the robot
// (opposite the way it faces), above its feet, looking at it, and keeps
// there as it is moved.
TEST_F(CameraFollowTest, FollowCameraStandsBehindTheRobotAndGoesWithIt) {
    const struct {
        u16 heading;
        VuVec at;
    } cases[] = {{0, VuVec(0.0f, 0.0f, -6.0f)}, {0x8000, VuVec(0.0f, 0.0f, -6.0f)}, {0x4000, VuVec(5.0f, 0.0f, 2.0f)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.heading);
        Creature* c = Player(k.at, k.heading);
        Frames(60);
        const VuVec p = CreatureGetPosition(c);
        const f32 fx = VxAngSin((VxAngle)(k.heading + 32768)), fz = VxAngCos((VxAngle)(k.heading + 32768));
        const VxVec e = Eye();
        const f32 bx = e.x - p.x, bz = e.z - p.z;
        const f32 behind = -(bx * fx + bz * fz);
        EXPECT_GT(behind, 2.0f) << "eye " << e.x << " " << e.y << " " << e.z;
        EXPECT_LT(std::fabs(bx * fz - bz * fx), 0.5f * behind);  // on the line behind it
        EXPECT_GT(e.y, p.y);
        const VxVec f = Forward();
        const f32 toward = (p.x - e.x) * f.x + (p.y - e.y) * f.y + (p.z - e.z) * f.z;
        EXPECT_GT(toward, 0.9f * std::sqrt(bx * bx + bz * bz + (p.y - e.y) * (p.y - e.y)));
        // Moved ten units the way it faces, the camera comes along.
        const VuVec to(p.x + 10.0f * fx, p.y, p.z + 10.0f * fz);
        c->body.PlaceAt(to, k.heading);
        Frames(90);
        const VxVec e2 = Eye();
        EXPECT_NEAR((e2.x - e.x) * fx + (e2.z - e.z) * fz, 10.0f, 1.5f);
        camera_.reset();
        c->body.RemoveFromScene();
    }
}

}  // namespace
