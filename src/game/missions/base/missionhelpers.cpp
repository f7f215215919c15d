// missionhelpers: the one-line helpers of the mission classes.
#include "game/missions/base/missionhelpers.h"

#include "game/shell/creatureshooks.h"
#include "game/shell/placements.h"
#include "game/world/managers/scenemanager.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Turns raw mission data into values the modules can use: guarded float arithmetic, placement
// positions and matrices, and hash lookups for portraits and radar blips. The lookups scan two
// constant tables from the front and fall back to a fixed value. The scene calls go through
// g_sceneManager and test their pointers first, so they can be made while no scene exists.
struct Portrait {
    u32 hash;
    s32 index;
};

// The characters whose heads the portrait bars show.
constexpr Portrait kPortraits[] = {
    {0xa6260e64, 1},  {0xa6279b8d, 1}, {0xfc07d286, 3},  {0x1aca7a09, 4}, {0xcec2809c, 5},
    {0x83a3a7c4, 6},  {0x0ad84f8f, 7}, {0xac5e0be1, 8},  {0x48ee812f, 9}, {0x739ecd64, 10},
    {0xa659a4cc, 11}, {0x9b121a80, 12}, {0x7c4cb240, 12}, {0x4ee94ce3, 13},  // "Destruction"
    {0x483a8931, 14},
};

struct Blip {
    u32 hash;
    RadarBlipStyleRecord style;
};

constexpr u32 kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF, kBlue = 0xFF0000FF, kRed = 0xFFFF0000;

constexpr Blip kBlips[] = {
    {0xa9ffb776, {7, kGreen}},  {0xf489a4d0, {7, kGreen}},  {0x645837bd, {33, kWhite}}, {0x3f51f264, {9, kWhite}},
    {0x071d2096, {0, kBlue}},   {0xbcffc502, {0, kBlue}},   {0x3e6a7d61, {0, kRed}},    {0xa030fcad, {0, kRed}},
    {0x4a81cc2b, {37, kWhite}}, {0x50a103e4, {25, kWhite}}, {0xa35e5a6b, {35, kWhite}}, {0x7c19cc3c, {1, kWhite}},
    {0xa5c4f9e6, {2, kWhite}},  {0xdfc50de8, {7, kBlue}},   {0xd8a43562, {7, kBlue}},   {0xcfe39896, {29, kWhite}},
    {0xba138c0d, {31, kWhite}}, {0xd3937731, {27, kWhite}}, {0xf011c5a5, {7, 0xFF00FFFF}},
    {0xee364d88, {0, kGreen}},  {0xfe698850, {0, kGreen}},
};

}  // namespace

f32 SafeDivide(f32 a, f32 b) { return a == 0.0f || b == 0.0f ? 0.0f : a / b; }

// A float outside the s32 range has no defined cast, so such values are caught first. 2147483520
// is the largest float below 2^31: from there up the result is 2147483647, and from its negative
// down it is -2147483647.
s32 CutToInt(f32 v) {
    // Only NaN differs from itself, and both range tests below would let it through to the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 0x7FFFFFFF;
    if (v <= -2147483520.0f) return -0x7FFFFFFF;
    return (s32)v;
}

// With current 0, target 10, rate 0.5 and maxStep 2 the step is 5, cut to 2, so the result is 2.
// maxStep must not be negative, or the two limits cross.
f32 SeekClamped(f32 current, f32 target, f32 rate, f32 maxStep) {
    const f32 r = rate < 0.0f ? 0.0f : rate > 1.0f ? 1.0f : rate;
    f32 step = (target - current) * r;
    if (step > maxStep) step = maxStep;
    if (step < -maxStep) step = -maxStep;
    return current + step;
}

void PlacementPosition(const PlacementRecord* p, VuVec* out) {
    if (!p || !out) return;
    out->x = (f32)p->position[0] * PLACEMENT_SCALE_UNIT;
    out->y = (f32)p->position[1] * PLACEMENT_SCALE_UNIT;
    out->z = (f32)p->position[2] * PLACEMENT_SCALE_UNIT;
}

void PackedPlacementToMatrix(const PlacementRecord* p, VuMtx* out) { PlacementMatrix(p, out); }

const PlacementRecord* LocatorFind(u32 hash) { return PlacementFindById(hash); }

void VuMtxMulAffine(const VuMtx* a, const VuMtx* b, VuMtx* out) {
    if (!a || !b || !out) return;
    // The product is built apart from out, because out may be a or b and their cells are read
    // until the last sum is done.
    VuMtx r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            f32 s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a->m[i * 4 + k] * b->m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    *out = r;
}

bool MissionCreaturePosition(Creature* c, VxVec* out) {
    return c && out && g_shellCreature.position && g_shellCreature.position(c, out);
}

// Hashes may share an index, as two do for 12. The table's indices start at 1, which leaves 0 free
// to mean no portrait.
s32 PortraitIndexFromHash(u32 hash) {
    for (const Portrait& p : kPortraits)
        if (p.hash == hash) return p.index;
    return 0;
}

RadarBlipStyleRecord RadarBlipStyle(u32 hash) {
    for (const Blip& b : kBlips)
        if (b.hash == hash) return b.style;
    return {7, kWhite};
}

bool MissionSceneExists() { return g_sceneManager && g_sceneManager->world; }

void MissionSceneReleaseLoosePieces() {
    if (g_sceneManager && g_sceneManager->bodies) g_sceneManager->bodies->ReleaseAll();
}

bool MissionSceneRemoveBody(const char* name) {
    RigoScene* scene = MissionSceneExists() ? g_sceneManager->world : nullptr;
    // A null name ends like a name no body bears: false, with the scene unchanged.
    RigidBody* body = scene && name ? scene->FindBody(name) : nullptr;
    if (!body) return false;
    scene->RemoveBody(body);
    return true;
}
