// flowmanager: the traffic lights' level module (flowmanager.h). It runs on
// the main thread in the frame's process and draw passes; the junctions it
// steps were set up by the network's load on the loader's worker before the
// level's first frame.
//
// Without the physics-object manager no poles were found and nothing is
// drawn, but the phases still switch the links; missing lamp objects in
// the level's scenes draw nothing.
#include "game/vehicles/managers/flowmanager.h"

#include <new>

#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/modules.h"
#include "game/shell/playview.h"
#include "game/shell/renderhooks.h"
#include "game/vehicles/base/vehworld.h"
#include "vx2api/vxmath/vxmtx.h"

FlowManager* g_flowManager = nullptr;

namespace {

const char* const kLampNames[FLOW_LAMPS] = {"GreenLight", "AmberLight", "RedLight"};

VxVec CameraPosition() {
    ShellViewCamera c;
    PlayViewCamera(&c);
    return c.position;
}

}  // namespace

FlowManager::FlowManager() {
    type = QL_FLOWMANAGER;
    g_flowManager = this;
}

FlowManager::~FlowManager() {
    if (g_flowManager == this) g_flowManager = nullptr;
}

void FlowManager::EnterLevel(LevelRecord*, u8**, u8**) {
    for (int i = 0; i < FLOW_LAMPS; ++i) LevelFindSpecial(&lamps[i], kLampNames[i], 0, false);
}

void FlowManager::Process(ThingContext*, VxPad**) { UpdateJunctions(); }

void FlowManager::Draw() { DrawLights(); }

void FlowManager::UpdateJunctions() {
    const VxVec camera = CameraPosition();
    UpdateJunctionsOf(&g_vehicleNetwork, &camera, GameFrameTime);
}

void FlowManager::DrawLights() {
    const VxVec camera = CameraPosition();
    DrawLightsOf(&g_vehicleNetwork, &camera);
}

void FlowManager::UpdateJunctionsOf(RouteNetwork* net, const VxVec* camera, f32 dt) {
    if (!net || !net->junctions) return;
    for (u32 i = 0; i < net->junctionCount; ++i) {
        RouteJunction* j = &net->junctions[i];
        if (JunctionNear(j, camera, LIGHTS_RANGE))
            JunctionUpdateLights(j, net, LIGHTS_PHASE_TIME, dt);
        else
            JunctionOpen(j, net);
    }
}

void FlowManager::DrawLightsOf(const RouteNetwork* net, const VxVec* camera) {
    if (!net || !net->junctions || !g_vehWorld.placementStanding || !g_shellRender.specialDraw) return;
    for (u32 i = 0; i < net->junctionCount; ++i) {
        const RouteJunction* j = &net->junctions[i];
        if (!JunctionNear(j, camera, LIGHTS_RANGE)) continue;
        for (int k = 0; k < j->lightCount && k < JUNCTION_LIGHTS_MAX; ++k) {
            VuMtx at;
            if (!j->lights[k] || !g_vehWorld.placementStanding(j->lights[k], &at)) continue;
            const ShellSpecial lamp = lamps[JunctionLamp(j, k)];
            if (lamp) g_shellRender.specialDraw(lamp, &at);
        }
    }
}

void FlowManagerRegister() {
    ThingFactoryRegister(MODULE_FLOW_MANAGER, sizeof(FlowManager),
                         [](void* memory, u8**, u8**, u32) -> thing* { return new (memory) FlowManager(); });
}
