#pragma once
// LodModelSet: up to four named models of the level's scenes, one of which
// is chosen by a switch value (a distance, a fraction of energy) when the
// owner is drawn. Physics-object types carry one (their plain model and
// three damage models), vehicles use them for lights, wheels and bodies.
// The models belong to the level's scenes and go with them; owners clear
// their sets when the level goes.
//
// Also here: the object highlight light, which pulses the renderer's
// ambient light towards a colour while one object is drawn (a Begin and an
// End around that object's draw). Main thread (draw pass) only, except
// Add, which a level load makes on the loader.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VuMtx;

constexpr int LOD_MODEL_SET_ENTRIES = 4;

// A named object of a loaded scene: the renderer's 12-byte special handle,
// held opaque here so that records with model sets can sit beside the
// physics kit (whose headers name that handle differently).
struct LodModelHandle {
    u32 words[3];
};

struct LodModelEntry {
    u8 loaded;
    LodModelHandle model;
    f32 switchValue;
};

struct LodModelSet {
    u32 count;
    LodModelEntry entries[LOD_MODEL_SET_ENTRIES];

    void Clear();
    // The named object of the level's scenes (its "_NG" form first) as the
    // next entry; nothing for an empty or unknown name or a full set.
    void Add(const char* name, f32 switchValue);
    // 0 for fewer than two entries; else the first entry (the last one left
    // out) whose switch value is at most value, the last when none is.
    u32 Pick(f32 value) const;
    // Draws the picked model at the matrix (its fourth column made 0, 0, 0,
    // 1 first); 0 for an empty set, else the draw's result.
    s32 Draw(VuMtx* matrix, f32 value) const;
    s32 DrawNear(VuMtx* matrix) const { return Draw(matrix, 1.0f); }
    // value / maximum, kept within 0..1 (1 for a zero maximum and a value
    // above 0).
    s32 DrawFraction(VuMtx* matrix, f32 value, f32 maximum) const;
    const LodModelHandle* GetFirst() const;  // null for an empty set
    const char* GetFirstName() const;        // null for an empty set
    // Draws entry 0 as it stands (no pick) at the matrix; 0 for an empty set.
    s32 DrawFirst(const VuMtx* matrix) const;
    // Entry 0's bounding sphere (in its model's space); false for none.
    bool FirstBoundingSphere(VxVec* centre, f32* radius) const;
    // Entry 0's bounding box carried to world space by the matrix (the box
    // round its eight corners); false for none.
    bool FirstWorldBox(const VuMtx* matrix, VxVec* lo, VxVec* hi) const;
};

// A scene object the level's look-ups gave (a ShellSpecial): its name and
// its matrix; null for none.
const char* SceneObjectName(const void* special);
const VuMtx* SceneObjectMatrix(const void* special);

// The highlight light: the renderer's ambient colour blended from its
// default (0.7 grey) towards the colour word's (bits 0-7, 8-15, 16-23 each
// over 170) by (sin(phase turns) + 1) / 2.
constexpr f32 AMBIENT_FLASH_DEFAULT = 0.7f;
void AmbientFlashBegin(f32 phase, u32 colour);
void AmbientFlashEnd();
// The colour the last Begin or End handed the renderer.
VxVec AmbientFlashColour();
