// vxgraph: response graphs.
//
// A graph (VxGraph, 92 bytes, the file layout too) holds 2 to 8 control
// points with increasing x in 0..1 and a kind: 0 joins them with straight
// lines, 1 runs a Catmull-Rom curve through them (the ends extrapolated by a
// tenth of the end segment), 2 is a clamped B-spline of order 3. Scales,
// ranges and an offset map the game's x onto 0..1 and the result back.
//
// Sampling fills one shared table of 100 points (and a copy of the control
// points), both from VxMemAlloc, freed and allocated again on every
// VxGraphSample; the sample readers see the last sampling. This is one piece
// of module state: main thread only.
//
// Files: version 1 is the record followed by a 100-value lookup table,
// version 2 the record alone; bodies older than version 2 carry the 340-byte
// record of earlier tools, whose first 8 points are taken over. A decoded
// graph whose point count is impossible is refused, and every operation
// refuses a graph whose count lies outside 2..8.
//
// The two readers of version 1 are not the same: VxGraphRead takes a body
// below version 2 for the 340-byte form, while the files VxGraphSave writes
// (also version 1) are for VxGraphTableFromBuffer, which wants the table
// only. Neither guesses at the other's form; VxGraphFromBuffer takes graph-
// alone files (version 2 and later) only.
//
// Saves never write over a file in place: they go through the file layer's
// atomic writer, which replaces the old file only once every byte is out. Every read checks what it got against the form's size and count and
// fails with a warning, leaving its output alone.
#include "vx2api/vxmath/vxgraph.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

static VxVec* sSamples = nullptr;
static VxVec* sControl = nullptr;
static int sSampleCount = 0;

static int GraphUsable(const VxGraph* g) {
    return g && g->count >= 2 && g->count <= VX_GRAPH_MAX_POINTS;
}

void VxGraphInit(VxGraph* g) {
    if (!g) return;
    std::memset(g, 0, sizeof *g);
    g->kind = VX_GRAPH_CATMULL_ROM;
    g->count = 2;
    g->x[1] = 1.0f;
    g->y[1] = 1.0f;
    g->xScale = g->yScale = 1.0f;
    g->xRange = g->yRange = 10.0f;
}

int VxGraphDeletePoint(VxGraph* g, int i) {
    if (!GraphUsable(g) || i < 1 || i > g->count - 2) return 0;
    for (int k = i; k < g->count - 1; k++) {
        g->x[k] = g->x[k + 1];
        g->y[k] = g->y[k + 1];
    }
    g->count--;
    return 1;
}

static f32 PointCoord(const f32* c, int n, int i) {
    if (i >= 0 && i < n) return c[i];
    if (i == -1) return 2.0f * c[0] - c[1];
    if (i == n) return 2.0f * c[n - 1] - c[n - 2];
    return 0.0f;
}

f32 VxGraphPointX(const VxGraph* g, int i) { return GraphUsable(g) ? PointCoord(g->x, g->count, i) : 0.0f; }
f32 VxGraphPointY(const VxGraph* g, int i) { return GraphUsable(g) ? PointCoord(g->y, g->count, i) : 0.0f; }

void VxGraphFreeTables() {
    if (sSamples) VX_MEM_FREE(sSamples);
    if (sControl) VX_MEM_FREE(sControl);
    sSamples = sControl = nullptr;
    sSampleCount = 0;
}

// Catmull-Rom neighbours of segment i (between points i - 1 and i).
static void SegmentPoints(const VxVec* p, int m, int i, VxVec* a, VxVec* b, VxVec* c, VxVec* d) {
    *b = p[i - 1];
    *c = p[i];
    if (i >= 2) *a = p[i - 2];
    else *a = {p[0].x + (p[0].x - p[1].x) * 0.1f, p[0].y + (p[0].y - p[1].y) * 0.1f, 0.0f};
    if (i + 1 <= m) *d = p[i + 1];
    else *d = {p[m].x + (p[m].x - p[m - 1].x) * 0.1f, p[m].y + (p[m].y - p[m - 1].y) * 0.1f, 0.0f};
}

static f32 CatmullRom(f32 a, f32 b, f32 c, f32 d, f32 s) {
    return 0.5f * ((2.0f * a - 5.0f * b + 4.0f * c - d) * s * s + (3.0f * b - a - 3.0f * c + d) * s * s * s +
                   (c - a) * s + 2.0f * b);
}

static constexpr int kBSplineOrder = 3;

static f32 Knot(int j, int m) {
    const int k = kBSplineOrder;
    if (j < k) return 0.0f;
    if (j <= m) return (f32)(j - k + 1);
    return (f32)(m - k + 2);
}

static f32 BasisCoxDeBoor(int j, int k, f32 v, int m) {
    if (k == 1) return (Knot(j, m) <= v && v < Knot(j + 1, m)) ? 1.0f : 0.0f;
    f32 r = 0.0f;
    f32 d1 = Knot(j + k - 1, m) - Knot(j, m);
    if (d1 != 0.0f) r += (v - Knot(j, m)) / d1 * BasisCoxDeBoor(j, k - 1, v, m);
    f32 d2 = Knot(j + k, m) - Knot(j + 1, m);
    if (d2 != 0.0f) r += (Knot(j + k, m) - v) / d2 * BasisCoxDeBoor(j + 1, k - 1, v, m);
    return r;
}

static VxVec CurvePoint(int kind, const VxVec* p, int m, f32 t) {
    if (kind == VX_GRAPH_BSPLINE) {
        f32 v = t * (f32)(m - kBSplineOrder + 2);
        VxVec r = {0.0f, 0.0f, 0.0f};
        for (int j = 0; j <= m; j++) {
            f32 b = BasisCoxDeBoor(j, kBSplineOrder, v, m);
            r.x += b * p[j].x;
            r.y += b * p[j].y;
        }
        return r;
    }
    int i = m;
    for (int k = 1; k <= m; k++)
        if ((f32)k / (f32)m > t) {
            i = k;
            break;
        }
    f32 s = (f32)m * (t - (f32)(i - 1) / (f32)m);
    if (kind == VX_GRAPH_LINEAR)
        return {p[i - 1].x + (p[i].x - p[i - 1].x) * s, p[i - 1].y + (p[i].y - p[i - 1].y) * s, 0.0f};
    VxVec a, b, c, d;
    SegmentPoints(p, m, i, &a, &b, &c, &d);
    return {CatmullRom(a.x, b.x, c.x, d.x, s), CatmullRom(a.y, b.y, c.y, d.y, s), 0.0f};
}

int VxGraphSample(const VxGraph* g, int count) {
    if (!GraphUsable(g) || g->kind > VX_GRAPH_BSPLINE || count < 1) return 0;
    VxGraphFreeTables();
    sSamples = (VxVec*)VX_MEM_ALLOC(VX_GRAPH_SAMPLES * sizeof(VxVec));
    sControl = (VxVec*)VX_MEM_ALLOC(VX_GRAPH_MAX_POINTS * sizeof(VxVec));
    if (!sSamples || !sControl) {
        VxGraphFreeTables();
        return 0;
    }
    if (count > VX_GRAPH_SAMPLES) count = VX_GRAPH_SAMPLES;
    int n = g->count, m = n - 1;
    for (int i = 0; i < n; i++) sControl[i] = {g->x[i], g->y[i], 0.0f};
    f32 t = 0.0f, dt = count > 1 ? 1.0f / (f32)(count - 1) : 0.0f;
    for (int i = 0; i < count - 1; i++, t += dt) sSamples[i] = CurvePoint(g->kind, sControl, m, t);
    sSamples[count - 1] = sControl[m];
    sSampleCount = count;
    return 1;
}

int VxGraphSampleCount() { return sSampleCount; }

static int SampleIndex(f32 t) {
    f32 q = (f32)sSampleCount * t + 0.5f;
    if (!(q >= 1.0f)) return 0;  // negative and NaN read the first sample
    if (q >= (f32)sSampleCount) return sSampleCount - 1;
    return (int)q;
}

f32 VxGraphSampleX(f32 t) { return sSamples && sSampleCount > 0 ? sSamples[SampleIndex(t)].x : 0.0f; }
f32 VxGraphSampleY(f32 t) { return sSamples && sSampleCount > 0 ? sSamples[SampleIndex(t)].y : 0.0f; }

f32 vxgraphGetYatX(const VxGraph* g, f32 x, int iterations) {
    if (!GraphUsable(g)) return 0.0f;
    if (iterations < 1) iterations = 3;
    f32 v = x / (g->xRange * g->xScale) - g->xOffset;
    if (!(v > 0.0f)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    int n = g->count, m = n - 1, i = 0;
    for (int k = 1; k < n; k++)
        if (g->x[k] >= v) {
            i = k;
            break;
        }
    if (i == 0) return 0.0f;
    if (g->kind == VX_GRAPH_LINEAR) {
        f32 x0 = g->x[i - 1], x1 = g->x[i];
        if (x1 == x0) return g->y[i];
        return g->y[i - 1] + (g->y[i] - g->y[i - 1]) * (v - x0) / (x1 - x0);
    }
    if (g->kind != VX_GRAPH_CATMULL_ROM) return 0.0f;
    VxVec p[VX_GRAPH_MAX_POINTS];
    for (int k = 0; k < n; k++) p[k] = {g->x[k], g->y[k], 0.0f};
    VxVec a, b, c, d;
    SegmentPoints(p, m, i, &a, &b, &c, &d);
    // Halve toward the s whose x is v, remembering the last s below it.
    f32 s = 0.0f, step = 0.5f;
    f32 sLow = 0.0f, xLow = CatmullRom(a.x, b.x, c.x, d.x, 0.0f);
    for (int k = 0; k < iterations; k++) {
        f32 xs = CatmullRom(a.x, b.x, c.x, d.x, s);
        if (xs < v) {
            sLow = s, xLow = xs;
            s += step;
        } else {
            s -= step;
        }
        step *= 0.5f;
    }
    f32 xs = CatmullRom(a.x, b.x, c.x, d.x, s);
    f32 y = CatmullRom(a.y, b.y, c.y, d.y, s);
    if (xs != v && xLow != xs) y += (CatmullRom(a.y, b.y, c.y, d.y, sLow) - y) * (v - xs) / (xLow - xs);
    return y;
}

f32 VxGraphEval(const VxGraph* g, f32 x, int iterations) {
    if (!g) return 0.0f;
    return vxgraphGetYatX(g, x, iterations) * g->yRange * g->yScale;
}

void vxgraphGenerateLookupTable(const VxGraph* g, f32* out, int n) {
    if (!out || n < 1) return;
    if (!VxGraphSample(g, VX_GRAPH_SAMPLES)) {
        for (int i = 0; i < n; i++) out[i] = 0.0f;
        return;
    }
    const f32 kStep = 0.01010101f;
    int last = sSampleCount - 1;
    auto index = [last](f32 u) {
        int k = (int)(u * 100.0f + 0.5f);
        return k > last ? last : k;
    };
    f32 u = 0.0f;
    for (int i = 0; i < n; i++) {
        f32 target = n > 1 ? (f32)i / (f32)(n - 1) : 0.0f;
        while (index(u) < last && sSamples[index(u)].x < target) u += kStep;
        int hi = index(u), lo = hi > 0 ? hi - 1 : hi;
        f32 x0 = sSamples[lo].x, x1 = sSamples[hi].x;
        f32 f = x1 == x0 ? 0.0f : (target - x0) / (x1 - x0);
        f32 y = sSamples[lo].y + (sSamples[hi].y - sSamples[lo].y) * f;
        if (y > 1.0f) y = 1.0f;
        out[i] = y * g->yRange;
    }
}

// ---- file bodies ----

static void PutU32(u8* p, u32 v) {
    p[0] = (u8)v, p[1] = (u8)(v >> 8), p[2] = (u8)(v >> 16), p[3] = (u8)(v >> 24);
}
static u32 GetU32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
static void PutF32(u8* p, f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}
static f32 GetF32(const u8* p) {
    u32 v = GetU32(p);
    f32 f;
    std::memcpy(&f, &v, 4);
    return f;
}

static void PutRecord(u8* p, const VxGraph* g) {
    p[0] = g->kind;
    p[1] = (u8)g->count;
    p[2] = g->reserved[0], p[3] = g->reserved[1];
    for (int i = 0; i < VX_GRAPH_MAX_POINTS; i++) {
        PutF32(p + 4 + 4 * i, g->x[i]);
        PutF32(p + 36 + 4 * i, g->y[i]);
    }
    const f32 tail[6] = {g->xScale, g->yScale, g->xRange, g->yRange, g->xOffset, g->extra};
    for (int i = 0; i < 6; i++) PutF32(p + 68 + 4 * i, tail[i]);
}

u32 VxGraphEncode(const VxGraph* g, u8* out, u32 room) {
    if (!g || !out || room < 4 + VX_GRAPH_RECORD_SIZE) return 0;
    PutU32(out, VX_GRAPH_VERSION_RECORD);
    PutRecord(out + 4, g);
    return 4 + VX_GRAPH_RECORD_SIZE;
}

u32 VxGraphEncodeWithTable(const VxGraph* g, const f32* table, u8* out, u32 room) {
    const u32 size = 4 + VX_GRAPH_RECORD_SIZE + 4 * VX_GRAPH_TABLE_SIZE;
    if (!g || !table || !out || room < size) return 0;
    PutU32(out, VX_GRAPH_VERSION_TABLE);
    PutRecord(out + 4, g);
    for (int i = 0; i < VX_GRAPH_TABLE_SIZE; i++) PutF32(out + 4 + VX_GRAPH_RECORD_SIZE + 4 * i, table[i]);
    return size;
}

u32 VxGraphDecode(VxGraph* g, const u8* data, u32 size) {
    if (!g || !data || size < 4) {
        VX_WARNING("VxGraphDecode: no graph data");
        return 0;
    }
    u32 version = GetU32(data);
    // Offsets of the kind and count bytes, the x and y arrays and the six
    // trailing words in the two record forms.
    u32 recSize, kindAt, xAt, yAt, tailAt;
    if (version >= VX_GRAPH_VERSION_RECORD) {
        recSize = VX_GRAPH_RECORD_SIZE, kindAt = 0, xAt = 4, yAt = 36, tailAt = 68;
    } else {
        recSize = VX_GRAPH_OLD_RECORD_SIZE, kindAt = 56, xAt = 60, yAt = 188, tailAt = 316;
    }
    if (size - 4 < recSize) {
        VX_WARNING("VxGraphDecode: %u bytes hold no version %u graph", size, version);
        return 0;
    }
    const u8* r = data + 4;
    s8 count = (s8)r[kindAt + 1];
    int most = version >= VX_GRAPH_VERSION_RECORD ? VX_GRAPH_MAX_POINTS : VX_GRAPH_OLD_MAX_POINTS;
    if (count < 2 || count > most) {
        VX_WARNING("VxGraphDecode: point count %d out of range", count);
        return 0;
    }
    VxGraph out;
    std::memset(&out, 0, sizeof out);
    out.kind = r[kindAt];
    out.count = count > VX_GRAPH_MAX_POINTS ? (s8)VX_GRAPH_MAX_POINTS : count;
    if (version >= VX_GRAPH_VERSION_RECORD) out.reserved[0] = r[2], out.reserved[1] = r[3];
    for (int i = 0; i < VX_GRAPH_MAX_POINTS; i++) {
        out.x[i] = GetF32(r + xAt + 4 * i);
        out.y[i] = GetF32(r + yAt + 4 * i);
    }
    f32* tail[6] = {&out.xScale, &out.yScale, &out.xRange, &out.yRange, &out.xOffset, &out.extra};
    for (int i = 0; i < 6; i++) *tail[i] = GetF32(r + tailAt + 4 * i);
    *g = out;
    return 4 + recSize;
}

u32 VxGraphDecodeTable(f32* table, const u8* data, u32 size) {
    const u32 need = 4 + VX_GRAPH_RECORD_SIZE + 4 * VX_GRAPH_TABLE_SIZE;
    if (!table || !data || size < need || GetU32(data) != VX_GRAPH_VERSION_TABLE) {
        VX_WARNING("VxGraphDecodeTable: no graph table in %u bytes", size);
        return 0;
    }
    for (int i = 0; i < VX_GRAPH_TABLE_SIZE; i++) table[i] = GetF32(data + 4 + VX_GRAPH_RECORD_SIZE + 4 * i);
    return need;
}

// ---- files ----

static constexpr u32 kTableFileSize = 4 + VX_GRAPH_RECORD_SIZE + 4 * VX_GRAPH_TABLE_SIZE;
static constexpr u32 kOldFileSize = 4 + VX_GRAPH_OLD_RECORD_SIZE;

static int SaveBytes(const char* who, const char* name, const u8* data, u32 size) {
    VxFileHandle h = VxFileBeginAtomic(name);
    if (!h) {
        VX_WARNING("%s: cannot create %s", who, name);
        return 0;
    }
    int put = VxFileWrite(h, data, (int)size);
    if (put != (int)size) {
        VxFileClose(h);
        VX_WARNING("%s: writing %s failed after %d of %u bytes; it is left as it was", who, name, put, size);
        return 0;
    }
    if (!VxFileCommit(h)) {
        VX_WARNING("%s: cannot replace %s", who, name);
        return 0;
    }
    return 1;
}

int VxGraphSave(const VxGraph* g, const char* name) {
    if (!g || !name) {
        VX_WARNING("VxGraphSave: no graph or no name");
        return 0;
    }
    f32 table[VX_GRAPH_TABLE_SIZE];
    vxgraphGenerateLookupTable(g, table, VX_GRAPH_TABLE_SIZE);
    u8 bytes[kTableFileSize];
    u32 size = VxGraphEncodeWithTable(g, table, bytes, sizeof bytes);
    return SaveBytes("VxGraphSave", name, bytes, size);
}

int VxGraphSaveRecord(const VxGraph* g, const char* name) {
    if (!g || !name) {
        VX_WARNING("VxGraphSaveRecord: no graph or no name");
        return 0;
    }
    u8 bytes[4 + VX_GRAPH_RECORD_SIZE];
    u32 size = VxGraphEncode(g, bytes, sizeof bytes);
    return SaveBytes("VxGraphSaveRecord", name, bytes, size);
}

int VxGraphWrite(const VxGraph* g, VxFileHandle handle) {
    if (!g || !handle) {
        VX_WARNING("VxGraphWrite: no graph or no file");
        return 0;
    }
    u8 bytes[4 + VX_GRAPH_RECORD_SIZE];
    u32 size = VxGraphEncode(g, bytes, sizeof bytes);
    int put = VxFileWrite(handle, bytes, (int)size);
    if (put != (int)size) {
        VX_WARNING("VxGraphWrite: %d of %u bytes written", put, size);
        return 0;
    }
    return 1;
}

int VxGraphRead(VxGraph* g, VxFileHandle handle) {
    if (!g || !handle) return 0;
    u8 bytes[kOldFileSize];
    if (VxFileRead(handle, bytes, 4) != 4) {
        VX_WARNING("VxGraphRead: no version word");
        return 0;
    }
    int body = GetU32(bytes) >= VX_GRAPH_VERSION_RECORD ? (int)VX_GRAPH_RECORD_SIZE : (int)VX_GRAPH_OLD_RECORD_SIZE;
    int got = VxFileRead(handle, bytes + 4, body);
    if (got != body) {
        VX_WARNING("VxGraphRead: file ends inside a version %u graph", GetU32(bytes));
        return 0;
    }
    return VxGraphDecode(g, bytes, 4 + (u32)body) != 0;
}

// Loads name at the cursor; the bytes loaded, or 0 with a warning.
static int LoadAtCursor(const char* who, const char* name, u8** cursor, u8** end) {
    if (!name || !cursor || !*cursor || !end || !*end || *end < *cursor) {
        VX_WARNING("%s: no name or no memory", who);
        return 0;
    }
    s64 room = *end - *cursor;
    if (room > 0x7FFFFFFF) room = 0x7FFFFFFF;
    int n = VxFileLoadBuffer(name, *cursor, (int)room);
    if (n <= 0) VX_WARNING("%s: cannot load %s (file error %d)", who, name, VxFileGetError());
    return n;
}

VxGraph* VxGraphFromBuffer(const char* name, u8** cursor, u8** end) {
    int n = LoadAtCursor("VxGraphFromBuffer", name, cursor, end);
    if (n <= 0) return nullptr;
    u8* at = *cursor;
    if (n < 4 || GetU32(at) < VX_GRAPH_VERSION_RECORD) {
        VX_WARNING("VxGraphFromBuffer: %s holds no graph-alone record", name);
        return nullptr;
    }
    VxGraph g;
    if (!VxGraphDecode(&g, at, (u32)n)) return nullptr;
    std::memcpy(at, &g, sizeof g);
    *cursor = at + VX_GRAPH_RECORD_SIZE;
    return reinterpret_cast<VxGraph*>(at);
}

f32* VxGraphTableFromBuffer(const char* name, u8** cursor, u8** end) {
    int n = LoadAtCursor("VxGraphTableFromBuffer", name, cursor, end);
    if (n <= 0) return nullptr;
    u8* at = *cursor;
    f32 table[VX_GRAPH_TABLE_SIZE];
    if (!VxGraphDecodeTable(table, at, (u32)n)) return nullptr;
    std::memcpy(at, table, sizeof table);
    *cursor = at + sizeof table;
    return reinterpret_cast<f32*>(at);
}
