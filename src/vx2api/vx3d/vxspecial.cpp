// Special objects, splines and per-draw render settings.
//
// Game code names the parts of a loaded scene (doors, screens, building
// sections, trigger shapes) through special-object handles. A scene with a
// display names its scene objects; an older scene without one names its
// special records, each bound to an instance. Every query works on either
// kind; the setters keep the display's per-object tables (bounds, the
// shown bit) in step when an object moves or is shown or hidden.
//
// Indices from callers are checked against the scene's counts; names are
// compared without regard to case.
#include "vx2api/vx3d/vxspecial.h"

#include <cmath>
#include <cstring>

#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Almost every query and setter first passes its handle through Live, then branches on whether an
// object or a special record is set. The lookups fill handles that point straight into the scene's
// own tables, so a handle is good only while that scene stays loaded. Moves funnel through
// VxSpecialSetMatrix, which for objects goes on to refresh the display's bounds entry. Separately,
// two file-level variables keep draw settings until the next call changes them, and the byte array
// functions carve small zeroed arrays out of memory the caller supplies.
VxMaterial* const* g_remap = nullptr;
// -1 means no override.
s32 g_override = -1;

VxSceneObject* Objects(const VxScene* s) {
    const VxSceneDisplay* d = s ? s->display.Get() : nullptr;
    return d ? (VxSceneObject*)d->objects.Get() : nullptr;
}

// Gives 0 when the object table is null, so loops bounded by this count never index a null table.
s32 ObjectCount(const VxScene* s) {
    const VxSceneDisplay* d = s ? s->display.Get() : nullptr;
    return d && d->objects ? d->objectCount : 0;
}

// The scene is required too, because later code reads the display through it; VxSpecialExists does
// not look at the scene.
bool Live(const VxHSpecial* h) { return h && h->scene && (h->special || h->object); }

// The field holds an address as a plain number, and both 0 and VX_OBJECT_NO_MATRIX mean that the
// object has no animated matrix.
const VuMtx* AnimOf(const VxSceneObject* o) {
    return o->animated != 0 && o->animated != VX_OBJECT_NO_MATRIX ? (const VuMtx*)(uintptr_t)o->animated : nullptr;
}

// The last geometry object of an instance's chain of levels of detail.
VxGeomObj* LastGeometry(const VxScene* s, const VxSpecial* sp, bool first = false) {
    const VxSceneInstance* in = sp->instance.Get();
    if (!in || !s->geometry || in->geometry < 0) return nullptr;
    VxGeomObj* g = s->geometry[in->geometry].Get();
    // With first set the walk never starts and the head of the chain is returned. The guard stops
    // after 64 steps, so a chain that loops cannot hang the caller.
    for (u32 guard = 0; g && !first && g->nextLod && guard < 64; ++guard) g = g->nextLod.Get();
    return g;
}

// The nearest level of an object: its entry of switch distance 0.0.
const VxSceneLod* NearestLod(const VxSceneObject* o) {
    const VxSceneLod* l = o->lods.Get();
    if (!l) return nullptr;
    const f32* s = o->switchDistances.Get();
    // Distances of 50, 20 and 0 pick the third entry. Without a distance table, or with no 0.0
    // among the entries scanned, the first level is used.
    for (u32 k = 0; s && k < 64; ++k)
        if (s[k] == 0.0f) return l + k;
    return l;
}

}  // namespace

void VxSpecialClear(VxHSpecial* h) {
    if (h) std::memset(h, 0, sizeof *h);
}

int VxSpecialExists(const VxHSpecial* h) { return h && (h->special || h->object) ? 1 : 0; }

// Compares record pointers only, so two empty handles do not count as the same.
int VxSpecialSame(const VxHSpecial* a, const VxHSpecial* b) {
    if (!a || !b) return 0;
    if (a->special && a->special.Get() == b->special.Get()) return 1;
    if (a->object && a->object.Get() == b->object.Get()) return 1;
    return 0;
}

s32 VxSceneGetSpecialCount(const VxScene* s) {
    if (!s) return 0;
    return s->display ? ObjectCount(s) : s->specialCount;
}

// Prefers the special records, the reverse of VxSceneGetSpecialCount: a scene with 4 display
// objects and 2 records gives 2 here and 4 there.
s32 VxSceneGetNamedCount(const VxScene* s) {
    if (!s) return 0;
    return s->specialCount ? s->specialCount : ObjectCount(s);
}

// An index outside both tables leaves the handle untouched, unlike VxSpecialFind, which empties it
// first.
void VxSpecialGetByIndex(VxHSpecial* h, VxScene* s, s32 i) {
    if (!h || !s || i < 0) return;
    if (s->display && i < ObjectCount(s)) {
        VxSpecialClear(h);
        h->scene = s;
        h->object = Objects(s) + i;
    } else if (i < s->specialCount && s->specials) {
        VxSpecialClear(h);
        h->scene = s;
        h->special = s->specials.Get() + i;
    }
}

int VxSpecialFind(VxScene* s, VxHSpecial* h, const char* name) {
    if (!h) return 0;
    // Clearing before the other checks means that every failed search leaves an empty handle
    // instead of a stale one.
    VxSpecialClear(h);
    if (!s || !name) return 0;
    if (s->display) {
        VxSceneObject* o = Objects(s);
        for (s32 i = 0; i < ObjectCount(s); ++i)
            if (o[i].name && VxStrICmp(o[i].name.Get(), name) == 0) {
                h->scene = s;
                h->object = &o[i];
                return 1;
            }
        // A scene with a display never falls back to its special records, even if one of them
        // carries the name.
        return 0;
    }
    for (s32 i = 0; s->specials && i < s->specialCount; ++i)
        if (s->specials[i].name && VxStrICmp(s->specials[i].name.Get(), name) == 0) {
            h->scene = s;
            h->special = &s->specials[i];
            return 1;
        }
    return 0;
}

// Matches the pattern anywhere in an object's name. Handles past the returned count are not
// written, and a result equal to max may mean that further matches were left out.
s32 VxSpecialFindAll(VxHSpecial* handles, VxScene* s, const char* pattern, s32 max) {
    if (!handles || !s || !pattern || !s->display) return 0;
    s32 n = 0;
    VxSceneObject* o = Objects(s);
    for (s32 i = 0; i < ObjectCount(s) && n < max; ++i)
        if (o[i].name && VxStrIStr(o[i].name.Get(), pattern)) {
            VxSpecialClear(&handles[n]);
            handles[n].scene = s;
            handles[n].object = &o[i];
            ++n;
        }
    return n;
}

VxSpline* VxSceneFindSpline(VxScene* s, const char* name) {
    if (!s || !name || !s->splines) return nullptr;
    for (s32 i = 0; i < s->splineCount; ++i)
        if (s->splines[i].name && VxStrICmp(s->splines[i].name.Get(), name) == 0) return &s->splines[i];
    return nullptr;
}

// Matches only the start of each name, so "Pa" finds "path", whereas VxSceneFindSpline needs the
// whole name.
s32 VxSceneFindSplines(VxScene* s, const char* pattern, VxSpline** out, s32 max) {
    if (!s || !pattern || !out || max < 1 || !s->splines) return 0;
    const int length = VxStrLen(pattern);
    s32 n = 0;
    for (s32 i = 0; i < s->splineCount && n < max; ++i)
        if (s->splines[i].name && VxStrNICmp(s->splines[i].name.Get(), pattern, length) == 0) out[n++] = &s->splines[i];
    return n;
}

void* VxSpecialGetRecord(const VxHSpecial* h) {
    if (!Live(h)) return nullptr;
    return h->object ? (void*)h->object.Get() : (void*)h->special.Get();
}

const char* VxSpecialGetName(const VxHSpecial* h) {
    if (!Live(h)) return nullptr;
    return h->object ? h->object->name.Get() : h->special->name.Get();
}

const VuMtx* VxSpecialGetAnimMatrix(const VxHSpecial* h) {
    if (!Live(h)) return nullptr;
    if (h->object) return AnimOf(h->object.Get());
    const VxSceneInstance* in = h->special->instance.Get();
    return in ? in->animated.Get() : nullptr;
}

// An animated matrix wins over the stored one, so after VxSpecialSetMatrix on an animated object
// this still returns the animated matrix. The pointer leads into scene data and shows later
// changes.
const VuMtx* VxSpecialGetMatrix(const VxHSpecial* h) {
    if (!Live(h)) return nullptr;
    if (const VuMtx* a = VxSpecialGetAnimMatrix(h)) return a;
    if (h->object) return &h->object->world;
    const VxSceneInstance* in = h->special->instance.Get();
    return in ? &in->matrix : nullptr;
}

int VxSpecialGetPosition(const VxHSpecial* h, VxVec* out) {
    const VuMtx* m = VxSpecialGetMatrix(h);
    if (!m || !out) return 0;
    *out = {m->m[12], m->m[13], m->m[14]};
    return 1;
}

// Reads the separate base matrix, which VxSpecialSetMatrix and VxSpecialSetPosition leave alone.
int VxSpecialGetBasePosition(const VxHSpecial* h, VxVec* out) {
    if (!Live(h) || !out) return 0;
    const VuMtx& m = h->object ? h->object->base : h->special->matrix;
    *out = {m.m[12], m.m[13], m.m[14]};
    return 1;
}

int VxSpecialGetBoundingBox(const VxHSpecial* h, VxVec* lo, VxVec* hi) {
    if (!Live(h) || !lo || !hi) return 0;
    if (h->object) {
        *lo = h->object->boxMin;
        *hi = h->object->boxMax;
        return 1;
    }
    // The box comes from the last level of detail, while the sphere query below takes the first.
    const VxGeomObj* g = LastGeometry(h->scene.Get(), h->special.Get());
    if (!g) return 0;
    *lo = g->boxMin;
    *hi = g->boxMax;
    return 1;
}

int VxSpecialGetBoundingSphere(const VxHSpecial* h, VxVec* centre, f32* radius) {
    if (!Live(h) || !centre || !radius) return 0;
    if (h->object) {
        *centre = h->object->sphereCentre;
        *radius = h->object->sphereRadius;
        return 1;
    }
    const VxGeomObj* g = LastGeometry(h->scene.Get(), h->special.Get(), true);
    if (!g) return 0;
    *centre = g->sphereCentre;
    *radius = g->sphereRadius;
    return 1;
}

s32 VxSpecialGetMaterialCount(const VxHSpecial* h) {
    if (!Live(h)) return 0;
    if (h->object) {
        const VxSceneLod* l = NearestLod(h->object.Get());
        return l ? (s32)l->count : 0;
    }
    const VxGeomObj* g = LastGeometry(h->scene.Get(), h->special.Get());
    s32 n = 0;
    // The cap ends the count if the part list loops.
    for (const VxGeomPart* p = g ? g->parts.Get() : nullptr; p && n < 0x10000; p = p->next.Get()) ++n;
    return n;
}

VxMaterial* VxSpecialGetMaterial(const VxHSpecial* h, s32 i) {
    if (!Live(h) || i < 0) return nullptr;
    if (h->object) {
        const VxSceneLod* l = NearestLod(h->object.Get());
        const VxSceneDisplay* d = h->scene->display.Get();
        if (!l || !d || (u32)i >= l->count) return nullptr;
        // The level stores batch numbers, not materials, so each is checked against the display's
        // batch count before the lookup.
        const u32 b = l->materials[i];
        return b < (u32)d->batchCount && d->batchMaterials ? d->batchMaterials[b].Get() : nullptr;
    }
    const VxGeomObj* g = LastGeometry(h->scene.Get(), h->special.Get());
    const VxGeomPart* p = g ? g->parts.Get() : nullptr;
    for (s32 k = 0; p && k < i; ++k) p = p->next.Get();
    return p ? p->material.Get() : nullptr;
}

int VxSpecialIsVisible(const VxHSpecial* h) {
    if (!Live(h)) return 0;
    if (h->object) return (h->object->flags & VX_OBJECT_VISIBLE) ? 1 : 0;
    const VxSceneInstance* in = h->special->instance.Get();
    return in && (in->flags & VX_INSTANCE_VISIBLE) ? 1 : 0;
}

int VxSpecialIsEnabled(const VxHSpecial* h) {
    if (!Live(h)) return 0;
    // One constant tests both kinds, which relies on VX_SPECIAL_ENABLED, written by
    // VxSpecialSetVisible, being the same bit.
    const u32 f = h->object ? h->object->flags : h->special->flags;
    return (f & VX_OBJECT_ENABLED) ? 1 : 0;
}

void VxSpecialSetVisible(const VxHSpecial* h, int on) {
    if (!Live(h)) return;
    if (h->special) {
        VxSpecial* sp = h->special.Get();
        // A record without an instance has no visible bit to change; only its enabled flag
        // follows.
        if (VxSceneInstance* in = sp->instance.Get()) in->flags = (in->flags & ~VX_INSTANCE_VISIBLE) | (on ? VX_INSTANCE_VISIBLE : 0);
        sp->flags = on ? sp->flags | VX_SPECIAL_ENABLED : sp->flags & ~VX_SPECIAL_ENABLED;
        return;
    }
    VxSceneObject* o = h->object.Get();
    const u32 bits = VX_OBJECT_VISIBLE | VX_OBJECT_ENABLED;
    o->flags = on ? o->flags | bits : o->flags & ~bits;
    VxSceneDisplay* d = h->scene->display.Get();
    // The object's own index picks its flag byte, so it is range-checked first; the other bits of
    // that byte are kept.
    if (d && (d->flags & VX_DISPLAY_SPECIAL_FLAGS) && d->objectFlags && o->index >= 0 && o->index < d->objectCount) {
        u8& f = d->objectFlags[o->index];
        f = on ? (u8)(f | VX_OBJECT_SHOWN) : (u8)(f & ~VX_OBJECT_SHOWN);
    }
}

// Changes the enabled bit alone; the visible bit and the display's shown bit stay as they were.
void VxSpecialSetEnabled(const VxHSpecial* h, int on) {
    if (!Live(h)) return;
    u32& f = h->object ? h->object->flags : h->special->flags;
    f = on ? f | VX_OBJECT_ENABLED : f & ~VX_OBJECT_ENABLED;
}

void VxSpecialSetBaseMatrix(const VxHSpecial* h, const VuMtx* m) {
    if (!Live(h) || !m) return;
    if (h->object)
        h->object->base = *m;
    else
        h->special->matrix = *m;
}

void VxSpecialUpdateBounds(VxSceneDisplay* d, VxSceneObject* o) {
    if (!d || !o || !d->objectBounds || o->index < 0 || o->index >= d->objectCount) return;
    const VuMtx* a = AnimOf(o);
    const VuMtx& M = a ? *a : o->world;
    const VxVec c{(o->boxMin.x + o->boxMax.x) * 0.5f, (o->boxMin.y + o->boxMax.y) * 0.5f, (o->boxMin.z + o->boxMax.z) * 0.5f};
    const VxVec h{(o->boxMax.x - o->boxMin.x) * 0.5f, (o->boxMax.y - o->boxMin.y) * 0.5f, (o->boxMax.z - o->boxMin.z) * 0.5f};
    const f32* m = M.m;
    // Absolute values give the half extents of the axis-aligned box around the turned box. Half
    // extents (0.4, 1, 0) turned 90 degrees about y become (0, 1, 0.4); without them the -1 in the
    // matrix would make an extent negative.
    const VxVec e{std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z,
                  std::fabs(m[1]) * h.x + std::fabs(m[5]) * h.y + std::fabs(m[9]) * h.z,
                  std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z};
    VxVec w;
    VxVecMtxTransform(&w, &c, &M);
    // Each object owns eight floats in the table.
    f32* b = d->objectBounds.Get() + 8 * o->index;
    if (d->flags & VX_DISPLAY_BOX_BOUNDS) {
        // Box form: centre, radius of the sphere around the box, half extents. Extents (0, 1, 0.4)
        // give a radius of about 1.077.
        const f32 v[8] = {w.x, w.y, w.z, std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z), e.x, e.y, e.z, 0.0f};
        std::memcpy(b, v, sizeof v);
    } else {
        // Corner form: lowest corner, then highest. A centre of -0.6 with half extent 0.4 gives
        // -1.0 and -0.2.
        const f32 v[8] = {w.x - e.x, w.y - e.y, w.z - e.z, 0.0f, w.x + e.x, w.y + e.y, w.z + e.z, 0.0f};
        std::memcpy(b, v, sizeof v);
    }
}

void VxSpecialSetMatrix(const VxHSpecial* h, const VuMtx* m) {
    if (!Live(h) || !m) return;
    if (h->special) {
        if (VxSceneInstance* in = h->special->instance.Get()) in->matrix = *m;
        return;
    }
    VxSceneObject* o = h->object.Get();
    o->world = *m;
    VxSceneDisplay* d = h->scene->display.Get();
    if (d && (d->flags & VX_DISPLAY_SPECIAL_FLAGS)) {
        // Must follow the write to world, which the bounds are computed from when the object is
        // not animated.
        VxSpecialUpdateBounds(d, o);
        o->flags |= VX_OBJECT_MOVED;
    }
}

void VxSpecialSetPosition(const VxHSpecial* h, const VxVec* p) {
    if (!Live(h) || !p) return;
    // Works on a copy of the stored matrix so that rotation and scale survive, then goes through
    // VxSpecialSetMatrix to keep the bounds in step.
    VuMtx m;
    if (h->special) {
        VxSceneInstance* in = h->special->instance.Get();
        if (!in) return;
        m = in->matrix;
    } else {
        m = h->object->world;
    }
    m.m[12] = p->x, m.m[13] = p->y, m.m[14] = p->z;
    VxSpecialSetMatrix(h, &m);
}

// Only the pointer is kept, so the table must outlive its use.
void VxRndrSetMaterialRemap(int enable, VxMaterial* const* table) { g_remap = enable ? table : nullptr; }
VxMaterial* const* VxRndrGetMaterialRemap() { return g_remap; }

// Passing the returned value back with enable set restores the earlier state, since -1 stored that
// way also means off.
s32 VxRndrSetVisibilityOverride(int enable, s32 value) {
    const s32 was = g_override;
    g_override = enable ? value : -1;
    return was;
}
s32 VxRndrGetVisibilityOverride() { return g_override; }

VxByteArray* VxByteArrayCreate(u8** cursor, s32 n, const u8* end) {
    if (!cursor || !*cursor || n < 0 || n > VX_BYTE_ARRAY_MAX) {
        VX_WARNING("VxByteArrayCreate: an array of %d bytes refused (at most %d)", n, VX_BYTE_ARRAY_MAX);
        return nullptr;
    }
    // Rounds up to whole blocks: 17 bytes take 2 blocks, 0 bytes take none.
    const u32 blocks = ((u32)n + 15) / 16;
    u8* header = (u8*)(((uintptr_t)*cursor + 3) & ~(uintptr_t)3);
    // The header is aligned to 4 and the data to 16, so a header at 0x1004 ends at 0x100C and its
    // bytes start at 0x1010.
    u8* bytes = (u8*)(((uintptr_t)(header + sizeof(VxByteArray)) + 15) & ~(uintptr_t)15);
    // A null end skips this check. The cursor moves only on success, so a refused request uses up
    // no memory.
    if (end && bytes + 16 * blocks > end) {
        VX_WARNING("VxByteArrayCreate: %d bytes do not fit the memory given", n);
        return nullptr;
    }
    VxByteArray* a = (VxByteArray*)header;
    a->count = (u8)n;
    a->blocks = (u8)blocks;
    a->zero = 0;
    a->pad = 0;
    std::memset(bytes, 0, 16 * blocks);
    a->bytes = bytes;
    *cursor = bytes + 16 * blocks;
    return a;
}

s32 VxByteArraySet(VxByteArray* a, s32 i, u8 value) {
    // The limit is the rounded-up block size, not count: an array of 17 accepts indices 0 to 31.
    // The index is returned either way, so the result does not reveal a refusal.
    if (!a || i < 0 || i >= 16 * (s32)a->blocks) {
        VX_WARNING("VxByteArraySet: byte %d outside the array", i);
        return i;
    }
    a->bytes[i] = value;
    return i;
}
