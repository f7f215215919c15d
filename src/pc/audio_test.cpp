/*
 * Tests the effect table from its text file through to playback on a headless device. Table builds
 * the setup in its constructor: it writes the config file, starts the sound layer, sets the music
 * tracks and then reads the table, in that order. The first groups of tests check hashing,
 * parsing, limits, grouping and lookup through the table's getters. The last one loads a sample
 * and reads voice volumes and voice counts from the sound layer. The report counter and the visit
 * list are globals because they are filled from plain function callbacks, so they need clearing
 * before use.
 */
#include "pc/audio.h"

#include "pc/musicmanager.h"
#include "pc/sound_testkit.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace soundtest;

int g_warnings = 0;
void Count(VxReportKind, const char*) { ++g_warnings; }

// The sound layer started on a headless device and the effect table read
// from cfg in a data folder of the test's own.
struct Table {
    // Joined to file names below with no separator, so the path has to end in one.
    std::string dir = UseDataDir();
    std::vector<u8> memory = std::vector<u8>(4 << 20);
    // Must stay declared after memory: members initialise in declaration order, and this one
    // points into that vector's storage.
    u8* cursor = memory.data();
    std::vector<VxSoundSampleRec> music;
    Table(const std::string& cfg, std::vector<const char*> tracks = {}) {
        ::mkdir((dir + "Audio").c_str(), 0755);
        ::mkdir((dir + "sfx").c_str(), 0755);
        WriteFile(dir + "Audio/audio.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));
        // The track list is closed by a record with a null name and -1. The vector is a member, so
        // the records live as long as the Table does.
        for (const char* t : tracks) music.push_back({t, 4096, 1, 0, {0, 0, 0}});
        music.push_back({nullptr, 0, 0, -1, {0, 0, 0}});
        // Both start-up calls take the same cursor by address and the same end, so the layer and
        // the table share one 4 MB block.
        EXPECT_EQ(VxSoundStart(&cursor, 1100, nullptr, memory.data() + memory.size()), 1);
        // Has to come before AudioInit: effect files are numbered after the music tracks, so the
        // track count shifts their sample numbers.
        AudioSetSampleList(music.data());
        // The counter is cleared after the layer has started and the sink is in place just around
        // AudioInit, so g_warnings holds the reports of reading the table and nothing else.
        g_warnings = 0;
        VxReportSetSink(Count);
        EXPECT_EQ(AudioInit(&cursor, memory.data() + memory.size(), "Audio/audio.cfg"), 1);
        VxReportSetSink(nullptr);
    }
    // The destructor body runs before the members are destroyed, so the layer shuts down while its
    // memory and the track records still exist.
    ~Table() { VxSoundShutdown(); }
    // Writes 400 bytes, that is 200 16-bit samples of one constant value, about 9 ms at 22050 Hz.
    // The name is relative to the data folder.
    void Wav(const char* name, int16_t value) {
        std::vector<uint8_t> d(400);
        for (size_t k = 0; k < d.size(); k += 2) std::memcpy(&d[k], &value, 2);
        WriteFile(dir + name, MakeWav({1, 1, 22050, 16}, d));
    }
    // Marks the sound's sample as wanted, hands the mask to the loader and waits for the loader
    // thread. The index must name an entry that has a sample: the entry is dereferenced unchecked,
    // and the low 15 bits of its flags pick the slot.
    bool Load(s32 sound) {
        AudioRequestSound(sound);
        VxSoundRequestSamples();
        s32 s = static_cast<s32>(AudioGetSound(sound)->flags & AUDIO_SAMPLE_MASK);
        if (!testsupport::WaitUntil([] { return VxSoundLoaderCaughtUp() != 0; })) return false;
        return VxSoundGetSlot(s)->loaded != 0;
    }
};

std::vector<s32> g_visited;
void Visit(s32 i) { g_visited.push_back(i); }

TEST(AudioHash, FoldsNamesToUpperCaseCrc32) {
    EXPECT_EQ(AudioNameHash("abc"), 0xAF8229AAu);
    EXPECT_EQ(AudioNameHash("ABC"), 0xAF8229AAu);
    // The low byte, 0xAA or 170, lies within the 256 buckets of the table.
    EXPECT_EQ(AudioNameHash("abc") & 0xFF, 170u);
    EXPECT_EQ(AudioCrc32("ABC", 3), 0xAF8229AAu);
    EXPECT_NE(AudioCrc32("abc", 3), 0xAF8229AAu);  // the byte form does not fold
    EXPECT_EQ(AudioCrc32(nullptr, 3), 0u);
}

// Entry numbers follow the Sample lines: Boom 0, BOOM 1, Shot 2, the long name 3, Off 4, Note 5,
// Hum 6, g1 to g3 7 to 9. The tests use these numbers directly, so a line added in the middle
// shifts them.
const char* kCfg =
    "; the effects\n"
    "Audio 1.5\n"
    "Sample name Boom fname sfx\\boom volume 20000 pan -3 near 300 far 40 pri 200 fcat 70000 junk\n"
    "Sample name BOOM fname sfx\\boom2 volume 100\n"
    "Sample name Shot fname SFX\\BOOM pitch 44100 pitch_rnd 3 volume_rnd -2 rumble 9 300 1 -1\n"
    "Sample name ThisNameIsLongerThanThirtyOneChars fname x\n"
    "Sample name Off disable fname sfx\\off\n"
    "Sample name Note comment fname sfx\\boom\n"
    "Sample name Hum fname sfx\\hum loop global nofade\n"
    "Sample name g1 fname sfx\\g1\n"
    "Sample name g2 fname sfx\\g2\n"
    "Sample name g3 fname sfx\\g3\n"
    "Group g1 g2 nothere g3\n"
    "Group nosuch g1\n";

TEST(AudioTable, ReadsEntriesWithTheirLimitsAndSharesSampleFiles) {
    Table t(kCfg, {"music\\a", "music\\b"});
    EXPECT_EQ(AudioGetSoundCount(), 10);
    // the later of two equal names heads the chain
    EXPECT_EQ(AudioFindSound("boom"), 1);
    const AudioSound* boom = AudioGetSound(0);
    // Out-of-range values are cut to the limit, not wrapped: volume 20000 gives 16383, pan -3
    // gives -1, near 300 gives 250. Priority 200 would turn negative in its s8 field and fcat
    // 70000 would overflow u16. Near may stay larger than far, as 250 and 40 show.
    EXPECT_EQ(boom->volume, 16383);
    EXPECT_EQ(boom->pan, -1.0f);
    EXPECT_EQ(boom->nearDist, 250.0f);
    EXPECT_EQ(boom->farDist, 40.0f);
    EXPECT_EQ(boom->pri, 127);
    EXPECT_EQ(boom->fcat, 65535);
    EXPECT_EQ(boom->pitch, 22050);
    EXPECT_TRUE(boom->flags & AUDIO_FLAG_READ);
    const AudioSound* shot = AudioGetSound(2);
    EXPECT_EQ(shot->flags & AUDIO_SAMPLE_MASK, boom->flags & AUDIO_SAMPLE_MASK);  // one file, one sample
    EXPECT_EQ(shot->pitch, 44100);
    EXPECT_EQ(shot->pitchRnd, 1.0f);
    EXPECT_EQ(shot->volumeRnd, -1.0f);
    // The four rumble numbers 9 300 1 -1 are strength, value, time and fade; strength is cut to 5,
    // value to 255 and fade to 0.
    EXPECT_EQ(shot->rumbleStrength, 5.0f);
    EXPECT_EQ(shot->rumbleValue, 255);
    EXPECT_EQ(shot->rumbleFade, 0.0f);
    // names are cut to 31 characters and compared over at most 32
    EXPECT_STREQ(AudioGetSoundName(3), "ThisNameIsLongerThanThirtyOneCh");
    EXPECT_EQ(AudioFindSound("thisnameislongerthanthirtyonech"), 3);
    // The stored name has 31 characters and the search text 34; the search text is not cut to
    // match.
    EXPECT_EQ(AudioFindSound("ThisNameIsLongerThanThirtyOneChars"), -1);
    EXPECT_EQ(AudioFindSoundPrefix("g", 1), 7);
    // the table's first entry of a name, over 16 characters without regard to case
    EXPECT_EQ(AudioSoundIndexByName("BOOM", 16), 0);
    // The first 16 characters, "thisnameislonger", agree, so the differing tail is not looked at.
    EXPECT_EQ(AudioSoundIndexByName("thisnameislongerXXXX", 16), 3);
    EXPECT_EQ(AudioSoundIndexByName("nosuchsound", 16), -1);
    EXPECT_EQ(AudioSoundIndexByName("", 16), -1);
    // disabled and comment entries name a file but take no sample
    EXPECT_EQ(AudioGetSound(4)->flags & AUDIO_SAMPLE_MASK, AUDIO_SAMPLE_MASK);
    EXPECT_STREQ(AudioGetSound(4)->fileName, "sfx\\off.wav");
    EXPECT_EQ(AudioGetSound(5)->flags & AUDIO_SAMPLE_MASK, AUDIO_SAMPLE_MASK);
    EXPECT_STREQ(AudioGetSound(5)->fileName, "sfx\\boom.wav");
    // the sample list: music tracks, then each distinct effect file once
    const VxSoundSampleRec* list = AudioGetSampleList();
    // Seven distinct files: boom, boom2, x, hum, g1, g2 and g3. Shot adds none because it shares
    // boom, and Off and Note take no sample.
    ASSERT_EQ(AudioGetSampleCount(), 2 + 7);
    EXPECT_STREQ(list[0].name, "music\\a");
    EXPECT_EQ(list[1].id, 1);
    EXPECT_STREQ(list[2].name, "sfx\\boom.wav");
    EXPECT_EQ(list[2].id, 4096);
    EXPECT_EQ(list[2].kind, VXSOUND_KIND_EFFECT);
    EXPECT_EQ(list[3].id, 4097);
    EXPECT_EQ(list[9].id, -1);
    // global samples are wanted from the start
    s32 hum = static_cast<s32>(AudioGetSound(AudioFindSound("hum"))->flags & AUDIO_SAMPLE_MASK);
    // The mask holds 16 samples a word. Hum is the fourth effect file after two tracks, so sample
    // 5, which is bit 5 of word 0.
    EXPECT_TRUE(AudioGetWantedMask()[hum / 16] & (1u << (hum % 16)));
    EXPECT_EQ(AudioIsLooped(AudioFindSound("hum")), 1);
    EXPECT_EQ(AudioIsLooped(-1), -1);
    EXPECT_EQ(AudioGetSoundName(-1), nullptr);
    // the group: head first, unknown names skipped, a group of an unknown head ignored
    const AudioSound* g1 = AudioGetSound(AudioFindSound("g1"));
    ASSERT_EQ(g1->group, 0);
    const AudioGroup* g = AudioGetGroup(0);
    EXPECT_EQ(g->count, 3);
    EXPECT_EQ(AudioGetGroup(1), nullptr);
    // Sequential picks walk the members in order and wrap, so the fourth pick is the head again.
    const s32 want[] = {7, 8, 9, 7};
    for (s32 w : want) EXPECT_EQ(AudioPickGroupMember(0, 1), w);
    for (int i = 0; i < 20; ++i) {
        s32 m = AudioPickGroupMember(0, 0);
        EXPECT_TRUE(m >= 7 && m <= 9) << m;
    }
    // a visit of a group head reaches the head and every member
    g_visited.clear();
    const s32 visitList[] = {0, -2, 7, -1};
    AudioVisitSoundList(visitList, Visit);
    // Sound 0 heads no group and is visited once, -2 is passed over, and -1 ends the list. Sound 7
    // comes twice, once as the entry itself and once as the first member of its own group.
    EXPECT_EQ(g_visited, (std::vector<s32>{0, 7, 7, 8, 9}));
    EXPECT_EQ(AudioFindSound(nullptr), -1);
}

TEST(AudioTable, TablesPastTheirLimitsWarnAndStopGrowing) {
    {
        // Each case has its own scope so that the first Table shuts the sound layer down before
        // the second starts it.
        std::string cfg;
        for (int i = 0; i < 1030; ++i) cfg += "Sample name s" + std::to_string(i) + " fname f" + std::to_string(i) + "\n";
        for (int i = 0; i < 130; ++i) cfg += "Group s" + std::to_string(i) + " s1000\n";
        Table t(cfg, {"m0", "m1", "m2", "m3", "m4"});
        EXPECT_EQ(AudioGetSoundCount(), AUDIO_NAME_POOL);
        EXPECT_EQ(AudioGetSampleCount(), AUDIO_MAX_SAMPLES);  // 5 music + 1019 effects
        EXPECT_GT(g_warnings, 0);
        EXPECT_EQ(AudioFindSound("s1021"), 1021);
        EXPECT_EQ(AudioFindSound("s1022"), -1);
        // s1018 has the 1024th sample: in the list, past the playable range
        EXPECT_EQ(AudioGetSound(1018)->flags & AUDIO_SAMPLE_MASK, 1023u);
        EXPECT_EQ(AudioGetSound(1019)->flags & AUDIO_SAMPLE_MASK, AUDIO_SAMPLE_MASK);
        u16 mask[AUDIO_MASK_WORDS] = {};
        AudioRequestSoundInMask(mask, 1018);
        AudioRequestSoundInMask(mask, 1019);
        // Neither request sets a bit: sample 1023 is beyond the 1020 playable ones, and s1019 has
        // no sample.
        for (u16 w : mask) EXPECT_EQ(w, 0);
        EXPECT_NE(AudioGetGroup(127), nullptr);
        EXPECT_EQ(AudioGetGroup(128), nullptr);
        // Groups 0 to 127 are headed by s0 to s127, so the line for s128 finds no free group and
        // its entry stays ungrouped.
        EXPECT_EQ(AudioGetSound(128)->group, -1);
    }
    {
        std::string cfg;
        for (int i = 0; i < 30; ++i) cfg += "Sample name s" + std::to_string(i) + " fname f\n";
        for (int i = 0; i < 30; ++i) {
            cfg += "Group s" + std::to_string(i);
            // Each group asks for 21 slots, the head plus twenty names. In the groups of s0 to s19
            // the head is also among the names and still takes both slots.
            for (int k = 0; k < 20; ++k) cfg += " s" + std::to_string(k);
            cfg += "\n";
        }
        Table t(cfg);
        EXPECT_EQ(AudioGetSampleCount(), 1);
        // 24 groups of 21 take 504 slots; the 25th keeps its head and 7 members
        EXPECT_EQ(AudioGetGroup(23)->count, 21);
        EXPECT_EQ(AudioGetGroup(24)->count, 8);
        EXPECT_EQ(AudioGetGroup(25), nullptr);
        EXPECT_GT(g_warnings, 0);
    }
}

TEST(AudioPlay, VolumeScalesDistancesAndFarSoundsAreNotStarted) {
    const char* cfg =
        "Sample name Boom fname sfx\\boom volume 8000\n"
        "Sample name Near fname sfx\\boom near 4 far 30\n"
        "Sample name Left fname sfx\\boom pan 0.5\n"
        "Sample name Off fname sfx\\boom disable\n";
    Table t(cfg);
    t.Wav("sfx/boom.wav", 1000);
    // One load serves the whole test, since the four entries share one file and so one sample.
    ASSERT_TRUE(t.Load(0));
    // The voice numbers passed in, 0 to 3, follow the order of the plays that start, so an extra
    // play in between would shift them.
    auto volumeOf = [](int voice) {
        s32 v = 0;
        DsBufferGetVolume(VxSound.voices[voice].buffer, &v);
        return v;
    };
    AudioPlay(0, nullptr, 2.0f, 1.0f);  // scales above 1 are cut to 1
    EXPECT_EQ(volumeOf(0), static_cast<s32>(VxSoundVolumeToAttenuation(8000)) - 600);
    AudioPlay(0, nullptr, 0.5f, 1.0f);
    EXPECT_EQ(volumeOf(1), static_cast<s32>(VxSoundVolumeToAttenuation(4000)) - 600);
    // The master volume takes the place of the 0.5 scale here: 8000 * 0.5 gives 4000 again. It is
    // put back to 1 so the later plays are not halved.
    AudioSetMasterVolume(0.5f);
    AudioPlayNameAt("boom", nullptr);
    EXPECT_EQ(volumeOf(2), static_cast<s32>(VxSoundVolumeToAttenuation(4000)) - 600);
    AudioSetMasterVolume(1.0f);
    AudioPlayByName("left", nullptr, 1.0f, 1.0f);  // pan right halves the left volume
    // 16383 * 0.5 is 8191.5, cut to 8191; the entry has no volume word and plays from the full
    // 16383.
    EXPECT_EQ(volumeOf(3), static_cast<s32>(VxSoundVolumeToAttenuation(8191)) - 600);
    AudioPlayByName("off", nullptr, 1.0f, 1.0f);
    AudioPlayByName("nothing", nullptr, 1.0f, 1.0f);
    // Four plays so far started a voice; the disabled entry and the unknown name added none.
    EXPECT_EQ(VxSound.voicesInUse, 4);
    // with near 4 and far 30 the layer's 2 and 15 become 4 and 30 for this play only
    f32 farAway[3] = {0, 0, 31};
    AudioPlayAt(1, farAway);
    EXPECT_EQ(VxSound.voicesInUse, 4);
    // At 20 the sound is past the layer's usual 15 but within the entry's own 30, so it starts
    // only if the entry's distances are applied.
    f32 inRange[3] = {0, 0, 20};
    AudioPlayAt(1, inRange);
    EXPECT_EQ(VxSound.voicesInUse, 5);
    f32 n, f;
    VxSoundGetDistances(&n, &f);
    EXPECT_EQ(n, 2.0f);
    EXPECT_EQ(f, 15.0f);
    // Entry 0 sets no distances, so the layer's 15 applies and 16 is too far, which also shows
    // that the previous play left nothing behind.
    f32 beyondDefault[3] = {0, 0, 16};
    AudioPlayAt(0, beyondDefault);
    EXPECT_EQ(VxSound.voicesInUse, 5);
}

}  // namespace
