#pragma once
// The frontend's picture materials: 25 dynamic materials of the renderer,
// made once a program run, each lent out with a texture for a picture on a
// scene object (level pictures, the gallery's large picture) and given back
// when the frontend goes. See materialpool.cpp.
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

constexpr int kPictureMaterials = 25;

// FrontEndCreateSharedMaterials: makes the pool once; later calls return.
void PictureMaterialsCreate();
// A free material set up for a textured, blended picture of the texture;
// null when all are lent or the pool could not be made.
VxMaterial* PictureMaterialTake(s32 texture);
void PictureMaterialGive(VxMaterial* material);
// How many materials are lent (tests).
int PictureMaterialsLent();
// Forgets the pool (tests, whose renderer goes between them).
void PictureMaterialsForget();
