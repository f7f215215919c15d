// Grass clumps (see grass.h): placement, ground and the file over the table.
#include "game/editors/grass.h"

#include <cmath>
#include <cstring>

#include "game/editors/grassgroups.h"
#include "game/editors/placementobjects.h"
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// The one table of clumps, sets and selection that the functions below share, reached through
// Grass(), which prepares it on first use. Loading puts a file's clumps into free places under one
// set, building a set turns them into transforms and then into groups to show, and saving writes
// the clumps of all sets back into one file.
GrassState g_grass;
// Backs GrassState::transforms, which is a raw pointer into it, so it must not be resized after
// GrassInit. The same holds for g_ground. A clump owns the range first .. first + count - 1 in
// both.
std::vector<VuMtx> g_transforms;
std::vector<GrassGround> g_ground;
bool g_ready = false;

constexpr f32 kProbeDepth = 5.0f;
// With a draw from 0 to 1 the legacy formula peaks at the centre at 0.75 * 0.75 + 1.2 = 1.7625,
// and this factor brings that peak down to the clump's maximumSize.
constexpr f32 kLegacyScale = 0.5673759f;  // the float nearest 1 / 1.7625

// A count of zero is what marks a clump as free. The object and the slot need -1 because 0 is a
// valid index for both.
GrassClump FreeClump() {
    GrassClump c{};
    c.object = -1;
    c.individualSlot = -1;
    return c;
}

// Copies only the plain fields. The set, object, slot and first instance depend on the table as it
// stands, so GrassFileLoad works them out.
GrassClump FromFile(const GrassFileClump& f) {
    GrassClump c = FreeClump();
    c.count = f.count;
    std::memcpy(c.centre, f.centre, sizeof c.centre);
    c.size = f.size;
    c.wind = f.wind;
    c.collide = f.collide;
    c.bendHeight = f.bendHeight;
    c.area = f.area;
    c.distribution = f.distribution;
    c.mode = f.mode;
    c.seed = f.seed;
    c.minimumSize = f.minimumSize;
    c.maximumSize = f.maximumSize;
    c.tiltA = f.tiltA;
    c.tiltB = f.tiltB;
    c.fadeStart = f.fadeStart;
    c.fadeEnd = f.fadeEnd;
    c.terraining = f.terraining;
    c.tilting = f.tilting;
    c.terrainOffset = f.terrainOffset;
    return c;
}

VxAngle RandomAngle(u32* seed) { return (VxAngle)(VxRandSeed(seed) & 0xFFFF); }

}  // namespace

GrassState* Grass() {
    if (!g_ready) GrassInit();
    return &g_grass;
}

// The arrays are allocated once and keep their size; a later call only clears the table. They must
// exist before GrassClear takes their addresses.
void GrassInit() {
    if (g_transforms.empty()) {
        g_transforms.assign(GRASS_INSTANCES_MAX, VxMtxIdentity);
        g_ground.assign(GRASS_INSTANCES_MAX, GrassGround{});
    }
    g_ready = true;
    GrassClear();
}

// The individual entries and the old transforms and ground stay in memory; they are out of use
// because no clump refers to them, and a load overwrites the entries it takes.
void GrassClear() {
    for (GrassClump& c : g_grass.clumps) c = FreeClump();
    std::memset(g_grass.slotUsed, 0, sizeof g_grass.slotUsed);
    for (GrassSet& s : g_grass.sets) s = GrassSet{};
    g_grass.transforms = g_transforms.data();
    g_grass.ground = g_ground.data();
    g_grass.groundCursor = 0;
    g_grass.instancesInUse = 0;
    g_grass.selected = -1;
    GrassGroupsReset(0);
    GrassGroupsReset(1);
}

GrassGround GrassGroundProbe(const VxVec* position) {
    GrassGround g{0.0f, COLLISION_NO_HEIGHT, 0.0f};
    if (!position) return g;
    g.height = CollisionProbeHeight(VuVec(position->x, position->y, position->z), 0, kProbeDepth, 0);
    // The normal takes no position: it belongs to the probe just made, so no other probe may come
    // between the two calls.
    const VuVec& n = CollisionProbeNormal();
    g.tiltX = (f32)VxAngAtan2(n.z, n.y);
    // Measured against the length of the normal's y-z part, so the tilt about X does not count
    // twice. Level ground, normal (0, 1, 0), gives zero for both tilts.
    g.tiltZ = -(f32)VxAngAtan2(n.x, std::sqrt(n.z * n.z + n.y * n.y));
    return g;
}

// Works out the transform of each instance of a set's clumps. With ground set, terraining clumps
// are probed afresh; with 0 the ground already in the table is used, as for files that bring their
// own.
void GrassBuildClumps(int set, int ground) {
    GrassState& s = *Grass();
    for (GrassClump& c : s.clumps) {
        if (c.count <= 0 || c.set != set) continue;
        const int n = c.count;
        if (c.first < 0 || c.first + n > GRASS_INSTANCES_MAX) continue;
        // Each clump restarts from its own seed, so a rebuild gives the same grass. The draws run
        // in a fixed order, area, then size, then turn; one more or one fewer shifts everything
        // after it.
        u32 seed = (u32)c.seed;
        const bool individual = c.mode == GRASS_MODE_INDIVIDUAL;
        if (individual && (c.individualSlot < 0 || c.individualSlot >= GRASS_INDIVIDUAL_SLOTS)) continue;
        const int g = (int)std::sqrt((f32)n);
        // Rounded up so that all instances find a place: 10 instances give g = 3 and (3 + 10 - 1)
        // / 3 = 4 columns, with the last row only partly filled.
        const int columns = g > 0 ? (g + n - 1) / g : 1;
        for (int i = 0; i < n; ++i) {
            VxVec offset{0.0f, 0.0f, 0.0f};
            f32 d = 0.0f;
            const GrassIndividual* entry = individual && i < GRASS_PER_SLOT ? &s.individual[c.individualSlot][i] : nullptr;
            if (individual) {
                if (entry) offset = {entry->x, entry->y, entry->z};
            } else {
                switch (c.area) {
                case GRASS_AREA_LEGACY:
                case GRASS_AREA_CIRCLE: {
                    const VxAngle a = RandomAngle(&seed);
                    const f32 r = VxRandFloatSeed(&seed) * c.size;
                    offset = {r * VxAngSin(a), 0.0f, r * VxAngCos(a)};
                    d = std::sqrt(offset.x * offset.x + offset.z * offset.z);
                    // The distance d is taken before this stretch, so sizes follow the unstretched
                    // layout. An offset at d = 2 is multiplied by 3.5 and lands 7 from the centre,
                    // well outside the clump's size.
                    if (c.area == GRASS_AREA_LEGACY) {
                        offset.x *= d + 1.5f;
                        offset.z *= d + 1.5f;
                    }
                    break;
                }
                case GRASS_AREA_SQUARE:
                    offset.x = (2.0f * VxRandFloatSeed(&seed) - 1.0f) * c.size;
                    offset.z = (2.0f * VxRandFloatSeed(&seed) - 1.0f) * c.size;
                    d = std::sqrt(offset.x * offset.x + offset.z * offset.z);
                    break;
                case GRASS_AREA_GRID: {
                    // A single row or column has no spacing to divide.
                    const int row = i / columns, column = i % columns;
                    // Spreads the rows evenly from -size to +size: with g = 3 and size 6 they lie
                    // at -6, 0 and 6.
                    offset.x = g > 1 ? (f32)row * 2.0f * c.size / (f32)(g - 1) - c.size : 0.0f;
                    offset.z = columns > 1 ? (f32)column * 2.0f * c.size / (f32)(columns - 1) - c.size : 0.0f;
                    d = std::sqrt(offset.x * offset.x + offset.z * offset.z);
                    break;
                }
                default:
                    break;
                }
                // Tilts the layout as a whole about the centre, not the single blades. Turning
                // keeps lengths, so d still holds for the sizes below.
                VxVec turned, twice;
                VxVecRotateZ(&turned, &offset, (VxAngle)c.tiltA);
                VxVecRotateY(&twice, &turned, (VxAngle)c.tiltB);
                offset = twice;
            }
            VxVec position{c.centre[0] + offset.x, c.centre[1] + offset.y, c.centre[2] + offset.z};
            f32 scale = d;
            const f32 span = c.maximumSize - c.minimumSize;
            if (individual) {
                scale = c.minimumSize + span * (entry ? entry->scale : 1.0f);
            } else {
                // Runs from 0 at the centre to 1 at the edge. The clamp is for square and grid
                // corners, which lie up to 1.41 times the size away.
                const f32 t = c.size > 0.0f ? std::fmin(d, c.size) / c.size : 0.0f;
                switch (c.distribution) {
                case GRASS_DIST_LEGACY: {
                    const f32 q = VxRandFloatSeed(&seed) - 0.25f;
                    // The size falls with the plain distance, not with t: beyond about 1.41 units
                    // the bracket is negative whatever the draw, and the minimum applies.
                    scale = (q * q + 1.2f - d * 1.25f) * kLegacyScale * c.maximumSize;
                    if (scale < c.minimumSize) scale = c.minimumSize;
                    break;
                }
                case GRASS_DIST_RANDOM: scale = VxRandFloatSeed(&seed) * span + c.minimumSize; break;
                case GRASS_DIST_LINEAR: scale = c.maximumSize - span * t; break;
                // The angle runs from a quarter turn (16384) at the centre to a half turn at the
                // edge, so the sine falls from 1 to 0. Sizes 1 to 3 at t = 0.5 give 1 + 2 * 0.707
                // = 2.41.
                case GRASS_DIST_BELL: scale = c.minimumSize + span * VxAngSin((VxAngle)(16384 - (s32)(t * -16384.0f))); break;
                default: break;
                }
            }
            // A reference into the table: what is probed here stays for later builds and is what
            // GrassFileSave writes.
            GrassGround& gr = s.ground[c.first + i];
            if (ground && c.terraining) gr = GrassGroundProbe(&position);
            VuMtx& m = s.transforms[c.first + i];
            m = VxMtxIdentity;
            if (individual) {
                if (entry) {
                    VxMtxRotateZ(&m, (VxAngle)entry->angleZ);
                    VxMtxRotateY(&m, (VxAngle)entry->angleY);
                }
            } else {
                VxMtxPreRotateY(&m, RandomAngle(&seed));
            }
            if (c.tilting && c.terraining && c.mode != GRASS_MODE_WIND) {
                VxMtxRotateZ(&m, (VxAngle)gr.tiltZ);
                VxMtxRotateX(&m, (VxAngle)gr.tiltX);
            }
            const VxVec sv{scale, scale, scale};
            VxMtxScale(&m, &sv);
            // The ground replaces the height altogether, the clump's own and the offset's
            // included. It must follow the probe, which starts from the original height.
            if (c.terraining) position.y = gr.height + c.terrainOffset;
            VxMtxTranslate(&m, &position);
            // The corner element, 1 in the identity, carries the wind strength here, larger for
            // larger instances. Code that reads wind transforms must not take it for the usual 1.
            if (c.mode == GRASS_MODE_WIND) m.m[15] = c.wind * scale;
        }
    }
}

// Does nothing until the set is active and has a scene, and nothing again once it is built.
// Transforms have a flag of their own, so groups can be made anew without probing the ground.
void GrassBuildSet(int set) {
    GrassState& s = *Grass();
    if (set < 0 || set >= GRASS_SETS) return;
    GrassSet& gs = s.sets[set];
    if (!gs.active || !gs.scene || gs.built) return;
    if (!gs.transformsBuilt) {
        GrassBuildClumps(set, 1);
        gs.transformsBuilt = 1;
    }
    for (const GrassClump& c : s.clumps) {
        if (c.count <= 0 || c.set != set) continue;
        if (c.first < 0 || c.first + c.count > GRASS_INSTANCES_MAX) continue;
        int n = c.count;
        // The last clump to fit is cut, not dropped: with 30 places left, a clump of 50 shows its
        // first 30.
        if (s.instancesInUse + n > GRASS_INSTANCES_MAX) n = GRASS_INSTANCES_MAX - s.instancesInUse;
        if (n <= 0) continue;
        // The cut count goes into a copy, so the table, and a file saved from it, keep the full
        // clump.
        GrassClump shown = c;
        shown.count = n;
        GrassGroupCreate(c.mode == GRASS_MODE_WIND, shown, s.transforms + c.first);
        s.instancesInUse += n;
    }
    gs.built = 1;
}

void GrassRebuildAll() {
    GrassState& s = *Grass();
    // The count, the groups and all built flags are reset before any set is built; otherwise
    // GrassBuildSet would return early or run out of places. Sets with lower numbers get their
    // places first.
    s.instancesInUse = 0;
    GrassGroupsReset(0);
    GrassGroupsReset(1);
    for (GrassSet& gs : s.sets) gs.built = 0;
    for (int i = 0; i < GRASS_SETS; ++i)
        if (s.sets[i].active) GrassBuildSet(i);
}

int GrassFileSave(const char* path) {
    GrassState& s = *Grass();
    if (!path) return 0;
    std::vector<GrassFileClump> clumps;
    for (const GrassClump& c : s.clumps) {
        if (c.count <= 0) continue;
        GrassFileClump f{};
        // The object goes out by name because its index holds only for the current object table;
        // loading looks the name up again.
        PlacementNameStore(f.name, PlacementObjectName(c.object));
        f.count = c.count;
        std::memcpy(f.centre, c.centre, sizeof f.centre);
        f.size = c.size;
        f.wind = c.wind;
        f.collide = c.collide;
        f.bendHeight = c.bendHeight;
        f.area = c.area;
        f.distribution = c.distribution;
        f.mode = c.mode;
        f.seed = c.seed;
        f.minimumSize = c.minimumSize;
        f.maximumSize = c.maximumSize;
        f.tiltA = c.tiltA;
        f.tiltB = c.tiltB;
        f.fadeStart = c.fadeStart;
        f.fadeEnd = c.fadeEnd;
        f.terraining = c.terraining;
        f.tilting = c.tilting;
        f.terrainOffset = c.terrainOffset;
        if (c.mode == GRASS_MODE_INDIVIDUAL && c.individualSlot >= 0)
            for (int i = 0; i < c.count && i < GRASS_PER_SLOT; ++i) f.individuals.push_back(s.individual[c.individualSlot][i]);
        if (c.first >= 0 && c.first + c.count <= GRASS_INSTANCES_MAX)
            f.ground.assign(s.ground + c.first, s.ground + c.first + c.count);
        clumps.push_back(std::move(f));
    }
    const std::vector<u8> bytes = GrassFileWriteBytes(clumps);
    return PlacementFileWrite(path, bytes.data(), (int)bytes.size(), "grass editor");
}

// Adds a file's clumps to the table as a new set, leaving the other sets alone. Returns 0 when no
// set is free or the file cannot be read, but 1 even when some clumps were left out.
int GrassFileLoad(const char* path, const void* scene) {
    GrassState& s = *Grass();
    int set = -1;
    for (int i = 0; i < GRASS_SETS && set < 0; ++i)
        if (!s.sets[i].active) set = i;
    if (set < 0 || !path) return 0;
    const s64 size = VxFileSize(path);
    if (size <= 0) return 0;
    if (size > (s64)64 << 20) {
        VX_WARNING("grass file %s is too large; nothing was loaded", path);
        return 0;
    }
    u8* bytes = static_cast<u8*>(VxFileLoad(path));
    if (!bytes) return 0;
    GrassFileImage image;
    const int ok = GrassFileParse(bytes, (size_t)size, path, &image);
    VxMemFree(bytes, "grass", __LINE__);
    if (!ok) return 0;
    // From version 8 on the transforms are built below from the file's ground; for older files
    // GrassBuildSet probes it later.
    bool groundFromFile = image.version >= 8;
    size_t next = 0;
    for (const GrassFileClump& f : image.clumps) {
        while (next < (size_t)GRASS_CLUMPS && s.clumps[next].count > 0) ++next;
        if (next >= (size_t)GRASS_CLUMPS) break;
        GrassClump c = FromFile(f);
        c.set = (u8)set;
        c.object = PlacementObjectFind(f.name);
        if (c.mode == GRASS_MODE_INDIVIDUAL) {
            for (int k = 0; k < GRASS_INDIVIDUAL_SLOTS && c.individualSlot < 0; ++k)
                if (!s.slotUsed[k]) c.individualSlot = (s16)k;
            if (c.individualSlot >= 0) {
                s.slotUsed[c.individualSlot] = 1;
                if (c.count > GRASS_PER_SLOT) c.count = GRASS_PER_SLOT;
            } else {
                c.count = 0;
            }
        }
        // A clump whose object is unknown is dropped, and this must come before the raise to four,
        // which would otherwise bring it back.
        if (c.object < 0) c.count = 0;
        if (c.count > 0 && c.count < 4) c.count = 4;
        // Every entry in use is the file's or a plain one at the centre,
        // those a small clump is raised by too: none is left from a clump
        // the slot held before.
        if (c.individualSlot >= 0)
            for (int i = 0; i < c.count; ++i)
                s.individual[c.individualSlot][i] =
                    (size_t)i < f.individuals.size() ? f.individuals[(size_t)i] : GrassIndividual{0, 0, 0, 1.0f, 0, 0};
        if (c.count > 0) {
            // Past the instance limit a clump keeps no instances.
            if (s.groundCursor + c.count > GRASS_INSTANCES_MAX) c.count = 0;
        }
        if (c.count > 0) {
            c.first = s.groundCursor;
            for (int i = 0; i < c.count; ++i)
                s.ground[c.first + i] = (size_t)i < f.ground.size() ? f.ground[(size_t)i] : GrassGround{};
            s.groundCursor += c.count;
        } else if (c.individualSlot >= 0) {
            // Gives back the slot taken above, which a dropped clump would otherwise hold until
            // the next GrassClear.
            s.slotUsed[c.individualSlot] = 0;
            c.individualSlot = -1;
        }
        // A dropped clump is not stored, so the same free place serves the next one in the file.
        if (c.count > 0) s.clumps[next] = c;
    }
    s.sets[set].active = 1;
    s.sets[set].scene = scene;
    s.selected = -1;
    GrassSelectNearest(1.0f);
    if (groundFromFile) {
        GrassBuildClumps(set, 0);
        s.sets[set].transformsBuilt = 1;
    }
    return 1;
}

// Selects the clump nearest the cursor and returns its index, or -1 for none. The limit is a
// squared distance and excludes its own value: with 4, a clump exactly 2 away is passed over. A
// negative limit means no limit, and on a tie the lower index wins.
int GrassSelectNearest(f32 maxDistanceSquared) {
    GrassState& s = *Grass();
    int best = -1;
    f32 bestDistance = 0.0f;
    for (int i = 0; i < GRASS_CLUMPS; ++i) {
        const GrassClump& c = s.clumps[i];
        if (c.count <= 0) continue;
        const f32 x = c.centre[0] - s.cursor.x, y = c.centre[1] - s.cursor.y, z = c.centre[2] - s.cursor.z;
        const f32 d = x * x + y * y + z * z;
        if (maxDistanceSquared >= 0.0f && d >= maxDistanceSquared) continue;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    s.selected = best;
    return best;
}
