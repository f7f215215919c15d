// buildingfx: the effects of destroyed building sections (see buildingfx.h).
#include "game/world/managers/buildingfx.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/recordutil.h"
#include "game/shell/renderhooks.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/buildings.h"
#include "game/world/records/parttypes.h"
#include "game/world/records/physblast.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physquery.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"

// Plays the smoke, fires, sparks, small explosions and debris that follow the loss of a building
// section. SectionDestroyed emits the smoke at once, then starts an effect or a part for each
// matching record of the building type's file list. Effects live in a fixed pool whose slots come
// from a free list that Update refills once per call, so a burst of starts beyond the list is
// dropped. Draw drives Update, which ages the effects, emits them, sets off their blasts and
// starts their follow-ups. Names must have been turned into ids by Resolve before anything can
// show.
BuildingFXMan* g_buildingFx = nullptr;

// index, chained, follow-up, follow-up PART, height, lifetime, draw distance
// squared, count, flags, name, scale.
const BuildingFxDef g_buildingFxDefs[BUILDFX_EFFECTS] = {
    {0, -1, -1, -1, 0.0f, 15.0f, 32000.0f, 15, 0, "NewBuildFire1", 1.0f},
    {1, -1, -1, -1, 0.0f, 17.0f, 48000.0f, 15, 0, "NewBuildFire2", 1.0f},
    {2, -1, -1, -1, 0.0f, 19.0f, 48000.0f, 15, 0, "NewBuildFire3", 1.2f},
    {3, -1, -1, -1, 0.0f, 21.0f, 48000.0f, 15, 0, "NewBuildFire1", 1.2f},
    {4, -1, -1, -1, 0.0f, 23.0f, 48000.0f, 15, 0, "NewBuildFire2", 1.4f},
    {5, -1, -1, -1, 0.0f, 25.0f, 48000.0f, 15, 0, "NewBuildFire3", 1.4f},
    {6, -1, -1, -1, 0.0f, 15.0f, 48000.0f, 15, 0, "NewBuildFire1", 1.6f},
    {7, -1, -1, -1, 0.0f, 18.0f, 48000.0f, 15, 0, "NewBuildFire2", 1.6f},
    {8, -1, -1, -1, 0.0f, 12.0f, 48000.0f, 15, 0, "NewBuildFire3", 1.8f},
    {9, -1, 12, -1, 0.0f, 14.0f, 48000.0f, 15, 0, "NewBuildFire1", 1.8f},
    {10, -1, 13, -1, 0.0f, 16.0f, 48000.0f, 15, 0, "NewBuildFire2", 2.0f},
    {11, -1, 14, -1, 0.0f, 18.0f, 48000.0f, 15, 0, "NewBuildFire3", 2.0f},
    {12, -1, -1, -1, 0.0f, 0.01f, 48000.0f, 1, 0x09, "NewBuildExplode", 1.5f},
    {13, -1, -1, -1, 0.0f, 0.01f, 48000.0f, 1, 0x11, "NewBuildExplode", 3.0f},
    {14, -1, -1, -1, 0.0f, 0.01f, 48000.0f, 1, 0x21, "NewBuildExplode", 5.0f},
    {15, -1, -1, -1, 0.2f, 10.0f, 48000.0f, 10, 0, "SmallFireSmoke", 1.5f},
    {16, -1, -1, -1, 0.4f, 20.0f, 48000.0f, 10, 0, "MediumFireSmoke", 2.0f},
    {17, -1, -1, -1, 0.6f, 30.0f, 48000.0f, 10, 0, "LargeFireSmoke", 3.0f},
    {18, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "SmallSmoke", 1.0f},
    {19, -1, -1, -1, 0.0f, 20.0f, 48000.0f, 10, 0, "MediumSmoke", 1.5f},
    {20, -1, -1, -1, 0.0f, 30.0f, 48000.0f, 10, 0, "LargeSmoke", 2.0f},
    {21, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "SmallSparks", 1.0f},
    {22, -1, 12, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "SmallSparks", 1.0f},
    {23, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "MediumSparks", 1.0f},
    {24, -1, 13, -1, 0.0f, 20.0f, 48000.0f, 10, 0, "MediumSparks", 1.0f},
    {25, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "LargeSparks", 1.0f},
    {26, -1, 14, -1, 0.0f, 30.0f, 48000.0f, 10, 0, "LargeSparks", 1.0f},
    {27, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {28, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {29, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {30, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {31, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {32, -1, 12, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {33, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {34, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {35, -1, -1, 1, 0.0f, 0.01f, 48000.0f, 1, 0x21, "BuildBitExplode", 1.0f},
    {36, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 10, 0, "", 1.0f},
    {37, -1, 38, -1, 0.0f, 10.0f, 48000.0f, 15, 0, "NewBuildFire1", 0.3f},
    {38, -1, 39, -1, 0.0f, 10.0f, 48000.0f, 15, 0, "NewBuildFire2", 0.6f},
    {39, -1, 14, -1, 0.0f, 10.0f, 48000.0f, 15, 0, "NewBuildFire3", 1.0f},
    {40, -1, -1, -1, 0.0f, 10.0f, 48000.0f, 1, 0x02, "SparkDrop", 1.0f},
    {41, -1, -1, 5, 0.0f, 10.0f, 48000.0f, 1, 0x41, "PO_AirCon", 1.0f},
    {42, -1, -1, 6, 0.0f, 10.0f, 48000.0f, 1, 0x41, "PART_Fridge", 1.0f},
    {43, -1, -1, 7, 0.0f, 10.0f, 48000.0f, 1, 0x41, "PART_washingMachine", 1.0f},
    {44, -1, -1, 8, 0.0f, 0.01f, 48000.0f, 1, 0x01, "", 1.0f},
};

// Rows are found by position: a file record's effect number and a definition's follow-up PART both
// index this table. Definition 41, for example, names part 5, so moving a row redirects them.
const BuildingPartDef g_buildingPartDefs[BUILDFX_PARTS] = {
    {0, 0, 3000.0f, 1, 0, "BFXBounce"},      {1, 0, 3000.0f, 1, 0, "BuildRubble"},
    {2, 0, 3000.0f, 1, 0, "BFXGasFireExp2"}, {3, 0, 3000.0f, 1, 0, "BFXGasFireExp3"},
    {4, 0, 3000.0f, 1, 0, "BFXGasFireExp4"}, {5, 0, 3000.0f, 1, 0, "BuildRubble"},
    {6, 0, 3000.0f, 1, 0, "FridgeExplode"},  {7, 0, 3000.0f, 1, 0, "WashExplode"},
    {8, 0, 3000.0f, 1, 0, "StadSeats"},
};

namespace {

// Definitions with a shorter lifetime than this take the caller's instead. Definition 0 runs its
// own 15.0 whatever the record says, while definition 12, at 0.01, waits as long as StartEffect is
// told.
constexpr f32 kLifetimeOwn = 0.05f;
// A quarter turn, with 0x10000 to the full circle.
constexpr s16 kSmokeOutTilt = 0x4000;
// About 20 degrees: 0x0E38 is 3640 of 65536 units.
constexpr u32 kPartTilt = 0x0E38;


// A heading of x and z in 16-bit angle units.
u32 Heading(f32 x, f32 z) { return (u32)(s32)std::lround(std::atan2(x, z) * 10430.378f) & 0xFFFF; }

// Emits once and keeps no handle, so the burst can't be stopped or moved afterwards. A negative
// particle, the mark of an id not resolved, emits nothing. The rotation is set through the handle
// and so has to follow the emission.
void Burst(s32 particle, const VuVec& at, f32 scale, bool turned, s16 tilt, u32 yaw) {
    if (particle < 0) return;
    u32 handle = VX_PARTICLE_NO_HANDLE;
    VxParticleEmitScaled(&handle, particle, &at, nullptr, nullptr, 1, scale);
    if (turned) VxParticleSetRotation(handle, tilt, (s16)(u16)yaw);
}

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Only the low two bits of the grade count: 0 keeps all the debris, 3 none, and 4 wraps round to
// 1.0 again.
f32 BuildingDebrisFactor(u8 grade) {
    static const f32 kFactor[4] = {1.0f, 0.66f, 0.33f, 0.0f};
    return kFactor[grade & 3];
}

void BuildingFxFreeList::Reset() { *this = BuildingFxFreeList{}; }

// Hands out each entry of the current half once. After that it gives -1 until the next Refill, and
// callers drop their effect or part.
s32 BuildingFxFreeList::Take() {
    const u8 b = current & 1;
    if (cursor[b] >= count[b]) return -1;
    return entries[b][cursor[b]++];
}

// Fills the half not in use and then switches to it; entries left in the old half are forgotten.
// Indexes past BUILDFX_FREE are ignored, so the caller may offer more than fit.
void BuildingFxFreeList::Refill(const u8* indexes, int n) {
    const u8 b = (u8)((current + 1) & 1);
    count[b] = (u8)(n < BUILDFX_FREE ? n : BUILDFX_FREE);
    cursor[b] = 0;
    for (int i = 0; i < count[b]; ++i) entries[b][i] = indexes[i];
    current = b;
}

// The emitters get their no-handle value first, so that Reset and the destructor never release a
// handle that was not given out.
BuildingFXMan::BuildingFXMan(u8** cursor, u8** end) {
    type = QL_BUILDINGFX;
    g_buildingFx = this;
    for (BuildingFx& e : effects) e.emitter = VX_PARTICLE_NO_HANDLE;
    Resolve();
    effectFree.Reset();
    partFree.Reset();
    // Without a file no building type has records (the read clears them).
    ReadFile(cursor, end ? *end : nullptr);
    // Drops the smoke ids Resolve has just found. Burst skips negative ids, so no section smoke
    // appears until Resolve runs again, as it does in EnterLevel.
    smokeIn = smokeOut = smokeDrop = -1;
}

// The global pointer is cleared only if it still points here, so destroying an old manager leaves
// a newer one in place.
BuildingFXMan::~BuildingFXMan() {
    for (BuildingFx& e : effects)
        if ((e.flags & BUILDFX_STARTED) && e.emitter != VX_PARTICLE_NO_HANDLE) VxParticleRelease(&e.emitter);
    if (g_buildingFx == this) g_buildingFx = nullptr;
}

// Gives each definition either a scene object or a particle id, never both; the other stays null
// or -1. Repeated at each level entry, since the scene objects are looked up in the level.
void BuildingFXMan::Resolve() {
    for (int i = 0; i < BUILDFX_EFFECTS; ++i) {
        const BuildingFxDef& d = g_buildingFxDefs[i];
        specials[i] = nullptr;
        particleIds[i] = -1;
        if (d.flags & BUILDFX_DEF_SPECIAL) {
            ShellSpecial s = nullptr;
            if (LevelFindSpecial(&s, d.name, 0, true)) specials[i] = s;
        } else if (d.name[0]) {
            particleIds[i] = ParticleFind(d.name);
        }
    }
    // Without the world's lookup hook every part type is -1: StartPart then still uses up a slot
    // but emits nothing.
    for (int i = 0; i < BUILDFX_PARTS; ++i)
        partTypes[i] = g_shellWorld.partTypeFind && g_buildingPartDefs[i].name[0]
                           ? g_shellWorld.partTypeFind(g_buildingPartDefs[i].name)
                           : -1;
    smokeIn = ParticleFindInSet("BuildSmokeIn", 0);
    smokeOut = ParticleFindInSet("BuildSmokeOut", 0);
    smokeDrop = ParticleFindInSet("BuildSmokeDrop", 0);
}

bool BuildingFXMan::ReadFile(u8** cursor, u8* end) {
    fileState = ReadBuildFx(&file, cursor, end);
    return fileState == 1;
}

void BuildingFXMan::EnterLevel(LevelRecord*, u8**, u8**) {
    LevelStateMemMarkStart();
    Resolve();
    LevelStateMemMarkEnd("cBuildingFXMan");
}

// Building occupants (kind 2 records) are dropped on load, so there is no
// animation to update.
void BuildingFXMan::Process(ThingContext*, VxPad**) {}

// Held emitters are released before their flags are cleared, as BUILDFX_STARTED is what tells that
// a handle is owned. The free lists can stay as they are: the slots they hold are still unused.
void BuildingFXMan::Reset() {
    VxParticleReleaseStarted();
    for (BuildingFx& e : effects) {
        if ((e.flags & BUILDFX_STARTED) && e.emitter != VX_PARTICLE_NO_HANDLE) VxParticleRelease(&e.emitter);
        e.flags = 0;
        e.emitter = VX_PARTICLE_NO_HANDLE;
    }
    for (BuildingFx& p : parts) p.flags = 0;
}

// Each section has four bits, eight sections to a word: section 11 is in word 1, shifted by 12.
// Out of range gives 0, which means no outer wall and so no outward smoke.
u8 BuildingFXMan::FaceMask(u32 t, u32 s) const {
    if (t >= BUILDFX_TYPES || s >= BUILDFX_SECTIONS) return 0;
    return (u8)((faceMasks[t][s / 8] >> ((s % 8) * 4)) & 0xF);
}

// Finds which outer walls each section touches: bit 1 for +z, 2 for +x, 4 for -z, 8 for -x. With a
// half width of 9, a section centred at x 6 with half size 3 ends at 9 and gets bit 2. Needs the
// building set loaded. Masks are kept per type but measured with the instance's scale, so the last
// instance of a type decides them.
void BuildingFXMan::ComputeFaceMasks() {
    const BuildingSet& b = g_buildings;
    for (s32 i = 0; i < b.instanceCount; ++i) {
        const BuildingInstance& in = b.instances[i];
        if (in.type >= b.typeCount || in.type >= BUILDFX_TYPES) continue;
        const BuildingType& t = b.types[in.type];
        if (!t.sections) continue;
        const f32 bx = t.halfExtents.x * in.scale[0], bz = t.halfExtents.z * in.scale[2];
        for (u32 s = 0; s < t.sectionCount && s < BUILDFX_SECTIONS; ++s) {
            const BuildingSection& c = t.sections[s];
            // The box's x and z ranges in the placed building's units: a
            // face lies on a wall when all its corners do.
            const f32 x0 = (c.x - t.sectionHalf.x) * in.scale[0], x1 = (c.x + t.sectionHalf.x) * in.scale[0];
            const f32 z0 = (c.z - t.sectionHalf.z) * in.scale[2], z1 = (c.z + t.sectionHalf.z) * in.scale[2];
            u32 mask = 0;
            if (std::fabs(z1 - bz) <= 0.1f) mask |= 1;
            if (std::fabs(x1 - bx) <= 0.1f) mask |= 2;
            if (std::fabs(z0 + bz) <= 0.1f) mask |= 4;
            if (std::fabs(x0 + bx) <= 0.1f) mask |= 8;
            const u32 shift = (s % 8) * 4;
            // The section's old four bits are cleared first, so a second instance or a second run
            // replaces the mask instead of adding to it.
            faceMasks[in.type][s / 8] = (faceMasks[in.type][s / 8] & ~(0xFu << shift)) | (mask << shift);
        }
    }
}

void BuildingFXMan::NotifyStage(BuildingInstance*, int stage) { lastStage = stage; }

// M places both the smoke and the file's points, which are stored relative to the building's half
// size. k is the section, matched against the mask and the records.
void BuildingFXMan::SectionDestroyed(BuildingInstance* building, const VuMtx& M, u32 k) {
    if (!building || building->type >= g_buildings.typeCount) return;
    const u32 t = building->type;
    const BuildingType& type = g_buildings.types[t];
    // The building's half size as placed (its extents times its scale): the
    // smoke's faces and the file's points are measured by it.
    const VuVec S(type.halfExtents.x * building->scale[0], type.halfExtents.y * building->scale[1],
                  type.halfExtents.z * building->scale[2]);
    const VuVec position(M.m[12], M.m[13], M.m[14]);
    // Taking the position off again leaves only the turned half diagonal, which gives the
    // building's heading and its reach.
    const VuVec across = VuVec(S.x, 0.0f, S.z).TransformedBy(M).Sub(position);
    const u32 a = Heading(across.x, across.z);
    // Half the longer horizontal reach, held to 1 to 5: a reach of 9 gives 4.5, one of 14 is cut
    // from 7 to 5.
    const f32 s = Clamp(std::fmax(std::fabs(across.x), std::fabs(across.z)) * 0.5f, 1.0f, 5.0f);
    Burst(smokeIn, position, 1.2f * s, false, 0, 0);
    const u8 mask = FaceMask(t, k);
    // In the order of the mask's bits, as is the yaw table below; the three must change together.
    // The factor 1.2 puts the smoke a little outside the wall.
    const VuVec faces[4] = {VuVec(0.0f, 0.0f, 1.2f * S.z), VuVec(1.2f * S.x, 0.0f, 0.0f), VuVec(0.0f, 0.0f, -1.2f * S.z),
                            VuVec(-1.2f * S.x, 0.0f, 0.0f)};
    // Quarter turns from the heading. The subtraction may wrap below zero, which the 16-bit mask
    // at the calls puts right: 0x1000 less 0x4000 becomes 0xD000.
    const u32 yaws[4] = {a + 0x4000, a + 0x8000, a - 0x4000, a};
    for (int bit = 0; bit < 4; ++bit) {
        if (!(mask & (1u << bit))) continue;
        const VuVec at = faces[bit].TransformedBy(M);
        Burst(smokeOut, at, s, true, kSmokeOutTilt, yaws[bit] & 0xFFFF);
        Burst(smokeDrop, at, s, true, 0, yaws[bit] & 0xFFFF);
    }
    const BuildFxList& list = file.lists[t];
    for (u32 i = 0; i < list.count && file.records; ++i) {
        const s32 r = list.first + (s32)i;
        // A list that runs past the records ends here rather than reading beyond them.
        if (r < 0 || r >= file.recordCount) break;
        const BuildFxRecord& rec = file.records[r];
        if (rec.Dropped() || rec.Section() != k) continue;
        // Maps 0..255 to just inside -1..1: 0 gives -0.9999, 51 about -0.6, 255 gives 0.9999. The
        // point therefore stays within the building's box.
        auto coord = [](u8 byte) { return ((f32)byte / 255.0f * 2.0f - 1.0f) * 0.9999f; };
        const VuVec local(coord(rec.bytes[2]) * S.x, coord(rec.bytes[3]) * S.y, coord(rec.bytes[4]) * S.z);
        const VuVec p = local.TransformedBy(M);
        // A byte is a 256th of a turn, so 64 is 0x4000, a quarter.
        const u32 yawByte = (u32)rec.bytes[5] * 256u;
        // The two kinds read the building's turn with opposite signs: where one gets 0x2000 the
        // other gets 0xE000. Byte 6 is a lifetime in tenths, used only by definitions without
        // their own.
        if (rec.Kind() == BUILDFX_KIND_PARTICLE)
            StartEffect(p, rec.Effect(), (Heading(-M.m[2], M.m[0]) + yawByte) & 0xFFFF, (f32)rec.bytes[6] * 0.1f);
        else if (rec.Kind() == BUILDFX_KIND_PART)
            StartPart(p, rec.Effect(), (Heading(M.m[2], M.m[0]) + yawByte) & 0xFFFF);
    }
}

// Starts nothing, without telling the caller, when the definition is out of range, the free list
// is used up or the lifetime is not positive.
void BuildingFXMan::StartEffect(const VuVec& point, s32 def, u32 yaw, f32 lifetime) {
    if (def < 0 || def >= BUILDFX_EFFECTS) return;
    const s32 index = effectFree.Take();
    if (index < 0) return;
    const BuildingFxDef& d = g_buildingFxDefs[def];
    BuildingFx& e = effects[index];
    const f32 remaining = d.lifetime >= kLifetimeOwn ? d.lifetime : lifetime;
    // The slot taken is not lost: it was never marked active, so the next Update lists it as free
    // again.
    if (!(remaining > 0.0f)) return;
    e = BuildingFx{};
    e.position = VuVec(point.x, point.y + d.heightOffset, point.z);
    e.flags = BUILDFX_ACTIVE;
    e.remaining = remaining;
    e.scale = d.scale;
    e.particle = particleIds[def];
    e.emitter = VX_PARTICLE_NO_HANDLE;
    e.count = d.count;
    e.defFlags = d.flags;
    e.drawDistanceSq = d.drawDistanceSq;
    e.followUp = d.followUp;
    e.followUpPart = d.followUpPart;
    e.yaw = yaw & 0xFFFF;
    e.special = specials[def];
    // These definitions hold one emitter for their whole life; the others are emitted by Update,
    // frame by frame or once at the end.
    if ((d.flags & BUILDFX_DEF_EMITTER) && e.particle >= 0) {
        VxParticleEmitScaled(&e.emitter, e.particle, &e.position, nullptr, nullptr, e.count, e.scale);
        e.flags |= BUILDFX_STARTED;
    }
}

void BuildingFXMan::StartPart(const VuVec& point, s32 def, u32 yaw) {
    if (def < 0 || def >= BUILDFX_PARTS) return;
    const s32 index = partFree.Take();
    if (index < 0) return;
    BuildingFx& p = parts[index];
    p = BuildingFx{};
    p.position = point;
    p.flags = BUILDFX_ACTIVE;
    p.particle = partTypes[def];
    p.yaw = yaw & 0xFFFF;
    p.count = 1;
    // For a part this field holds the tilt angle, not definition bits. Update tests the bits of
    // the effects pool only.
    p.defFlags = kPartTilt;
    // A one-shot of the PART system, tipped forward and turned to the yaw.
    if (p.particle < 0) return;
    const s32 emitter = PartStartEmitterOrNone(p.particle, &point);
    if (emitter >= 0) PartEmitterSetRotation(emitter, (u16)kPartTilt, (u16)p.yaw, 0);
}

// Ages every active effect by f. The free lists are refilled before the loop, so a slot that ends
// during it is not handed out again until the next call.
void BuildingFXMan::Update(const VuVec& camera, f32 f) {
    u8 free[BUILDFX_FREE];
    for (int i = 0; i < BUILDFX_FREE; ++i) free[i] = (u8)i;
    // Part slots are offered again on every call, active or not, since the PART system runs the
    // part once started. The list only limits how many start between two calls.
    partFree.Refill(free, BUILDFX_FREE);
    int n = 0;
    for (int i = 0; i < BUILDFX_POOL && n < BUILDFX_FREE; ++i)
        if (!(effects[i].flags & BUILDFX_ACTIVE)) free[n++] = (u8)i;
    effectFree.Refill(free, n);
    for (BuildingFx& e : effects) {
        if (!(e.flags & BUILDFX_ACTIVE)) continue;
        const f32 d2 = e.position.Sub(camera).LengthSq();
        const bool started = (e.flags & BUILDFX_STARTED) != 0;
        // Out of range ends an effect for good, with no blast and no follow-up, even for a
        // one-shot still waiting. The limit is squared: 48000 is about 219 units.
        if (d2 >= e.drawDistanceSq) {
            if (started) VxParticleReleaseFade(&e.emitter);
            e.remaining = 0.0f;
            e.flags = 0;
            continue;
        }
        if ((e.defFlags & BUILDFX_DEF_SPECIAL) && e.special && g_shellRender.specialDraw) {
            VuMtx m;
            VxMtxSetRotateY(&m, (VxAngle)(s16)(u16)e.yaw);
            m.m[12] = e.position.x, m.m[13] = e.position.y, m.m[14] = e.position.z;
            g_shellRender.specialDraw(e.special, &m);
        }
        if (!(e.defFlags & BUILDFX_DEF_ONESHOT)) {
            // An effect holding an emitter is not emitted here too, or it would show twice.
            if (!started && e.particle >= 0)
                VxParticleAddEffectRotatedScaled(e.particle, &e.position, e.count, f, 0, (s16)(u16)e.yaw, e.scale);
            e.remaining -= f;
            if (e.remaining > 0.0f) continue;
            e.flags = 0;
            if (started) VxParticleReleaseFade(&e.emitter);
            // Definition 37 burns for 10.0, then starts 38, then 39, then 14, whose own 0.01 is
            // too short to count, so it waits this random time.
            if (e.followUp >= 0) StartEffect(e.position, e.followUp, e.yaw, 2.0f * VxRandFloat());
            continue;
        }
        // For a one-shot the lifetime is a delay: nothing is emitted until it runs out, then
        // blast, burst and follow-ups all come in the same frame.
        e.remaining -= f;
        if (e.remaining > 0.0f) continue;
        e.flags = 0;
        const u32 size = e.defFlags & (BUILDFX_DEF_SMALL | BUILDFX_DEF_MEDIUM | BUILDFX_DEF_LARGE);
        if (size) {
            // The largest size bit set wins.
            const int grade = (size & BUILDFX_DEF_LARGE) ? 2 : (size & BUILDFX_DEF_MEDIUM) ? 1 : 0;
            static const f32 kRadius[3] = {3.0f, 5.0f, 8.75f};
            static const f32 kForce[3] = {40000.0f, 45000.0f, 50000.0f};
            // A new serial for each blast, because a building ignores a serial that has already
            // damaged it.
            DamageBuildingsAt(e.position, kRadius[grade], 1.0f, 1.0f, ExplosionNextSerial(), -1, -1, false);
            PhysBlast b;
            b.Init();
            b.position = e.position;
            b.force = kForce[grade];
            b.radius = 9.0f;
            b.impactType = grade == 0 ? 7u : 8u;
            b.side = 0;
            b.Apply();
        }
        if (e.particle >= 0) {
            u32 burst = VX_PARTICLE_NO_HANDLE;
            VxParticleEmitScaled(&burst, e.particle, &e.position, nullptr, nullptr, e.count, e.scale);
        }
        // Reading e is still valid after its flags are cleared: its slot was active when the free
        // list was made, so StartEffect can't overwrite it here.
        if (e.followUp >= 0) StartEffect(e.position, e.followUp, e.yaw, 2.0f * VxRandFloat());
        if (e.followUpPart >= 0) StartPart(e.position, e.followUpPart, e.yaw);
    }
}

// The effects advance only here, so a second call in a frame would age them twice, and a paused
// level freezes them. With no current camera, distances are measured from the origin.
void BuildingFXMan::Draw() {
    if (LevelStateIsPaused()) return;
    const VxCamera* c = VxCameraGetCurrent();
    const VuVec eye = c ? VuVec(c->matrix.m[12], c->matrix.m[13], c->matrix.m[14]) : VuVec();
    Update(eye, GameFrameTime);
}

void BuildingFXManRegister() {
    ThingFactoryRegister(MODULE_BUILDINGFX_MAN, sizeof(BuildingFXMan),
                         [](void* memory, u8** cursor, u8** end, u32) -> thing* {
                             // Built in place in memory the factory supplies, sized by the
                             // registration above; the cursor and end go on to the effects file's
                             // read.
                             return new (memory) BuildingFXMan(cursor, end);
                         });
}
