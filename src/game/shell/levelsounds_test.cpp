#include "game/shell/levelsounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/characterhooks.h"
#include "game/shell/soundmgr.h"
#include "game/shell/soundmgr_testkit.h"
#include "pc/audio.h"

namespace {

using soundmgrtest::SoundMgrTest;

std::vector<std::string> Names(const LevelSoundRecord* r) {
    std::vector<std::string> out;
    if (!r) return out;
    const u16* ids = LevelSoundIds(r);
    for (u16 i = 0; i < r->count; ++i) out.push_back(AudioGetSoundName(ids[i]));
    return out;
}

class LevelSoundsTest : public SoundMgrTest {
protected:
    void SetUp() override {
        SoundMgrTest::SetUp();
        Enter();
        // The listener at the origin.
        VuMtx* l = const_cast<VuMtx*>(GetListenerMatrix());
        l->m[12] = l->m[13] = l->m[14] = 0.0f;
    }
    // One emitter update, with the owners that ask before it.
    s32 Update(std::initializer_list<const f32*> asking, const char* sound = "veh_car_police_Wail") {
        for (const f32* o : asking) SoundEmitterRequest(o, sound, 1.0f, 1.0f);
        return SoundEmittersUpdate(1.0f / 30.0f);
    }
    static const SoundEmitter* EmitterOf(const f32* owner) {
        for (const SoundEmitterSlot& s : g_soundEmitters)
            for (const SoundEmitter& e : s.emitters)
                if (e.owner == owner) return &e;
        return nullptr;
    }
};

TEST_F(LevelSoundsTest, TheListIsReadNewestFirstWithKnownNamesOnly) {
    // The sound manager read "audio\levelsounds.cfg" when it was made.
    const LevelSoundRecord* city = LevelSoundsFind("City");
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(Names(city), std::vector<std::string>{"s4"});  // the later "LEVEL CITY"
    ASSERT_NE(city->next, nullptr);
    EXPECT_STREQ(city->next->name, "qatar");
    EXPECT_EQ(Names(city->next), std::vector<std::string>{"s3"});
    EXPECT_EQ(Names(city->next->next), (std::vector<std::string>{"s1", "s2"}));  // "nosuch" left out
    EXPECT_EQ(city->next->next->next, nullptr);                                  // "horn" before any LEVEL
    EXPECT_EQ(LevelSoundsFind("nowhere"), nullptr);
    EXPECT_EQ(LevelSoundsFind(nullptr), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(city) % alignof(LevelSoundRecord), 0u);
}

TEST_F(LevelSoundsTest, TheReaderStopsAtItsLimitKeepingWhatItRead) {
    alignas(16) static u8 block[256];
    const size_t record = sizeof(LevelSoundRecord);
    struct Case {
        size_t room;
        std::vector<std::string> city;  // what the first "city" record keeps
        bool qatar;
    };
    // The first record ("city" + its ids) then "qatar" and the second "CITY".
    const Case cases[] = {
        {0, {}, false},
        {8 + record - 1, {}, false},           // not even the first record
        {8 + record, {}, false},               // the record, no id
        {8 + record + 2, {"s1"}, false},       // one id
        {8 + record + 4, {"s1", "s2"}, false}, // both ids; no room for the next record
        {sizeof block, {"s1", "s2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        std::memset(block, 0xEE, sizeof block);
        u8* cursor = block;
        LevelSoundsRead("audio\\levelsounds.cfg", &cursor, block + c.room);
        EXPECT_LE(cursor, block + c.room);
        for (size_t i = c.room; i < sizeof block; ++i) ASSERT_EQ(block[i], 0xEE) << "written past the limit at " << i;
        const LevelSoundRecord* last = g_levelSounds;
        while (last && last->next) last = last->next;
        if (c.room < 8 + record) {
            EXPECT_EQ(g_levelSounds, nullptr);
            continue;
        }
        ASSERT_NE(last, nullptr);
        EXPECT_STREQ(last->name, "city");
        EXPECT_EQ(Names(last), c.city);
        EXPECT_EQ(LevelSoundsFind("qatar") != nullptr, c.qatar);
    }
    // No limit or no cursor: nothing is read.
    u8* cursor = block;
    LevelSoundsRead("audio\\levelsounds.cfg", &cursor, nullptr);
    EXPECT_EQ(g_levelSounds, nullptr);
    LevelSoundsRead("audio\\levelsounds.cfg", nullptr, block + sizeof block);
    EXPECT_EQ(g_levelSounds, nullptr);
    LevelSoundsRead("audio\\missing.cfg", &cursor, block + sizeof block);
    EXPECT_EQ(g_levelSounds, nullptr);
}

TEST_F(LevelSoundsTest, AnOwnerIsHeardWhileItAsksAndFreedFiveUpdatesAfter) {
    static const f32 car[3] = {1, 0, 0};
    EXPECT_EQ(Update({car}), 1);
    const SoundEmitter* e = EmitterOf(car);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->fade, 4.0f / 30.0f);  // fading in at 4 a second
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Update({car}), 1);
    EXPECT_EQ(e->fade, 1.0f);
    // Silent from the first update without a request, freed at the fifth.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(Update({}), 0) << i;
        EXPECT_EQ(EmitterOf(car), e) << i;
    }
    EXPECT_EQ(Update({}), 0);
    EXPECT_EQ(EmitterOf(car), nullptr);
    // Unknown sounds and null owners ask for nothing.
    static const f32 other[3] = {2, 0, 0};
    EXPECT_EQ(Update({other}, "nosuch"), 0);
    SoundEmitterRequest(nullptr, "horn", 1.0f, 1.0f);
    EXPECT_EQ(EmitterOf(other), nullptr);
}

TEST_F(LevelSoundsTest, TheTwoNearestOwnersSoundAndANearerOneWaitsForAnAgeOfZero) {
    static const f32 far1[3] = {50, 0, 0}, far2[3] = {0, 0, 60}, near[3] = {3, 0, 0}, farther[3] = {90, 0, 0};
    EXPECT_EQ(Update({far1, far2}), 2);
    // Both emitters are taken and have aged: a nearer owner is dropped, so
    // is one farther off.
    EXPECT_EQ(Update({far1, far2, near, farther}), 2);
    EXPECT_EQ(EmitterOf(near), nullptr);
    EXPECT_EQ(EmitterOf(farther), nullptr);
    // When far1 stops asking its emitter is freed five updates later; then
    // the nearer one takes it.
    for (int i = 0; i < 5; ++i) Update({far2});
    EXPECT_EQ(EmitterOf(far1), nullptr);
    EXPECT_EQ(Update({far2, near}), 2);
    EXPECT_NE(EmitterOf(near), nullptr);

    // An emitter just taken (age 0) goes to a nearer owner asking in the
    // same frame; ties keep the first.
    SoundEmittersReset();
    static const f32 a[3] = {40, 0, 0}, b[3] = {0, 40, 0}, c[3] = {0, 0, 40}, d[3] = {5, 0, 0};
    SoundEmitterRequest(a, "horn", 1, 1);
    SoundEmitterRequest(b, "horn", 1, 1);
    SoundEmitterRequest(c, "horn", 1, 1);  // as far as both: dropped
    EXPECT_EQ(EmitterOf(c), nullptr);
    SoundEmitterRequest(d, "horn", 1, 1);  // nearer: takes the first
    EXPECT_EQ(EmitterOf(a), nullptr);
    EXPECT_NE(EmitterOf(d), nullptr);
    EXPECT_NE(EmitterOf(b), nullptr);
}

TEST_F(LevelSoundsTest, EightSoundsTakeTheSlotsAndANinthIsDroppedUntilTheNextLevel) {
    static f32 owners[9][3];
    const char* sounds[9] = {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "horn"};
    for (int i = 0; i < 9; ++i) {
        owners[i][0] = (f32)i;
        SoundEmitterRequest(owners[i], sounds[i], 1.0f, 1.0f);
    }
    EXPECT_EQ(SoundEmittersUpdate(0.0f), 8);
    EXPECT_EQ(EmitterOf(owners[8]), nullptr);
    // Slots stay claimed after their emitters are freed.
    for (int i = 0; i < 6; ++i) SoundEmittersUpdate(0.0f);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(EmitterOf(owners[i]), nullptr);
    SoundEmitterRequest(owners[8], "horn", 1.0f, 1.0f);
    EXPECT_EQ(SoundEmittersUpdate(0.0f), 0);
    Enter();  // a level entry frees them
    SoundEmitterRequest(owners[8], "horn", 1.0f, 1.0f);
    EXPECT_EQ(SoundEmittersUpdate(0.0f), 1);
}

TEST_F(LevelSoundsTest, MarkingFillsTheBitmapsOfTheListedSoundsAndGroups) {
    mgr_->InitMenuSounds();
    mgr_->AddLevelSample(AudioFindSound("crowd1"));  // heads a group: crowd1 and crowd2
    mgr_->AddLevelSample(AudioFindSound("s5"));
    mgr_->MarkLevelSamples();
    auto marked = [](const u16* bitmap, const char* name) {
        s32 sample = AudioSoundSample(AudioFindSound(name));
        return sample >= 0 && (bitmap[sample / 16] >> (sample % 16)) & 1;
    };
    EXPECT_TRUE(marked(mgr_->levelBitmap, "s5"));
    EXPECT_TRUE(marked(mgr_->levelBitmap, "crowd1"));
    EXPECT_TRUE(marked(mgr_->levelBitmap, "crowd2"));
    EXPECT_FALSE(marked(mgr_->levelBitmap, "s6"));
    EXPECT_EQ(mgr_->levelSampleCount, 0);
    EXPECT_EQ(mgr_->levelSamples[0], -1);
    EXPECT_EQ(mgr_->markingBitmap, nullptr);
    // A mark outside a marking operation changes nothing.
    SoundMgrMarkSample(AudioFindSound("s6"));
    EXPECT_FALSE(marked(mgr_->levelBitmap, "s6"));
    EXPECT_FALSE(marked(mgr_->characterBitmap, "s6"));
    mgr_->MarkSound(AudioFindSound("s6"));
    mgr_->MarkSound(-1);
    EXPECT_TRUE(marked(mgr_->characterBitmap, "s6"));
    // Level exit clears both.
    mgr_->ExitLevel(&record_, 0);
    EXPECT_FALSE(marked(mgr_->levelBitmap, "s5"));
    EXPECT_FALSE(marked(mgr_->characterBitmap, "s6"));
}

// A character's sounds, as its creation asks for them: the sound events of
// its animations (walked by the iterator to the end) and its extra sounds
// stay resident through the character bitmap.
TEST_F(LevelSoundsTest, ACharactersSoundsAreMarkedAsItIsMade) {
    static const int character = 0;
    ShellCharacterHooks h = g_shellCharacter;
    h.nextSoundEvent = [](const void* c, u16 it[4], s32* id) {
        if (c != &character || it[0] >= 2) return 0;
        *id = AudioFindSound(it[0]++ == 0 ? "s5" : "crowd1");
        return 1;
    };
    h.extraSoundIds = [](const void*, u32 out[8]) { out[3] = (u32)AudioFindSound("s6"); };
    ShellSetCharacterHooks(&h);
    auto marked = [&](const char* name) {
        s32 sample = AudioSoundSample(AudioFindSound(name));
        return sample >= 0 && (mgr_->characterBitmap[sample / 16] >> (sample % 16)) & 1;
    };
    SoundPreloadCharacter(&character);
    EXPECT_TRUE(marked("s5"));
    EXPECT_TRUE(marked("crowd1"));
    EXPECT_TRUE(marked("crowd2"));
    EXPECT_TRUE(marked("s6"));
    EXPECT_FALSE(marked("s7"));
    h.nextSoundEvent = nullptr;
    h.extraSoundIds = nullptr;
    ShellSetCharacterHooks(&h);
}

}  // namespace
