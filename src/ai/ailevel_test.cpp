// The level AI data: the ".ai2" reader over every version, its refusal of
// corrupt files, the level loader with its bundle, lookups, the per-frame
// refresh and the level's built-in actions.
#include "ai/ai_testkit.h"

#include "vx2api/vxmath/vxvec.h"

#include <cmath>

namespace {

// Game type lookup given to hooks.typeIndex. Robot and Drone yield bit numbers for a route's type
// mask, "Everyone" yields 64, one past the last bit of a 64-bit mask, and an unknown name yields
// -1.
int TypeIndex(const char* name) {
    if (VxStrICmp(name, "Everyone") == 0) return 64;
    if (VxStrICmp(name, "Robot") == 0) return 3;
    if (VxStrICmp(name, "Drone") == 0) return 5;
    return -1;
}
// Ignores the name, so a placement's typeId of 7 can only have come through the hook.
int PlacementType(const char*) { return 7; }
// Depends on the type, so the expected 107 (100 + 7) also shows that the placement's type is known
// before its default view distance is asked for.
f32 DefaultView(int type) { return 100.0f + (f32)type; }

// Two paths: a triangle with a route, exits and a named node on a scene
// object, and a two-node spur; every later section filled.
Ai2File RichFile(s32 version) {
    // The braces give node positions, then connections as node pairs. Connection 2 runs from node
    // 2 back to node 0, so node 0 owns connections 0 and 2 as its links 0 and 1.
    Ai2Path a = AiTestPath({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {{0, 1}, {1, 2}, {2, 0}});
    a.name = "Yard";
    // Sets the deny bits as well, so tests that need to travel or compare this word clear it first
    // (see Place).
    a.connections[0].dir[0] = -1;   // every bit
    a.connections[1].routes = 1;
    a.connections[2].length = 0.0f; // stored as 0
    a.nodes[2].name.clear();
    // The node's place is the object's position plus this offset: with the object at (20, 0, 0)
    // the refresh puts node 1 at (20, 1, 0).
    a.nodes[1].object = "Lift";
    a.nodes[1].objectOffset = {0, 1, 0};
    Ai2Route r;
    r.name = "Patrol";
    // Route order gives the local indexes: node 1 is 0, node 2 is 1, and node 0 is off the route
    // with 255.
    r.nodes = {1, 2};
    r.gateways = {1};
    // "Nobody" is unknown to TypeIndex and must add no bit, which leaves a mask of 1 << 3 for
    // Robot alone.
    r.types = {"Robot", "Nobody"};
    // An unnamed route without nodes, open to all types; its name must load as null rather than as
    // an empty string.
    Ai2Route open;
    open.types = {"Everyone"};
    a.routes = {r, open};
    a.exits = {{0, 0}};
    // The node and its exit refer to each other by index: exit 0 names node 0, and node 0 names
    // exit 0.
    a.nodes[0].exit = 0;
    Ai2FinishPath(&a);
    // Repeated after Ai2FinishPath so that 0 is what gets stored, whatever that call leaves here.
    // The reader must turn it into 0.00001, since a connection's length is never 0.
    a.connections[2].length = 0.0f;
    Ai2Path b = AiTestPath({{0, 0, -20}, {0, 0, -30}}, {{0, 1}});
    b.name = "Spur";
    b.exits = {{0, 0}};
    b.nodes[0].exit = 0;
    Ai2File f = AiTestFile({a, b}, version);
    // One group holding paths 0 and 1; the exits of both paths lead to it as group 0.
    f.groups = {{0, 1}};
    // A yaw of 16384 is a quarter of the 65536 steps in a full turn, so the half width and half
    // depth swap axes in the world.
    f.areas = {{"Gate", {5, 0, 5}, 2, 4, 3, 16384}};
    Ai2Locator loc;
    loc.name = "Door";
    loc.position = {5, 0, 0};
    loc.yaw = 100;
    loc.connection = 0;
    // Half way along connection 0, which runs from x = 0 to x = 10 and so agrees with the stored
    // position of x = 5.
    loc.t = 0.5f;
    loc.relYaw = 7;
    Ai2Locator loc2 = loc;
    // Named for the indexed rule: base "Door" and a body index of 3 make "Door_3".
    loc2.name = "Door_3";
    f.locators = {loc, loc2};
    f.locatorSets = {{"Doors", {1, 0}}};
    Ai2Placement p;
    p.name = "Guard1";
    p.type = "Robot";
    p.origin = {1, 0, 1};
    // Bit i + 1 marks parameter i, so 0x4 (bit 2) says that parameter 1 comes from the placement.
    p.paramFlags = 0x4;
    p.params[1] = 6.0f;
    p.area = "Gate";
    p.locator = "Door";
    // The fourth byte is the mode; area2 is present only when it is 1.
    p.bytes[3] = 1;
    p.area2 = "Gate";
    // A view distance of 0 asks for the game's default, while the 25 after it must survive as the
    // hearing distance.
    p.senses[0] = 0.0f;
    p.senses[1] = 25.0f;
    p.connection = 1;
    p.direction = 1;
    f.placements = {p};
    Ai2Obstacle o;
    o.position = {3, 0, 3};
    o.radius = 1.5f;
    // Files of version 14 and older carry no shape: the same obstacle then loads as a circle whose
    // halfX is the radius, 1.5 instead of 2.
    o.shape = AI_SHAPE_RECTANGLE;
    o.halfX = 2.0f;
    o.halfZ = 0.5f;
    o.object = "Crate";
    f.obstacles = {o};
    return f;
}

// Opaque handles: they need only be distinct and not null, as the hooks below never read through
// them.
const void* kLift = reinterpret_cast<const void*>(0x1000);
const void* kCrate = reinterpret_cast<const void*>(0x2000);
VxVec g_objectAt = {0, 0, 0};
int g_visible = 1;
// A null result leaves the node or obstacle unattached, at its position from the file.
AiSceneObject FindObject(void*, const char* name) {
    if (VxStrICmp(name, "Lift") == 0) return kLift;
    if (VxStrICmp(name, "Crate") == 0) return kCrate;
    return nullptr;
}
// Identity rotation (elements 0, 5, 10 and 15 are 1) with the translation in elements 12 to 14.
// The handle is ignored, so Lift and Crate move together.
void ObjectMatrix(AiSceneObject, VuMtx* m) {
    for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m->m[12] = g_objectAt.x;
    m->m[13] = g_objectAt.y;
    m->m[14] = g_objectAt.z;
}
int ObjectVisible(AiSceneObject) { return g_visible; }

// Loads levels against a small fake scene and game: the hooks above answer for both, and a test
// moves or hides the scene's objects through g_objectAt and g_visible.
class AiLevelTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        hooks.typeIndex = TypeIndex;
        hooks.placementType = PlacementType;
        hooks.viewDistance = DefaultView;
        aiSetGameHooks(&hooks);
        AiSceneHooks scene = {FindObject, ObjectMatrix, ObjectVisible, nullptr};
        aiSetSceneHooks(&scene);
        // The globals outlive a test, so a moved or hidden object would otherwise carry over into
        // the next one.
        g_objectAt = {0, 0, 0};
        g_visible = 1;
    }
    // A member rather than a local of SetUp, so the address given to aiSetGameHooks stays valid
    // for the whole test.
    AiGameHooks hooks = {};
};

TEST_F(AiLevelTest, EveryVersionReadsItsFields) {
    // The versions fall between the format's steps: 1 has none of the gated fields, 5 adds
    // parameters, areas and routes, 12 adds locators, node heights, the second area and hearing,
    // and 19 adds obstacles, locator sets, exits and groups.
    for (s32 v : {1, 5, 12, 19}) {
        SCOPED_TRACE(v);
        int ok = 0;
        AiLevel* level = Load(RichFile(v), &ok);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(level->version, v);
        AiNetwork* net = level->network;
        ASSERT_NE(net, nullptr);
        ASSERT_EQ(net->pathCount, 2);
        AiPath* yard = net->paths[0];
        EXPECT_STREQ(yard->name, "Yard");
        ASSERT_EQ(yard->nodeCount, 3);
        ASSERT_EQ(yard->connectionCount, 3);
        EXPECT_EQ(yard->nodes[1].linkCount, 2);
        EXPECT_EQ(yard->nodes[1].links[0], &yard->connections[0]);
        EXPECT_EQ(yard->nodes[2].name, nullptr);
        EXPECT_EQ(yard->nodes[1].attached, 1);
        EXPECT_FLOAT_EQ(yard->connections[2].length, 0.00001f);
        EXPECT_EQ(yard->connections[0].dir[0], 0xFFFFFFFFu);   // sign-extended in every width
        // A next hop is an index into the node's own links, not a connection number: link 1 of
        // node 0 is connection 2.
        EXPECT_EQ(yard->nextHop[0][2], 1);                     // straight along link 1 (2-0)
        EXPECT_FLOAT_EQ(yard->nodes[0].radiusSq, 4.0f);
        // Old files take the default half-height.
        EXPECT_FLOAT_EQ(yard->nodes[0].bottom, v > 7 ? -2.0f : -0.2f);
        EXPECT_TRUE(aiPointInPath(yard, &yard->nodes[2].position));
        EXPECT_EQ(yard->routeCount, v >= 5 ? 2 : 0);
        if (v >= 5) {
            AiRoute& r = yard->routes[0];
            EXPECT_STREQ(r.name, "Patrol");
            EXPECT_EQ(r.nodeCount, 2);
            EXPECT_EQ(r.local[2], 1);
            // Any value of at least nodeCount (2 here) means off the route, so test local against
            // nodeCount before using it as an index.
            EXPECT_EQ(r.local[0], 255);
            EXPECT_EQ(r.typeMask, 1ull << 3);
            EXPECT_EQ(yard->routes[1].name, nullptr);
            // Type 64 has no bit of its own: it fills typeMask and shows up as bit 63 in
            // typeMaskAll.
            EXPECT_EQ(yard->routes[1].typeMask, ~0ull);
            EXPECT_EQ(yard->routes[1].typeMaskAll, 1ull << 63);
        }
        EXPECT_EQ(yard->exitCount, v >= 19 ? 1 : 0);
        // 255 is the "no exit" mark, which files older than the exit list must produce for each
        // node rather than a 0 that would name exit 0.
        EXPECT_EQ(yard->nodes[0].exit, v >= 19 ? 0 : 255);
        EXPECT_EQ(net->groupCount, v >= 19 ? 1 : 0);
        if (v >= 19) {
            EXPECT_EQ(net->groups[0].paths[1], net->paths[1]);
        }
        EXPECT_EQ(level->triggerAreaCount, v >= 4 ? 1 : 0);
        EXPECT_EQ(level->locatorCount, v >= 6 ? 2 : 0);
        EXPECT_EQ(level->locatorSetCount, v > 17 ? 1 : 0);
        EXPECT_EQ(level->obstacleCount, v > 12 ? 1 : 0);
        ASSERT_EQ(level->placementCount, 1);
        AiPlacement& p = level->placements[0];
        EXPECT_STREQ(p.script, "default");
        EXPECT_EQ(p.typeId, 7);
        EXPECT_EQ(p.place.connection, &yard->connections[1]);
        EXPECT_FLOAT_EQ(p.params[1], v > 2 ? 6.0f : 0.0f);
        // Checked for version 1 too, where the parameter itself is absent and reads 0: the
        // override bits are kept in all the tested versions.
        EXPECT_TRUE(aiPlacementOverrides(&p, 1));
        EXPECT_EQ(p.area, v >= 4 ? &level->triggerAreas[0] : nullptr);
        EXPECT_EQ(p.area2, v > 7 && v >= 4 ? &level->triggerAreas[0] : nullptr);
        EXPECT_EQ(p.locator, v >= 6 ? &level->locators[0] : nullptr);
        EXPECT_FLOAT_EQ(p.viewDistance, 107.0f);   // 0 in the file: the game's default
        EXPECT_FLOAT_EQ(p.hearDistance, v > 10 ? 25.0f : 1.0f);
        if (v > 12) {
            AiObstacle& o = level->obstacles[0];
            EXPECT_EQ(o.attached, 1);
            EXPECT_EQ(o.active, 1);
            EXPECT_EQ(o.shape, v > 14 ? AI_SHAPE_RECTANGLE : AI_SHAPE_CIRCLE);
            EXPECT_FLOAT_EQ(o.halfX, v > 14 ? 2.0f : 1.5f);
        }
    }
}

// A file without paths is valid, not a fault: the load returns 1 with a null network, so users of
// a level must test network before following it.
TEST_F(AiLevelTest, NoPathsKeepsOnlyTheTriggerAreas) {
    Ai2File f = AiTestFile({});
    f.areas = {{"Gate", {0, 0, 0}, 1, 1, 1, 0}};
    int ok = 0;
    AiLevel* level = Load(f, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(level->network, nullptr);
    EXPECT_EQ(level->triggerAreaCount, 1);
}

// Each corrupt file loads no AI data at all and the warning names the fault.
TEST_F(AiLevelTest, CorruptFilesLoadNothing) {
    // Each spoil changes one value of a file that is otherwise good, mostly to the first index out
    // of range: Yard has nodes 0 to 2, so node 3 is refused. The radius of 3.0e38 is still finite
    // as an f32 but must be refused too; its square would overflow. warning is a part of the
    // expected text.
    struct Case {
        const char* name;
        void (*spoil)(Ai2File& f);
        const char* warning;
    } cases[] = {
        {"version", [](Ai2File& f) { f.version = 20; }, "version 20"},
        {"connection end", [](Ai2File& f) { f.paths[0].connections[1].b = 3; }, "joins node"},
        {"node link", [](Ai2File& f) { f.paths[0].nodes[0].links[0] = 9; }, "names connection"},
        {"negative link", [](Ai2File& f) { f.paths[0].nodes[0].links[0] = -1; }, "names connection"},
        {"next hop", [](Ai2File& f) { f.paths[0].nextHop[2][0] = 2; }, "next hop [2][0]"},
        {"route node", [](Ai2File& f) { f.paths[0].routes[0].nodes[1] = 5; }, "route 0 node"},
        {"route local", [](Ai2File& f) { f.paths[0].routes[0].local[0] = 0; }, "local index"},
        {"route hop", [](Ai2File& f) { f.paths[0].routes[0].nextHop[0][1] = 4; }, "route next hop"},
        {"gateway", [](Ai2File& f) { f.paths[0].routes[0].gateways[0] = 9; }, "gateway"},
        {"exit node", [](Ai2File& f) { f.paths[0].exits[0].node = 3; }, "exit 0 is node"},
        {"exit group", [](Ai2File& f) { f.paths[1].exits[0].group = 1; }, "leads to group"},
        {"node exit", [](Ai2File& f) { f.paths[0].nodes[2].exit = 1; }, "is exit 1"},
        {"group member", [](Ai2File& f) { f.groups[0][1] = 2; }, "member 1 is path 2"},
        {"locator path", [](Ai2File& f) { f.locators[1].path = 2; }, "locator 1 lies on path"},
        {"locator connection", [](Ai2File& f) { f.locators[0].connection = 3; }, "lies on connection"},
        {"locator direction", [](Ai2File& f) { f.locators[0].direction = 2; }, "direction 2"},
        {"set member", [](Ai2File& f) { f.locatorSets[0].members[0] = 2; }, "is locator 2"},
        {"placement path", [](Ai2File& f) { f.placements[0].path = 7; }, "placement 0 lies on path"},
        {"placement connection", [](Ai2File& f) { f.placements[0].connection = 1; f.placements[0].path = 1; },
         "lies on connection"},
        {"position", [](Ai2File& f) { f.paths[0].nodes[1].position.z = std::nanf(""); }, "node 1 holds nan"},
        {"radius", [](Ai2File& f) { f.paths[1].nodes[0].radius = 3.0e38f; }, "node 0 holds"},
        {"obstacle", [](Ai2File& f) { f.obstacles[0].halfX = INFINITY; }, "obstacle 0 holds inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a warning left by an earlier case could satisfy the check at the end of the
        // loop.
        AiWarnings::Texts().clear();
        // Version 19 has all the sections, so each spoiled field really reaches the file.
        Ai2File f = RichFile(19);
        c.spoil(f);
        // Starts at 1 so that the 0 expected below has to come from the load.
        int ok = 1;
        AiLevel* level = Load(f, &ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(level->network, nullptr);
        EXPECT_EQ(level->placementCount, 0);
        EXPECT_EQ(level->triggerAreaCount, 0);
        EXPECT_EQ(level->locatorCount, 0);
        // The cursor is back at the start of the block: whatever was read before the fault is
        // given up, not left half linked.
        EXPECT_EQ(level->blockCursor, level->blockStart);
        // Prints the latest warning on failure; the empty test is needed because back() on an
        // empty vector is undefined.
        EXPECT_TRUE(AiWarnings::Any(c.warning)) << (AiWarnings::Texts().empty() ? "" : AiWarnings::Texts().back());
    }
}

TEST_F(AiLevelTest, LengthsAndCountsAreCheckedAgainstTheBytesLeft) {
    std::vector<u8> good = aiWriteAi2(RichFile(19));
    // Every shorter image fails cleanly.
    for (size_t n = 0; n < good.size(); ++n) {
        // Cuts the image at each length from 0 to one byte short, so the end of the data falls
        // inside each field once.
        int ok = 1;
        AiLevel* level = LoadImage(std::vector<u8>(good.begin(), good.begin() + n), &ok);
        ASSERT_EQ(ok, 0) << n;
        ASSERT_EQ(level->network, nullptr);
        // Each pass takes a new level from the test heap, so the heap is rewound before the next
        // one.
        ResetHeap();
    }
    // A node name length that reaches past the end, negative counts, a count
    // whose records cannot fit.
    Ai2File f = AiTestFile({AiTestPath({{0, 0, 0}, {5, 0, 0}}, {{0, 1}})});
    std::vector<u8> image = aiWriteAi2(f);
    // The sum is 50, the offset of a four-byte little-endian length, which makes nameAt + 3 its
    // top byte.
    size_t nameAt = 4 + 4 + 16 + 1 + 1 + 2 + 22;   // first node's name length
    std::vector<u8> longName = image;
    // 0x7F in the top byte gives a positive length of over two billion, while 0xFF below makes the
    // length negative. Both must be refused, one by the bytes left and one by its sign.
    longName[nameAt + 3] = 0x7F;
    std::vector<u8> negative = image;
    negative[nameAt + 3] = 0xFF;
    int ok = 1;
    LoadImage(longName, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(AiWarnings::Any("name length"));
    LoadImage(negative, &ok);
    EXPECT_EQ(ok, 0);
    Ai2File areas = AiTestFile({});
    std::vector<u8> manyAreas = aiWriteAi2(areas);
    // Bytes 8 to 11 are the trigger area count. They become 0x0FFFFFFF, about 268 million:
    // positive, so only a comparison with the bytes left can refuse it.
    manyAreas[8] = 0xFF;
    manyAreas[9] = 0xFF;
    manyAreas[10] = 0xFF;
    manyAreas[11] = 0x0F;
    LoadImage(manyAreas, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(AiWarnings::Any("do not fit"));
}

TEST_F(AiLevelTest, AreasAndObstaclesBeyondTheirLimitsAreCapped) {
    Ai2File f = RichFile(19);
    f.areas.resize(70, f.areas[0]);
    // Area 63 is the last one kept and area 64 the first one dropped, which pins the limit to
    // exactly 64.
    f.areas[63].name = "Last";
    f.areas[64].name = "Dropped";
    f.obstacles.resize(200, f.obstacles[0]);
    f.obstacles[199].radius = 9.0f;
    int ok = 0;
    AiLevel* level = Load(f, &ok);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(level->triggerAreaCount, 64);
    EXPECT_NE(aiFindTriggerArea(level, "Last"), nullptr);
    EXPECT_EQ(aiFindTriggerArea(level, "Dropped"), nullptr);
    EXPECT_EQ(level->obstacleCount, 192);
    // The reader must still step over the six dropped areas; stopping at 64 would make the locator
    // section start in the middle of area data.
    EXPECT_EQ(level->locatorCount, 2);   // the sections after the areas still read right
    EXPECT_STREQ(level->locators[1].name, "Door_3");
    EXPECT_TRUE(AiWarnings::Any("70 trigger areas"));
    EXPECT_TRUE(AiWarnings::Any("200 obstacles"));
}

TEST_F(AiLevelTest, LoaderReadsTheBundleOrTheLooseFileAndTheScripts) {
    AiTempFolder folder;
    std::vector<u8> image = aiWriteAi2(RichFile(19));
    std::string script = AiScriptWriter().State("Base", {}, {}).Text();
    folder.WriteBytes("Levels/City/ai/city.ai2", image);
    // The list holds one script name per line; "Level" leads to Level.scp in the same folder.
    folder.Write("Levels/City/ai/script.txt", "Level\n");
    folder.Write("Levels/City/ai/Level.scp", script);
    u8* start = cursor;
    AiLevel* level = aiLoadLevel(&cursor, &limit, AI_LEVEL_BUDGET, nullptr, "City", "city", "ai", "City");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->network, nullptr);
    EXPECT_EQ(level->network->current, level->network->paths[0]);
    EXPECT_NE(aiFindScript(level, "Level", 0, 1, 0), nullptr);
    // The cursor moves by the whole budget plus the AiLevel record, and by less than 1024 bytes
    // beyond the budget, so nothing else large stays on the level heap.
    EXPECT_GE(cursor, start + AI_LEVEL_BUDGET);
    EXPECT_LT(cursor, start + AI_LEVEL_BUDGET + 1024);

    // The same from the level's bundle, with no loose files.
    folder.Write("Levels/City/ai/city.ai2", "");
    // The loose files are emptied rather than removed. A network and a script named B, instead of
    // Level, can then only come from the bundle.
    folder.Write("Levels/City/ai/script.txt", "");
    std::vector<testsupport::BundleItem> items = {{"city.ai2", image, 16, 0},
                                                  {"script.txt", {'B', '\n'}, 0, 0},
                                                  {"B.scp", std::vector<u8>(script.begin(), script.end()), 0, 0}};
    folder.WriteBytes("Levels/City/ai/ai.pak", testsupport::BuildBundle(items));
    level = aiLoadLevel(&cursor, &limit, AI_LEVEL_BUDGET, nullptr, "City", "city", "ai", "City");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->network, nullptr);
    EXPECT_NE(aiFindScript(level, "B", 0, 1, 0), nullptr);

    // A heap with no room for the bundle above the block skips it.
    u8* tight = cursor + sizeof(AiLevel) + AI_LEVEL_BUDGET + 200;
    // The limit leaves 200 bytes beyond the record and the block. With the bundle skipped, only
    // the empty loose files remain, so the level exists but has no network.
    level = aiLoadLevel(&cursor, &tight, AI_LEVEL_BUDGET, nullptr, "City", "city", "ai", "City");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->network, nullptr);
    EXPECT_TRUE(AiWarnings::Any("does not fit above the AI block"));
    // No room for the block: no level.
    u8* full = cursor + 64;
    // 64 bytes cannot hold the block. This is the one case in this test where the loader returns
    // null.
    EXPECT_EQ(aiLoadLevel(&cursor, &full, AI_LEVEL_BUDGET, nullptr, "City", "city", "ai", "City"), nullptr);
    // A missing file is no error: an empty level with its scripts.
    level = aiLoadLevel(&cursor, &limit, AI_LEVEL_BUDGET, nullptr, "Nowhere", "x", "ai", "Nowhere");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->network, nullptr);
}

TEST_F(AiLevelTest, LookupsByName) {
    AiLevel* level = Load(RichFile(19));
    AiPath* yard = aiFindPath(level, "yard");
    ASSERT_NE(yard, nullptr);
    // With a null path the node is still found, here in the level's first path, and the name's
    // case does not matter.
    EXPECT_EQ(aiFindNode(level, nullptr, "n1"), &yard->nodes[1]);
    EXPECT_EQ(aiFindNode(level, nullptr, "N2"), nullptr);   // unnamed
    int dir = -1;
    EXPECT_EQ(aiConnectionBetween(level, yard, "N1", "N0", &dir), &yard->connections[0]);
    // Connection 0 is stored as N0 to N1, so asking from N1 to N0 finds the same record with
    // direction 1, B to A.
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(aiConnectionBetween(level, yard, "N0", "N0", &dir), nullptr);
    AiTriggerArea* gate = aiFindTriggerArea(level, "GATE");
    ASSERT_NE(gate, nullptr);
    // The area turns a quarter: its half width of 2 lies along z, its half
    // depth of 3 along x.
    VxVec in = {7.9f, 1.0f, 6.9f}, out = {5.0f, 1.0f, 7.1f}, far = {8.1f, 1.0f, 5.0f}, below = {5, -0.2f, 5};
    // Measured from the centre (5, 0, 5): "in" is 2.9 of 3 along x and 1.9 of 2 along z, "out" is
    // 2.1 along z, "far" is 3.1 along x, and "below" lies under the base, which is at the centre's
    // y.
    EXPECT_EQ(aiPointInTriggerArea(gate, &in), 1);
    EXPECT_EQ(aiPointInTriggerArea(gate, &out), 0);
    EXPECT_EQ(aiPointInTriggerArea(gate, &far), 0);
    EXPECT_EQ(aiPointInTriggerArea(gate, &below), 0);
}

TEST_F(AiLevelTest, RefreshMovesObstaclesAndLocatorsOnMovedNodes) {
    AiLevel* level = Load(RichFile(19));
    AiPath* yard = level->network->paths[0];
    g_objectAt = {20, 0, 0};
    // Obstacles follow their objects in the level update itself, while a node moves when
    // aiRefreshNode is called for it.
    aiUpdateLevel(level, nullptr, nullptr);
    EXPECT_FLOAT_EQ(level->obstacles[0].position.x, 20.0f);
    aiRefreshNode(level, yard, 1);   // node 1 rides on Lift
    EXPECT_FLOAT_EQ(yard->nodes[1].position.x, 20.0f);
    EXPECT_FLOAT_EQ(yard->nodes[1].position.y, 1.0f);
    EXPECT_TRUE(yard->nodes[1].flags & AI_NODE_MOVED);
    // The ends are (0, 0, 0) and (20, 1, 0). A length of 20 rather than about 20.02 shows that
    // height is left out.
    EXPECT_FLOAT_EQ(yard->connections[0].length, 20.0f);
    // Does two jobs: it carries locators along with the moved node, and it begins a new frame in
    // which node 1 may be refreshed again.
    aiUpdateLevel(level, nullptr, nullptr);
    // Door lies half way along 0-1, now 20 long.
    EXPECT_NEAR(level->locators[0].position.x, 10.0f, 1e-4f);
    // A hidden object switches its node's links off.
    g_visible = 0;
    aiRefreshNode(level, yard, 1);
    // Uses word 1 because word 0 of this connection was loaded with all bits set and would show
    // the hidden bit anyway.
    EXPECT_TRUE(yard->connections[0].dir[1] & AI_DIR_HIDDEN);
    aiRefreshNode(level, yard, 1);   // once a frame only
    g_visible = 1;
    // The new frame is needed before the object's return can be seen, as a node is refreshed once
    // a frame only.
    aiUpdateLevel(level, nullptr, nullptr);
    aiRefreshNode(level, yard, 1);
    EXPECT_FALSE(yard->connections[1].dir[0] & AI_DIR_HIDDEN);
}

TEST_F(AiLevelTest, RunTimeObstaclesLastOneFrame) {
    VxVec at = {1, 0, 1};
    for (int i = 0; i < AI_RUNTIME_OBSTACLES; ++i) ASSERT_NE(aiAddObstacle(&at, 1.0f), nullptr);
    // The pool is full at 64, so callers must be ready for a null result.
    EXPECT_EQ(aiAddObstacle(&at, 1.0f), nullptr);
    // The obstacle stands at y = 0, so its top equals the default half height.
    EXPECT_FLOAT_EQ(aiRuntimeObstacles()[0].top, aiSettings()->defaultHalfHeight);
    // The avoidance pass empties the pool even with no body given, which is what makes room for
    // the next obstacle.
    aiAvoidObstacles(nullptr, 0, nullptr);
    EXPECT_NE(aiAddObstacle(&at, 1.0f), nullptr);
}

TEST_F(AiLevelTest, ConnectionKindRegistry) {
    EXPECT_EQ(aiRegisterConnectionKind("Requires Jump", 0x4000000, nullptr, 0), 1);
    // 64 characters need 65 bytes with the terminator, one more than the name field has; the name
    // is refused, not cut.
    EXPECT_EQ(aiRegisterConnectionKind(std::string(64, 'x').c_str(), 1, nullptr, 0), 0);
    // A mask of 0 could never match a direction word, so it is refused.
    EXPECT_EQ(aiRegisterConnectionKind("None", 0, nullptr, 0), 0);
    // Starts at 1 because one kind is already in, so 31 more fill the 32 places. Repeated names
    // are accepted and each takes a place.
    for (int i = 1; i < AI_CONNECTION_KINDS_MAX; ++i) aiRegisterConnectionKind("k", 1, nullptr, 0);
    EXPECT_EQ(aiRegisterConnectionKind("full", 1, nullptr, 0), 0);
    int n = 0;
    EXPECT_STREQ(aiConnectionKinds(&n)[0].name, "Requires Jump");
    EXPECT_EQ(n, AI_CONNECTION_KINDS_MAX);
}

class AiLevelActionTest : public AiLevelTest {
protected:
    // Runs a registered action on the test body as the script engine would: words become the
    // argument array, and first is handed on as the action's int after the count.
    int Act(const char* name, std::vector<std::string> words, int first = 1) {
        args.assign(words.begin(), words.end());
        // The pointers lead into the strings of args, so they are rebuilt after each assignment,
        // which may move or free the old text.
        ptrs.clear();
        for (std::string& w : args) ptrs.push_back(w.data());
        return aiLookupAction(name)->function(level, &who.ch, &who.ch, ptrs.data(), (int)ptrs.size(), first, 0.1f);
    }
    void Place() {
        // With the offset of (0, 1, 0) this gives (10, 0, 0), so a refresh leaves the connection
        // 10 long.
        g_objectAt = {10, -1, 0};   // the lift holds node 1 where the file has it
        level = Load(RichFile(19));
        // The file sets all bits here, deny bits included; from 0 the tests can compare whole
        // words after an action.
        level->network->paths[0]->connections[0].dir[0] = 0;
        who.Init(5, 0, 0);
        // Finds the body's place on the network, half way along connection 0, before any action
        // runs.
        aiUpdatePathPosition(level, &who.body, &who.ch, 255, 1);
    }
    AiLevel* level = nullptr;
    AiTestBody who;
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

TEST_F(AiLevelActionTest, BlockPathAndConnectionRules) {
    Place();
    AiPath* yard = level->network->paths[0];
    AiConnection* c = &yard->connections[0];
    // Returns 1 although the argument is missing: the action counts as done, so a script does not
    // wait on it.
    EXPECT_EQ(Act("BlockPath", {"from=N0"}), 1);   // without a "to" nothing changes
    EXPECT_EQ(c->dir[0] | c->dir[1], 0u);
    // N1 to N0 is B to A, so only word 1 takes the bit and the other way stays open.
    Act("BlockPath", {"from=N1", "to=N0"});
    EXPECT_EQ(c->dir[1], AI_DIR_BLOCKED);
    EXPECT_EQ(c->dir[0], 0u);
    Act("BlockPath", {"from=N1", "to=N0", "bothways"});
    // A trailing FALSE lifts the block, and with "bothways" it does so in both words.
    Act("BlockPath", {"from=N1", "to=N0", "bothways", "FALSE"});
    EXPECT_EQ(c->dir[0] | c->dir[1], 0u);
    Act("PathConnectionMaxLength", {"from=N0", "to=N1", "length=3"});   // 2 + 2 + 3 < 10
    EXPECT_TRUE(c->dir[0] & AI_DIR_BROKEN);
    // Now 2 + 2 + 7 = 11 is more than the 10 between the nodes, so the broken bit goes again.
    Act("PathConnectionMaxLength", {"from=N0", "to=N1", "length=7"});
    EXPECT_FALSE(c->dir[1] & AI_DIR_BROKEN);
    Act("PathConnectionObstacle", {"from=N0", "to=N1", "open"});
    EXPECT_EQ(c->obstacleOpen, 0);   // only connections that pass an obstacle
    // One direction with the obstacle bit is enough for the connection to count as passing an
    // obstacle.
    c->dir[0] = AI_DIR_OBSTACLE;
    Act("PathConnectionObstacle", {"from=N0", "to=N1", "open"}, 0);
    EXPECT_EQ(c->obstacleOpen, 1);
}

TEST_F(AiLevelActionTest, LocatorActions) {
    Place();
    who.body.index = 3;
    EXPECT_EQ(Act("SetLocator", {"name=Door", "indexed"}), 1);
    EXPECT_EQ(who.ch.currentLocator, &level->locators[1]);
    who.body.name = "Bob";
    Act("SetLocator", {"name=Door", "personal"});
    // A missing name clears the current locator: it neither falls back to "Door" nor keeps the
    // earlier Door_3.
    EXPECT_EQ(who.ch.currentLocator, nullptr);   // Door_Bob does not exist
    Act("SetLocator", {"name=Door"});
    EXPECT_EQ(who.ch.currentLocator, &level->locators[0]);
    EXPECT_EQ(Act("FaceLocator", {}), 1);
    // With no argument FaceLocator takes the current locator. The target points at the locator's
    // own position, so it follows when the locator moves.
    EXPECT_EQ(who.ch.faceTarget, &level->locators[0].position);
    std::vector<std::string> many = {"locator=Door_3"};
    for (int i = 0; i < 40; ++i) many.push_back("locator=Door");
    // The pick among the 41 names is random, so it is repeated; each result must be one of the two
    // real locators.
    for (int n = 0; n < 20; ++n) {
        Act("SetRespawnLocator", many);
        ASSERT_TRUE(who.ch.respawnLocator == &level->locators[0] || who.ch.respawnLocator == &level->locators[1]);
    }
    // SetLocator without a name clears the current locator.
    Act("SetLocator", {});
    EXPECT_EQ(who.ch.currentLocator, nullptr);
    Act("SetRespawnLocator", {"locator=Nowhere"});
    EXPECT_EQ(who.ch.respawnLocator, nullptr);
}

}  // namespace
