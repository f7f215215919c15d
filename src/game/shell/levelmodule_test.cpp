/*
 * Drives the level modules, the level manager, the light setup and the start screen without the
 * real engine behind them. The tests install hook tables whose functions append short strings to
 * the shared recorder, then compare the recorded list, so both the calls and their order are
 * checked. Level data is written first, the module is created through the module table or on the
 * stack, and entering the level or loading it reads that data. The fixture's record serves as the
 * current level, so a test changes its fields before the step that should see them.
 */
#include "game/shell/levelmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/levelinstall.h"
#include "game/shell/levelmanager.h"
#include "game/shell/modules.h"
#include "game/shell/namehash.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"

namespace {

using shelltest::g_rec;

// A creature with a position the tests can move. The position hooks ignore the creature they are
// given and read g_player directly, so the object itself only matters as a non-null player and for
// pointer comparison.
struct Player : Creature {
    VxVec position{0, 0, 0};
};
Player g_player;

void Note(const std::string& e) { g_rec.Add(e); }

// Supplies the current level record, the registered module factories and the recording hooks. The
// globals it touches outlive a test, so set-up resets the recorder and the player instead of
// relying on their initial values.
class LevelModuleTest : public leveltest::LevelDataTest {
protected:
    void SetUp() override {
        leveltest::LevelDataTest::SetUp();
        g_rec.Clear();
        record_ = LevelRecord{};
        record_.name = "City";
        record_.path = "levels\\city";
        record_.dataPath = "levels\\city";
        record_.defaultSceneName = "SceneA";
        // The global points at the fixture's own member, so later edits to record_ are seen
        // through it as well. TearDown must clear it before the fixture and its record are
        // destroyed.
        g_currentLevel = &record_;
        LevelModulesRegister();
        g_player = Player{};
    }
    void TearDown() override {
        // Modules go first, while the current level record and the base fixture's data are still
        // in place for their destructors.
        ThingsDeleteToPersistent();
        g_currentLevel = nullptr;
        leveltest::LevelDataTest::TearDown();
    }
    // Hooks that record what the level module asks for.
    void RecordingHooks() {
        ShellCreatureHooks c{};
        // Records how many splines exist at the moment of the call, not just that it happened.
        // "weapon effects 1" therefore proves the spline table was loaded before the weapon
        // effects.
        c.weaponEffectsLoad = [](u8**, u8*) { Note("weapon effects " + std::to_string(SplineCount())); };
        c.weaponEffectsUpdate = [] { Note("weapon effects update"); };
        c.position = [](Creature*, VxVec* out) {
            *out = g_player.position;
            return 1;
        };
        c.selectVehicleForm = [](Creature*, int s) { Note("vehicle form " + std::to_string(s)); };
        ShellSetCreatureHooks(&c);
        ShellSoundHooks s{};
        // Reports failure for any album but "generic", which forces the fallback: the level's own
        // name is tried first and "generic" second, giving two entries in the list.
        s.musicSelectAlbum = [](const char* name) {
            Note(std::string("album ") + name);
            return std::string(name) == "generic" ? 1 : 0;
        };
        ShellSetSoundHooks(&s);
        ShellWorldHooks w{};
        // The two counts tie the order down: "buildings 1 2" can only appear if the one trigger
        // and both placements were loaded before the buildings are set up.
        w.buildingsSetup = [](u8**, u8*) { Note("buildings " + std::to_string(TriggerCount()) + " " + std::to_string(PlacementCount())); };
        w.quickCastSetRange = [](f32 r) { Note("quickcast " + std::to_string((int)r)); };
        w.buildingFxLevelPass = [] { Note("buildingfx pass"); };
        w.levelEntryReset = [] { Note("world entry"); };
        ShellSetWorldHooks(&w);
        ShellVehicleHooks v{};
        v.routeNetworkReset = [] { Note("route reset"); };
        v.routeNetworkLoad = [](const char* n, u8**, u8*) { Note(std::string("route ") + n); };
        ShellSetVehicleHooks(&v);
        ShellHudHooks h{};
        h.setPlayValues = [](f32 v) { Note("play values " + std::to_string((int)v)); };
        h.levelEntryBegin = [] { Note("hud entry"); };
        h.levelEntryReset = [] { Note("hud entry reset"); };
        ShellSetHudHooks(&h);
    }
    // Takes the module's memory from the level heap, moving g_heapCursor forward. The caller does
    // not free the result; ThingsDeleteToPersistent destroys it.
    thing* Create(ThingModule module) { return CreateModule(module, 0, &g_heapCursor, &g_mainHeapEnd, "test"); }

    LevelRecord record_;
};

TEST_F(LevelModuleTest, LoadRunsInItsOrder) {
    RecordingHooks();
    WriteSplines({{"Route", {{0, 0, 0}}}});
    IniTextWriter t;
    t.Begin("Trigger").Value("TagString", "t").Value("Type", 1.0f).End();
    WriteIni("Triggers", t);
    IniTextWriter p;
    // The second placement has no values at all and still counts, which is why the buildings entry
    // expects 2.
    p.Begin("Placement").Value("TagString", "p").End().Begin("Placement").End();
    WriteIni("Placements", p);
    IniTextWriter s;
    s.Begin("Speech").Value("Tag", "hello").End();
    WriteIni("Speech", s);
    Write("levels/city/LevelLocal.cfg", "ScorePoints GLOBAL\nJumpConversion 2.5\nEndScorePoints\n");
    // The record holds a plain distance while the hook receives its square: 50 * 50 gives the
    // expected "quickcast 2500".
    record_.quickCastRange = 50.0f;
    // Starts from zero so that the later check for LEVEL_START_INPUT_BLOCK can only pass if
    // entering the level set the timer.
    g_levelState.inputBlockTimer = 0.0f;

    BaseLevel* level = static_cast<BaseLevel*>(Create(MODULE_LEVEL_CITY));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(g_levelModule, level);
    EXPECT_EQ(level->type, QL_BASELEVEL);
    EXPECT_EQ(level->skipFlags & BASELEVEL_SKIP, BASELEVEL_SKIP);
    // The module exists and is current here, but its levelId still has the member default of 20,
    // the same id that is reported when there is no module.
    EXPECT_EQ(LevelModuleId(), LEVEL_ID_NONE);  // not set until the level loads
    level->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    // The whole list is compared, so an extra, lost or moved call fails. It has no vehicle form
    // entry although that hook is installed; this test sets no player.
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"hud entry", "weapon effects 1", "album City", "album generic",
                                                         "buildings 1 2", "route reset", "route PSpline", "route VSpline",
                                                         "quickcast 2500", "play values 1", "buildingfx pass",
                                                         "world entry", "hud entry reset"}));
    EXPECT_EQ(level->levelId, 5);
    EXPECT_EQ(LevelModuleId(), 5);
    EXPECT_EQ(level->entered, 1);
    EXPECT_EQ(g_levelState.inputBlockTimer, LEVEL_START_INPUT_BLOCK);
    EXPECT_EQ(g_gameState.jumpConversion, 2.5f);
    EXPECT_EQ(SpeechCount(), 1);
    EXPECT_NE(SpeechFind(NameHash("hello")), nullptr);
    EXPECT_EQ(g_gameState.levelZoneTextIndex, -1);
    bool marked = false;
    for (int i = 0; i < g_levelState.memMarkCount; ++i)
        marked = marked || std::string(g_levelState.marks[i].name) == "BaseLevel";
    EXPECT_TRUE(marked);
    // Every table lies in the level heap below its cursor.
    EXPECT_LT((u8*)SpeechTable(), g_heapCursor);
    // Tables are cut from the heap one after another, so the lower address shows that the triggers
    // were loaded before the placements.
    EXPECT_LT((u8*)TriggerTable(), (u8*)PlacementTable());

    // A level without a quick-cast range puts the default back; destroying
    // the module clears the spline table.
    record_.quickCastRange = 0.0f;
    // Calls Load directly on the module already entered, so the load steps run a second time. Only
    // the quick-cast entry is looked up, since the rest of the order was checked above.
    level->Load(&record_, &g_heapCursor, &g_mainHeapEnd);
    std::vector<std::string> again = g_rec.Take();
    EXPECT_NE(std::find(again.begin(), again.end(), "quickcast 12100"), again.end());
    ThingsDeleteToPersistent();
    EXPECT_EQ(g_levelModule, nullptr);
    EXPECT_EQ(SplineTable(), nullptr);
    EXPECT_EQ(LevelModuleId(), LEVEL_ID_NONE);
}

// A level module that records the trigger callbacks.
class WatchingLevel : public BaseLevel {
public:
    // Writes two truth values as 1 or 0 around the activator count, so "fired 1 1 1" reads: the
    // right trigger, one activator, and that activator is the player. It reads list[0], so it
    // relies on at least one activator being passed.
    void TriggerFired(TriggerRecord* t, TriggerActivator* const* list, int count) override {
        Note("fired " + std::to_string(t->nameHash == NameHash("gate")) + " " + std::to_string(count) + " " +
             std::to_string(list[0]->object == &g_player));
    }
    void TriggersLoaded() override { Note("triggers loaded"); }
};

TEST_F(LevelModuleTest, ProcessFeedsTheTriggersWithThePlayer) {
    RecordingHooks();
    // Static because the hooks are plain function pointers and their lambdas cannot capture
    // locals. Bit 0x1 is part of LEVEL_ENTRY_HUD_FLAGS and 0x400 is not, so the later comparison
    // shows that a flag outside the entry set survives.
    static u64 s_flags = 0x400 | 0x1;
    static int s_ready = 0;
    // Starts from the installed table so the recording hooks stay in place and just three
    // functions are added. An empty table would drop the others.
    ShellHudHooks h = g_shellHud;
    h.eventReady = [] { return s_ready; };
    h.flagWord = [] { return s_flags; };
    h.setFlagWord = [](u64 f) {
        s_flags = f;
        Note("hud flags");
    };
    ShellSetHudHooks(&h);
    IniTextWriter t;
    t.Begin("Trigger").Value("TagString", "gate").Value("Type", 1.0f).Value("Radius", 2.0f).Value("ActivatorCount", 1.0f)
        .Value("Layers", 1.0f).Value("PosX", 10.0f).End();
    WriteIni("Triggers", t);
    // Lives on the stack instead of in the module list, so its destructor runs when the test body
    // ends, before TearDown. Load installs the trigger callbacks that reach its overrides.
    WatchingLevel level;
    level.Load(&record_, &g_heapCursor, &g_mainHeapEnd);
    std::vector<std::string> loaded = g_rec.Take();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "triggers loaded"), loaded.end());
    g_gameState.player = &g_player;
    GameFrameTime = GameFrameTimeRaw = 0.02f;
    g_gameState.objectiveMessageValue = 5.0f;
    // The player stands at the origin, 10 units from a trigger of radius 2, and the HUD event is
    // not ready, so this frame only updates the weapon effects.
    level.Process(nullptr, nullptr);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"weapon effects update"}));
    EXPECT_EQ(g_gameState.objectiveMessageValue, -1.0f);  // the play state's update ran
    // One unit from the trigger's centre, inside its radius of 2. The HUD flags are set before the
    // trigger fires in the same frame.
    g_player.position = VxVec{10, 0, 1};
    s_ready = 1;
    level.Process(nullptr, nullptr);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"hud flags", "fired 1 1 1", "weapon effects update"}));
    EXPECT_EQ(s_flags, LEVEL_ENTRY_HUD_FLAGS | 0x400);
    EXPECT_EQ(level.eventShown, 1);
    // The player is still inside the radius and the event still ready, yet neither the flags nor
    // the trigger come again.
    level.Process(nullptr, nullptr);  // once each
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"weapon effects update"}));
    // Without a player the frame must leave no activator behind from the frames before, or the
    // triggers would hold on to a creature that is gone.
    g_gameState.player = nullptr;
    level.Process(nullptr, nullptr);
    EXPECT_EQ(TriggerActivatorCount(), 0);
}

TEST_F(LevelModuleTest, ZoneNamesOverFrames) {
    static int s_shown = -1;
    static f32 s_fade = 0.0f;
    static int s_hides = 0;
    // The initialisers of the statics run once per process, so they are set again here for a
    // repeated run of the test.
    s_shown = -1;
    s_fade = 0.0f;
    s_hides = 0;
    ShellCreatureHooks c{};
    c.position = [](Creature*, VxVec* out) {
        *out = g_player.position;
        return 1;
    };
    ShellSetCreatureHooks(&c);
    ShellHudHooks h{};
    h.zoneTextShow = [](const VxText* name) {
        // The zone names are the numbers 1 to 3 cast to pointers, and this turns them back. They
        // may be passed on and compared but not dereferenced.
        s_shown = (int)(intptr_t)name;
        return 1;
    };
    h.zoneTextHide = [] { ++s_hides; };
    ShellSetHudHooks(&h);
    ShellGuiHooks g{};
    g.windowFade = [](const char*) { return s_fade; };
    ShellSetGuiHooks(&g);
    for (int i = 0; i < 3; ++i) {
        LevelZone& z = record_.zones[i];
        z.active = 1;
        z.centre = VuVec(100.0f * (f32)i, 0, 0);
        z.radius = 10.0f;
        z.value = i == 2 ? 1 : (u32)i;  // zones 1 and 2 share a name
        z.name = (const void*)(intptr_t)(i + 1);
    }
    BaseLevel level;
    g_gameState.player = &g_player;
    // Frames of one second make the count-down readable as a number of frames.
    GameFrameTime = GameFrameTimeRaw = 1.0f;
    // Zone i is centred on x = 100 * i with radius 10. At x = 100 zone 1 shows its name, 2, and
    // the index becomes 1; at x = 200 zone 2 has the same value, so nothing is shown and the index
    // stays 1, not 2.
    const struct {
        f32 x;
        int shown;  // the zone the HUD was asked to show this frame, -1 none
        s32 index;
    } frames[] = {
        {0, 1, 0},     {0, -1, 0},    {100, 2, 1},   {200, -1, 1},  // the same name: not again
        {500, -1, 1},  {500, -1, 1},  // away from every zone: the count-down starts
        {100, -1, 1},  // back in the same zone too soon: not again
        {500, -1, 1},
    };
    for (size_t f = 0; f < sizeof frames / sizeof frames[0]; ++f) {
        s_shown = -1;
        g_player.position = VxVec{frames[f].x, 0, 0};
        level.Process(nullptr, nullptr);
        EXPECT_EQ(s_shown, frames[f].shown) << f;
        EXPECT_EQ(g_gameState.levelZoneTextIndex, frames[f].index) << f;
    }
    // Once ten seconds have passed outside every zone, the name shows again.
    for (int i = 0; i < 7; ++i) level.Process(nullptr, nullptr);
    EXPECT_EQ(g_gameState.levelZoneTextIndex, 1);
    level.Process(nullptr, nullptr);
    EXPECT_EQ(g_gameState.levelZoneTextIndex, -1);
    g_player.position = VxVec{100, 0, 0};
    s_shown = -1;
    level.Process(nullptr, nullptr);
    EXPECT_EQ(s_shown, 2);
    // No player: the zone text is taken down.
    g_gameState.player = nullptr;
    level.Process(nullptr, nullptr);
    // One hide in the whole test also means that no earlier frame, inside or outside the zones,
    // asked for it.
    EXPECT_EQ(s_hides, 1);
}

TEST_F(LevelModuleTest, PlanesBlowUpWithTheirBuildings) {
    // Each plane takes one point of the first spline and two consecutive ones of the second: plane
    // i owns wing points 2i and 2i + 1. Plane 1 therefore gets (2,1,0) and (2,2,0).
    WriteSplines({{"ExplodingPlanes", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
                  {"WingPositions", {{1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}, {3, 1, 0}, {3, 2, 0}}}});
    ShellWorldHooks w{};
    // Building handles are numbers made from the position: x = 1 gives 10, x = 2 gives 20, and x =
    // 3 finds no building. They are only compared, not dereferenced.
    w.buildingAt = [](const VxVec* p) -> BuildingInstance* { return p->x < 2.5f ? (BuildingInstance*)(intptr_t)(p->x * 10) : nullptr; };
    // Only building 20 has bit 0x2, which the module requires before it blows a plane up.
    w.buildingState = [](BuildingInstance* b) -> u8 { return b == (BuildingInstance*)(intptr_t)20 ? 0x2 : 0x0; };
    w.explosionRadius = [](const char* type) { return std::string(type) == "EFX_QATARWINGDESTRUCTION" ? 4.0f : 0.0f; };
    w.explode = [](const char* type, const VxVec* p) {
        Note(std::string(type) + " " + std::to_string((int)p->x) + "," + std::to_string((int)p->y));
    };
    w.unpinInRadius = [](const VxVec* p, f32 r) { Note("unpin " + std::to_string((int)p->y) + " " + std::to_string((int)r)); };
    ShellSetWorldHooks(&w);
    ShellCreatureHooks c{};
    c.selectVehicleForm = [](Creature*, int s) { Note("vehicle form " + std::to_string(s)); };
    ShellSetCreatureHooks(&c);
    g_gameState.player = &g_player;
    record_.name = "Qatar";
    LevelQatar* qatar = static_cast<LevelQatar*>(Create(MODULE_LEVEL_QATAR));
    ASSERT_NE(qatar, nullptr);
    qatar->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"vehicle form 1"}));
    EXPECT_EQ(qatar->levelId, 16);
    EXPECT_EQ(qatar->planes[1].building, (void*)(intptr_t)20);
    EXPECT_EQ(qatar->planes[1].wings[1].y, 2.0f);
    EXPECT_EQ(qatar->planes[2].building, nullptr);
    // The spline has three points and the level room for ten planes; the entries past the last
    // point stay zero.
    EXPECT_EQ(qatar->planes[3].position.x, 0.0f);

    LevelBuildingDestroyed((BuildingInstance*)(intptr_t)20);
    // The plane goes up first, at its own position. Then, for each wing, objects within the wing
    // effect's radius of 4 are unpinned before that wing explodes.
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"EFX_QATARPLANEEXPLOSION 2,0", "unpin 1 4",
                                                         "EFX_QATARWINGDESTRUCTION 2,1", "unpin 2 4",
                                                         "EFX_QATARWINGDESTRUCTION 2,2"}));
    LevelBuildingDestroyed((BuildingInstance*)(intptr_t)10);  // its state bit is clear
    // Planes without a building hold a null pointer too, so a null building must not be matched
    // against them.
    LevelBuildingDestroyed(nullptr);
    EXPECT_TRUE(g_rec.Take().empty());
    ThingsDeleteToPersistent();

    // The air base: five planes of its own wing explosion; the city and
    // Hoover levels pick their vehicle forms.
    LevelAirBase* air = static_cast<LevelAirBase*>(Create(MODULE_LEVEL_AIRBASE));
    // The record still says "Qatar", but the wing effect is fixed by the class constructor, so the
    // air base's own effect is expected.
    air->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    g_rec.Clear();
    // Now building 10 has the bit as well. It belongs to plane 0, whose second wing is at (1,2,0),
    // hence the last entry "1,2".
    w.buildingState = [](BuildingInstance*) -> u8 { return 0x2; };
    ShellSetWorldHooks(&w);
    air->BuildingDestroyed((BuildingInstance*)(intptr_t)10);
    EXPECT_EQ(g_rec.Take().back(), "EFX_AIRBASEWINGDESTRUCTION 1,2");
    ThingsDeleteToPersistent();
    Create(MODULE_LEVEL_HOOVER_EXT)->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"vehicle form 1"}));
    ThingsDeleteToPersistent();
    Create(MODULE_LEVEL_CITY)->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"vehicle form 0"}));
    ThingsDeleteToPersistent();
    // Records nothing on entry although a player is set and the vehicle form hook is still
    // installed: this class adds no choice of form.
    LevelTranquility* calm = static_cast<LevelTranquility*>(Create(MODULE_LEVEL_TRANQUILITY));
    calm->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_TRUE(g_rec.Take().empty());
    EXPECT_EQ(calm->word, 0u);
}

TEST_F(LevelModuleTest, LevelManagerLightsAndSettings) {
    static std::string s_loaded;
    static f32 s_update = 0.0f;
    static int s_room = 1;
    static int s_set;
    s_loaded.clear();
    ShellRenderHooks r{};
    // Answers only the value 8, so a light set gets loaded only if the manager asks for its room
    // with that value.
    r.lightSetRoom = [](u8**, u8*, int v) { return v == 8 ? s_room : 0; };
    r.lightSetLoad = [](const char* name, u8**, u8*) -> const RtlLightSet* {
        s_loaded = name;
        return reinterpret_cast<const RtlLightSet*>(&s_set);
    };
    r.lightSetUpdate = [](f32 t) { s_update = t; };
    ShellSetRenderHooks(&r);
    ShellAdvertHooks a{};
    a.zoneLeave = [] { Note("zone left"); };
    ShellSetAdvertHooks(&a);
    record_.bloom[3].f = 99.0f;
    record_.shadow[1].f = 12.0f;
    record_.tint = 1;
    record_.tintColour = 0xFF00FF;
    record_.tintMode = 3;
    record_.textureFilter = 2.0f;
    record_.textureFilterMode = 4;
    record_.backgroundColour = 0;
    record_.startCharacter = "Aldrix";
    record_.playerCharacter = "Tamber";

    thing* m = Create(MODULE_LEVEL_MANAGER);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, QL_LEVELMANAGER);
    // Creating the manager is enough to load the set. The path is the level path, a slash added
    // because it ends in none, the default scene name and ".rtl".
    EXPECT_EQ(s_loaded, "levels\\city/SceneA.rtl");
    EXPECT_EQ(static_cast<const void*>(LevelManagerLightSet()), &s_set);
    LevelDataInstallHooks();
    EXPECT_EQ(static_cast<const void*>(g_shellLevel.levelManagerLightSet()), &s_set);
    m->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    LevelState& ls = g_levelState;
    EXPECT_EQ(ls.bloom[3].f, 99.0f);
    EXPECT_EQ(ls.shadow[1].f, 12.0f);
    EXPECT_EQ(ls.tint[1], 0xFF00FFu);
    EXPECT_EQ(ls.textureFilterMode, 4u);
    // A background colour of 0 in the record is not copied as it is; the level state receives
    // 0x80000000.
    EXPECT_EQ(ls.backgroundColour, 0x80000000u);
    GameFrameTime = 0.25f;
    m->Process(nullptr, nullptr);
    EXPECT_EQ(s_update, 0.25f);
    m->ExitLevel(&record_, 0);
    // Leaving the level puts the defaults back, so one level's bloom, shadow and tint do not carry
    // over into the next. The player's character likewise returns to the record's start character.
    EXPECT_EQ(ls.bloom[3].f, ls.bloomDefaults[3].f);
    EXPECT_EQ(ls.shadow[1].f, ls.shadowDefaults[1].f);
    EXPECT_EQ(ls.tint[1], ls.tintDefaults[1]);
    EXPECT_STREQ(record_.playerCharacter, "Aldrix");
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"zone left"}));
    ThingsDeleteToPersistent();
    EXPECT_EQ(LevelManagerLightSet(), nullptr);

    // Next-generation data names the "_360" light set; no room, no set.
    ls.gameFlags |= GAME_FLAG_NEXTGEN;
    EXPECT_STREQ(LevelLightSetName(), "SceneA_360");
    s_room = 0;
    // Emptied so that a load would show. With no room the load hook is not called and the manager
    // has no light set.
    s_loaded.clear();
    Create(MODULE_LEVEL_MANAGER);
    EXPECT_EQ(s_loaded, "");
    EXPECT_EQ(LevelManagerLightSet(), nullptr);
    // The game flags are global, so the bit is taken out again before the rest of the test.
    ls.gameFlags &= ~GAME_FLAG_NEXTGEN;
    s_room = 1;

    // Either kind of slash at the end counts as one, so only a path without it gets "/" added. The
    // empty path has no last character to look at and becomes "/".
    const struct {
        const char* path;
        const char* slashed;
    } paths[] = {{"levels\\city", "levels\\city/"}, {"levels/city/", "levels/city/"}, {"a\\", "a\\"}, {"", "/"}};
    for (const auto& p : paths) {
        record_.path = p.path;
        EXPECT_STREQ(LevelPathWithSlash(), p.slashed) << p.path;
    }
}

TEST_F(LevelModuleTest, LightsForTheRenderer) {
    static std::vector<std::string> s_calls;
    s_calls.clear();
    ShellRenderHooks r{};
    r.storeDirectionalLights = [](const VxVec*, const f32(*)[3], int n) { s_calls.push_back("lights " + std::to_string(n)); };
    r.setAmbient = [](const f32 c[4]) { s_calls.push_back("ambient " + std::to_string((int)c[0]) + " " + std::to_string((int)c[3])); };
    r.setSpecularLight = [](const VxVec* d, const f32*, f32 i) {
        // The direction may be null, which is how the specular light is switched off, so it is
        // tested before it is read.
        s_calls.push_back(d ? "specular " + std::to_string((int)(d->x * 1000)) + " " + std::to_string((int)i) : "specular none");
    };
    ShellSetRenderHooks(&r);
    VxVec dirs[3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    f32 colours[3][3] = {};
    f32 ambient[3] = {5, 5, 5};
    f32 specular[3] = {1, 1, 1};
    // In mode 2 the specular direction is the normalised sum of the lights: (0,-1,0) + (1,0,0) +
    // (0,0,1) = (1,-1,1), of length 1.732, so x is 0.577 and is recorded as 577. The ambient
    // colour has three parts; the fourth, 128, is added on the way.
    LevelLightsApply(dirs, colours, 3, ambient, specular, 7.0f, 2);
    LevelLightsApply(dirs, colours, 2, ambient, specular, 7.0f, 1);
    // Mode 1 passes a null direction to the specular hook, whereas mode 0 does not call it at all
    // and leaves no kept direction.
    LevelLightsApply(dirs, colours, 1, ambient, specular, 7.0f, 0);
    VxVec kept;
    EXPECT_FALSE(LevelLightsKeptDirection(&kept));
    // Mode 2 without a specular colour makes no specular call but keeps the direction for later.
    // The single light here is (1,0,0), so the kept x is 1.
    LevelLightsApply(dirs + 1, colours, 1, ambient, nullptr, 0.0f, 2);
    EXPECT_TRUE(LevelLightsKeptDirection(&kept));
    EXPECT_EQ(kept.x, 1.0f);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"lights 3", "ambient 5 128", "specular 577 7", "lights 2", "ambient 5 128",
                                                  "specular none", "lights 1", "ambient 5 128", "lights 1",
                                                  "ambient 5 128"}));
}

TEST_F(LevelModuleTest, StartScreen) {
    static u8 s_start = 0;
    ShellHudHooks h{};
    h.startByte = [] { return s_start; };
    h.pageByte = []() -> u8 { return 7; };
    ShellSetHudHooks(&h);
    ShellGuiHooks g{};
    ShellFrontendHooks f{};
    g.openWindow = [](const char* n, int o) { Note(std::string("open ") + n + " " + std::to_string(o)); };
    f.frontEndOpenPage = [](int p) { Note("page " + std::to_string(p)); };
    ShellSetGuiHooks(&g);
    ShellSetFrontendHooks(&f);
    ShellPlayHooks p{};
    p.cheatEntryStep = [] { Note("cheats"); };
    ShellSetPlayHooks(&p);
    thing* s = Create(MODULE_START_SCREEN);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, 0);
    LevelState& ls = g_levelState;
    // Entering turns this request into debug bit 0x4000 and clears it; leaving does the reverse,
    // so the screen can be entered again.
    ls.startScreen = 1;
    s->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    EXPECT_EQ(ls.debugBits & 0x4000, 0x4000u);
    EXPECT_EQ(ls.startScreen, 0u);
    s->PreProcess(nullptr, nullptr);
    s->PreProcess(nullptr, nullptr);
    // The window opens on the first frame only, while the cheat entry step runs on both.
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"open press_start_screen 1", "cheats", "cheats"}));
    EXPECT_EQ(ls.debugBits & 0x40000, 0x40000u);
    s->ExitLevel(&record_, 0);
    EXPECT_EQ(ls.startScreen, 1u);
    EXPECT_EQ(ls.debugBits & 0x4000, 0u);
    // Cleared by hand so the second entry starts without the bit that the first run set.
    ls.debugBits &= ~0x40000u;
    s_start = 1;
    s->EnterLevel(&record_, &g_heapCursor, &g_mainHeapEnd);
    s->PreProcess(nullptr, nullptr);
    // With the start byte set, the front end opens the page given by the page byte, 7, in place of
    // the window, and no cheat step runs.
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"page 7"}));
}

}  // namespace
