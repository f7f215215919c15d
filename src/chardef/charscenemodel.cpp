// Jointed models of LOD scenes.
//
// Our character scenes carry no skinned geometry: a model is built from
// boxes, each a named object of the scene. Loading such a scene makes one
// joint per named object, in the scene's order, with no parent; its rest
// matrix is where the scene places the object, and the object is drawn as
// that joint's rigid geometry, so the joint matrices of a pose carry each
// part. The model's bounds hold every part's box at rest. The records go
// to the load cursor after the scene, so they live and go with it; the
// whole model is written before the character library sees it (the load
// runs on the background worker and the frame reads the model only once
// the set is loaded).
#include "chardef/charscenemodel.h"

#include <cfloat>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "chardef/charbasepose.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

CharSceneLoaders g_loaders;

VxScene* OwnLoadMemory(const void* image, u32 size, u8** cursor, u8* end) {
    return VxSceneLoadMemory(image, size, cursor, end);
}

u8* Take(u8** cursor, u8* end, u32 bytes) {
    u8* at = reinterpret_cast<u8*>(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    if (at > end || (u32)(end - at) < bytes) return nullptr;
    *cursor = at + bytes;
    return at;
}

void Grow(VxVec* lo, VxVec* hi, const VxVec& p) {
    lo->x = p.x < lo->x ? p.x : lo->x, lo->y = p.y < lo->y ? p.y : lo->y, lo->z = p.z < lo->z ? p.z : lo->z;
    hi->x = p.x > hi->x ? p.x : hi->x, hi->y = p.y > hi->y ? p.y : hi->y, hi->z = p.z > hi->z ? p.z : hi->z;
}

// A part's box at rest, added to the model's bounds.
void AddBox(VxVec* lo, VxVec* hi, const VxHSpecial& part, const VuMtx& rest) {
    VxVec bmin = {0.0f, 0.0f, 0.0f}, bmax = bmin;
    if (!VxSpecialGetBoundingBox(&part, &bmin, &bmax)) bmin = bmax = VxVec{0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 8; ++c) {
        const VxVec p = {(c & 1) ? bmax.x : bmin.x, (c & 2) ? bmax.y : bmin.y, (c & 4) ? bmax.z : bmin.z};
        VxVec w;
        VxVecMtxTransform(&w, &p, &rest);
        Grow(lo, hi, w);
    }
}

// A scene whose model does not fit goes whole: freed, its memory back.
void* Wrap(VxScene* scene, u8** cursor, u8* start, u8* end) {
    if (!scene) return nullptr;
    if (CharSceneModel* m = CharSceneModelBuild(scene, cursor, end)) return m;
    g_loaders.free(scene);
    *cursor = start;
    return nullptr;
}

void* LoadNamed(const char* name, u8** cursor, u8* end) {
    u8* const start = cursor ? *cursor : nullptr;
    return Wrap(g_loaders.loadNamed(name, cursor, end), cursor, start, end);
}

void* LoadMemory(void* image, u32 size, u8** cursor, u8* end) {
    u8* const start = cursor ? *cursor : nullptr;
    return Wrap(g_loaders.loadMemory(image, size, cursor, end), cursor, start, end);
}

void Free(void* object) {
    if (CharSceneModel* m = CharSceneModelOf(object)) {
        m->magic = 0;
        g_loaders.free(m->scene);
    }
}

int Describe(void* object, CharJointObj* out) {
    const CharSceneModel* m = CharSceneModelOf(object);
    if (!m || m->skeleton.jointCount <= 0) return 0;
    out->skeleton = m->skeleton;
    out->locatorCount = m->object.locatorCount;
    out->boundsMin[0] = m->object.boxMin.x, out->boundsMin[1] = m->object.boxMin.y, out->boundsMin[2] = m->object.boxMin.z;
    out->boundsMax[0] = m->object.boxMax.x, out->boundsMax[1] = m->object.boxMax.y, out->boundsMax[2] = m->object.boxMax.z;
    return 1;
}

void LocatorMatrix(void* object, int locator, const VuMtx* joints, VuMtx* out) {
    if (const CharSceneModel* m = CharSceneModelOf(object)) VxJointObjGetLocatorMatrix(&m->object, locator, joints, out);
}

void SetDrawFlag(void* object, u8 flag) {
    if (CharSceneModel* m = CharSceneModelOf(object)) m->drawFlag = flag;
}

int Draw(void* object, const VuMtx* matrix, int layerCount, const s32* layers, const VuMtx* joints, VxAnimValues**) {
    CharSceneModel* m = CharSceneModelOf(object);

    if (!m) return 0;
    return VxJointObjDraw(&m->object, matrix, layerCount, layers, joints, nullptr) != 0 ? 1 : 0;
}

}  // namespace

CharSceneModel* CharSceneModelOf(void* object) {
    CharSceneModel* m = static_cast<CharSceneModel*>(object);
    return m && m->magic == CHAR_SCENE_MODEL_MAGIC ? m : nullptr;
}

CharSceneModel* CharSceneModelBuild(VxScene* scene, u8** cursor, u8* end) {
    if (!scene || !cursor || !*cursor || !end) return nullptr;
    const s32 count = VxSceneGetSpecialCount(scene);
    if (count < 0 || count > CHAR_SCENE_MODEL_JOINTS_MAX) {
        VX_WARNING("a character scene of %d parts is more than a skeleton of %d joints holds; not loaded", (int)count,
                   CHAR_SCENE_MODEL_JOINTS_MAX);
        return nullptr;
    }
    const u32 n = (u32)count;
    u8* const start = *cursor;
    CharSceneModel* m = reinterpret_cast<CharSceneModel*>(Take(cursor, end, sizeof(CharSceneModel)));
    VxSkelJoint* joints = reinterpret_cast<VxSkelJoint*>(Take(cursor, end, (u32)sizeof(VxSkelJoint) * n));
    VuMtx* inverse = reinterpret_cast<VuMtx*>(Take(cursor, end, (u32)sizeof(VuMtx) * n));
    VxHSpecial* parts = reinterpret_cast<VxHSpecial*>(Take(cursor, end, (u32)sizeof(VxHSpecial) * n));
    VxJointLocator* locators = reinterpret_cast<VxJointLocator*>(Take(cursor, end, (u32)sizeof(VxJointLocator) * n));
    VxPtr32<VxJointLocator>* locatorTable =
        reinterpret_cast<VxPtr32<VxJointLocator>*>(Take(cursor, end, (u32)sizeof(VxPtr32<VxJointLocator>) * n));
    u8* map = Take(cursor, end, n ? n : 1);
    if (!m || !joints || !inverse || !parts || !locators || !locatorTable || !map) {
        *cursor = start;
        return nullptr;
    }
    std::memset(m, 0, sizeof *m);
    VxVec lo = {FLT_MAX, FLT_MAX, FLT_MAX}, hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (u32 i = 0; i < n; ++i) {
        VxHSpecial& part = parts[i];
        std::memset(&part, 0, sizeof part);
        VxSpecialGetByIndex(&part, scene, (s32)i);
        const VuMtx* placed = VxSpecialGetMatrix(&part);
        VxSkelJoint& j = joints[i];
        std::memset(&j, 0, sizeof j);
        j.matrix = placed ? *placed : VxMtxIdentity;
        j.parent = VX_SKEL_NO_PARENT;
        inverse[i] = VxMtxIdentity;
        VxMtxInvert(&inverse[i], &j.matrix);
        map[i] = (u8)i;
        AddBox(&lo, &hi, part, j.matrix);
        std::memset(&locators[i], 0, sizeof locators[i]);
        locators[i].matrix = VxMtxIdentity;
        locators[i].joint = (u8)i;
    }
    if (n == 0) lo = hi = VxVec{0.0f, 0.0f, 0.0f};
    m->scene = scene;
    m->skeleton.jointCount = (s32)n;
    m->skeleton.joints = joints;
    m->skeleton.jointMap = map;
    m->skeleton.mapLength = (s32)n;
    m->layer.rigid = parts;
    m->object.jointCount = (s32)n;
    m->object.boxMin = lo;
    m->object.boxMax = hi;
    m->object.layerCount = 1;
    m->object.locatorCount = (s32)n;
    bool placed = true;
    for (u32 i = 0; i < n; ++i) placed = locatorTable[i].Set(&locators[i]) && placed;
    // Every pointer word of the jointed object must hold its address; an
    // arena above them refuses the model whole.
    if (!placed || !m->layer.rigid.Set(parts) || !m->object.inverseBind.Set(inverse) ||
        !m->object.layers.Set(&m->layer) || !m->object.locators.Set(locatorTable)) {
        *cursor = start;
        return nullptr;
    }
    m->magic = CHAR_SCENE_MODEL_MAGIC;
    return m;
}

void CharSceneModelInstallHooks(const CharSceneLoaders* loaders) {
    g_loaders = loaders ? *loaders : CharSceneLoaders{};
    if (!g_loaders.loadNamed) g_loaders.loadNamed = VxSceneLoadNamed;
    if (!g_loaders.loadMemory) g_loaders.loadMemory = OwnLoadMemory;
    if (!g_loaders.free) g_loaders.free = VxSceneFree;
    CharbaseHooks h = charbase::Hooks();
    h.sceneLoadNamed = LoadNamed;
    h.sceneLoadMemory = LoadMemory;
    h.sceneFree = Free;
    h.materialSetClass = g_loaders.materialSetClass;
    charbaseSetHooks(&h);
    CharJointObjHooks j{};
    j.describe = Describe;
    j.locatorMatrix = LocatorMatrix;
    j.setDrawFlag = SetDrawFlag;
    j.draw = Draw;
    charbaseSetJointObjHooks(&j);
}
