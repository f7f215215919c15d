#pragma once
// Shared by the sound manager's tests: a data folder with a music
// definition, an effect table and level sound lists, and a sound manager
// made over them. Nothing streams: the sound layer is not started, so no
// thread runs and a play leaves the track it asked for on the music
// manager's first channel, where the tests read it. The manager's memory is
// a static block, so the tables it leaves behind stay valid for the process.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "game/shell/config_testkit.h"
#include "game/shell/gametime.h"
#include "game/shell/levelsounds.h"
#include "game/shell/soundmgr.h"
#include "pc/audio.h"
#include "pc/musicmanager.h"

namespace soundmgrtest {

constexpr const char* kMusic =
    "ALBUM generic\n"
    "QUIET music\\gq IDENT generic\n"
    "ACTION music\\ga IDENT generic\n"
    "ALBUM city\n"
    "QUIET music\\cq IDENT generic\n"
    "ACTION music\\ca IDENT generic\n"
    "ACTION music\\boss IDENT boss\n"
    "QUIET music\\calm IDENT calm\n"
    "NOMUSIC music\\alt IDENT generic\n"
    "ALBUM noquiet\n"
    "ACTION music\\nq IDENT generic\n";

constexpr const char* kEffects =
    "Sample name SFX_MENUMOVE fname sfx\\move\n"
    "Sample name SFX_MENUSELECT fname sfx\\select\n"
    "Sample name SFX_MENUBACK fname sfx\\back\n"
    "Sample name SFX_MENUNOENTRY fname sfx\\noentry\n"
    "Sample name veh_car_police_Wail fname sfx\\wail loop\n"
    "Sample name horn fname sfx\\horn loop\n"
    "Sample name s1 fname sfx\\s1\nSample name s2 fname sfx\\s2\nSample name s3 fname sfx\\s3\n"
    "Sample name s4 fname sfx\\s4\nSample name s5 fname sfx\\s5\nSample name s6 fname sfx\\s6\n"
    "Sample name s7 fname sfx\\s7\nSample name s8 fname sfx\\s8\n"
    "Sample name crowd1 fname sfx\\crowd1\nSample name crowd2 fname sfx\\crowd2\n"
    "Group crowd1 crowd2\n";

constexpr const char* kLevelSounds =
    "horn ; before any LEVEL line: passed over\n"
    "LEVEL city\ns1\nnosuch\ns2 extra words\n"
    "LEVEL qatar\ns3\n"
    "LEVEL CITY\ns4\n";

constexpr u32 kMemory = 4u << 20;
alignas(16) inline u8 g_memory[kMemory];
alignas(16) inline u8 g_manager[sizeof(SoundMgr)];

class SoundMgrTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        Write("audio/music.cfg", kMusic);
        Write("audio/Audio_ng.cfg", kEffects);  // one folder: names match in any case
        Write("audio/levelsounds.cfg", kLevelSounds);
        SoundMgrInstall();
        cursor_ = g_memory;
        u8* end = g_memory + kMemory;
        mgr_ = new (g_manager) SoundMgr(&cursor_, &end);
        GameFrameTime = 1.0f / 30.0f;
        record_ = LevelRecord{};
        record_.name = "city";
    }
    void TearDown() override {
        mgr_->~SoundMgr();
        g_soundMgr = nullptr;
        GameFrameTime = 0.0f;
        ConfigTest::TearDown();
    }
    // The level entered and its introduction over.
    void Enter(const char* level = "city") {
        record_.name = level;
        mgr_->EnterLevel(&record_, nullptr, nullptr);
        MusicReleaseHold();
    }
    void Frame() { mgr_->PreProcess(nullptr, nullptr); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The file of the track the last play asked for ("" when none).
    static std::string Playing() {
        MusicManager* m = MusicManagerGetActive();
        const MusicTrack* t = m ? m->channels[0].slot[m->channels[0].depth] : nullptr;
        return t && t->file ? t->file : "";
    }
    static void ClearPlaying() {
        MusicManager* m = MusicManagerGetActive();
        if (m) m->channels[0].slot[0] = m->channels[0].slot[1] = nullptr;
    }
    static void GabiLevel(s32 level) {
        g_gameState.gabi.setA.level = level;
        g_gameState.gabi.setB.level = level;
    }

    u8* cursor_ = nullptr;
    SoundMgr* mgr_ = nullptr;
    LevelRecord record_;
};

}  // namespace soundmgrtest
