#pragma once
// The level map under the radar: square tiles streamed from the level's
// "map" folder, the 2 by 2 around the player kept in a cache of four, each
// missing one asked for on the background worker one at a time, drawn
// turned with the camera into the radar's circle.
//
// Tiles: x index i and z index k (-500 to 499) make the id
// (i + 500) x 1000 + (k + 500); a point's indexes are its truncated quotients
// by the tile extents, one lower where negative. The tile file is the base
// name "<data folder>/map/Map_" then "p" or "m" and the absolute x index in
// three digits, then the same for z.
//
// Threads: Map::LoadTile runs on the worker while the main thread selects
// and draws; an entry's tile id is written at the start of a load and its
// material at the end (both atomic), so the main thread sees a cached tile
// without a material (not ready) until the load completes. The material is
// made on the main thread, which the load waits for.
#include <atomic>

#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

// Where the radar draws its map: its box on the 640 x 224 screen and the
// radar's alpha.
struct HudRadarBox {
    f32 left, top, width, height;
    f32 alpha;
};

constexpr s32 kMapNoTile = 0x7fffffff;
constexpr int kMapTiles = 4;
constexpr int kMapMaterialPool = 5;
constexpr f32 kMapDefaultBufferKb = 40.0f;
constexpr f32 kMapTileExtent = 768.0f;  // the HUD's tiles, world units a side
constexpr int kMapBaseNameMax = 128;

struct MapTileEntry {
    std::atomic<s32> id{kMapNoTile};
    s32 x = 0, z = 0;
    s32 wait = 0;
    s32 inUse = 0;
    s32 texture = 0;
    std::atomic<VxMaterial*> material{nullptr};
    u8* bufferStart = nullptr;
    u8* bufferCursor = nullptr;
    u8* bufferEnd = nullptr;
    s32 poolRecord = -1;
};

typedef void (*MapLoadFunc)(s32 tileId, MapTileEntry* entry);

struct HudMap {
    f32 matrix[16];
    f32 octagon[8][2];
    MapLoadFunc load;
    MapLoadFunc directLoad;
    f32 centreX, centreZ;
    f32 heading;  // degrees
    f32 radius, left, top, aspect;
    f32 zoom;
    f32 extentX, extentZ;
    f32 bufferKb;
    s32 readyCount;
    s32 ids[kMapTiles];
    VxMaterial* materials[kMapTiles];
    s32 quadrant;
    f32 fractionX, fractionZ;
    s32 loadDelay;
    s32 initialised;
};
extern HudMap g_hudMap;

class Map {
public:
    static void Init(u8** cursor, const char* dataPath, const char* part1, const char* part2, MapLoadFunc load,
                     s32 materialMode);
    static void InitTiles(const char* baseName, u8** cursor);
    static void SetPosition(f32 x, f32 z, s32 heading);
    static void Update(u8 force);
    static void SelectTiles(u8 force);
    static bool IsReady();
    static void Draw(const f32* matrix, f32 radius, f32 left, f32 top, f32 aspect, f32 zoom, f32 alpha);
    static void Release();
    static void ReleaseTiles();
    static void LoadTile(s32 tileId, MapTileEntry* entry);
};

s32 MapTileId(s32 xIndex, s32 zIndex);
// The index of a coordinate along an extent and the fraction inside it.
s32 MapTileIndex(f32 v, f32 extent, f32* fraction);
// The tile file's name from the base name (at most size bytes).
void MapTileName(char* out, int size, const char* baseName, s32 tileId);
MapTileEntry* MapCacheEntry(int i);
const char* MapBaseName();

// The HUD's tile request: one background job at a time; while one is in
// flight further requests do nothing.
void HudMapRequestTile(s32 tileId, MapTileEntry* entry);
bool HudMapTileJobBusy();
// The HUD's set-up at level load (the level's memory cursor and data
// folder) and release at level exit.
void HudMapLevelLoad(u8** cursor, const char* dataPath);
void HudMapLevelExit();

// An unlit, alpha-blended 2D overlay drawn last among its kind, with the
// texture: the map's tiles and the chapter's picture.
void HudOverlayFlags(VxMaterial* material, s32 texture);
