// Sets and packs: a definition whose animations come from a pak with .an3
// members or from loose files, load counts, dependencies and their cycles,
// the load-time fix-up, the iterators and the background forms.
#include <atomic>
#include <thread>

#include "vx2api/vxanim/animwriter.h"
#include "chardef/charbase_testkit.h"
#include "testsupport/pakwriter.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxtime.h"

using namespace cdtest;
namespace aw = animwriter;

namespace {

// A one-joint block whose length is start + frames.
std::vector<u8> Anim(u16 frames, u32 tag = VX_ANIM_TAG_ANI5) {
    // The three translation channels each carry two keys, running from 0 to 1, 2 and 3. Tests tell
    // blocks apart by frameCount, so a distinct count per block shows which file was really
    // loaded.
    aw::Block b;
    b.tag = tag;
    b.frameCount = frames;
    b.keyCount = 2;
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION;
    for (int c = 0; c < 3; ++c) j.t[c] = aw::Encode({0.0f, (f32)(c + 1)}, VX_ANIM_CODE_WORD16);
    b.joints = {j};
    return aw::WriteBlock(b);
}

// Members go in with the order and names given, and share the same last two item fields, so a test
// varies only names and bytes.
std::vector<u8> Bundle(const std::vector<std::pair<std::string, std::vector<u8>>>& members) {
    std::vector<testsupport::BundleItem> items;
    for (const auto& m : members) items.push_back({m.first, m.second, 16, 0});
    return testsupport::BuildBundle(items);
}

// Entry A mixes a ranged and a one-shot activation, B names a file the tests never supply, C must
// stay unloaded, and D reuses A's file and adds a second one. The range 10 to 20 ends past the 19
// frames used below on purpose, to show what conversion does beyond the end.
const char kWalker[] =
    "CHARACTER Walker\n"
    "  PATH chars\\walker\n"
    "  OBJECT walker\n"
    "  DEFINEPOI Hand 1\n"
    "  ANIMGROUP Walk\n"
    "    ANIMENTRY A walk\n"
    "      EXITFRAME 5\n"
    "      ACTIVATEPOI Hand 10 20\n"
    "      ACTIVATEPOIONCE Hand 15\n"
    "      ACTIVATEFUNCTION f 10 20\n"
    "      PLAYSFX sfx_step 0.5\n"
    "      PLAYSFX sfx_minus 0.25\n"
    "    ENDANIMENTRY\n"
    "    ANIMENTRY B missing\n"
    "      LOOPFRAME 10\n"
    "      PLAYSFX sfx_roar 0.75\n"
    "    ENDANIMENTRY\n"
    "    ANIMENTRY C skipped noload\n"
    "    ENDANIMENTRY\n"
    "    ANIMENTRY D walk overlay\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "ENDCHARACTER\n";

using Sets = CharbaseTest;

}  // namespace

// Follows one set through its whole life: parse, first load from the pack, a second counted load,
// then releases down to zero and beyond.
TEST_F(Sets, AnimationsComeFromThePackAndMissingOnesTakeTheFirst) {
    ASSERT_EQ(Init(), 1);
    AnimSet* set = Parse("walker.def", kWalker);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->fileCount, 4);  // walk (shared by A and D), missing, skipped, overlay (.bsa)
    // Lengths 19 and 9 differ so that the length checks below can tell the walk block from the
    // overlay block.
    std::vector<u8> walk = Anim(19), overlay = Anim(9, VX_ANIM_TAG_ANI4);
    PutBytes("chars/walker/Walker_PC.pak",
             Bundle({{"walker_pc.ghg", std::vector<u8>(100, 7)},
                     {"walk.an3", walk},
                     {"unused.an3", std::vector<u8>(5000, 1)},
                     {"skipped.an3", walk},
                     {"overlay.bsa", overlay}}));
    // Kept from before the load because the start is rounded up to a multiple of 64, so
    // loadedStart may lie a little above it but never below.
    u8* before = cursor_;
    charbaseLoadAnims(set, &cursor_, memory_ + kMemoryBytes, nullptr);
    EXPECT_EQ(set->loadCount, 1);
    EXPECT_EQ((uintptr_t)set->loadedStart % 64, 0u);
    EXPECT_GE(set->loadedStart, before);
    EXPECT_EQ(set->loadedEnd, cursor_);
    // The pack kept what the set needs: the unused member was squeezed out.
    EXPECT_LT(cursor_ - set->loadedStart, 100 + (long)walk.size() * 2 + (long)overlay.size() + 1024);
    // This pointer is read again after the releases, where the same slots must first keep and then
    // lose their animations.
    const AnimFileRef* f = set->files;
    ASSERT_NE(f[0].anim, nullptr);
    EXPECT_FLOAT_EQ(VxAnimLength(f[0].anim), 19.0f);
    EXPECT_EQ(f[1].anim, f[0].anim);  // missing: the first loaded one
    EXPECT_EQ(f[2].anim, nullptr);    // noload: neither loaded nor replaced
    // Exactly one trace is expected: the skipped file is marked noload, so its absence from memory
    // is not reported.
    EXPECT_EQ(Log().traces, (std::vector<std::string>{
                                "Pakfile chars\\walker\\Walker_PC.pak does not contain the anim file 'missing.an3'"}));
    // Entry 3 is D, whose overlay is found through the second animation index and not through the
    // file order.
    int second = set->entries[3].anim2;
    ASSERT_GE(second, 0);
    EXPECT_NE(f[second].anim, nullptr);
    EXPECT_FLOAT_EQ(VxAnimLength(f[second].anim), 9.0f);
    // The scene is recognised by its size: only the walker_pc.ghg member has 100 bytes.
    ASSERT_EQ(Log().scenesFromMemory, (std::vector<u32>{100}));
    EXPECT_NE(set->lods[0].object, nullptr);
    EXPECT_EQ(Log().materialClasses, (std::vector<int>{CB_MATERIAL_CLASS, 3}));

    // The load-time fix-up: exit phase, loop start, frames to phases, once.
    const AnimEntry& a = set->entries[0];
    // The written EXITFRAME 5 is divided by the walk length, 5 / 19, about 0.263. With no
    // LOOPFRAME the loop start stays at -1.
    EXPECT_FLOAT_EQ(a.exitPhase, 5.0f / 19.0f);
    EXPECT_EQ(a.loopStart, -1.0f);
    const ActivePoi& range = set->pois[a.first[CB_LIST_POIS]];
    EXPECT_FLOAT_EQ(range.start, 10.0f / 19.0f);
    // The end is not clamped: frame 20 of 19 gives about 1.053, a phase above 1.
    EXPECT_FLOAT_EQ(range.end, 20.0f / 19.0f);
    // The cleared flag marks the range as holding phases, so a later pass has no frames left to
    // convert.
    EXPECT_EQ(range.flags & CB_POI_FRAMES, 0);
    const ActivePoi& once = set->pois[a.first[CB_LIST_POIS] + 1];
    EXPECT_FLOAT_EQ(once.start, 15.0f / 19.0f);
    // A one-shot line has no written end, and after loading its end is phase 1.
    EXPECT_EQ(once.end, 1.0f);
    EXPECT_FLOAT_EQ(set->funcs[a.first[CB_LIST_FUNCS]].end, 20.0f / 19.0f);
    const AnimEntry& b = set->entries[1];
    EXPECT_EQ(b.exitFrame, 10);  // from the loop frame
    EXPECT_EQ(b.loopStart, 10.0f);
    // B's own file is missing, so the divisor is the length of the substitute, 19.
    EXPECT_FLOAT_EQ(b.exitPhase, 10.0f / 19.0f);
    EXPECT_EQ(set->entries[2].exitPhase, 1.0f);  // no loaded animation

    // A second load counts and loads nothing, nor converts again.
    u8* after = cursor_;
    // The reference range still points at the stored activation. Were it converted twice, 10 / 19
    // would shrink to about 0.028.
    charbaseLoadAnims(set, &cursor_, memory_ + kMemoryBytes, nullptr);
    EXPECT_EQ(set->loadCount, 2);
    EXPECT_EQ(cursor_, after);
    EXPECT_FLOAT_EQ(range.start, 10.0f / 19.0f);
    // The return value is the count that remains, 2 to 1 here. The animations must survive until
    // it reaches 0.
    EXPECT_EQ(charbaseReleaseAnimSet(set), 1);
    EXPECT_NE(f[0].anim, nullptr);
    EXPECT_EQ(charbaseReleaseAnimSet(set), 0);
    EXPECT_EQ(f[0].anim, nullptr);
    EXPECT_EQ(set->lods[0].object, nullptr);
    EXPECT_EQ(Log().scenesFreed.size(), 1u);
    // Releasing a set whose count is already 0, or a null set, returns 0 and does not go negative.
    EXPECT_EQ(charbaseReleaseAnimSet(set), 0);
    EXPECT_EQ(charbaseReleaseAnimSet(nullptr), 0);
}

// Without packs, the animations come from single files in the character's folder, and the scene is
// asked for by name instead of from memory.
TEST_F(Sets, LooseFilesPrefixesAndTheSecondDataFolder) {
    ASSERT_EQ(Init({CB_TAG_NO_PACK, 1, CB_TAG_ALT_DATA_FOLDER, (CharTagWord) "/alt/data/"}), 1);
    EXPECT_STREQ(charbaseGetInfo().altDataFolder, "/alt/data/");
    AnimSet* set = Parse("walker.def", kWalker);
    ASSERT_NE(set, nullptr);
    PutBytes("chars/walker/walk.an3", Anim(12));
    PutBytes("chars/walker/overlay.bsa", Anim(6, VX_ANIM_TAG_ANI4));
    // Its 40 frames would show up in the length check below if the pack were read after all.
    PutBytes("chars/walker/Walker_PC.pak", Bundle({{"walk.an3", Anim(40)}}));  // not used without packs
    charbaseLoadAnims(set, &cursor_, memory_ + kMemoryBytes, "HI_");
    ASSERT_NE(set->files[0].anim, nullptr);
    EXPECT_FLOAT_EQ(VxAnimLength(set->files[0].anim), 12.0f);
    EXPECT_EQ(set->files[0].raw, (uintptr_t)set->files[0].anim);  // the block after the fix-up word
    EXPECT_EQ(set->files[1].anim, set->files[0].anim);
    EXPECT_EQ(Log().traces, (std::vector<std::string>{"unable to load chars\\walker\\missing.an3"}));
    // LOD scenes: the prefixed name first, with the second data folder and
    // the high-resolution pack around them.
    EXPECT_EQ(Log().scenesNamed, (std::vector<std::string>{"chars\\walker\\HI_walker_pc.ghg", "chars\\walker\\walker_pc.ghg"}));
    // The data folder is swapped only around the scene load: the log holds the second folder at
    // that moment, and the path read back afterwards is the first one again.
    EXPECT_EQ(Log().scenesNamedDataPath[0], "/alt/data/");
    char path[VX_FILE_FOLDER_MAX];
    VxFileGetDataPath(path);
    EXPECT_EQ(std::string(path), dir_ + "/");
    EXPECT_EQ(Log().hires, 1);
    EXPECT_EQ(Log().mainPak, 1);
}

// Three packs with lengths 40, 30 and 22 reveal by length alone which one was opened.
TEST_F(Sets, APrefixedPackIsTriedFirst) {
    ASSERT_EQ(Init(), 1);
    AnimSet* set = Parse("walker.def", kWalker);
    PutBytes("chars/walker/Walker_PC.pak", Bundle({{"walk.an3", Anim(40)}}));
    // The scene member carries the prefix too and is three bytes long, which is the size the
    // memory log must show.
    PutBytes("chars/walker/HI_Walker_PC.pak", Bundle({{"walk.an3", Anim(30)}, {"HI_walker_pc.ghg", {1, 2, 3}}}));
    charbaseLoadAnims(set, &cursor_, memory_ + kMemoryBytes, "HI_");
    ASSERT_NE(set->files[0].anim, nullptr);
    EXPECT_FLOAT_EQ(VxAnimLength(set->files[0].anim), 30.0f);
    EXPECT_EQ(Log().scenesFromMemory, (std::vector<u32>{3}));
    charbaseReleaseAnimSet(set);
    // Without the prefixed pack, the plain one.
    AnimSet* other = Parse("other.def", "CHARACTER Other\n  PATH chars\\walker\n  ANIMGROUP G\n    ANIMENTRY A walk\n"
                                        "    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n");
    // The pack takes its name from the character, not from the folder, so Other shares Walker's
    // folder without sharing its pack.
    PutBytes("chars/walker/Other_PC.pak", Bundle({{"walk.an3", Anim(22)}}));
    charbaseLoadAnims(other, &cursor_, memory_ + kMemoryBytes, "HI_");
    ASSERT_NE(other->files[0].anim, nullptr);
    EXPECT_FLOAT_EQ(VxAnimLength(other->files[0].anim), 22.0f);
}

// Covers a dependency that is already loaded, one that is not defined, and two characters that
// depend on each other.
TEST_F(Sets, DependenciesLoadFirstAndACycleIsSkipped) {
    ASSERT_EQ(Init(), 1);
    Parse("deps.def",
          "CHARACTER Base\n  ANIMGROUP G\n    ANIMENTRY A base\n    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n"
          "CHARACTER Top\n  DEPENDS Base Nobody\n  ANIMGROUP G\n    ANIMENTRY A top\n    ENDANIMENTRY\n  ENDANIMGROUP\nENDCHARACTER\n"
          "CHARACTER Ping\n  DEPENDS Pong\nENDCHARACTER\n"
          "CHARACTER Pong\n  DEPENDS Ping\nENDCHARACTER\n");
    AnimSet* base = charbaseFindCharacter("Base");
    AnimSet* top = charbaseFindCharacter("Top");
    ASSERT_TRUE(base && top);
    // Base has no PATH line, so its pack is looked up in a folder named after the character.
    PutBytes("Base/Base_PC.pak", Bundle({{"base.an3", Anim(8)}}));
    PutBytes("Top/Top_PC.pak", Bundle({{"top.an3", Anim(9)}}));
    charbaseLoadAnims(base, &cursor_, memory_ + kMemoryBytes, nullptr);
    EXPECT_EQ(base->loadCount, 1);
    charbaseLoadAnims(top, &cursor_, memory_ + kMemoryBytes, nullptr);
    EXPECT_EQ(top->loadCount, 1);
    EXPECT_EQ(base->loadCount, 2);  // one more for the dependency
    EXPECT_GE(base->loadedEnd, base->loadedStart);
    // An undefined dependency is reported once and does not stop Top from loading its own
    // animations.
    EXPECT_EQ(ReportsWith("dependency Nobody is not defined"), 1);
    EXPECT_NE(top->files[0].anim, nullptr);
    // Releasing Top also gives back the count it took on Base, 2 to 1, so Base stays loaded for
    // its first user.
    EXPECT_EQ(charbaseReleaseAnimSet(top), 0);
    EXPECT_EQ(base->loadCount, 1);

    AnimSet* ping = charbaseFindCharacter("Ping");
    AnimSet* pong = charbaseFindCharacter("Pong");
    // Ping loads Pong, which asks for Ping again. That second request is reported and dropped, so
    // both counts end at 1.
    charbaseLoadAnims(ping, &cursor_, memory_ + kMemoryBytes, nullptr);
    EXPECT_EQ(ping->loadCount, 1);
    EXPECT_EQ(pong->loadCount, 1);
    EXPECT_EQ(ReportsWith("dependency cycle"), 1);
    EXPECT_EQ(charbaseReleaseAnimSet(ping), 0);
    // Release follows the same chain and must also stop at the cycle, leaving Pong at 0.
    EXPECT_EQ(pong->loadCount, 0);
}

TEST_F(Sets, IteratorsWalkSoundsAndPoiDataInOrder) {
    ASSERT_EQ(Init(), 1);
    // Two separate run functions, because the iterator selects activations by the run function of
    // their handler.
    static PoiRunFunc runA = [](AnimInstance*, const VuMtx*, uintptr_t, ActivePoi*) {};
    static PoiRunFunc runB = [](AnimInstance*, const VuMtx*, uintptr_t, ActivePoi*) {};
    // The data records the index of the point of interest. Foot is defined after Hand, so it has
    // index 1 and yields 101.
    ASSERT_EQ(charbaseAddHandlerSet("A", [](VxFPar*, ActivePoi* a) { a->data = 100 + (uintptr_t)a->poi; }, runA), 0);
    ASSERT_EQ(charbaseAddHandlerSet("B", [](VxFPar*, ActivePoi* a) { a->data = 200; }, runB), 1);
    // Handler names match without regard to case, and an unknown name gives -1.
    EXPECT_EQ(charbaseFindPoiHandler("b"), 1);
    EXPECT_EQ(charbaseFindPoiHandler("C"), -1);
    // The extra lines go in before the first ANIMGROUP, so they belong to the character and not to
    // an entry.
    AnimSet* set = Parse("walker.def", std::string(kWalker).replace(std::string(kWalker).find("  ANIMGROUP"), 0,
                                                                     "  DEFINEPOI Foot 2\n  ACTIVATEGLOBALPOI Foot A\n"
                                                                     "  ACTIVATEGLOBALPOI Hand B\n"));
    ASSERT_NE(set, nullptr);
    // Give the entry's activations handlers too.
    ActivePoi* entryPois = set->pois + set->entries[0].first[CB_LIST_POIS];
    // The text names no handler for these two, so handler index 0, the one returned for A, is set
    // by hand with data that can be told apart.
    entryPois[0].handler = 0, entryPois[0].data = 7;
    entryPois[1].handler = 0, entryPois[1].data = 8;
    // Four zeros are the start position. The iterator keeps its place in this array, so a new walk
    // needs a fresh one.
    u16 it[4] = {0, 0, 0, 0};
    uintptr_t data;
    std::vector<uintptr_t> got;
    while (charbaseNextPoiData(set, runA, it, &data)) got.push_back(data);
    // The global activation comes first, then those of the entry in written order. The global one
    // for Hand belongs to B and is left out.
    EXPECT_EQ(got, (std::vector<uintptr_t>{101, 7, 8}));
    u16 itB[4] = {0, 0, 0, 0};
    ASSERT_EQ(charbaseNextPoiData(set, runB, itB, &data), 1);
    EXPECT_EQ(data, 200u);
    EXPECT_EQ(charbaseNextPoiData(set, runB, itB, &data), 0);

    // Sounds: -2 is a sound of its own; an index of -1 is skipped.
    set->sounds[set->entries[1].first[CB_LIST_SOUNDS]].sound = -1;
    u16 s[4] = {0, 0, 0, 0};
    s32 sound;
    std::vector<s32> sounds;
    while (charbaseNextSoundEvent(set, s, &sound)) sounds.push_back(sound);
    // Entry A supplies 3 and -2. The sound of entry B was overwritten with -1 above and does not
    // appear.
    EXPECT_EQ(sounds, (std::vector<s32>{3, -2}));
    // Asking again after the end keeps answering 0.
    EXPECT_EQ(charbaseNextSoundEvent(set, s, &sound), 0);
}

namespace {

std::atomic<int> g_frames{0};
// A fixed frame time makes the minimum display time a matter of counting frames, so the result
// does not hang on the speed of the machine.
void LoadingFrame() {
    ++g_frames;
    VxSys.frameTime = 0.02f;
    std::this_thread::yield();
}

}  // namespace

TEST_F(Sets, BackgroundFormsRunOnTheWorkerWhileLoadingFramesAreDrawn) {
    ASSERT_EQ(Init(), 1);
    VxBGStart();
    CharbaseHooks hooks = TestHooks();
    hooks.drawLoadingFrame = LoadingFrame;
    charbaseSetHooks(&hooks);
    Put("walker.def", kWalker);
    PutBytes("chars/walker/Walker_PC.pak", Bundle({{"walk.an3", Anim(19)}}));
    g_frames = 0;
    // The hook overwrites this global, so the old value is saved here and put back before the test
    // ends.
    const f32 frameTime = VxSys.frameTime;
    AnimSet* set = charbaseLoadCharacter("walker.def", &cursor_, memory_ + kMemoryBytes);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(AnimSetName(set, set->name), "Walker");
    EXPECT_GE(g_frames.load(), 5);  // a tenth of a second at 0.02 s a frame
    // The count starts over so that the second background form has to draw its own five frames.
    g_frames = 0;
    EXPECT_EQ(charbaseLoadAnimsBackground(set, &cursor_, memory_ + kMemoryBytes, nullptr), 1);
    EXPECT_NE(set->files[0].anim, nullptr);
    EXPECT_GE(g_frames.load(), 5);
    EXPECT_EQ(VxBGIsFreezing(), 0);
    VxSys.frameTime = frameTime;
    // A name longer than the job carries is cut with a warning.
    EXPECT_EQ(charbaseLoadCharacter(std::string(200, 'n').c_str(), &cursor_, memory_ + kMemoryBytes), nullptr);
    EXPECT_EQ(ReportsWith("character file name"), 1);
}
