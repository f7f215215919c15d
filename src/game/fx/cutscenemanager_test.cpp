// The cut-scene manager over a level's list: a written cut-scene loads from
// its loose file and plays on a fixed frame time, takes the camera over and
// suspends the vehicles while its camera is live, ends and hands the camera
// back; wanted marks drive the background load and compaction; characters
// bind to registered creatures by name and form.
#include "game/fx/cutscenemanager.h"

#include <memory>
#include <new>
#include <string>

#include "ai/ainav.h"
#include "ai/aimem.h"
#include "ai/aiwriter.h"
#include "chardef/animset.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/fx/cutscene_testkit.h"
#include "game/shell/aihooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "testsupport/wait_testkit.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxhierarchy.h"

namespace {

using namespace cuttest;
namespace aw = animwriter;

constexpr f32 kFrame = 1.0f / 30.0f;

// A scene nothing reads: the cut-scenes here drive no scene objects.
VxScene* const kScene = reinterpret_cast<VxScene*>(0x1000);

cw::Description Written(f32 frames, bool camera) {
    cw::Description d;
    d.frameCount = frames;
    if (camera) {
        d.hasCamera = true;
        d.cameras = {cw::Camera{Translated(1, 2, 3), 0, 0}};
        d.firstCamera = 0;
    }
    return d;
}

// A character's ".bsa" animation: one object of one channel, the value throughout.
std::vector<u8> ConstantBsa(f32 value) {
    aw::CurveAnim own;
    own.frameCount = 20.0f;
    own.objectCount = 1;
    own.channelsPerObject = 1;
    own.channels.resize(1);
    own.channels[0].constant = value;
    return aw::WriteCurveImage(own, 0x5000);
}

// A model set of one level of detail, the model at a made-up address.
struct OneModelSet {
    AnimLod lod;
    AnimSet set{};
    explicit OneModelSet(uintptr_t model) : lod{0, reinterpret_cast<void*>(model), 0.0f} {
        set.lods = &lod;
        set.lodCount = 1;
    }
};

// The cut-scene character that stands for the player.
cw::Character PlayerCharacter() {
    cw::Character player;
    player.name = "Player";
    player.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    return player;
}

struct Vehicles : thing {
    Vehicles() { type = QL_VEHICLES; }
};

class CutSceneManagerTest : public CutsceneTest {
protected:
    LevelRecord record{};
    CutSceneList list{};
    CutSceneEntry entries[4]{};
    CutSceneSceneEntry scenes[4]{};
    CutSceneAnimEntry models[4]{};
    alignas(16) u8 memory[sizeof(CutSceneManager)];
    CutSceneManager* manager = nullptr;
    Vehicles vehicles;

    void SetUp() override {
        CutsceneTest::SetUp();
        g_globalCutScenes = nullptr;
        GameFrameTime = kFrame;
        g_levelState.paused = 0;
        record.name = "test";
        record.path = "lvl";
        record.dataPath = "lvl";
        record.scenes[0] = kScene;
        list.scenes = scenes;
        list.animations = models;
        list.entries = entries;
        list.capacity = 3;
        Add("intro", "lvl\\intro.cu2", true);
        Add("later", "lvl\\later.cu2", false);
        Add("still", "lvl\\still.cu2", false);
        record.cutScenes = &list;
        g_currentLevel = &record;
        g_thingCount = 0;
        ThingRegister(&vehicles);
        manager = new (memory) CutSceneManager(nullptr, nullptr);
    }
    void TearDown() override {
        manager->ExitLevel(&record, 0);
        manager->~CutSceneManager();
        g_currentLevel = nullptr;
        g_thingCount = 0;
        CutsceneTest::TearDown();
    }
    void Add(const char* name, const char* path, bool wanted) {
        CutSceneEntry& e = entries[list.count++];
        e.name = name;
        e.path = path;
        e.frameRate = 30.0f;
        e.flags = wanted ? CUTSCENE_FLAG_LOAD : 0;
        e.soundId = -1;
        e.music = -1;
    }
    // One frame, and the load or compaction it queued finished: in place, or
    // on the worker once a test of the process has started it (it is never
    // stopped), so each test sees the same frames whatever ran before it.
    void Frame() {
        manager->PreProcess(nullptr, nullptr);
        manager->Process(nullptr, nullptr);
        EXPECT_TRUE(testsupport::WaitUntil([] {
            VxBGWaitStep();  // serves what the job hands to this thread
            return !g_cutSceneLoadJob.load(std::memory_order_acquire) &&
                   !g_cutSceneCompactJob.load(std::memory_order_acquire);
        }));
    }
    void LoadLevel() {
        u8* c = cursor;
        u8* e = end;
        manager->Load(&record, &c, &e);
        cursor = c;
    }
};

TEST_F(CutSceneManagerTest, AWrittenCutScenePlaysTakesTheCameraOverEndsAndHandsItBack) {
    Put("lvl/intro.cu2", cw::Write(Written(11.0f, true)));
    cw::Description silent = Written(11.0f, false);
    Put("lvl/still.cu2", cw::Write(silent));
    entries[2].flags |= CUTSCENE_FLAG_LOAD;  // its line says "load"
    LoadLevel();
    EXPECT_EQ(Count(Lines(), "Unable to load pakfile lvl/cutscene_cu2.pak"), 1);
    ASSERT_NE(entries[0].instance, nullptr);
    EXPECT_EQ(entries[0].instance->rate, 30.0f);
    EXPECT_EQ(entries[1].instance, nullptr);  // not wanted, never loaded
    EXPECT_EQ(manager->TimeRemaining(), 0.0f);

    EXPECT_EQ(manager->Trigger("later", 0, 0), 0);
    EXPECT_EQ(Count(Lines(), "Failed to trigger cutscene <later>"), 1);
    EXPECT_EQ(manager->Trigger("nothing", 0, 0), 0);
    EXPECT_EQ(manager->Trigger(nullptr, 0, 0), 0);

    ASSERT_EQ(manager->Trigger("INTRO", 0, 1), 1);
    EXPECT_EQ(Count(Lines(), "Triggered cutscene <intro>"), 1);
    EXPECT_TRUE(manager->flags & CUTSCENE_PLAYING);
    Frame();
    EXPECT_EQ(manager->takeoverCount, 3);
    EXPECT_EQ(vehicles.skipFlags, THING_SKIP_ALL);
    const VxCamera* live = CutSceneCameraLive();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->matrix.m[13], 2.0f);
    EXPECT_NEAR(manager->TimeRemaining(), 9.0f / 30.0f, 1e-4f);
    // Frames 1 to 10: the tenth update reaches the end frame, 11 - 1.
    int frames = 1;
    while ((manager->flags & CUTSCENE_PLAYING) && frames < 20) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(manager->current, nullptr);
    // The frame the camera went: the vehicles resume and the game camera stops copying.
    EXPECT_EQ(manager->takeoverCount, 2);
    EXPECT_EQ(vehicles.skipFlags, 0u);
    EXPECT_EQ(CutSceneCameraLive(), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(manager->takeoverCount, 0);

    // Triggered twice, it starts again from frame 1.
    ASSERT_EQ(manager->Trigger("intro", 0, 0), 1);
    Frame();
    Frame();
    ASSERT_EQ(manager->Trigger("intro", 0, 0), 1);
    EXPECT_EQ(entries[0].instance->time, 1.0f);
    // Skipped to its end, it stops at once and hands the camera back.
    Frame();
    EXPECT_EQ(manager->takeoverCount, 3);
    CutsceneFinish(manager->current);
    Frame();
    EXPECT_FALSE(manager->flags & CUTSCENE_PLAYING);
    EXPECT_EQ(manager->current, nullptr);
    EXPECT_EQ(entries[0].instance->time, 11.0f);
    EXPECT_EQ(CutSceneCameraLive(), nullptr);

    // One without a camera track never suspends anything.
    manager->ExitLevel(&record, 0);
    EXPECT_EQ(entries[0].instance, nullptr);
    EXPECT_EQ(manager->list, nullptr);
    EXPECT_EQ(vehicles.skipFlags, 0u);
    cursor = area;  // the next level's heap starts where this one's did
    LoadLevel();
    ASSERT_EQ(manager->Trigger("still", 0, 0), 1);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(manager->takeoverCount, 0);
    EXPECT_EQ(vehicles.skipFlags, 0u);
}

TEST_F(CutSceneManagerTest, WantedMarksLoadInTheBackgroundAndDroppedOnesAreCompactedAway) {
    Put("lvl/intro.cu2", cw::Write(Written(11.0f, true)));
    Put("lvl/later.cu2", cw::Write(Written(21.0f, true)));
    Put("lvl/still.cu2", cw::Write(Written(5.0f, false)));
    LoadLevel();
    ASSERT_NE(entries[0].instance, nullptr);
    CutsceneDescription* intro = entries[0].description;
    EXPECT_EQ(manager->SetWanted("later"), &entries[1]);
    EXPECT_EQ(manager->SetWanted("none"), nullptr);
    Frame();
    ASSERT_NE(entries[1].instance, nullptr);
    EXPECT_EQ(entries[1].instance->rate, 30.0f);
    // Dropping intro while nothing needs loading does nothing; once still is
    // wanted the compaction squeezes intro out first.
    manager->ClearWanted("intro");
    Frame();
    EXPECT_NE(entries[0].instance, nullptr);
    manager->SetWanted("still");
    CutSceneList* l = manager->list;
    u8* areaStart = l->areaStart;
    Frame();
    EXPECT_EQ(entries[0].instance, nullptr);
    EXPECT_EQ(entries[0].description, nullptr);
    EXPECT_FALSE(entries[0].flags & CUTSCENE_FLAG_LOAD);
    ASSERT_NE(entries[1].instance, nullptr);
    // The kept one moved down over where intro lay.
    EXPECT_EQ((u8*)entries[1].description, areaStart);
    EXPECT_EQ((u8*)intro, areaStart);
    // The next frame loads what still needs loading.
    Frame();
    EXPECT_NE(entries[2].instance, nullptr);
    // The kept one plays from its new place.
    Frame();
    ASSERT_EQ(manager->Trigger("later", 0, 0), 1);
    Frame();
    EXPECT_EQ(manager->takeoverCount, 3);
    EXPECT_EQ(CutSceneCameraLive()->matrix.m[14], 3.0f);
}

TEST(CutSceneNames, FormEndingsAreCutAndNamed) {
    struct Case {
        const char* name;
        const char* cut;
        u32 suffix;
    } cases[] = {
        {"OptimusCar", "Optimus", 1}, {"car", "car", 0},       {"PlayerTRAN", "Player", 2},
        {"Playertrans", "Player", 2}, {"trans", "trans", 0},   {"Player", "Player", 0},
        {"xtran", "x", 2},            {"tran", "tran", 0},
    };
    for (const Case& c : cases) {
        char cut[32];
        EXPECT_EQ(CharacterNameSuffix(c.name, cut, sizeof cut), c.suffix) << c.name;
        EXPECT_STREQ(cut, c.cut) << c.name;
    }
}

void* g_drawn = nullptr;
VxAnimValues** g_overrides = nullptr;

TEST_F(CutSceneManagerTest, ACutSceneWithNoSceneToPlayInIsRetriedWithoutFillingTheArea) {
    cw::Description d = Written(11.0f, false);
    d.characters = {PlayerCharacter()};
    Put("lvl/intro.cu2", cw::Write(d));
    aw::Block anim;
    anim.frameCount = 8;
    anim.keyCount = 2;
    aw::Joint joint;
    joint.mask = VX_ANIM_HAS_TRANSLATION;
    for (int c = 0; c < 3; ++c) joint.t[c] = aw::Encode({0.0f, (f32)(c + 1)}, VX_ANIM_CODE_WORD16);
    anim.joints = {joint};
    Put("lvl/Player.bsa", aw::WriteBlock(anim));
    record.scenes[0] = nullptr;  // the level's scene was refused
    LoadLevel();
    ASSERT_NE(entries[0].description, nullptr);
    EXPECT_EQ(entries[0].instance, nullptr);
    ASSERT_NE(entries[0].description->characters->records[0].bsaAnim, nullptr);
    u8* const after = manager->list->cursor;
    for (int i = 0; i < 5; ++i) Frame();  // each frame asks for the load again
    EXPECT_EQ(manager->list->cursor, after);
    EXPECT_EQ(entries[0].instance, nullptr);
}

TEST_F(CutSceneManagerTest, CharactersBindToRegisteredCreaturesAndDrawTheirForm) {
    cw::Description d = Written(11.0f, false);
    cw::Character player, trans, ghost;
    player.name = "Player";
    player.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    trans.name = "PlayerTrans";
    trans.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    ghost.name = "Nobody";
    ghost.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    d.characters = {player, trans, ghost};
    Put("lvl/intro.cu2", cw::Write(d));
    Put("lvl/Player.bsa", ConstantBsa(7.0f));  // the player's own animation
    LoadLevel();
    CutsceneDescription* loaded = entries[0].description;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Count(Lines(), "FindCharacter: Failed to find character definition <Nobody>."), 1);
    // Each unknown name is a binding entry; the two "Player" names share none.
    CharacterBinding* entry = manager->FindBinding("player");
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(manager->FindBinding("PlayerTrans"), entry);
    EXPECT_EQ(loaded->characters->records[0].binding, 2);

    // A creature with a robot and a transformation model.
    OneModelSet robot(0x2000), transformed(0x3000);
    CharacterDef def{};
    def.animSet = &robot.set;
    std::unique_ptr<Creature> creature(new Creature());
    creature->characterDef = &def;
    creature->models.transformModelSet = &transformed.set;
    manager->RegisterCreature("Player", creature.get());
    EXPECT_EQ(entry->creature, creature.get());
    EXPECT_EQ(manager->FindBinding("PlayerTrans")->suffix, 2u);

    CharJointObjHooks hooks{};
    hooks.describe = [](void*, CharJointObj* out) {
        *out = CharJointObj{};
        return 1;
    };
    hooks.draw = [](void* scene, const VuMtx*, int, const s32*, const VuMtx*, VxAnimValues** overrides) {
        if (!g_drawn) {
            g_drawn = scene;
            g_overrides = overrides;
        }
        return 1;
    };
    charbaseSetJointObjHooks(&hooks);
    CutsceneInstance* in = entries[0].instance;
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(manager->Trigger("intro", 0, 0), 1);
    Frame();
    g_drawn = nullptr;
    CutSceneDrawCharacter(in, loaded, &in->characterState[0], &loaded->characters->records[0], 1.0f, 0);
    EXPECT_EQ(g_drawn, reinterpret_cast<void*>(0x2000));
    // Its ".bsa" animation is sampled for the drawn layers (all 32: layer 0
    // is its one object).
    ASSERT_NE(g_overrides, nullptr);
    ASSERT_NE(g_overrides[0], nullptr);
    EXPECT_EQ(g_overrides[0]->count, 1);
    EXPECT_FLOAT_EQ(g_overrides[0]->values[0], 7.0f);
    EXPECT_EQ(g_overrides[1], nullptr);
    g_drawn = nullptr;
    CutSceneDrawCharacter(in, loaded, &in->characterState[1], &loaded->characters->records[1], 1.0f, 0);
    EXPECT_EQ(g_drawn, reinterpret_cast<void*>(0x3000));
    EXPECT_EQ(g_overrides, nullptr);  // no animation of its own
    g_drawn = nullptr;
    CutSceneDrawCharacter(in, loaded, &in->characterState[2], &loaded->characters->records[2], 1.0f, 0);
    EXPECT_EQ(g_drawn, nullptr);  // nothing bound: nothing drawn

    // Let go, the creature's AI finds its place on the level's path network
    // from where it stands.
    static std::vector<u8> heap(AI_LEVEL_BUDGET + (64u << 10));
    u8* cursor = heap.data();
    u8* limit = heap.data() + heap.size();
    static AiLevel* level;
    level = static_cast<AiLevel*>(aiAlloc(&cursor, &limit, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(&cursor, &limit, AI_LEVEL_BUDGET));
    ASSERT_NE(block, nullptr);
    level->blockStart = level->blockCursor = block;
    level->blockEnd = block + AI_LEVEL_BUDGET;
    level->blockSize = AI_LEVEL_BUDGET;
    Ai2File network;
    network.paths = {Ai2PathOf("Main", {{0, 0, 0}, {0, 0, 10}}, {{0, 1}}, 2.0f)};
    const std::vector<u8> image = aiWriteAi2(network);
    ASSERT_EQ(aiLoadLevelImage(level, image.data(), (u32)image.size()), 1);
    ShellAiHooks ai{};
    ai.levelData = [] { return level; };
    ShellSetAiHooks(&ai);
    creature->aiBody.position = VxVec{0.5f, 0.0f, 5.0f};
    ASSERT_EQ(creature->ai.path, nullptr);
    CutCharacterRecord& placed = loaded->characters->records[0];
    placed.flags &= (u8)~CUT_CHAR_DEFINITION;  // one the cut-scene moves
    CutSceneDropCreature(&in->characterState[0], &placed);
    EXPECT_NE(creature->ai.path, nullptr);
    EXPECT_FLOAT_EQ(creature->ai.position.z, 5.0f);
    ShellSetAiHooks(nullptr);

    manager->UnbindCreature(creature.get());
    EXPECT_EQ(entry->creature, nullptr);
    charbaseSetJointObjHooks(nullptr);
}

// The ".bsa" animation a kept cut-scene's character had beside its image
// is loaded again after the compaction moves the image down.
TEST_F(CutSceneManagerTest, AKeptCutSceneKeepsItsCharacterAnimationThroughACompaction) {
    Put("lvl/intro.cu2", cw::Write(Written(11.0f, true)));
    cw::Description later = Written(21.0f, true);
    later.characters = {PlayerCharacter()};
    Put("lvl/later.cu2", cw::Write(later));
    Put("lvl/still.cu2", cw::Write(Written(5.0f, false)));
    Put("lvl/Player.bsa", ConstantBsa(7.0f));
    LoadLevel();
    manager->SetWanted("later");
    Frame();
    ASSERT_NE(entries[1].instance, nullptr);
    ASSERT_NE(entries[1].description->characters->records[0].bsaAnim.Get(), nullptr);
    manager->ClearWanted("intro");
    manager->SetWanted("still");
    u8* areaStart = manager->list->areaStart;
    Frame();  // the compaction squeezes intro out
    EXPECT_EQ(entries[0].description, nullptr);
    ASSERT_NE(entries[1].instance, nullptr);
    CutsceneDescription* moved = entries[1].description;
    ASSERT_EQ((u8*)moved, areaStart);
    const u8* bsa = moved->characters->records[0].bsaAnim;
    ASSERT_NE(bsa, nullptr);
    EXPECT_GE(bsa, (u8*)moved + moved->imageSize);
    EXPECT_LT(bsa, manager->list->areaEnd);
    const s32 layer = 0;
    VxAnimValues** values = VxAnimSampleObjects(1, &layer, bsa, 1.0f);
    ASSERT_NE(values, nullptr);
    ASSERT_NE(values[0], nullptr);
    EXPECT_FLOAT_EQ(values[0]->values[0], 7.0f);
}

// The binding table keeps its own names: after a compaction moves the
// description that made an entry (and writes over where it was) the name
// still finds its one entry, a creature registered by it is bound, and the
// moved description's character points at it.
TEST_F(CutSceneManagerTest, BindingsKeepTheirNamesThroughACompaction) {
    Put("lvl/intro.cu2", cw::Write(Written(11.0f, true)));
    cw::Description later = Written(21.0f, true);
    cw::Character hero;
    hero.name = "Hero";
    hero.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    later.characters = {hero};
    Put("lvl/later.cu2", cw::Write(later));
    Put("lvl/still.cu2", cw::Write(Written(5.0f, false)));
    LoadLevel();
    manager->SetWanted("later");
    Frame();
    CharacterBinding* entry = manager->FindBinding("Hero");
    ASSERT_NE(entry, nullptr);
    const s32 bindings = g_cutSceneCharacters.count;
    manager->ClearWanted("intro");
    manager->SetWanted("still");
    Frame();  // the compaction squeezes intro out and moves later down
    ASSERT_NE(entries[1].instance, nullptr);
    EXPECT_EQ(manager->FindBinding("Hero"), entry);
    EXPECT_EQ(g_cutSceneCharacters.count, bindings);
    EXPECT_STREQ(entry->name, "Hero");
    const u8* name = reinterpret_cast<const u8*>(entry->name);
    EXPECT_FALSE(name >= manager->list->areaStart && name < manager->list->areaEnd);
    EXPECT_EQ(entries[1].description->characters->records[0].bound, entry);

    OneModelSet robot(0x2000);
    CharacterDef def{};
    def.animSet = &robot.set;
    std::unique_ptr<Creature> creature(new Creature());
    creature->characterDef = &def;
    manager->RegisterCreature("Hero", creature.get());
    EXPECT_EQ(entry->creature, creature.get());
    manager->UnbindCreature(creature.get());

    // A name too long to keep gets no entry rather than a cut one.
    CutSceneLock lock;
    EXPECT_EQ(CutSceneAddBinding(std::string(CUTSCENE_BINDING_NAME, 'x').c_str()), nullptr);
    EXPECT_EQ(g_cutSceneCharacters.count, bindings);
}

// A cut-scene flagged as holding no embedded animations, through the
// program's own hooks: it loads, binds its character to the registered
// creature and is triggered and drawn with every record as one without an
// animation (its character at its base matrix, no ".bsa" loaded for it),
// its camera never live and its clock at frame 1.
TEST_F(CutSceneManagerTest, ACutSceneWithoutEmbeddedAnimationsPlaysThroughTheGameAsUnanimated) {
    cw::Description still = Written(30.0f, true);
    still.flags = CUT_FLAG_NO_ANIMS;
    still.cameras = {cw::Camera{Translated(1, 2, 3), 1, 0}};
    still.cameraAnim = cw::ChannelSet({{{0, 9}, {0}, {0}, {0}, {0}, {0}, {1}, {1}, {1}}}, 30, {0});
    still.cuts = {{4.0f}, {0}};
    cw::Character player = PlayerCharacter();
    player.matrix = Translated(0, 0, 6);
    player.root = cw::Channels({{0, 9}, {0, 9}, {0}, {0}, {0}, {0}, {0}}, 30, 0);  // would hide it too
    player.body = player.root;
    still.characters = {player};
    Put("lvl/still.cu2", cw::Write(still));
    Put("lvl/Player.bsa", ConstantBsa(0.0f));
    entries[2].flags |= CUTSCENE_FLAG_LOAD;
    LoadLevel();
    CutsceneDescription* loaded = entries[2].description;
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(CutsceneHasAnims(loaded));
    EXPECT_EQ(loaded->characters->records[0].bsaAnim.Word(), 0u);  // nothing loaded beside it
    EXPECT_NE(loaded->characters->records[0].rootAnim.Word(), 0u);  // kept as saved

    OneModelSet robot(0x2000);
    CharacterDef def{};
    def.animSet = &robot.set;
    std::unique_ptr<Creature> creature(new Creature());
    creature->characterDef = &def;
    manager->RegisterCreature("Player", creature.get());
    static std::vector<VuMtx> drawn;
    drawn.clear();
    g_overrides = nullptr;
    CharJointObjHooks hooks{};
    hooks.describe = [](void*, CharJointObj* out) {
        *out = CharJointObj{};
        return 1;
    };
    hooks.draw = [](void*, const VuMtx* m, int, const s32*, const VuMtx*, VxAnimValues** overrides) {
        drawn.push_back(*m);
        g_overrides = overrides;
        return 1;
    };
    charbaseSetJointObjHooks(&hooks);
    ASSERT_EQ(manager->Trigger("still", 0, 0), 1);
    CutsceneInstance* in = entries[2].instance;
    ASSERT_NE(in, nullptr);
    for (int i = 0; i < 5; ++i) {
        Frame();
        manager->Render();
    }
    EXPECT_FLOAT_EQ(in->time, 1.0f);
    EXPECT_EQ(CutSceneCameraLive(), nullptr);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().m[12], 0.0f);
    EXPECT_EQ(drawn.back().m[14], 6.0f);
    EXPECT_EQ(g_overrides, nullptr);
    charbaseSetJointObjHooks(nullptr);
    manager->UnbindCreature(creature.get());
}

// The worker this starts stays for the rest of the process.
TEST_F(CutSceneManagerTest, ALoadJobOnTheWorkerMakesPendingInstancesThatGoLiveOnTheMainThread) {
    Put("lvl/intro.cu2", cw::Write(Written(11.0f, true)));
    Put("lvl/later.cu2", cw::Write(Written(21.0f, true)));
    LoadLevel();
    VxBGStart();
    ASSERT_TRUE(VxBGIsStarted());
    Lines().clear();
    manager->SetWanted("later");
    Frame();  // the load runs on the worker
    // The job's console line was handed to this thread.
    EXPECT_EQ(Count(Lines(), "Unable to load pakfile"), 1);
    ASSERT_NE(entries[1].instance, nullptr);
    EXPECT_EQ(g_cutscenePlayer.pending, entries[1].instance);
    EXPECT_EQ(manager->Trigger("later", 0, 0), 1);
    Frame();  // no job runs: the pending instance goes live at the frame's end
    EXPECT_EQ(g_cutscenePlayer.pending, nullptr);
    EXPECT_EQ(manager->takeoverCount, 0);
    Frame();  // and plays from the next
    EXPECT_EQ(manager->takeoverCount, 3);
}

}  // namespace
