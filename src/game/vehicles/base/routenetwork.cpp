// routenetwork: the two networks, the world square, the search grid and the
// queries over it (routenetwork.h teaches the concepts).
//
// The networks and the world square are written by the level loader on the
// worker (reset, size, load) while the loading screen runs and no frame
// reads them; the frames that follow read them on the main thread after the
// loader's done word. Only the result list, the links' red flags and the
// junctions' light fields change after the load, on the main thread.
#include "game/vehicles/base/routenetwork.h"

#include <cmath>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Holds the level's route networks and answers position queries over them. Control starts with a
// reset, then the world size, then the load, whose grid build sorts runs of consecutive spline
// points into square cells of packed words. Nearest-point searches map a position to a cell with
// the same arithmetic, so the world size must not change while a grid is in use. Node queries
// ignore the grid: they scan the node array and leave their matches in the network's own result
// list for a later read.
RouteNetwork g_pedestrianNetwork;
RouteNetwork g_vehicleNetwork;

namespace {

constexpr f32 kWorldSizeMax = 1.0e6f;
constexpr VxAngle kTravelTurn = 49152;  // three quarters of a turn

// These three change together in SetWorldSize. RouteNetworksReset leaves them alone, and while the
// half is 0 no grid is built and no search runs, which also keeps Band from dividing by zero.
f32 g_worldSize = 0.0f;
f32 g_worldHalf = 0.0f;
f32 g_searchRadius = 0.0f;
u32 g_fileVersion = 0;

RouteNetwork g_spares[ROUTE_SPARE_NETWORKS];
// Slot i of this table names g_spares[i]; Get compares only the first g_spareCount ids.
u8 g_spareIds[ROUTE_SPARE_NETWORKS] = {ROUTE_SPARE_NONE, ROUTE_SPARE_NONE, ROUTE_SPARE_NONE, ROUTE_SPARE_NONE};
u8 g_spareCount = 0;

// Packs 10 bits of spline and 11 bits each of first and last point, both inclusive. Points 3 to 6
// of spline 0 become 0 | 3 << 10 | 6 << 21. Larger values would spill into the next field, so
// BuildGrid filters them out beforehand.
u32 Entry(u32 spline, u32 first, u32 last) { return spline | first << 10 | last << 21; }
u32 EntrySpline(u32 e) { return e & 0x3FF; }
u32 EntryFirst(u32 e) { return (e >> 10) & 0x7FF; }
u32 EntryLast(u32 e) { return e >> 21; }

// The column or row of a coordinate: trunc(v / half x 16 + 16); -1 outside
// the square (and for a coordinate that is not a number).
int Band(f32 v) {
    const f32 f = v / g_worldHalf * 16.0f + 16.0f;
    // The range test comes before the cast because converting an out-of-range float to int is
    // undefined. With half 200, v = -6 gives 15.52 and so column 15, while v = 200 gives 32 and is
    // outside.
    return f >= 0.0f && f < (f32)ROUTE_GRID_SIDE ? (int)f : -1;
}

// The same clamped into the grid.
int BandClamped(f32 v) {
    const f32 f = v / g_worldHalf * 16.0f + 16.0f;
    // Written as a negation so that a NaN also lands in cell 0 and never reaches the cast.
    if (!(f >= 0.0f)) return 0;
    return f >= (f32)(ROUTE_GRID_SIDE - 1) ? ROUTE_GRID_SIDE - 1 : (int)f;
}

int CellOf(f32 x, f32 z) {
    const int col = Band(x), row = Band(z);
    return col < 0 || row < 0 ? -1 : row * ROUTE_GRID_SIDE + col;
}

// Takes the first free slot, so a cell fills from the front in spline order. Once all its slots
// are taken, further runs are dropped without a count or a warning.
void Enter(u32* cells, int cell, u32 entry) {
    u32* c = cells + (size_t)cell * ROUTE_GRID_CELL_ENTRIES;
    for (int k = 0; k < ROUTE_GRID_CELL_ENTRIES; ++k)
        if (EntrySpline(c[k]) == ROUTE_GRID_EMPTY) {
            c[k] = entry;
            return;
        }
}

struct Search {
    const RouteNetwork* net;
    VuVec p;
    // Borrowed from the caller, so it must outlive the search; the position is a copy.
    const VuVec* dir;  // null: every point counts
    u16 exclude;
    f32 best;          // squared
    u16 spline = ROUTE_NONE;
    u16 point = ROUTE_NONE;
};

// Every run of one cell; true when it gave a point closer than the best.
bool SearchCell(Search* s, int col, int row) {
    // Lets NearestIn pass neighbours of a border cell unchecked.
    if (col < 0 || row < 0 || col >= ROUTE_GRID_SIDE || row >= ROUTE_GRID_SIDE) return false;
    const u32* c = s->net->grid + (size_t)(row * ROUTE_GRID_SIDE + col) * ROUTE_GRID_CELL_ENTRIES;
    bool found = false;
    for (int k = 0; k < ROUTE_GRID_CELL_ENTRIES; ++k) {
        const u32 spline = EntrySpline(c[k]);
        if (spline == ROUTE_GRID_EMPTY || spline == s->exclude || spline >= s->net->splineCount) continue;
        const RouteSpline& r = s->net->splines[spline];
        if (!r.points || !r.pointCount) continue;
        // The modulo and the step limit below keep the walk inside the point array and finite even
        // if the stored run does not match the spline.
        u32 i = EntryFirst(c[k]) % r.pointCount;
        const u32 last = EntryLast(c[k]);
        for (u32 steps = 0; steps < r.pointCount; ++steps) {
            const VuVec at = RoutePointPosition(r, (u16)i);
            const f32 d = DistSq(at, s->p);
            // Strictly closer, so a point exactly at the starting radius is not found and the
            // first of two equally near points wins.
            if (d < s->best) {
                const VuVec travel = RouteTravelDirection(r.points[i].heading);
                // A product of exactly 0 passes, so travel square to the wanted direction still
                // counts.
                if (!s->dir || VxVecDot(&travel, s->dir) >= 0.0f) {
                    s->best = d;
                    s->spline = (u16)spline;
                    s->point = (u16)i;
                    found = true;
                }
            }
            if (i == last) break;
            i = i + 1 < r.pointCount ? i + 1 : 0;
        }
    }
    return found;
}

// The neighbours are tried only when the centre cell yields nothing, so a nearer point just across
// a cell border loses to any match in the centre cell. The outputs stay untouched on failure.
bool NearestIn(Search* s, f32 startSq, u16* outSpline, u16* outPoint) {
    if (!s->net || !s->net->grid || !(g_worldHalf > 0.0f)) return false;
    const int col = BandClamped(s->p.x), row = BandClamped(s->p.z);
    s->best = startSq;
    bool found = SearchCell(s, col, row);
    if (!found) {
        s->best = startSq;
        const int around[4][2] = {{col - 1, row}, {col, row - 1}, {col + 1, row}, {col, row + 1}};
        // SearchCell stands left of the || so that it runs for every neighbour; the best distance
        // carries over, leaving the nearest point of all four.
        for (const auto& n : around) found = SearchCell(s, n[0], n[1]) || found;
    }
    if (!found) return false;
    if (outSpline) *outSpline = s->spline;
    if (outPoint) *outPoint = s->point;
    return true;
}

f32 DistXZ(f32 x, f32 z, const VuVec* c) {
    const f32 dx = x - c->x, dz = z - c->z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// Does not check i; the caller must pass an index below pointCount. A base height of 2 and a point
// height of 150 give y = 3.5.
VuVec RoutePointPosition(const RouteSpline& s, u16 i) {
    const SplinePoint& p = s.points[i];
    return VuVec(p.x, s.baseHeight + (f32)p.height * ROUTE_HEIGHT_UNIT, p.z);
}

VuVec RouteTravelDirection(u16 heading) {
    const VxVec ahead = {0.0f, 0.0f, 1.0f};
    VuVec out;
    VxVecRotateY(&out, &ahead, (VxAngle)heading + kTravelTurn);
    return out;
}

VuVec RouteSideVector(u16 heading) { return VuVec(VxAngSin(heading), 0.0f, VxAngCos(heading)); }

const RouteLink* RouteSpline::LinkAt(u16 i) const {
    // The whole word is compared with ROUTE_NONE before its low byte is taken, so 0x0102 names
    // link 2 while 0xFFFF names none.
    if (!points || i >= pointCount || points[i].link == ROUTE_NONE || !links) return nullptr;
    const u8 k = (u8)(points[i].link & 0xFF);
    return k < linkCount ? &links[k] : nullptr;
}

RouteLink* RouteSpline::LinkAt(u16 i) { return const_cast<RouteLink*>(static_cast<const RouteSpline*>(this)->LinkAt(i)); }

RouteLink* RouteNetwork::LinkAt(u16 s, u16 i) {
    RouteSpline* spline = Spline(s);
    return spline ? spline->LinkAt(i) : nullptr;
}

// Drops the pointers without freeing anything, since the arrays lie in level memory. Pointers to
// splines, nodes or results taken earlier must not be used once that memory is reused.
void RouteNetworksReset() {
    g_pedestrianNetwork.Clear();
    g_vehicleNetwork.Clear();
    for (int i = 0; i < ROUTE_SPARE_NETWORKS; ++i) {
        g_spares[i].Clear();
        g_spareIds[i] = ROUTE_SPARE_NONE;
    }
    g_spareCount = 0;
}

void RouteNetwork::SetWorldSize(f32 size) {
    // Negated so that a NaN fails as well; infinity fails the upper bound. A refused size leaves
    // the earlier values in force.
    if (!(size > 0.0f && size <= kWorldSizeMax)) {
        VX_WARNING("WorldRoadNetworkSize %g refused: the road network's world size lies above 0, at most %g; "
                   "it stays %g",
                   (double)size, (double)kWorldSizeMax, (double)g_worldSize);
        return;
    }
    g_worldSize = size;
    g_worldHalf = size * 0.5f;
    // A size of 400 gives a half of 200 and a radius of 12.5, the width of one cell.
    g_searchRadius = size * ROUTE_SEARCH_FRACTION;
}

f32 RouteWorldSize() { return g_worldSize; }
f32 RouteWorldHalf() { return g_worldHalf; }
f32 RouteSearchRadius() { return g_searchRadius; }
u32 RouteFileVersionRead() { return g_fileVersion; }
void RouteFileVersionSet(u32 version) { g_fileVersion = version; }

// The caller provides the cells and must keep them alive as long as the network uses them. Splines
// must be loaded first. An early return leaves grid null, which makes the searches answer false.
void RouteNetwork::BuildGrid(u32* cells, const char* file) {
    grid = nullptr;
    if (!cells || !(g_worldHalf > 0.0f)) return;
    for (int i = 0; i < ROUTE_GRID_CELLS * ROUTE_GRID_CELL_ENTRIES; ++i) cells[i] = ROUTE_GRID_EMPTY;
    u32 outside = 0, beyond = 0;
    for (u32 s = 0; s < splineCount; ++s) {
        const RouteSpline& r = splines[s];
        if (r.Terminal() || r.pointCount < ROUTE_GRID_MIN_POINTS || !r.points) continue;
        // Index 767 would read back as an empty entry, and indexes from 1024 would not fit the
        // field.
        if (s >= ROUTE_GRID_EMPTY) {
            beyond += r.pointCount;
            continue;
        }
        // The cell of the open run, or -1 when none is open. Points in columns 16, 16, 16, 17, 17
        // of one row give two entries, 0 to 2 and 3 to 4. A spline that returns to a cell later
        // gets another entry there.
        int run = -1;
        u32 first = 0;
        for (u32 i = 0; i < r.pointCount; ++i) {
            int cell = CellOf(r.points[i].x, r.points[i].z);
            if (cell < 0) {
                ++outside;
            } else if (i >= ROUTE_GRID_POINTS) {
                ++beyond;
                // Treated like a point outside, which closes the open run at the last index that
                // fits.
                cell = -1;
            }
            if (cell == run) continue;
            if (run >= 0) Enter(cells, run, Entry(s, first, i - 1));
            run = cell;
            first = i;
        }
        // The loop writes a run only when the cell changes, so the final one is still open here.
        if (run >= 0) Enter(cells, run, Entry(s, first, r.pointCount - 1));
    }
    if (outside || beyond)
        VX_WARNING("%s: %u points lie outside the world square of side %g and %u past the grid's indexes; "
                   "they stay out of the nearest-point search",
                   file ? file : "route network", outside, (double)g_worldSize, beyond);
    grid = cells;
}

RouteNetwork* RouteNetwork::Get(u32 kind, u8 id) {
    if (kind == ROUTE_PEDESTRIAN) return &g_pedestrianNetwork;
    if (kind != ROUTE_SPARE) return &g_vehicleNetwork;
    for (int i = 0; i < g_spareCount; ++i)
        if (g_spareIds[i] == id) return &g_spares[i];
    return nullptr;
}

void RouteNetwork::NodesInBand(u32 kind, const VuVec* centre, f32 inner, f32 outer, u8 id) {
    RouteNetwork* net = Get(kind, id);
    if (!net) return;
    // Cleared before the arguments are checked, so a failed query reads as empty, not as the
    // previous result.
    net->resultCount = 0;
    if (!centre || !net->nodes || net->nodeCount == 0) return;
    const u32 n = net->nodeCount;
    // Scanning from a random start varies which nodes are kept when more than 16 match. The scan
    // covers n steps modulo n, so no node is listed twice.
    u32 start = (u32)(VxRandFloat() * ((f32)n - 0.5f));
    if (start >= n) start = n - 1;
    for (u32 k = 0; k < n && net->resultCount < ROUTE_RESULTS_MAX; ++k) {
        RouteNode* node = &net->nodes[(start + k) % n];
        const f32 d = DistXZ(node->x, node->z, centre);
        if (d >= inner && d <= outer) net->results[net->resultCount++] = node;
    }
}

// Always scans from index 0, so when more than 16 match, the lowest indexes are kept.
void RouteNetwork::NodesInRing(u32 kind, const VuVec* a, f32 ra, const VuVec* b, f32 rb, u8 id) {
    RouteNetwork* net = Get(kind, id);
    if (!net) return;
    net->resultCount = 0;
    if (!a || !b || !net->nodes) return;
    for (u32 i = 0; i < net->nodeCount && net->resultCount < ROUTE_RESULTS_MAX; ++i) {
        RouteNode* node = &net->nodes[i];
        if (DistXZ(node->x, node->z, a) <= ra && DistXZ(node->x, node->z, b) > rb)
            net->results[net->resultCount++] = node;
    }
}

// Returns the network's own array, which the next range query on that network overwrites; only the
// first outCount pointers belong to the latest query.
RouteNode** RouteNetwork::GetResults(u32 kind, u16* outCount, u8 id) {
    RouteNetwork* net = Get(kind, id);
    if (outCount) *outCount = net ? net->resultCount : 0;
    return net ? net->results : nullptr;
}

bool RouteNetwork::NodePosition(u32 kind, const RouteNode* n, VuVec* out, u8 id) {
    if (!n || !out) return false;
    const RouteNetwork* net = Get(kind, id);
    const RouteSpline* s = net ? net->Spline(n->spline) : nullptr;
    // Without a spline the height counts from 0, and the position is written even though the
    // result is false.
    const f32 base = s ? s->baseHeight : 0.0f;
    *out = VuVec(n->x, base + (f32)n->height * ROUTE_HEIGHT_UNIT, n->z);
    return s != nullptr;
}

bool RouteNetwork::NodeDirection(u32 kind, const RouteNode* n, VuVec* out, u8 id) {
    if (!n || !out) return false;
    const RouteNetwork* net = Get(kind, id);
    const RouteSpline* s = net ? net->Spline(n->spline) : nullptr;
    if (!s || n->point >= s->pointCount) return false;
    *out = RouteTravelDirection(s->points[n->point].heading);
    return true;
}

bool RouteNetwork::NearestPoint(const RouteNetwork* net, const VuVec* p, u16* outSpline, u16* outPoint,
                                u16 exclude) {
    if (!p) return false;
    Search s{net, *p, nullptr, exclude, 0.0f};
    return NearestIn(&s, g_searchRadius * g_searchRadius, outSpline, outPoint);
}

bool RouteNetwork::NearestPointAhead(const RouteNetwork* net, const VuVec* p, const VuVec* dir, f32 radius,
                                     u16* outSpline, u16* outPoint, u16 exclude) {
    if (!p || !dir) return false;
    Search s{net, *p, dir, exclude, 0.0f};
    // The radius only limits the distance. The search still covers at most the centre cell and its
    // four neighbours, so a radius wider than a cell can miss points within it.
    return NearestIn(&s, radius * radius, outSpline, outPoint);
}
