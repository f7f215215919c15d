/*
 * Exercises the particle file reader and writer end to end: each test builds file bytes in memory,
 * puts them in a temporary data folder, loads them and then inspects the global type, placement,
 * list and emitter tables. Those tables are shared state, so a test that loads more than once
 * usually resets them in between, and copies out whatever it still needs first. Types are numbered
 * from 1 and an empty type table has a count of 1, which explains many of the expected numbers. A
 * general list loads into slot 0 and a level list into slot 2. Round trips go through the writer
 * and back, and the last tests cover the save commands, their messages and their file names.
 */
#include "gameapi/particle/parfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "gameapi/particle/particle_testkit.h"
#include "gameapi/particle/partype.h"
#include "gameapi/particle/parwriter.h"
#include "gameapi/particle/vxparticleemit.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vx3d/vxscene.h"

#include <cstddef>

namespace {

namespace fs = std::filesystem;
using particletest::PtlWriter;
using particletest::SamplePlacement;
using particletest::SampleType;

// Gives each test its own data folder and freshly reset particle tables. The folder name joins the
// process id and the test name, so tests running in parallel processes do not overwrite each
// other's files.
class ParFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The empty sink swallows reports, since several tests load files that are meant to be
        // refused.
        VxReportSetSink([](VxReportKind, const char*) {});
        dir_ = fs::temp_directory_path() / ("parfile_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "misc");
        VxFileInit();
        VxPakSetCurrent(nullptr);
        // The data path ends in a slash, and the names given to the loader, such as "a.ptl" or
        // "misc\\general.ptl", are relative to it.
        VxFileSetDataPath((dir_.string() + "/").c_str());
        particletest::ResetTables();
    }
    // The sink and the data path are process-wide, so both are put back before the folder goes;
    // otherwise a later test would inherit a path to a deleted folder.
    void TearDown() override {
        VxReportSetSink(nullptr);
        VxFileSetDataPath("");
        fs::remove_all(dir_);
    }
    // Writes the bytes directly to disk, not through the engine's file layer, so the path cache is
    // flushed for the next lookup to see the new file.
    void Put(const char* name, const particletest::Bytes& bytes) {
        testsupport::WriteFileBytes((dir_ / name).string(), bytes);
        OsPathCacheFlush();
    }
    bool Exists(const char* name) {
        OsPathCacheFlush();
        return VxFileExists(name) != 0;
    }
    // A file of one version with the given types and, for a level file,
    // placements.
    particletest::Bytes File(s32 version, const std::vector<VxParticleType>& types, s16 ppsRaw,
                             const std::vector<ParInstance>* placements = nullptr) {
        // The layout is the version, the type count, the type records, and for a placed list the
        // placement count and its records. Passing no placements leaves out their count too, so
        // such a file ends after the last type.
        PtlWriter w(version);
        w.I32((s32)types.size());
        // The rate is passed apart from the type because its unit depends on the version; every
        // type in the file gets the same ppsRaw, whatever its own particlesPerSecond says.
        for (const VxParticleType& t : types) w.Type(t, ppsRaw, {"sfx_fire", "SFX_SPLASH"});
        if (placements) {
            w.I32((s32)placements->size());
            for (const ParInstance& p : *placements) w.Placement(p);
        }
        return w.bytes;
    }
    fs::path dir_;
};

// Every field but the runtime ones survives a save and a load of version 37.
TEST_F(ParFileTest, Version37RoundTripKeepsEveryField) {
    std::vector<VxParticleType> types = {SampleType("Smoke", 1), SampleType("Sparks", 2)};
    // Blend mode and draw flag are set as a pair: the loader forces the glass stage on a glass
    // type, so any other flag would not survive the round trip.
    types[1].blendMode = VX_PARTICLE_BLEND_GLASS;
    types[1].drawFlag = VX_PARTICLE_DRAW_GLASS;
    // The spellings differ in case from the type names on purpose. The first two must still find
    // their types, and the third has none and becomes the orphan.
    std::vector<ParInstance> placements = {SamplePlacement("smoke", 1.0f), SamplePlacement("SPARKS", 2.0f),
                                           SamplePlacement("Missing", 3.0f)};
    Put("a.ptl", File(37, types, types[0].particlesPerSecond, &placements));
    ASSERT_EQ(ParFileLoad("a.ptl", PAR_LIST_LEVEL, nullptr), 2);
    EXPECT_EQ(ParOrphanCount, 1);
    EXPECT_EQ(ParPlacementCount, 3);
    // What is written loads back the same, and writes the same bytes again.
    VxParticleType loaded[2] = {*VxParticleTypeGet(1), *VxParticleTypeGet(2)};
    ParInstance placed[3] = {ParInstances[0], ParInstances[1], ParInstances[2]};
    ASSERT_EQ(ParFileWrite("b.ptl", PAR_LIST_LEVEL), 1);
    particletest::ResetTables();
    ASSERT_EQ(ParFileLoad("b.ptl", PAR_LIST_LEVEL, nullptr), 2);
    EXPECT_EQ(0, std::memcmp(VxParticleTypeGet(1), &loaded[0], sizeof loaded[0]));
    EXPECT_EQ(0, std::memcmp(VxParticleTypeGet(2), &loaded[1], sizeof loaded[1]));
    for (int i = 0; i < 3; ++i) {
        ParInstance a = ParInstances[i], b = placed[i];
        EXPECT_EQ(VxStrICmp(a.typeName, b.typeName), 0) << i;
        // The names were compared without case above and may differ in spelling after the write,
        // so they are blanked before the byte compare of the other fields.
        std::memset(a.typeName, 0, 16);
        std::memset(b.typeName, 0, 16);
        EXPECT_EQ(0, std::memcmp(&a.position, &b.position, offsetof(ParInstance, listSlot) + 2)) << i;
    }
    // The second written file is compared with the third, not with the handmade one: the writer
    // respells placement names, so "smoke" in a.ptl is already "Smoke" in b.ptl.
    ASSERT_EQ(ParFileWrite("c.ptl", PAR_LIST_LEVEL), 1);
    OsPathCacheFlush();
    char host[OS_PATH_MAX];
    ASSERT_EQ(OsPathResolve((dir_ / "b.ptl").c_str(), host, sizeof host), 1);
    const particletest::Bytes second = testsupport::ReadFileBytes(host);
    ASSERT_EQ(OsPathResolve((dir_ / "c.ptl").c_str(), host, sizeof host), 1);
    EXPECT_EQ(second, testsupport::ReadFileBytes(host));
    // Placements are written with their type's own spelling.
    const size_t placementsAt = second.size() - 3 * PAR_FILE_PLACEMENT_SIZE;
    EXPECT_STREQ(reinterpret_cast<const char*>(second.data() + placementsAt + 26), "Smoke");
    EXPECT_STREQ(reinterpret_cast<const char*>(second.data() + placementsAt + 72 + 26), "Sparks");
    EXPECT_STREQ(reinterpret_cast<const char*>(second.data() + placementsAt + 144 + 26), "Missing");
    // The record as loaded, field for field.
    const VxParticleType* t = VxParticleTypeGet(1);
    ASSERT_NE(t, nullptr);
    // The expected record is the sample plus what the loader fills in itself: the list kind and
    // slot, the sound indices looked up by name, and the particle count. The compare covers the
    // whole struct, so a new field that is set at load time has to be added here as well.
    VxParticleType want = types[0];
    want.listKind = PAR_LIST_LEVEL;
    want.listSlot = 2;
    want.sounds[0].index = 0;  // "sfx_fire" by name, without regard to case
    want.sounds[1].index = 2;
    want.particleCount = ParTypeCountOf(&want);
    EXPECT_EQ(0, std::memcmp(t, &want, sizeof want));
    EXPECT_EQ(ParInstances[0].typeIndex, 1);
    EXPECT_EQ(ParInstances[1].typeIndex, 2);
    EXPECT_EQ(ParInstances[2].typeIndex, -1);
    // Loading does not start anything; a placement stays pending until ParListStartPending is
    // called for its list.
    EXPECT_EQ(ParInstances[0].handle, PAR_HANDLE_PENDING);
    EXPECT_EQ(ParInstances[0].basePriority, 45000);
    EXPECT_EQ(ParInstances[0].detailMask, 5);
}

// Versions 5 to 37 load, with each field either read or at its default;
// 4 and 38 are refused and leave the slot free.
TEST_F(ParFileTest, EveryAcceptedVersionLoadsAndOthersAreRefused) {
    // The loop goes one version beyond each end of the accepted range, so a new file version means
    // moving the upper bound and the refusal check together.
    for (s32 v = 4; v <= 38; ++v) {
        particletest::ResetTables();
        VxParticleType t = SampleType("T", 3);
        // Before version 28 the stored rate is per frame, so 2 is written and 120 expected, at 60
        // frames a second. Later versions store the rate per second and it comes back unchanged.
        Put("v.ptl", File(v, {t}, v < 28 ? (s16)2 : t.particlesPerSecond));
        const s32 slot = ParFileLoad("v.ptl", PAR_LIST_GENERAL, nullptr);
        if (v == 4 || v == 38) {
            EXPECT_EQ(slot, -1) << v;
            EXPECT_EQ(VxParticleSets[0].used, 0u) << v;
            EXPECT_EQ(VxParticleTypeCount, 1) << v;
            continue;
        }
        ASSERT_EQ(slot, 0) << v;
        const VxParticleType* r = VxParticleTypeGet(1);
        ASSERT_NE(r, nullptr) << v;
        EXPECT_STREQ(r->name, "T");
        EXPECT_EQ(r->particlesPerSecond, v < 28 ? 120 : t.particlesPerSecond) << v;
        EXPECT_NEAR(r->onTime, 1.5f, 0.01f) << v;
        // In these checks the first value is the sample's, expected from the version that began to
        // store the field, and the second is the default for older files. Cut-off radius, for
        // example, is 25 in version 5 and the sample's from version 6.
        EXPECT_EQ(r->disableInCutScenes, v >= 35 ? 1 : 0) << v;
        EXPECT_EQ(r->cutOffRadius, v >= 6 ? t.cutOffRadius : 25.0f) << v;
        EXPECT_EQ(r->drawCutOffRadius, v >= 10 ? 30.0f : 0.0f) << v;
        EXPECT_EQ(r->cameraCutOffRadius, v >= 24 ? 1.5f : 0.5f) << v;
        EXPECT_EQ(r->start.z, 3.0f) << v;
        EXPECT_EQ(r->velocity.z, v >= 29 ? 4.0f : 0.0f) << v;
        EXPECT_EQ(r->colour[1].red, 50) << v;
        EXPECT_EQ(r->colour[1].alpha, v >= 33 ? 80 : 0) << v;
        EXPECT_EQ(r->distortion[1], v >= 21 ? 0.5f : 0.125f) << v;
        EXPECT_EQ(r->drawFlag, v >= 17 ? VX_PARTICLE_DRAW_SUPER_EARLY : 0) << v;
        EXPECT_EQ(r->damageFlags, v >= 31 ? 1 : 3) << v;
        EXPECT_EQ(r->repeatBox.y, v >= 32 ? 3.0f : 1.0f) << v;
        EXPECT_EQ(r->maxThinning, v >= 36 ? 6.0f : 4.0f) << v;
        EXPECT_EQ(r->torusLife, v >= 30 ? 3.0f : 0.0f) << v;
        // Version 10 and older have no sound, shown as -1. From version 11 the second sound,
        // "SFX_SPLASH", resolves to index 2.
        EXPECT_EQ(r->sounds[1].index, v >= 23 ? 2 : v >= 11 ? 2 : -1) << v;
        EXPECT_EQ(r->ghosts, v >= 16 ? 2 : 0) << v;
        EXPECT_EQ(r->starPoints, v >= 25 ? 7 : 5) << v;
        EXPECT_EQ(r->rampTime, v >= 26 ? 0.75f : 0.0f) << v;
        EXPECT_EQ(r->listKind, PAR_LIST_GENERAL);
    }
}

// Old files count particles a frame: -3 is one every third frame.
TEST_F(ParFileTest, ParticlesPerFrameBecomeParticlesPerSecond) {
    // A positive value n becomes n * 60 and a negative one 60 / n without its sign, rounded down:
    // -7 gives 8, not 8.57. 600 would give 36000, which does not fit an s16, so it stops at 32767.
    // Zero stays zero.
    const struct { s16 stored; s16 perSecond; } cases[] = {{-3, 20}, {2, 120}, {0, 0}, {-7, 8}, {600, 32767}};
    for (const auto& c : cases) {
        particletest::ResetTables();
        Put("v10.ptl", File(10, {SampleType("A", 0)}, c.stored));
        ASSERT_EQ(ParFileLoad("v10.ptl", PAR_LIST_GENERAL, nullptr), 0);
        EXPECT_EQ(VxParticleTypeGet(1)->particlesPerSecond, c.perSecond) << c.stored;
    }
    // A rate whose interval is longer than the on time stretches it.
    particletest::ResetTables();
    VxParticleType t = SampleType("B", 0);
    t.onTime = 0.1f;
    Put("b.ptl", File(37, {t}, 4));
    ASSERT_EQ(ParFileLoad("b.ptl", PAR_LIST_GENERAL, nullptr), 0);
    // At 4 particles a second the interval is 1 / 4 = 0.25 seconds. An on time of 0.1 would end
    // before the interval is over, so it is raised to 0.25.
    EXPECT_FLOAT_EQ(VxParticleTypeGet(1)->onTime, 0.25f);
}

// Before version 27 a placement's priority comes from its type's blend mode.
TEST_F(ParFileTest, Version26PrioritiesFollowTheBlendMode) {
    // The last mode, 5, is none of the four named here; it shows which priority any other value
    // falls back to.
    const u8 modes[] = {VX_PARTICLE_BLEND_ADDATIVE, VX_PARTICLE_BLEND_MODULATIVE, VX_PARTICLE_BLEND_SUBTRACTIVE,
                        VX_PARTICLE_BLEND_GLASS, 5};
    std::vector<VxParticleType> types;
    std::vector<ParInstance> placements;
    for (int i = 0; i < 5; ++i) {
        char name[8] = {'M', (char)('0' + i), 0};
        types.push_back(SampleType(name, i));
        types.back().blendMode = modes[i];
        placements.push_back(SamplePlacement(name, (f32)i));
    }
    // A placement without a type has no blend mode to take a priority from, so it tests the
    // default.
    placements.push_back(SamplePlacement("nobody", 9.0f));
    Put("v26.ptl", File(26, types, 1, &placements));
    ASSERT_EQ(ParFileLoad("v26.ptl", PAR_LIST_LEVEL, nullptr), 2);
    // In the order of modes: additive 30000, modulative 50000, subtractive 40000, glass 20000.
    // Mode 5 and the orphan both get 30000, the same as additive.
    const u16 want[] = {30000, 50000, 40000, 20000, 30000, 30000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ParInstances[i].basePriority, want[i]) << i;
        EXPECT_EQ(ParInstances[i].dynamicPriority, 0) << i;
        // Files this old give every detail level bit, 7, where the version 37 sample placement
        // loads with 5.
        EXPECT_EQ(ParInstances[i].detailMask, 7) << i;
    }
    EXPECT_EQ(ParOrphanCount, 1);
    // The glass type draws in the glass stage whatever the file said.
    EXPECT_EQ(VxParticleTypeGet(4)->drawFlag, VX_PARTICLE_DRAW_GLASS);
}

// What a damaged file may hold is mended or refused, never followed.
TEST_F(ParFileTest, HostileFieldsAreMendedOrRefused) {
    VxParticleType t = SampleType("0123456789ABCDEFXYZ", 1);
    // Fills all 16 bytes of the name, so the loader has to end the string itself. It gives up the
    // last character for that, and 15 remain.
    std::memcpy(t.name, "0123456789ABCDEF", 16);  // no terminator in the field
    t.sortType = 200;
    t.generatorCode = 7;
    t.sphereCount = 255;
    t.ghosts = 30000;
    t.starPoints = -4;
    Put("h.ptl", File(37, {t}, 10));
    ASSERT_EQ(ParFileLoad("h.ptl", PAR_LIST_GENERAL, nullptr), 0);
    const VxParticleType* r = VxParticleTypeGet(1);
    EXPECT_STREQ(r->name, "0123456789ABCDE");
    // Codes that select a behaviour go back to their default when out of range, since the nearest
    // valid code would mean nothing: sort type 200 becomes normal and generator 7 becomes 0.
    EXPECT_EQ(r->sortType, VX_PARTICLE_SORT_NORMAL);
    EXPECT_EQ(r->generatorCode, 0);
    // Counts are clamped to the nearest bound instead: 255 spheres to 8, 30000 ghosts to 10, and
    // -4 star points to 0.
    EXPECT_EQ(r->sphereCount, 8);
    EXPECT_EQ(r->ghosts, 10);
    EXPECT_EQ(r->starPoints, 0);

    // Five attached sounds: refused, and nothing of the file stays.
    particletest::ResetTables();
    PtlWriter w(37);
    w.I32(2);
    w.Type(SampleType("Good", 0), 10);
    // Marks where the second record begins, so that a cut at second + 100 falls inside it, after
    // the first type has been read whole.
    const size_t second = w.bytes.size();
    w.Type(SampleType("Bad", 0), 10);
    // These records are written without sounds, and the sound count then lies 24 bytes before the
    // record's end. A change to the fields after it moves this offset.
    const size_t soundCountAt = w.bytes.size() - 24;
    s32 five = 5;
    std::memcpy(&w.bytes[soundCountAt], &five, 4);
    Put("s.ptl", w.bytes);
    EXPECT_EQ(ParFileLoad("s.ptl", PAR_LIST_GENERAL, nullptr), -1);
    // The good type was read before the bad one failed, so the loader must take it out again as
    // well as free the slot. A count of 1 is the empty table.
    EXPECT_EQ(VxParticleTypeCount, 1);
    EXPECT_EQ(VxParticleTypeGet(1), nullptr);
    EXPECT_EQ(VxParticleSets[0].used, 0u);

    // Cut short inside the second record, or a count past the file's end.
    for (size_t size : {second + 100, w.bytes.size() - 1}) {
        particletest::Bytes cut(w.bytes.begin(), w.bytes.begin() + (long)size);
        Put("c.ptl", cut);
        EXPECT_EQ(ParFileLoad("c.ptl", PAR_LIST_GENERAL, nullptr), -1);
        EXPECT_EQ(VxParticleTypeCount, 1);
    }
    particletest::Bytes huge = File(37, {SampleType("One", 0)}, 10);
    // Bytes 4 to 7 are the type count, low byte first, so this claims 2147483647 types where one
    // record follows.
    huge[4] = 0xff, huge[5] = 0xff, huge[6] = 0xff, huge[7] = 0x7f;
    Put("n.ptl", huge);
    EXPECT_EQ(ParFileLoad("n.ptl", PAR_LIST_GENERAL, nullptr), -1);
    EXPECT_EQ(VxParticleTypeCount, 1);
}

// More types than the table holds are read past; placements stop at 512.
TEST_F(ParFileTest, TablesFillUpWithoutOverflow) {
    // Equal names do not merge; each record takes an entry of its own, which is what fills the
    // table.
    std::vector<VxParticleType> types(VX_PARTICLE_MAX_TYPES + 5, SampleType("Many", 0));
    std::vector<ParInstance> placements(PAR_MAX_PLACEMENTS + 3, SamplePlacement("Many", 0.0f));
    Put("m.ptl", File(37, types, 10, &placements));
    ASSERT_EQ(ParFileLoad("m.ptl", PAR_LIST_LEVEL, nullptr), 2);
    // The count starts at 1, so one type fewer than VX_PARTICLE_MAX_TYPES is kept and six are
    // skipped. The skipped records must still be consumed in full, or the placements after them
    // would be read from the wrong offset.
    EXPECT_EQ(VxParticleTypeCount, VX_PARTICLE_MAX_TYPES);
    EXPECT_EQ(ParPlacementCount, PAR_MAX_PLACEMENTS);
    EXPECT_EQ(VxParticleTypeFreeSlot(), -1);
}

// The general list stays across levels; each level's list comes and goes in
// the first level slot, its placements started and stopped with it.
TEST_F(ParFileTest, SlotLifeCycleOverTwoLevelLoads) {
    // Fire and Rain become types 1 and 2 and stay there through both levels.
    Put("misc/general.ptl", File(37, {SampleType("Fire", 0), SampleType("Rain", 1)}, 10));
    ASSERT_EQ(ParFileLoad("misc\\general.ptl", PAR_LIST_GENERAL, nullptr), 0);
    for (int level = 0; level < 2; ++level) {
        const std::string name = "level" + std::to_string(level) + ".ptl";
        // One placement uses a type of the general list, one a type of the level's own list, and
        // one has no type anywhere.
        std::vector<ParInstance> placements = {SamplePlacement("Fire", 1.0f), SamplePlacement("Local", 2.0f),
                                               SamplePlacement("Gone", 3.0f)};
        Put(name.c_str(), File(37, {SampleType("Local", 2)}, 10, &placements));
        // Static because the list keeps the pointer, as the check of zoneSet shows, so the scene
        // has to outlive the load call.
        static VxScene zones{};  // a scene without zones: placements in none
        const s32 slot = ParFileLoad(name.c_str(), PAR_LIST_LEVEL, &zones);
        ASSERT_EQ(slot, 2) << level;
        EXPECT_EQ(VxParticleSets[2].zoneSet, &zones);
        EXPECT_EQ(ParPlacementCount, 3);
        ParListStartPending(slot);
        EXPECT_EQ(VxParticleSets[2].active, 1u);
        int running = 0;
        for (const ParInstance& p : ParInstances) running += ParPlacementRunning(&p);
        EXPECT_EQ(running, 2) << level;  // the orphan stays pending
        const s32 local = VxParticleTypeLookup("local", 2, -1);
        // Types 1 and 2 belong to the general list, so the level's own type must come after them.
        // The lookup ignores case.
        ASSERT_GT(local, 2);
        for (const ParInstance& p : ParInstances) {
            if (!ParPlacementRunning(&p)) continue;
            const VxParticleEmitter* e = VxParticleEmitterGet(p.handle);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->visible, 1);
            // 0xffff means no zone, the expected result for a scene that has none.
            EXPECT_EQ(e->zone, 0xffff);
            EXPECT_EQ(e->detailMask, 5);
            EXPECT_EQ(e->switchId, 12);
            EXPECT_EQ(e->basePriority, VxParticlePriorityOfBlend(VX_PARTICLE_BLEND_SUBTRACTIVE));
        }
        // Level exit.
        ParListRelease(slot);
        for (const ParInstance& p : ParInstances) EXPECT_FALSE(ParPlacementRunning(&p));
        ParListDiscard(slot);
        EXPECT_EQ(VxParticleSets[2].used, 0u);
        EXPECT_EQ(ParPlacementCount, 0);
        EXPECT_EQ(VxParticleTypeGet(local), nullptr);
        // Back to the two general types plus the starting 1, so the second pass begins from the
        // same state as the first.
        EXPECT_EQ(VxParticleTypeCount, 3);
        for (const VxParticleEmitter& e : VxParticleEmitters) EXPECT_EQ(e.type, 0);
    }
    // The general list is still found under its old index after two levels have come and gone.
    EXPECT_EQ(VxParticleTypeLookup("RAIN", 2, -1), 2);
}

// The save keeps a copy of the old file; the first save of a file has none
// to keep. The general list has no placements; the level list all of them.
TEST_F(ParFileTest, SaveListKeepsABackupAndReports) {
    VxParticleSetDataPaths("misc", "general", nullptr, "lvl", "Level", nullptr);
    fs::create_directories(dir_ / "lvl");
    Put("lvl/seed.ptl", File(37, {SampleType("Fire", 0)}, 10));
    // The general list is loaded from another file, so misc\general.ptl does not exist yet and the
    // first save has nothing to back up.
    ASSERT_EQ(ParFileLoad("lvl\\seed.ptl", PAR_LIST_GENERAL, nullptr), 0);
    const char* message = nullptr;
    // A failed backup only changes the message; the save itself still counts as a success and
    // returns 1.
    EXPECT_EQ(ParFileSaveList(PAR_LIST_GENERAL, &message), 1);
    EXPECT_STREQ(message, "Saved OK - Backup Failed");
    EXPECT_TRUE(Exists("misc\\general.ptl"));
    EXPECT_EQ(ParFileSaveList(PAR_LIST_GENERAL, &message), 1);
    EXPECT_STREQ(message, "Saved OK");
    EXPECT_TRUE(Exists("misc\\general.ptl.bak"));
    // The clipboard list cannot be saved to a file, so the command returns 0.
    EXPECT_EQ(ParFileSaveList(PAR_LIST_CLIPBOARD, &message), 0);
    EXPECT_STREQ(message, "File Save Error");

    // A level save writes every used placement, whichever list its type is in.
    ParInstances[7] = SamplePlacement("Fire", 4.0f);
    ParInstances[7].typeIndex = 1;
    ParInstances[9] = SamplePlacement("Nothing", 5.0f);
    ParPlacementCount = 2;
    EXPECT_EQ(ParFileSaveList(PAR_LIST_LEVEL, &message), 1);
    OsPathCacheFlush();
    char host[OS_PATH_MAX];
    ASSERT_EQ(OsPathResolve((dir_ / "lvl/level.ptl").c_str(), host, sizeof host), 1);
    const particletest::Bytes level = testsupport::ReadFileBytes(host);
    // Version, type count and placement count take 4 bytes each, so the file is 12 + 2 * 72 = 156
    // bytes. Fire is not written here because it belongs to the general list.
    ASSERT_EQ(level.size(), 12u + 2 * PAR_FILE_PLACEMENT_SIZE);
    EXPECT_EQ(level[4], 0);  // no level types
    EXPECT_EQ(level[8], 2);
    ASSERT_EQ(OsPathResolve((dir_ / "misc/general.ptl").c_str(), host, sizeof host), 1);
    const particletest::Bytes general = testsupport::ReadFileBytes(host);
    // Only the version and the type count come first, as a general file has no placement count: 8
    // + 989 + 2 * 24 = 1045 bytes.
    EXPECT_EQ(general.size(), 8u + PAR_FILE_TYPE_SIZE + 2 * PAR_FILE_SOUND_SIZE);

    // Loading everything again finds all three files' lists.
    EXPECT_EQ(ParFileLoadAll(&message), 1);
    EXPECT_STREQ(message, "Loaded OK");
    EXPECT_EQ(VxParticleSets[0].used, 1u);
    EXPECT_EQ(VxParticleSets[2].used, 1u);
    EXPECT_EQ(ParPlacementCount, 2);
}

// Placements follow the types in lists of kind 1 and 2 only; the general
// list's file ends after its types. The character list is named from the
// character folder and name when they are given.
TEST_F(ParFileTest, ListsOfKindOneAndTwoCarryPlacements) {
    const std::vector<ParInstance> placements = {SamplePlacement("Smoke", 1.0f), SamplePlacement("Smoke", 2.0f)};
    for (u8 kind : {PAR_LIST_LEVEL, PAR_LIST_SECOND_PLACED}) {
        SCOPED_TRACE(kind);
        particletest::ResetTables();
        Put("p.ptl", File(37, {SampleType("Smoke", 1)}, 10, &placements));
        const s32 slot = ParFileLoad("p.ptl", kind, nullptr);
        // Only the first level slot or a later one is required, since the two kinds need not share
        // a slot.
        ASSERT_GE(slot, PAR_SLOT_FIRST_LEVEL);
        EXPECT_EQ(ParPlacementCount, 2);
        EXPECT_EQ(ParInstances[1].typeIndex, 1);
        ASSERT_EQ(ParFileWrite("q.ptl", kind), 1);
        particletest::ResetTables();
        ASSERT_GE(ParFileLoad("q.ptl", kind, nullptr), PAR_SLOT_FIRST_LEVEL);
        EXPECT_EQ(ParPlacementCount, 2);
    }
    particletest::ResetTables();
    // The same bytes with placements, loaded as a general list: the load succeeds and what follows
    // the types is ignored.
    Put("g.ptl", File(37, {SampleType("Smoke", 1)}, 10, &placements));
    EXPECT_EQ(ParFileLoad("g.ptl", PAR_LIST_GENERAL, nullptr), 0);
    EXPECT_EQ(ParPlacementCount, 0);

    VxParticleSetDataPaths("misc", "general", "chars", "lvl", "Level", "robots");
    fs::create_directories(dir_ / "chars");
    const char* message = nullptr;
    // No character types are loaded at this point; an empty list is still written as a file.
    EXPECT_EQ(ParFileSaveList(PAR_LIST_CHAR, &message), 1);
    EXPECT_TRUE(Exists("chars\\robots.ptl"));
    // With null for the character folder and name, the list falls back to char.ptl in the general
    // folder.
    VxParticleSetDataPaths("misc", "general", nullptr, "lvl", "Level", nullptr);
    EXPECT_EQ(ParFileSaveList(PAR_LIST_CHAR, &message), 1);
    EXPECT_TRUE(Exists("misc\\char.ptl"));
}

// A write that cannot happen reports it and leaves the old file.
TEST_F(ParFileTest, WriteFailureIsReported) {
    // The writer does not create a missing folder; it returns 0, while the loader answers a
    // missing file with -1.
    EXPECT_EQ(ParFileWrite("no_such_folder\\x.ptl", PAR_LIST_GENERAL), 0);
    EXPECT_EQ(ParFileLoad("no_such_folder\\x.ptl", PAR_LIST_GENERAL, nullptr), -1);
}

}  // namespace
