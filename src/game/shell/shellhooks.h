#pragma once
// What the shell needs of the subsystems built after it, and of the engine
// pieces that arrive with the renderer: one table of function pointers per
// neighbour. Each neighbour fills its table at start-up (before GameMain)
// with the Set call; a null entry means the service is not there, and every
// caller then does what the game does without it (no GUI manager, no HUD, no
// scene manager, nothing drawn). The tables are read on the main thread and,
// during a level load, by the loader on the worker; they are filled before
// either runs and not changed while the game runs.
//
// Handles the renderer and the other subsystems give out (scenes, materials,
// fonts, named scene objects, cameras) are opaque here.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxPad;
struct VxScene;
struct VuMtx;
struct VxFPar;
struct VxInputSystem;
struct VxControlMapping;
struct LevelRecord;
struct CharacterDef;
class thing;
struct SpecialEntry;
struct PlacementRecord;
struct NearestPathTracker;

typedef void* ShellMaterial;
typedef void* ShellFont;
typedef const void* ShellSpecial;  // a named object of a loaded scene (VxHSpecial); null none
typedef void* ShellTimeBar;

// The shell's camera record: what it hands the renderer to make current.
struct ShellCamera {
    f32 position[3];
    f32 target[3];
    f32 fieldOfView;
    f32 aspect;
    f32 nearPlane;
    f32 farPlane;
    f32 colour[3];
    f32 extra[4];
};

// The current camera as the play state's view tests see it: position,
// right axis and view direction in the world, the world-to-view matrix
// (view depth along +z) and the four side planes of the frustum in view
// space, their normals pointing inwards.
struct ShellViewCamera {
    VxVec position;
    VxVec right;
    VxVec forward;
    f32 worldToView[16];
    VxPlane sides[4];
};

// The four values of the current camera record the frame caches each frame.
struct ShellCameraCache {
    f32 a;
    f32 b;
    u32 word;
    const void* pointer;
};

// The screen fade's state as the shell reads it.
struct ShellFadeState {
    f32 level;      // 0.0 when no fade covers the screen
    u32 hold;       // hold flag
    s32 direction;  // not 0 while a fade runs
    f32 remaining;  // 1 - elapsed / duration
};

// ---------------------------------------------------------------------------
// Engine frame bracket, PC start-up and the movie player: filled when the
// engine's frame bracket and the PC initialisation are linked in.
struct ShellEngineHooks {
    void (*frameBegin)();  // VxFrameBegin
    f32 (*frameEnd)();  // the frame time in seconds; VxFrameEnd
    // The PC start-up: heap cursor and end addresses, 0, then the tag list
    // (tag, values...) ended by tag 0; pointers are passed as pointers.
    int (*pcInit)(u8** cursor, u8** end, u32 further, ...);  // VxPcInit
    // The input layer's set-up step that takes the heap cursor and end.
    void (*inputSetup)(u8** cursor, u8* end);
    void (*selectHiresPak)();  // VxPcSelectHiresPak
    void (*selectMainPak)();  // VxPcSelectMainPak
    // The movie player: tag list (2 name, 3, 14 volume address, 4 mode,
    // 7 frame callback, 9, end tag 1).
    int (*moviePlay)(u32 tag, ...);  // MoviePlay
    u32 (*movieVolume)();  // the PC settings' movie volume
    void (*keyboardClearEdges)();  // VxKeyboardClearEdges
    f32 (*displayAspect)();  // the display's width over its height; VxPcGetAspectRatio
};

// ---------------------------------------------------------------------------
// The renderer: filled by the renderer's glue.
struct ShellRenderHooks {
    void (*stageBegin)(int a, int b, int flag);  // VxRenderStageBegin
    void (*stageEnd)();
    void (*stageReset)(int value);  // VxRenderStageReset
    void (*clear)(u32 flags, u32 colour, f32 depth);  // VxRenderClear
    void (*drawQueue)(int value);  // VxRndrDrawQueue
    s32 (*texLoad)(const char* name, u8** cursor, u8* limit);  // 1-based id, 0 on failure; VxTexLoad
    void (*texRelease)(s32 id);  // VxTexRelease
    void (*texSlotsPrepare)();
    // A 2D material over a texture (0 none): the flag word ANDed and ORed.
    ShellMaterial (*materialCreate2D)(s32 texture, u32 andMask, u32 orMask, const f32 colour[3], f32 alpha);
    // A material of a kind over a texture, optionally referring to another.
    ShellMaterial (*materialCreateKind)(int kind, s32 texture, ShellMaterial reference);
    void (*materialRelease)(ShellMaterial material);
    u32 (*materialGetFlags)(ShellMaterial material);
    void (*materialSetFlags)(ShellMaterial material, u32 flags);
    void (*materialUpdate)(ShellMaterial material);  // VxMaterialUpdate
    int (*materialSetClass)(int materialClass);  // the previous class; VxMaterialSetClass
    void (*materialSetTimeScale)(f32 scale);  // VxMaterialSetTimeScale
    // VxRndrRect2DFixed
    void (*rect2D)(s32 x, s32 y, s32 width, s32 height, u32 colour, ShellMaterial material);
    // x, y, width, height in 2D units, depth, four texture coordinates.
    // VxRndrRect2DUV
    void (*rect2DUV)(f32 x, f32 y, f32 width, f32 height, f32 depth, const f32 uv[8], u32 colour,
                     ShellMaterial material);
    void (*cameraSet)(const ShellCamera* camera);  // VxCameraSet
    void (*cameraGetCache)(ShellCameraCache* out);  // VxCameraGetCurrent
    // Copies the current camera's matrix, changes it and makes the copy current.
    void (*cameraCopyCurrent)(VuMtx* out);  // VxCameraCopyCurrent
    void (*cameraSetMatrix)(const VuMtx* matrix);
    void (*lightsLoadingScreen)(const f32 ambient[3]);
    // VxRndrSetShadowLight
    void (*setShadowLight)(const VxVec* position, u32 colour, f32 nearDistance, f32 farDistance);
    void (*setZoneVisibility)(int on);  // VxRndrSetZoneVisibility
    void (*setDrawMode)(u32 word);  // VxRndrSetDrawMode
    void (*postProcess)(u32 paused);  // VxRndrPostProcess
    void (*worldEffects)(u32 paused);  // VxRndrWorldEffects
    void (*screenPulse)(u32 paused, f32 level);  // VxRndrScreenPulse
    void (*setPreviousMatrix)(const VuMtx* matrix);  // VxRndrSetPreviousMatrix
    void (*setShadowWord)(u32 index, u32 value);  // VxRndrSetShadowWord
    void (*enableShadowComposite)();  // VxRndrEnableShadowComposite
    void (*setBloom)(u32 paused, const u32 words[21]);  // VxRndrSetBloom
    void (*shaderSetTimeStep)(f32 value);  // ShaderSetTimeStep
    void (*texAnimLoad)(const char* pack, u8** cursor, u8* limit);  // VxTexAnimLoad
    void (*texAnimSetTriggerMask)(u32 mask);  // VxTexAnimSetTriggerMask
    void (*texAnimSetGroupMask)(u16 mask);  // VxTexAnimSetGroupMask
    VxScene* (*sceneLoadNamed)(const char* name, u8** cursor, u8* limit);  // VxSceneLoadNamed
    void (*sceneFree)(VxScene* scene);  // VxSceneFree
    void (*sceneUpdate)(VxScene* scene, f32 time);  // VxSceneUpdate
    void (*visibilityUpdate)(VxScene* scene);  // VxVisibilityUpdate
    void (*sceneDraw)(VxScene* scene);  // VxSceneDraw
    int (*specialExists)(ShellSpecial special);  // VxSpecialExists
    int (*specialDraw)(ShellSpecial special, const VuMtx* matrix);  // VxSpecialDraw
    // The loading-screen models: prepare once (flag bits 0xE clear, 0x1 set),
    // then draw turned about the vertical axis.
    void (*specialPrepareModel)(ShellSpecial special);
    void (*specialDrawTurned)(ShellSpecial special, s32 angle, const f32 colour[4], f32 alpha);
    // The shadow view of the level state.
    void* (*shadowViewCreate)();
    void (*shadowViewApply)(void* view, const f32 parameters[12], int on);
    int (*shadowViewIsOn)(void* view);
    int (*shadowViewSplits)(void* view);
    void (*shadowTarget)(void* view, int split);
    void (*shadowRenderScene)(VxScene* scene);
    int (*forceVisibility)(int on);  // the previous setting
    // Fonts: the engine's default and second fonts.
    ShellFont (*fontGet)(int index);
    void (*fontSelect)(ShellFont font);  // VxFontSelect
    // VxFontGetTextWidth, VxFontGetHeight
    void (*fontMeasure)(ShellFont font, const char* text, f32 scale, f32* width, f32* height);
    // VxFontPrint2D
    void (*fontPrint2D)(ShellFont font, f32 x, f32 y, f32 scale, u32 colour, const char* text);
    // A label text at screen position (-1..1), size, grey level and alpha.
    void (*labelPrint)(const void* text, f32 x, f32 y, f32 size, u32 grey, u32 alpha);
    ShellTimeBar (*timeBarCreate)(int marks);  // VxTimeBarCreate
    void (*timeBarStart)(ShellTimeBar bar, int mark, const char* name);  // VxTimeBarStart
    void (*timeBarStop)(ShellTimeBar bar, int mark);  // VxTimeBarStop
    void (*timeBarDraw)(ShellTimeBar bar);  // null: the engine's default bars; VxTimeBarDraw
    void (*timeBarShow)(int on);  // VxTimeBarShow
    void (*setSwitches)();  // the two renderer switches the start-up sets
    // Fog records (19 words) of the realtime lights: the fog editor's, and
    // the one of the zone that holds the camera; null when none.
    const u32* (*fogEditorRecord)();  // FogEditorRecord
    const u32* (*fogZoneAtCamera)();  // FogZoneFind
    // Level set-up: a level scene with its copies, a named special of a
    // scene, and flag bits set in a scene's object table.
    VxScene* (*sceneLoadCopies)(u8** cursor, u8* limit, const char* name, int copies);  // VxSceneLoadCopies
    ShellSpecial (*specialFind)(VxScene* scene, const char* name);  // VxSpecialFind
    void (*sceneSetObjectFlags)(VxScene* scene, u32 bits);
    // The light gatherer: its blend value, a search of a light set around
    // the view position, the prepare-and-sort step, the gathered ambient
    // colour, and the renderer's ambient light.
    f32 (*lightGatherBlend)();
    void (*lightGatherSetBlend)(f32 blend);
    void (*lightSearchAtView)(const void* lightSet, int maxLights, f32 weight);  // LightSearch
    void (*lightGatherPrepare)();
    void (*lightGatherAmbient)(f32 colour[3]);
    void (*setAmbient)(const f32 colour[4]);
    // The play state's view of the current camera (ShellViewCamera); absent:
    // a camera at the origin looking along +z.
    void (*cameraView)(ShellViewCamera* out);
    // VxShadowTestBox: the shadow maps of a shadow view that a box touches.
    u32 (*shadowTestBox)(void* view, const VxVec* min, const VxVec* max);
    // A scene's special entries (named point lists): count, by index, the
    // entry of exactly a name, and those whose names begin with a text.
    s32 (*sceneEntryCount)(VxScene* scene);
    const SpecialEntry* (*sceneEntryAt)(VxScene* scene, s32 index);
    const SpecialEntry* (*sceneFindEntry)(VxScene* scene, const char* name);  // VxSceneFindEntry
    s32 (*sceneFindEntries)(VxScene* scene, const char* text, const SpecialEntry** out, s32 most);  // VxSceneFindEntries
    // Named objects of a scene by name with flags, and by a part of their name.
    ShellSpecial (*specialFindFlags)(VxScene* scene, const char* name, u32 flags);  // VxSpecialFind
    s32 (*specialCollect)(VxScene* scene, ShellSpecial* out, const char* text, s32 most, u32 flags);  // VxSpecialCollect
    // The level's real-time light set: whether the light-set code has room
    // for one (its third argument 8), the load of "<folder>/<name>.rtl" (null
    // when none), and the per-frame update.
    int (*lightSetRoom)(u8** cursor, u8* limit, int value);
    const void* (*lightSetLoad)(const char* name, u8** cursor, u8* limit);  // LightSetLoad
    void (*lightSetUpdate)(f32 seconds);
    // VxRndrStoreDirectionalLights: up to three directions and colours.
    void (*storeDirectionalLights)(const VxVec* directions, const f32 (*colours)[3], int count);
    // VxRndrSetSpecularLight: a null direction or colour is not set.
    void (*setSpecularLight)(const VxVec* direction, const f32* colour, f32 intensity);
    // The level's fog to the renderer (VxRndrSetFogEnable, VxRndrSetFog): on
    // or off, the near and far view depths, the colour word (red in the
    // lowest byte, the density byte on top, 128 the most fog) and the
    // exponential density.
    void (*setFog)(u32 enable, f32 nearDistance, f32 farDistance, u32 colour, f32 density);
};

// ---------------------------------------------------------------------------
// Character definitions and animation.
struct ShellCharacterHooks {
    int (*charbaseInit)(u8** cursor, u8* end, ...);  // charbaseInit
    void (*setAnimSwitch)(u8 value);
    void (*readModCreTypes)();
    CharacterDef* (*characterDefFind)(const char* name);  // CharacterDefFind
    const char* (*characterDefName)(const CharacterDef* def);
    // Definitions by index (the index of a name after alternate skins are
    // applied by the caller; -1 when absent), their names and sides (0
    // faction A, 1 faction B).
    s32 (*definitionIndex)(const char* name);
    const char* (*definitionName)(s32 index);
    s32 (*definitionSide)(s32 index);
    // The character memory slots now, and the background loader.
    void (*loadNow)(const char* name);
    void (*unloadNow)(const char* name);
    void (*backgroundReplacePlayer)(const char* name);
    void (*backgroundLoad)(const char* name);
    void (*backgroundUnload)(const char* name);
    int (*backgroundBusy)();
    // A character's sounds for the sample marking: the next PLAYSFX event of
    // its animation set (charbaseNextSoundEvent; the iterator starts at 0) and
    // its eight extra sound ids (0xFFFFFFFF none).
    int (*nextSoundEvent)(const void* character, u32* iterator, s32* soundId);
    void (*extraSoundIds)(const void* character, u32 out[8]);
    // The controller screen's models: an animation loaded by name (null when
    // missing), its length in frames, and a jointed model drawn at a matrix,
    // posed from the animation at a time in frames (the rest pose without one).
    void* (*animLoad)(const char* name, u8** cursor, u8* limit);
    f32 (*animLength)(const void* animation);
    void (*modelDrawPosed)(VxScene* scene, const void* animation, f32 frame, const VuMtx* matrix);
};

// ---------------------------------------------------------------------------
// Creatures.
struct ShellCreatureHooks {
    void (*globalTablesInit)();
    void (*playerSwapStep)();  // PlayerSwapStep
    void (*playerShadowViewUpdate)();  // PlayerShadowViewUpdate
    void (*playerDebugReadouts)();  // PlayerDebugReadouts
    void (*creatureDraw)(void* creature, u32 flags);  // CreatureDraw
    // The player's creature (or another creature record) as the play state
    // reads and changes it.
    int (*position)(void* creature, VxVec* out);
    u32 (*flagWord)(void* creature);        // 0x40000 vehicle form, 0x20000, 0x2000000 state lock
    u32 (*secondFlagWord)(void* creature);  // 0x400: down for good
    s32 (*definitionIndex)(void* creature); // the definition it was made from
    void (*scaleVelocity)(void* creature, f32 factor);  // its active rigid body's linear velocity
    int (*promptsHidden)(void* creature);   // in a vehicle form that hides button prompts
    void (*worldMatrix)(void* creature, VuMtx* out);
    void (*teleport)(void* creature, const VuMtx* matrix, int dropToGround);  // CreatureTeleport
    void (*selectVehicleForm)(void* creature, int selector);  // CreatureSelectVehicleForm
    // The creature manager: null entries when it does not exist.
    int (*managerExists)();
    void (*dropAllHeld)();
    void (*removeAllButPlayer)();        // except the player and those with their stay flag
    void (*removePlayer)(void* creature);  // removed from the manager and freed
    void* (*createPlayer)(s32 definition);
    // The vehicle-weapon effects of the level.
    void (*weaponEffectsLoad)(u8** cursor, u8* limit);
    void (*weaponEffectsUpdate)();
    void (*soundIdsLookup)();  // the creature sound ids, once the effect table is read
    // The player's record as the button hints read it.
    void* (*heldObject)(void* creature);     // the object it holds, null none
    void* (*carriedObject)(void* creature);  // its carried-object field
    // Its target candidate with the candidate's own stamp and the stamp it
    // refers to; null when it has none.
    void* (*targetCandidate)(void* creature, u32* stamp, u32* stampSource);
    s32 (*actionValue)(void* creature);      // the action value beside its state
    s32 (*stateId)(void* creature);          // its creature state
    u32 (*pressedButtons)(void* creature);   // its pressed-button word
    s32 (*liftValue)(void* creature);        // the value that allows lifting class 16
    int (*vehicleFormIsAircraft)(void* creature);  // VehicleForm::IsAircraft of its current form
    int (*creatureKilled)(void* creature);  // the creature's killed byte
    f32 (*creatureGetEnergy)(void* creature);  // CreatureGetEnergy
    void (*creatureSetEnergy)(void* creature, f32 energy);  // CreatureSetEnergy
    void (*creatureSetState)(void* creature, s32 state, s32 argument);  // CreatureSetState
};

// ---------------------------------------------------------------------------
// Vehicles, traffic and pedestrians.
struct ShellVehicleHooks {
    void (*routeTrafficReset)();  // RouteTrafficReset
    void (*roadNetworkSizeSet)(f32 size);  // RoadNetworkSizeSet
    void (*sfxRequest)(s32 id);             // SfxRequest
    void (*sfxPlay)(s32 id, f32 volume);    // SfxPlay
    int (*responseActive)();                // the vehicle manager's response
    void (*pedestriansReset)();
    void (*vehicleSetsClear)();             // the vehicle manager's sets
    void (*vehiclesReset)();
    void (*vehiclesDDReset)(int value);
    void (*routeNetworkReset)();
    void (*routeNetworkLoad)(const char* name, u8** cursor, u8* limit);  // "%s\%s.rn"
    u32 (*controlMask)(s32 control);        // GetControlMaskTable ()[control]; control 3 the nitro
};

// ---------------------------------------------------------------------------
// World objects and the physics world.
struct ShellWorldHooks {
    // The scene manager: one physics step by the frame time, and the release
    // of its bodies before the exit-level pass.
    void (*sceneManagerStep)(thing* sceneManager);
    void (*sceneManagerReleaseBodies)(thing* sceneManager);
    void (*loadLevelAreas)(thing* physObjManager);  // LoadLevelAreas
    void (*targetRecordReset)();
    // The terrain's surface-ignore mask; the setter pushes it to the terrain
    // when a scene with a static world exists.
    u16 (*terrainIgnoreMask)();
    void (*terrainSetIgnoreMask)(u16 mask);
    void (*collisionSetWorldNone)();  // CollisionSetWorld (none)
    void (*quickCastReset)();
    void (*quickCastSetRange)(f32 rangeSquared);  // the query range, squared
    void (*physManReload)(int value);
    void (*projectilesReset)();
    void (*buildingFxReset)();
    void (*buildingFxLevelPass)();          // the building-effects manager's per-level pass
    void (*buildingsSetup)(u8** cursor, u8* limit);  // the building set-up of a level load
    void (*levelEntryReset)();
    void* (*buildingAt)(const VxVec* position);  // BuildingAt
    u8 (*buildingState)(void* building);
    // ExplosionRequest::Reset, ExplosionRequest::SetType and DetonateExplosion of a named type;
    // the radius a request of the type has.
    f32 (*explosionRadius)(const char* type);
    void (*explode)(const char* type, const VxVec* position);
    void (*unpinInRadius)(const VxVec* point, f32 radius);  // PhysUnpinInRadius
    int (*pathSegmentVisible)(const NearestPathTracker* tracker, s32 index, f32* distance);  // PathSegmentVisible
    int (*bodyBox)(const void* body, VxVec* min, VxVec* max);  // a body's bounding box
    // A world object as the lift hint reads it: its flag byte, its rigid
    // body (a RigidBody, null none), its physics-object class record (class
    // 4, 8, 16 or 32, flag byte, linked object; 0 when it has none) and its
    // position.
    u8 (*objectFlagByte)(void* object);
    void* (*objectBody)(void* object);
    int (*objectClass)(void* object, u32* cls, u8* flags, void** linked);
    int (*objectPosition)(void* object, VxVec* out);
    int (*bodyExtents)(const void* body, VxVec* halfExtents);  // PhysBodyGetExtents
    // The scene manager's entries of the debug menu ("RigoSdk").
    void (*debugMenuAddEntries)(void* menu);
};

// ---------------------------------------------------------------------------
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
    void (*cameraApply)(void* camera, u32 debugPause);  // CameraController::ApplyCamera
    void (*cameraSetLevelStart)(void* camera);
    int (*cutScenePlaying)();
    void (*vfxSequencesDraw)(int frozen);  // VfxSequencesDraw
    int (*vfxEditorActive)();  // VfxEditorActive
    // Creates the shockwave module on first request, else returns it.
    thing* (*shockWavesGet)(u8** cursor, u8** end);  // ShockWavesGet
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
    void (*vfxSetMatrix)(s32 slot, const VuMtx* matrix);
    void (*vfxSetPosition)(s32 slot, const VxVec* position);
};

// ---------------------------------------------------------------------------
// The GUI system and the frontend.
struct ShellGuiHooks {
    int (*create)(int databanks);  // 1 when a GUI manager exists afterwards; GuiManager::Create
    int (*exists)();
    void (*setScriptMode)(u32 mode);
    // actions and queries by name; RegisterGameGuiActions, RegisterGameGuiQueries
    void (*registerGameFunctions)();
    void (*clear)();
    int (*load)(int databank, u8** cursor, u8** end, const char* file, int flag);  // GuiManager::Load
    void (*unloadDatabank)(int databank);  // GuiManager::UnloadDatabank
    void (*closeDatabank)(int databank);  // closes it and clears the manager's pointer
    void (*databankReset)(int databank);  // GuiDatabankReset
    void (*setFirstScene)(VxScene* scene);
    void (*process)(f32 frameTime);  // GuiManager::Process
    void (*draw)();  // GuiManager::Draw
    void (*drawElements)();  // GuiManager::DrawElements
    // Window operation 10: show (1) or take down (0); null when absent.
    int (*showWindow)(const char* name, int show);  // GuiManager::FindWindow, GuiWindow show
    void (*openWindow)(const char* name, int open);  // GuiManager::OpenWindow
    void (*closeAllExcept)(const char* name);  // null keeps nothing; GuiManager::CloseAllExcept
    void (*pausePages)(int pause);
    void (*setFlags)(u32 bits);
    const char* (*languageName)();  // the current language column ("english" ...)
    // Start-up images: the GUI image by name (a material), null when absent.
    ShellMaterial (*image)(const char* name);
    void (*loadFont)(const char* name, u8** cursor, u8* end);
    // Gives the prompt texts the size and scale of the font named "default";
    // 1 when the GUI has that font.
    int (*applyDefaultFont)();
    // Frontend.
    int (*frontEndActive)();  // IsFrontEndActive
    void (*frontEndShutdown)();  // FrontEndShutdown
    void (*frontEndCreateSharedMaterials)();  // FrontEndCreateSharedMaterials
    int (*frontEndGuiOnly)();
    int (*frontEndAcceptWithX)();
    int (*frontEndTransition)();
    void (*frontEndSetPaused)(u32 paused);
    void (*optionsFromSettings)();  // OptionsFromSettings
    void (*optionsSetInvert)(int on);
    const char* (*languageFolderText)();  // for "#LAN"
    void (*setFontToolName)(const char* name);
    // Game menus.
    int (*menuCount)();
    int (*menuInputBlocked)();
    int (*menuHasPrompt)();  // GameMenuHasPrompt
    void (*menuDrawPrompts)(int value);  // GameMenuDrawPrompts
    int (*menuMessagePagesReady)();
    int (*menuTopMessage)();  // -1 when empty
    void (*menuPushMessage)(int id);
    // A robot of faction A (0) or B (1) for the frontend's roster.
    void (*frontEndRosterAdd)(int faction, const char* name);
    void (*promptScale)(f32 x, f32 y);      // the prompt texts' scale
    f32 (*windowFade)(const char* name);    // a window's fade value (0 when absent)
    void (*frontEndOpenPage)(int page);
    // Windows by handle: GuiManager::FindWindow (null when absent), the
    // window's show-or-hide (0 takes it down, 1 shows it) and open-or-close
    // (1 opens) operations with their answers, whether it is shown, and its
    // alpha byte.
    void* (*findWindow)(const char* name);
    int (*windowShow)(void* window, int show);
    int (*windowOpen)(void* window, int open);
    int (*windowShown)(void* window);
    void (*windowSetAlpha)(void* window, u8 alpha);
    // The game-menu system as the save module and the sound manager drive it.
    void (*menuOpen)(int page);  // GameMenuOpen (page, -1, -1)
    // GameMenuSaveSettings (slot count, percent callback, buffer, size, 1, notice callback)
    void (*menuSaveSettings)(int slots, u32 (*percent)(), void* buffer, u32 size, int flag, int (*notice)());
    int (*menuSaveStart)();  // GameMenuSaveStart: 0 when it cannot start writing a slot
    void (*menuSlotDrawerSet)(void (*draw)(f32 x, f32 y, int selected, int slot));  // GameMenuSlotDrawerSet
    u32 (*menuLoadFinished)();  // GameMenuWords: the load-finished word
    void (*menuClearLoadFinished)();
    u32 (*menuSaved)();  // the saved word
    void (*menuTextSizes)(f32 first, f32 second);
    void (*menuReset)();  // GameMenuReset
    void (*menuColoursSet)(const u8 rgb[6][3]);  // GameMenuColoursSet
    void (*menuFadeSet)(f32 value);  // GameMenuFadeSet
    void (*menuUpdate)();  // GameMenuUpdate
    // GameMenuInput (pressed, held, 0, 0, frame time, 64, 16, 2048, 256)
    void (*menuInput)(u32 pressed, u32 held, int a, int b, f32 frameTime, u32 m1, u32 m2, u32 m3, u32 m4);
    void (*menuSetSounds)(s32 move, s32 select, s32 back, s32 noEntry);  // GameMenuSetSounds
    // ARGB of a slot line: the highlight colour blended by the selection
    // fade (1) or the normal colour (0).
    u32 (*menuLineColour)(int highlight);
    // The payload of a loaded slot was refused: the load page shows "Load Corrupted".
    void (*menuLoadCorrupted)();
    // The payload could not be built: no slot is written and the save page shows "Failed to Save".
    void (*menuSaveFailed)();
    void (*frontEndCheatNotice)(int flag);  // FrontEndCheatNotice
    // The options page's vibration switch (the PC settings' "Vibration"):
    // the getter, and the setter that also writes the settings file.
    int (*optionsGetVibration)();  // OptionsGetVibration
    void (*optionsSetVibration)(int on);  // OptionsSetVibration
    // Button tags such as "[[accept]]" expanded into button or key names.
    void (*promptTextExpand)(const char* text, char* out, int size);  // PromptTextExpand
    // Newlines written where the text must break to fit the width; the line count.
    int (*promptTextWrap)(char* text, f32 width);  // PromptTextWrap
};

// ---------------------------------------------------------------------------
// HUD and in-game screens.
struct ShellHudHooks {
    int (*exists)();
    int (*shown)();
    void (*init)();  // HUD::Init
    void (*coloursAndIcons)();
    void (*update)();  // HUD::Update
    void (*draw)();
    int (*testFlag)(u64 bits);  // HUD::TestFlag
    int (*pauseWindow)();
    int (*pauseAllowed)();
    int (*pauseState)();
    void (*setPause)(int pause, int select);  // HUD::SetPause
    int (*textScreenUp)();
    u32 (*textScreenFlags)();
    void (*drawTextScreen)(f32 alpha, int flag);  // HUD::DrawTextScreen
    void (*enterLevel)();
    void (*exitLevel)();
    void (*factionModels)(ShellSpecial out[2]);
    void (*fadeSetup)();
    void (*fadeUpdate)();  // ScreenFade::Update
    void (*fadeDraw)();  // ScreenFade::Draw
    void (*fadeState)(ShellFadeState* out);  // FadeTimer::IsActive, FadeTimer::Remaining
    void (*radarStaticOff)();
    void (*setFlag)(u64 bits);  // HUD::SetFlag
    void (*clearFlag)(u64 bits);
    u64 (*flagWord)();
    void (*setFlagWord)(u64 bits);
    int (*scoreBarShown)();
    void (*gabiRose)();                     // the meter rose
    void (*gabiReward)(s32 code);           // the GABI reward tracker
    void (*gabiMeterReset)();
    void (*showSpeechHead)(u16 head, const void* text, f32 seconds, int flag);  // HUD::ShowSpeechHead
    void (*openOfferPage)();                // the pause menu on its mission-offer page
    void (*offerColour)(u32 kindHash);
    void (*offerDisplayClear)();
    void (*setPrompts)(int on);
    int (*promptsWanted)();                 // prompts requested and not in a prompt-free state
    void (*healthWindowBind)();
    void (*stateDefault)();                 // the state word back to its in-level default
    void (*radarReset)();
    void (*setAspectLayout)();              // HUD::SetAspectLayout
    void (*setPlayValues)(f32 value);       // the three shared play values
    void (*levelEntryBegin)();
    void (*levelEntryReset)();
    int (*eventReady)();                    // its entry event may fire (shared value 0, map tiles ready)
    int (*busy)();
    void (*zoneTextHide)();
    int (*zoneTextShow)(const void* name);  // 1 when it shows it
    u8 (*startByte)();
    u8 (*pageByte)();
    void (*fadeOut)(f32 seconds);
    int (*targetingState)();                // HUDTargetingState
    int (*targetLockHeld)();                // the target manager holds its lock (TargetLockHold)
    // Draw3Dto2DManager::AddMarker (type, world position, size, offset, x
    // scale, y scale, 0, 0, alpha).
    void (*addMarker)(int type, const VxVec* position, f32 size, f32 offset, f32 xScale, f32 yScale, f32 alpha);
};

// ---------------------------------------------------------------------------
// The in-game editors and their menu toolkit.
struct ShellEditorHooks {
    // eduiMenuCreate
    void* (*menuCreate)(f32 x, f32 y, f32 width, f32 height, void* owner, void (*close)(void* menu),
                        const char* title);
    void (*menuDestroy)(void* menu);  // eduiMenuDestroy
    // eduiItemCreate, eduiMenuAppendItem
    void* (*menuAppendItem)(void* menu, int value, int checked, void (*select)(void* item, int value),
                            const char* text);
    void (*menuSetChecked)(void* menu, int index, int checked);
    void (*menuProcess)(void* menu);  // eduiMenuProcess
    void (*menuDraw)(void* menu);  // eduiMenuDraw
    int (*debugMenuFrame)(f32 frameTime);  // 1 when the menu closed; eduiMenuFrame
    void (*debugMenuDrawAll)();  // eduiMenuDrawAll
    void (*debugMenuReset)();               // the menu's two state words
    void (*registerEditor)(const char* name, const char* tag, void (*open)(), int (*update)(),
                           void (*draw)(), void (*close)());
    void (*parFileLoad)(const char* name);  // ParFileLoad
    void (*console)(int shown, int enabled, u32 modeWord);
    void (*consoleLog)(int on);
    int (*consoleOpenChannel)(const char* name);  // ConsoleOpenChannel; -1 none free
    void (*consoleMessage)(int channel, u32 priority, const char* text);  // ConsoleMessage
};

// ---------------------------------------------------------------------------
// The shell's own later parts: the main configuration file, level records
// and the level list, level data, the play state's own code, the sound
// manager, bonus content, the advertising glue, soak test and memory watch,
// the save payload, completion and cheats, and the controller screen.
struct ShellLevelHooks {
    // ReadCompiledCfg, the main configuration file reader
    void (*configRead)(const char* name, int compiledFirst);
    void* (*levelsAvailResolve)();  // LevelsAvailResolve
    s32 (*levelIndexByNameChecked)(const char* name);  // LevelIndexByNameChecked
    void (*levelSetUp)(s32 index, u8** cursor, u8* limit);  // LevelSetUp
    LevelRecord* (*levelRecordOfIndex)(s32 index);  // LevelRecordOfIndex
    void (*levelDataSetPath)(const char* path);  // LevelDataSetPath
    void (*levelDataSetDataPath)(const char* path);  // LevelDataSetDataPath
    void (*levelDataSetThingsScene)(VxScene* scene);
    void (*memWatchDump)();  // MemWatchDump
    void (*soakTestStep)();  // SoakTestStep
    void (*lightingUpdate)();  // the level's lights near the view to the renderer; LevelLightingUpdate
    // The level's scene list of the level data (eight slots).
    void (*sceneListClear)();
    void (*sceneListAdd)(VxScene* scene);
    const void* (*levelManagerLightSet)();  // LevelManagerLightSet; null without a level manager
    VxScene* (*vfxRemapScene)();  // the scene of the VFX remap table
};

struct ShellPlayHooks {
    void (*reset)();                 // the play state's reset at the end of a cycle; GameState::Reset
    void (*setScreenAspect)(int mode);  // GameState::SetScreenAspect
    void (*setScore)(s32 score);  // GameState::SetScore
    void (*levelEntryExtras)();
    void (*alternateSkinUnlock)(int robot);  // 0 draxmoor, 1 tamber, 2 velkrys, 3 aldrix
    u32 (*cheatWord)();
    u8* (*awardFlags)();             // 44 bytes of the save data; AwardFlags
    const char* (*alternateSkinFind)(const char* name);  // null: no skin applies; AlternateSkinFind
    void (*cheatEntryStep)();
    void (*resetParts)(s32 a, s32 b);  // GameState::ResetParts
};

struct ShellSaveHooks {
    void (*setup)();
    void (*frameStep)(VxPad* pad);
    void (*bootCheckStart)();
    int (*bootCheckDone)();
    void (*padSlotsSetup)();
    int (*writing)();                // a save is being written
    void (*bonusContentCreate)();  // BonusContentGet
    void (*bonusContentAddProgress)(int kind);  // BonusContent::AddProgress
    // The bonus content's seven unlock counters into (0) or back from (1)
    // their snapshot.
    void (*bonusCountersSnapshot)(int restore);
};

// The sound manager (a thing of its own) and the sound layer's ducking.
struct ShellSoundHooks {
    // While a loading screen runs: bit 0 of both duck requests, both duck
    // timers 0.2 s, the effects duck and music fade volumes 0.0.
    void (*loadingDuck)();
    // Bit 0 of both duck requests (the blocking-load frame).
    void (*loadingDuckStep)();
    void (*setEffectsDuck)(f32 volume);  // AudioSetEffectsDuck
    void (*setMusicFadeLevel)(f32 level, int atOnce);  // MusicSetFadeLevel
    void (*setMusicVolume)(f32 volume, int atOnce);
    // The music manager of the sound manager.
    int (*musicSelectAlbum)(const char* name);  // 1 when the album exists; MusicSelectAlbum
    s32 (*musicFindTrack)(u32 kind, const char* name);  // MusicFindTrack, -1 absent
    int (*musicSelectTrack)(u32 kind, s32 handle);  // MusicSelectTrack
    int (*musicPlayKind)(u32 kind);  // MusicPlayKind
};

struct ShellAdvertHooks {
    // The per-frame tick without its pause handling.
    void (*tick)(f32 frameTime);  // AdvertFrame, AdvertMaterialsUpdate
    void (*frame)(f32 frameTime, int menu);  // AdvertFrame
    void (*zoneEnter)(const char* name);  // the advert zone named like the level
    void (*zoneLeave)();
};

struct ShellControllerHooks {
    void (*screenInit)(u8** cursor, u8* end);  // ControllerScreenInit
    void (*deviceInitialSelect)(int value);  // ControlDeviceInitialSelect, ControlMappingEnsureAll
    int (*screenActive)();  // ControllerScreenIsActive
    void (*screenDraw)(f32 frameTime);  // ControllerScreenDraw
    int (*dialogsActive)();  // ControllerDialogsActive
    void (*schemeUpdate)(int menu, int value);  // ControlSchemeUpdate
    void (*deviceWatch)(VxPad* pad);  // ControllerDeviceWatch
    // The four built-in keyboard-and-mouse mappings.
    const VxControlMapping* (*keyboardMouseMappings)();
};

// Missions: the mission controller, objectives, beacons and placements.
struct ShellMissionHooks {
    void* (*controller)();  // the mission controller, null none
    void (*controllerStates)(void* controller, u32 out[3]);  // its three action state words
    u32 (*objectiveState)(void* objective);
    const char* (*beaconTitle)(void* beacon);
    u32 (*beaconFlags)(void* beacon);
    void (*beaconSetFlags)(void* beacon, u32 flags);
    void (*beaconSetFade)(void* beacon, f32 fade);
    u32 (*beaconKind)(void* beacon);  // one of four name hashes
    u32 (*beaconMissionId)(void* beacon);
    // PackedPlacementToMatrix
    void (*packedPlacementToMatrix)(const PlacementRecord* placement, VuMtx* out);
    // Mission-module slot 0..25 in use with a progress object: its five
    // sub-mission words and its challenge-rating word; 0 otherwise.
    int (*moduleProgress)(int slot, u32 subMissions[5], u32* challengeRatings);
};

// The AI script system.
struct ShellAiHooks {
    int (*restoreStates)();   // Scripts::RestoreStates
    void (*restartAll)();     // Scripts::RestartAll
    void (*clearRestart)();   // its restart flag
};

extern ShellEngineHooks g_shellEngine;
extern ShellRenderHooks g_shellRender;
extern ShellCharacterHooks g_shellCharacter;
extern ShellCreatureHooks g_shellCreature;
extern ShellVehicleHooks g_shellVehicle;
extern ShellWorldHooks g_shellWorld;
extern ShellFxHooks g_shellFx;
extern ShellGuiHooks g_shellGui;
extern ShellHudHooks g_shellHud;
extern ShellEditorHooks g_shellEditor;
extern ShellLevelHooks g_shellLevel;
extern ShellPlayHooks g_shellPlay;
extern ShellSaveHooks g_shellSave;
extern ShellSoundHooks g_shellSound;
extern ShellAdvertHooks g_shellAdvert;
extern ShellControllerHooks g_shellController;
extern ShellMissionHooks g_shellMission;
extern ShellAiHooks g_shellAi;

// Fills a table (null clears it).
void ShellSetEngineHooks(const ShellEngineHooks* hooks);
void ShellSetRenderHooks(const ShellRenderHooks* hooks);
void ShellSetCharacterHooks(const ShellCharacterHooks* hooks);
void ShellSetCreatureHooks(const ShellCreatureHooks* hooks);
void ShellSetVehicleHooks(const ShellVehicleHooks* hooks);
void ShellSetWorldHooks(const ShellWorldHooks* hooks);
void ShellSetFxHooks(const ShellFxHooks* hooks);
void ShellSetGuiHooks(const ShellGuiHooks* hooks);
void ShellSetHudHooks(const ShellHudHooks* hooks);
void ShellSetEditorHooks(const ShellEditorHooks* hooks);
void ShellSetLevelHooks(const ShellLevelHooks* hooks);
void ShellSetPlayHooks(const ShellPlayHooks* hooks);
void ShellSetSaveHooks(const ShellSaveHooks* hooks);
void ShellSetSoundHooks(const ShellSoundHooks* hooks);
void ShellSetAdvertHooks(const ShellAdvertHooks* hooks);
void ShellSetControllerHooks(const ShellControllerHooks* hooks);
void ShellSetMissionHooks(const ShellMissionHooks* hooks);
void ShellSetAiHooks(const ShellAiHooks* hooks);
void ShellClearAllHooks();

// Small helpers for the calls made everywhere.
inline bool GuiExists() { return g_shellGui.exists && g_shellGui.exists(); }
inline bool HudExists() { return g_shellHud.exists && g_shellHud.exists(); }
inline bool FrontEndActive() { return g_shellGui.frontEndActive && g_shellGui.frontEndActive(); }
inline int GameMenuCount() { return g_shellGui.menuCount ? g_shellGui.menuCount() : 0; }
inline bool GameMenuInputBlocked() { return g_shellGui.menuInputBlocked && g_shellGui.menuInputBlocked(); }
void RenderStageBegin(int a, int b, int flag);
void RenderStageEnd();
void RenderStageReset();
void RenderClear(u32 flags, u32 colour, f32 depth);
void ShellFadeQuery(ShellFadeState* out);
// FadeTimer::IsActive: a fade runs or holds.
inline bool ShellFadeActive(const ShellFadeState& f) { return f.direction != 0 || f.hold != 0; }
