// triggers: the level's trigger volumes and the per-frame trigger test.
//
// Keys of a "Trigger" node: TagString (its name hash, from the first 31
// characters), Type (the shape, low four bits; 6 and above read as a unit
// box), ActivatorCount (0 to 31; 0 never fires), Layers, PosX, PosY, PosZ,
// and by shape Rotation and BoxSizeX/Y/Z, Radius, LineEndX/Y/Z, or Spline
// (the name of a point list) and SphereSplineRadius. Every number is read
// as a float; the counts and the rotation are truncated towards zero.
//
// Each frame the activators (at most 65) are tested against every armed
// trigger in table order; a trigger whose count of activators stand in it
// together fires its callback once and is disarmed. The activator list is
// empty again after the update.
#include "game/shell/triggers.h"

#include <cmath>

#include "game/shell/initree.h"
#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr int kTagChars = 31;

// The table lies in level memory and is not owned here: nothing in this module frees it, and it is
// valid only as long as that memory is.
TriggerRecord* g_triggers = nullptr;
s32 g_triggerCount = 0;
TriggerFiredFunc g_fired = nullptr;
TriggersLoadedFunc g_loaded = nullptr;
TriggerActivator g_activators[TRIGGER_ACTIVATORS_MAX];
s32 g_activatorCount = 0;
bool g_activatorsFullWarned = false;

f32 LengthSq(f32 x, f32 y, f32 z) { return x * x + y * y + z * z; }

f32 DistSq(const VxVec& a, const VxVec& b) { return LengthSq(a.x - b.x, a.y - b.y, a.z - b.z); }

// Looks from above, ignoring height: the sign of the cross product tells the side of the line from
// position to (a, c). A point on the line counts as in. With a line from (0, 0) to x 0, z 10, the
// value is dx * 10, so x of 0 and more passes.
bool OnLineSide(const TriggerRecord* t, const VxVec* p) {
    f32 dx = p->x - t->position.x, dz = p->z - t->position.z;
    f32 ex = t->a - t->position.x, ez = t->c - t->position.z;
    return dx * ez - dz * ex >= 0.0f;
}

void ReadTrigger(const IniTreeReader* r, TriggerRecord* t, const char* file) {
    char tag[kTagChars + 1];
    VxStrNCpy(tag, IniTreeGetString(r, "TagString"), (int)sizeof tag);
    *t = TriggerRecord{};
    // A trigger without a tag gets hash 0 rather than the hash of an empty name.
    t->nameHash = tag[0] ? NameHash(tag) : 0;
    u16 shape = (u16)((u32)IniTreeGetInt(r, "Type") & TRIGGER_SHAPE_MASK);
    s32 count = IniTreeGetInt(r, "ActivatorCount");
    // The count shares a 16-bit word with the shape and the armed bit, so it is brought into range
    // before it is shifted in below.
    if (count < 0 || count > TRIGGER_COUNT_MAX) {
        VX_WARNING("%s: trigger %s asks for %d activators; it takes %d", file, tag, count,
                   count < 0 ? 0 : TRIGGER_COUNT_MAX);
        count = count < 0 ? 0 : TRIGGER_COUNT_MAX;
    }
    t->flags = (u16)(shape | TRIGGER_ARMED | (count << TRIGGER_COUNT_SHIFT));
    t->layers = (u32)IniTreeGetInt(r, "Layers");
    t->position = VuVec(IniTreeGetFloat(r, "PosX"), IniTreeGetFloat(r, "PosY"), IniTreeGetFloat(r, "PosZ"));
    // The meaning of a, b and c depends on the shape: the sizes of a box, the far end of a line,
    // or in a alone the radius of the spheres along a spline. The ones set here serve the shapes
    // that read no size.
    t->a = t->b = t->c = 1.0f;
    switch (shape) {
    case TRIGGER_BOX:
        // Cut to 16 bits, so a negative rotation wraps: -1 becomes 65535.
        t->rotation = (u16)IniTreeGetInt(r, "Rotation");
        t->a = IniTreeGetFloat(r, "BoxSizeX");
        t->b = IniTreeGetFloat(r, "BoxSizeY");
        t->c = IniTreeGetFloat(r, "BoxSizeZ");
        break;
    case TRIGGER_SPHERE:
        t->a = t->b = t->c = 0.0f;
        t->radius = IniTreeGetFloat(r, "Radius");
        break;
    case TRIGGER_HALF_SPACE:
    case TRIGGER_HALF_SPHERE:
        t->a = IniTreeGetFloat(r, "LineEndX");
        t->b = IniTreeGetFloat(r, "LineEndY");
        t->c = IniTreeGetFloat(r, "LineEndZ");
        break;
    case TRIGGER_PRISM:
    case TRIGGER_SPHERES:
        // Keeps a pointer to the point list, not a copy, so the list must stay in place as long as
        // the trigger is tested.
        t->points = LevelFindSpecialEntry(IniTreeGetString(r, "Spline"));
        if (shape == TRIGGER_SPHERES) t->a = IniTreeGetFloat(r, "SphereSplineRadius");
        break;
    // Swaps only the shape bits, so the count and the armed bit stay; the size is the 1, 1, 1 set
    // before the switch.
    default:
        // 6 to 15: a unit box.
        t->flags = (u16)((t->flags & ~TRIGGER_SHAPE_MASK) | TRIGGER_BOX);
        break;
    }
    // Must come last, since it works from the sizes, position and points read above.
    TriggerComputeBounds(t);
}

}  // namespace

// Forgets the table without freeing it. The callbacks go too, so they have to be set again before
// the next TriggersLoad if the loaded one is to be called.
void TriggersReset() {
    g_triggers = nullptr;
    g_triggerCount = 0;
    g_fired = nullptr;
    g_loaded = nullptr;
    for (TriggerActivator& a : g_activators) a.layers = 0;
    g_activatorCount = 0;
    g_activatorsFullWarned = false;
}

void TriggersSetCallbacks(TriggerFiredFunc fired, TriggersLoadedFunc loaded) {
    g_fired = fired;
    g_loaded = loaded;
}

void TriggersLoad(u8** cursor, u8* limit) {
    void* table = nullptr;
    g_triggerCount = LevelDataReadTable("Triggers", "Trigger", sizeof(TriggerRecord), TRIGGER_TABLE_ALIGN, cursor, limit,
                                        &table, [](const IniTreeReader* r, void* record, const char* file) {
                                            ReadTrigger(r, static_cast<TriggerRecord*>(record), file);
                                        });
    g_triggers = static_cast<TriggerRecord*>(table);
    // Called after the table and count are set, so the callback can already look triggers up; it
    // is called for an empty table too.
    if (g_loaded) g_loaded();
}

// Works out the radius that TriggerContains uses to turn away far points before the exact test.
// Whoever changes a trigger's size, line or points must call this again, or the old radius will
// cut the new shape.
void TriggerComputeBounds(TriggerRecord* t) {
    switch (t->Shape()) {
    // Half the diagonal, which reaches the corners however the box is turned: sizes 2, 4, 4 give
    // 0.5 * 6 = 3.
    case TRIGGER_BOX: t->radius = 0.5f * std::sqrt(LengthSq(t->a, t->b, t->c)); break;
    case TRIGGER_HALF_SPACE:
    case TRIGGER_HALF_SPHERE:
        // Half the line's length, since the half sphere is centred on the middle of the line and
        // not on position.
        t->radius = 0.5f * std::sqrt(LengthSq(t->a - t->position.x, t->b - t->position.y, t->c - t->position.z));
        break;
    case TRIGGER_PRISM:
    case TRIGGER_SPHERES: {
        const SpecialEntry* list = t->points;
        f32 extra = t->Shape() == TRIGGER_SPHERES ? t->a : 0.0f;
        // With no points to average, position stays as it was read.
        if (!list || list->pointCount == 0 || !list->points) {
            t->radius = extra;
            break;
        }
        f32 x = 0.0f, y = 0.0f, z = 0.0f;
        for (u32 i = 0; i < list->pointCount; ++i) {
            const VxVec* q = SpecialEntryPoint(list, i);
            x += q->x, y += q->y, z += q->z;
        }
        f32 inv = 1.0f / (f32)list->pointCount;
        // The mean of the points replaces the position read from the file. Points at x 0 and x 4
        // give a centre at x 2 and a radius of 2, to which spheres of radius 1 add 1.
        t->position = VuVec(x * inv, y * inv, z * inv);
        t->position.w = 0.0f;
        f32 most = 0.0f;
        for (u32 i = 0; i < list->pointCount; ++i) {
            f32 d = DistSq(*SpecialEntryPoint(list, i), t->position);
            if (d > most) most = d;
        }
        t->radius = std::sqrt(most) + extra;
        break;
    }
    default: break;  // a sphere keeps the radius it was given
    }
}

// Counts the edges that lie at or beyond the point in the direction of +z; an odd count means
// inside. In a square from (0, 0) to (4, 4), the point (1, 1) meets only the edge at z 4 and is
// inside; (1, -1) meets the edges at z 0 and z 4 and is outside.
bool PolygonContainsXZ(const SpecialEntry* list, const VxVec* p) {
    if (!list || !p || list->pointCount == 0 || !list->points) return false;
    u32 n = list->pointCount;
    u32 crossings = 0;
    for (u32 i = 0; i < n; ++i) {
        // The first edge runs from the last point to the first, so the list need not repeat its
        // first point to close the polygon.
        const VxVec& u = *SpecialEntryPoint(list, i == 0 ? n - 1 : i - 1);
        const VxVec& v = *SpecialEntryPoint(list, i);
        bool between = (u.x <= p->x && p->x <= v.x) || (v.x <= p->x && p->x <= u.x);
        if (!between) continue;
        if (p->z > u.z && p->z > v.z) continue;
        f32 dx = p->x - u.x;
        // Compares the point's z with the edge's z at the same x without dividing. The sign of k
        // turns with the edge's direction, as that of dx does, so equal signs mean the edge is not
        // below the point.
        f32 k = dx * (v.z - u.z) - (p->z - u.z) * (v.x - u.x);
        if ((k <= 0.0f && dx <= 0.0f) || (k >= 0.0f && dx >= 0.0f)) ++crossings;
    }
    return (crossings & 1u) != 0;
}

bool TriggerContains(const TriggerRecord* t, const VxVec* p) {
    if (!t || !p) return false;
    VxVec d = {p->x - t->position.x, p->y - t->position.y, p->z - t->position.z};
    f32 r2 = t->radius * t->radius;
    switch (t->Shape()) {
    case TRIGGER_BOX: {
        if (LengthSq(d.x, d.y, d.z) > r2) return false;
        VxVec local;
        // Turns the offset back by the box's rotation, so the box can be tested along its own
        // axes. A turn about Y leaves the height alone, which is why d.y serves below.
        VxVecRotateY(&local, &d, -(VxAngle)t->rotation);
        return -t->a * 0.5f <= local.x && local.x <= t->a * 0.5f && -t->b * 0.5f <= d.y && d.y <= t->b * 0.5f &&
               -t->c * 0.5f <= local.z && local.z <= t->c * 0.5f;
    }
    case TRIGGER_SPHERE: return LengthSq(d.x, d.y, d.z) <= r2;
    case TRIGGER_HALF_SPACE: return OnLineSide(t, p);
    case TRIGGER_HALF_SPHERE: {
        VxVec middle = {(t->position.x + t->a) * 0.5f, (t->position.y + t->b) * 0.5f, (t->position.z + t->c) * 0.5f};
        if (DistSq(*p, middle) > r2) return false;
        return OnLineSide(t, p);
    }
    case TRIGGER_PRISM:
        // This sphere is also all that limits a prism in height, because the polygon test ignores
        // y.
        if (LengthSq(d.x, d.y, d.z) > r2) return false;
        return PolygonContainsXZ(t->points, p);
    case TRIGGER_SPHERES: {
        if (LengthSq(d.x, d.y, d.z) > r2) return false;
        const SpecialEntry* list = t->points;
        if (!list || !list->points) return false;
        f32 a2 = t->a * t->a;
        for (u32 i = 0; i < list->pointCount; ++i)
            if (DistSq(*SpecialEntryPoint(list, i), *p) <= a2) return true;
        return false;
    }
    default: return false;
    }
}

bool TriggerActivatorAdd(const VxVec* position, u32 layers, void* object) {
    if (!position) return false;
    if (g_activatorCount >= TRIGGER_ACTIVATORS_MAX) {
        if (!g_activatorsFullWarned) VX_WARNING("more than %d trigger activators in one frame", TRIGGER_ACTIVATORS_MAX);
        // Warns once until the next TriggersUpdate, however many activators are refused.
        g_activatorsFullWarned = true;
        return false;
    }
    TriggerActivator& a = g_activators[g_activatorCount++];
    a.position = VuVec(position->x, position->y, position->z);
    a.layers = layers;
    a.object = object;
    a.spare = 0;
    return true;
}

s32 TriggerActivatorCount() { return g_activatorCount; }

void TriggersUpdate() {
    // Large enough because the count is at most 31 and the loop stops as soon as n reaches it.
    TriggerActivator* counted[TRIGGER_COUNT_MAX];
    for (s32 i = 0; i < g_triggerCount; ++i) {
        TriggerRecord* t = &g_triggers[i];
        int need = t->ActivatorCount();
        if (!(t->flags & TRIGGER_ARMED) || need <= 0) continue;
        int n = 0;
        for (s32 k = 0; k < g_activatorCount; ++k) {
            TriggerActivator* a = &g_activators[k];
            // One shared layer bit is enough; an activator or trigger with no layers never
            // matches.
            if (!(a->layers & t->layers) || !TriggerContains(t, &a->position)) continue;
            // The filter is asked last, so it sees only activators that share a layer and stand in
            // the volume.
            if (t->filter && !t->filter(t, a)) continue;
            counted[n++] = a;
            if (n == need) {
                // Disarmed before the callback, so a callback that arms the trigger again is not
                // undone.
                t->flags &= (u16)~TRIGGER_ARMED;
                // The pointers lead into g_activators, whose entries are overwritten by later
                // adds, so the callback must not keep them.
                if (g_fired) g_fired(t, counted, n);
                break;
            }
        }
    }
    g_activatorCount = 0;
    g_activatorsFullWarned = false;
}

// Returns the first match in table order. Hash 0 matches triggers without a tag, so it names no
// particular one.
TriggerRecord* TriggerFindByHash(u32 hash) {
    for (s32 i = 0; i < g_triggerCount; ++i)
        if (g_triggers[i].nameHash == hash) return &g_triggers[i];
    return nullptr;
}

TriggerRecord* TriggerTable() { return g_triggers; }
s32 TriggerCount() { return g_triggerCount; }
