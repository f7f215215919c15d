// The optional handler sets: an attached particle effect claims a slot,
// moves with its locator while its window applies and fades once a pose no
// longer refreshes it; a plain VFX line plays once per run.
#include <vector>

#include "chardef/charbasefx.h"
#include "chardef/instance_testkit.h"

using namespace cdtest;

namespace {

struct FxLog {
    std::vector<int> starts, moves, fades, plays;
};
FxLog& Fx() {
    static FxLog f;
    return f;
}

alignas(16) u8 g_data[1024];
u32 g_dataUsed;
// Bump allocator: the start is rounded up to the alignment, a power of two, so 10 bytes used with
// alignment 4 gives offset 12. Nothing is freed singly; the test resets g_dataUsed instead.
void* DataAlloc(u32 size, u32 alignment) {
    u32 at = (g_dataUsed + alignment - 1) & ~(alignment - 1);
    if (at + size > sizeof g_data) return nullptr;
    g_dataUsed = at + size;
    return g_data + at;
}

using EffectSets = InstanceTest;

}  // namespace

// Poses one instance at three frames, updating after each, and checks through the logged hook
// calls that the particle slot goes from start to move to fade.
TEST_F(EffectSets, AttachedParticlesFollowTheirWindowAndPlainVfxPlay) {
    Fx() = FxLog{};
    g_dataUsed = 0;
    CharEffectHooks h = {};
    h.particleFind = [](const char* n) { return std::string(n) == "Sparks" ? 4 : -1; };
    // Sparks is effect 4, so its handle becomes 54, the number the move and fade checks expect.
    h.particleStart = [](s32* handle, int effect, f32, f32, f32) {
        *handle = 50 + effect;
        Fx().starts.push_back(effect);
    };
    h.particleMove = [](s32 handle, const VuMtx*) { Fx().moves.push_back(handle); };
    h.particleReleaseFade = [](s32* handle) {
        Fx().fades.push_back(*handle);
        *handle = -1;
    };
    h.vfxFind = [](const char* n) { return std::string(n) == "Flash" ? 9 : -1; };
    h.vfxPlay = [](int s, const VuMtx*) {
        Fx().plays.push_back(s);
        return 3;
    };
    // Has to come before LoadSet, because Sparks and Flash are looked up while the set is parsed.
    charbaseSetEffectHooks(&h);
    ASSERT_EQ(Init({CB_TAG_HANDLER_SET, (CharTagWord)charbasePtlHandlerSet(), CB_TAG_HANDLER_SET,
                    (CharTagWord)charbaseVfxHandlerSet(), CB_TAG_POI_ALLOC, (CharTagWord)&DataAlloc}),
              1);
    // The handler numbers follow the order of the two handler set tags passed to Init.
    EXPECT_EQ(charbaseFindPoiHandler("PTL"), 0);
    EXPECT_EQ(charbaseFindPoiHandler("VFX"), 1);
    AnimSet* set = LoadSet("CHARACTER Fx\n  PATH chars\\fx\n  OBJECT fx\n  DEFINEPOI Hand 1\n"
                           "  ANIMGROUP idle\n    ANIMENTRY idle idle\n"
                           "      ACTIVATEPOI Hand 0.0 0.5 PTL ATTACHED Sparks\n"
                           "      ACTIVATEPOI Hand 0.0 1.0 VFX Flash\n"
                           "    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n",
                           "chars/fx", "Fx", {{"idle.an3", MovingAnim(25)}});
    ASSERT_NE(set, nullptr);
    AnimInstance* in = charbaseCreateInstance(set);
    ASSERT_NE(in, nullptr);
    in->forcedLod = 0;
    VuMtx joints[4];
    // Frames 5, 7.5 and 20 give phases 0.2, 0.3 and 0.8. Posing comes first, so the update then
    // sees which slots that pose refreshed.
    auto poseAt = [&](f32 frame) {
        in->current.accumulator = in->current.frame = frame;
        in->current.phase = frame / 25.0f;
        charbasePoseInstance(in, nullptr, joints, nullptr, 0, 4);
        in->current.rate = 0.0f;  // the update below only runs the handler sets
        charbaseUpdateInstance(in, 1.0f / 30.0f);
    };
    poseAt(5.0f);
    EXPECT_EQ(Fx().starts, (std::vector<int>{4}));
    EXPECT_EQ(Fx().plays, (std::vector<int>{9}));
    poseAt(7.5f);
    // The slot was kept by the first update, so the second pose moves emitter 54 and starts no
    // other.
    EXPECT_EQ(Fx().starts.size(), 1u);
    EXPECT_EQ(Fx().moves, (std::vector<int>{54}));
    // Flash is not attached, so it plays again at the second pose.
    EXPECT_EQ(Fx().plays.size(), 2u);
    // Phase 0.8 lies beyond the particle window's end at 0.5, so the update after this pose frees
    // the slot.
    poseAt(20.0f);  // past the particle window: the slot is not refreshed
    EXPECT_EQ(Fx().fades, (std::vector<int>{54}));
    // The instance goes first, so that its release callbacks still find the effect hooks.
    charbaseReleaseInstance(in);
    charbaseSetEffectHooks(nullptr);
}
