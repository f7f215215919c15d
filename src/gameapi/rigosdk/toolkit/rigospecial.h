#pragma once
// The renderer's scene objects as the kit sees them: opaque handles and a
// small table of operations that the side owning the renderer installs. With
// no table installed, no handle names an object.
#include "vx2api/vxmath/vxmtx.h"

typedef void* VxHSpecial;

struct RigoSpecialOps {
    bool (*exists)(VxHSpecial h);
    // The object's current world matrix, which the kit may write.
    VuMtx* (*getMatrix)(VxHSpecial h);
    const char* (*getName)(VxHSpecial h);
    s32 (*isEnabled)(VxHSpecial h);
    void (*setEnabled)(VxHSpecial h, s32 flag);
    // The index-th object of a loaded scene, null when there is none.
    VxHSpecial (*getByIndex)(const void* scene, s32 index);
};

// Installs the table (copied); null removes it.
void RigoSpecialSetOps(const RigoSpecialOps* ops);

bool VxSpecialExists(VxHSpecial h);
VuMtx* VxSpecialGetMatrix(VxHSpecial h);
const char* VxSpecialGetName(VxHSpecial h);
s32 VxSpecialIsEnabled(VxHSpecial h);
void VxSpecialSetEnabled(VxHSpecial h, s32 flag);
VxHSpecial VxSpecialGetByIndex(const void* scene, s32 index);
