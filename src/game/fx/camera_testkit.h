#pragma once
// A game camera over a player the test drives: the player's record is what
// the creature hooks hand the camera, the casts are whatever the test
// answers, and the frame time is fixed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>

#include "game/creatures/base/creature.h"
#include "game/fx/campath.h"
#include "game/fx/campresets.h"
#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxmath/vxtrig.h"

// A camera's frames with no pads, and where its engine camera stands and looks.
inline void CameraFrames(GameCamera* camera, int n) {
    for (int i = 0; i < n; ++i) camera->Update(nullptr, nullptr);
}
inline VxVec CameraEye(const GameCamera& camera) {
    const VuMtx& m = camera.camera->matrix;
    return VxVec{m.m[12], m.m[13], m.m[14]};
}
inline VxVec CameraForward(const GameCamera& camera) {
    const VuMtx& m = camera.camera->matrix;
    return VxVec{m.m[8], m.m[9], m.m[10]};
}

inline ShellCameraTarget g_testPlayer;
inline bool g_testHavePlayer = true;
inline ShellFadeState g_testFade{0.0f, 0, 0, 1.0f};

class CameraTest : public ::testing::Test {
protected:
    static constexpr f32 kDt = 1.0f / 30.0f;

    void SetUp() override {
        VxSineTableInit();
        SetFrameTime(kDt);
        g_gameState.~GameState();
        new (&g_gameState) GameState();
        g_levelState.~LevelState();
        new (&g_levelState) LevelState();
        g_cameraPath = nullptr;
        g_cameraRigState = GameCameraRigState{};
        g_cameraFrame = GameCameraFrame{};
        g_testHavePlayer = true;
        g_testFade = ShellFadeState{0.0f, 0, 0, 1.0f};
        g_testPlayer = ShellCameraTarget{};
        g_testPlayer.body = VxMtxIdentity;
        g_testPlayer.characterSpeed = 10.0f;
        g_testPlayer.padKeyboardMouse = 0;
        g_gameState.player = &creature_;
        ShellCreatureHooks c{};
        c.cameraTarget = [](Creature*, ShellCameraTarget* out) {
            *out = g_testPlayer;
            return g_testHavePlayer ? 1 : 0;
        };
        ShellSetCreatureHooks(&c);
        ShellHudHooks h{};
        h.fadeState = [](ShellFadeState* out) { *out = g_testFade; };
        ShellSetHudHooks(&h);
        ShellSetWorldHooks(nullptr);
        camera_.reset(new GameCamera());
    }
    void TearDown() override {
        camera_.reset();
        g_gameState.player = nullptr;
        g_gameState.activeCamera = nullptr;
        g_cameraPath = nullptr;
        ShellSetCreatureHooks(nullptr);
        ShellSetHudHooks(nullptr);
        ShellSetWorldHooks(nullptr);
    }
    static void SetFrameTime(f32 dt) {
        GameFrameTime = dt;
        SeekConstantsUpdate();
    }
    // Places a robot-form player at p facing along a heading (16-bit units,
    // 0 along +z). A robot's body Z axis and its heading word point back
    // from where it faces.
    static void PlacePlayer(const VxVec& p, f32 facing) {
        const f32 back = (f32)(u16)((s32)facing + 32768);
        g_testPlayer.position = p;
        g_testPlayer.origin = p;
        g_testPlayer.heading = g_testPlayer.secondHeading = back;
        VxMtxSetRotateY(&g_testPlayer.body, (VxAngle)(s32)back);
        g_testPlayer.body.SetTrans(p);
    }
    void Frames(int n) { CameraFrames(camera_.get(), n); }
    VxVec Eye() const { return CameraEye(*camera_); }
    VxVec Forward() const { return CameraForward(*camera_); }

    Creature creature_;
    std::unique_ptr<GameCamera> camera_;
};
