#pragma once
// The cut-scene player's tracks: sampling a record's animation into a
// matrix and key values, the camera, object and effect tracks at a frame,
// and the draw pass. The player's other file (cutplayer.h): the two are one
// concept. See cuttracks.cpp.
#include "game/fx/cutplayer.h"

// Key values of a record at a frame.
struct CutEffectKeys {
    int active;
    f32 amount;
    f32 scale;
};
struct CutCharacterKeys {
    int visible;
    s32 selection;
    f32 animTime;
    u32 layerMask;
};

// A record of description d: its matrix (and keys) at frame t, in the
// engine's handedness. A record of a description without embedded
// animations is sampled as one without an animation.
void CutsceneSampleMatrix(const CutsceneDescription* d, const CutObjectRecord* record, f32 t, VuMtx* out);
void CutsceneSampleKey(const CutsceneDescription* d, const CutEffectRecord* record, f32 t, VuMtx* out,
                       CutEffectKeys* keys);
void CutsceneSampleCharacter(const CutsceneDescription* d, const CutCharacterRecord* record, f32 t, VuMtx* out,
                             CutCharacterKeys* keys);
// An effect record's key matrix: its matrix at t, moved by its offset when
// its flags say so, then times the parent.
void CutsceneEffectMatrix(const CutsceneDescription* d, const CutEffectRecord* record, f32 t, const VuMtx* parent,
                          VuMtx* out);

// The tracks of a playing instance at a frame.
void CutsceneCameraTrack(CutsceneInstance* instance, f32 time);
void CutsceneObjectsUpdate(CutsceneInstance* instance, f32 time, u32 paused);
// The scene objects set at a given time (finish, rewind, settle).
void CutsceneObjectsAt(CutsceneInstance* instance, f32 time);
void CutsceneEvaluateEffect(CutsceneInstance* instance, CutEffectList* list, CutEffectState* state,
                            CutEffectRecord* record, f32 time, const VuMtx* parent, u32 paused);
void CutsceneStopEffects(CutsceneInstance* instance);

void CutsceneDraw(CutsceneInstance* instance, u32 paused);
void CutsceneDrawAll(u32 paused);
