#pragma once
// What the PART system asks of the engine around it: particle effect and
// sound names and plays, the camera distance, the riding particle emitters,
// the named objects of scenes and their drawing, the ambient light and the
// lighting state. Filled with the engine's own calls at start; tests put
// their own in (PartServicesSet) and PartServicesDefault puts the engine's
// back. A null entry does nothing (names: none, counts: 0).
#include "game/world/records/parttypes.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxScene;
struct VuMtx;

constexpr u32 PART_NO_EMITTER = 0xFFFFFFFFu;

struct PartServices {
    // Particle effect types: by name (-1 absent), a type's name (null none),
    // how many, and the list (0 general, 1 level) a type belongs to.
    s32 (*particleFind)(const char* name);
    const char* (*particleName)(s32 type);
    s32 (*particleCount)();
    s32 (*particleList)(s32 type);
    // Sound effects: by name over 16 characters without regard to case (-1
    // absent), a sound's name, how many, its sample wanted, played at a point.
    s32 (*soundFind)(const char* name);
    const char* (*soundName)(s32 sound);
    s32 (*soundCount)();
    void (*soundRequest)(s32 sound);
    void (*soundPlay)(s32 sound, const VxVec* position);
    // Distance from the camera to a point (0 without a camera).
    f32 (*cameraDistance)(const VxVec* point);
    // One effect at a point at a scale, turned by a matrix or not.
    void (*particleEmit)(s32 type, const VxVec* position, f32 scale, const VuMtx* orientation);
    // The particles a rate per second gives over a frame time.
    void (*particleAtRate)(s32 type, const VxVec* position, f32 rate, f32 frameTime, f32 scale);
    // A particle emitter that rides a PART: started (PART_NO_EMITTER when
    // none), moved and turned, stopped emitting, released with its particles.
    u32 (*emitterStart)(s32 type, const VxVec* position, f32 scale);
    void (*emitterMove)(u32 emitter, const VuMtx* orientation, const VxVec* position);
    void (*emitterStop)(u32 emitter);
    void (*emitterRelease)(u32 emitter);
    // A scene's named objects: how many, the name of one, its handle.
    s32 (*sceneCount)(VxScene* scene);
    const char* (*sceneName)(VxScene* scene, s32 index);
    void (*sceneGet)(PartModelHandle* out, VxScene* scene, s32 index);
    int (*modelExists)(const PartModelHandle* model);
    // Draws a model at a matrix: non-zero when it was seen.
    int (*modelDraw)(const PartModelHandle* model, const VuMtx* matrix);
    void (*setAmbient)(const f32 colour[3]);
    void (*pushLighting)();
    void (*popLighting)();
};

extern PartServices g_partServices;

void PartServicesSet(const PartServices* services);
void PartServicesDefault();
