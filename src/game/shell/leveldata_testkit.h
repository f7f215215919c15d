#pragma once
// Shared by the level data tests: a fixture with a main heap, a data folder
// holding the level's "levels/city" folder, the level data system's state
// as a level load finds it, and scenes made in the test that the render
// hooks answer from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/initreewriter.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelfolders.h"
#include "game/shell/placements.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/speech.h"
#include "game/shell/splinefile.h"
#include "game/shell/splinewriter.h"
#include "game/shell/triggers.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace leveltest {

// A scene of the test: named point lists and named objects (an object's
// handle is the address of its name).
struct FakeScene {
    struct List {
        std::string name;
        std::vector<VxVec> points;
    };
    std::vector<List> lists;
    std::vector<std::string> objects;
    std::vector<SpecialEntry> entries;  // made by Seal

    ~FakeScene() { Release(); }
    // The entries' names and points go to low memory, as a loaded scene's do.
    void Seal() {
        Release();
        entries.clear();
        for (const List& l : lists) {
            char* name = static_cast<char*>(VxMemAlloc((u32)l.name.size() + 1, __FILE__, __LINE__));
            std::memcpy(name, l.name.c_str(), l.name.size() + 1);
            VxVec* points = static_cast<VxVec*>(VxMemAlloc((u32)(l.points.size() + 1) * sizeof(VxVec), __FILE__, __LINE__));
            std::memcpy(points, l.points.data(), l.points.size() * sizeof(VxVec));
            low_.push_back(name);
            low_.push_back(points);
            entries.push_back(SpecialEntry{(u16)l.points.size(), SPECIAL_ENTRY_STRIDE, name, points});
        }
    }
    void Release() {
        for (void* p : low_) VxMemFree(p, __FILE__, __LINE__);
        low_.clear();
    }
    static FakeScene* Of(VxScene* s) { return reinterpret_cast<FakeScene*>(s); }
    VxScene* Handle() { return reinterpret_cast<VxScene*>(this); }

private:
    std::vector<void*> low_;
};

// A point list in low memory for a test of its own.
struct LowPointList {
    explicit LowPointList(const std::vector<VxVec>& points) {
        memory = static_cast<VxVec*>(VxMemAlloc((u32)(points.size() + 1) * sizeof(VxVec), __FILE__, __LINE__));
        std::memcpy(memory, points.data(), points.size() * sizeof(VxVec));
        entry = SpecialEntry{(u16)points.size(), SPECIAL_ENTRY_STRIDE, "list", memory};
    }
    ~LowPointList() { VxMemFree(memory, __FILE__, __LINE__); }
    VxVec* memory;
    SpecialEntry entry;
};

inline void InstallSceneHooks() {
    ShellRenderHooks r = g_shellRender;
    r.sceneEntryCount = [](VxScene* s) { return (s32)FakeScene::Of(s)->entries.size(); };
    r.sceneEntryAt = [](VxScene* s, s32 i) -> const SpecialEntry* { return &FakeScene::Of(s)->entries[(size_t)i]; };
    r.sceneFindEntry = [](VxScene* s, const char* name) -> const SpecialEntry* {
        for (const SpecialEntry& e : FakeScene::Of(s)->entries)
            if (VxStrICmp(e.name.Get(), name) == 0) return &e;
        return nullptr;
    };
    r.sceneFindEntries = [](VxScene* s, const char* text, const SpecialEntry** out, s32 most) {
        s32 n = 0;
        for (const SpecialEntry& e : FakeScene::Of(s)->entries)
            if (n < most && VxStrNICmp(text, e.name.Get(), -1) == 0) out[n++] = &e;
        return n;
    };
    r.specialFindFlags = [](VxScene* s, const char* name, u32) -> ShellSpecial {
        for (const std::string& o : FakeScene::Of(s)->objects)
            if (VxStrICmp(o.c_str(), name) == 0) return o.c_str();
        return nullptr;
    };
    r.specialCollect = [](VxScene* s, ShellSpecial* out, const char* text, s32 most, u32) {
        s32 n = 0;
        for (const std::string& o : FakeScene::Of(s)->objects)
            if (n < most && VxStrIStr(o.c_str(), text)) out[n++] = o.c_str();
        return n;
    };
    ShellSetRenderHooks(&r);
}

class LevelDataTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        heapSize_ = 2u << 20;
        configtest::ConfigTest::SetUp();
        VxSineTableInit();
        std::filesystem::create_directories(dir_ + "/levels/city");
        OsPathCacheFlush();
        LevelDataSetDataPath("levels\\city");
        LevelScenesClear();
        SplineFileClear();
        TriggersReset();
        PlacementsClear();
    }
    void TearDown() override {
        LevelScenesClear();
        SplineFileClear();
        TriggersReset();
        PlacementsClear();
        LevelDataSetDataPath("");
        configtest::ConfigTest::TearDown();
    }

    // Writes "levels/city/<leaf>.ini".
    void WriteIni(const char* leaf, const IniTextWriter& w) {
        ASSERT_EQ(w.Save((std::string("levels\\city\\") + leaf).c_str()), 1);
        OsPathCacheFlush();
    }
    void WriteSplines(const std::vector<SplineWriterEntry>& s) {
        ASSERT_EQ(SplineFileSave("levels\\city\\Spline.dat", s), 1);
        OsPathCacheFlush();
    }
    void WriteBytes(const char* leaf, const std::vector<u8>& bytes) {
        Write(std::string("levels/city/") + leaf, std::string(bytes.begin(), bytes.end()));
    }
};

}  // namespace leveltest
