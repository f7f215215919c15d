// lodmodelset: model sets and the highlight light (see lodmodelset.h).
#include "game/world/records/lodmodelset.h"

#include <cstring>

#include "game/shell/leveldata.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

// Special and Add copy raw bytes between the two handle types, so a difference in size would cut a
// handle short or read past it.
static_assert(sizeof(LodModelHandle) == sizeof(VxHSpecial), "a model handle is the renderer's special handle");

namespace {

// Copying the bytes avoids reading one struct type through a pointer to another.
VxHSpecial Special(const LodModelHandle& h) {
    VxHSpecial s;
    std::memcpy(&s, &h, sizeof s);
    return s;
}

// A colour byte of 170 gives 1.0 and 255 gives 1.5, so a highlight can be brighter than full
// white.
constexpr f32 kColourUnit = 0.005882353f;  // 1 / 170
// 360 degrees times this is 65536 angle units, one full turn.
constexpr f32 kAnglePerDegree = 182.04445f;
VxVec g_ambientColour = {AMBIENT_FLASH_DEFAULT, AMBIENT_FLASH_DEFAULT, AMBIENT_FLASH_DEFAULT};

void SetAmbient(const VxVec& c) {
    g_ambientColour = c;
    VxRndrSetAmbientLight(&c);
}

}  // namespace

void LodModelSet::Clear() { *this = LodModelSet{}; }

// The count goes up only after the look-up succeeds, so a missing model leaves no gap and later
// models move up one entry. The handle itself is copied, not the pointer to it.
void LodModelSet::Add(const char* name, f32 switchValue) {
    if (!name || !name[0] || count >= LOD_MODEL_SET_ENTRIES) return;
    ShellSpecial found = nullptr;
    if (!LevelFindSpecial(&found, name, 0, true) || !found) return;
    LodModelEntry& e = entries[count++];
    e.loaded = 1;
    std::memcpy(&e.model, found, sizeof e.model);
    e.switchValue = switchValue;
}

// Entries must be added with falling switch values for each to be reachable. With 50, 20 and 0, a
// value of 30 fails the first test, passes the second and picks entry 1.
u32 LodModelSet::Pick(f32 value) const {
    if (count < 2) return 0;
    for (u32 i = 0; i + 1 < count; ++i)
        if (entries[i].switchValue <= value) return i;
    return count - 1;
}

s32 LodModelSet::Draw(VuMtx* matrix, f32 value) const {
    if (!count || !matrix) return 0;
    const LodModelEntry& e = entries[count == 1 ? 0 : Pick(value)];
    // This writes into the caller's matrix, which stays changed after the draw.
    matrix->m[3] = matrix->m[7] = matrix->m[11] = 0.0f;
    matrix->m[15] = 1.0f;
    const VxHSpecial h = Special(e.model);
    return VxSpecialDraw(&h, matrix);
}

// 30 of 120 draws with 0.25, so the switch values of a set used this way are fractions, not
// distances.
s32 LodModelSet::DrawFraction(VuMtx* matrix, f32 value, f32 maximum) const {
    f32 f;
    if (maximum != 0.0f)
        f = value / maximum;
    else
        f = value > 0.0f ? 1.0f : 0.0f;
    if (!(f >= 0.0f)) f = 0.0f;  // a NaN too
    if (f > 1.0f) f = 1.0f;
    return Draw(matrix, f);
}

const LodModelHandle* LodModelSet::GetFirst() const { return count ? &entries[0].model : nullptr; }

const char* LodModelSet::GetFirstName() const {
    if (!count) return nullptr;
    const VxHSpecial h = Special(entries[0].model);
    return VxSpecialGetName(&h);
}

s32 LodModelSet::DrawFirst(const VuMtx* matrix) const {
    if (!count || !matrix) return 0;
    const VxHSpecial h = Special(entries[0].model);
    return VxSpecialDraw(&h, matrix);
}

bool LodModelSet::FirstBoundingSphere(VxVec* centre, f32* radius) const {
    if (!count || !centre || !radius) return false;
    const VxHSpecial h = Special(entries[0].model);
    return VxSpecialGetBoundingSphere(&h, centre, radius) != 0;
}

bool LodModelSet::FirstWorldBox(const VuMtx* matrix, VxVec* lo, VxVec* hi) const {
    if (!count || !matrix || !lo || !hi) return false;
    const VxHSpecial h = Special(entries[0].model);
    VxVec a, b;
    if (!VxSpecialGetBoundingBox(&h, &a, &b)) return false;
    *lo = VxVec{1e30f, 1e30f, 1e30f};
    *hi = VxVec{-1e30f, -1e30f, -1e30f};
    // A rotation can turn any corner into the extreme one, so all eight are transformed. Each bit
    // of i picks one axis from the low or high corner: i = 5 takes b.x, a.y, b.z.
    for (int i = 0; i < 8; ++i) {
        const VxVec c{(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z};
        VxVec w;
        VxVecMtxTransform(&w, &c, matrix);
        VxVecMin(lo, lo, &w);
        VxVecMax(hi, hi, &w);
    }
    return true;
}

// The pointer is cast straight to the renderer's handle, so it must point at a VxHSpecial and not
// at some other scene record.
const char* SceneObjectName(const void* special) {
    return special ? VxSpecialGetName(static_cast<const VxHSpecial*>(special)) : nullptr;
}

const VuMtx* SceneObjectMatrix(const void* special) {
    return special ? VxSpecialGetMatrix(static_cast<const VxHSpecial*>(special)) : nullptr;
}

void AmbientFlashBegin(f32 phase, u32 colour) {
    // Only the fraction of the phase counts: 1.25 becomes 0.25, a quarter turn, where the sine is
    // 1 and the blend is fully the highlight colour.
    const f32 turns = VxFmod(phase, 1.0f);
    const f32 s = VxAngSin((VxAngle)(turns * 360.0f * kAnglePerDegree));
    const f32 blend = (s + 1.0f) * 0.5f;
    const VuVec from(AMBIENT_FLASH_DEFAULT, AMBIENT_FLASH_DEFAULT, AMBIENT_FLASH_DEFAULT);
    const VuVec to((f32)(colour & 0xFF) * kColourUnit, (f32)((colour >> 8) & 0xFF) * kColourUnit,
                   (f32)((colour >> 16) & 0xFF) * kColourUnit);
    const VuVec c = VuVecLerpClamped(from, to, blend);
    SetAmbient(VxVec{c.x, c.y, c.z});
}

// This sets the default grey and not the colour in force before Begin, so pairs cannot be nested.
void AmbientFlashEnd() { SetAmbient(VxVec{AMBIENT_FLASH_DEFAULT, AMBIENT_FLASH_DEFAULT, AMBIENT_FLASH_DEFAULT}); }

VxVec AmbientFlashColour() { return g_ambientColour; }
