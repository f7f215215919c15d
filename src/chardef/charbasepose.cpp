// Posing and drawing animation instances.
//
// A pose chooses the level of detail (a forced one, or the first whose
// switch distance lies beyond the camera), works out the drawn layers from
// the entries' layer ranges and the forced masks, samples the current
// playback (and the incoming one with the blend weight) into a work pose on
// the scratch stack, and turns it into the LOD object's joint matrices;
// joint hooks the game added since the last pose adjust single joints on the
// way. After a full pose the hooks are dropped, the pose callback, the points
// of interest and the anim flags run, and every attached instance is posed
// after the parent's joints, hanging from a locator of the parent's object.
// Drawing hands the matrices, the layers and the evaluated second
// animations to the renderer's jointed object.
//
// The joint buffer must hold every joint of the instance and of everything
// attached to it. Each level checks the room left before it writes, so the
// shared buffer of 256 joints is never overrun: a level that does not fit is
// left out with a warning, and so are the instances hanging from it.
// Nothing here allocates: hooks come from their pool, the work pose from the
// scratch stack. Main thread only.
#include "chardef/charbasepose.h"

#include <cfloat>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseinstance.h"
#include "chardef/charbaseint.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxmtx.h"

using namespace charbase;

namespace {

CharJointObjHooks g_objHooks;
AnimInstance* g_posing;  // the instance whose hooks the sampler calls

constexpr int kLayers = 16;

// The sampler's joint hook: value is the hook record.
void HookTrampoline(VuMtx* m, uintptr_t value, const VxQuat* world) {
    const JointHook* h = reinterpret_cast<const JointHook*>(value);
    if (h && h->hook) h->hook(g_posing, m, h->user, world);
}

void ChooseLod(AnimInstance* in) {
    const AnimSet* set = in->set;
    if (set->lodCount <= 0) {
        in->lod = 0;
        return;
    }
    if (in->forcedLod >= 0) {
        in->lod = in->forcedLod < set->lodCount ? in->forcedLod : set->lodCount - 1;
        return;
    }
    const VxVec at = {in->matrix.m[12], in->matrix.m[13], in->matrix.m[14]};
    const f32 d = VxCameraDistanceSq(&at);
    int lod = set->lodCount - 1;
    for (int i = 0; i < set->lodCount; ++i)
        if (set->lods[i].distSq > d) {
            lod = i;
            break;
        }
    in->lod = lod;
}

bool InRange(f32 start, f32 end, f32 at) { return start <= at && at <= end; }

// The layer ranges of one playback: forced masks first, then the pose's mask.
void ApplyLayers(AnimInstance* in, const AnimPlayback* pb, u32* mask) {
    const AnimEntry* e = pb->entry;
    const AnimSet* set = in->set;
    if (!e) return;
    auto each = [&](AnimEntryList list, auto fn) {
        for (int k = 0; k < e->count[list]; ++k) {
            const int i = e->first[list] + k;
            if (i < 0 || i >= set->layerCount) break;
            const LayerRange& r = set->layers[i];
            if (InRange(r.start, r.end, pb->phase)) fn(r);
        }
    };
    u16 clear = 0;
    each(CB_LIST_LAYERS_ON, [&](const LayerRange& r) { in->layersOn |= r.set, clear |= r.clear; });
    in->layersOn &= (u16)~clear;
    clear = 0;
    each(CB_LIST_LAYERS_OFF, [&](const LayerRange& r) { in->layersOff |= r.set, clear |= r.clear; });
    in->layersOff &= (u16)~clear;
    each(CB_LIST_LAYERS, [&](const LayerRange& r) { *mask |= r.set; });
}

// Where a playback samples: its frame, or from the end for reversed entries.
f32 SampleFrame(const AnimSet* set, const AnimPlayback* pb) {
    if (!pb->entry || !(pb->entry->flags2 & CB_ENTRY_REVERSED)) return pb->frame;
    const void* anim = charbaseEntryAnim(set, pb->entry);
    return anim ? VxAnimLength(anim) - pb->frame : 1.0f - pb->frame;
}

u32 FlagsOf(const AnimSet* set, const AnimPlayback* pb) {
    const AnimEntry* e = pb->entry;
    u32 flags = 0;
    if (!e) return 0;
    for (int k = 0; k < e->count[CB_LIST_FLAGS]; ++k) {
        const int i = e->first[CB_LIST_FLAGS] + k;
        if (i < 0 || i >= set->flagRangeCount) break;
        const AnimFlagRange& r = set->flagRanges[i];
        const f32 at = (r.flags & CB_RANGE_FRAMES) ? pb->frame : pb->phase;
        if (InRange(r.start, r.end, at)) flags |= r.mask;
    }
    return flags;
}

void UpdateAnimFlags(AnimInstance* in) {
    const u32 now = FlagsOf(in->set, &in->current) | FlagsOf(in->set, &in->incoming);
    in->animFlagsSet = now & ~in->animFlags;
    in->animFlagsCleared = in->animFlags & ~now;
    in->animFlags = now;
}

// The scene object of the LOD the instance uses and its description.
void* LodScene(const AnimInstance* in) {
    const AnimSet* set = in->set;
    if (!set || set->lodCount <= 0) return nullptr;
    const int lod = in->lod >= 0 && in->lod < set->lodCount ? in->lod : 0;
    return set->lods[lod].object;
}

bool Describe(void* scene, CharJointObj* out) {
    std::memset(out, 0, sizeof *out);
    if (!scene || !g_objHooks.describe || !g_objHooks.describe(scene, out)) return false;
    if (out->skeleton.jointCount < 0 || (out->skeleton.jointCount > 0 && !out->skeleton.joints)) return false;
    return true;
}

// Samples the instance into joints; the number of joints the object has.
void Sample(AnimInstance* in, const VxSkeleton* skel, VuMtx* joints, int flags, bool rootOnly) {
    const AnimSet* set = in->set;
    AnimPlayback& cur = in->current;
    AnimPlayback& inc = in->incoming;
    const void* curAnim = charbaseEntryAnim(set, cur.entry);
    if (!curAnim) {
        VxHierarchyPose(skel, 0, nullptr, joints);
        return;
    }
    const void* incAnim = charbaseEntryAnim(set, inc.entry);
    const bool blend = incAnim && !(flags & CB_POSE_CURRENT_ONLY);
    uintptr_t hookList[CB_POSE_HOOKS_MAX + 1];
    s32 jointList[CB_POSE_HOOKS_MAX + 1];
    VxAnimPassFunc pass = nullptr;
    CharSampleFunc callback = nullptr;
    if (!rootOnly) {
        if (charbaseListJointHooks(in, hookList, jointList, CB_POSE_HOOKS_MAX) > 0)
            VxAnimSetWorkBuffers(HookTrampoline, hookList, jointList);
        if (cur.entry->flags & CB_ENTRY_TRACK_ROOT) pass = in->rootMotion, callback = in->sampleCallback;
        if (inc.entry && (inc.entry->flags & CB_ENTRY_TRACK_ROOT)) callback = in->sampleCallback;
    } else if (blend && inc.entry && (inc.entry->flags & CB_ENTRY_TRACK_ROOT)) {
        callback = in->sampleCallback;
    }
    VxAnimPose work;
    VxAnimWorkAlloc(&work);
    const f32 curBefore[3] = {cur.root[0], cur.root[1], cur.root[2]};
    const f32 incBefore[3] = {inc.root[0], inc.root[1], inc.root[2]};
    VxVec root = {cur.root[0], cur.root[1], cur.root[2]};
    VxAnimSample(&work, curAnim, SampleFrame(set, &cur), 1, 0.0f, 0, skel, &root);
    cur.root[0] = root.x, cur.root[1] = root.y, cur.root[2] = root.z;
    if (blend) {
        VxVec r2 = {inc.root[0], inc.root[1], inc.root[2]};
        VxAnimSample(&work, incAnim, SampleFrame(set, &inc), 0, in->blend, 0, skel, &r2);
        inc.root[0] = r2.x, inc.root[1] = r2.y, inc.root[2] = r2.z;
        if (callback) callback(in->callbackUser, &work, curAnim, incAnim, curBefore, incBefore, in);
    } else if (callback) {
        callback(in->callbackUser, &work, curAnim, nullptr, curBefore, nullptr, in);
    }
    AnimInstance* const outer = g_posing;
    g_posing = in;
    VxAnimPoseToMatrices(&work, skel, joints, curAnim, pass, reinterpret_cast<void*>(in->callbackUser), in);
    g_posing = outer;
    VxAnimWorkFree(&work);
}

void LocatorMatrix(void* scene, const CharJointObj& obj, int locator, const VuMtx* joints, VuMtx* out) {
    *out = VxMtxIdentity;
    if (!scene || locator < 0 || locator >= obj.locatorCount || !g_objHooks.locatorMatrix) {
        if (locator >= obj.locatorCount)
            VX_WARNING("locator %d of an attachment is outside the object's %d", locator, (int)obj.locatorCount);
        return;
    }
    g_objHooks.locatorMatrix(scene, locator, joints, out);
}

int PoseLevel(AnimInstance* in, const VuMtx* matrix, VuMtx* joints, u32* maskOut, int flags, int capacity) {
    AnimSet* set = in->set;
    if (!set) return 0;
    // 1. - 2.
    ChooseLod(in);
    if (set->loadCount <= 0) {
        charbaseClearJointHooks(in);
        return 0;
    }
    void* scene = LodScene(in);
    CharJointObj obj;
    const bool hasObj = Describe(scene, &obj);
    const int count = hasObj ? obj.skeleton.jointCount : 0;
    if (capacity >= 0 && count > capacity) {
        VX_WARNING("character %s: %d joints do not fit the %d left in the joint buffer; not posed",
                   AnimSetName(set, set->name), count, capacity);
        charbaseClearJointHooks(in);
        return 0;
    }
    // 3. The drawn layers.
    u32 mask = 0;
    ApplyLayers(in, &in->current, &mask);
    ApplyLayers(in, &in->incoming, &mask);
    mask |= in->layersOn;
    mask &= ~(u32)in->layersOff;
    if (maskOut) *maskOut = mask;
    // 4. - 5.
    if (count > 0) Sample(in, &obj.skeleton, joints, flags, false);
    else VxAnimSetWorkBuffers(nullptr, nullptr, nullptr);
    // 6.
    if (!(flags & CB_POSE_SAMPLE_ONLY)) {
        charbaseClearJointHooks(in);
        if (in->poseCallback) in->poseCallback(in, joints);
        RunPois(in, hasObj ? scene : nullptr, hasObj ? &obj : nullptr, joints);
        UpdateAnimFlags(in);
    }
    // 7. Attached instances, after this level's joints.
    int used = count;
    const VuMtx* own = matrix ? matrix : &in->matrix;
    for (AnimInstance* c = in->firstChild; c; c = c->nextSibling) {
        if (c->parentLocator >= 0) {
            VuMtx l;
            LocatorMatrix(hasObj ? scene : nullptr, obj, c->parentLocator, joints, &l);
            VuMtx m;
            VxMtxMulD3DX(&m, &c->attach, &l);
            VxMtxMulD3DX(&c->matrix, &m, &in->matrix);
        } else {
            c->matrix = *own;
        }
        used += PoseLevel(c, &c->matrix, joints + used, nullptr, flags, capacity < 0 ? -1 : capacity - used);
    }
    return used;
}

int DrawLevel(AnimInstance* in, const VuMtx* matrix, VuMtx* joints, u32 mask, int flags, int capacity,
              int* used) {
    const AnimSet* set = in->set;
    if (!set || set->loadCount <= 0) return 0;
    void* scene = LodScene(in);
    CharJointObj obj;
    const bool hasObj = Describe(scene, &obj);
    const int count = hasObj ? obj.skeleton.jointCount : 0;
    // The pose left this level out; so does the draw, with what hangs from it.
    if (capacity >= 0 && count > capacity) return 0;
    const VuMtx* m = matrix ? matrix : &in->matrix;
    s32 layers[kLayers];
    int n = 0;
    for (int b = 0; b < kLayers; ++b)
        if (mask & (1u << b)) layers[n++] = b;
    if (n == 0) layers[n++] = 0;
    int drew = 0;
    if (hasObj) {
        const AnimPlayback& cur = in->current;
        const AnimPlayback& inc = in->incoming;
        const void* a = charbaseEntryAnim2(set, cur.entry);
        const void* b = in->blend > 0.0f ? charbaseEntryAnim2(set, inc.entry) : nullptr;
        VxAnimValues** second = (a || b) ? VxAnimBlendObjects(n, layers, a, cur.frame, b, inc.frame, b ? in->blend : 0.0f)
                                         : nullptr;
        if (g_objHooks.setDrawFlag) g_objHooks.setDrawFlag(scene, (in->modeFlags & CB_MODE_DRAW_FLAG) ? 0xFF : 0);
        if (g_objHooks.draw && g_objHooks.draw(scene, m, n, layers, joints, second)) drew = 1;
    }
    int mine = count;
    for (AnimInstance* c = in->firstChild; c; c = c->nextSibling)
        if (DrawLevel(c, &c->matrix, joints + mine, 0, flags, capacity < 0 ? -1 : capacity - mine, &mine)) drew = 1;
    *used += mine;
    return drew;
}

}  // namespace

namespace charbase {
const CharJointObjHooks& JointObjHooks() { return g_objHooks; }
}  // namespace charbase

void charbaseSetJointObjHooks(const CharJointObjHooks* hooks) {
    if (hooks) g_objHooks = *hooks;
    else g_objHooks = CharJointObjHooks{};
}

int charbaseInstanceJointObj(const AnimInstance* in, void** scene, CharJointObj* out) {
    if (!in || !out) return 0;
    void* s = LodScene(in);
    if (scene) *scene = s;
    return Describe(s, out) ? 1 : 0;
}

int charbaseInstanceLocator(AnimInstance* in, int locator, VuMtx* out) {
    if (!in || !out || locator < 0 || !in->set || !g_objHooks.locatorMatrix) return 0;
    VuMtx* joints = charbaseGetJointMatrices();
    PoseLevel(in, &in->matrix, joints, nullptr, CB_POSE_SAMPLE_ONLY, CB_SHARED_JOINTS);
    if (in->set->loadCount <= 0) return 0;
    void* scene = LodScene(in);
    CharJointObj obj;
    if (!Describe(scene, &obj) || locator >= obj.locatorCount) return 0;
    g_objHooks.locatorMatrix(scene, locator, joints, out);
    return 1;
}

int charbasePoseInstance(AnimInstance* in, const VuMtx* matrix, VuMtx* joints, u32* mask, int flags, int capacity) {
    if (!in) return 0;
    if (!joints) {
        joints = charbaseGetJointMatrices();
        capacity = CB_SHARED_JOINTS;
    }
    return PoseLevel(in, matrix, joints, mask, flags, capacity);
}

int charbasePoseRootJoint(AnimInstance* in, VuMtx* joint, u32* maskOut, int flags) {
    if (!in || !in->set || !joint) return 0;
    ChooseLod(in);
    if (in->set->loadCount <= 0) return 1;
    u32 mask = 0;
    ApplyLayers(in, &in->current, &mask);
    ApplyLayers(in, &in->incoming, &mask);
    if (maskOut) *maskOut = mask;
    void* scene = LodScene(in);
    CharJointObj obj;
    if (!Describe(scene, &obj) || obj.skeleton.jointCount <= 0) {
        *joint = VxMtxIdentity;
        return 1;
    }
    // The root alone: the skeleton held at one joint, so the samplers and
    // the matrices stop after it.
    VxSkeleton root = obj.skeleton;
    root.jointCount = 1;
    Sample(in, &root, joint, flags, true);
    return 1;
}

int charbaseDrawInstance(AnimInstance* in, const VuMtx* matrix, VuMtx* joints, const u32* maskIn, int flags,
                         int* jointCount) {
    if (!in) return 0;
    u32 mask = 0;
    int capacity = -1;
    if (!joints) {
        joints = charbaseGetJointMatrices();
        capacity = CB_SHARED_JOINTS;
        charbasePoseInstance(in, matrix, joints, &mask, flags, capacity);
    } else if (maskIn) {
        mask = *maskIn;
    }
    int used = 0;
    const int drew = DrawLevel(in, matrix, joints, mask, flags, capacity, &used);
    if (jointCount) *jointCount += used;
    return drew;
}

int charbaseAttachInstance(AnimInstance* parent, AnimInstance* child, int locator, int priority) {
    if (!parent || !child) return 0;
    for (const AnimInstance* p = parent; p; p = p->parent)
        if (p == child) {
            VX_WARNING("an instance cannot hang from itself or from what hangs from it");
            return 0;
        }
    if (child->parent) charbaseDetachInstance(child);
    AnimInstance* before = parent->firstChild;
    AnimInstance* after = nullptr;
    while (before && before->priority > priority) {
        after = before;
        before = before->nextSibling;
    }
    child->prevSibling = after;
    child->nextSibling = before;
    if (after) after->nextSibling = child;
    else parent->firstChild = child;
    if (before) before->prevSibling = child;
    child->parent = parent;
    child->parentLocator = locator;
    child->priority = priority;
    return 1;
}

int charbaseDetachInstance(AnimInstance* in) {
    if (!in || !in->parent) return 0;
    AnimInstance* p = in->parent;
    if (in->prevSibling) in->prevSibling->nextSibling = in->nextSibling;
    else p->firstChild = in->nextSibling;
    if (in->nextSibling) in->nextSibling->prevSibling = in->prevSibling;
    in->parent = in->prevSibling = in->nextSibling = nullptr;
    in->parentLocator = -1;
    return 1;
}

int charbaseAddJointHook(AnimInstance* in, int jointDef, CharJointHookFunc hook, uintptr_t user) {
    State& s = S();
    if (!in || !in->set || in->set->lodCount <= 0) return 0;
    const AnimSet* set = in->set;
    CharJointObj obj;
    if (!Describe(set->lods[0].object, &obj)) return 0;
    if (jointDef < 0 || jointDef >= set->jointDefCount) {
        VX_WARNING("character %s has no joint definition %d", AnimSetName(set, set->name), jointDef);
        return 0;
    }
    const s32 number = (s16)set->jointDefs[jointDef].number;
    if (number < 0 || number >= obj.skeleton.mapLength) return 0;
    JointHook* h = s.freeHooks;
    if (!h) return 0;
    s.freeHooks = h->next;
    h->next = nullptr;
    h->prev = in->hookTail;
    h->joint = number;
    h->hook = hook;
    h->user = user;
    if (in->hookTail) in->hookTail->next = h;
    else in->hookHead = h;
    in->hookTail = h;
    return 1;
}

int charbaseListJointHooks(const AnimInstance* in, uintptr_t* hooks, s32* joints, int capacity) {
    int n = 0;
    if (in && hooks && joints)
        for (const JointHook* h = in->hookHead; h && n < capacity; h = h->next)
            if (h->hook) {
                hooks[n] = (uintptr_t)h;
                joints[n] = h->joint;
                ++n;
            }
    if (hooks) hooks[n] = 0;
    if (joints) joints[n] = -1;
    return n;
}

void charbaseClearJointHooks(AnimInstance* in) {
    State& s = S();
    if (!in) return;
    while (JointHook* h = in->hookHead) {
        in->hookHead = h->next;
        h->next = s.freeHooks;
        h->prev = nullptr;
        s.freeHooks = h;
    }
    in->hookTail = nullptr;
}

int charbaseDrawModel(void* scene, const void* anim, f32 frame, const VuMtx* matrix, int layerCount, const s32* layers,
                      VxAnimValues** secondAnim) {
    CharJointObj obj;
    if (!matrix || !Describe(scene, &obj) || !g_objHooks.draw) return 0;
    // The shared joint buffer holds CB_SHARED_JOINTS: a larger skeleton is not posed.
    if (obj.skeleton.jointCount > CB_SHARED_JOINTS) return 0;
    VuMtx* joints = charbaseGetJointMatrices();
    if (!anim) {
        VxHierarchyPose(&obj.skeleton, 0, nullptr, joints);
    } else {
        VxAnimPose work;
        VxAnimWorkAlloc(&work);
        VxVec root = {0, 0, 0};
        VxAnimSample(&work, anim, frame, 1, 0.0f, 0, &obj.skeleton, &root);
        VxAnimPoseToMatrices(&work, &obj.skeleton, joints, anim, nullptr, nullptr, nullptr);
        VxAnimWorkFree(&work);
    }
    return g_objHooks.draw(scene, matrix, layerCount, layers, joints, secondAnim);
}
