#pragma once
// The renderer and the real-time lights, as the shell calls them; filled by
// the program's glue from the engine's own functions.
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxScene;
struct VuMtx;
struct SpecialEntry;
struct RigoSceneSource;
struct RtlLightSet;
struct VxShadowMapSet;
struct VxText;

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
    VxShadowMapSet* (*shadowViewCreate)();
    void (*shadowViewApply)(VxShadowMapSet* view, const f32 parameters[12], int on);
    int (*shadowViewIsOn)(VxShadowMapSet* view);
    int (*shadowViewSplits)(VxShadowMapSet* view);
    void (*shadowTarget)(VxShadowMapSet* view, int split);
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
    void (*labelPrint)(const VxText* text, f32 x, f32 y, f32 size, u32 grey, u32 alpha);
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
    // LightSearch
    void (*lightSearchAtView)(const RtlLightSet* lightSet, int maxLights, f32 weight);
    void (*lightGatherPrepare)();
    void (*lightGatherAmbient)(f32 colour[3]);
    void (*setAmbient)(const f32 colour[4]);
    // The play state's view of the current camera (ShellViewCamera); absent:
    // a camera at the origin looking along +z.
    void (*cameraView)(ShellViewCamera* out);
    // VxShadowTestBox: the shadow maps of a shadow view that a box touches.
    u32 (*shadowTestBox)(VxShadowMapSet* view, const VxVec* min, const VxVec* max);
    // The maps of a shadow view that the draws from now on cast into (the
    // mask the box test gave for what is drawn); 0 ends the casting.
    void (*shadowDrawCasters)(VxShadowMapSet* view, u32 mask);
    // A scene's special entries (named point lists): count, by index, the
    // entry of exactly a name, and those whose names begin with a text.
    s32 (*sceneEntryCount)(VxScene* scene);
    const SpecialEntry* (*sceneEntryAt)(VxScene* scene, s32 index);
    const SpecialEntry* (*sceneFindEntry)(VxScene* scene, const char* name);  // VxSceneFindEntry
    s32 (*sceneFindEntries)(VxScene* scene, const char* text, const SpecialEntry** out, s32 most);  // VxSceneFindEntries
    // Named objects of a scene by name with flags, and by a part of their name.
    ShellSpecial (*specialFindFlags)(VxScene* scene, const char* name, u32 flags);  // VxSpecialFind
    s32 (*specialCollect)(VxScene* scene, ShellSpecial* out, const char* text, s32 most, u32 flags);  // VxSpecialCollect
    // The physics a scene carries (its terrain record and physics block
    // inside its image), 1 when it has any; null or 0: the scene adds no
    // static world or bodies to the level's physics world.
    int (*scenePhysics)(VxScene* scene, RigoSceneSource* out);
    // The level's real-time light set: whether the light-set code has room
    // for one (its third argument 8), the load of "<folder>/<name>.rtl" (null
    // when none), and the per-frame update.
    int (*lightSetRoom)(u8** cursor, u8* limit, int value);
    // LightSetLoad
    const RtlLightSet* (*lightSetLoad)(const char* name, u8** cursor, u8* limit);
    void (*lightSetUpdate)(f32 seconds);
    // VxRndrStoreDirectionalLights: up to three directions and colours.
    void (*storeDirectionalLights)(const VxVec* directions, const f32 (*colours)[3], int count);
    // The shadow view aimed along the light at the player: its eye and
    // target, its orthographic projection and the current camera's shadow
    // range (VxShadowSetRange: near and far); and the current camera's rays
    // through the four screen corners with its far value (VxCameraScreenToRay),
    // 0 without a camera. Null: the shadow view stays where it is.
    void (*shadowViewAim)(void* view,  // void*: the creatures' drawing hands the VxShadowMapSet on as one
                          const VxVec* eye, const VxVec* target, const VuMtx* projection, f32 rangeNear, f32 rangeFar);
    int (*cameraCornerRays)(VxVec rays[4], f32* cameraFar);
    // VxRndrSetSpecularLight: a null direction or colour is not set.
    void (*setSpecularLight)(const VxVec* direction, const f32* colour, f32 intensity);
    // The level's fog to the renderer (VxRndrSetFogEnable, VxRndrSetFog): on
    // or off, the near and far view depths, the colour word (red in the
    // lowest byte, the density byte on top, 128 the most fog) and the
    // exponential density.
    void (*setFog)(u32 enable, f32 nearDistance, f32 farDistance, u32 colour, f32 density);
};

extern ShellRenderHooks g_shellRender;

// Fills the table (null clears it).
void ShellSetRenderHooks(const ShellRenderHooks* hooks);

void RenderStageBegin(int a, int b, int flag);
void RenderStageEnd();
void RenderStageReset();
void RenderClear(u32 flags, u32 colour, f32 depth);
