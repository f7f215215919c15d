// The sample data folder: the same bytes on every run, and the game's own
// readers take what the tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "ai/ailevel.h"
#include "chardef/charbaseint.h"
#include "chardef/charbasepose.h"
#include "chardef/charscenemodel.h"
#include "game/frontend/gameguifunctions.h"
#include "game/fx/vfxplayer.h"
#include "game/fx/vfxscript.h"
#include "game/fx/cutdesc.h"
#include "game/fx/cuttracks.h"
#include "game/ai/gametables.h"
#include "game/hud/hudgui.h"
#include "game/shell/leveldef.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "game/missions/manager/mission_testkit.h"
#include "game/missions/manager/scriptprepass.h"
#include "game/shell/aihooks.h"
#include "game/shell/config_testkit.h"
#include "game/shell/configmain.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gabilevels.h"
#include "game/shell/levelfolders.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelsounds.h"
#include "game/shell/initree.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/base/routenetwork.h"
#include "game/vehicles/vehiclesinstall.h"
#include "game/world/records/physobjtype.h"
#include "game/shell/renderhooks.h"
#include "game/shell/leveldata.h"
#include "game/world/state/scorchmarks.h"
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/rtl/rtllightset.h"
#include "gameapi/rtl/rtlsearch.h"
#include "pc/audio.h"
#include "pc/musicmanager.h"
#include "pc/vxsound.h"
#include "pc/wavreader.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "testsupport/wait_testkit.h"
#include "tools/mkcar.h"
#include "tools/mkchars.h"
#include "tools/mkmission.h"
#include "tools/mkdata.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "tools/mkdata_testkit.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

mkdata::Options SampleOptions() {
    mkdata::Options o;
    o.sourceData = BM_DATA_DIR;
    return o;
}

std::map<std::string, testsupport::Bytes> Tree(const std::string& root) {
    std::map<std::string, testsupport::Bytes> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), root).string()] = testsupport::ReadFileBytes(e.path().string());
    return files;
}

TEST(MkData, TwoRunsWriteTheSameBytes) {
    const std::string base = ::testing::TempDir() + "mkdata_twice_" + std::to_string(getpid());
    std::filesystem::remove_all(base);
    for (const char* run : {"/a", "/b"}) {
        std::vector<mkdata::File> files;
        std::string why;
        ASSERT_EQ(mkdata::Build(SampleOptions(), &files, &why), 1) << why;
        ASSERT_EQ(mkdata::Write(base + run, files, &why), 1) << why;
    }
    const auto a = Tree(base + "/a"), b = Tree(base + "/b");
    EXPECT_GT(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between runs";
        EXPECT_FALSE(bytes.empty()) << name;
    }
    std::filesystem::remove_all(base);
}

TEST(MkData, AMissingSourceIsNamed) {
    mkdata::Options o = SampleOptions();
    o.sourceData = "/nonexistent";
    std::vector<mkdata::File> files;
    std::string why;
    EXPECT_EQ(mkdata::Build(o, &files, &why), 0);
    EXPECT_NE(why.find("/nonexistent"), std::string::npos) << why;
}

// The folder written into the configuration fixture's data folder, read back
// through the game's readers.
class MkDataRead : public configtest::ConfigTest {
protected:
    void SetUp() override {
        heapSize_ = 8u << 20;
        configtest::ConfigTest::SetUp();
        std::vector<mkdata::File> files;
        std::string why;
        ASSERT_EQ(mkdata::Build(SampleOptions(), &files, &why), 1) << why;
        ASSERT_EQ(mkdata::Write(dir_, files, &why), 1) << why;
        OsPathCacheFlush();
    }
};

TEST_F(MkDataRead, TheConfigurationDefinesTheLevelsAndStartsOnTheFrontend) {
    for (const char* name : {mkdata::kMainConfig, "Brindlemark.cfgc"}) {
        ResetReader();
        g_levelState.startLevelName = nullptr;
        ASSERT_EQ(ReadConfigFile(name, ConfigTopTable()), 1) << name;
        EXPECT_EQ(Warnings(), 0u) << AllWarnings();
        const LevelRecord* sample = LevelFind(mkdata::kLevelName);
        ASSERT_NE(sample, nullptr) << name;
        EXPECT_STREQ(sample->path, mkdata::kLevelPath);
        EXPECT_STREQ(sample->sceneNames[0], mkdata::kSceneName);
        EXPECT_EQ(sample->backgroundColour, mkdata::kSkyColour);
        const LevelRecord* frontEnd = LevelFind("frontend");
        ASSERT_NE(frontEnd, nullptr) << name;
        EXPECT_STREQ(frontEnd->sceneNames[0], mkdata::kFrontEndScene);
        // The story: each faction's first level stands on the sample's data;
        // the sample level follows the first one and waits for it.
        const LevelRecord* firstA = LevelFind(mkdata::kFirstLevelA);
        const LevelRecord* firstB = LevelFind(mkdata::kFirstLevelB);
        ASSERT_TRUE(firstA && firstB) << name;
        EXPECT_STREQ(firstA->path, mkdata::kLevelPath);
        EXPECT_TRUE(firstA->levelFlags & LEVEL_FLAG_FACTION_A);
        EXPECT_FALSE(firstB->levelFlags & LEVEL_FLAG_FACTION_A);
        EXPECT_NE(firstA->unlocked, 0u);
        EXPECT_STREQ(sample->unlockRule.level, mkdata::kFirstLevelA);
        EXPECT_EQ(sample->unlocked, 0u);
        // The lights level is the sample level in a folder of its own with
        // the junction's scene beside its own, which no other level has; it
        // is in no set.
        const LevelRecord* lights = LevelFind(mkdata::kLightsLevel);
        ASSERT_NE(lights, nullptr) << name;
        EXPECT_STREQ(lights->path, mkdata::kLightsPath);
        EXPECT_STREQ(lights->sceneNames[0], mkdata::kSceneName);
        EXPECT_STREQ(lights->sceneNames[1], mkdata::kJunctionScene);
        EXPECT_EQ(sample->sceneNames[1], nullptr);
        EXPECT_EQ(firstA->sceneNames[1], nullptr);
        ASSERT_NE(g_levelsAvail, nullptr);
        ASSERT_EQ(g_levelsAvail->levelCount, 5);
        const char* const listed[5] = {"FrontEnd", mkdata::kLightsLevel, mkdata::kFirstLevelA, mkdata::kLevelName,
                                       mkdata::kFirstLevelB};
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(g_levelsAvail->levelNames[i], listed[i]) << i;
        EXPECT_EQ(g_levelsAvail->setCount, 2);
        ASSERT_NE(g_levelState.startLevelName, nullptr);
        EXPECT_STREQ(g_levelState.startLevelName, mkdata::kFrontEndLevel);
    }
}

TEST_F(MkDataRead, TheLevelsCutSceneIsListedWantedAndLoads) {
    ResetReader();
    ASSERT_EQ(ReadConfigFile(mkdata::kMainConfig, ConfigTopTable()), 1);
    const LevelRecord* sample = LevelFind(mkdata::kLevelName);
    ASSERT_NE(sample, nullptr);
    ASSERT_NE(sample->cutScenes, nullptr);
    ASSERT_EQ(sample->cutScenes->count, 1);
    const CutSceneEntry& intro = sample->cutScenes->entries[0];
    EXPECT_STREQ(intro.name, mkdata::kIntroCutScene);
    EXPECT_TRUE(intro.flags & CUTSCENE_FLAG_LOAD);
    ASSERT_NE(intro.path, nullptr);
    constexpr u32 kArea = 0x10000;
    u8* area = static_cast<u8*>(VxLowHeapAlloc(kArea));
    u8* cursor = area;
    CutsceneDescription* d = CutsceneLoad(intro.path, &cursor, area + kArea, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->camera.Get(), nullptr);
    EXPECT_EQ(d->camera->count, 2u);
    EXPECT_EQ(d->frameCount, 91.0f);
    VxLowHeapFree(area);
}

// The frontend's cut-scene is the cube's page turn the frontend asks for: it
// turns the point the cube follows from the face it starts on (0 degrees)
// steadily round to the next (90), where the turn's own end puts the face,
// so the cube neither jumps at the end nor swings back on the way.
TEST_F(MkDataRead, TheFrontendsCubeTurnIsListedAndTurnsAQuarter) {
    ResetReader();
    ASSERT_EQ(ReadConfigFile(mkdata::kMainConfig, ConfigTopTable()), 1);
    const LevelRecord* frontEnd = LevelFind(mkdata::kFrontEndLevel);
    ASSERT_NE(frontEnd, nullptr);
    ASSERT_NE(frontEnd->cutScenes, nullptr);
    ASSERT_EQ(frontEnd->cutScenes->count, 1);
    const CutSceneEntry& turn = frontEnd->cutScenes->entries[0];
    EXPECT_STREQ(turn.name, "CubeRotate");
    EXPECT_TRUE(turn.flags & CUTSCENE_FLAG_LOAD);
    ASSERT_NE(turn.path, nullptr);
    constexpr u32 kArea = 0x10000;
    u8* area = static_cast<u8*>(VxLowHeapAlloc(kArea));
    u8* cursor = area;
    CutsceneDescription* d = CutsceneLoad(turn.path, &cursor, area + kArea, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->camera.Get(), nullptr) << "the frontend keeps its own camera";
    ASSERT_NE(d->objects.Get(), nullptr);
    ASSERT_EQ(d->objects->count, 1);
    const CutObjectRecord& point = d->objects->records[0];
    EXPECT_STREQ(point.name.Get(), "cubeRotate");
    f32 last = -1.0f;
    // A cut-scene's time runs from frame 1 to one before its frame count.
    for (f32 t = 1.0f; t <= d->frameCount - 1.0f; t += 0.25f) {
        VuMtx m;
        CutsceneSampleMatrix(d, &point, t, &m);
        const f32 angle = std::atan2(m.m[0], m.m[2]) * 57.29578f;
        if (t == 1.0f) {
            EXPECT_NEAR(angle, 0.0f, 0.5f);
        }
        EXPECT_GE(angle, last - 0.01f) << "at frame " << t;
        last = angle;
        EXPECT_NEAR(m.m[14], 20.0f, 1e-3f) << "the point stays at the cube's centre";
    }
    EXPECT_NEAR(last, 90.0f, 0.5f);
    EXPECT_LE(d->frameCount, 8.0f) << "a turn short enough for a press a second";
    VxLowHeapFree(area);
}

// The marked props, the traffic lights' pole and the physics shots' ball
// are the level's physics-object types, each of its own global type and the
// height of its model.
TEST_F(MkDataRead, TheMarkedPropsArePlacedAsPhysicsObjects) {
    const std::string folder = std::string(mkdata::kLevelPath) + "\\";
    u8* cursor = g_heapCursor;
    IniTree* tree = IniTreeLoad((folder + "PhysObjTypes").c_str(), &cursor, g_mainHeapEnd, false);
    ASSERT_NE(tree, nullptr);
    IniTreeReader r{tree, nullptr};
    std::vector<std::string> models;
    std::vector<f32> heights;
    std::set<u32> types;
    while (IniTreeNextSection(&r, PHYSOBJ_TYPE_SECTION)) {
        models.push_back(IniTreeGetString(&r, "SpecialName"));
        const u32 type = PhysObjTypeIndex(IniTreeGetString(&r, "GlobalID"));
        EXPECT_NE(type, 0u);
        types.insert(type);
        heights.push_back(IniTreeGetFloat(&r, "SizeY"));
    }
    EXPECT_EQ(models, (std::vector<std::string>{"prop_red", "prop_blue", "light_pole", "shot_ball"}));
    EXPECT_EQ(heights, (std::vector<f32>{2.0f, 2.0f, 4.0f, 0.5f}));
    EXPECT_EQ(types.size(), models.size());
}

TEST_F(MkDataRead, ARewriteDropsTheLevelsStalePhysicsObjectCache) {
    // The game writes its cache in upper case; any case is dropped.
    std::string level = dir_ + "/" + mkdata::kLevelPath;
    std::replace(level.begin(), level.end(), '\\', '/');
    for (const char* name : {"NEWPHYSOBJ.DAT", "newphysobj_ng.dat"}) {
        std::ofstream((level + "/" + name).c_str()) << "old";
        ASSERT_TRUE(OsFileExists((level + "/" + name).c_str()));
    }
    std::ofstream((level + "/NEWPHYSOBJ.BAK").c_str()) << "kept";
    std::vector<mkdata::File> files;
    std::string why;
    ASSERT_EQ(mkdata::Build(SampleOptions(), &files, &why), 1) << why;
    ASSERT_EQ(mkdata::Write(dir_, files, &why), 1) << why;
    EXPECT_FALSE(OsFileExists((level + "/NEWPHYSOBJ.DAT").c_str()));
    EXPECT_FALSE(OsFileExists((level + "/newphysobj_ng.dat").c_str()));
    EXPECT_TRUE(OsFileExists((level + "/NEWPHYSOBJ.BAK").c_str()));
}

// The high-resolution pak holds the level scene's high-resolution form, read
// through the engine's pak reader; a folder written again without it runs in
// the plain mode.
TEST_F(MkDataRead, TheHighResolutionPakHoldsTheSceneAndAPlainRewriteDropsIt) {
    const std::string pakPath = dir_ + "/" + mkdata::kHiresPak;
    EXPECT_FALSE(OsFileExists(pakPath.c_str()));
    mkdata::Options o = SampleOptions();
    o.hires = true;
    std::vector<mkdata::File> files;
    std::string why;
    ASSERT_EQ(mkdata::Build(o, &files, &why), 1) << why;
    ASSERT_EQ(mkdata::Write(dir_, files, &why), 1) << why;
    OsPathCacheFlush();
    const std::string scene = std::string(mkdata::kLevelPath) + "\\" + mkdata::kSceneName + "_pc.gsc";
    std::string sceneFile = dir_ + "/" + mkdata::kLevelPath + "/" + mkdata::kSceneName + "_pc.gsc";
    std::replace(sceneFile.begin(), sceneFile.end(), '\\', '/');
    const testsupport::Bytes plain = testsupport::ReadFileBytes(sceneFile);
    ASSERT_FALSE(plain.empty());
    u8* cursor = g_heapCursor;
    VxPak* pak = VxPakOpenRead(mkdata::kHiresPak, &cursor, nullptr, g_mainHeapEnd);
    ASSERT_NE(pak, nullptr);
    testsupport::Bytes member(plain.size() + 16);
    EXPECT_EQ(VxPakLoadMember(pak, scene.c_str(), member.data(), (int)member.size()), (int)plain.size());
    member.resize(plain.size());
    EXPECT_EQ(member, plain);
    VxPakClose(pak);

    ASSERT_EQ(mkdata::Build(SampleOptions(), &files, &why), 1) << why;
    ASSERT_EQ(mkdata::Write(dir_, files, &why), 1) << why;
    EXPECT_FALSE(OsFileExists(pakPath.c_str()));
}

TEST_F(MkDataRead, TheLevelsOwnSettingsRead) {
    ASSERT_EQ(LevelLocalRead(mkdata::kLevelPath), 1);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
    const GabiLevel* third = GabiLevelEntry(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->hotZoneRadius, 80.0f);
    EXPECT_EQ(g_scorePointClasses[1].destroy, 250);
}

// The level-local file sets the road network's square; both networks load
// from the level's data folder with their grids, and the roads have their
// junction.
TEST_F(MkDataRead, TheRouteNetworksLoad) {
    VehiclesInstallHooks();
    RouteNetworksReset();
    ASSERT_EQ(LevelLocalRead(mkdata::kLevelPath), 1);
    EXPECT_EQ(RouteWorldSize(), mkdata::kRoadWorldSize);
    LevelDataSetDataPath(mkdata::kLevelPath);
    ASSERT_TRUE(RouteNetwork::Load("VSpline", &g_vehicleNetwork, false));
    ASSERT_TRUE(RouteNetwork::Load("PSpline", &g_pedestrianNetwork, false));
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
    EXPECT_EQ(g_vehicleNetwork.splineCount, 6);
    EXPECT_EQ(g_vehicleNetwork.nodeCount, 3);
    ASSERT_EQ(g_vehicleNetwork.junctionCount, 1);
    EXPECT_EQ(g_vehicleNetwork.junctions[0].kind, JUNCTION_T);
    EXPECT_NE(g_vehicleNetwork.grid, nullptr);
    EXPECT_EQ(g_pedestrianNetwork.splineCount, 2);
    EXPECT_NE(g_pedestrianNetwork.grid, nullptr);
    const VuVec start(0.0f, 0.0f, -6.0f);  // the player's start, beside the south road
    u16 spline = ROUTE_NONE, point = ROUTE_NONE;
    EXPECT_TRUE(RouteNetwork::NearestPoint(&g_vehicleNetwork, &start, &spline, &point, ROUTE_NONE));
    EXPECT_EQ(spline, 0);
    RouteNetworksReset();
    LevelDataSetDataPath("");
}

TEST_F(MkDataRead, TheLevelsParticleListHasItsSparksPlaced) {
    VxParticleSystemReset();
    VxParticleListsReset();
    const s32 set = ParFileLoad("levels\\sample\\Level.ptl", PAR_LIST_LEVEL, nullptr);
    ASSERT_EQ(set, 2);
    const s32 sparks = VxParticleTypeFindInSet("SampleSparks", set);
    ASSERT_GT(sparks, 0);
    EXPECT_EQ(VxParticleTypeGet(sparks)->particlesPerSecond, 40);
    EXPECT_EQ(ParPlacementCount, 1);
    EXPECT_EQ(ParOrphanCount, 0);
    EXPECT_EQ(ParInstances[0].typeIndex, sparks);
    EXPECT_EQ(ParInstances[0].position.z, 18.0f);
    ParListDiscard(set);
    VxParticleSystemReset();
}

// The VFX script reads at start-up as the effects manager reads it, and the
// remap binds its VFX_ name to the sample's sequence.
TEST_F(MkDataRead, TheVfxScriptReadsAndTheRemapPlaysItsSequence) {
    VfxForget();
    u8* cursor = g_heapCursor;
    VfxInit(&cursor, g_mainHeapEnd, 0, 2048, 0);
    ASSERT_EQ(VfxScriptRead("VFX.cfg", &cursor, g_mainHeapEnd, 0), 1);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
    const s32 impact = VfxFind(mkdata::kVfxImpact);
    ASSERT_GE(impact, 0);
    ASSERT_EQ(VfxSequenceGet(impact)->keyCount, 2);
    EXPECT_STREQ(VfxKeyItemName(&VfxSequenceGet(impact)->keys[1]), "SampleSparks");
    ShellFxHooks fx{};
    fx.vfxSequenceFind = VfxFind;
    fx.vfxPlay = VfxPlay;
    ShellSetFxHooks(&fx);
    VfxRemapTable table{};
    for (s32& i : table.sequenceIndex) i = -1;
    void* const saved = g_levelState.vfxRemapTable;
    g_levelState.vfxRemapTable = &table;
    VfxRemapLoad();
    const s32 name = VfxRemapIndex("VFX_GENERIC_MIN");
    EXPECT_EQ(table.sequenceIndex[name], impact);
    EXPECT_EQ(VfxRemapPlay(&table, name, &VxMtxIdentity), 0);
    EXPECT_NE(VfxIsPlaying(0), 0);
    g_levelState.vfxRemapTable = saved;
    ShellSetFxHooks(nullptr);
    VfxReset();
    VfxForget();
}

// The level's mission scripts load with the level's AI data and the game's
// tables (every condition and action they name is one of the game's), its
// '#' words become literals, and its director builds the modules it names.
TEST_F(MkDataRead, TheLevelsMissionScriptCreatesItsModule) {
    static AiLevel* level;
    u8* limit = g_mainHeapEnd;
    GameAiInstallTables();  // their rows are looked up as the scripts load
    level = aiLoadLevel(&g_heapCursor, &limit, AI_LEVEL_BUDGET, nullptr, "sample", "sample", "ai", "sample");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(aiFindScript(level, "Level", 0, 1, 0), nullptr) << AllWarnings();
    ASSERT_NE(aiFindScript(level, "Fighter", 0, 1, 0), nullptr) << AllWarnings();
    // The enemy's way to the player: the level's path network.
    ASSERT_NE(level->network, nullptr);
    EXPECT_GT(level->network->pathCount, 0);
    ShellAiHooks h{};
    h.levelData = [] { return level; };
    ShellSetAiHooks(&h);
    aiBindScripts(level);
    ModuleManager manager;
    MissionModuleClass timer{missiontest::kTimerType, "RecordingModule",
                             MissionModuleConstructIn<missiontest::RecordingModule>};
    ScriptLiteralPrePass();
    AiCharacter director{};
    aiSetScript(level, nullptr, &director, nullptr, "Level", nullptr, 0, nullptr, nullptr);
    // Base makes the controller and moves on; Offer makes the rest.
    aiRunScript(level, nullptr, nullptr, &director, 0.0f);
    EXPECT_STREQ(director.state ? director.state->name : "", "Offer");
    aiRunScript(level, nullptr, nullptr, &director, 0.0f);
    MissionModule* clock = ModuleManager::FindModule(NameHash("PlazaClock"), &director);
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->time, 90.0f);
    EXPECT_FALSE(clock->flags & (MODULE_STOPPED | MODULE_HIDDEN));
    // The controller and the welcome line, of the program's own classes.
    MissionModule* plaza = ModuleManager::FindModule(NameHash("Plaza"), &director);
    ASSERT_NE(plaza, nullptr);
    EXPECT_EQ(plaza->typeHash, NameHash("General"));
    MissionModule* welcome = ModuleManager::FindModule(NameHash("Welcome"), &director);
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->typeHash, NameHash("Speech"));
    // The ring actor, named by its type's hash.
    MissionModule* offer = ModuleManager::FindModule(NameHash("Offer"), &director);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->typeHash, 0xadf0882bu);
    ModuleManager::DestroyAll(nullptr, true, true);
    aiSetActionTable(nullptr);
    aiSetConditionTable(nullptr);
    ShellSetAiHooks(nullptr);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
}

TEST_F(MkDataRead, TheLightSetHasItsLightsAndFog) {
    u8* cursor = g_heapCursor;  // the set holds 32-bit pointer words: low memory
    RtlLightSet* set = LightSetLoad("levels\\sample\\sample.rtl", &cursor, g_mainHeapEnd);
    ASSERT_NE(set, nullptr);
    int lights = 0;
    for (const RtlLight& l : set->lights) lights += l.type != RTL_NONE;
    EXPECT_EQ(lights, 4);
    EXPECT_EQ(set->lights[2].type, RTL_POINT);
    EXPECT_EQ(set->fogZones[0].zoneType, RTL_FOG_SPHERICAL);
    EXPECT_GT(set->fogZones[0].fogEnd, set->fogZones[0].fogStart);
    // Searched where the game's view stands and across the level, the fill
    // and the sun reach every place: the search weighs them by distance too.
    LightSetUpdate(0.0f);
    for (const VxVec& at : {VxVec{0, 0, -4}, VxVec{-6, 1, 20}, VxVec{20, 30, 60}}) {
        RtlObjectLight r;
        RtlObjectLightInit(&r);
        LightSearch(set, &r, &at, nullptr, -1, 1.0f);
        EXPECT_GT(r.ambient.x + r.ambient.y + r.ambient.z, 0.5f) << "ambient at " << at.x << ", " << at.z;
        ASSERT_NE(r.chosen[0], nullptr) << "no light at " << at.x << ", " << at.z;
        EXPECT_GT(r.colour[0].x + r.colour[0].y + r.colour[0].z, 0.5f) << "at " << at.x << ", " << at.z;
        bool sun = false;
        for (const RtlLight* l : r.chosen) sun = sun || (l && l->type == RTL_DIRECTIONAL);
        EXPECT_TRUE(sun) << "the sun at " << at.x << ", " << at.z;
    }
    LightSetForget();
}

TEST_F(MkDataRead, SoundsAndTextsRead) {
    WavReader r{};
    DsWaveFormat format{};
    ASSERT_EQ(WavReaderOpen(&r, nullptr, "sfx\\menu_select.wav", &format), WAV_OK);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 22050u);
    EXPECT_GT(r.dataLength, 1000u);
    WavReaderClose(&r);

    u8* cursor = g_heapCursor;
    VxTextSetWide(0);
    VxTextSelectTable(0);
    EXPECT_GT(VxTextLoad("gui\\strings_TCR_all.csv", &cursor, g_mainHeapEnd, "LABEL", "english"), 10);
    EXPECT_STREQ((const char*)VxTextGet("SAMPLE_PRESS_START"), "Press Enter");
    VxTextClearTable();
    VxTextSetWide(1);
}

// The sound layer set up from the sample configurations as the sound
// manager does it: the music's streams, the effect table, the level's list;
// then one effect's samples loaded from its file.
TEST_F(MkDataRead, TheSoundConfigurationsReadAndAnEffectLoads) {
    std::vector<u8> memory(4u << 20);
    u8* cursor = memory.data();
    u8* const end = memory.data() + memory.size();
    ASSERT_EQ(VxSoundStart(&cursor, 64, nullptr, end), 1);
    MusicManager music;
    MusicManagerConstruct(&music);
    ASSERT_EQ(MusicManagerInit(&music, "audio\\music.cfg", "", &cursor, 0), 1);
    EXPECT_EQ(music.albumCount, 1);
    EXPECT_EQ(music.trackCount, 2);
    VxSoundSampleRec* streams = nullptr;
    MusicManagerGetStreamList(&music, &streams, nullptr);
    AudioSetSampleList(streams);
    ASSERT_EQ(AudioInit(&cursor, end, "Audio\\Audio_ng.cfg"), 1);
    for (const char* name : {"SFX_MENUMOVE", "SFX_MENUSELECT", "SFX_MENUBACK", "SFX_MENUNOENTRY", "AMB_HUM",
                             "imp_obj_md_mtl_hol_hd"})
        EXPECT_GE(AudioFindSound(name), 0) << name;
    LevelSoundsRead("audio\\levelsounds.cfg", &cursor, end);
    const LevelSoundRecord* level = LevelSoundsFind(mkdata::kLevelName);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->count, 1);
    EXPECT_EQ(LevelSoundIds(level)[0], AudioFindSound("AMB_HUM"));

    const s32 select = AudioFindSound("SFX_MENUSELECT");
    AudioRequestSound(select);
    VxSoundRequestSamples();
    const s32 slot = (s32)(AudioGetSound(select)->flags & AUDIO_SAMPLE_MASK);
    EXPECT_TRUE(testsupport::WaitUntil([] { return VxSoundLoaderCaughtUp() != 0; }));
    EXPECT_NE(VxSoundGetSlot(slot)->loaded, 0);
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
    VxSoundShutdown();
}

// The GUI files read by the GUI manager with its window parts and the game's
// GUI functions registered: the global file's fonts, the loading windows
// and the frontend's pages; the game levels' file with its fade.
class MkDataGui : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        GuiPartsInstall();
        RegisterGameGuiFunctions();
        HudRegisterGuiFunctions();
        std::vector<mkdata::File> files;
        std::string why;
        ASSERT_EQ(mkdata::Build(SampleOptions(), &files, &why), 1) << why;
        ASSERT_EQ(mkdata::Write(dir_, files, &why), 1) << why;
        OsPathCacheFlush();
        u8* at = strings_.data();
        VxTextSetWide(0);
        VxTextSelectTable(2);
        ASSERT_GT(VxTextLoad("gui\\strings_TCR_all.csv", &at, strings_.data() + strings_.size(), "LABEL", "english"), 10);
    }
    void TearDown() override {
        VxTextClearTable();
        VxTextSelectTable(0);
        VxTextSetWide(1);
        GuiTest::TearDown();
    }
    // Every action a window of the tree binds (events and button actions)
    // is a function of its own, none the stand-in for a missing name.
    void ExpectBound(GuiWindow* w) {
        const GuiAction* dummy = m_->FindAction("dummy");
        if (w->events) {
            for (const GuiEventBinding& b : w->events->events) {
                if (b.action) {
                    EXPECT_NE(b.action, dummy) << w->GetName() << " binds a missing action";
                }
            }
        }
        if (w->button) {
            for (int i = 0; i < w->button->actionCount; ++i) {
                EXPECT_NE(w->button->actions[i], dummy) << w->GetName() << " acts with a missing action";
            }
        }
        for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) ExpectBound(c);
    }
    std::vector<u8> strings_ = std::vector<u8>(4u << 20);
};

TEST_F(MkDataGui, TheGlobalFileHoldsTheLoadingWindowsAndTheFrontendsPages) {
    ASSERT_EQ(m_->Load(0, &cursor_, arena_ + kArenaBytes, "GUI\\game_global.gui", 0), 1);
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    ASSERT_EQ(Recorder().fontLoads.size(), 2u);
    EXPECT_EQ(Recorder().fontLoads[0], "gui\\fonts\\main");
    EXPECT_EQ(Recorder().fontLoads[1], "gui\\fonts\\title");
    for (const char* name : {"Loading", "LoadingInfo", "press_start_screen", "CubeController", "FrontEnd",
                             "FrontEndCont", "NewGame", "TeamSelect", "ReplayLevel"}) {
        GuiWindow* w = Window(name);
        ASSERT_NE(w, nullptr) << name;
        ExpectBound(w);
    }
    // The pages' z orders hold their turns: the main page none, the others
    // a quarter turn each.
    const std::pair<const char*, f32> turns[] = {{"FrontEnd", 0.0f}, {"NewGame", 0.1f}, {"TeamSelect", 0.2f},
                                                 {"ReplayLevel", 0.4f}};
    for (const auto& t : turns) EXPECT_FLOAT_EQ(Window(t.first)->zOrder, t.second) << t.first;
    // A page's button names its scene object and shows its text.
    GuiWindow* play = Window("FE_Play");
    ASSERT_TRUE(play && play->button && play->text && play->text->text);
    EXPECT_STREQ(play->button->objects[0], "FE_Play");
    EXPECT_STREQ(play->text->text, "Play");
    // The press-start page's step changes to the cube controller.
    GuiWindow* start = Window("PushStartButton");
    ASSERT_TRUE(start && start->events);
    bool changes = false;
    for (const GuiEventBinding& b : start->events->events)
        changes = changes || (b.action == m_->FindAction("StartPressedChangePage") &&
                              GuiArgWindow(b.argument) == Window("CubeController"));
    EXPECT_TRUE(changes);
    // The HUD's windows and the styles its panels look up by name; none of
    // them is open before the HUD opens it.
    for (const char* name : {"FadeScreen", "HUDMsg", "HUDMsg2", "radar", "Player_Health", "ammo_count", "TimerWindow",
                             "GABI_SCORE_DISPLAY", "MissionItemPanel", "DestructionMeter"}) {
        ASSERT_NE(Window(name), nullptr) << name;
        EXPECT_FALSE(Window(name)->IsOpen()) << name;
    }
    for (const char* style : {"BLACKFADE", "lumari_blue", "lumari_blue2", "TIMER_TEXT", "RETICULE_TEXT"})
        EXPECT_NE(m_->FindStyle(style), nullptr) << style;
    // The level-end screen's windows, closed until the HUD's screen opens
    // them: its continue button and its closing move that screen on.
    for (const char* name : {"levelCompleteScreen", "levelCompleteText", "ContinueToStartButton"}) {
        ASSERT_NE(Window(name), nullptr) << name;
        EXPECT_FALSE(Window(name)->IsOpen()) << name;
        ExpectBound(Window(name));
    }
    GuiWindow* next = Window("ContinueToStartButton")->FindChild("LevelCompleteContinue");
    ASSERT_TRUE(next && next->button && next->button->actionCount == 1);
    EXPECT_EQ(next->button->actions[0], m_->FindAction("LevelCompleteContinuePressed"));
    GuiWindow* screen = Window("levelCompleteScreen");
    ASSERT_TRUE(screen->events);
    bool closes = false;
    for (const GuiEventBinding& b : screen->events->events)
        closes = closes || b.action == m_->FindAction("LevelCompleteScreenClosed");
    EXPECT_TRUE(closes);
    ASSERT_NE(Window("HUDMsg")->FindChild("HUDMsgText"), nullptr);
    EXPECT_NE(Window("HUDMsg")->FindChild("HUDMsgText")->text, nullptr);
}

// A level opens on the HUD alone: its file holds only the fade the run loop
// opens as the level starts, and that fade opens no page over the level.
TEST_F(MkDataGui, TheLevelFileHoldsOnlyTheFadeAndOpensNoPage) {
    ASSERT_EQ(m_->Load(0, &cursor_, arena_ + kArenaBytes, "GUI\\game_global.gui", 0), 1);
    ASSERT_EQ(m_->Load(1, &cursor_, arena_ + kArenaBytes, "GUI\\frontend.gui", 0), 1);
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    const GuiElementList& windows = m_->Databank(1)->lists[GUI_LIST_WINDOWS];
    ASSERT_EQ(windows.count, 1);
    ASSERT_NE(windows.first, nullptr);
    EXPECT_STREQ(static_cast<GuiWindow*>(windows.first)->GetName(), "Fadein");
    ExpectBound(Window("Fadein"));
    ASSERT_EQ(m_->OpenWindow("Fadein", 1), 1);
    Frames(2);
    for (int i = 0; i < m_->openCount; ++i) {
        EXPECT_STREQ(m_->open[i]->GetName(), "Fadein") << "a page opens over the level";
    }
    // Past its timeout the fade has closed and the level shows bare.
    Frames(60);
    EXPECT_EQ(m_->TopOpenWindow(), nullptr) << m_->TopOpenWindow()->GetName();
}

// The level's scene loaded on the headless device as the level set-up loads
// it: every object, material and texture bound, the specials the game and
// the pixel checks look for, its box tree and its display.
class MkDataScene : public SampleFolderTest {
protected:
    MkDataScene() : SampleFolderTest("mkdata_scene_") {}
};

TEST_F(MkDataScene, TheLevelsSceneLoadsWithItsObjectsAndSpecials) {
    VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena_.cursor, arena_.End());
    ASSERT_NE(scene, nullptr) << (reports_.empty() ? "" : reports_[0]);
    EXPECT_TRUE(reports_.empty()) << reports_[0];
    EXPECT_EQ(scene->materialCount, 8);
    // The ground, three buildings with their roofs, types and interiors, a
    // material swap, the ground blob's material, the camera's place, the
    // player car's wheel, the traffic's wheel and two bodies, the mission
    // ring's beacon, two props.
    EXPECT_EQ(scene->instanceCount, 23);
    // The beacon the ring actor draws at the current ring, found by name as
    // the actor finds it: an upright hoop standing on the ring's foot, left
    // out of the scene's own drawing.
    {
        VxHSpecial beacon;
        ASSERT_EQ(VxSpecialFind(scene, &beacon, "Beacon"), 1);
        VxVec lo{}, hi{};
        ASSERT_EQ(VxSpecialGetBoundingBox(&beacon, &lo, &hi), 1);
        EXPECT_FLOAT_EQ(lo.y, 0.0f);
        EXPECT_GT(hi.y, 4.0f);
        EXPECT_EQ(lo.x + hi.x, 0.0f);
        EXPECT_EQ(VxSpecialIsVisible(&beacon), 0);
    }
    // The wheel the car's vehicle draws at its wheels, found by name as the
    // level's wheel skin finds it: about its centre, as tall as the car's
    // wheels, left out of the scene's own drawing.
    {
        VxHSpecial wheel;
        ASSERT_EQ(VxSpecialFind(scene, &wheel, mkdata::kCarWheelObject), 1);
        VxVec lo{}, hi{};
        ASSERT_EQ(VxSpecialGetBoundingBox(&wheel, &lo, &hi), 1);
        EXPECT_EQ(lo.y + hi.y, 0.0f);
        EXPECT_FLOAT_EQ(hi.y - lo.y, 2 * 0.332f);
        EXPECT_EQ(VxSpecialIsVisible(&wheel), 0);
    }
    // The traffic's wheel, drawn scaled by each wheel's radius, and the
    // police car's and the taxi's bodies, each within its chassis box and
    // as wide as the box less its tyres' inset; all hidden.
    {
        VxHSpecial wheel;
        ASSERT_EQ(VxSpecialFind(scene, &wheel, mkdata::kTrafficWheelObject), 1);
        VxVec lo{}, hi{};
        ASSERT_EQ(VxSpecialGetBoundingBox(&wheel, &lo, &hi), 1);
        EXPECT_FLOAT_EQ(hi.y, 1.0f);
        EXPECT_FLOAT_EQ(lo.z, -1.0f);
        EXPECT_EQ(VxSpecialIsVisible(&wheel), 0);
    }
    for (const mkdata::TrafficCarLook& car : mkdata::kTrafficCars) {
        SCOPED_TRACE(car.object);
        VxHSpecial body;
        ASSERT_EQ(VxSpecialFind(scene, &body, car.object), 1);
        VxVec lo{}, hi{};
        ASSERT_EQ(VxSpecialGetBoundingBox(&body, &lo, &hi), 1);
        EXPECT_FLOAT_EQ(hi.x - lo.x, 2 * car.chassisHalf.x - 0.075f);
        EXPECT_LE(hi.z, car.chassisHalf.z);
        EXPECT_GE(lo.z, -car.chassisHalf.z);
        EXPECT_LE(hi.y, 2 * car.chassisHalf.y);
        EXPECT_EQ(VxSpecialIsVisible(&body), 0);
    }
    ASSERT_NE(scene->display.Get(), nullptr);
    for (s32 i = 0; i < scene->materialCount; ++i)
        EXPECT_NE(scene->materials[i]->attributes.vertexFormat, 0u) << "material " << i;
    EXPECT_EQ(scene->specialCount, 2);
    // The game camera's place at level start, found as the camera finds it.
    VxHSpecial start;
    ASSERT_EQ(VxSpecialFind(scene, &start, "CameraStart"), 1);
    const VuMtx* at = VxSpecialGetMatrix(&start);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->m[13], 0.0f);
    EXPECT_EQ(at->m[14], -4.0f);
    EXPECT_EQ(at->m[10], 1.0f);
    // The marked props, found by name as the game finds special objects:
    // the physics objects' models, about their own origin and left out of
    // the scene's own drawing (the objects draw them where they stand).
    for (const char* name : {"prop_red", "prop_blue"}) {
        VxHSpecial h;
        ASSERT_EQ(VxSpecialFind(scene, &h, name), 1) << name;
        VxVec lo{}, hi{};
        ASSERT_EQ(VxSpecialGetBoundingBox(&h, &lo, &hi), 1) << name;
        EXPECT_EQ(lo.x + hi.x, 0.0f) << name;
        EXPECT_EQ(lo.y, -1.0f) << name;
        EXPECT_EQ(hi.z - lo.z, 2.0f) << name;
        EXPECT_EQ(VxSpecialIsVisible(&h), 0) << name;
    }
    // Their area and their places are point lists of the scene.
    ASSERT_NE(VxSceneFindSpline(scene, "AREA_400"), nullptr);
    for (const char* place : {"prop_red_01", "prop_blue_01"}) {
        const VxSpline* p = VxSceneFindSpline(scene, place);
        ASSERT_NE(p, nullptr) << place;
        EXPECT_EQ(p->pointCount, 4) << place;
        EXPECT_EQ(p->points[0].z, 20.0f) << place;
    }
    // The creatures' ground blob takes the first material of the object the
    // level finds by the name "ShadowCircle": the spot texture, blended over
    // the ground, and the object left out of the scene's drawing.
    VxHSpecial blob;
    ASSERT_EQ(VxSpecialFind(scene, &blob, "ShadowCircle"), 1);
    EXPECT_EQ(VxSpecialIsVisible(&blob), 0);
    const VxMaterial* spot = VxSpecialGetMaterial(&blob, 0);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->renderFlags & 0xFu, 1u);  // source alpha over the ground
    const VxTexture* texture = VxTexGetRecord(spot->texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string((const char*)texture->key, std::strlen("shadow_circle")), "shadow_circle");
    EXPECT_EQ(texture->width, 64u);
    VxHSpecial ground;
    EXPECT_EQ(VxSpecialFind(scene, &ground, "ground"), 1);
    EXPECT_NE(VxSceneFindSpline(scene, "SceneCameraPath"), nullptr);
    VxSceneFree(scene);
}

// The ground blob is drawn with the level's "ShadowCircle" material: the
// decal store's look-up over the level's scenes, by its own names, finds
// the sample's (the renderer's find as the program hands it to the shell).
TEST_F(MkDataScene, TheGroundBlobsMaterialIsTheOneTheLevelFindsByItsName) {
    VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena_.cursor, arena_.End());
    ASSERT_NE(scene, nullptr);
    const ShellRenderHooks saved = g_shellRender;
    ShellRenderHooks r = saved;
    r.specialFindFlags = [](VxScene* s, const char* name, u32) -> ShellSpecial {
        static VxHSpecial found;
        return VxSpecialFind(s, &found, name) ? &found : nullptr;
    };
    ShellSetRenderHooks(&r);
    LevelScenesClear();
    LevelScenesAdd(scene);
    ScorchMarks::FindMaterials();
    VxHSpecial blob;
    ASSERT_EQ(VxSpecialFind(scene, &blob, "ShadowCircle"), 1);
    EXPECT_NE(ScorchMarks::GetMaterial(SCORCH_SHADOW_CIRCLE), nullptr);
    EXPECT_EQ(ScorchMarks::GetMaterial(SCORCH_SHADOW_CIRCLE), VxSpecialGetMaterial(&blob, 0));
    LevelScenesClear();
    ScorchMarks::FindMaterials();
    ShellSetRenderHooks(&saved);
    VxSceneFree(scene);
}

TEST_F(MkDataScene, TheFrontendsSceneHasTheObjectsItsPagesName) {
    VxScene* scene = VxSceneLoadNamed("levels\\FrontEnd\\frontend.gsc", &arena_.cursor, arena_.End());
    ASSERT_NE(scene, nullptr) << (reports_.empty() ? "" : reports_[0]);
    EXPECT_TRUE(reports_.empty()) << reports_[0];
    ASSERT_NE(scene->display.Get(), nullptr);
    // The frontend hides and shows the objects itself: the display keeps
    // their flags.
    EXPECT_TRUE(scene->display->flags & VX_DISPLAY_SPECIAL_FLAGS);
    // Made about its own origin, placed by its matrix: the frontend draws
    // it at matrices of its own. A button's plate (and the glow behind it)
    // hangs 1.25 below its origin, where the frontend stands its text.
    struct Object {
        const char* name;
        f32 centreY;
    };
    const Object objects[] = {{"Cube", 0},           {"cubeRotate", 0},       {"Menu_Glow", -1.25f},
                              {"FE_Play", -1.25f},   {"NG_Story", -1.25f},    {"TS_Lumari", -1.25f},
                              {"TS_Morvai", -1.25f}, {"RL_Picture", 0},       {"RL_Name", -1.25f},
                              {"scrollLeftArrow", 0}, {"scrollRightArrow", 0}, {"scrollLeftArrowGlow", 0},
                              {"scrollRightArrowGlow", 0}};
    for (const Object& o : objects) {
        VxHSpecial h;
        ASSERT_EQ(VxSpecialFind(scene, &h, o.name), 1) << o.name;
        VxVec lo{}, hi{};
        ASSERT_EQ(VxSpecialGetBoundingBox(&h, &lo, &hi), 1) << o.name;
        EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-4f) << o.name;
        EXPECT_NEAR((lo.y + hi.y) * 0.5f, o.centreY, 1e-4f) << o.name;
    }
    VxHSpecial cube, play;
    VxSpecialFind(scene, &cube, "Cube");
    VxSpecialFind(scene, &play, "FE_Play");
    VxVec c{}, p{};
    VxSpecialGetPosition(&cube, &c);
    VxSpecialGetPosition(&play, &p);
    EXPECT_LT(p.z, c.z) << "the buttons stand in front of the cube";
    VxSceneFree(scene);
}

// The robots' models as the character library loads their levels of
// detail: a jointed model of its parts, each a joint at the part's place.
// The enemy's model has the player's joints (so the same animations pose
// it) under boxes of other sizes and colours, so a player tells them apart.
TEST_F(MkDataScene, TheRobotsModelsLoadAsJointedModelsOfTheirParts) {
    CharSceneModelInstallHooks();
    struct Model {
        const char* folder;
        const char* scene;
        std::vector<mkdata::ModelPart> parts;
    };
    const Model models[] = {{mkdata::kPlayerModelFolder, mkdata::kPlayerModelScene, mkdata::PlayerModelParts()},
                            {mkdata::kEnemyModelFolder, mkdata::kEnemyModelScene, mkdata::EnemyModelParts()}};
    for (const Model& m : models) {
        const std::string name = std::string(m.folder) + "\\" + m.scene + "_pc.ghg";
        void* object = charbase::Hooks().sceneLoadNamed(name.c_str(), &arena_.cursor, arena_.End());
        ASSERT_NE(CharSceneModelOf(object), nullptr) << name << (reports_.empty() ? "" : reports_[0]);
        CharJointObj obj;
        ASSERT_EQ(charbase::JointObjHooks().describe(object, &obj), 1) << name;
        ASSERT_EQ(obj.skeleton.jointCount, (s32)m.parts.size()) << name;
        for (size_t i = 0; i < m.parts.size(); ++i) {
            EXPECT_EQ(obj.skeleton.joints[i].matrix.m[12], m.parts[i].at.x) << name << " " << m.parts[i].name;
            EXPECT_EQ(obj.skeleton.joints[i].matrix.m[13], m.parts[i].at.y) << name << " " << m.parts[i].name;
        }
        // It stands on its feet, about as tall as a robot.
        EXPECT_EQ(obj.boundsMin[1], 0.0f) << name;
        EXPECT_GT(obj.boundsMax[1], 2.5f) << name;
        charbase::Hooks().sceneFree(object);
    }
    const std::vector<mkdata::ModelPart> player = models[0].parts, enemy = models[1].parts;
    ASSERT_EQ(enemy.size(), player.size());
    for (size_t i = 0; i < player.size(); ++i) {
        EXPECT_STREQ(enemy[i].name, player[i].name);
        EXPECT_NE(enemy[i].colour, player[i].colour) << player[i].name;
        EXPECT_FALSE(enemy[i].half.x == player[i].half.x && enemy[i].half.y == player[i].half.y) << player[i].name;
    }
    charbaseSetJointObjHooks(nullptr);
    charbaseSetHooks(nullptr);
}

}  // namespace
