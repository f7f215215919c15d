// The radar's level map (see hudmap.h).
#include "game/hud/windows/hudmap.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdrawprim.h"

// Keeps the 2 by 2 block of map tiles around a centre point in a four-entry cache and draws it,
// turned, about the middle of a round window. SetPosition stores the centre, Update picks the four
// tile ids and asks for missing ones, and Draw uses the materials the last Update collected. In
// the HUD's set-up a request becomes a background job, which loads the texture and has the main
// thread make the material. Init must come first, because it carves the tile buffers out of the
// caller's memory cursor.
HudMap g_hudMap = {};

namespace {

MapTileEntry g_cache[kMapTiles];
char* g_baseName = nullptr;
s32 g_materialMode = 0;
u8 g_readyLatch = 0;
// 1 from a request until its job ends or is refused; HudMapRequestTile drops requests meanwhile.
std::atomic<int> g_tileJob{0};
// The entry a job is loading: the selection leaves it alone until it ends.
std::atomic<MapTileEntry*> g_loading{nullptr};

// Memory for a material built in place. Such a material is given back by clearing inUse, not
// through VxMaterialRelease.
struct PoolRecord {
    alignas(16) u8 arena[1024];
    u8 inUse;
    VxMaterial* material;
};
PoolRecord g_pool[kMapMaterialPool];

u8* Align16(u8* p) { return reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(p) + 15) & ~(uintptr_t)15); }


// Reads e->texture, so the texture must be stored first. Mode 1 allocates a dynamic material;
// other modes take the first free pool record that yields one. Only a pooled material sets
// poolRecord, which tells FreeTile how to give it back.
VxMaterial* MakeMaterial(MapTileEntry* e) {
    VxMaterial* m = nullptr;
    if (g_materialMode == 1) {
        m = VxMaterialAllocDynamic(1);
    } else {
        for (int i = 0; i < kMapMaterialPool && !m; ++i)
            if (!g_pool[i].inUse) {
                u8* cursor = g_pool[i].arena;
                m = VxMaterialCreateInArena(&cursor, g_pool[i].arena + sizeof g_pool[i].arena);
                if (m) {
                    g_pool[i].inUse = 1;
                    g_pool[i].material = m;
                    e->poolRecord = i;
                }
            }
        if (!m) m = VxMaterialAlloc(1);  // every record in use
    }
    if (m) HudOverlayFlags(m, e->texture);
    return m;
}

// Works on an empty entry too. The material goes before the texture it refers to, and both fields
// are cleared so that a second call does nothing. The caller resets the tile id.
void FreeTile(MapTileEntry* e) {
    VxMaterial* m = e->material.exchange(nullptr);
    if (m) {
        if (e->poolRecord >= 0) {
            g_pool[e->poolRecord].inUse = 0;
            g_pool[e->poolRecord].material = nullptr;
        } else {
            VxMaterialRelease(m);
        }
    }
    e->poolRecord = -1;
    if (e->texture) VxTexRelease((VxTexId)e->texture);
    e->texture = 0;
}

}  // namespace

void HudOverlayFlags(VxMaterial* m, s32 texture) {
    m->texture = (s16)texture;
    m->alpha = 1.0f;
    m->renderFlags = (m->renderFlags | 0x1u | 0x10u | 0x2000u) & ~(0x300u | 0xC00u | 0x8000u);
    m->sort = 0x7fff;
    VxMaterialSetAttrWord(&m->attributes, VX_ATTR_LAYER0_COLOUR, 0xFFFFFFFFu);
    VxMaterialUpdate(m);
}

// The offset of 500 keeps both parts non-negative, so / 1000 and % 1000 recover them: (0, -1)
// gives 500499. A step of one tile in x is 1000, in z it is 1.
s32 MapTileId(s32 i, s32 k) { return (i + 500) * 1000 + (k + 500); }

// Rounds down, not towards zero, so the fraction runs the same way on both sides of the origin: v
// = -192 with extent 768 gives q = -0.25, index -1 and fraction 0.75. A zero extent or a NaN
// coordinate gives index 0 and fraction 0.
s32 MapTileIndex(f32 v, f32 extent, f32* fraction) {
    if (!(extent != 0.0f) || !(v == v)) {
        *fraction = 0.0f;
        return 0;
    }
    const f32 q = v / extent;
    s32 i = (s32)q;
    if (q < 0.0f && (f32)i != q) --i;
    if (i < -500) i = -500;
    if (i > 499) i = 499;
    f32 f = q - (f32)i;
    if (f < 0.0f) f = 0.0f;
    // Past the last index the fraction would reach 1 or more; it is held just below 1.
    if (f >= 1.0f) f = 0.9999999f;
    *fraction = f;
    return i;
}

// Undoes MapTileId: 500499 becomes index 0 and -1, so the name ends in "p000m001".
void MapTileName(char* out, int size, const char* base, s32 id) {
    const s32 i = id / 1000 - 500, k = id % 1000 - 500;
    std::snprintf(out, (size_t)size, "%s%s%03d%s%03d", base ? base : "", i >= 0 ? "p" : "m", i < 0 ? -i : i,
                  k >= 0 ? "p" : "m", k < 0 ? -k : k);
}

MapTileEntry* MapCacheEntry(int i) { return i >= 0 && i < kMapTiles ? &g_cache[i] : nullptr; }
const char* MapBaseName() { return g_baseName ? g_baseName : ""; }

void Map::Init(u8** cursor, const char* dataPath, const char* part1, const char* part2, MapLoadFunc load,
               s32 mode) {
    HudMap& m = g_hudMap;
    // Must precede the reset below, which clears the initialised flag that ReleaseTiles tests.
    ReleaseTiles();
    m = HudMap{};
    m.zoom = 1.0f;
    m.extentX = 73.2f;
    m.extentZ = -73.2f;
    m.load = load;
    m.directLoad = &Map::LoadTile;
    g_materialMode = mode;
    g_readyLatch = 0;
    // Without memory the map stays uninitialised, so Draw and an unforced Update do nothing.
    if (!cursor || !*cursor) return;
    g_baseName = reinterpret_cast<char*>(*cursor);
    // The name is written straight into the level's memory, and the cursor then moves past its
    // terminator to the next 16-byte boundary.
    std::snprintf(g_baseName, kMapBaseNameMax, "%s/map/%s_%s", dataPath ? dataPath : "", part1 ? part1 : "",
                  part2 ? part2 : "");
    *cursor = Align16(*cursor + std::strlen(g_baseName) + 1);
    InitTiles(g_baseName, cursor);
}

void Map::InitTiles(const char*, u8** cursor) {
    HudMap& m = g_hudMap;
    if (!(m.bufferKb > 0.0f)) m.bufferKb = kMapDefaultBufferKb;
    // At the default 40 KB each entry gets 40960 bytes, 163840 for the four.
    const u32 bytes = (u32)(m.bufferKb * 1024.0f);
    for (MapTileEntry& e : g_cache) {
        e.id = kMapNoTile;
        e.x = e.z = 0;
        // Two selections count this down, so an empty entry first asks for its tile on the third.
        e.wait = 2;
        e.inUse = 0;
        e.texture = 0;
        e.material = nullptr;
        e.poolRecord = -1;
        e.bufferStart = Align16(*cursor);
        e.bufferEnd = Align16(e.bufferStart + bytes);
        e.bufferCursor = e.bufferStart;
        *cursor = e.bufferEnd;
    }
    m.initialised = 1;
}

void Map::SetPosition(f32 x, f32 z, s32 heading) {
    g_hudMap.centreX = x;
    g_hudMap.centreZ = z;
    // A full turn is 65536 units: 16384 is 90 degrees, stored as 270 after the half turn is added.
    g_hudMap.heading = (f32)heading / 65536.0f * 360.0f + 180.0f;
}

void Map::Update(u8 force) {
    if (g_hudMap.initialised || force) SelectTiles(force);
}

void Map::SelectTiles(u8 force) {
    HudMap& m = g_hudMap;
    f32 fx, fz;
    const s32 i = MapTileIndex(m.centreX, m.extentX, &fx), k = MapTileIndex(m.centreZ, m.extentZ, &fz);
    m.fractionX = fx;
    m.fractionZ = fz;
    // The half of the tile the centre lies in, per axis, chooses the neighbours: fractions 0.7 and
    // 0.2 give quadrant 2, so the tiles at x + 1 and z - 1 and the one diagonal to them.
    m.quadrant = 1 + (fx >= 0.5f ? 1 : 0) + 2 * (fz >= 0.5f ? 1 : 0);
    const s32 c = MapTileId(i, k);
    // The order within each row must match kOffsets in Draw, which places materials 1 to 3 by the
    // same positions.
    static const s32 kNeighbours[4][3] = {{-1000, -1001, -1}, {-1, 999, 1000}, {1, -999, -1000}, {1000, 1001, 1}};
    m.ids[0] = c;
    for (int n = 0; n < 3; ++n) m.ids[n + 1] = c + kNeighbours[m.quadrant - 1][n];
    MapTileEntry* loading = g_loading.load();
    for (MapTileEntry& e : g_cache) {
        // An entry still being loaded counts as used even when its tile has left the block,
        // because the worker is writing to it.
        e.inUse = &e == loading ? 1 : 0;
        for (s32 id : m.ids)
            if (e.id.load() == id) e.inUse = 1;
    }
    m.readyCount = 0;
    for (int t = 0; t < kMapTiles; ++t) {
        const s32 id = m.ids[t];
        MapTileEntry* cached = nullptr;
        for (MapTileEntry& e : g_cache)
            if (e.id.load() == id) cached = &e;
        // A cached tile without a material is still loading or failed to load; either way it is
        // not asked for again.
        if (cached) {
            m.materials[t] = cached->material.load();
            if (m.materials[t]) ++m.readyCount;
            continue;
        }
        m.materials[t] = nullptr;
        if (id == kMapNoTile) continue;
        MapTileEntry* freeEntry = nullptr;
        for (MapTileEntry& e : g_cache)
            if (!e.inUse) {
                freeEntry = &e;
                break;
            }
        if (!freeEntry) continue;
        // Claimed at once so that the next missing tile in this pass takes another entry.
        freeEntry->inUse = 1;
        if (freeEntry->id.load() != kMapNoTile) {
            // The farthest tile goes first; the new one loads after the delay.
            FreeTile(freeEntry);
            freeEntry->id = kMapNoTile;
            freeEntry->wait = m.loadDelay;
        } else if (freeEntry->wait > 0) {
            --freeEntry->wait;
        } else {
            // A forced update loads directly in this call; otherwise the load function given to
            // Init decides when.
            MapLoadFunc f = force ? m.directLoad : m.load;
            if (f) f(id, freeEntry);
        }
    }
}

// Latches once all four materials were present together, so later tile changes do not make the map
// unready; Init clears the latch.
bool Map::IsReady() {
    if (g_readyLatch) return true;
    for (VxMaterial* mat : g_hudMap.materials)
        if (!mat) return false;
    g_readyLatch = 1;
    return true;
}

void Map::LoadTile(s32 id, MapTileEntry* e) {
    if (!e) return;
    // Stored before the slow load so that SelectTiles finds the tile and does not request it
    // twice.
    e->id = id;
    e->x = id / 1000 - 500;
    e->z = id % 1000 - 500;
    char name[kMapBaseNameMax + 16];
    MapTileName(name, (int)sizeof name, MapBaseName(), id);
    // Each load starts the entry's buffer afresh, over the previous tile's data.
    e->bufferCursor = e->bufferStart;
    u8* cursor = e->bufferCursor;
    const VxTexId tex = e->bufferStart ? VxTexLoad(name, &cursor, e->bufferEnd) : VX_TEX_NONE;
    if (tex <= 0) return;  // a missing tile stays missing
    e->bufferCursor = cursor;
    e->texture = tex;
    VxMaterial* made = nullptr;
    // The lambda writes to a local by reference, which relies on this call returning only after it
    // has run.
    VxBGOnMainThread([&] { made = MakeMaterial(e); });
    e->material = made;
}

void Map::Draw(const f32* matrix, f32 r, f32 left, f32 top, f32 aspect, f32 zoom, f32 alpha) {
    HudMap& m = g_hudMap;
    // Returns before the push, so the push and pop below stay paired.
    if (!m.initialised) return;
    // The 640 x 224 screen, whatever mode the caller (the GUI) draws in.
    VxRndrPush2DCoordMode(0);
    m.radius = r;
    m.left = left;
    m.top = top;
    m.aspect = aspect;
    m.zoom = zoom;
    if (matrix) std::memcpy(m.matrix, matrix, sizeof m.matrix);
    for (int j = 0; j < 8; ++j) {
        const f32 a = 0.78539816f * (f32)j;
        m.octagon[j][0] = r + r * std::sin(a);
        m.octagon[j][1] = r - r * std::cos(a);
    }
    // A tile's side on screen: at zoom 1 it equals the circle's diameter. The circle then reaches
    // at most half a tile from the centre, which the chosen 2 by 2 block covers.
    const f32 d = 2.0f * r * zoom;
    static const f32 kOffsets[4][3][2] = {{{-1, 0}, {-1, -1}, {0, -1}},
                                          {{0, -1}, {1, -1}, {1, 0}},
                                          {{0, 1}, {-1, 1}, {-1, 0}},
                                          {{1, 0}, {1, 1}, {0, 1}}};
    // Puts the centre point in the middle of the window: with r = 50, d = 100 and fraction 0.25
    // the tile starts at 25, and 25 + 0.25 x 100 is 50.
    const f32 cx = r - d * m.fractionX, cz = r - d * m.fractionZ;
    const f32 h = m.heading * 0.01745329f, cs = std::cos(h), sn = std::sin(h);
    int a = (int)(alpha * 128.0f);
    // Full alpha is 128, not 255.
    a = a < 0 ? 0 : (a > 128 ? 128 : a);
    const u32 colour = 0x808080u | ((u32)a << 24);
    for (int t = 0; t < kMapTiles; ++t) {
        if (!m.materials[t]) continue;
        f32 x0 = cx, y0 = cz;
        if (t > 0 && m.quadrant >= 1 && m.quadrant <= 4) {
            x0 += kOffsets[m.quadrant - 1][t - 1][0] * d;
            y0 += kOffsets[m.quadrant - 1][t - 1][1] * d;
        }
        // The square whole: the radar's stencil clips it. Turned about the
        // window centre, shifted, y scaled by the aspect.
        const f32 corners[4][2] = {{x0, y0}, {x0 + d, y0}, {x0, y0 + d}, {x0 + d, y0 + d}};
        s32 points[8];
        f32 uvs[8];
        for (int c = 0; c < 4; ++c) {
            const f32 px = corners[c][0] - r, py = corners[c][1] - r;
            const f32 rx = r + px * cs - py * sn, ry = r + px * sn + py * cs;
            // Points are in sixteenths of a pixel: 100.5 becomes 1608. The aspect scales y only
            // after the turn, as scaling first would skew the map while it rotates.
            points[c * 2] = (s32)((rx + left) * 16.0f);
            points[c * 2 + 1] = (s32)((ry * aspect + top) * 16.0f);
            uvs[c * 2] = (corners[c][0] - x0) / d;
            uvs[c * 2 + 1] = (corners[c][1] - y0) / d;
        }
        VxRndrTriStrip2DFixed(points, uvs, 4, colour, m.materials[t]);
    }
    VxRndrPop2DCoordMode();
}

void Map::ReleaseTiles() {
    if (!g_hudMap.initialised) return;
    for (MapTileEntry& e : g_cache) {
        FreeTile(&e);
        e.id = kMapNoTile;
    }
    // Draw reads these copies, so they must not outlive the materials just freed.
    for (VxMaterial*& mat : g_hudMap.materials) mat = nullptr;
}

void Map::Release() {
    ReleaseTiles();
    // Cleared last, since ReleaseTiles returns early without it.
    g_hudMap.initialised = 0;
}

// ---- the HUD's tile jobs --------------------------------------------------------------

namespace {

// Clears g_loading before g_tileJob: in the other order a new request could set g_loading in
// between and have it wiped here.
void TileJob(VxBGJob* job) {
    const s32 id = VxBGArgInt(job, 0);
    const s32 slot = VxBGArgInt(job, 1);
    if (g_hudMap.initialised) Map::LoadTile(id, MapCacheEntry(slot));
    g_loading = nullptr;
    g_tileJob = 0;
}

}  // namespace

void HudMapRequestTile(s32 id, MapTileEntry* e) {
    if (!e || g_tileJob.load()) return;
    const int slot = (int)(e - g_cache);
    if (slot < 0 || slot >= kMapTiles) return;
    // Both words are set before queueing because the job may finish, and clear them, before
    // VxBGQueue returns.
    g_tileJob = 1;
    g_loading = e;
    // A refused job must not leave the word set, or no tile would load again.
    if (!VxBGQueue(TileJob, nullptr, VX_BG_INT, (int)id, VX_BG_INT, slot, VX_BG_END)) {
        g_loading = nullptr;
        g_tileJob = 0;
    }
}

bool HudMapTileJobBusy() { return g_tileJob.load() != 0; }

void HudMapLevelLoad(u8** cursor, const char* dataPath) {
    Map::Init(cursor, dataPath, "Map", "", HudMapRequestTile, 2);
    // Replaces the extents Init has just set, so it must follow it. The z extent is negative
    // because tile indexes fall as z grows: z = 960 gives q = -1.25, index -2.
    g_hudMap.extentX = kMapTileExtent;
    g_hudMap.extentZ = -kMapTileExtent;
}

// Waits before releasing because the job writes to the cache entry; on the worker thread it skips
// the wait, which would be for itself.
void HudMapLevelExit() {
    // A tile still loading finishes first (its material is made on this
    // thread while it waits); the worker runs one job at a time, so this
    // ends unless the worker is frozen, which the bound covers.
    for (int i = 0; i < 5000 && g_tileJob.load() && !VxBGIsWorkerThread(); ++i) VxBGWaitStep();
    Map::Release();
}
