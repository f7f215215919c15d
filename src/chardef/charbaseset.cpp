// Defined characters: finding sets and their names, copying a finished set
// into the caller's memory, loading its animations and LOD scenes and
// releasing them, and the background forms of definition and loading.
//
// Loading: a set's dependencies load first, each counting a load of its own;
// a set already loading is not entered again, so a dependency cycle ends with
// a warning. The set's data then starts on a 64-byte boundary of the cursor:
// from its pack "<folder>\<name>_PC.pak" when packs are on (the members it
// needs kept, the rest squeezed out, animations made ready in place), else
// from loose files "<folder>\<name><suffix>". An animation that did not load
// takes the set's first loaded one. Every name used to build a path comes
// from a definition and must stay inside the data folder.
#include <atomic>
#include <cstdarg>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "vx2api/vxanim/vxanim.h"
#include "pc/d3dapicalls.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

using namespace charbase;

namespace {

constexpr uintptr_t kSetDataAlign = 64;
constexpr uintptr_t kPackAlign = 16;
constexpr f32 kLoadingFramesSeconds = 0.1f;

// Rounds up to the next multiple of a, which must be a power of two because the mask is built from
// a - 1. With a = 16, address 0x1001 becomes 0x1010, while 0x1010 stays as it is.
u8* AlignUp(u8* p, uintptr_t a) { return reinterpret_cast<u8*>(((uintptr_t)p + a - 1) & ~(a - 1)); }

// Formats a path; false (with a warning) when it does not fit.
bool MakePath(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool MakePath(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(out, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would need, without the terminator, so n equal
    // to size already means the last character was cut. A cut path is emptied so that no caller
    // opens a different file by accident.
    if (n < 0 || (size_t)n >= size) {
        VX_WARNING("character path \"%.48s...\" is too long", out);
        out[0] = 0;
        return false;
    }
    return true;
}

// Derives the playback values that depend on animation lengths, so it must run once the files'
// anim pointers are settled. It runs again on each repeated load: the loop and exit values are
// simply recomputed, while the ranges are guarded by their frame flags.
void LoadFixup(AnimSet* set) {
    for (int i = 0; i < set->entryCount; ++i) {
        AnimEntry& e = set->entries[i];
        // A looping entry without an exit frame of its own leaves at its loop frame. This has to
        // come before exitPhase is worked out from exitFrame below.
        if (e.loopFrame >= 0 && e.exitFrame < 0) e.exitFrame = e.loopFrame;
        e.loopStart = e.loopFrame >= 0 ? (f32)e.loopFrame : -1.0f;
        const void* anim = (e.anim >= 0 && e.anim < set->fileCount) ? set->files[e.anim].anim : nullptr;
        const f32 length = anim ? VxAnimLength(anim) : 0.0f;
        // The exit frame as a fraction of the length: frame 15 of a 30-long animation gives 0.5.
        // Without an exit frame or a usable length the phase is 1, the very end.
        e.exitPhase = (e.exitFrame >= 0 && length > 0.0f) ? (f32)e.exitFrame / length : 1.0f;
        // With no length there is nothing to divide by. The ranges stay in frames with their flags
        // set, so a later call can still convert them.
        if (!(length > 0.0f)) continue;
        for (int k = 0; k < e.count[CB_LIST_POIS]; ++k) {
            ActivePoi& a = set->pois[e.first[CB_LIST_POIS] + k];
            if (!(a.flags & CB_POI_FRAMES)) continue;
            a.start /= length;
            // A one-shot has no converted end; only its start is scaled.
            if (!(a.flags & CB_POI_ONE_SHOT)) a.end /= length;
            // Clearing the flag records that the range is now a fraction. Otherwise the next load
            // of the set, or another entry sharing the record, would divide it a second time.
            a.flags &= (u8)~CB_POI_FRAMES;
        }
        for (int k = 0; k < e.count[CB_LIST_FUNCS]; ++k) {
            SemRange& r = set->funcs[e.first[CB_LIST_FUNCS] + k];
            if (!(r.flags & CB_SEM_FRAMES)) continue;
            r.start /= length;
            if (!(r.flags & CB_SEM_ONE_SHOT)) r.end /= length;
            r.flags &= (u8)~CB_SEM_FRAMES;
        }
    }
}

const char* SuffixOf(const AnimFileRef& f) {
    return (f.flags & CB_FILE_SECOND) ? S().anim2Suffix : S().animSuffix;
}

// Without a scene hook the result is null and the cursor does not move, so a set can load its
// animations with no LOD scenes at all.
void* LoadScene(const char* name, u8** cursor, u8* end) {
    const CharbaseHooks& h = Hooks();
    return h.sceneLoadNamed ? h.sceneLoadNamed(name, cursor, end) : nullptr;
}

// Loose LOD file name with the prefix put in front of its base name.
bool PrefixedName(char* out, size_t size, const char* path, const char* prefix) {
    char dir[VX_FILE_NAME_MAX], base[VX_FILE_NAME_MAX], ext[VX_FILE_NAME_MAX];
    VxFileDirName(dir, path);
    VxFileBaseName(base, path);
    VxFileExtension(ext, path);
    return MakePath(out, size, "%s\\%s%s.%s", dir, prefix, base, ext);
}

// Works in three steps: mark the wanted members, compact the pack, then build objects from what
// remains. Member numbers are carried across the compaction, and data addresses are asked for only
// after it. False sends the caller on to the loose files.
bool LoadFromPack(AnimSet* set, VxPakFile* pak, const char* packName, const char* folder, const char* prefix,
                  u8** cursor, u8* end) {
    State& s = S();
    char name[VX_FILE_NAME_MAX];
    int* lodMember = nullptr;
    if (set->lodCount > 0) {
        lodMember = static_cast<int*>(VX_MEM_ALLOC((u32)(sizeof(int) * set->lodCount)));
        if (!lodMember) return false;
    }
    for (int i = 0; i < set->lodCount; ++i) {
        const char* scene = AnimSetName(set, set->lods[i].scene);
        int n = 0;
        // The prefixed scene is preferred. The plain name is tried when there is no prefix, when
        // the prefixed name is too long or when the pack does not hold it; n stays 0 if neither is
        // found.
        if (prefix && MakePath(name, sizeof name, "%s%s%s", prefix, scene, s.lodSuffix))
            n = VxPakFileFindEntry(pak, name);
        if (!n && MakePath(name, sizeof name, "%s%s", scene, s.lodSuffix)) n = VxPakFileFindEntry(pak, name);
        if (n) VxPakFileSetKeep(pak, n, 1);
        lodMember[i] = n;
    }
    for (int i = 0; i < set->fileCount; ++i) {
        AnimFileRef& f = set->files[i];
        // Until the last loop of this function raw holds a pack member number, with 0 for none.
        // That loop replaces it with the image address, or with 0 again.
        f.raw = 0;
        if (f.flags & CB_FILE_NOLOAD) continue;
        if (!MakePath(name, sizeof name, "%s%s", AnimSetName(set, f.name), SuffixOf(f))) continue;
        int n = VxPakFileFindEntry(pak, name);
        if (n) {
            VxPakFileSetKeep(pak, n, 1);
            f.raw = (uintptr_t)n;
        } else {
            Trace("Pakfile %s does not contain the anim file '%s'", packName, name);
        }
    }
    // Squeezing out the unmarked members shortens the pack, and the cursor drops by the same
    // amount. This must come before the scenes load, since they take their memory from the cursor
    // and would otherwise leave a gap behind the pack.
    u32 freed = VxPakFileCompact(pak);
    *cursor -= freed;
    for (int i = 0; i < set->lodCount; ++i) {
        void* data = nullptr;
        u32 size = 0;
        const CharbaseHooks& h = Hooks();
        // A scene the pack lacks is looked for as a loose file, under its plain name only.
        // Animations get no such second chance: one missing from the pack ends this function
        // without a loaded image.
        if (lodMember[i] && VxPakFileGetEntry(pak, lodMember[i], &data, &size)) {
            set->lods[i].object = h.sceneLoadMemory ? h.sceneLoadMemory(data, size, cursor, end) : nullptr;
        } else if (MakePath(name, sizeof name, "%s\\%s%s", folder, AnimSetName(set, set->lods[i].scene), s.lodSuffix)) {
            set->lods[i].object = LoadScene(name, cursor, end);
        }
    }
    for (int i = 0; i < set->fileCount; ++i) {
        AnimFileRef& f = set->files[i];
        void* data = nullptr;
        u32 size = 0;
        if (!f.raw || !VxPakFileGetEntry(pak, (int)f.raw, &data, &size)) {
            f.raw = 0;
            continue;
        }
        // The image pointer goes in by address, and raw keeps whatever it holds after the call,
        // which need not be the member's own start.
        void* image = data;
        f.anim = VxAnimFromMemory(size, &image);
        f.raw = f.anim ? (uintptr_t)image : 0;
    }
    if (lodMember) VX_MEM_FREE(lodMember);
    return true;
}

// Fills the same fields as LoadFromPack, but from single files, with each scene and animation
// placed at the cursor in turn. The prefix applies to LOD scenes and not to animations.
void LoadLoose(AnimSet* set, const char* folder, const char* prefix, u8** cursor, u8* end) {
    State& s = S();
    const CharbaseHooks& h = Hooks();
    char name[VX_FILE_NAME_MAX], prefixed[VX_FILE_NAME_MAX];
    char savedPath[VX_FILE_FOLDER_MAX] = {0};
    const bool alt = s.altDataFolder && s.altDataFolder[0];
    if (set->lodCount > 0) {
        // Only the LOD scenes come from the alternative data folder. The current path is saved
        // first and put back after the loop, because the animations below must again be found
        // under the normal one.
        if (alt) {
            VxFileGetDataPath(savedPath);
            VxFileSetDataPath(s.altDataFolder);
        }
        if (h.selectHiresPak) h.selectHiresPak();
        for (int i = 0; i < set->lodCount; ++i) {
            if (!MakePath(name, sizeof name, "%s\\%s%s", folder, AnimSetName(set, set->lods[i].scene), s.lodSuffix))
                continue;
            void* scene = nullptr;
            if (prefix && PrefixedName(prefixed, sizeof prefixed, name, prefix)) scene = LoadScene(prefixed, cursor, end);
            if (!scene) scene = LoadScene(name, cursor, end);
            set->lods[i].object = scene;
        }
        if (h.selectMainPak) h.selectMainPak();
        if (alt) VxFileSetDataPath(savedPath);
    }
    for (int i = 0; i < set->fileCount; ++i) {
        AnimFileRef& f = set->files[i];
        f.raw = 0;
        if (f.flags & CB_FILE_NOLOAD) continue;
        if (!MakePath(name, sizeof name, "%s\\%s%s", folder, AnimSetName(set, f.name), SuffixOf(f))) continue;
        void* raw = nullptr;
        f.anim = VxAnimLoadFile(name, cursor, end, &raw);
        f.raw = (uintptr_t)raw;
        // When the memory is used up to its end, the message is left out; it would otherwise
        // repeat for each remaining file.
        if (!f.anim && *cursor != end) Trace("unable to load %s", name);
    }
}

// ---------------------------------------------------------------- background jobs

enum JobKind : int { kJobDefine = 0, kJobLoad = 1 };

// Copied byte by byte into the job and out again, so it must stay trivially copyable. The cursor
// and prefix are still the caller's own pointers; they remain valid because RunInBackground does
// not return before the job is done.
struct JobArgs {
    int kind;
    char name[CB_LOAD_NAME_MAX + 1];
    AnimSet* set;
    u8** cursor;
    u8* end;
    const char* prefix;
};
static_assert(sizeof(JobArgs) <= VX_BG_ARG_BYTES, "job arguments fit the worker's argument area");

// 1 while a queued job is outstanding. There is one flag and one pair of result variables, so the
// design holds one background request at a time.
std::atomic<int> g_pending{0};
// Results come back through these variables, since JobWork works on its own copy of the arguments
// and nothing written there would reach the caller.
AnimSet* g_jobSet;
int g_jobCount;

void RunJob(const JobArgs& a) {
    if (a.kind == kJobDefine) {
        g_jobSet = charbaseParseFile(a.name, a.cursor, a.end);
    } else {
        charbaseLoadAnims(a.set, a.cursor, a.end, a.prefix);
        g_jobCount = a.set ? a.set->loadCount : 0;
    }
}

void JobWork(VxBGJob* job) {
    JobArgs a;
    std::memcpy(&a, job->arguments, sizeof a);
    RunJob(a);
}

void JobDone(VxBGJob*) { g_pending.store(0); }

// Runs the job on the worker and draws loading frames until it is done and
// a tenth of a second has been shown.
void RunInBackground(const JobArgs& args) {
    // A job that itself asks for background work runs it at once. Queuing it and waiting here
    // would block the very thread that has to carry it out.
    if (VxBGIsWorkerThread()) {
        RunJob(args);
        return;
    }
    // Read before the freeze below changes the answer. The queue has to be thawed while this
    // function waits, so a caller's freeze is lifted for that time and restored at the end.
    const bool wasFreezing = VxBGIsFreezing() != 0;
    VxBGFreeze();
    // Set before the job is queued. Done afterwards, it could overwrite the 0 from a job that had
    // already finished, and the loop below would never end.
    g_pending.store(1);
    VxBGJob* job = VxBGQueueData(JobWork, JobDone, &args, sizeof args);
    VxBGThaw();
    if (!job) {
        // No worker (or no free job): the work runs here.
        g_pending.store(0);
        RunJob(args);
    }
    const CharbaseHooks& h = Hooks();
    f32 shown = 0.0f;
    bool stalled = false;  // frames that measure no time never add up to the tenth
    for (;;) {
        const bool done = g_pending.load() == 0;
        // The job must be done in every case; the other conditions only prolong the display. With
        // frames of 0.04 seconds, a job that finishes at once still shows three, as 0.08 is below
        // the tenth and 0.12 is past it. Without a drawing hook the loop ends as soon as the job
        // does.
        if (done && (!h.drawLoadingFrame || shown >= kLoadingFramesSeconds || stalled)) break;
        if (h.drawLoadingFrame) {
            h.drawLoadingFrame();
            const f32 dt = VxGetFrameTime();
            shown += dt;
            stalled = !(dt > 0.0f);
        } else {
            VxBGWaitStep();
        }
    }
    if (wasFreezing) VxBGFreeze();
}

template <typename T>
T* CopyArray(u8** at, const T* from, int count) {
    // Alignment is at least 4 even for characters, so each array starts on a 4-byte boundary. A
    // string block of 5 bytes at 0x1000 makes the next 4-aligned array start at 0x1008.
    u8* p = AlignUp(*at, alignof(T) > 4 ? alignof(T) : 4);
    *at = p + sizeof(T) * (size_t)(count > 0 ? count : 0);
    // A null source only moves the position on and copies nothing. The planning pass of
    // charbaseCopyOutAnimSet uses this to measure with the same arithmetic as the real copy.
    if (!from) return reinterpret_cast<T*>(p);
    if (count > 0) std::memmove(p, from, sizeof(T) * (size_t)count);
    return reinterpret_cast<T*>(p);
}

// The range check comes first, so a record with no handler, or one outside the registered
// handlers, simply does not match.
bool RunsWith(const ActivePoi& a, PoiRunFunc run) {
    const State& s = S();
    return a.handler >= 0 && a.handler < s.poiHandlerCount && s.poiHandlers[a.handler].run == run;
}

}  // namespace

// ---------------------------------------------------------------- finding

AnimSet* charbaseFindCharacter(const char* name) {
    if (!name) return nullptr;
    for (AnimSet* set = S().definedHead; set; set = set->next)
        if (VxStrICmp(AnimSetName(set, set->name), name) == 0) return set;
    return nullptr;
}

int charbaseFindAnimGroup(const AnimSet* set, const char* name) {
    if (!set || !name) return -1;
    for (int i = 0; i < set->groupCount; ++i)
        if (VxStrICmp(AnimSetName(set, set->groups[i].name), name) == 0) return i;
    return -1;
}

int charbaseFindAnimGroupOfInstance(const AnimInstance* instance, const char* name) {
    return instance ? charbaseFindAnimGroup(instance->set, name) : -1;
}

int charbaseFindPoiDef(const AnimSet* set, const char* name) {
    if (!set || !name) return -1;
    for (int i = 0; i < set->poiDefCount; ++i)
        if (VxStrICmp(AnimSetName(set, set->poiDefs[i].name), name) == 0) return i;
    return -1;
}

int charbaseFindPoiDefOfInstance(const AnimInstance* instance, const char* name) {
    return instance ? charbaseFindPoiDef(instance->set, name) : -1;
}

int charbaseFindJointDef(const AnimSet* set, const char* name) {
    if (!set || !name) return -1;
    for (int i = 0; i < set->jointDefCount; ++i)
        if (VxStrICmp(AnimSetName(set, set->jointDefs[i].name), name) == 0) return i;
    return -1;
}

// Path is an offset into the set's strings. Zero or less means the definition gave no folder, and
// the set's own name serves as the folder name.
const char* charbaseSetFolder(const AnimSet* set) {
    if (!set) return "";
    return set->path > 0 ? AnimSetName(set, (u16)set->path) : AnimSetName(set, set->name);
}

// ---------------------------------------------------------------- copy-out

int charbaseCopyOutAnimSet(AnimSet* set, u8** cursor, u8* end) {
    if (!set || !cursor || !*cursor || !end) return 0;
    VxPcNestEnter();
    // Plan first: nothing is written unless all of it fits.
    u8* at = *cursor;
    // These calls must match the copying calls below in order, type and count. Padding depends on
    // what precedes each array, so a list added or moved in one pass only would make the size
    // check wrong.
    CopyArray<char>(&at, nullptr, set->stringLength);
    CopyArray<AnimGroup>(&at, nullptr, set->groupCount);
    CopyArray<AnimEntry>(&at, nullptr, set->entryCount);
    CopyArray<AnimFileRef>(&at, nullptr, set->fileCount);
    CopyArray<PoiDef>(&at, nullptr, set->poiDefCount);
    CopyArray<JointDef>(&at, nullptr, set->jointDefCount);
    CopyArray<ActivePoi>(&at, nullptr, set->poiCount);
    CopyArray<SemRange>(&at, nullptr, set->funcCount);
    CopyArray<AnimFlagRange>(&at, nullptr, set->flagRangeCount);
    CopyArray<NextAnimRule>(&at, nullptr, set->ruleCount);
    CopyArray<SoundEvent>(&at, nullptr, set->soundCount);
    CopyArray<LayerRange>(&at, nullptr, set->layerCount);
    CopyArray<AnimLod>(&at, nullptr, set->lodCount);
    at = AlignUp(at, 4);
    if (at > end) {
        VxPcNestLeave();
        return 0;
    }
    // Starts over from the same cursor, so each array lands exactly where the plan put it.
    at = *cursor;
    set->copyStart = AlignUp(at, 4);
    set->strings = CopyArray<char>(&at, set->strings, set->stringLength);
    set->groups = CopyArray<AnimGroup>(&at, set->groups, set->groupCount);
    set->entries = CopyArray<AnimEntry>(&at, set->entries, set->entryCount);
    set->files = CopyArray<AnimFileRef>(&at, set->files, set->fileCount);
    set->poiDefs = CopyArray<PoiDef>(&at, set->poiDefs, set->poiDefCount);
    set->jointDefs = CopyArray<JointDef>(&at, set->jointDefs, set->jointDefCount);
    set->pois = CopyArray<ActivePoi>(&at, set->pois, set->poiCount);
    set->funcs = CopyArray<SemRange>(&at, set->funcs, set->funcCount);
    set->flagRanges = CopyArray<AnimFlagRange>(&at, set->flagRanges, set->flagRangeCount);
    set->rules = CopyArray<NextAnimRule>(&at, set->rules, set->ruleCount);
    set->sounds = CopyArray<SoundEvent>(&at, set->sounds, set->soundCount);
    set->layers = CopyArray<LayerRange>(&at, set->layers, set->layerCount);
    set->lods = CopyArray<AnimLod>(&at, set->lods, set->lodCount);
    at = AlignUp(at, 4);
    set->copyEnd = at;
    *cursor = at;
    VxPcNestLeave();
    return 1;
}

// ---------------------------------------------------------------- loading

void charbaseLoadAnims(AnimSet* set, u8** cursor, u8* end, const char* prefix) {
    State& s = S();
    const CharbaseHooks& h = Hooks();
    if (!set || !cursor || !*cursor || !end) return;
    // Tested before loadCount, which is still 0 while the set is loading and so could not stop a
    // cycle. It also comes before the material class is changed, leaving nothing to restore on
    // this return.
    if (set->flags & CB_SET_LOADING) {
        VX_WARNING("character %s: dependency cycle, not loaded again", AnimSetName(set, set->name));
        return;
    }
    // The class applies to everything loaded below, and the previous one is restored on both later
    // returns. Nested dependency loads save and restore it in the same way.
    const int previousClass = h.materialSetClass ? h.materialSetClass(CB_MATERIAL_CLASS) : 0;
    if (set->loadCount != 0) {
        LoadFixup(set);
        set->loadCount++;
        if (h.materialSetClass) h.materialSetClass(previousClass);
        return;
    }
    set->flags |= CB_SET_LOADING;
    for (s16 d : set->depends) {
        if (d < 0) continue;
        const char* name = AnimSetName(set, (u16)d);
        AnimSet* dep = charbaseFindCharacter(name);
        if (!dep) {
            VX_WARNING("character %s: dependency %s is not defined", AnimSetName(set, set->name), name);
            continue;
        }
        charbaseLoadAnims(dep, cursor, end, prefix);
    }
    // Taken after the dependencies have loaded, so loadedStart to loadedEnd spans this set's data
    // and not theirs. A cursor at 0x1010 moves to 0x1040. If rounding passes the end, the cursor
    // stops at the end, leaving no room rather than a position outside the memory.
    u8* at = AlignUp(*cursor, kSetDataAlign);
    *cursor = at < end ? at : end;
    set->loadedStart = *cursor;
    const char* folder = charbaseSetFolder(set);
    const char* name = AnimSetName(set, set->name);
    if (NameInsideData(folder, "character folder") && NameInsideData(name, "character name")) {
        bool fromPack = false;
        if (s.packs) {
            char pack[VX_FILE_NAME_MAX];
            VxPakFile* pak = nullptr;
            if (prefix && MakePath(pack, sizeof pack, "%s\\%s%s_%s.pak", folder, prefix, name, "PC"))
                pak = VxPakFileLoad(pack, cursor, end, kPackAlign);
            // A failed prefixed pack may have moved the cursor, so the plain pack starts again
            // from the set's own beginning.
            if (!pak) *cursor = set->loadedStart;
            if (!pak && MakePath(pack, sizeof pack, "%s\\%s_%s.pak", folder, name, "PC"))
                pak = VxPakFileLoad(pack, cursor, end, kPackAlign);
            if (pak) fromPack = LoadFromPack(set, pak, pack, folder, prefix, cursor, end);
            else *cursor = set->loadedStart;  // a refused pack keeps nothing
        }
        if (!fromPack) LoadLoose(set, folder, prefix, cursor, end);
    }
    // Entries never point at a missing animation while another one exists.
    void* first = nullptr;
    for (int i = 0; i < set->fileCount && !first; ++i) first = set->files[i].anim;
    for (int i = 0; i < set->fileCount && first; ++i) {
        AnimFileRef& f = set->files[i];
        // Files marked not to load keep their state and take no replacement.
        if (!(f.flags & CB_FILE_NOLOAD) && !f.anim) f.anim = first;
    }
    set->loadedEnd = *cursor;
    // Must follow the replacement above, because frame ranges are divided by the length of the
    // animation the entry will really play.
    LoadFixup(set);
    set->loadCount++;
    set->flags &= (u16)~CB_SET_LOADING;
    if (h.materialSetClass) h.materialSetClass(previousClass);
}

// Returns the set's load count after the job, not the number of animations; 0 means no load was
// counted.
int charbaseLoadAnimsBackground(AnimSet* set, u8** cursor, u8* end, const char* prefix) {
    JobArgs a = {};
    a.kind = kJobLoad;
    a.set = set;
    a.cursor = cursor;
    a.end = end;
    a.prefix = prefix;
    g_jobCount = 0;
    RunInBackground(a);
    return g_jobCount;
}

// The name is copied into the arguments, while cursor and end go through to the parser as given.
// The call returns only when the definition job has finished, with the set it produced.
AnimSet* charbaseLoadCharacter(const char* name, u8** cursor, u8* end) {
    JobArgs a = {};
    a.kind = kJobDefine;
    CopyBounded(a.name, sizeof a.name, name, "character file name");
    a.cursor = cursor;
    a.end = end;
    g_jobSet = nullptr;
    RunInBackground(a);
    return g_jobSet;
}

// Returns the loads still outstanding. Animation pointers are only forgotten, since their data
// lies in memory the loading caller supplied; scenes go back through the hook.
int charbaseReleaseAnimSet(AnimSet* set) {
    if (!set || set->loadCount <= 0) return 0;
    // The count drops before the dependencies are released below. When a cycle leads back here,
    // the set is already at 0 and the recursion stops.
    if (--set->loadCount > 0) return set->loadCount;
    const CharbaseHooks& h = Hooks();
    for (int i = 0; i < set->fileCount; ++i) {
        set->files[i].anim = nullptr;
        set->files[i].raw = 0;
    }
    for (int i = 0; i < set->lodCount; ++i) {
        if (set->lods[i].object && h.sceneFree) h.sceneFree(set->lods[i].object);
        set->lods[i].object = nullptr;
    }
    for (s16 d : set->depends) {
        if (d < 0) continue;
        charbaseReleaseAnimSet(charbaseFindCharacter(AnimSetName(set, (u16)d)));
    }
    return 0;
}

// Takes sets down whatever their load count. Handlers are called first, because they receive the
// set and it must still exist. Each pass reads the list head again, so the loop relies on FreeSet
// to unlink the set.
void charbaseReleaseAllAnimSets() {
    State& s = S();
    while (AnimSet* set = s.definedHead) {
        for (int i = 0; i < s.handlerCount; ++i)
            if (set->handlerWords[i] && s.handlers[i].release) s.handlers[i].release(set->handlerWords[i], set);
        FreeSet(set);
    }
}

// ---------------------------------------------------------------- iterators

namespace {

// The next record of one list of every entry, group by group, from the
// iterator's place (words 1 to 3: group, entry in the group, record); the
// iterator moves past it. -1 at the end.
template <typename Accept>
int NextInEntries(const AnimSet* set, AnimEntryList list, u16* it, Accept accept) {
    // Moving to the next group clears the entry and record words, and moving to the next entry
    // clears the record word; leftover values would skip records there. At the end the group word
    // stays at the group count, so further calls keep returning -1.
    for (; it[1] < (u16)set->groupCount; ++it[1], it[2] = 0, it[3] = 0) {
        const AnimGroup& g = set->groups[it[1]];
        for (; it[2] < (u16)g.entryCount; ++it[2], it[3] = 0) {
            const AnimEntry& e = set->entries[g.firstEntry + it[2]];
            while (it[3] < (u16)e.count[list]) {
                // The place is advanced before the record is tested, so rejected records are
                // passed too and the next call resumes behind this one. With first = 10 and word 3
                // at 2, record 12 is examined and word 3 becomes 3.
                const int r = e.first[list] + it[3]++;
                if (accept(r)) return r;
            }
        }
    }
    return -1;
}

}  // namespace

// The caller zeroes the iterator's four words to start and then leaves them alone between calls.
// Records whose sound is -1 are skipped, and word 0 is not used here.
int charbaseNextSoundEvent(const AnimSet* set, u16* it, s32* sound) {
    if (!set || !it) return 0;
    int r = NextInEntries(set, CB_LIST_SOUNDS, it, [&](int i) { return set->sounds[i].sound != -1; });
    if (r < 0) return 0;
    if (sound) *sound = set->sounds[r].sound;
    return 1;
}

// Walks the set-wide records first, which lead the pois array and are counted by word 0, and then
// those of the entries. A record that two entries list is returned for each of them.
int charbaseNextPoiData(const AnimSet* set, PoiRunFunc run, u16* it, uintptr_t* data) {
    if (!set || !it) return 0;
    int r = -1;
    // Once word 0 reaches the global count this loop is passed over, and later calls go straight
    // on among the entries.
    while (r < 0 && it[0] < (u16)set->globalPoiCount) {
        const int i = it[0]++;
        if (RunsWith(set->pois[i], run)) r = i;
    }
    if (r < 0) r = NextInEntries(set, CB_LIST_POIS, it, [&](int i) { return RunsWith(set->pois[i], run); });
    if (r < 0) return 0;
    if (data) *data = set->pois[r].data;
    return 1;
}
