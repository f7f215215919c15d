#pragma once
// The editor list file's fuzz body, shared by fuzz/editorlist_fuzz.cpp, its
// seed writer and the tests: a class of markers with a field of every
// built-in type, a nested record and an unsaved word, and Run, which reads
// any bytes as a list file into a fresh registry of it. A file read must
// write again, read back and settle on the same bytes; a refused one must
// have made no object.
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "game/editors/classregistry.h"
#include "game/editors/editorbase.h"
#include "game/editors/editorlist.h"
#include "game/editors/editorstream.h"

namespace editorlistfuzz {

struct Inner {
    f32 weight;
    VuVec offset;
};

struct Marker {
    u32 flags;
    char name[32];
    VuVec position;
    VuMtx matrix;  // orientation and scale
    f32 radius;
    s16 count;
    char letter;
    s32 kind;
    f32 colour[3];
    char label[16];
    Inner inner;
    u32 secret;  // not saved
    bool inUse;
};

// A fixed pool of markers, in place order.
class MarkerClass : public EditorObjectClass {
public:
    static constexpr int kMax = 32;
    s32 Count() override {
        s32 n = 0;
        for (const Marker& m : markers)
            if (m.inUse) ++n;
        return n;
    }
    void* Next(void* after) override {
        int i = after ? (int)(static_cast<Marker*>(after) - markers) + 1 : 0;
        for (; i < kMax; ++i)
            if (markers[i].inUse) return &markers[i];
        return nullptr;
    }
    void* Create() override {
        for (Marker& m : markers)
            if (!m.inUse) {
                m = Marker{};
                m.matrix = VxMtxIdentity;
                m.position = VuVec();
                m.inner.offset = VuVec();
                m.radius = 0.5f;
                m.inUse = true;
                ++created;
                return &m;
            }
        return nullptr;
    }
    void Delete(void* o) override {
        static_cast<Marker*>(o)->inUse = false;
        ++deleted;
    }
    void Reset() override {
        for (Marker& m : markers) m.inUse = false;
    }
    Marker* Add(const char* name, f32 x, f32 y, f32 z) {
        Marker* m = static_cast<Marker*>(Create());
        if (!m) return nullptr;
        std::snprintf(m->name, sizeof m->name, "%s", name);
        m->position = VuVec(x, y, z);
        return m;
    }
    Marker markers[kMax] = {};
    int created = 0, deleted = 0;
};

inline const ClassEditorFieldDesc* InnerFields() {
    static const ClassEditorFieldDesc f[] = {
        {"weight", EDITOR_TYPE_FLOAT, ClassEditorOffset(&Inner::weight), 0, 0, nullptr, nullptr},
        {"offset", EDITOR_TYPE_VUVEC, ClassEditorOffset(&Inner::offset), 0, 0, nullptr, nullptr},
    };
    return f;
}
inline const ClassEditorClassDesc* InnerDesc() {
    static const ClassEditorClassDesc d = {"MarkerInner", CLASS_NOT_LISTED, InnerFields(), 2, nullptr};
    return &d;
}

inline ClassEditorClassDesc MarkerDesc(MarkerClass* object, const char* name = "Marker") {
    static const ClassEditorFieldDesc f[] = {
        {"flags", EDITOR_TYPE_INT, ClassEditorOffset(&Marker::flags), 0, FIELD_ROLE_FLAGS, nullptr, nullptr},
        {"name", EDITOR_TYPE_STRING, ClassEditorOffset(&Marker::name), 32, FIELD_ROLE_NAME, nullptr, nullptr},
        {"position", EDITOR_TYPE_VUVEC, ClassEditorOffset(&Marker::position), 0, FIELD_ROLE_POSITION, nullptr, nullptr},
        {"matrix", EDITOR_TYPE_VUMTX, ClassEditorOffset(&Marker::matrix), 0, FIELD_ROLE_ORIENTATION | FIELD_ROLE_MATRIX,
         nullptr, nullptr},
        {"radius", EDITOR_TYPE_FLOAT, ClassEditorOffset(&Marker::radius), 0, FIELD_ROLE_RADIUS, nullptr, nullptr},
        {"count", EDITOR_TYPE_SHORT, ClassEditorOffset(&Marker::count), 0, 0, nullptr, nullptr},
        {"letter", EDITOR_TYPE_CHAR, ClassEditorOffset(&Marker::letter), 0, 0, nullptr, nullptr},
        {"kind", EDITOR_TYPE_ENUM, ClassEditorOffset(&Marker::kind), 0, 0, nullptr, nullptr},
        {"colour", EDITOR_TYPE_COLOUR3, ClassEditorOffset(&Marker::colour), 0, 0, nullptr, nullptr},
        {"label", EDITOR_TYPE_STRING, ClassEditorOffset(&Marker::label), 16, 0, nullptr, nullptr},
        {"inner", 0, ClassEditorOffset(&Marker::inner), 0, FIELD_NESTED, nullptr, InnerDesc()},
        {"secret", EDITOR_TYPE_INT, ClassEditorOffset(&Marker::secret), 0, FIELD_NOT_SAVED, nullptr, nullptr},
    };
    return ClassEditorClassDesc{name, 0, f, (s32)(sizeof f / sizeof f[0]), object};
}

// A marker with every field set from k (the seeds and the tests).
inline void Fill(Marker* m, int k) {
    m->flags = (u32)k;
    m->position = VuVec(1.5f * k, -2.0f, 3.25f);
    m->matrix.m[12] = (f32)k;
    m->radius = 0.25f + k;
    m->count = (s16)(-300 - k);
    m->letter = (char)('a' + k);
    m->kind = 40000 + k;
    m->colour[0] = 0.1f, m->colour[1] = 0.5f, m->colour[2] = 0.9f;
    std::snprintf(m->label, sizeof m->label, "label%d", k);
    m->inner.weight = 10.0f + k;
    m->inner.offset = VuVec(0.0f, (f32)k, 1.0f);
}

// Tracks, each carrying up to four points in its extra data: the points'
// class has no object list of its own (they are written inside their
// track), as a spline carries its knots.
struct Point {
    VuVec at;
    bool inUse;
};

struct Track {
    char name[32];
    s32 count;
    Point* points[4];
    bool inUse;
};

class PointClass : public EditorObjectClass {
public:
    static constexpr int kMax = 64;
    s32 Count() override {
        s32 n = 0;
        for (const Point& p : points) n += p.inUse;
        return n;
    }
    void* Next(void* after) override {
        int i = after ? (int)(static_cast<Point*>(after) - points) + 1 : 0;
        for (; i < kMax; ++i)
            if (points[i].inUse) return &points[i];
        return nullptr;
    }
    Point* Take() {
        for (Point& p : points)
            if (!p.inUse) {
                p = Point{};
                p.inUse = true;
                ++created;
                return &p;
            }
        return nullptr;
    }
    Point points[kMax] = {};
    int created = 0;
};

class TrackClass : public EditorObjectClass {
public:
    static constexpr int kMax = 8;
    explicit TrackClass(PointClass* p) : pointClass(p) {}
    s32 Count() override {
        s32 n = 0;
        for (const Track& t : tracks) n += t.inUse;
        return n;
    }
    void* Next(void* after) override {
        int i = after ? (int)(static_cast<Track*>(after) - tracks) + 1 : 0;
        for (; i < kMax; ++i)
            if (tracks[i].inUse) return &tracks[i];
        return nullptr;
    }
    void* Create() override {
        for (Track& t : tracks)
            if (!t.inUse) {
                t = Track{};
                t.inUse = true;
                ++created;
                return &t;
            }
        return nullptr;
    }
    void SerialiseExtra(EditorStream* s, void* object) override {
        Track* t = static_cast<Track*>(object);
        if (!s->Reading()) {
            s32 n = t ? t->count : 0;
            s->Transfer(&n, 4, 1);
            for (s32 i = 0; t && i < n; ++i) EditorSerialiseObject(s, pointClass->entry, t->points[i]);
            return;
        }
        s32 n = 0;
        s->Transfer(&n, 4, 1);
        if (n < 0 || n > 4) {
            s->Fail("a track's point count is out of range");
            return;
        }
        for (s32 i = 0; i < n && !s->Failed(); ++i) {
            Point* p = t ? pointClass->Take() : nullptr;
            if (t && !p) {
                s->Fail("no point is free");
                return;
            }
            EditorSerialiseObject(s, pointClass->entry, p);
            if (p) t->points[t->count++] = p;
        }
    }
    Track* Add(const char* name, int points) {
        Track* t = static_cast<Track*>(Create());
        if (!t) return nullptr;
        std::snprintf(t->name, sizeof t->name, "%s", name);
        for (int i = 0; i < points && i < 4; ++i)
            if (Point* p = pointClass->Take()) {
                p->at = VuVec((f32)i, 2.0f * (f32)i, -1.0f);
                t->points[t->count++] = p;
            }
        return t;
    }
    PointClass* pointClass;
    Track tracks[kMax] = {};
    int created = 0;
};

inline const ClassEditorClassDesc* PointDesc(PointClass* object) {
    static const ClassEditorFieldDesc f[] = {
        {"at", EDITOR_TYPE_VUVEC, ClassEditorOffset(&Point::at), 0, FIELD_ROLE_POSITION, nullptr, nullptr},
    };
    static ClassEditorClassDesc d;
    d = ClassEditorClassDesc{"TrackPoint", CLASS_CARRIED, f, 1, object};
    return &d;
}

inline const ClassEditorClassDesc* TrackDesc(TrackClass* object) {
    static const ClassEditorFieldDesc f[] = {
        {"name", EDITOR_TYPE_STRING, ClassEditorOffset(&Track::name), 32, FIELD_ROLE_NAME, nullptr, nullptr},
    };
    static ClassEditorClassDesc d;
    d = ClassEditorClassDesc{"Track", 0, f, 1, object};
    return &d;
}

// A level editor's editor over a registry.
class RegistryEditor : public LevelEditorEditor {
public:
    explicit RegistryEditor(ClassEditorRegistry* r) : registry(r) {}
    int Init(EditorPool*) override { return 1; }
    const char* Name() const override { return "Class Editor"; }
    void Serialise(EditorStream* s) override {
        if (s->Reading()) ClassEditorReadLists(s, registry);
        else ClassEditorWriteLists(s, registry);
    }
    ClassEditorRegistry* registry;
};

// A registry with the markers registered, over its own memory.
struct Setup {
    std::vector<u8> memory = std::vector<u8>(256 * 1024);
    EditorMemArea area{memory.data(), memory.data() + memory.size()};
    ClassEditorRegistry registry{};
    MarkerClass markers;
    PointClass points;
    TrackClass tracks{&points};
    bool ready = false;
    Setup() {
        const ClassEditorClassDesc d = MarkerDesc(&markers);
        ready = ClassEditorRegistryInit(&registry, &area, kClassEditorLiveTypes, kClassEditorLiveClasses) &&
                ClassEditorRegisterBuiltInTypes(&registry) && ClassEditorRegisterClass(&registry, &d) >= 0 &&
                ClassEditorRegisterClass(&registry, PointDesc(&points)) >= 0 &&
                ClassEditorRegisterClass(&registry, TrackDesc(&tracks)) >= 0;
    }
    int Created() const { return markers.created + points.created + tracks.created; }
};

// The file's bytes written from a registry; empty when they did not fit.
inline std::vector<u8> Write(ClassEditorRegistry* r, const EditorListInfo& info) {
    RegistryEditor e(r);
    LevelEditorEditor* editors[] = {&e};
    std::vector<u8> bytes(256 * 1024);
    const u32 n = EditorListSaveBytes(bytes.data(), (u32)bytes.size(), &info, editors, 1);
    bytes.resize(n);
    return bytes;
}

// 1 read, 0 refused, -1 a broken promise.
inline int Read(Setup* s, const u8* data, size_t size, EditorListInfo* info) {
    RegistryEditor e(&s->registry);
    LevelEditorEditor* editors[] = {&e};
    static std::vector<u8> scratch(256 * 1024), lasting(16 * 1024);
    EditorMemArea keep{lasting.data(), lasting.data() + lasting.size()};
    return EditorListLoadBytes("editors.lst", data, (u32)size, info, editors, 1, scratch.data(), (u32)scratch.size(),
                               &keep);
}

inline int Run(const u8* data, size_t size) {
    Setup first;
    if (!first.ready) return -1;
    EditorListInfo info{0, 1.0f, 1};
    const int ok = Read(&first, data, size, &info);
    if (!ok) return first.Created() == 0 ? 0 : -1;
    // What was read writes again and reads back, and the file settles. A
    // pass changes the file only by dropping objects: one whose flags word
    // was read as binding by name gives its fields to an earlier object of
    // that name, or finds none in a fresh registry; one read as marked is
    // not loaded in the normal mode. So at most one pass more than there
    // are objects.
    std::vector<u8> again = Write(&first.registry, info);
    for (int pass = 0;; ++pass) {
        if (again.empty() || pass > first.markers.created + first.tracks.created + 1) return -1;
        Setup next;
        EditorListInfo nextInfo{0, 1.0f, 1};
        if (!Read(&next, again.data(), again.size(), &nextInfo)) return -1;
        std::vector<u8> written = Write(&next.registry, nextInfo);
        if (written == again) break;
        again = std::move(written);
    }
    return 1;
}

}  // namespace editorlistfuzz
