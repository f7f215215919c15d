// pedestrians: the crowd's level module (pedestrians.h): the pool, the
// density grid, spawning, visibility, animation slots and drawing.
#include "game/vehicles/managers/pedestrians.h"

#include <cmath>
#include <new>

#include "chardef/charbase.h"
#include "chardef/charbaseinstance.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/playview.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/base/routenetwork.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxmath/vxrand.h"

// Set by the constructor and cleared by the destructor. The free functions at the end of the file
// test it for null, so they do nothing in a level without this module.
Pedestrians* g_pedestrians = nullptr;

namespace {

constexpr f32 kDefaultShadowRange = 1000.0f;
constexpr u32 kPathPedsMax = PED_PATH_SLOTS;

// The drive types whose occupants step out of a list other than list 0.
struct OccupantRow {
    u32 driveType;
    s32 list;
};
// Drive types missing from this table keep list 0, which the constructor writes to each entry
// first.
constexpr OccupantRow kOccupants[] = {
    {DDRIVETYPE_POLICECAR, 6}, {DDRIVETYPE_TAXI, 5},     {DDRIVETYPE_AMBULANCE, 3},   {DDRIVETYPE_PICKUP, 7},
    {DDRIVETYPE_JEEP, 8},      {DDRIVETYPE_HUMVEE, 9},   {DDRIVETYPE_CONVOYTRUCK, 9}, {DDRIVETYPE_SHILKA, 10},
    {DDRIVETYPE_SAMSITE, 9},   {DDRIVETYPE_ARTILERY, 9}, {DDRIVETYPE_COMSTRUCK, 9},   {DDRIVETYPE_WARD9SUV, 8},
};

// With no level loaded the distance is 0, which leaves a spawn ring of just PED_SPAWN_BAND.
f32 DrawDistance() { return g_currentLevel ? g_currentLevel->pedDrawDistance : 0.0f; }

// The level's number is clamped to the path slots, because a larger one would let footpath
// pedestrians take the slots reserved for occupants and guards.
u32 PathPedLimit() {
    const u32 limit = g_currentLevel ? g_currentLevel->pathPedLimit : kPathPedsMax;
    return limit > kPathPedsMax ? kPathPedsMax : limit;
}

}  // namespace

// The order matters: the pool must hold constructed pedestrians before Reset walks it, and Reset
// also gives the grid its first capacities. If the allocation fails, pool stays null and the
// methods that use it do nothing.
Pedestrians::Pedestrians(Pedestrian* ownPool, u8** cursor, u8** end) {
    type = QL_PEDESTRIANS;
    skipFlags |= PED_SKIP_FLAG;
    g_pedestrians = this;
    pool = ownPool;
    if (!pool) {
        // From the loader's cursor when it hands one, else the level heap's.
        const u32 size = (u32)(sizeof(Pedestrian) * PED_POOL);
        void* block = cursor && end ? LevelHeapAllocAt(cursor, *end, size, true) : LevelHeapAlloc(size, true);
        pool = static_cast<Pedestrian*>(block);
    }
    // The memory is raw when it comes from a heap, so each pedestrian is constructed in place. A
    // pool handed in by the caller goes through the same loop.
    if (pool)
        for (int i = 0; i < PED_POOL; ++i) new (&pool[i]) Pedestrian();
    for (int i = 0; i < PED_DRIVE_TYPES; ++i) occupantTemplate[i] = 0;
    for (const OccupantRow& r : kOccupants)
        if (r.driveType < (u32)PED_DRIVE_TYPES) occupantTemplate[r.driveType] = r.list;
    CollectTypes();
    crowd.avoidance.speedScale = 1.0f;
    Reset();
}

// Reset gives back the animation instances and the zone counts. The global is cleared only if it
// still points here, so destroying an old module does not unhook a newer one.
Pedestrians::~Pedestrians() {
    Reset();
    if (g_pedestrians == this) g_pedestrians = nullptr;
}

void Pedestrians::CollectTypes() {
    CharacterDefTable* table = CharacterDefTableGet();
    const bool nextGen = (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) != 0;
    if (table) crowd.CollectTypes(table->defs, CHARACTER_DEFS_MAX, nextGen);
}

bool Pedestrians::InView(const VxVec& p, f32 far) const { return g_gameState.SphereInView(&p, 0.0f, 0.0f, far); }

// ReadFrame must come first, since UpdateSpawnCentre works from the camera, draw distance and
// player velocity it fills in. A dt of 0 forces that velocity to zero.
void Pedestrians::EnterLevel(LevelRecord*, u8**, u8**) {
    // The level's characters may load after its modules are made.
    if (!crowd.typeCount) CollectTypes();
    ReadFrame(0.0f);
    UpdateSpawnCentre();
    // The ring is queried with no radius: nobody stands before the first frame.
    RouteNetwork::NodesInRing(ROUTE_PEDESTRIAN, &crowd.spawnCentre, 0.0f, &crowd.camera, crowd.drawDistance, 0);
}

// Gathers what Step needs into crowd, so that Step itself can run on values set by hand. Without a
// level the percentages are zero and screams are allowed.
void Pedestrians::ReadFrame(f32 dt) {
    crowd.dt = dt;
    ShellViewCamera c;
    PlayViewCamera(&c);
    crowd.camera = VuVec::FromVxVec(c.position);
    crowd.drawDistance = DrawDistance();
    const LevelRecord* level = g_currentLevel;
    crowd.screamsOff = level && (level->levelFlags & LEVEL_FLAG_NO_PED_SCREAMS);
    for (int k = 0; k < PED_PERCENTAGE_KINDS; ++k) crowd.percentages[k] = level ? level->pedMix[k] : 0.0f;
    // Both flags are cleared first, so a missing player or a missing position hook reads as absent
    // and on foot.
    crowd.playerPresent = false;
    crowd.playerDriving = false;
    Creature* player = g_gameState.player;
    const ShellCreatureHooks& h = g_shellCreature;
    VxVec p;
    if (player && h.position && h.position(player, &p)) {
        crowd.playerPresent = true;
        crowd.player = VuVec::FromVxVec(p);
        crowd.playerDriving = h.flagWord && (h.flagWord(player) & CREATURE_VEHICLE_FORM);
    }
    // The player's velocity from its last two positions.
    if (crowd.playerPresent && lastPlayerValid_ && crowd.dt > 0.0f)
        playerVelocity_ = crowd.player.Sub(lastPlayer_).Scale(1.0f / crowd.dt);
    else
        playerVelocity_ = VuVec(0.0f, 0.0f, 0.0f);
    lastPlayer_ = crowd.player;
    lastPlayerValid_ = crowd.playerPresent;
}

void Pedestrians::Process(ThingContext*, VxPad**) {
    ReadFrame(GameFrameTime);
    Step();
}

// Spawning comes before the pool loop, so new pedestrians think and are tested for visibility in
// the same step. The loop rebuilds the visible list, which AnimatePass then consumes, so that pass
// has to follow it.
void Pedestrians::Step() {
    visibleCount = 0;
    frameCount2 = 0;
    // A dt of 0 gives a factor of 0. At a thirtieth of a second the exponent is about -1167, the
    // power underflows to 0 and the factor is 1.
    crowd.turnFactor = 1.0f - std::exp2(-35000.0f * crowd.dt);
    UpdateSpawnCentre();
    SpawnPass();
    if (pool) {
        for (int i = 0; i < PED_POOL; ++i) {
            Pedestrian* p = &pool[i];
            if (!p->Alive()) continue;
            const bool inView = InView(p->position, crowd.drawDistance);
            p->Think(crowd, inView);
            // Thinking can ask for release through this flag. A released pedestrian skips the
            // visibility test and so does not enter the visible list.
            if (p->Has(PED_RELEASE)) Release(p);
            else UpdateVisibility(p, inView);
        }
    }
    UpdateCells();
    AnimatePass();
    // The probe turn starts over once nobody past the resume point waits.
    bool waiting = false;
    for (int i = crowd.probeResume; pool && i < PED_POOL && !waiting; ++i)
        waiting = pool[i].Alive() && pool[i].Has(PED_WAITS_PROBE);
    if (!waiting) crowd.probeResume = 0;
    crowd.probesThisFrame = 0;
    if (crowd.panicTimer > 0.0f) crowd.panicTimer -= crowd.dt;
    crowd.frameCounter = (u16)((crowd.frameCounter + 1) & 0xFF);
}

// On foot the ring is centred on the camera. When the player drives, the centre moves ahead along
// the velocity and the ring narrows. At speed 20, k is 0.5, so the centre moves 60 ahead and the
// radius becomes the draw distance plus 20.
void Pedestrians::UpdateSpawnCentre() {
    crowd.spawnCentre = crowd.camera;
    const f32 D = crowd.drawDistance, R = D + PED_SPAWN_BAND;
    crowd.spawnRadius = R;
    if (!crowd.playerDriving) return;
    const f32 s = playerVelocity_.Length();
    // Also keeps the division by s below from dividing by zero.
    if (s <= 0.0f) return;
    const f32 k = s * 0.025f;
    const VuVec ahead = playerVelocity_.Scale(120.0f * k / s);
    crowd.spawnCentre = VuVec(crowd.camera.x + ahead.x, crowd.camera.y, crowd.camera.z + ahead.z);
    crowd.spawnRadius = R - (R - D) * k;
}

// Asks the footpath network for the nodes between the draw distance and the spawn radius, then
// tries each one in view. aliveCount is tested again on each round because SpawnAtNode raises it.
void Pedestrians::SpawnPass() {
    if (aliveCount >= PED_POOL) return;
    RouteNetwork::NodesInRing(ROUTE_PEDESTRIAN, &crowd.spawnCentre, crowd.spawnRadius, &crowd.camera,
                              crowd.drawDistance, 0);
    u16 n = 0;
    RouteNode** nodes = RouteNetwork::GetResults(ROUTE_PEDESTRIAN, &n, 0);
    for (u16 i = 0; nodes && i < n && aliveCount < PED_POOL; ++i) {
        const RouteNode* node = nodes[i];
        const RouteSpline* s = node ? g_pedestrianNetwork.Spline(node->spline) : nullptr;
        if (!s) continue;
        const VuVec point(node->x, s->baseHeight + (f32)node->height * ROUTE_HEIGHT_UNIT, node->z);
        // The far limit includes the spawn band, since the ring's nodes lie beyond the draw
        // distance and would fail a test that stopped there.
        if (InView(point, crowd.drawDistance + PED_SPAWN_BAND)) SpawnAtNode(node, PED_WALK);
    }
}

// Cells are numbered row by row along z. The factor works out at 0.04 cells per unit, so x = -770
// is 30 past the origin, gives 1.2 and falls in column 1.
s32 Pedestrians::CellOf(const VxVec& p) {
    auto axis = [](f32 v) {
        const f32 c = std::floor((v - PED_GRID_ORIGIN) * 0.000625f * (f32)PED_GRID_SIDE);
        // The negated comparison also sends a NaN to cell 0, and both clamps act before the cast,
        // so the index stays inside the grid.
        return !(c >= 0.0f) ? 0 : c > (f32)(PED_GRID_SIDE - 1) ? PED_GRID_SIDE - 1 : (s32)c;
    };
    return axis(p.z) * PED_GRID_SIDE + axis(p.x);
}

// Puts one pedestrian at a node unless its cell is full, somebody stands too close, no slot is
// free or its zone has reached its limit. Returns false without raising aliveCount when any of
// these or the setup fails.
bool Pedestrians::SpawnAtNode(const RouteNode* node, u32 state) {
    const RouteSpline* s = node ? g_pedestrianNetwork.Spline(node->spline) : nullptr;
    if (!s || !pool) return false;
    const VuVec point(node->x, s->baseHeight + (f32)node->height * ROUTE_HEIGHT_UNIT, node->z);
    const s32 cell = CellOf(point);
    if (grid[cell].count >= grid[cell].capacity) return false;
    // 2.25 is 1.5 squared, so nobody appears within 1.5 of a pedestrian filed in the same cell.
    for (int i = 0; i < PED_POOL; ++i)
        if (pool[i].Alive() && pool[i].cell == cell && DistSq(pool[i].position, point) < 2.25f) return false;
    const s32 slot = FindFreeSlot(false);
    if (slot < 0) return false;
    u32 code = 2;
    s16 zone = -1;
    LevelRecord* level = g_currentLevel;
    // The first active zone that contains the point decides the kind of pedestrian, and a full one
    // refuses the spawn outright. Outside every zone, code 2 and zone -1 stand.
    for (int z = 0; level && z < LEVEL_ZONES; ++z) {
        LevelZone& lz = level->zones[z];
        if (!lz.active) continue;
        const f32 dx = lz.centre.x - point.x, dz = lz.centre.z - point.z;
        if (dx * dx + dz * dz >= lz.radius * lz.radius) continue;
        if (lz.counter >= lz.limit) return false;
        // Counted before the setup, so a failed InitAtNode has to take it back below.
        ++lz.counter;
        code = lz.pedKind;
        zone = (s16)z;
        break;
    }
    Pedestrian* p = &pool[slot];
    if (!p->InitAtNode(crowd, (s16)slot, node, point, state, code, zone)) {
        if (zone >= 0 && level->zones[zone].counter) --level->zones[zone].counter;
        p->flags &= ~PED_ALIVE;
        p->slot = -1;
        return false;
    }
    // Files the pedestrian by its own position, which the setup may have moved off the node, so
    // the cell can differ from the one tested above.
    UpdateCell(p);
    ++aliveCount;
    return true;
}

// Returns the lowest free slot of the requested range, or -1. The density cap covers both ranges
// together: at 0.5 the limit is 155, and with 155 alive neither range yields a slot.
s32 Pedestrians::FindFreeSlot(bool reserved) const {
    // The crowd keeps to its pool times the play state's population density.
    if (!pool || (f32)aliveCount >= g_gameState.populationDensity * (f32)PED_POOL) return -1;
    const s32 from = reserved ? PED_PATH_SLOTS : 0;
    const s32 to = reserved ? PED_POOL : (s32)PathPedLimit();
    for (s32 i = from; i < to; ++i)
        if (!pool[i].Alive()) return i;
    return -1;
}

// Moves a pedestrian's count from its old cell to its new one. The new count stops at the
// capacity, and a cell of -1 means there is no old cell to take it from.
void Pedestrians::UpdateCell(Pedestrian* p) {
    const s32 cell = CellOf(p->position);
    if (cell == p->cell) return;
    const s32 old = p->cell;
    p->cell = (s16)cell;
    PedCell& c = grid[cell];
    if (c.count < c.capacity) ++c.count;
    // Entering a cell that is now full lowers the follower's link chance to 0.1.
    if (c.count >= c.capacity) p->follower.linkChance = 0.1f;
    if (old >= 0 && grid[old].count > 0) --grid[old].count;
    if (!crowd.playerDriving) crowd.PlayPanicSound(*p);
}

// Refreshes up to 30 living pedestrians a frame, resuming where the last call stopped. A full pool
// of 310 takes 11 frames to go round. The looked bound ends the loop when fewer than 30 are alive.
void Pedestrians::UpdateCells() {
    if (!pool) return;
    for (int done = 0, looked = 0; done < PED_CELLS_PER_FRAME && looked < PED_POOL; ++looked) {
        Pedestrian* p = &pool[gridCursor];
        gridCursor = (gridCursor + 1) % PED_POOL;
        if (!p->Alive()) continue;
        UpdateCell(p);
        ++done;
    }
}

// A pedestrian is listed as visible if it lies in the view cone, is not occluded and passes the
// detail test, in that order. The tests use drawnPosition, which can differ from the walked
// position. Failing any of them gives its animation slot back for others.
void Pedestrians::UpdateVisibility(Pedestrian* p, bool inView) {
    const f32 dx = p->drawnPosition.x - crowd.camera.x, dz = p->drawnPosition.z - crowd.camera.z;
    if (g_gameState.PointInViewCone(&p->drawnPosition) && !VxOccluderTestSphere(&p->drawnPosition, 2.0f) &&
        p->SetDetailByDistance(inView, dx * dx + dz * dz)) {
        if (visibleCount < PED_POOL) visible[visibleCount++] = p;
        return;
    }
    if (p->animSlot != PED_NO_ANIM_SLOT) {
        if (p->animSlot < PED_POOL) animSlots[p->animSlot].Free();
        p->animSlot = PED_NO_ANIM_SLOT;
    }
}

// Gives each visible pedestrian without a slot the first free one, then advances all that have
// one. If no slot or instance can be had, the pedestrian is passed over and tried again the next
// time it is visible.
void Pedestrians::AnimatePass() {
    for (u16 v = 0; v < visibleCount; ++v) {
        Pedestrian* p = visible[v];
        if (!p || !p->Alive()) continue;
        const PedCharacterType* t = crowd.TypeOf(*p);
        if (p->animSlot == PED_NO_ANIM_SLOT) {
            int free = -1;
            for (int i = 0; i < PED_POOL && free < 0; ++i)
                if (!animSlots[i].instance) free = i;
            AnimSet* set = t && t->def ? t->def->animSet : nullptr;
            AnimInstance* in = free >= 0 && set ? charbaseCreateInstance(set) : nullptr;
            if (!in) continue;
            PedAnimSlot& s = animSlots[free];
            s.instance = in;
            const s32 group = PedStateAnim(t, p->State());
            if (group >= 0) charbaseSetAnim(in, group, CB_ANIM_IMMEDIATE | CB_ANIM_IGNORE_LOCKS | CB_ANIM_RESTART);
            s.state = (u16)p->State();
            // A random phase, so that a street does not walk in step.
            const f32 phase = VxRandFloat();
            in->current.phase = phase;
            // Keeps the frame in agreement with the phase: a phase of 0.25 in an entry of length
            // 40 starts at frame 10.
            if (in->current.entry) in->current.frame = phase * charbaseEntryLength(set, in->current.entry);
            p->animSlot = (u16)free;
        }
        animSlots[p->animSlot].Update(*p, t, crowd.dt);
    }
}

// Walks the animation slots instead of the visible list, so whatever holds an instance is drawn,
// at the matrix stored in its slot.
void Pedestrians::Draw() {
    const f32 shadowRange = g_currentLevel ? g_currentLevel->pedShadowRange : kDefaultShadowRange;
    const bool shadows = LevelStateShadowMapsOn();
    for (PedAnimSlot& s : animSlots) {
        if (!s.instance) continue;
        const VxVec at{s.matrix.m[12], s.matrix.m[13], s.matrix.m[14]};
        // The shadow maps the pedestrian's box touches go to the renderer's
        // caster mask for this draw alone; the pose is the full one.
        u32 casts = 0;
        if (shadows && InViewDepthRange(&at, 0.0f, shadowRange)) {
            const VxVec lo{at.x - 1.5f, at.y - 1.5f, at.z - 1.5f}, hi{at.x + 1.5f, at.y + 1.5f, at.z + 1.5f};
            casts = ShadowFrustumTestBox(&lo, &hi);
        }
        if (casts) ShadowFrustumDrawMask(casts);
        charbaseDrawInstance(s.instance, &s.matrix, nullptr, nullptr, 0, nullptr);
        if (casts) ShadowFrustumDrawMask(0);
    }
}

// Undoes everything a spawn counted: the pool total, the zone's counter, the animation slot and
// the cell. The early return makes a second release harmless, and the tests for zero keep the
// unsigned counters from wrapping.
void Pedestrians::Release(Pedestrian* p) {
    if (!p->Alive()) return;
    p->flags &= ~PED_ALIVE;
    if (aliveCount) --aliveCount;
    p->slot = -1;
    LevelRecord* level = g_currentLevel;
    if (level && p->zone >= 0 && p->zone < LEVEL_ZONES && level->zones[p->zone].active &&
        level->zones[p->zone].counter)
        --level->zones[p->zone].counter;
    p->zone = -1;
    if (p->animSlot != PED_NO_ANIM_SLOT) {
        if (p->animSlot < PED_POOL) animSlots[p->animSlot].Free();
        p->animSlot = PED_NO_ANIM_SLOT;
    }
    if (p->cell >= 0 && grid[p->cell].count) --grid[p->cell].count;
    p->cell = -1;
}

// Remainders 0 to 6 all give a capacity of 6 and 7 to 13 give themselves, so about half the cells
// hold six and none holds more than thirteen.
void Pedestrians::ResetGrid() {
    for (PedCell& c : grid) {
        c.count = 0;
        const u32 r = VxRand() % 14;
        c.capacity = (u8)(r < 6 ? 6 : r);
    }
}

void Pedestrians::Reset() {
    ResetGrid();
    if (pool)
        for (int i = 0; i < PED_POOL; ++i) {
            // ResetGrid has already zeroed the counts, so the cell is forgotten first to keep
            // Release from touching the fresh grid.
            pool[i].cell = -1;
            Release(&pool[i]);
        }
    aliveCount = visibleCount = frameCount2 = 0;
    gridCursor = 0;
    crowd.panicTimer = 0.0f;
    crowd.probesThisFrame = 0;
    crowd.probeResume = 0;
    crowd.probeWaitingMax = 0;
    for (auto& v : visible) v = nullptr;
    for (PedAnimSlot& s : animSlots) s.Free();
    crowd.drawDistance = DrawDistance();
    crowd.spawnRadius = crowd.drawDistance + PED_SPAWN_BAND;
    ShellViewCamera c;
    PlayViewCamera(&c);
    crowd.spawnCentre = VuVec::FromVxVec(c.position);
}

// Puts out a random number of occupants, from one up to the number of seats in the type's list. An
// unknown type, a missing matrix or an unreadable list does nothing.
void Pedestrians::SpawnVehicleOccupants(const VuMtx* matrix, u32 driveType, u32 state) {
    if (!matrix || driveType >= (u32)PED_DRIVE_TYPES || !pool) return;
    size_t size = 0;
    const u8* bytes = PedSpawnListBytes(occupantTemplate[driveType], &size);
    PedSeat seats[PED_SPAWN_POINTS_MAX];
    const int count = bytes ? PedSpawnListRead(bytes, size, seats, PED_SPAWN_POINTS_MAX) : -1;
    if (count <= 0) return;
    int order[PED_SPAWN_POINTS_MAX];
    bool taken[PED_SPAWN_POINTS_MAX] = {};
    const int n = (int)((VxRand() >> 16) % (u32)count) + 1;
    // Seat 0 is taken first on each call; the random draw applies to the rest.
    order[0] = 0;
    taken[0] = true;
    for (int k = 1; k < n; ++k) {
        // Draws an index among the seats still free, and the loop counts down over them. With four
        // seats and seat 0 taken, a pick of 1 passes seat 1 and takes seat 2.
        int pick = (int)((VxRand() >> 16) % (u32)(count - k));
        for (int i = 0; i < count; ++i) {
            if (taken[i]) continue;
            if (pick-- == 0) {
                order[k] = i;
                taken[i] = true;
                break;
            }
        }
    }
    for (int k = 0; k < n; ++k) {
        const s32 slot = FindFreeSlot(true);
        // With no reserved slot left or the density cap reached, the remaining occupants are
        // dropped. A failed setup instead frees its slot and goes on to the next seat.
        if (slot < 0) return;
        Pedestrian* p = &pool[slot];
        if (!p->InitAsOccupant(crowd, (s16)slot, *matrix, state, seats[order[k]])) {
            p->flags &= ~PED_ALIVE;
            p->slot = -1;
            continue;
        }
        UpdateCell(p);
        ++aliveCount;
    }
}

void PedestriansSetAvoidance(const VuVec& centre, f32 speedScale, f32 radius, f32 xScale, f32 zScale, u16 heading) {
    if (!g_pedestrians) return;
    PedAvoidance& a = g_pedestrians->crowd.avoidance;
    a.centre = centre;
    a.speedScale = speedScale;
    a.radius = radius;
    a.xScale = xScale;
    a.zScale = zScale;
    a.heading = heading;
}

void PedestriansSpawnOccupants(const VuMtx* matrix, u32 driveType, s32 state) {
    if (g_pedestrians) g_pedestrians->SpawnVehicleOccupants(matrix, driveType, (u32)state);
}

// The factory passes a null pool, so the constructor takes its pool from the loader's cursor. The
// hook assigned afterwards is how ground vehicles reach SpawnVehicleOccupants.
void PedestriansRegister() {
    ThingFactoryRegister(MODULE_PEDESTRIANS, sizeof(Pedestrians),
                         [](void* memory, u8** cursor, u8** end, u32) -> thing* {
                             return new (memory) Pedestrians(nullptr, cursor, end);
                         });
    g_spawnVehicleOccupants = PedestriansSpawnOccupants;
}
