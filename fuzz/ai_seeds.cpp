// Writes the seeds of the AI target into a folder: level AI images of every
// version the reader distinguishes (byte 0 clear) and script texts that use
// every keyword of the script language (byte 0 set).
#include <cstdio>
#include <string>

#include "ai/aiwriter.h"
#include "testsupport/pakwriter.h"

namespace {

// Builds one small level that touches every list of Ai2File: two paths, a group, an area, a
// locator and its set, a placement and two obstacles. Only the version field depends on the
// argument, so main gets the same content for each version and the seeds differ just by what the
// writer makes of that number.
Ai2File Level(s32 version) {
    Ai2Path p = Ai2PathOf("Main", {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}, {40, 0, 20}}, {}, 3.0f);
    p.nodes[2].object = "Lift";
    // The calls close a loop 0-1-2-3-0 around a square of side 20, then branch from node 2 to node
    // 4, the node that leaves the path.
    Ai2Connect(&p, 0, 1, 0, 0, 1);
    Ai2Connect(&p, 1, 2, 0, 0x10, 1);
    Ai2Connect(&p, 2, 3);
    Ai2Connect(&p, 3, 0);
    Ai2Connect(&p, 2, 4);
    Ai2Route r;
    r.name = "Lane";
    r.nodes = {0, 1, 2};
    r.gateways = {2};
    r.types = {"Everyone"};
    // A route with no name, nodes or gateways, beside the full one, so that the empty lists are
    // written too.
    Ai2Route open;
    open.types = {"Robot"};
    p.routes = {r, open};
    // The link is kept on both sides: exits[0] names node 4, and node 4's exit is 0, its index in
    // that list. Spur does the same with its node 0, which stands 4 units from Main's node 4.
    p.exits = {{4, 0}};
    p.nodes[4].exit = 0;
    Ai2FinishPath(&p);
    Ai2Path q = Ai2PathOf("Spur", {{40, 0, 24}, {50, 0, 24}}, {{0, 1}}, 2.0f);
    q.exits = {{0, 0}};
    q.nodes[0].exit = 0;
    Ai2FinishPath(&q);
    Ai2File f;
    f.version = version;
    f.paths = {p, q};
    f.groups = {{0, 1}};
    f.areas = {{"Gate", {0, 0, 10}, 3, 4, 3, 1000}};
    Ai2Locator loc;
    loc.name = "Post";
    loc.position = {0, 0, 10};
    loc.t = 0.5f;
    f.locators = {loc};
    f.locatorSets = {{"Posts", {0}}};
    Ai2Placement pl;
    pl.name = "Guard";
    pl.script = "Guard";
    pl.type = "Robot";
    pl.origin = {0, 0, 5};
    // The area and locator are tied by name, so these strings must match the "Gate" and "Post"
    // entries above.
    pl.area = "Gate";
    pl.locator = "Post";
    pl.paramFlags = 0x6;
    f.placements = {pl};
    Ai2Obstacle o;
    o.position = {10, 0, 20};
    o.radius = 1.5f;
    o.shape = 1;
    o.halfX = 2.0f;
    o.halfZ = 1.0f;
    // Copied after o is filled, so b keeps its position and sizes and differs in shape and object
    // alone.
    Ai2Obstacle b = o;
    b.shape = 2;
    b.object = "Crate";
    f.obstacles = {o, b};
    return f;
}

// A condition ending in "and" runs on into the next string. A condition macro carries no goto of
// its own: the state that uses it supplies one, as "OnMacro Close goto Walk" does. Each goto names
// one of the three states given here.
std::string Script() {
    return AiScriptWriter()
        .Param(0, "Speed", 2.0f)
        .Param(1, "Range", 8.0f)
        .Const("Near", 4.0f)
        .Derive("b", "Level")
        .ConditionMacro("Close", {"IF OpponentRange < Near and", "IF Random < 0.5"})
        .ActionMacro("Look", {"FacePlayer 0.5", "SetViewDistance default"})
        .Reference("b", "Idle", {"IF Timer > 1"}, "Level")
        .State("Base", {"IF Timer > Rand*3 goto Idle", "IF GotLocator = 1 and", "IF LocatorRange Post < 2 goto Walk"},
               {"SetLocator name=Post", "ResetTimer mintime=0.1 maxtime=0.3", "SetParam Speed inc=1"})
        .State("Idle", {"OnMacro Close goto Walk", "IF param1 > 3 goto Base KeepBlockedMessages"},
               {"DoMacro Look", "Idle frames=3", "SetInterrupt priority=2 state:Walk time=0.5"})
        .State("Walk", {"IF InLevelNode N2 = 1 goto Base", "IF PreviousResult = 0 goto Idle"},
               {"GoToNode N2 3", "GoToLocator name Post waittime=0.2", "FollowPath 0.5", "Circle 4 CLOCKWISE",
                "BlockPath from=N1 to=N2 bothways", "SetState Idle"})
        .Include("b.scp")
        .Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ai_seeds OUT_DIR\n");
        return 2;
    }
    std::string out = argv[1];
    // Combined with &=, so one failed write makes the exit code 1 but the remaining seeds are
    // still tried.
    int ok = 1;
    for (s32 v : {1, 5, 12, 19}) {
        std::vector<u8> image = aiWriteAi2(Level(v));
        image.insert(image.begin(), 0);
        ok &= testsupport::WriteFileBytes(out + "/seed-ai2-v" + std::to_string(v), image);
    }
    std::string text = Script();
    std::vector<u8> script(text.begin(), text.end());
    script.insert(script.begin(), 1);
    ok &= testsupport::WriteFileBytes(out + "/seed-script", script);
    // Macros that name themselves: refused, the fixed script still loads.
    text = AiScriptWriter()
               .ActionMacro("X", {"ResetTimer", "DoMacro X"})
               .ConditionMacro("Y", {"IF Timer > 1 and", "OnMacro Y"})
               .State("Base", {"OnMacro Y goto Base"}, {"DoMacro X", "Idle frames=2"})
               .Text();
    // assign replaces the whole buffer, the earlier control byte included, so the 1 has to be
    // inserted again.
    script.assign(text.begin(), text.end());
    script.insert(script.begin(), 1);
    ok &= testsupport::WriteFileBytes(out + "/seed-script-macro-itself", script);
    return ok ? 0 : 1;
}
