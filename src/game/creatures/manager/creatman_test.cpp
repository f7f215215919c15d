#include "game/creatures/manager/creatman.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "ai/ainav.h"
#include "ai/airun.h"
#include "ai/aisteer.h"
#include "vx2api/vxcore/vxerror.h"
#include "ai/aiwriter.h"
#include "chardef/characterdef.h"
#include "chardef/charactermem.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/held/creatureadvice.h"
#include "game/creatures/creaturesinstall.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/recordutil.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxcore/vxtime.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/creatures/base/creatureworld.h"
#include "game/creatures/held/creatureperception.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/states/statejump.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "game/shell/worldhooks.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "game/shell/fxhooks.h"
#include "game/shell/helpmanager.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/missionshooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/renderhooks.h"
#include "game/shell/specialentry.h"
#include "game/world/state/physpairs.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

using creaturetest::CreatureTest;

// Named point lists the level's scene answers with.
struct Specials {
    std::vector<SpecialEntry> entries;
    std::vector<void*> low;
    void Add(const char* name, std::vector<VxVec> points) {
        char* n = static_cast<char*>(VxMemAlloc((u32)std::strlen(name) + 1, __FILE__, __LINE__));
        std::strcpy(n, name);
        auto* p = static_cast<VxVec*>(VxMemAlloc((u32)(points.size() + 1) * sizeof(VxVec), __FILE__, __LINE__));
        std::memcpy(p, points.data(), points.size() * sizeof(VxVec));
        low.push_back(n), low.push_back(p);
        entries.reserve(16);
        entries.push_back(SpecialEntry{(u16)points.size(), SPECIAL_ENTRY_STRIDE, n, p});
    }
    ~Specials() {
        for (void* p : low) VxMemFree(p, __FILE__, __LINE__);
    }
};
Specials* g_specials = nullptr;

// A square polygon of half-size h about the origin.
std::vector<VxVec> Square(f32 h) { return {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}; }

class CreatManTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_creatureUpdate = CreatureUpdateLinks{};
        g_creatManLinks = CreatManLinks{};
        g_creatureHitState = CreatureHitStateLinks{};
        CreatureResetDoublePush();
        g_splineFollower = nullptr;
        g_gameState.flags.store(0);
        table = std::make_unique<CharacterDefTable>();
        std::memset(static_cast<void*>(table.get()), 0, sizeof *table);
        for (const char* n : {"WexBolt", "Grundel", "DroneForklift", "DroneForklift_a", "DroneDefault", "Corvath", "Nobody"})
            AddDef(n);
        CharacterDefTableSet(table.get());
        record = std::make_unique<LevelRecord>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
        record->startCharacter = "WexBolt";
        g_currentLevel = record.get();
        specials = std::make_unique<Specials>();
        g_specials = specials.get();
        LevelScenesClear();
        LevelScenesAdd(reinterpret_cast<VxScene*>(specials.get()));
        ShellRenderHooks r = g_shellRender;
        r.sceneFindEntry = [](VxScene*, const char* name) -> const SpecialEntry* {
            for (const SpecialEntry& e : g_specials->entries)
                if (VxStrICmp(e.name.Get(), name) == 0) return &e;
            return nullptr;
        };
        ShellSetRenderHooks(&r);
        heap = static_cast<u8*>(OsLowMemReserve(kHeap));
        ASSERT_NE(heap, nullptr);
        cursor = heap, end = heap + kHeap;
        pad = std::make_unique<VxPad>();
        *pad = VxPad{};
        g_gameState.pad = pad.get();
    }
    void TearDown() override {
        if (man) man->~CreatMan();
        man = nullptr;
        g_gameState.player = nullptr;
        g_gameState.pad = nullptr;
        g_currentLevel = nullptr;
        CharacterDefTableSet(nullptr);
        LevelScenesClear();
        OsLowMemRelease(heap, kHeap);
        g_creatureUpdate = CreatureUpdateLinks{};
        CreatureTest::TearDown();
    }
    void AddDef(const char* name) {
        defs.push_back(std::make_unique<CharacterDef>());
        CharacterDef* d = defs.back().get();
        std::memset(static_cast<void*>(d), 0, sizeof *d);
        d->name = name;
        d->mass = 100.0f;
        d->scale = 1.0f;
        d->energy = 100;
        d->loadState = CHARACTER_LOADED;
        for (u32& s : d->animSlots) s = CHARACTER_SLOT_NONE;
        for (s32& w : d->weaponTypes) w = 70;
        table->defs[table->count++] = d;
    }
    s32 Index(const char* name) { return CharacterDefIndex(table.get(), name); }
    CreatMan* Make() {
        void* memory = LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true);
        man = new (memory) CreatMan(&cursor, &end);
        return man;
    }
    // One game frame: the manager's pass, then physics.
    void Frame() {
        man->Process(nullptr, nullptr);
        man->PreStep();
        scene->Step(kDt, kDt, 1);
        man->PostStep();
    }
    std::vector<Creature*> List() {
        std::vector<Creature*> out;
        for (Creature* c = man->creatures.first; c; c = c->next) out.push_back(c);
        return out;
    }

    static constexpr size_t kHeap = 8u << 20;
    std::unique_ptr<CharacterDefTable> table;
    std::vector<std::unique_ptr<CharacterDef>> defs;
    std::unique_ptr<LevelRecord> record;
    std::unique_ptr<Specials> specials;
    std::unique_ptr<VxPad> pad;
    u8* heap = nullptr;
    u8* cursor = nullptr;
    u8* end = nullptr;
    CreatMan* man = nullptr;
};

TEST_F(CreatManTest, MakesThePlayerAndAPoolOfTheDefaultSize) {
    Make();
    EXPECT_EQ(record->creaturePoolSize, CREATMAN_DEFAULT_POOL);
    EXPECT_EQ(man->PoolSize(), CREATMAN_DEFAULT_POOL);
    ASSERT_NE(g_gameState.player, nullptr);
    EXPECT_EQ(List(), std::vector<Creature*>{g_gameState.player});
    Creature* p = g_gameState.player;
    EXPECT_EQ(p->characterKind, KIND_WEXBOLT);
    EXPECT_TRUE(p->flags2 & CREATURE_BEHAVIOUR_PLAYER);
    EXPECT_TRUE(p->aiBody.flags2 & 0x80);
    EXPECT_EQ(p->aiBody.slot, 0);
    EXPECT_EQ(p->team, 1);
    EXPECT_EQ(CreatureGetEnergy(p), 100.0f);
    // A creation with no definition changes nothing.
    EXPECT_EQ(man->CreateCreature(140, 0), nullptr);
    EXPECT_EQ(man->CreateCreature(-3, 0), nullptr);
    EXPECT_EQ(man->creatures.count, 1);
    EXPECT_EQ(man->PoolFree(), CREATMAN_DEFAULT_POOL - 1);
    // A spawn point that is not a number makes nothing, with a warning.
    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    const f32 nan = std::nanf("");
    EXPECT_EQ(man->CreateAt(nullptr, VuVec(0.0f, nan, 0.0f), 0, Index("Grundel"), nullptr), nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(man->creatures.count, 1);
    EXPECT_EQ(man->PoolFree(), CREATMAN_DEFAULT_POOL - 1);
    // A full pool gives null and says so.
    for (int i = 1; i < CREATMAN_DEFAULT_POOL; ++i) EXPECT_NE(man->CreateCreature(Index("Grundel"), 0), nullptr);
    EXPECT_EQ(man->CreateAt(nullptr, VuVec(0.0f, 0.0f, 0.0f), 0, Index("Grundel"), nullptr), nullptr);
    EXPECT_EQ(warnings, 2);
    VxReportSetSink(nullptr);
    EXPECT_EQ(man->creatures.count, CREATMAN_DEFAULT_POOL);
}

TEST_F(CreatManTest, EachPassMovesTheEventFrameOn) {
    Make();
    Creature* p = g_gameState.player;
    ASSERT_NE(p, nullptr);
    // A record never stamped is not current, and one stamped in a pass
    // counts for that pass and the next only.
    man->Process(nullptr, nullptr);
    EXPECT_FALSE(CreatureEventCurrent(CreatureEventRecord{}));
    CreatureEventRecord r{};
    CreatureEventStamp(&r);
    EXPECT_TRUE(CreatureEventCurrent(r));
    man->Process(nullptr, nullptr);
    EXPECT_TRUE(CreatureEventCurrent(r));
    man->Process(nullptr, nullptr);
    EXPECT_FALSE(CreatureEventCurrent(r));
}

TEST_F(CreatManTest, AComputerRobotRunsItsKindsCombatModesEachPass) {
    Make();
    Creature* c = man->CreateAt(nullptr, VuVec(4.0f, 1.0f, 0.0f), 0, Index("Corvath"), nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->characterKind, KIND_CORVATH);
    // A mode change asked for by a hit is taken on its next pass.
    c->specialState.mode = 1;
    c->specialState.requests = 0x2;
    man->Process(nullptr, nullptr);
    EXPECT_EQ(c->specialState.mode, 2u);
    EXPECT_EQ(c->specialState.requests & 0x2, 0u);
    EXPECT_EQ(c->specialState.recordedEnergy, CreatureGetEnergy(c));
}

TEST_F(CreatManTest, KindsFollowTheCharacterName) {
    struct Case {
        const char* name;
        s32 kind;
        f32 sizeScale;
    } cases[] = {
        {"WexBolt", 3, 1.5f},       {"Grundel", 2, 1.5f},  {"DroneForklift", 20, 1.0f}, {"DroneForklift_a", 21, 1.0f},
        {"dronedefault", 18, 1.25f}, {"Corvath", 7, 1.75f}, {"Nobody", 0, 1.5f},
    };
    Make();
    for (const Case& k : cases) {
        EXPECT_EQ(CreatureKindOfIndex(Index(k.name)), k.kind) << k.name;
        Creature* c = man->CreateCreature(Index(k.name), 0);
        ASSERT_NE(c, nullptr) << k.name;
        EXPECT_EQ(c->characterKind, k.kind) << k.name;
        EXPECT_EQ(c->sizeScale, k.sizeScale) << k.name;
        EXPECT_EQ((c->flags & CREATURE_NAMED_ROBOT) != 0, k.kind >= 1 && k.kind <= 16) << k.name;
        EXPECT_EQ(c->aiBody.flags & 0x4400, 0x4400u) << k.name;
        // Its AI record and its body know each other: the script's
        // conditions and actions find the creature through the record.
        EXPECT_EQ(c->ai.body, &c->aiBody) << k.name;
        EXPECT_EQ(c->aiBody.ai, &c->ai) << k.name;
        const int named = CharacterNameToKind(k.name);
        if (named > 0) {
            EXPECT_EQ(NamedRobotTable[named], c) << k.name;
        }
        man->RemoveCreature(c, 1);
        man->Process(nullptr, nullptr);
        if (named > 0) {
            EXPECT_EQ(NamedRobotTable[named], nullptr) << k.name;
        }
    }
    EXPECT_EQ(CreatureKindOfIndex(CREATMAN_DEFAULT_CHARACTER), 0);
    EXPECT_STREQ(CreatureWeaponName(45), "CorVathPrimary");
    EXPECT_EQ(CreatureWeaponName(10), nullptr);
    EXPECT_EQ(CreatureWeaponName(70), nullptr);
}

// A formation that turns round at a dead end is led by its first member
// whose AI is active (its last when it now runs backwards): robots qualify
// as made, a corpse whose wait is over drops out, a spawn brings it back.
TEST_F(CreatManTest, AFormationTurningRoundIsLedByItsActiveRobots) {
    Make();
    Creature* a = man->CreateCreature(Index("Grundel"), 0);
    Creature* b = man->CreateCreature(Index("Grundel"), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // One corridor, a dead end at either side.
    Ai2File file;
    file.paths = {Ai2PathOf("Main", {{0, 0, 0}, {0, 0, 20}}, {{0, 1}}, 2.0f)};
    const std::vector<u8> image = aiWriteAi2(file);
    AiLevel* level = static_cast<AiLevel*>(aiAlloc(&cursor, &end, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(&cursor, &end, AI_LEVEL_BUDGET));
    ASSERT_NE(block, nullptr);
    level->blockStart = level->blockCursor = block;
    level->blockEnd = block + AI_LEVEL_BUDGET;
    level->blockSize = AI_LEVEL_BUDGET;
    ASSERT_EQ(aiLoadLevelImage(level, image.data(), (u32)image.size()), 1);
    AiPath* path = level->network->paths[0];

    AiGroup g = {};
    g.flags = AI_GROUP_FORMATION;
    g.memberCount = 2;
    g.members[0] = &a->aiBody;
    g.members[1] = &b->aiBody;
    g.slotCount = 1;
    AiGroupSlot& slot = g.slots[0];
    slot.active = 1;
    slot.place.path = path;
    slot.place.connection = &path->connections[0];
    slot.place.direction = 0;  // towards node 1
    const auto turnAt = [&](int node) {
        slot.position = path->nodes[aiNodeAhead(slot.place.connection, slot.place.direction)].position;
        EXPECT_EQ(aiNodeAhead(slot.place.connection, slot.place.direction), node);
        aiGroupForEach(&g, aiGroupWanderStep);
        EXPECT_NE(aiNodeAhead(slot.place.connection, slot.place.direction), node) << "no turn at " << node;
        return g.leader;
    };
    EXPECT_EQ(turnAt(1), &b->aiBody);  // now backwards
    EXPECT_EQ(turnAt(0), &a->aiBody);
    b->dormant = 1;
    b->dormantTime = 0.0f;
    b->dieWaitTime = 0.0f;
    ASSERT_EQ(CreatureDormantUpdate(b), 1);
    EXPECT_EQ(turnAt(1), &a->aiBody);
    CreatureSpawnAt(b, VuVec(0.0f, 0.0f, 10.0f), 0, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(turnAt(0), &a->aiBody);
    EXPECT_EQ(turnAt(1), &b->aiBody);
}

// A robot is made needing line of sight and tracking over every path by
// their exits. It keeps a target it knows that has gone out of its view
// range; made forgetful (its AI body's bit 17, as a script's
// SetIgnoreAntinodes sets), it drops it while it holds a target time, and
// does not look for one it has no relation with.
TEST_F(CreatManTest, ARobotForgetsATargetOutOfRangeOnlyWhenMadeForgetful) {
    Make();
    Creature* p = g_gameState.player;
    p->body.PlaceAt(VuVec(0.0f, 0.0f, 30.0f), 0);
    struct Case {
        bool forgets;
        bool known;
        bool kept;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, true}, {true, false, false}};
    for (const Case& k : cases) {
        Creature* a = man->CreateCreature(Index("Grundel"), 0);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->ai.moveFlags & AI_MOVE_NEEDS_LOS);
        EXPECT_EQ(a->ai.trackFlags, AI_TRACK_ALL_PATHS | AI_TRACK_EXITS);
        EXPECT_FALSE(a->aiBody.flags2 & CREATURE_AI_FORGETS);
        a->body.PlaceAt(VuVec(0.0f, 0.0f, 29.0f), 0);
        a->hearingDistance = 5.0f;  // the player is heard when it makes a sound
        p->moveModeFlags |= 0x200;
        if (k.forgets) a->aiBody.flags2 |= CREATURE_AI_FORGETS;
        const u64 bit = 1ull << man->SlotOf(p);
        a->creatureMask = k.known ? bit : 0;
        a->targetHoldTime = 1.0f;
        if (k.known) a->body.PlaceAt(VuVec(0.0f, 0.0f, 0.0f), 0);   // beyond its view range
        CreatureChooseTarget(a);
        EXPECT_EQ((a->creatureMask & bit) != 0, k.kept) << k.forgets << k.known;
        EXPECT_EQ(CreatureAttackTarget(a), k.kept ? p : nullptr) << k.forgets << k.known;
        man->RemoveCreature(a, 1);
        man->Process(nullptr, nullptr);
    }
}

// Robots that know the player take it as their target, each in a slot of
// its own of the player's ring, which "GangSize" counts; a ring past the
// most it keeps loses its last attackers; one that goes gives its slot back.
TEST_F(CreatManTest, AttackersOfThePlayerTakeTheirOwnSlotsUntilTheyGo) {
    Make();
    CreaturesInstallHooks();
    Creature* p = g_gameState.player;
    p->body.PlaceAt(VuVec(0.0f, 0.0f, 0.0f), 0);
    Creature* a = man->CreateAt(nullptr, VuVec(0.0f, 0.0f, 6.0f), 0, Index("Grundel"), nullptr);
    Creature* b = man->CreateAt(nullptr, VuVec(6.0f, 0.0f, 0.0f), 0, Index("Grundel"), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const u64 bit = 1ull << man->SlotOf(p);
    // They know the player and see it all round (the perception keeps what
    // they see).
    CharacterDef* d = CharacterDefGet(table.get(), Index("Grundel"));
    d->viewCosHalfAngle = -1.0f;
    for (Creature* c : {a, b}) {
        c->creatureMask = bit;
        c->viewDistance = 50.0f, c->maxViewHeight = 10.0f, c->minViewHeight = -10.0f;
    }
    Frame();
    const auto ring = [&] { return man->attackSlots.RingSizeBoth(p->attack.attackersHead); };
    EXPECT_EQ(CreatureAttackTarget(a), p);
    EXPECT_EQ(CreatureAttackTarget(b), p);
    EXPECT_GE(a->attack.attackSlot, 0);
    EXPECT_GE(b->attack.attackSlot, 0);
    EXPECT_NE(a->attack.attackSlot, b->attack.attackSlot);
    EXPECT_EQ(ring(), 2);
    f32 gang = 0.0f;
    EXPECT_EQ(CreatureNamedValue(b, "GangSize", &gang), 1);
    EXPECT_EQ(gang, 2.0f);

    AttackSlots::maxAttackersPerTarget = 1;
    Frame();
    EXPECT_EQ(ring(), 1);
    EXPECT_EQ((CreatureAttackTarget(a) == p) + (CreatureAttackTarget(b) == p), 1);
    AttackSlots::maxAttackersPerTarget = 4;
    Frame();
    EXPECT_EQ(ring(), 2);

    const u32 free = man->attackSlots.freeCount;
    man->RemoveCreature(a, 1);
    EXPECT_EQ(ring(), 1);
    EXPECT_EQ(man->attackSlots.freeCount, free + 1);
    EXPECT_EQ(CreatureAttackTarget(b), p);
    man->Reset();
    EXPECT_EQ(p->attack.attackersHead, CREATURE_ATTACK_SLOT_NONE);
    EXPECT_EQ(man->attackSlots.freeCount, (u32)ATTACK_SLOTS);
}

// A mission's squad: each member follows its leader, joining a second
// squad leaves the first, and a member or a leader that goes leaves no one
// following it.
TEST_F(CreatManTest, SquadMembersFollowTheirLeaderUntilEitherGoes) {
    Make();
    CreaturesInstallHooks();
    ASSERT_NE(g_shellCreature.squadAdd, nullptr);
    Creature* p = g_gameState.player;
    Creature* a = man->CreateCreature(Index("Grundel"), 0);
    Creature* b = man->CreateCreature(Index("Grundel"), 0);
    Creature* c = man->CreateCreature(Index("Grundel"), 0);
    g_shellCreature.squadAdd(a, p);
    g_shellCreature.squadAdd(b, p);
    g_shellCreature.squadAdd(c, a);
    EXPECT_EQ(a->leader, p);
    EXPECT_EQ(b->leader, p);
    EXPECT_EQ(c->leader, a);
    g_shellCreature.squadAdd(b, c);
    EXPECT_EQ(b->leader, c);
    man->RemoveCreature(a, 1);
    EXPECT_EQ(c->leader, nullptr);
    EXPECT_EQ(b->leader, c);
    man->RemoveCreature(b, 1);
    std::vector<Creature*> squad;
    for (Creature* m = man->squadFirst; m; m = m->squadNext) squad.push_back(m);
    EXPECT_TRUE(squad.empty());
}

// What the button hints and one mission command reach of the player
// through its hooks: the pick-up candidate it published, up to date only in
// the engine frame it was found in, and its body's group word (group, then
// family; a group past the sixteen is refused).
TEST_F(CreatManTest, TheHooksGiveThePlayersCandidateAndSetItsGroupWord) {
    Make();
    CreaturesInstallHooks();
    Creature* p = g_gameState.player;
    Creature* o = man->CreateCreature(Index("Grundel"), 0);
    RigidBody* candidate = o->body.rigidBody();
    ASSERT_NE(candidate, nullptr);
    StatePublishPickupCandidate(p, candidate);
    StatePublishPickupCandidate(o, candidate);  // another creature's is the perception's
    EXPECT_EQ(g_shellCreature.targetCandidate(o, nullptr, nullptr), nullptr);
    u32 stamp = 0, source = 1;
    ASSERT_NE(PhysBodyOwner(candidate), nullptr);
    EXPECT_EQ(g_shellCreature.targetCandidate(p, &stamp, &source), PhysBodyOwner(candidate));
    EXPECT_EQ(stamp, source);
    ++VxSys.frameCounter;  // the next frame, before the states publish again
    EXPECT_EQ(g_shellCreature.targetCandidate(p, &stamp, &source), nullptr);
    StatePublishPickupCandidate(p, candidate);
    EXPECT_EQ(g_shellCreature.targetCandidate(p, &stamp, &source), PhysBodyOwner(candidate));
    StatePublishPickupCandidate(p, nullptr);
    EXPECT_EQ(g_shellCreature.targetCandidate(p, &stamp, &source), nullptr);

    Geom* g = p->body.rigidBody()->geom;
    ASSERT_NE(g, nullptr);
    g_shellCreature.setBodyGroupWord(p, 0x0305);
    EXPECT_EQ(g->group, 5);
    EXPECT_EQ(g->family, 3);
    g_shellCreature.setBodyGroupWord(p, 0x0020);
    EXPECT_EQ(g->group, 5);
    EXPECT_EQ(g->family, 0);
}

// The tutorial's scripted prompts drive the player in the frame while
// their switch is on, and only then.
TEST_F(CreatManTest, ScriptedPromptsDriveThePlayerWhileTheirSwitchIsOn) {
    Make();
    CreaturesInstallHooks();
    Creature* p = g_gameState.player;
    g_playerPromptMode = 3;
    g_playerScriptedInput = 1;
    man->Process(nullptr, nullptr);
    EXPECT_TRUE(p->inputRequests & INPUT_FIRE_HELD);
    g_playerScriptedInput = 0;
    man->Process(nullptr, nullptr);
    EXPECT_FALSE(p->inputRequests & INPUT_FIRE_HELD);
    g_playerPromptMode = 0;
}

TEST_F(CreatManTest, RemovedCreaturesAreFreedAtTheNextPass) {
    record->creaturePoolSize = 24;
    Make();
    std::vector<Creature*> made;
    for (int i = 0; i < 21; ++i) made.push_back(man->CreateCreature(Index("Grundel"), 0));
    ASSERT_EQ(man->PoolFree(), 24 - 22);
    Creature* a = made[0];
    Creature* b = made[1];
    a->lastAttacker = b;
    b->creatureMask = ~0ull;
    man->RemoveCreature(b, 1);
    EXPECT_EQ(a->lastAttacker, nullptr);
    EXPECT_EQ(b->creatureMask, ~0ull);  // its own record stays readable until freed
    EXPECT_EQ(man->PoolFree(), 24 - 22);
    for (int i = 2; i < 21; ++i) man->RemoveCreature(made[i], 1);
    EXPECT_EQ(man->PoolFree(), 24 - 22);
    // 20 wait; the 21st is destroyed at once.
    man->RemoveCreature(a, 1);
    EXPECT_EQ(man->PoolFree(), 24 - 22 + 1);
    EXPECT_EQ(man->creatures.count, 1);
    man->Process(nullptr, nullptr);
    EXPECT_EQ(man->PoolFree(), 24 - 1);
    // The player is never queued, and survives a level reset in its place.
    man->FreeLater(g_gameState.player);
    EXPECT_EQ(man->pendingFree[0], nullptr);
    Creature* p = g_gameState.player;
    man->Reset();
    EXPECT_EQ(List(), std::vector<Creature*>{p});
    EXPECT_EQ(man->PoolFree(), 23);
}

TEST_F(CreatManTest, PadFramesMoveThePlayerAcrossTheScene) {
    // A state that drives at the stick, as the Move state does.
    g_creatureUpdate.stateUpdate = [](Creature* c) { c->driveVector = c->moveDir.Scale(6.0f * c->moveAmount); };
    Make();
    Creature* p = g_gameState.player;
    VuMtx m = VxMtxIdentity;
    VxMtxSetTranslation(&m, VxVecTemp(0.0f, 1.0f, 0.0f));
    CreatureTeleport(p, m, 0, 0);
    for (int i = 0; i < 10; ++i) Frame();  // settle on the ground
    const VuVec start = CreatureGetPosition(p);
    pad->stickFloats[1] = -1.0f;  // forward
    for (int i = 0; i < 60; ++i) Frame();
    const VuVec moved = CreatureGetPosition(p).Sub(start);
    EXPECT_GT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 3.0f);
    EXPECT_GT(p->ageTime, 2.0f);
    EXPECT_GE(p->body.inSceneFlag, 1);
}

// Crowding robots are spaced apart by the manager's pass: the later one
// gives way to the earlier, nobody pushes the player, a robot held by
// another is left where it is.
TEST_F(CreatManTest, CrowdingRobotsAreSpacedApartButThePlayerAndAHolderStay) {
    Make();
    CreaturesInstallHooks();
    Creature* p = g_gameState.player;
    p->body.PlaceAt(VuVec(20.0f, 0.0f, 0.0f), 0);
    Creature* a = man->CreateAt(nullptr, VuVec(0.0f, 0.0f, 0.0f), 0, Index("Grundel"), nullptr);
    Creature* b = man->CreateAt(nullptr, VuVec(0.2f, 0.0f, 0.1f), 0, Index("Grundel"), nullptr);
    Creature* c = man->CreateAt(nullptr, VuVec(20.3f, 0.0f, 0.0f), 0, Index("Grundel"), nullptr);
    ASSERT_TRUE(a && b && c);
    const auto gap = [](Creature* x, Creature* y) {
        VuVec d = CreatureGetPosition(x).Sub(CreatureGetPosition(y));
        d.y = 0.0f;
        return d.Length();
    };
    const VuVec aAt = CreatureGetPosition(a), pAt = CreatureGetPosition(p);
    for (int i = 0; i < 5; ++i) Frame();
    const f32 reach = CreatureGetRadius(a) + CreatureGetRadius(b);
    EXPECT_GT(gap(a, b), reach);
    EXPECT_NEAR(CreatureGetPosition(a).x, aAt.x, 0.05f);  // the earlier robot kept its place
    EXPECT_NEAR(CreatureGetPosition(a).z, aAt.z, 0.05f);
    EXPECT_GE(gap(p, c), CreatureGetRadius(p) + CreatureGetRadius(c) - 0.05f);
    EXPECT_NEAR(CreatureGetPosition(p).x, pAt.x, 0.05f);
    EXPECT_NEAR(CreatureGetPosition(p).z, pAt.z, 0.05f);
    // A robot in another's hands is where the hands put it, however close.
    const VuVec bAt = CreatureGetPosition(b);
    a->body.PlaceAt(VuVec(bAt.x + 0.2f, bAt.y, bAt.z), 0);
    b->body.physObj.flags1 |= PHYSOBJ_F1_HELD;
    Frame();
    EXPECT_NEAR(CreatureGetPosition(b).x, bAt.x, 0.05f);
    EXPECT_NEAR(CreatureGetPosition(b).z, bAt.z, 0.05f);
    b->body.physObj.flags1 &= (u8)~PHYSOBJ_F1_HELD;
}

TEST_F(CreatManTest, EachCreaturesFrameRunsItsStepsInTheirOrder) {
    static std::vector<std::string> log;
    static Creature* watched;
    log.clear();
    g_creatureUpdate.weaponsStep = [](Creature* k) { if (k == watched) log.push_back("weapons"); };
    g_creatureUpdate.checkTransitions = [](Creature* k) {
        if (k == watched) log.push_back("transitions");
        k->driveVector = VuVec(0.0f, 0.0f, -5.0f);  // the state asks to walk
    };
    g_creatureUpdate.stateUpdate = [](Creature* k) { if (k == watched) log.push_back("update"); };
    g_creatureUpdate.weaponUpdate = [](Creature* k) { if (k == watched) log.push_back("weapon"); };
    Make();
    watched = g_gameState.player;
    ASSERT_NE(watched, nullptr);
    for (int i = 0; i < 10; ++i) Frame();  // settle on the ground
    log.clear();
    pad->pressed = 0x40;  // attack
    const VuVec before = CreatureBodyOrigin(watched);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(watched->inputRequests & INPUT_ATTACK, INPUT_ATTACK);
    const std::vector<std::string> frame = {"weapons", "transitions", "update", "weapon"};
    ASSERT_EQ(log.size(), 10 * frame.size());
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i], frame[i % frame.size()]) << i;
    EXPECT_LT(CreatureBodyOrigin(watched).z, before.z - 0.1f);  // the motion step moved it
    // A character that is not loaded is skipped.
    log.clear();
    CharacterDef* d = watched->characterDef;
    const s32 loaded = d->loadState;
    d->loadState = 0;
    man->UpdateCreatures(pad.get());
    EXPECT_TRUE(log.empty());
    d->loadState = loaded;
    watched = nullptr;
}

TEST_F(CreatManTest, ResetZonesNeedTheFirstPoint) {
    Make();
    specials->Add("Reset_2", Square(5.0f));
    man->Process(nullptr, nullptr);
    EXPECT_EQ(man->zoneFlags, 0u);
    specials->Add("Reset_1", Square(5.0f));
    specials->Add("Reset_1_Bounds", Square(50.0f));
    specials->Add("EdgeOfTheWorld", {{-100, 0, -100}, {300, 0, -100}, {300, 0, 100}, {-100, 0, 100}});
    man->Process(nullptr, nullptr);
    EXPECT_EQ(man->zoneFlags, CREATMAN_ZONES_FOUND);
    EXPECT_NE(man->resetPoints[0], nullptr);
    EXPECT_NE(man->resetPoints[1], nullptr);
    EXPECT_EQ(man->resetPoints[2], nullptr);
    EXPECT_NE(man->resetBounds[0], nullptr);
    EXPECT_EQ(man->resetBounds[1], nullptr);
    EXPECT_NEAR(man->worldCentre.x, 100.0f, 1e-4f);
    EXPECT_NEAR(man->worldCentre.z, 0.0f, 1e-4f);
}

TEST_F(CreatManTest, APlayerFarOutsideTheEdgeIsPutBack) {
    specials->Add("EdgeOfTheWorld", Square(40.0f));
    specials->Add("SafeRespawn", {{10, 0, 10}, {10, 0, 20}, {-30, 0, -30}, {-30, 0, -20}});
    Make();
    Creature* p = g_gameState.player;
    man->Process(nullptr, nullptr);
    ASSERT_NE(man->edgeOfWorld, nullptr);
    // Just outside: the countdown runs.
    p->body.PlaceAt(VuVec(45.0f, 1.0f, 0.0f), 0);
    CreatureEdgeCheck(p);
    EXPECT_NEAR(p->edgeTime, kDt, 1e-6f);
    EXPECT_TRUE(g_gameState.flags.load() & PLAY_FLAG_OUTSIDE_EDGE);
    // Back inside: the warning goes.
    p->body.PlaceAt(VuVec(0.0f, 1.0f, 0.0f), 0);
    CreatureEdgeCheck(p);
    EXPECT_EQ(p->edgeTime, 0.0f);
    EXPECT_FALSE(g_gameState.flags.load() & PLAY_FLAG_OUTSIDE_EDGE);
    // 300 units out: the time jumps to the end, and the next check arms the reset.
    p->body.PlaceAt(VuVec(400.0f, 1.0f, 0.0f), 0);
    CreatureEdgeCheck(p);
    EXPECT_GE(p->edgeTime, EDGE_COUNTDOWN);
    CreatureEdgeCheck(p);
    EXPECT_TRUE(g_gameState.flags.load() & PLAY_FLAG_EDGE_RESET);
    EXPECT_NEAR(p->safePosition.x, 40.0f, 1e-4f);
    // Reset now: it goes to the nearest respawn pair, raised, facing its second point.
    p->flags |= CREATURE_RESET_NOW;
    CreatureEdgeReset(p);
    const VuVec at = CreatureGetPosition(p);
    EXPECT_NEAR(at.x, 10.0f, 0.01f);
    EXPECT_NEAR(at.z, 10.0f, 0.01f);
    EXPECT_FALSE(g_gameState.flags.load() & PLAY_FLAG_EDGE_RESET);
    EXPECT_FALSE(p->flags & CREATURE_RESET_NOW);
    // A dying player outside gets no countdown.
    p->body.PlaceAt(VuVec(45.0f, 1.0f, 0.0f), 0);
    p->stateNumber = CREATURE_STATE_DIE;
    CreatureEdgeCheck(p);
    EXPECT_EQ(p->edgeTime, 0.0f);
}

int g_blips, g_cameraResets;
s32 g_fadeDirection;

// Outside the edge the radar marks the world's centre; a reset that falls
// due while a fade runs waits for it; the reset puts the game camera back.
TEST_F(CreatManTest, TheEdgeCountdownMarksTheCentreWaitsForAFadeAndResetsTheCamera) {
    specials->Add("EdgeOfTheWorld", Square(40.0f));
    Make();
    Creature* p = g_gameState.player;
    man->Process(nullptr, nullptr);
    const ShellHudHooks hud = g_shellHud;
    const ShellFxHooks fx = g_shellFx;
    g_blips = g_cameraResets = 0;
    g_fadeDirection = 1;
    g_shellHud.radarAddBlip = [](const void*, const VxVec* at, s32 kind, u32 flag, u32 colour, f32 scale) {
        if (kind == 23 && flag == 1 && colour == 0xff0000ffu && scale == 1.5f && at->x == g_creatMan->worldCentre.x)
            ++g_blips;
    };
    g_shellHud.fadeState = [](ShellFadeState* f) { f->direction = g_fadeDirection; };
    g_shellFx.gameCameraReset = [] { ++g_cameraResets; };
    p->body.PlaceAt(VuVec(400.0f, 1.0f, 0.0f), 0);
    CreatureEdgeCheck(p);
    EXPECT_EQ(g_blips, 1);
    CreatureEdgeCheck(p);  // due, but the screen is fading
    EXPECT_FALSE(g_gameState.flags.load() & PLAY_FLAG_EDGE_RESET);
    g_fadeDirection = 0;
    CreatureEdgeCheck(p);
    EXPECT_TRUE(g_gameState.flags.load() & PLAY_FLAG_EDGE_RESET);
    p->flags |= CREATURE_RESET_NOW;
    CreatureEdgeReset(p);
    EXPECT_EQ(g_cameraResets, 1);
    g_shellHud = hud;
    g_shellFx = fx;
}

TEST_F(CreatManTest, AFallWithoutRespawnGoesToItsZone) {
    specials->Add("Reset_1", {{0, 0, 0}, {10, 0, 0}});
    specials->Add("Reset_1_Bounds", Square(20.0f));
    specials->Add("Reset_2", {{100, 0, 0}, {110, 0, 0}});
    specials->Add("Reset_2_Bounds", Square(20.0f));
    Make();
    man->Process(nullptr, nullptr);
    Creature* p = g_gameState.player;
    p->safePosition = VuVec(5.0f, 0.0f, 7.0f);
    p->flags |= CREATURE_RESET_NOW | CREATURE_FALLEN_OUT;
    CreatureEdgeReset(p);
    const VuVec at = CreatureGetPosition(p);
    EXPECT_NEAR(at.x, 5.0f, 0.01f);  // zone 1 wins over zone 2, both contain the point
    EXPECT_NEAR(at.z, 0.0f, 0.01f);
    EXPECT_FALSE(p->flags & (CREATURE_RESET_NOW | CREATURE_FALLEN_OUT));
}

TEST_F(CreatManTest, TheSwapReplacesThePlayerWhereItStood) {
    Make();
    Creature* old = g_gameState.player;
    old->body.PlaceAt(VuVec(12.0f, 3.0f, -4.0f), 0);
    CharacterBGLoader* l = CharacterBGLoaderGet();
    l->loadCount = l->unloadCount = 0;
    l->swapName = "Grundel";
    // Refused while a job is busy.
    l->busy.store(1);
    PlayerSwapStep(l);
    EXPECT_EQ(g_gameState.player, old);
    l->busy.store(0);
    PlayerSwapStep(l);
    Creature* p = g_gameState.player;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->characterKind, KIND_GRUNDEL);
    EXPECT_EQ(l->swapName, nullptr);
    EXPECT_STREQ(record->startCharacter, "Grundel");
    EXPECT_EQ(g_playerSwapPreviousIndex, Index("WexBolt"));
    EXPECT_EQ(g_playerSwapNewIndex, Index("Grundel"));
    EXPECT_EQ(List(), std::vector<Creature*>{p});
    EXPECT_EQ(man->PoolFree(), CREATMAN_DEFAULT_POOL - 1);
    const VuVec at = CreatureGetPosition(p);
    EXPECT_NEAR(at.x, 12.0f, 0.01f);
    EXPECT_NEAR(at.z, -4.0f, 0.01f);
    EXPECT_TRUE(p->aiBody.flags2 & 0x80);  // the pad drives the new player
    // Nothing more to do once swapped.
    PlayerSwapStep(l);
    EXPECT_EQ(g_gameState.player, p);
}

TEST_F(CreatManTest, HitReactions) {
    Make();
    Creature* c = man->CreateCreature(Index("Grundel"), 0);
    ASSERT_NE(c, nullptr);
    // A hit that leaves 1.0 or less kills and leaves exactly 1.0.
    CreatureSetEnergyAllForms(c, 1.5f);
    CreatureHitReaction(c, 1.0f, 1, CreatureGetPosition(c));
    EXPECT_EQ(CreatureGetEnergy(c), 1.0f);
    EXPECT_EQ(c->stateNumber, CREATURE_STATE_DIE);
    // The dying creature no longer meets the player, and its geom leaves
    // the creatures' group; the player keeps its own.
    EXPECT_TRUE(PhysCollisionIgnored(c->body.rigidBody(), g_gameState.player->body.rigidBody()));
    EXPECT_EQ(c->body.rigidBody()->geom->group, 6);
    EXPECT_EQ(g_gameState.player->body.rigidBody()->geom->group, 1);
    // A melee hit the state refuses does nothing unless it kills.
    g_creatureHitState.hitResponse = [](Creature*, s32) { return 0; };
    CreatureSetEnergyAllForms(c, 50.0f);
    c->stateNumber = 0;
    CreatureHitReaction(c, 10.0f, 3, CreatureGetPosition(c));
    EXPECT_EQ(CreatureGetEnergy(c), 50.0f);
    CreatureHitReaction(c, 60.0f, 3, CreatureGetPosition(c));
    EXPECT_EQ(c->stateNumber, CREATURE_STATE_DIE);
    // While immune nothing is applied; the manager runs the time down.
    g_creatureHitState.hitResponse = nullptr;
    CreatureSetEnergyAllForms(c, 50.0f);
    c->hitImmuneTime = 0.5f;
    CreatureHitReaction(c, 10.0f, 1, CreatureGetPosition(c));
    EXPECT_EQ(CreatureGetEnergy(c), 50.0f);
    man->UpdateCreatures(nullptr);
    EXPECT_NEAR(c->hitImmuneTime, 0.5f - kDt, 1e-6f);
    // A kind-0 character ignores physics hits.
    c->hitImmuneTime = 0.0f;
    c->characterKind = KIND_NONE;
    CreaturePhysHit(c, 10.0f, 1, CreatureGetPosition(c), 1, 0, 3, nullptr);
    EXPECT_EQ(CreatureGetEnergy(c), 50.0f);
    c->characterKind = KIND_GRUNDEL;
    CreaturePhysHit(c, -10.0f, 1, CreatureGetPosition(c), 1, 2, 3, nullptr);
    EXPECT_EQ(CreatureGetEnergy(c), 40.0f);
    EXPECT_EQ(c->hitLevel, 2);
    // The player's hits stamp the play state's last-hit time, and do no
    // harm while its switch-off word is set.
    Creature* p = g_gameState.player;
    CreatureSetEnergyAllForms(p, 50.0f);
    for (const u32 off : {1u, 0u}) {
        g_gameState.playerSwitchOff = off;
        g_gameState.playerLastHitTime = -1.0f;
        CreatureHitReaction(p, 10.0f, 0, CreatureGetPosition(p));
        EXPECT_EQ(g_gameState.playerLastHitTime, CreatureGameClock()) << off;
        EXPECT_EQ(CreatureGetEnergy(p), off ? 50.0f : 40.0f) << off;
    }
}

// The manager's frame runs each non-player's kind extras: a broken guard
// comes back once the robot has lost its allowance since the break, and the
// mode-switching robot takes the mode its hits asked for.
TEST_F(CreatManTest, TheFrameRunsTheKindExtrasOfNonPlayers) {
    Make();
    Creature* guard = man->CreateCreature(Index("Grundel"), 0);
    Creature* modes = man->CreateCreature(Index("Grundel"), 0);
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(modes, nullptr);
    guard->characterKind = KIND_SENTRAX;
    guard->specialState.flags = 0x1;  // down, broken 400 ago
    guard->specialState.breakEnergy = CreatureGetEnergy(guard) + 400.0f;
    modes->characterKind = KIND_DRAXMOOR;
    modes->specialState.mode = 0;
    modes->specialState.requests = 0x30;  // step to the next mode
    man->UpdateCreatures(nullptr);
    EXPECT_EQ(guard->specialState.flags & 0x1u, 0u);
    EXPECT_EQ(modes->specialState.mode, 1u);
    EXPECT_EQ(modes->specialState.requests, 0u);
}

// The player runs into a climbable wall (a static box 1.5 ahead, which the
// world calls climbable), clings to it facing it, climbs up at its climb
// speed, lets go where the wall stops climbing, and is pushed off once its
// way down meets the ground.
TEST_F(CreatManTest, ThePlayerClimbsAWallItRunsInto) {
    g_creatureSetState = CreatureStateMachineSetState;
    RigidBody* wall = new RigidBody(nullptr, new BoxGeom(10.0f, 20.0f, 0.5f));
    VuMtx wm;
    VxMtxSetTranslation(&wm, VxVecTemp(0.0f, 0.0f, 2.0f));
    wall->SetTransform(wm);
    ASSERT_TRUE(scene->AddBody(wall));
    static int stops = 0;
    stops = 0;
    CreatureWorldLinks w{};
    w.staticRay = [](const VuVec* o, const VuVec* d, f32 len, VuVec* hit, u32* surface) {
        *hit = o->Add(d->Scale(len * 0.5f));
        *surface = SURFACE_CLIMBABLE;
        return 1;
    };
    w.buildingStopsClimb = [](BuildingInstance*, const VuVec*) { return stops; };
    CreatureWorldSetLinks(&w);
    ShellWorldHooks sw = g_shellWorld;
    static int building;
    sw.buildingAt = [](const VxVec*) { return reinterpret_cast<BuildingInstance*>(&building); };
    ShellSetWorldHooks(&sw);
    defs[0]->abilities |= 0x80000;  // Climb
    defs[0]->climbSpeedUp = 2.5f;
    Make();
    Creature* p = g_gameState.player;
    p->body.PlaceAt(VuVec(0.0f, 1.0f, 0.0f), 0);
    p->heading = 32768;  // toward +z, the wall
    CreatureSetState(p, STATE_MOVE, nullptr);
    p->body.velocity = VuVec(0.0f, 0.0f, 3.0f);
    CreatureClimbStep(p);
    ASSERT_TRUE(p->flags & CREATURE_CLIMBING);
    EXPECT_EQ(p->stateNumber, STATE_CLIMB);
    EXPECT_EQ(p->climbWall, &building);
    EXPECT_FALSE(p->body.rigidBody()->flags & BODY_GRAVITY);
    // Facing the wall: its heading's direction runs into the wall.
    const VuVec facing = CreatureHeadingDirection(p->headingTarget);
    EXPECT_GT(facing.z, 0.99f);
    // Up: pressed to the wall and climbing at its speed.
    p->flags2 |= CLIMB_MOVE_UP;
    CreatureClimbStep(p);
    EXPECT_NEAR(p->body.velocity.y, 2.5f, 1e-4f);
    EXPECT_GT(p->body.velocity.z, 0.5f);
    // It grips the wall; the motion step gives the ground's grip back.
    EXPECT_EQ(p->body.material.friction, 10.0f);
    EXPECT_EQ(reinterpret_cast<const Material*>(p->body.rigidBody()->geom->userWord), &p->body.material);
    // A section that stops climbing makes the robot let go, holding the
    // turn for 0.3 s, once.
    stops = 1;
    CreatureClimbStep(p);
    ASSERT_EQ(p->stateNumber, STATE_CLIMB);
    auto* climb = static_cast<CreatureStateClimb*>(p->currentState);
    EXPECT_EQ(climb->Phase(), 11);
    EXPECT_EQ(climb->MoveHold(), 0.3f);
    climb->SetMoveHold(0.1f);
    CreatureClimbStep(p);
    EXPECT_EQ(climb->MoveHold(), 0.1f);
    // Down onto the ground below: pushed off the wall.
    stops = 0;
    p->flags2 = (p->flags2 & ~CLIMB_MOVE_BITS) | CLIMB_MOVE_DOWN;
    CreatureClimbStep(p);
    EXPECT_FALSE(p->flags & CREATURE_CLIMBING);
    CreatureSetState(p, STATE_MOVE, nullptr);
    p->body.velocity = VuVec(0.0f, 0.0f, 0.0f);
    // The push off is a knock-back: the capsule slides without grip while
    // it runs, then takes the ground's grip again, not the wall's.
    CreatureUpdateMotion(p);
    EXPECT_EQ(p->body.material.friction, 0.0f);
    EXPECT_TRUE(p->flags & CREATURE_KNOCK_BACK);  // it lands a quarter second on
    for (int f = 0; f < 30 && (p->flags & CREATURE_KNOCK_BACK); ++f) CreatureUpdateMotion(p);
    EXPECT_FALSE(p->flags & CREATURE_KNOCK_BACK);  // it ended on the ground
    CreatureUpdateMotion(p);
    EXPECT_EQ(p->body.material.friction, MATERIAL_DEFAULT_FRICTION);
    CreatureWorldSetLinks(nullptr);
    g_creatureSetState = nullptr;
}

// What a creation and a removal tell the rest of the game: the player's
// robot binds the HUD's health bar and the cut-scenes' "Player" actors, a
// removed creature leaves its actors, and the robots worth a hint ask for
// it while they live.
TEST_F(CreatManTest, CreationBindsTheHudTheCutScenesAndTheHints) {
    static int binds;
    static std::vector<std::string> registered;
    static std::vector<Creature*> unbound;
    binds = 0, registered.clear(), unbound.clear();
    ShellHudHooks hud = g_shellHud;
    hud.healthWindowBind = [] { ++binds; };
    ShellSetHudHooks(&hud);
    ShellFxHooks fx = g_shellFx;
    fx.cutSceneRegisterCreature = [](const char* name, Creature*) { registered.push_back(name); };
    fx.cutSceneUnbindCreature = [](Creature* c) { unbound.push_back(c); };
    ShellSetFxHooks(&fx);
    static std::vector<Creature*> told;
    told.clear();
    ShellMissionHooks missions = g_shellMission;
    missions.creatureRemoved = [](Creature* c) { told.push_back(c); };
    ShellSetMissionHooks(&missions);
    void* memory = LevelHeapAllocAt(&cursor, end, sizeof(HelpManager), true);
    HelpManager* help = new (memory) HelpManager(&cursor, end);
    Make();
    EXPECT_EQ(binds, 1);
    EXPECT_EQ(registered, std::vector<std::string>{"Player"});
    EXPECT_EQ(help->hintMask, 0u);  // the player asks for no hint
    Creature* w = man->CreateCreature(Index("WexBolt"), 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(binds, 1);
    EXPECT_EQ(help->hintMask, 1u << HINT_TARGET);
    man->RemoveCreature(w, 1);
    EXPECT_EQ(unbound, std::vector<Creature*>{w});
    EXPECT_EQ(told, std::vector<Creature*>{w});
    missions.creatureRemoved = nullptr;
    ShellSetMissionHooks(&missions);
    man->Process(nullptr, nullptr);  // freed at the next pass: the hint goes
    EXPECT_EQ(help->hintMask, 0u);
    help->~HelpManager();
    g_helpManager = nullptr;
    hud.healthWindowBind = nullptr;
    ShellSetHudHooks(&hud);
    fx.cutSceneRegisterCreature = nullptr;
    fx.cutSceneUnbindCreature = nullptr;
    ShellSetFxHooks(&fx);
}

TEST_F(CreatManTest, TheSplineRunTakesThePadForItsTime) {
    Make();
    Creature* p = g_gameState.player;
    SplineFollower f{0.0f};
    CreatureFollowSpline(&f, "Route");
    EXPECT_EQ(g_splineFollower, &f);
    EXPECT_FALSE(p->aiBody.flags2 & 0x80);
    EXPECT_FALSE(p->flags2 & CREATURE_BEHAVIOUR_PLAYER);
    EXPECT_EQ(p->splineSpeeds[2], 50.0f);
    // A second run stops the first.
    SplineFollower g{0.0f};
    CreatureFollowSpline(&g, "Route");
    EXPECT_EQ(g_splineFollower, &g);
    // A run of 0 seconds ends at the next update.
    man->UpdateCreatures(nullptr);
    EXPECT_EQ(g_splineFollower, nullptr);
    EXPECT_TRUE(p->aiBody.flags2 & 0x80);
    EXPECT_TRUE(p->flags2 & CREATURE_BEHAVIOUR_PLAYER);
}


// The process pass's own steps: two robots of different sides in each
// other's view see each other through the sweep, a stuck robot probes what
// stands in front of it, every creature gets its radar blip, and a dormant
// robot whose time is up leaves the list.
TEST_F(CreatManTest, TheProcessPassSeesProbesAndShowsTheCreatures) {
    static int blips;
    blips = 0;
    ShellHudHooks hud = g_shellHud;
    hud.radarAddBlip = [](const void*, const VxVec*, s32, u32, u32, f32) { ++blips; };
    ShellSetHudHooks(&hud);
    Make();
    Creature* p = g_gameState.player;
    Creature* e = man->CreateCreature(Index("Grundel"), 0);
    ASSERT_NE(e, nullptr);
    p->body.PlaceAt(VuVec(0.0f, 1.0f, 0.0f), 0);
    e->body.PlaceAt(VuVec(0.0f, 1.0f, 10.0f), 0);
    for (Creature* c : {p, e}) c->viewDistance = 50.0f, c->minViewHeight = -10.0f, c->maxViewHeight = 10.0f;
    e->flags2 |= CREATURE_MISSION_GROUP;  // it has radar ids
    man->Process(nullptr, nullptr);
    EXPECT_TRUE(CreatureSees(e, p));
    EXPECT_TRUE(CreatureSees(p, e));
    EXPECT_EQ(blips, 2);
    // Their bits stay their pool slots across the frame's steps.
    EXPECT_EQ(e->aiBody.slot, man->SlotOf(e));
    EXPECT_EQ(p->creatureMask, 1ull << man->SlotOf(e));
    // Stuck: the low ray meets a wall, then the high one too.
    static int rays;
    rays = 0;
    CreatureWorldLinks w{};
    w.staticRay = [](const VuVec* o, const VuVec*, f32, VuVec* hit, u32*) {
        *hit = *o;
        ++rays;
        return 1;
    };
    CreatureWorldSetLinks(&w);
    e->blockedTime = 1.0f;
    EXPECT_TRUE(CreatureLineOfSightProbe(e));
    EXPECT_EQ(e->moveModeFlags & (CREATURE_LOW_OBSTACLE | CREATURE_HIGH_OBSTACLE), CREATURE_HIGH_OBSTACLE);
    EXPECT_EQ(rays, 2);
    // The player is never probed, nor a robot that is neither stuck nor lifts.
    EXPECT_FALSE(CreatureLineOfSightProbe(p));
    e->blockedTime = 0.0f;
    EXPECT_FALSE(CreatureLineOfSightProbe(e));
    CreatureWorldSetLinks(nullptr);
    // Its dormant time over, the robot is removed and freed a pass later.
    e->aiBody.flags2 |= CREATURE_AI_ACTIVE;
    e->dormant = 1;
    man->Process(nullptr, nullptr);
    EXPECT_EQ(List(), std::vector<Creature*>{p});
    man->Process(nullptr, nullptr);
    EXPECT_EQ(man->PoolFree(), CREATMAN_DEFAULT_POOL - 1);
    hud.radarAddBlip = nullptr;
    ShellSetHudHooks(&hud);
}

// Each transforming part takes one of the manager's nine records, the
// vehicle's part too; past nine a part goes without, and a torn-down robot
// gives its records back.
TEST_F(CreatManTest, BodyPartsTakeTheManagersNineRecords) {
    static BodyPart parts[5];
    std::memset(static_cast<void*>(parts), 0, sizeof parts);
    CharacterDef* d = defs[1].get();  // Grundel
    for (int i = 0; i < 4; ++i) d->bodyParts[i] = &parts[i];
    d->bodyPartCount = 4;
    d->vehicleWeaponPart = &parts[4];
    Make();
    auto used = [&] {
        int n = 0;
        for (const BodyPartRecord& r : man->bodyParts) n += r.used;
        return n;
    };
    Creature* a = man->CreateCreature(Index("Grundel"), 0);
    Creature* b = man->CreateCreature(Index("Grundel"), 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(used(), 9);
    EXPECT_EQ(a->bodyParts[3].def, &parts[3]);
    EXPECT_EQ(a->extraBodyPartRecord->entry, &parts[4]);
    EXPECT_NE(b->bodyPartRecords[3], nullptr);
    EXPECT_EQ(b->extraBodyPartRecord, nullptr);
    man->RemoveCreature(a, 1);
    man->Process(nullptr, nullptr);
    EXPECT_EQ(used(), 4);
    Creature* c = man->CreateCreature(Index("Grundel"), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(used(), 9);
    EXPECT_NE(c->extraBodyPartRecord, nullptr);
}

// The player's field of view: robot 0.75, a ground vehicle 0.9, boosting
// 1.3, approached at 0.2 a second and left at twice that, on top of the
// camera's own view. While the screen fades the player's car is unpinned,
// unless it boosts.
TEST_F(CreatManTest, ThePlayersViewWidensWithItsFormAndItsBoost) {
    static f32 set;
    set = 0.0f;
    ShellFxHooks fx = g_shellFx;
    fx.gameCameraFieldOfView = [] { return 0.8f; };
    fx.gameCameraSetFieldOfView = [](f32 v) { set = v; };
    ShellSetFxHooks(&fx);
    static int fading;
    fading = 0;
    ShellHudHooks hud = g_shellHud;
    hud.fadeState = [](ShellFadeState* out) { out->direction = fading; };
    ShellSetHudHooks(&hud);
    Make();
    Creature* p = g_gameState.player;
    TestVehicle car;
    VehicleForm form;
    form.vehicle = &car.vehicle;
    p->vehicleForm1 = &form;
    p->flags |= CREATURE_HAS_VEHICLE_FORM;
    g_playerFov = 0.0f;
    g_playerFovCamera = nullptr, g_playerFovCameraOwn = 0.0f;
    CreaturePlayerStep(p);
    EXPECT_EQ(g_playerFov, 0.75f);
    EXPECT_FLOAT_EQ(set, 0.8f);
    p->flags |= CREATURE_VEHICLE_FORM;
    car.ground.flags2 |= DDG2_BOOSTING;
    int frames = 0;
    while (g_playerFov < 1.3f && frames < 1000) CreaturePlayerStep(p), ++frames;
    EXPECT_NEAR(frames * kDt, (1.3f - 0.75f) / 0.2f, 2.0f * kDt);
    EXPECT_FLOAT_EQ(set, 0.8f * (1.75f - 1.3f));
    car.ground.flags2 &= (u8)~DDG2_BOOSTING;
    frames = 0;
    while (g_playerFov > 0.9f && frames < 1000) CreaturePlayerStep(p), ++frames;
    EXPECT_NEAR(frames * kDt, (1.3f - 0.9f) / 0.4f, 2.0f * kDt);
    // The fade: a pinned car is let go, a boosting one is not.
    car.record.SetPinned(5.0f, 0, 0);
    CreaturePlayerStep(p);
    EXPECT_EQ(car.record.pinCount, 5);
    fading = 1;
    car.ground.flags2 |= DDG2_BOOSTING;
    CreaturePlayerStep(p);
    EXPECT_EQ(car.record.pinCount, 5);
    car.ground.flags2 &= (u8)~DDG2_BOOSTING;
    CreaturePlayerStep(p);
    EXPECT_EQ(car.record.pinCount, 0);
    p->vehicleForm1 = nullptr;
    p->flags &= ~(CREATURE_HAS_VEHICLE_FORM | CREATURE_VEHICLE_FORM);
    fx.gameCameraFieldOfView = nullptr;
    fx.gameCameraSetFieldOfView = nullptr;
    ShellSetFxHooks(&fx);
    hud.fadeState = nullptr;
    ShellSetHudHooks(&hud);
}

// Weapon slot k takes the Weapon block its projectile type names, bound to
// the creature (the player's type for the player, the other for the rest);
// drones fire again only after a second.
TEST_F(CreatManTest, CreationArmsTheRobotFromItsDefinition) {
    CharacterDef* d = defs[Index("DroneForklift")].get();
    d->weaponTypes[0] = 10;  // the player's slot 0: no weapon
    d->weaponTypes[1] = 0;   // the others' slot 0: "Bullet"
    d->weaponTypes[3] = 6;   // the others' slot 1: "Laser"
    Make();
    Creature* c = man->CreateCreature(Index("DroneForklift"), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->weapons[0].owner, c);
    EXPECT_EQ(c->weapons[1].owner, c);
    EXPECT_EQ(c->weapons[2].owner, nullptr);
    EXPECT_EQ(c->weapons[0].postFireDelay, 1.0f);
    EXPECT_EQ(c->weapons[1].postFireDelay, 1.0f);
    Creature* p = man->CreateCreature(Index("DroneForklift"), 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->weapons[0].owner, nullptr);
}

}  // namespace
