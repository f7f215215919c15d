#pragma once
// Shared by the game AI tests: creatures in a kit scene whose AI records are
// linked to their bodies, an action run frame by frame with its arguments,
// the game clock moved by the frame time, and warnings collected.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/aimem.h"
#include "ai/aiscript.h"
#include "ai/aiwriter.h"
#include "testsupport/pakwriter.h"
#include "ai/airun.h"
#include "game/ai/gameaifuzzinput.h"
#include "game/ai/gameaiutil.h"
#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "platform/os/oslowmem.h"
#include "game/shell/levelstate.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"

namespace gameaitest {

struct Warnings {
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> t;
        return t;
    }
    static void Sink(VxReportKind, const char* text) { Texts().push_back(text); }
    static bool Any(const std::string& part) {
        for (const std::string& t : Texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

class GameAiTest : public creaturetest::CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        Warnings::Texts().clear();
        VxReportSetSink(Warnings::Sink);
        VxRandSetSeed(4242);
        g_levelState.levelTime = 100.0f;
    }
    void TearDown() override {
        VxReportSetSink(nullptr);
        CreatureTest::TearDown();
    }

    // A creature whose AI record and body are linked, standing at p.
    Creature* Robot(VuVec p, f32 radius = 1.0f) {
        Creature* c = Make(p, radius);
        aiCharacterInit(&c->ai, &c->aiBody);
        c->aiBody.owner = c;
        c->aiBody.ai = &c->ai;
        Sync(c);
        return c;
    }
    // The AI records follow the body, as the creature's post-step keeps them.
    static void Sync(Creature* c) {
        const VuVec p = CreatureGetPosition(c);
        c->aiBody.position = VxVec{p.x, p.y, p.z};
        c->ai.position = c->aiBody.position;
        c->aiBody.radius = CreatureGetRadius(c);
    }

    // One call of an action: the scratch cleared on the first, as the run
    // time does when an action starts; the clock moves on by the frame.
    int Call(AiActionFunc fn, Creature* c, const std::vector<std::string>& words, bool first) {
        args = words;
        argv.clear();
        for (std::string& w : args) argv.push_back(w.data());
        if (first) c->ai.scratch = {};
        c->inputRequests = 0;
        const int r = fn(level, &c->ai, &c->ai, argv.data(), (int)argv.size(), first ? 1 : 0, kDt);
        g_levelState.levelTime += kDt;
        return r;
    }
    // Frames until the action finishes (at most limit); -1 when it never did.
    int RunUntilDone(AiActionFunc fn, Creature* c, const std::vector<std::string>& words, int limit,
                     void (*each)(Creature*) = nullptr) {
        for (int f = 0; f < limit; ++f) {
            if (Call(fn, c, words, f == 0)) return f;
            if (each) each(c);
        }
        return -1;
    }

    AiLevel* level = nullptr;
    std::vector<std::string> args;
    std::vector<char*> argv;
};

// The same with a creature manager on a heap of its own: the player made
// from the level's start character, further robots on demand, each pair
// allowed to attack each other.
class GameAiManTest : public GameAiTest {
protected:
    void SetUp() override {
        GameAiTest::SetUp();
        g_creatureUpdate = CreatureUpdateLinks{};
        g_creatManLinks = CreatManLinks{};
        table = std::make_unique<CharacterDefTable>();
        std::memset(static_cast<void*>(table.get()), 0, sizeof *table);
        for (const char* n : {"WexBolt", "Grundel"}) AddDef(n);
        CharacterDefTableSet(table.get());
        record = std::make_unique<LevelRecord>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
        record->startCharacter = "WexBolt";
        g_currentLevel = record.get();
        heap = static_cast<u8*>(OsLowMemReserve(kHeap));
        ASSERT_NE(heap, nullptr);
        cursor = heap, end = heap + kHeap;
        void* memory = LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true);
        man = new (memory) CreatMan(&cursor, &end);
        player = g_gameState.player;
        ASSERT_NE(player, nullptr);
        aiCharacterInit(&player->ai, &player->aiBody);
    }
    void TearDown() override {
        if (man) man->~CreatMan();
        man = nullptr;
        g_creatMan = nullptr;
        g_gameState.player = nullptr;
        g_currentLevel = nullptr;
        CharacterDefTableSet(nullptr);
        OsLowMemRelease(heap, kHeap);
        GameAiTest::TearDown();
    }
    void AddDef(const char* name) {
        defs.push_back(std::make_unique<CharacterDef>());
        CharacterDef* d = defs.back().get();
        gameaifuzz::Def(d, name);
        table->defs[table->count++] = d;
    }
    // A robot of the manager at p, its AI active, able to attack the player
    // and be attacked by it; the player its target.
    Creature* Npc(VuVec p) {
        Creature* c = man->CreateCreature(CharacterDefIndex(table.get(), "Grundel"), 0);
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        aiCharacterInit(&c->ai, &c->aiBody);
        c->aiBody.owner = c;
        c->aiBody.ai = &c->ai;
        c->body.PlaceAt(p, 0);
        c->team = 2;
        man->SetRelationBit(c, player, true);
        man->SetRelationBit(player, c, true);
        Sync(c);
        Sync(player);
        man->attackSlots.Join(&c->attack, &player->attack);
        c->ai.opponent = &player->aiBody;
        return c;
    }
    // A level from a written AI file and script texts, in the manager's heap.
    AiLevel* WrittenLevel(const Ai2File* file, const std::map<std::string, std::string>& texts) {
        AiLevel* l = static_cast<AiLevel*>(aiAlloc(&cursor, &end, sizeof(AiLevel)));
        u8* block = static_cast<u8*>(aiAlloc(&cursor, &end, AI_LEVEL_BUDGET));
        l->blockStart = l->blockCursor = block;
        l->blockEnd = block + AI_LEVEL_BUDGET;
        l->blockSize = AI_LEVEL_BUDGET;
        if (file) {
            image = aiWriteAi2(*file);
            EXPECT_EQ(aiLoadLevelImage(l, image.data(), (u32)image.size()), 1);
            if (l->network && l->network->pathCount) l->network->current = l->network->paths[0];
        }
        std::vector<testsupport::BundleItem> items;
        std::vector<std::string> names;
        for (const auto& t : texts) {
            names.push_back(t.first);
            items.push_back({t.first + ".scp", testsupport::Bytes(t.second.begin(), t.second.end()), 0});
        }
        const std::string list = aiWriteScriptList(names);
        items.push_back({"script.txt", testsupport::Bytes(list.begin(), list.end()), 0});
        bundle = testsupport::BuildBundle(items);
        bundle.resize(bundle.size() + 32);
        u8* at = reinterpret_cast<u8*>(((uintptr_t)bundle.data() + 15) & ~(uintptr_t)15);
        std::memmove(at, bundle.data(), bundle.size() - 32);
        aiLoadScriptList(at, "", &l->blockCursor, &l->blockEnd, l);
        return l;
    }

    void PlacePlayer(VuVec p) {
        player->body.PlaceAt(p, 0);
        Sync(player);
    }

    static constexpr size_t kHeap = 24u << 20;
    std::unique_ptr<CharacterDefTable> table;
    std::vector<std::unique_ptr<CharacterDef>> defs;
    std::unique_ptr<LevelRecord> record;
    u8* heap = nullptr;
    u8* cursor = nullptr;
    u8* end = nullptr;
    CreatMan* man = nullptr;
    Creature* player = nullptr;
    std::vector<u8> image;
    testsupport::Bytes bundle;
};

}  // namespace gameaitest
