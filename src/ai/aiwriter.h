#pragma once
// Writers for the AI engine's inputs: ".ai2" level AI files of any version
// the reader takes, and script texts with their list file. The tests, the
// fuzz target's seeds and the sample data are made with them (see
// aiwriter.cpp).
#include <string>
#include <utility>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct Ai2Connection {
    u8 a = 0, b = 0;
    s32 dir[2] = {0, 0};
    u16 yaw = 0;            // Ai2FinishPath fills yaw and length from the nodes
    u16 routes = 0;
    f32 cost = 0.0f;        // 0: the length
    f32 length = 0.0f;
};

struct Ai2Node {
    std::string name;
    VxVec position = {0, 0, 0};
    f32 radius = 1.0f;
    f32 bottom = -1.0f, top = 1.0f;   // relative to y here; written absolute
    u8 keptByte = 0;
    u8 flags = 0;
    u16 keptWord = 0;
    u8 exit = 255;
    std::string object;
    VxVec objectOffset = {0, 0, 0};
    std::vector<s16> links;           // Ai2FinishPath fills them from the connections
    u16 routes = 0, routeExits = 0;
};

struct Ai2Route {
    std::string name;                 // empty: only the type names are written
    std::vector<u8> nodes;            // path node indexes in local order
    std::vector<u8> gateways;
    std::vector<std::string> types;
    // Filled by Ai2FinishPath: per path node its local index, and the route's
    // next-hop rows over its own connections.
    std::vector<u8> local;
    std::vector<std::vector<u8>> nextHop;
};

struct Ai2Path {
    std::string name;
    u8 keptByte = 0;
    std::vector<Ai2Connection> connections;
    std::vector<Ai2Node> nodes;
    std::vector<std::vector<u8>> nextHop;   // Ai2FinishPath fills it
    std::vector<Ai2Route> routes;
    struct Exit {
        u8 node;
        u16 group;
    };
    std::vector<Exit> exits;
};

struct Ai2Area {
    std::string name;
    VxVec centre = {0, 0, 0};
    f32 halfWidth = 1, height = 1, halfDepth = 1;
    s16 yaw = 0;
};

struct Ai2Locator {
    std::string name;
    VxVec position = {0, 0, 0};
    s16 yaw = 0;
    u8 path = 0, direction = 0;
    u16 connection = 0;
    f32 t = 0, offset = 0;
    s32 relYaw = 0;
};

struct Ai2LocatorSet {
    std::string name;
    std::vector<u8> members;
};

struct Ai2Placement {
    std::string name, script, type;
    VxVec origin = {0, 0, 0};
    s16 yaw = 0;
    s32 paramFlags = 0;
    u8 path = 0, direction = 0;
    u16 connection = 0;
    f32 params[4] = {0, 0, 0, 0};
    std::string area, locator, locator2, area2;
    u8 bytes[4] = {1, 0, 0, 0};
    f32 floats[3] = {0, 0, 0};
    f32 senses[4] = {0, 0, 0, 0};
};

struct Ai2Obstacle {
    VxVec position = {0, 0, 0};
    f32 radius = 1, bottom = -1, top = 1;   // bottom and top absolute
    s32 yaw = 0;
    f32 halfX = 1, halfZ = 1;
    u8 shape = 0;
    u8 flags = 0;
    std::string object;
    VxVec objectOffset = {0, 0, 0};
    s32 yawOffset = 0;
};

struct Ai2File {
    s32 version = 19;
    std::vector<Ai2Path> paths;
    std::vector<std::vector<u8>> groups;
    std::vector<Ai2Area> areas;
    std::vector<Ai2Locator> locators;
    std::vector<Ai2LocatorSet> locatorSets;
    std::vector<Ai2Placement> placements;
    std::vector<Ai2Obstacle> obstacles;
};

// Fills a path's derived tables: node links from the connections, each
// connection's yaw, length and cost (when 0), the cheapest-way next-hop
// table, and every route's local indexes and next-hop rows over the route's
// own connections.
void Ai2FinishPath(Ai2Path* path);
// A path of nodes named N0, N1, ... at the points, each of the radius,
// joined as listed, finished.
Ai2Path Ai2PathOf(const std::string& name, const std::vector<VxVec>& nodes,
                  const std::vector<std::pair<int, int>>& links, f32 radius);
// Adds a connection between two nodes (yaw, length and cost from the nodes).
int Ai2Connect(Ai2Path* path, int a, int b, s32 dirAB = 0, s32 dirBA = 0, u16 routes = 0);
std::vector<u8> aiWriteAi2(const Ai2File& file);

// Script texts.
class AiScriptWriter {
public:
    AiScriptWriter& Param(int slot, const std::string& name, f32 value);
    AiScriptWriter& Const(const std::string& name, f32 value);
    AiScriptWriter& Include(const std::string& file);
    AiScriptWriter& Derive(const std::string& base, const std::string& source = "");
    AiScriptWriter& ConditionMacro(const std::string& name, const std::vector<std::string>& lines);
    AiScriptWriter& ActionMacro(const std::string& name, const std::vector<std::string>& lines);
    // A reference block: a script, an optional return state, source and gate
    // lines; it belongs to the state opened last, or to the script before any.
    AiScriptWriter& Reference(const std::string& script, const std::string& returnState = "",
                              const std::vector<std::string>& gate = {}, const std::string& source = "");
    // A state with its condition lines ("IF ..." or "OnMacro ...") and its
    // action lines.
    AiScriptWriter& State(const std::string& name, const std::vector<std::string>& conditions,
                          const std::vector<std::string>& actions);
    AiScriptWriter& Line(const std::string& text);   // anything, as it stands
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

std::string aiWriteScriptList(const std::vector<std::string>& names);
