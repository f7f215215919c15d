// The game with a watch on the robots' vehicle forms through a parts reset
// (playrun_kit.h). The scripted keys change the player's robot into its car
// and, once the watch has reset the play, change the new robot into its car
// and back. Once the first car has driven a while the watch makes a mission
// module as a level script makes it (the General module) and tells it the
// full reset, which the module carries out at its next frame: the play's
// parts are reset, the player is made again with forms of its own and the
// level's vehicles are cleared but the persistent ones.
//
// Every level frame the watch checks each form in use: its vehicle must be
// the live one of the direct-drive slot it names (a form left holding a
// released vehicle, or one whose slot another vehicle took, is counted).
// It notes the frames the player spends in its car before and after the
// reset, and whether the car's vehicle was drawn in the frame: on the frames
// the robot is in the middle of its change (drawn on its transform model)
// the vehicle must not be. On the first level frame it also asks the
// physics kit's scene-object calls about the level's "CameraStart" object,
// found as the level's data finds it. At the run's end it says what it saw.
#include <cstdio>
#include <string>
#include <vector>

#include "game/creatures/base/creature.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/missionmodule.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "gameapi/rigosdk/toolkit/rigospecial.h"
#include "main/playrun_kit.h"

namespace {

constexpr u32 kGeneralType = 0xf3a62acd;  // the General mission module
constexpr u32 kFullReset = 0x60a655a7;    // its full reset of the play
constexpr u32 kCarFramesBeforeReset = 20;

bool g_resetSent = false, g_resetDone = false;
u32 g_carBefore = 0, g_carAfter = 0, g_footAfterCar = 0;
u32 g_formsChecked = 0, g_dangling = 0;
u32 g_changeFrames = 0, g_drawnInChange = 0, g_drawnInCar = 0;
bool g_askedKit = false;

std::string Literal(u32 hash) {
    char b[NAME_LITERAL_SIZE];
    AtLiteralWrite(b, hash);
    return std::string(b, NAME_LITERAL_SIZE);
}

void SendFullReset() {
    std::string type = Literal(kGeneralType), name = Literal(NameHash("FormReset"));
    MissionModuleCreate(type.data(), name.data(), nullptr, "Watch", nullptr, 0);
    std::string word = Literal(kFullReset);
    char* argv[1] = {word.data()};
    ModuleManager::SendToModule(NameHash("FormReset"), nullptr, 1, argv, nullptr);
    g_resetSent = true;
}

// The kit's view of a scene object the level's data finds.
void AskKit() {
    g_askedKit = true;
    ShellSpecial found = nullptr;
    if (!LevelFindSpecial(&found, "CameraStart", 0, true) || !found) {
        std::printf("formrun kit: no CameraStart in the level\n");
        return;
    }
    VxHSpecial h = const_cast<void*>(found);
    const VuMtx* m = VxSpecialGetMatrix(h);
    const char* name = VxSpecialGetName(h);
    std::printf("formrun kit: exists %d, named %s, at z %.1f, enabled %d\n", VxSpecialExists(h) ? 1 : 0,
                name ? name : "(none)", m ? (double)m->m[14] : 999.0, (int)VxSpecialIsEnabled(h));
}

// Each form in use holds the live vehicle of the slot it names.
void CheckForms() {
    const cVehicles* m = g_vehicles;
    if (!m || !g_vehiclesDD) return;
    for (u32 i = 0; i < m->usedCount; ++i) {
        const VehicleForm* f = m->usedList[i];
        if (!f || !f->vehicle) continue;
        ++g_formsChecked;
        const DDVehicle* live = f->vehicleIndex >= 0 ? g_vehiclesDD->GetVehicle((u32)f->vehicleIndex) : nullptr;
        if (live != f->vehicle || !(live->ground || live->air)) ++g_dangling;
    }
}

// Runs on the main thread after the frame has drawn.
void WatchForms() {
    Creature* p = g_gameState.player;
    if (g_gameState.frameCounter == 0 || !p || FrontEndActive() || (g_levelState.gameFlags & GAME_FLAG_LOADING)) return;
    if (!g_askedKit) AskKit();
    if (g_resetSent && !g_resetDone) {
        // The module resets the play at its next frame and is finished.
        const MissionModule* m = ModuleManager::FindModule(NameHash("FormReset"), nullptr);
        g_resetDone = !m || (m->flags & MODULE_FINISHED);
    }
    CheckForms();
    const u32 change = (p->flags >> 6) & 7u;
    const bool vehicleMode = (p->flags & CREATURE_VEHICLE_FORM) != 0;
    const bool inCar = vehicleMode && change == 0;
    VehicleForm* f = CreatureGetVehicleForm(p);
    DDGroundVehicle* g = f && f->vehicle ? f->vehicle->ground : nullptr;
    if (g && g->IsActive()) {
        // The draw marks a ground vehicle it drew in view; cleared here, the
        // mark says what the next frame drew.
        const bool drawn = (g->flags & DDG_VISIBLE) != 0;
        if (vehicleMode && (change == 1 || change == 2)) {
            ++g_changeFrames;
            g_drawnInChange += drawn;
        }
        if (inCar) g_drawnInCar += drawn;
        g->flags &= (u8)~DDG_VISIBLE;
    }
    if (inCar && !g_resetSent) ++g_carBefore;
    if (inCar && g_resetDone) ++g_carAfter;
    if (!vehicleMode && g_carAfter > 0) ++g_footAfterCar;
    if (!g_resetSent && g_carBefore >= kCarFramesBeforeReset) SendFullReset();
}

void SayForms() {
    std::printf("formrun: car %u frames before the reset, reset sent %d, done %d, car %u frames after, "
                "on foot %u frames after it\n",
                (unsigned)g_carBefore, g_resetSent ? 1 : 0, g_resetDone ? 1 : 0, (unsigned)g_carAfter,
                (unsigned)g_footAfterCar);
    std::printf("formrun forms: checked %u, holding a released vehicle %u; change frames %u, vehicle drawn in them %u, "
                "drawn in the car %u\n",
                (unsigned)g_formsChecked, (unsigned)g_dangling, (unsigned)g_changeFrames, (unsigned)g_drawnInChange,
                (unsigned)g_drawnInCar);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return PlayRunMain(argc, argv, WatchForms, SayForms); }
