#pragma once
// The flow manager: the level module ("Flow Manager", thing type 28) that
// runs the vehicle network's traffic lights. Every frame it steps the
// junctions within 110 of the camera and opens the far ones
// (UpdateJunctions), and in the draw pass it puts a green, amber or red lamp
// on each standing pole of the near junctions (DrawLights). One instance a
// level, reached through g_flowManager.
#include "game/shell/shellhandles.h"
#include "game/shell/thing.h"
#include "game/vehicles/actors/trafficlights.h"
#include "game/vehicles/base/routenetwork.h"

constexpr int FLOW_LAMPS = 3;  // one a LampState

class FlowManager : public thing {
public:
    ShellSpecial lamps[FLOW_LAMPS] = {};  // by LampState: "GreenLight", "AmberLight", "RedLight"

    FlowManager();
    ~FlowManager() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;

    // Over the vehicle network, from the current camera, by the game's
    // frame time.
    void UpdateJunctions();
    void DrawLights();
    // The same for a network and camera of the caller's.
    static void UpdateJunctionsOf(RouteNetwork* net, const VxVec* camera, f32 dt);
    void DrawLightsOf(const RouteNetwork* net, const VxVec* camera);
};

extern FlowManager* g_flowManager;

// Registers the module's factory (the program's glue calls it once).
void FlowManagerRegister();
