#include "game/shell/advert.h"

#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <string>
#include <vector>

#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "testsupport/ddswriter.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

using testsupport::DdsImage;
using testsupport::DdsOptions;

// A level's scene objects and placed objects as the world objects would give them.
struct FakeModel {
    s32 modelIndex;
    s8 variants;
    const char* name;
    std::vector<VxMaterial*> materials;
    u8 flags;
};
std::vector<FakeModel> g_models;
VuMtx g_placed[4];
VxMaterial* const* g_remapTable = nullptr;
int g_remapCalls = 0;

FakeModel* ModelOf(u16 object) { return object < g_models.size() ? &g_models[object] : nullptr; }

const AdvertHooks kWorld = {
    [](u16 o, s32* index, s8* variants) {
        FakeModel* m = ModelOf(o);
        if (!m) return 0;
        *index = m->modelIndex;
        *variants = m->variants;
        return 1;
    },
    [](u16 o) -> const char* { return ModelOf(o) ? ModelOf(o)->name : nullptr; },
    [](u16 o) -> s32 { return ModelOf(o) ? (s32)ModelOf(o)->materials.size() : 0; },
    [](u16 o, s32 i) -> VxMaterial* { return ModelOf(o)->materials[(size_t)i]; },
    [](u16 o) -> u8* { return ModelOf(o) ? &ModelOf(o)->flags : nullptr; },
    [](u16 p) -> const VuMtx* { return p < 4 ? &g_placed[p] : nullptr; },
    [](VxMaterial* const* table) {
        g_remapTable = table;
        ++g_remapCalls;
    },
    [](u32* w, u32* h) {
        *w = 640;
        *h = 480;
    },
};

// A square surface two units wide, facing the camera at the origin when its
// object stands on the view axis.
const VxVec kCorners[3] = {{-1.0f, 1.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}};
const AdvertCorners kSurface = {3, sizeof(VxVec), kCorners};

class AdvertTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxSineTableInit();
        VxRndrViewportReset();
        g_levelState.~LevelState();
        new (&g_levelState) LevelState();
        texArena_.cursor = texArena_.Base();
        VxTexInit(&texArena_.cursor, 64, texArena_.End());
        materialArena_.cursor = materialArena_.Base() + 4;
        VxMaterialSetClass(0);
        VxMaterialSystemInit(&materialArena_.cursor, 64, materialArena_.End());
        AdClientReset();
        AdvertReset();
        AdvertSetHooks(&kWorld);
        g_models.clear();
        g_remapTable = nullptr;
        g_remapCalls = 0;
        for (int i = 0; i < 4; ++i) {
            g_placed[i] = VxMtxIdentity;
            g_placed[i].m[14] = 10.0f;  // ten units ahead
        }
        Look(false);
        g_levelState.gameFlags |= ADVERT_FLAG_NEXTGEN;
    }
    void TearDown() override {
        g_levelState.gameFlags &= ~ADVERT_FLAG_NEXTGEN;
        AdvertReset();
        AdvertSetHooks(nullptr);
        AdClientReset();
        for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
            VxTexture* r = VxTexGetRecord(id);
            if (r && r->refs >= 0) VxTexDestroyDevice(r);
        }
        VxTexShutdown();
        VxMaterialSystemShutdown();
        for (VxMaterial* m : owned_) delete m;
        VxDeviceTest::TearDown();
    }
    // The camera at the origin, looking along +z (or turned away).
    void Look(bool away) {
        VxCamera c;
        VxCameraSetDefaults(&c);
        if (away) VxMtxSetRotateY(&c.matrix, (VxAngle)0x8000);
        VxCameraSet(&c);
    }
    VxMaterial* Material(u8 remap) {
        VxMaterial* m = new VxMaterial{};
        m->remap = remap;
        m->texture = 7;
        owned_.push_back(m);
        return m;
    }
    u16 AddModel(s32 index, s8 variants, const char* name, std::vector<u8> remaps) {
        FakeModel m{index, variants, name, {}, ADVERT_OBJECT_DRAWN};
        for (u8 r : remaps) m.materials.push_back(Material(r));
        g_models.push_back(m);
        return (u16)(g_models.size() - 1);
    }
    // Frames of 1/64 s for a stretch of time.
    void Run(f32 seconds, bool paused = false) {
        for (int i = 0; i < (int)(seconds * 64.0f); ++i) AdvertFrame(1.0f / 64.0f, paused);
    }
    static AdClientStatus Status() {
        AdClientStatus s;
        AdClientGetStatus(&s);
        return s;
    }
    static std::vector<u8> Picture(u32 side) {
        DdsOptions o;
        o.width = o.height = side;
        o.argb = 0xFF3060C0u;
        return DdsImage(o);
    }

    VxLowArena texArena_{64 * 1024};
    VxLowArena materialArena_{64 * 628 + 64};
    std::vector<VxMaterial*> owned_;
};

TEST_F(AdvertTest, WithoutTheAdvertFlagNothingStarts) {
    g_levelState.gameFlags &= ~ADVERT_FLAG_NEXTGEN;
    EXPECT_EQ(AdvertEnterZone("city"), 0);
    u16 board = AddModel(1, 1, "billboard", {205});
    EXPECT_EQ(AdvertObjectCreate(0, board, 0, &kSurface), 0);
    EXPECT_EQ(Status().initialised, 0);
    EXPECT_EQ(Status().socketsStarted, 1);  // the socket layer starts all the same
    // Setting the flag later does not start the client: only the first zone does.
    AdvertExitZone("city");
    g_levelState.gameFlags |= ADVERT_FLAG_NEXTGEN;
    EXPECT_EQ(AdvertEnterZone("qatar"), 0);
    EXPECT_EQ(Status().initialised, 0);
}

TEST_F(AdvertTest, TheFirstZoneStartsTheClientWithTheTitleAndKey) {
    std::string key;
    for (int i = 0; i < 144; ++i) key += "a5";
    ASSERT_EQ(AdvertSetPublicKeyText(key.c_str()), 1);
    EXPECT_EQ(AdvertEnterZone("city"), 1);
    AdClientStatus s = Status();
    EXPECT_EQ(s.initialised, 1);
    EXPECT_STREQ(s.titleId, "mrwk_korvane_pc_na");
    EXPECT_STREQ(s.version, "0.1");
    EXPECT_EQ(s.timeoutMs, 60000u);
    EXPECT_EQ(s.publicKey[0], 0xA5);
    EXPECT_EQ(s.publicKey[143], 0xA5);
    EXPECT_STREQ(s.zone, "city");
    AdvertExitZone("city");
    EXPECT_STREQ(Status().zone, "");
    // A malformed key setting gives no key.
    EXPECT_EQ(AdvertSetPublicKeyText("12zz"), 0);
    EXPECT_EQ(g_advertPublicKey[0], 0);
    EXPECT_EQ(Reported("public key"), 1);
}

TEST_F(AdvertTest, TheFirstRemappedMaterialDecides) {
    AdvertEnterZone("city");
    struct Case {
        std::vector<u8> remaps;
        bool object;
    } cases[] = {
        {{0, 0, 205}, true},
        {{3, 205}, false},
        {{205, 3}, true},  // the scan stops at the advert material
        {{0, 12}, false},
    };
    s32 made = 0;
    for (const Case& c : cases) {
        u16 o = AddModel((s32)g_models.size() + 1, 1, "board", c.remaps);
        EXPECT_NE(AdvertObjectCreate(0, o, 0, &kSurface), 0);
        made += c.object ? 1 : 0;
        EXPECT_EQ(g_advert.objectCount, made) << (int)c.remaps[0];
    }
    // The entry's material copies the advert material, remap id included.
    ASSERT_EQ(g_advert.materialCount, 2);
    EXPECT_EQ(g_advert.materials[0].material->remap, 205);
    EXPECT_EQ(g_advert.materials[0].material->texture, 7);
    EXPECT_NE(g_advert.materials[0].material, g_models[0].materials[2]);
}

TEST_F(AdvertTest, PlacementsOfOneModelShareTheirVariantsEntry) {
    AdvertEnterZone("city");
    u16 board = AddModel(4, 3, "billboard", {205});
    EXPECT_EQ(AdvertObjectCreate(0, board, 4, &kSurface), 1);
    EXPECT_EQ(AdvertObjectCreate(1, board, 7, &kSurface), 2);
    EXPECT_EQ(g_advert.materialCount, 1);
    EXPECT_EQ(g_advert.materials[0].key, (4u << 16) + 1);
    EXPECT_STREQ(g_advert.objects[0]->Name(), "billboard2");
    EXPECT_STREQ(g_advert.objects[1]->Name(), "billboard2");
    EXPECT_EQ(g_models[board].flags, ADVERT_OBJECT_DRAWN | (1 << ADVERT_MARK_SHIFT));
    // One variant only: the name alone.
    u16 single = AddModel(5, 1, "poster", {210});
    AdvertObjectCreate(2, single, 9, &kSurface);
    EXPECT_STREQ(g_advert.objects[2]->Name(), "poster");
}

TEST_F(AdvertTest, ThirtyTwoEntriesAndTheLastCarriesNoMark) {
    AdvertEnterZone("city");
    for (int i = 0; i < 33; ++i) {
        u16 o = AddModel(100 + i, 1, "board", {205});
        EXPECT_NE(AdvertObjectCreate(0, o, 0, &kSurface), 0);
    }
    EXPECT_EQ(g_advert.materialCount, ADVERT_MATERIALS);
    EXPECT_EQ(g_advert.objectCount, ADVERT_MATERIALS);  // the 33rd pair got none
    EXPECT_EQ(g_models[30].flags & ADVERT_MARK_MASK, 31 << ADVERT_MARK_SHIFT);
    EXPECT_EQ(g_models[31].flags & ADVERT_MARK_MASK, 0);
}

TEST_F(AdvertTest, AnOfferedAssetShowsAfterTheSurfaceIsOutOfSightForThreeSeconds) {
    AdvertEnterZone("city");
    u16 board = AddModel(1, 1, "billboard", {0, 205});
    ASSERT_EQ(AdvertObjectCreate(0, board, 0, &kSurface), 1);
    std::vector<u8> picture = Picture(8);
    ASSERT_EQ(AdClientOfferAsset("billboard", 77, picture.data(), (u32)picture.size(), 1), 1);
    // Announced on one tick, delivered on the next.
    Run(0.2f);
    const AdvertTextureSlot& slot = g_advert.slots[0];
    EXPECT_EQ(slot.assetId, 77u);
    EXPECT_EQ(slot.state, 2u);
    EXPECT_EQ(slot.created, 1u);
    EXPECT_EQ(VxTexGetWidth(slot.id), 8u);
    const AdvertMaterialEntry& e = g_advert.materials[0];
    EXPECT_EQ(e.textureStatus, 1);
    // In full view it keeps its material however long.
    Run(10.0f);
    EXPECT_EQ(e.textureStatus, 1);
    EXPECT_EQ(e.material->texture, 7);
    EXPECT_FALSE(AdvertMaterialApply(0));
    // The impression: centre in view, the screen size, square on.
    const u8* r = g_advert.objects[0]->Impression();
    EXPECT_EQ(r[8], 1);
    u16 w, h;
    s32 size;
    f32 facing;
    std::memcpy(&w, r + 10, 2);
    std::memcpy(&h, r + 12, 2);
    std::memcpy(&size, r + 16, 4);
    std::memcpy(&facing, r + 20, 4);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_GT(size, 20);
    EXPECT_NEAR(facing, 1.0f, 1e-5f);
    // Turned away: three seconds later it shows the advert.
    Look(true);
    Run(2.9f);
    EXPECT_EQ(e.textureStatus, 1);
    Run(0.2f);
    EXPECT_EQ(e.textureStatus, 2);
    EXPECT_EQ(e.material->texture, slot.id);
    EXPECT_EQ(e.material->attributes.param36, -1.0f);
    EXPECT_TRUE(AdvertMaterialApply(0));
    ASSERT_NE(g_remapTable, nullptr);
    EXPECT_EQ(g_remapTable[205], e.material);
    EXPECT_EQ(r[8], 0);  // out of view now
}

TEST_F(AdvertTest, AnAssetDownloadedOnceIsSharedNotFetchedAgain) {
    AdvertEnterZone("city");
    u16 a = AddModel(1, 1, "first", {205});
    u16 b = AddModel(2, 1, "second", {206});
    AdvertObjectCreate(0, a, 0, &kSurface);
    AdvertObjectCreate(1, b, 0, &kSurface);
    std::vector<u8> picture = Picture(16);
    AdClientOfferAsset("first", 5, picture.data(), (u32)picture.size(), 1);
    Run(0.2f);
    ASSERT_EQ(g_advert.slots[0].state, 2u);
    // Announced for the second surface: no download, the same slot.
    EXPECT_FALSE(g_advert.objects[1]->AssetReady(5));
    EXPECT_EQ(g_advert.materials[1].textureStatus, 1);
    EXPECT_EQ(g_advert.materials[1].textureSlot, 0);
    EXPECT_EQ(g_advert.slots[1].state, 0u);
    g_models[a].flags = 0;  // neither is drawn any more
    g_models[b].flags = 0;
    Run(3.2f);
    EXPECT_EQ(g_advert.materials[0].material->texture, g_advert.slots[0].id);
    EXPECT_EQ(g_advert.materials[1].material->texture, g_advert.slots[0].id);
}

TEST_F(AdvertTest, DownloadedBytesReachTheDeviceOnlyAsASmallDdsTexture) {
    AdvertEnterZone("city");
    u16 board = AddModel(1, 1, "board", {205});
    AdvertObjectCreate(0, board, 0, &kSurface);
    AdvertObject* o = g_advert.objects[0];
    DdsOptions cube;
    cube.cube = true;
    DdsOptions wide;
    wide.width = 4096;
    wide.height = 4;
    std::vector<u8> truncated = Picture(8);
    truncated.resize(truncated.size() / 2);
    std::vector<u8> junk(256, 0x41);
    std::vector<u8> huge(ADVERT_ASSET_MAX_BYTES + 1, 0);
    std::vector<u8> ok = Picture(4);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        bool taken;
    } cases[] = {
        {"junk", junk, false},
        {"truncated", truncated, false},
        {"cube", DdsImage(cube), false},
        {"too wide", DdsImage(wide), false},
        {"too many bytes", huge, false},
        {"a picture", ok, true},
    };
    u32 asset = 100;
    for (const Case& c : cases) {
        ++asset;
        ASSERT_TRUE(o->AssetReady(asset)) << c.what;
        EXPECT_EQ(o->AssetDownloaded(c.bytes.data(), (u32)c.bytes.size(), 1, asset), c.taken) << c.what;
        const AdvertTextureSlot* s = nullptr;
        for (const AdvertTextureSlot& t : g_advert.slots)
            if (t.assetId == asset) s = &t;
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->state, c.taken ? 2u : 1u) << c.what;
        EXPECT_EQ(s->created, c.taken ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(Reported("refused"), 1);
    // A download for an asset without a slot, or without bytes, is ignored.
    EXPECT_FALSE(o->AssetDownloaded(ok.data(), (u32)ok.size(), 1, 9999));
    EXPECT_FALSE(o->AssetDownloaded(nullptr, 4, 1, asset));
}

TEST_F(AdvertTest, MoreThanThirtyTwoAssetsAtOnceAreRefused) {
    AdvertEnterZone("city");
    u16 board = AddModel(1, 1, "board", {205});
    AdvertObjectCreate(0, board, 0, &kSurface);
    for (u32 a = 0; a < ADVERT_TEXTURE_SLOTS; ++a) EXPECT_TRUE(g_advert.objects[0]->AssetReady(a + 1));
    EXPECT_FALSE(g_advert.objects[0]->AssetReady(1000));
    EXPECT_TRUE(g_advert.objects[0]->AssetReady(3));  // one already announced is still wanted
}

TEST_F(AdvertTest, PausingSuspendsAtTheNextStepAndResumesAfterIt) {
    AdvertEnterZone("city");
    AdvertFrame(0.03f, false);
    AdvertFrame(0.03f, true);  // the step of this frame suspends
    EXPECT_EQ(Status().suspended, 1);
    const u32 ticks = Status().ticks;
    AdvertFrame(0.03f, false);
    EXPECT_EQ(Status().suspended, 1);  // no step yet
    AdvertFrame(0.03f, false);
    EXPECT_EQ(Status().suspended, 0);
    EXPECT_EQ(Status().ticks, ticks + 1);
}

TEST_F(AdvertTest, ASurfaceFacingAwayReportsItsFacingAndNoSize) {
    AdvertEnterZone("city");
    u16 board = AddModel(1, 1, "board", {205});
    AdvertObjectCreate(0, board, 0, &kSurface);
    VxMtxSetRotateY(&g_placed[0], (VxAngle)0x8000);  // its back to the camera
    g_placed[0].m[14] = 10.0f;
    AdvertObject* o = g_advert.objects[0];
    o->UpdateImpression();
    EXPECT_LT(o->facing, 0.0f);
    const u8* r = o->Impression();
    f32 facing;
    s32 size;
    std::memcpy(&facing, r + 20, 4);
    std::memcpy(&size, r + 16, 4);
    EXPECT_EQ(facing, o->facing);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(r[8], 0);
    // A large surface whose centre is off the screen but whose corners lie on
    // both sides of its middle, both ways, counts as seen; its size is reported 0.
    g_placed[0] = VxMtxIdentity;
    g_placed[0].m[0] = g_placed[0].m[5] = g_placed[0].m[10] = 10.0f;
    g_placed[0].m[12] = 3.0f;
    g_placed[0].m[14] = 2.0f;
    g_advert.materials[0].seen = 0;
    o->UpdateImpression();
    EXPECT_EQ(o->centreInView, 0);
    EXPECT_GT(o->facing, 0.0f);
    EXPECT_EQ(o->screenSize, 0.0f);
    EXPECT_EQ(g_advert.materials[0].seen, 1);
    // Moved further aside, its corners all lie right of the screen: not seen.
    g_placed[0].m[12] = 40.0f;
    g_advert.materials[0].seen = 0;
    o->UpdateImpression();
    EXPECT_EQ(g_advert.materials[0].seen, 0);
}

TEST_F(AdvertTest, LeavingTheZoneReleasesTexturesObjectsAndMaterials) {
    const u32 materialsBefore = VxMaterialPoolUsed();
    AdvertEnterZone("city");
    u16 board = AddModel(1, 1, "board", {205});
    AdvertObjectCreate(0, board, 0, &kSurface);
    std::vector<u8> picture = Picture(8);
    AdClientOfferAsset(nullptr, 3, picture.data(), (u32)picture.size(), 1);
    Run(0.2f);
    const VxTexId id = g_advert.slots[0].id;
    ASSERT_NE(VxTexGetRecord(id), nullptr);
    EXPECT_EQ(Status().objects, 1);
    EXPECT_GT(VxMaterialPoolUsed(), materialsBefore);
    AdvertExitZone("city");
    EXPECT_EQ(VxTexGetRecord(id), nullptr);
    EXPECT_EQ(Status().objects, 0);
    EXPECT_EQ(g_advert.objectCount, 0);
    EXPECT_EQ(g_advert.materialCount, 0);
    EXPECT_EQ(VxMaterialPoolUsed(), materialsBefore);
    for (const AdvertTextureSlot& s : g_advert.slots) EXPECT_EQ(s.id, 0);
    // The next level registers its slots again.
    AdvertEnterZone("qatar");
    EXPECT_NE(g_advert.slots[0].id, 0);
    EXPECT_STREQ(Status().zone, "qatar");
}

TEST_F(AdvertTest, TheLoadersObjectsAndTheLoadingScreensStepDoNotMeet) {
    // The loader enters the zone and makes objects on its thread while the
    // loading screen runs the frame step: the step skips while they run.
    std::vector<u16> models;
    for (int i = 0; i < 40; ++i) models.push_back(AddModel(i + 1, 2, "board", {205}));
    std::vector<u8> picture = Picture(4);
    AdClientOfferAsset(nullptr, 1, picture.data(), (u32)picture.size(), 1);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        AdvertEnterZone("city");
        for (int i = 0; i < 120; ++i) AdvertObjectCreate((u16)(i % 4), models[(size_t)(i % 40)], i, &kSurface);
        done = true;
    });
    while (!done) AdvertFrame(ADVERT_TICK, false);
    loader.join();
    Run(0.5f);
    // 40 model and variant pairs: the 32 that got entries carry 96 of the 120 placements.
    EXPECT_EQ(g_advert.materialCount, ADVERT_MATERIALS);
    EXPECT_EQ(g_advert.objectCount, 96);
    EXPECT_EQ(Status().objects, 96);
    EXPECT_EQ(g_advert.slots[0].state, 2u);
}

TEST_F(AdvertTest, TheShellsHooksReachTheGlue) {
    ShellSetAdvertHooks(nullptr);
    AdvertInstallHooks();
    ASSERT_NE(g_shellAdvert.zoneEnter, nullptr);
    g_shellAdvert.zoneEnter("city");  // as the level set-up enters its zone
    EXPECT_STREQ(Status().zone, "city");
    g_shellAdvert.frame(ADVERT_TICK, 1);  // a menu is up
    EXPECT_EQ(Status().suspended, 1);
    g_shellAdvert.tick(ADVERT_TICK);  // the loading screen's step is never paused
    EXPECT_EQ(Status().suspended, 0);
    // The level manager's exit leaves the zone of the current level.
    AdvertObjectCreate(0, AddModel(1, 1, "board", {205}), 0, &kSurface);
    EXPECT_EQ(g_advert.objectCount, 1);
    LevelRecord city{};
    city.name = "city";
    g_currentLevel = &city;
    ASSERT_NE(g_shellAdvert.zoneLeave, nullptr);
    g_shellAdvert.zoneLeave();
    g_currentLevel = nullptr;
    EXPECT_STREQ(Status().zone, "");
    EXPECT_EQ(g_advert.objectCount, 0);
    EXPECT_EQ(Status().objects, 0);
    ShellSetAdvertHooks(nullptr);
}

// Offline (no advert flag, the client never started), leaving a level
// still gives back what its load made.
TEST_F(AdvertTest, OfflineTheZoneLeaveStillReleasesTheLevelsTextureSlots) {
    ShellSetAdvertHooks(nullptr);
    AdvertInstallHooks();
    g_levelState.gameFlags &= ~ADVERT_FLAG_NEXTGEN;
    g_shellAdvert.zoneEnter("city");
    EXPECT_EQ(g_advert.started, 0);
    EXPECT_NE(g_advert.slots[0].id, 0);
    g_shellAdvert.zoneLeave();
    for (const AdvertTextureSlot& s : g_advert.slots) EXPECT_EQ(s.id, 0);
    EXPECT_EQ(g_advert.zoneEntered, 0);
    ShellSetAdvertHooks(nullptr);
}

}  // namespace
