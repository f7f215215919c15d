#pragma once
// What the shell asks of the fx folder: the game camera, cut-scenes, VFX,
// rain and the particle system's game side. Filled by FxInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class CameraController;
class Creature;
class thing;
struct ShakeRecord;
struct VxScene;
struct VuMtx;
struct VuVec;

// Cameras, cut-scenes and effects.
struct ShellFxHooks {
    // VxParticleSetDataPaths
    void (*particleSetDataPaths)(const char* a, const char* b, const char* c, const char* d,
                                 const char* e, const char* f);
    void (*particleSystemInit)(u8** cursor, u8* end, const char* folder, int a, int b, int c, int d);
    void (*particleDebrisSetup)();
    void (*particleSetEditorFolder)(const char* folder);
    void (*effectTablesReset)();
    void (*particleSetFrameTime)(f32 seconds);  // ParticleSetFrameTime
    void (*particleFrame)(u32 paused);  // ParticleFrame
    void (*particleRenderPass)(int a, int b);  // ParticleRenderPass
    void (*particleEffectsPass)();  // ParticleEffectsPass
    // The particle system's memory block, lent to large loading images.
    u8* (*particleBlock)(u32* size);
    void (*particleSystemStop)();  // ParticleSystemStop
    void (*particleSystemClear)();  // ParticleSystemClear
    void (*particleSystemRestart)(u8* cursor, int flag);  // ParticleSystemRestart
    void (*rainSetAmount)(f32 amount);  // RainSetAmount
    void (*rainUpdate)(u32 debugPause);  // RainUpdate
    void (*cameraApply)(CameraController* camera, u32 debugPause);  // CameraController::ApplyCamera
    void (*cameraSetLevelStart)(CameraController* camera);
    int (*cutScenePlaying)();
    void (*vfxSequencesDraw)(int frozen);  // VfxSequencesDraw
    int (*vfxEditorActive)();  // VfxEditorActive
    // Creates the shockwave module on first request, else returns it.
    thing* (*shockWavesGet)(u8** cursor, u8** end);  // ShockWavesGet
    void (*shockWaveStart)(const VuVec* position);   // ShockWaves::Start of the module ShockWavesGet makes
    s32 (*particleTypeFind)(const char* name);  // VxParticleTypeFind; -1 absent
    s32 (*particleTypeFindInSet)(const char* name, s32 set);  // VxParticleTypeFindInSet
    void (*gameCameraReset)();
    void (*gameCameraProjection)();         // recomputes its projection
    f32 (*gameCameraViewSlope)();           // tangent of half the horizontal field of view
    int (*gameCameraPosition)(VxVec* out);
    int (*gameCameraNoPrompts)();           // in its no-prompt mode
    void (*effectsTrailReset)();
    void (*cutSceneReset)();
    int (*gameCameraMatrix)(VuMtx* out);    // 0 without a game camera
    // The VFX module: its set-up (heap cursor, end, 0, 2048, editor switch),
    // its scene, the effect set's first sequence of a name (-1 none), a play
    // (VfxPlay: slot, -1 refused) and a playing slot's matrix and position.
    void (*vfxSetup)(u8** cursor, u8* end, int a, int size, u32 editor);
    void (*vfxSetScene)(VxScene* scene);
    s32 (*vfxSequenceFind)(const char* name);
    s32 (*vfxPlay)(s32 sequence, const VuMtx* matrix);  // VfxPlay
    int (*vfxIsPlaying)(s32 slot);  // VfxIsPlaying: 0 for -1 or a slot that ended
    // The VFX player as the effects manager drives it: the script file read
    // into the heap (editable for the editors), the players stepped by a
    // time step, and every slot stopped. Null: no sequence plays.
    void (*vfxScriptRead)(const char* name, u8** cursor, u8* end, u32 editable);  // VfxScriptRead
    void (*vfxUpdate)(f32 step);  // VfxUpdate
    void (*vfxReset)();  // VfxReset
    void (*vfxSetMatrix)(s32 slot, const VuMtx* matrix);
    void (*vfxSetPosition)(s32 slot, const VxVec* position);
    // The game camera as mission modules steer it: a swing (time, rate,
    // mode; GameCameraSwing) and the swing's time left (absent: 0, it has
    // run out), the snaps behind and facing the player, and the scripted
    // camera paths (whether one runs; a path for some seconds looking at a
    // point or along a spline).
    void (*cameraSwing)(f32 time, f32 rate, s32 mode);
    f32 (*cameraSwingTime)();
    void (*cameraSnapBehindPlayer)();  // GameCameraSnapBehindPlayer
    void (*cameraSnapFacingPlayer)();  // GameCameraSnapFacingPlayer
    int (*cameraPathRunning)();
    f32 (*cameraPathProgress)();  // the running path's elapsed time over its duration; 1.0 when none runs
    void (*cameraPathStartAtPoint)(const char* path, f32 seconds, const VxVec* target);  // CameraPathStartWithTargetPoint
    void (*cameraPathStartAtSpline)(const char* path, f32 seconds, const char* spline);  // CameraPathStartWithTargetSpline
    // Cut-scenes by name: a trigger with its flag and sound switch (1 when
    // it started; absent: it never starts), the state of its instance (0
    // none, 1 playing, 2 there and not playing), the wanted marks that make
    // the manager load it ahead, and the playing one's seconds left.
    int (*cutSceneTrigger)(const char* name, int flag, int sound);  // CutSceneManager::Trigger
    s32 (*cutSceneInstanceState)(const char* name);  // CutSceneManager::GetInstance
    void (*cutSceneSetWanted)(const char* name);
    void (*cutSceneClearWanted)(const char* name);
    f32 (*cutSceneTimeRemaining)();  // CutSceneManager::TimeRemaining
    // The game camera as the creature and vehicle code steer it; null
    // entries or no game camera: nothing is steered and the reads answer 0.
    void (*gameCameraSetBlend)(f32 target, int snap);  // 1 robot form, 0 vehicle; snap: no transition
    void (*gameCameraSetTurnState)(u32 state);  // 1 starts the turn-around, 4 ends a running one
    void (*gameCameraSetFlags)(u32 set, u32 clear);  // 0x100: the turn keeps re-centre timings
    void (*gameCameraRecentre)(f32 heading);  // turns to the heading (16-bit units)
    void (*gameCameraSetRoll)(f32 target);
    void (*gameCameraSetFocus)(const VxVec* focus);  // the next rig update's focus
    void (*gameCameraSetVehicleHeading)(f32 heading);  // VehicleCameraHeadingUpdate
    void (*gameCameraRequest)(u32 bits);  // this frame's request word; bit 1 slows the pitch return
    f32 (*gameCameraPitch)();  // the live rig's pitch
    f32 (*gameCameraBlend)();  // its robot-to-vehicle blend: 0 in vehicle form, 1 in robot form
    int (*gameCameraAimPoint)(VxVec* out);  // GameCameraAimPoint
    // Its shake channels for the starters (ShakeAdd, ShakeSlotStart) and a
    // source class's option scale (0 player, 2 explosions, 3 hits on the
    // player, 4 hits on others).
    ShakeRecord* (*gameCameraShake)();
    f32 (*gameCameraShakeScale)(int index);
    // The cut-scene manager as the frontend's cube drives it besides (the
    // trigger above starts one by name): the name of the current cut-scene
    // (null when none), forgetting the current one, the length in seconds of
    // a listed cut-scene (frames over rate; -1 when the list has no such
    // name) and snapping the playing one to its end.
    const char* (*cutSceneCurrentName)();
    void (*cutSceneClearCurrent)();
    f32 (*cutSceneLength)(const char* name);
    void (*cutSceneSnapToEnd)();
    // The game camera's field of view (its VxCamera's); null leaves it. Set,
    // it holds over the camera's own until set to 0; the read answers the
    // camera's own (0 without a game camera).
    void (*gameCameraSetFieldOfView)(f32 fieldOfView);
    f32 (*gameCameraFieldOfView)();
    // StreakTrails::AddPoint of the effects manager's trails: a pair of
    // edge points for the trail of a handle word (0 takes a new trail);
    // null or no effects manager: no trail is drawn.
    void (*streakTrailAddPoint)(const VuVec* edges, f32 width, u32 colour, u32* handle);
    // The cut-scene characters' creatures: the creature manager registers
    // the player's creature (as "Player") and forgets destroyed ones, and
    // the AI scripts bind the level's named creatures once its AI data is
    // loaded. Null: cut-scenes draw no creature.
    void (*cutSceneRegisterCreature)(const char* name, Creature* creature);  // CutSceneManager::RegisterCreature
    void (*cutSceneUnbindCreature)(Creature* creature);  // CutSceneManager::UnbindCreature
    void (*cutSceneBindFromAI)();  // CutSceneManager::BindFromAI
};

extern ShellFxHooks g_shellFx;

// Fills the table (null clears it).
void ShellSetFxHooks(const ShellFxHooks* hooks);
