#include "vx2api/vx3d/pc/vxtex_pc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "platform/d3dx/d3dx.h"
#include "platform/os/osfile.h"
#include "testsupport/ddswriter.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

using testsupport::DdsImage;
using testsupport::DdsOptions;
using testsupport::DdsPixels;

class TexTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        char tmpl[] = "/tmp/vxtexXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxFileInit();
        VxFileSetDataPath((dir_ + "/").c_str());
        OsPathCacheFlush();
        d3dFileHooks files{VxFileSize, VxFileLoad};
        d3dSetFileHooks(&files);
        Init(8);
        reports_.clear();
        ClearLog();
    }
    void TearDown() override {
        // Device textures the tests made go back before the device does.
        for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
            VxTexture* r = VxTexGetRecord(id);
            if (r && r->refs >= 0) VxTexDestroyDevice(r);
        }
        VxTexShutdown();
        d3dSetFileHooks(nullptr);
        VxFileSetDataPath("");
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        VxDeviceTest::TearDown();
    }
    void Init(u32 slots) {
        arena_.cursor = arena_.Base();
        VxTexInit(&arena_.cursor, slots, arena_.End());
    }
    void Put(const std::string& rel, const testsupport::Bytes& bytes) {
        std::string path = dir_ + "/" + rel;
        OsDirCreateChain(path.substr(0, path.find_last_of('/')).c_str());
        ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
        OsPathCacheFlush();
    }
    // A record in low memory, with a key and optionally DDS bytes to create from.
    VxTexture* Record(u8 key, const std::vector<u8>* image = nullptr) {
        VxTexture* r = (VxTexture*)records_.cursor;
        records_.cursor += sizeof(VxTexture);
        std::memset(r, 0, sizeof *r);
        std::memset(r->key, key, sizeof r->key);
        if (image) {
            u8* bytes = records_.cursor;
            records_.cursor += (image->size() + 15) & ~size_t(15);
            std::memcpy(bytes, image->data(), image->size());
            r->data = bytes;
            r->size = (u32)image->size();
        }
        return r;
    }
    std::string dir_;
    VxLowArena arena_{4096};
    VxLowArena records_{64 * 1024};
    VxLowArena loadArena_{256};
};

// Creation fills the lowest free slot and counts serials; registering takes
// a slot (or overwrites one) without a serial.
TEST_F(TexTest, SlotAndSerialRules) {
    enum Op { kCreate, kRegister, kUnregister };
    struct Step {
        Op op;
        VxTexId arg;         // slot to register into / unregister
        VxTexId want;        // id returned
        u32 serialOfWant;    // the slot's serial afterwards
        u32 counter;         // the serial counter afterwards
    };
    const Step steps[] = {
        {kCreate, 0, 1, 0, 1},     // the first creation on an empty table is 1
        {kCreate, 0, 2, 1, 2},
        {kUnregister, 1, 0, 0, 2},
        {kCreate, 0, 1, 2, 3},     // slot 1 again, with a new serial
        {kRegister, 7, 7, 0, 3},   // into slot 7, no serial
        {kRegister, 7, 7, 0, 3},   // overwrites the filled slot
        {kRegister, 0, 3, 0, 3},   // lowest free
        {kCreate, 0, 4, 3, 4},
    };
    VxTexture* last7 = nullptr;
    for (const Step& s : steps) {
        VxTexture* r = Record(1);
        VxTexId got = 0;
        switch (s.op) {
        case kCreate: got = VxTexCreate(r); break;
        case kRegister:
            got = VxTexRegister(r, s.arg);
            if (s.arg == 7) last7 = r;
            break;
        case kUnregister: VxTexUnregister(s.arg); break;
        }
        EXPECT_EQ(got, s.want);
        if (s.want) {
            EXPECT_EQ(VxTexSlotSerial(s.want), s.serialOfWant) << s.want;
        }
        EXPECT_EQ(VxTexSerialCounter(), s.counter);
    }
    EXPECT_EQ(VxTexGetRecord(7), last7);
    // Fill the table: the ninth texture finds no slot and says nothing.
    for (VxTexId want : {5, 6, 8}) EXPECT_EQ(VxTexCreate(Record(2)), want);
    EXPECT_EQ(VxTexCreate(Record(2)), 0);
    EXPECT_EQ(VxTexRegister(Record(2), 0), 0);
    EXPECT_EQ(VxTexCreate(nullptr), 0);
    EXPECT_TRUE(reports_.empty());
    // A table of no slots takes nothing.
    Init(0);
    EXPECT_EQ(VxTexCreate(Record(2)), 0);
}

TEST_F(TexTest, IdsOutsideTheTableAreRefused) {
    VxTexture* r = Record(1);
    ASSERT_EQ(VxTexCreate(r), 1);
    struct Case {
        VxTexId id;
        int warns;   // a foreign id is reported; 0 and below are "no texture"
    };
    const Case cases[] = {{0, 0}, {-3, 0}, {9, 1}, {100000, 1}};
    for (const Case& c : cases) {
        reports_.clear();
        EXPECT_EQ(VxTexGetRecord(c.id), nullptr) << c.id;
        EXPECT_EQ((int)reports_.size(), c.warns) << c.id;
    }
    reports_.clear();
    EXPECT_EQ(VxTexRegister(r, 9), 0);
    EXPECT_EQ(VxTexRegister(r, -1), 0);
    VxTexUnregister(9);
    VxTexRelease(0);
    EXPECT_EQ(VxTexGetWidth(2), 0u);  // an empty slot
    EXPECT_EQ(VxTexGetHeight(50), 0u);
    EXPECT_EQ(reports_.size(), 6u);
    EXPECT_EQ(VxTexGetRecord(1), r);
}

TEST_F(TexTest, SharedReferencesResolveToTheNewestOwnedTexture) {
    VxTexture* first = Record(0xA1);     // serial 0: never taken
    VxTexture* older = Record(0xB2);
    VxTexture* newer = Record(0xB2);
    VxTexture* borrowed = Record(0xC3);
    borrowed->refs = VX_TEX_BORROWED;
    ASSERT_EQ(VxTexCreate(first), 1);
    ASSERT_EQ(VxTexCreate(older), 2);
    ASSERT_EQ(VxTexCreate(newer), 3);
    ASSERT_EQ(VxTexCreate(borrowed), 4);
    VxTexture* registered = Record(0xD4);
    ASSERT_EQ(VxTexRegister(registered, 0), 5);  // slot 5 never held a creation: serial 0

    // The scene: four entries naming keys, and its id table.
    VxTexture* entries[4] = {Record(0xA1), Record(0xB2), Record(0xC3), Record(0xD4)};
    VxPtr32<VxTexture>* words = (VxPtr32<VxTexture>*)records_.cursor;
    records_.cursor += 16;
    for (int i = 0; i < 4; ++i) words[i] = entries[i];
    u32* ids = (u32*)records_.cursor;
    records_.cursor += 16;
    for (int i = 0; i < 4; ++i) ids[i] = 100 + i;
    VxTexSceneTextures scene{ids, 4, words};

    struct Case {
        VxTexId reference;
        VxTexId want;
        u32 idAfter;   // the scene's id table entry afterwards
    };
    const Case cases[] = {
        {VX_TEX_SHARED | 0, 0, 100},   // only the very first creation matches
        {VX_TEX_SHARED | 1, 3, 3},     // the later of two
        {VX_TEX_SHARED | 2, 0, 102},   // borrowed: never
        {VX_TEX_SHARED | 3, 0, 103},   // registered into a slot of serial 0
        {2, 102, 102},                 // not shared: the table's own entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VxTexResolveSceneId(&scene, c.reference), c.want) << std::hex << c.reference;
        EXPECT_EQ(ids[c.reference & VX_TEX_SHARED_INDEX], c.idAfter) << std::hex << c.reference;
    }
    EXPECT_EQ(newer->refs, 1);
    EXPECT_EQ(older->refs, 0);
    EXPECT_TRUE(reports_.empty());
    // References outside the scene's tables are refused.
    EXPECT_EQ(VxTexResolveSceneId(&scene, 4), 0);
    EXPECT_EQ(VxTexResolveSceneId(&scene, -1), 0);
    EXPECT_EQ(VxTexResolveSceneId(&scene, VX_TEX_SHARED | 9), 0);
    EXPECT_EQ(reports_.size(), 3u);
    // With no table nothing resolves.
    Init(0);
    EXPECT_EQ(VxTexResolveSceneId(&scene, VX_TEX_SHARED | 1), 0);
}

TEST_F(TexTest, DeviceTexturesComeFromDdsBytes) {
    struct Case {
        DdsOptions image;
        u32 levels;
    };
    Case cases[] = {
        {{16, 8, 1, DdsPixels::kArgb8888, 0xFF102030u, false}, 1},
        {{32, 32, 3, DdsPixels::kDxt1, 0xFFFFFFFFu, false}, 3},
    };
    VxTexId id = 0;
    for (Case& c : cases) {
        std::vector<u8> bytes = DdsImage(c.image);
        VxTexture* r = Record(0, &bytes);
        ClearLog();
        id = VxTexCreate(r);
        ASSERT_GT(id, 0);
        EXPECT_EQ(VxTexGetWidth(id), c.image.width);
        EXPECT_EQ(VxTexGetHeight(id), c.image.height);
        EXPECT_EQ(r->data.Get(), nullptr);
        EXPECT_EQ(r->size, 0u);
        ASSERT_NE(r->texture.Get(), nullptr);
        EXPECT_EQ(r->texture->GetLevelCount(), c.levels);
        std::vector<std::string> created = Log("CreateTexture");
        ASSERT_EQ(created.size(), 1u);
        const u32 format = c.image.pixels == DdsPixels::kDxt1 ? (u32)D3DFMT_DXT1 : (u32)D3DFMT_A8R8G8B8;
        EXPECT_EQ(created[0], "CreateTexture(" + std::to_string(c.image.width) + ", " +
                                  std::to_string(c.image.height) + ", " + std::to_string(c.levels) + ", 0x0, " +
                                  std::to_string(format) + ", 1) -> " + Id(r->texture.Get()));
    }
    // Binding goes through the call layer; releasing an owned texture
    // destroys its device object, a borrowed one only leaves its slot.
    ClearLog();
    VxTexture* r = VxTexGetRecord(id);
    std::string tid = Id(r->texture.Get());
    VxTexBind(r, 2);
    VxTexBind(nullptr, 3);
    EXPECT_EQ(Log(), (std::vector<std::string>{"SetTexture(2, " + tid + ")", "SetTexture(3, null)"}));
    d3dSetTexture(2, nullptr);
    ClearLog();
    VxTexRelease(id);
    EXPECT_EQ(VxTexGetRecord(id), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Release(" + tid + ")"}));
    EXPECT_EQ(r->texture.Get(), nullptr);
    VxTexture* lent = VxTexGetRecord(1);
    lent->refs = VX_TEX_BORROWED;
    D3d9BaseTexture* kept = lent->texture;
    ClearLog();
    VxTexRelease(1);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(VxTexGetRecord(1), nullptr);
    kept->Release();
    VxTexDestroyDevice(nullptr);
}

// A DDS image the device refuses frees its slot again, as if nothing had
// been tried: the next creation gets the same slot and serial.
TEST_F(TexTest, ARefusedImageFreesItsSlot) {
    std::vector<u8> bytes = DdsImage({8, 8, 1, DdsPixels::kArgb8888, 0, false});
    std::vector<u8> cut(bytes.begin(), bytes.begin() + 140);  // levels missing
    std::vector<u8> lying = bytes;
    u32 wrong = 0x31313131;  // an unknown pixel format
    std::memcpy(lying.data() + 84, &wrong, 4);
    lying[80] = 4;
    ASSERT_EQ(VxTexCreate(Record(1)), 1);
    for (const std::vector<u8>* bad : {&cut, &lying}) {
        reports_.clear();
        VxTexture* r = Record(1, bad);
        EXPECT_EQ(VxTexCreate(r), 0);
        EXPECT_EQ(VxTexGetRecord(2), nullptr);
        EXPECT_EQ(VxTexSerialCounter(), 1u);
        EXPECT_EQ(r->texture.Get(), nullptr);
        EXPECT_EQ(reports_.size(), 1u);
    }
    EXPECT_EQ(VxTexCreate(Record(1, &bytes)), 2);
    EXPECT_EQ(VxTexSlotSerial(2), 1u);
}

TEST_F(TexTest, LoadReadsTheFileAndTakesItsRecordFromTheCursor) {
    Put("tex/Wall_PC.dds", DdsImage({4, 2, 1, DdsPixels::kArgb8888, 0xFF00FF00u, false}));
    testsupport::Bytes junk(200, 0x5A);
    Put("tex/junk_PC.dds", junk);
    VxLowArena& memory = loadArena_;  // outlives the records, which the table still names
    memory.cursor = memory.Base() + 1;
    struct Case {
        const char* name;
        int loads;
    };
    const Case cases[] = {{"tex\\wall", 1}, {"TEX/WALL.dds", 1}, {"tex\\missing", 0}, {"tex\\junk", 0}};
    for (const Case& c : cases) {
        u8* before = memory.cursor;
        reports_.clear();
        VxTexId id = VxTexLoad(c.name, &memory.cursor, memory.End());
        if (c.loads) {
            ASSERT_GT(id, 0) << c.name;
            VxTexture* r = VxTexGetRecord(id);
            EXPECT_EQ((u8*)r, (u8*)(((uintptr_t)before + 3) & ~(uintptr_t)3));
            EXPECT_EQ(memory.cursor, (u8*)r + 40);
            EXPECT_EQ(r->width, 4u);
            EXPECT_EQ(r->height, 2u);
            EXPECT_EQ(r->data.Get(), nullptr);
            for (u8 k : r->key) EXPECT_EQ(k, 0);
        } else {
            EXPECT_EQ(id, 0) << c.name;
            EXPECT_EQ(memory.cursor, before) << c.name;
        }
    }
    EXPECT_EQ(VxTexGetRecord(3), nullptr);  // the junk file's slot went back
    std::string tooLong(1100, 'a');
    EXPECT_EQ(VxTexLoad(tooLong.c_str(), &memory.cursor, memory.End()), 0);
}

TEST_F(TexTest, TheBlackTextureIsMadeOnceFromItsBuiltInImage) {
    const u8* image = VxTexBlackImage();
    D3dxImageInfo info{};
    ASSERT_EQ(D3dxGetImageInfoFromFileInMemory(image, VX_TEX_BLACK_SIZE, &info), D3D_OK);
    EXPECT_EQ(info.width, 32u);
    EXPECT_EQ(info.height, 32u);
    EXPECT_EQ(info.mipLevels, 1u);
    EXPECT_EQ(info.format, D3DFMT_DXT1);
    u32 flags;
    std::memcpy(&flags, image + 8, 4);
    EXPECT_EQ(flags, 0x81007u);
    for (u32 b = 0; b < 64; ++b) {
        const u8 want[8] = {0, 0, 1, 0, 0, 0, 0, 0};
        ASSERT_EQ(std::memcmp(image + 128 + 8 * b, want, 8), 0) << b;
    }
    ASSERT_EQ(VxTexCreate(Record(1)), 1);
    VxTexId black = VxTexGetBlack();
    EXPECT_EQ(black, 2);
    EXPECT_EQ(VxTexGetBlack(), black);
    EXPECT_EQ(VxTexGetWidth(black), 32u);
    EXPECT_EQ(Log("CreateTexture").size(), 1u);
    // Its texels are the built-in blocks.
    D3d9Texture* t = static_cast<D3d9Texture*>(VxTexGetRecord(black)->texture.Get());
    D3dLockedRect locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(locked.bits, image + 128, 8), 0);
    t->UnlockRect(0);
}

TEST_F(TexTest, TheCubeTexturesComeFromTheirFiles) {
    EXPECT_EQ(VxTexGetEnvironmentCube(), nullptr);  // no files: none, and no complaint
    EXPECT_TRUE(reports_.empty());
    Put("pc/stuff/PlazoCubeMap.dds", DdsImage({4, 4, 1, DdsPixels::kArgb8888, 0xFF0000FFu, true}));
    Put("pc/stuff/phongmap.DDS", DdsImage({8, 8, 2, DdsPixels::kArgb8888, 0xFFFFFFFFu, true}));
    ClearLog();
    Init(8);
    ASSERT_NE(VxTexGetEnvironmentCube(), nullptr);
    ASSERT_NE(VxTexGetPhongCube(), nullptr);
    std::vector<std::string> cubes = Log("CreateCubeTexture");
    ASSERT_EQ(cubes.size(), 2u);
    EXPECT_EQ(cubes[0], "CreateCubeTexture(4, 1, 0x0, 21, 1) -> " + Id(VxTexGetEnvironmentCube()));
    EXPECT_EQ(cubes[1], "CreateCubeTexture(8, 2, 0x0, 21, 1) -> " + Id(VxTexGetPhongCube()));
    // The table was set up afresh from the cursor.
    EXPECT_EQ(VxTexSlotCount(), 8u);
    EXPECT_EQ(arena_.Used(), 64u);
}

}  // namespace
