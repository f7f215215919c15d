#pragma once
// The physics kit's scene-object calls over the renderer's objects: a pair
// of files because the kit and the renderer each name a scene-object handle
// of their own. A handle the kit holds is an entry of the glue's handle
// pool (the shell's scene-object handles), so it stays valid until its scene
// is freed; the kit's bodies and links go with their scene before that.
#include "vx2api/vxcore/vxtypes.h"

struct VuMtx;

// The renderer's side (gameglue.cpp), on pool entries.
int GlueSpecialExists(void* handle);
VuMtx* GlueSpecialMatrix(void* handle);  // the object's world matrix, which the kit moves
const char* GlueSpecialName(void* handle);
s32 GlueSpecialEnabled(void* handle);
void GlueSpecialSetEnabled(void* handle, s32 on);
void* GlueSpecialByIndex(const void* scene, s32 index);  // null when the scene has no such object

// The kit's side (kitspecialglue.cpp): installs the calls above as the kit's.
void KitSpecialsInstall();
