// missionbuildingprops: props that stand and fall with building sections.
//
// A script names a pattern with "!!" in it ("Sign!!" finds Sign00, Sign01,
// ... up to the first gap), the building under a locator, and commits: each
// prop found is tied to the building's section nearest to it, and the
// building starts intact. From then on a prop whose section reaches its
// type's destroyed stage is hidden and its body taken out of the physics
// scene; it comes back when the stage changes again. The first commit also
// protects the module (its key is the protect key), so a level exit does
// not release it.
#include "game/missions/modules/missionbuildingprops.h"

#include <cstdio>
#include <cstring>

#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/leveldata.h"
#include "game/shell/locator.h"
#include "game/shell/worldhooks.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/toolkit/rigospecial.h"

MISSION_MODULE_CLASS(MissionBuildingProps, 0xf14ece46);

namespace {

constexpr u32 kKeyPattern = 0x2ab76e7c;
constexpr u32 kKeyBuilding = 0xb5da7f29;  // "Building"
constexpr u32 kKeyCommit = MISSION_KEY_PROTECT;
constexpr f32 kRayLength = 1000.0f;
constexpr int kNumbers = 100;  // two digits

RigoScene* Scene() { return g_shellWorld.physicsScene ? g_shellWorld.physicsScene() : nullptr; }

// The pattern with its "!!" replaced by n in two digits; false without "!!"
// or when the name does not fit.
bool Name(const char* pattern, int n, char* out, size_t size) {
    const char* at = std::strstr(pattern, "!!");
    if (!at) return false;
    const int r = std::snprintf(out, size, "%.*s%02d%s", (int)(at - pattern), pattern, n, at + 2);
    return r > 0 && (size_t)r < size;
}

}  // namespace

bool MissionBuildingProps::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeyPattern: ArgCopyString(value, pattern, BUILDING_PROPS_PATTERN_SIZE + 1); return true;
    case kKeyBuilding: {
        if (buildingCount < 0 || buildingCount >= BUILDING_PROPS_BUILDINGS) return true;
        buildings[buildingCount] = nullptr;
        LocatorTransform t;
        LocatorTransformInit(&t);
        if (!LocatorGetTransform(&t, HashFromAtLiteral(value)) || !g_shellWorld.sceneRayCast || !g_shellWorld.buildingAt)
            return true;
        const VxVec from = {t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
        const VxVec down = {0.0f, -1.0f, 0.0f};
        VxVec hit;
        if (g_shellWorld.sceneRayCast(&from, &down, kRayLength, &hit)) buildings[buildingCount] = g_shellWorld.buildingAt(&hit);
        return true;
    }
    case kKeyCommit:
        // The first commit is the protect key as well.
        return !(Commit() && buildingCount == 1);
    default: return false;
    }
}

bool MissionBuildingProps::Commit() {
    if (buildingCount < 0 || buildingCount >= BUILDING_PROPS_BUILDINGS) return false;
    BuildingInstance* b = buildings[buildingCount];
    if (!b || !pattern[0]) return false;
    int found = 0;
    char name[BUILDING_PROPS_PATTERN_SIZE + 2];
    for (int n = 0; n < kNumbers && Name(pattern, n, name, sizeof name); ++n) {
        ShellSpecial special = nullptr;
        if (!LevelFindSpecial(&special, name, 0, true) || !special) break;
        VxHSpecial h = const_cast<void*>(special);
        const VuMtx* m = VxSpecialGetMatrix(h);
        const VxVec at = m ? VxVec{m->m[12], m->m[13], m->m[14]} : VxVec{0.0f, 0.0f, 0.0f};
        const s32 section = g_shellWorld.buildingNearestSection ? g_shellWorld.buildingNearestSection(b, &at) : 0;
        const int slot = propIndex + (section > 0 ? section : 0);
        // Props past the limit are left out; the count still says how many
        // the building has, and the update skips the slots it lacks.
        if (slot < BUILDING_PROPS_MAX) {
            props[slot] = special;
            RigoScene* scene = Scene();
            bodies[slot] = scene ? scene->FindBody(name) : nullptr;
        }
        ++found;
    }
    propIndex = (u16)(propIndex + found);
    propCounts[buildingCount] = (s8)found;
    if (g_shellWorld.buildingReset) g_shellWorld.buildingReset(b);
    ++buildingCount;
    return true;
}

void MissionBuildingProps::Update() {
    int base = 0;
    RigoScene* scene = Scene();
    for (int b = 0; b < BUILDING_PROPS_BUILDINGS; ++b) {
        BuildingInstance* building = buildings[b];
        if (!building) continue;
        const s32 final = g_shellWorld.buildingDestroyedStage ? g_shellWorld.buildingDestroyedStage(building) : -1;
        for (int j = base; j < base + propCounts[b] && j < BUILDING_PROPS_MAX; ++j) {
            VxHSpecial h = const_cast<void*>(props[j]);
            if (!h || !VxSpecialExists(h)) continue;
            const s32 stage =
                g_shellWorld.buildingSectionStage ? g_shellWorld.buildingSectionStage(building, j - base) : 0;
            const bool down = stage == final;
            VxSpecialSetEnabled(h, down ? 0 : 1);
            if (scene && bodies[j]) {
                if (down)
                    scene->RemoveBody(bodies[j]);
                else
                    scene->AddBody(bodies[j]);
            }
        }
        base += propCounts[b];
    }
}
