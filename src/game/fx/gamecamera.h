#pragma once
// The game camera: the thing that turns the player's situation into the
// engine camera the world is drawn with. CameraController is the base of
// every camera thing (the cut-scene manager holds one too): an engine
// camera and a viewport made current on apply. GameCamera is the follow
// camera of play: it drives one or two rigs (campresets.h), blends them
// while the player transforms, and adds what belongs to the camera as a
// whole: the look-back view, the swing, the aim point, the shake and the
// projection. One exists per level, in the level heap.
#include "game/fx/camshake.h"
#include "game/shell/thing.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"

class GameCamera;
struct CameraPreset;
struct ShellCameraTarget;

class CameraController : public thing {
public:
    VxCamera* camera = nullptr;
    VxViewport viewport = {};
    u32 pathFrame = 0;    // 1 after a frame in which a scripted path wrote the camera
    VuMtx savedMatrix = VxMtxIdentity;
    u32 levelStart = 0;   // set at the start of each level run

    CameraController();
    ~CameraController() override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PostStep() override;
    // With a non-zero word returns it and does nothing; with 0 makes the
    // viewport and the engine camera current and returns 1.
    virtual u32 ApplyCamera(u32 word);
    // The start of a level run (main thread, before its first frame): the
    // level-start word set and the viewport read again, since the camera was
    // made while the loading screen held the renderer's viewport.
    void LevelStart();
};

// Game camera flags.
constexpr u32 GAMECAM_ACTIVE = 0x1;
constexpr u32 GAMECAM_RECENTRE = 0x80;
constexpr u32 GAMECAM_TURN_RECENTRE = 0x100;
constexpr u32 GAMECAM_LOOK_BACK = 0x200;
constexpr u32 GAMECAM_YAW_INPUT = 0x400;

// A swing: ease (mode 0) from in front of the player to behind it as the
// time runs out, or spin (mode 1) at rate turns a second.
struct GameCameraSwing {
    f32 timeLeft = 0.0f;
    f32 rate = 0.2f;
    u8 mode = 0;

    void Update(GameCamera* camera);
};

class GameCamera : public CameraController {
public:
    CameraShake shake;
    GameCameraSwing swing;
    const VxVec* focusOverride = nullptr;  // the next rig update's focus, then cleared
    f32 viewHalfWidth = 0.0f;
    f32 idleTime = 1.0f;
    f32 vehicleReferenceHeading = 0.0f;
    f32 blendTarget = 1.0f;  // 1 robot form, 0 vehicle form
    f32 blend = 1.0f;
    f32 recentreHeading = 0.0f;
    f32 rollTarget = 0.0f;
    f32 rollScale = 125.0f;
    f32 smoothedRoll = 0.0f;
    f32 rollKeep = 0.95f;
    u32 turnState = 0;
    u32 flags = 0;
    // The projection's own field of view, and one set over it (0: none).
    f32 ownFieldOfView = 0.0f;
    f32 fieldOfViewOverride = 0.0f;
    // The inputs of the frame passes, kept for the late update.
    VxPad** pads = nullptr;
    ThingContext* context = nullptr;

    GameCamera();
    ~GameCamera() override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreProcess(ThingContext* context, VxPad** pads) override;
    void PostStep() override;  // the late update
    void Reset() override;

    void Update(ThingContext* context, VxPad** pads);
    void UpdateProjection();
    void UpdateRig(ThingContext* context, VxPad** pads, f32 weight, u8 vehicle, f32 raise);
    void UpdateAimPoint();
    // The fly camera's pad step, on the fly preset.
    void UpdateFlyCamera(ThingContext* context, VxPad** pads);
    void SetActive(int on);
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;

    // The level's "CameraStart" view, held while there is no player.
    VuMtx startView = VxMtxIdentity;
    u32 startViewValid = 0;

private:
    void TurnAroundStep(const ShellCameraTarget& player);
    void LookBack(const ShellCameraTarget& player);
};

// Mission controller turns: the live rig snapped behind or in front of the
// player, at its rest pitch.
void GameCameraSnapBehindPlayer();
void GameCameraSnapFacingPlayer();

// Where a cut-scene's camera comes from while it holds the view (the
// cut-scene manager sets it; null: no cut-scene takes the camera over).
// It answers the cut-scene camera only in a frame in which it is live.
extern const VxCamera* (*g_cutSceneCameraLive)();

// The level's start view: the "CameraStart" mark of the first of the level's
// scenes that has one, where the camera holds while there is no player.
bool GameCameraStartView(VuMtx* out);

thing* GameCameraConstruct(void* memory, u8** cursor, u8** end, u32 argument);
