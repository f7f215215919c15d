// The character-definition library ("CharBase").
//
// Every robot, drone and person of the game is a defined character: an
// AnimSet read from a CHARACTER block of a definition text (charbaseparse.cpp)
// with its animation groups and entries, the rules that switch between them,
// its points of interest and sound events, and the animations and LOD scenes
// it loads from one pack per character or from loose files
// (charbaseset.cpp).
//
// Set-up: the game calls charbaseInit once with a memory cursor and a tag
// list that sizes every pool and installs its callbacks (string store, sound
// finder and player, app data, copy-out...). All tables are carved, in a
// fixed order, from that memory and never freed piecemeal: sets return to a
// free list only when all sets are released, instances and hooks recycle
// through their pools. The per-character scratch arrays hold the character
// being defined; when its block ends they are copied into the caller's
// memory and emptied, so their limits are limits per character.
//
// Errors in definitions go to the console channel "CharBase" when the tag
// list opens it, prefixed with the file and line; reading always goes on.
// Failures of the library itself (a block too small for the pools, a string
// store that refuses, a name that would leave the data folder) are engine
// warnings.
//
// Threads: none of its own. Definitions and loads may run in a job of the
// background worker while the main thread only draws loading frames; no
// other library call may overlap such a job.
#include "chardef/charbase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "chardef/charbaseint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace charbase {

namespace {

// All state of the library except the hooks and the shared joint matrices. charbaseInitTags
// replaces it whole, so whatever is registered before a set-up is lost by it.
State g_state;
// Kept apart from g_state so that a new set-up does not clear it. The table has to be in place
// before charbaseInit, because the console channel is opened while the tag list is read.
CharbaseHooks g_hooks;
// One array for the whole library: whoever asks for it through charbaseGetJointMatrices gets the
// same memory, so a later user overwrites what an earlier one left there.
alignas(16) VuMtx g_sharedJoints[CB_SHARED_JOINTS];

const char kStartMark[] = "!STARTOFCHARDEF!";

// Default string store: appends the text with its terminator to the pool and returns the copy, or
// null when it does not fit. With a pool of 100 bytes and 95 used, "abcd" takes the last 5 bytes,
// while "abcde" needs 6 and is refused.
char* PoolStore(const char* text) {
    State& s = g_state;
    int n = VxStrLen(text) + 1;
    if (!s.pool || s.poolUsed + n > s.limits.stringPool) return nullptr;
    char* at = s.pool + s.poolUsed;
    std::memcpy(at, text, (size_t)n);
    s.poolUsed += n;
    return at;
}

// The mark is itself a stored text, so each call uses 17 bytes of the pool and returns null when
// the pool is full or has no size.
char* PoolMark() { return PoolStore(kStartMark); }
// Releasing a mark gives no pool space back; only charbaseResetDefinitions or a new set-up winds
// poolUsed back to 0.
void PoolRelease(char*) {}
// These stand in for callbacks the tag list does not set, so those pointers are not null after
// set-up. The sound finder answers -1, not 0, for a sound it does not know.
u32 NoUserWord() { return 0; }
void NoAppData(VxFPar*, AnimSet*) {}
void NoSound(s32, const VxVec*, f32) {}
s32 NoSoundFound(const char*) { return -1; }
void* NoPoiData(u32, u32) { return nullptr; }

// The alignment must be a power of two, or the mask is wrong. Example: 0x1003 aligned to 16
// becomes 0x1012, masked to 0x1010.
u8* AlignUp(u8* p, uintptr_t a) { return reinterpret_cast<u8*>(((uintptr_t)p + a - 1) & ~(a - 1)); }

// Carves count records of T at the cursor (plan only when write is false).
template <typename T>
T* Carve(u8** at, int count, bool write) {
    // Tables start on at least a 4-byte boundary, even those of char.
    u8* p = AlignUp(*at, alignof(T) > 4 ? alignof(T) : 4);
    *at = p + sizeof(T) * (size_t)(count > 0 ? count : 0);
    // The planning pass moves the cursor by the same steps but touches no memory, so it can safely
    // run past the end of the block.
    if (!write) return nullptr;
    // Records start zeroed because no constructor runs on them. A count of 0 still yields a
    // non-null pointer in the writing pass, so check the limit and not the pointer.
    if (count > 0) std::memset(p, 0, sizeof(T) * (size_t)count);
    return reinterpret_cast<T*>(p);
}

// Copies text to the cursor; null when it does not fit.
char* CopyToCursor(const char* text, u8** cursor, u8* end) {
    // The cursor moves only on success, so after a null result the caller can go on using the
    // block.
    if (!cursor || !*cursor || !end) return nullptr;
    size_t n = (size_t)VxStrLen(text) + 1;
    if (*cursor + n > end) return nullptr;
    char* at = reinterpret_cast<char*>(*cursor);
    std::memcpy(at, text, n);
    *cursor += n;
    return at;
}

// Common end of charbaseError and charbaseWarning. A message is dropped when no channel was opened
// or no message hook is set.
void Emit(u32 kind, const char* format, va_list args) {
    State& s = g_state;
    if (s.consoleChannel < 0 || !g_hooks.consoleMessage) return;
    char text[CB_MESSAGE_MAX];
    int n = 0;
    // The parser counts lines from 0, editors from 1, hence the + 1. Outside a definition there is
    // no parser and the message goes out without a prefix.
    if (s.parser) n = std::snprintf(text, sizeof text, "Character %s Line %d - ", s.parser->name, s.parser->lineNumber + 1);
    // snprintf returns the length it wanted, not what it wrote. A prefix that failed or filled the
    // buffer is dropped, otherwise text + n would point past the end.
    if (n < 0 || n >= (int)sizeof text) n = 0;
    std::vsnprintf(text + n, sizeof text - (size_t)n, format, args);
    g_hooks.consoleMessage(s.consoleChannel, kind, text);
}

}  // namespace

State& S() { return g_state; }
const CharbaseHooks& Hooks() { return g_hooks; }

// Gives the capacity that belongs to each counter in s.scratch. An unknown kind gets 0, so a
// caller comparing against it finds no room.
int LimitOf(ScratchKind kind) {
    const Limits& l = g_state.limits;
    switch (kind) {
    case kGroups: return l.groups;
    case kEntries: return l.entries;
    case kFiles: return l.files;
    case kLods: return l.lods;
    case kPoiDefs: return l.poiDefs;
    case kJointDefs: return l.jointDefs;
    case kPois: return l.pois;
    case kFuncs: return l.funcs;
    case kFlagRanges: return l.flagRanges;
    case kRules: return l.rules;
    case kSounds: return l.sounds;
    case kLayers: return l.layers;
    default: return 0;
    }
}

// Stores a text for the set being defined and returns its offset from the set's strings, or -1.
// With strings at address 1000, a copy placed at 1040 gives 40. The store must therefore place
// texts at or after that base, less than limit bytes away. Null is stored as an empty text.
s32 StoreString(const char* text, s32 limit) {
    State& s = g_state;
    if (!s.set || !s.set->strings || !s.store) return -1;
    char* at = s.store(text ? text : "");
    if (!at) {
        VX_WARNING("character %s: the string store refused \"%.32s\"", AnimSetName(s.set, s.set->name), text);
        return -1;
    }
    // The text is already in the store at this point; refusing the offset does not take it out
    // again.
    s64 offset = at - s.set->strings;
    if (offset < 0 || offset >= limit) {
        VX_WARNING("character %s: its strings pass %d bytes; \"%.32s\" left out", AnimSetName(s.set, s.set->name),
                   (int)limit, text);
        return -1;
    }
    return (s32)offset;
}

// Copies at most size - 1 characters, terminates the result and returns its length. A text of 70
// characters into 64 bytes keeps 63, with the terminator in out[63]. The size must be at least 1,
// since 0 would make the length negative.
int CopyBounded(char* out, int size, const char* text, const char* what) {
    if (!text) text = "";
    int n = VxStrLen(text);
    if (n >= size) {
        VX_WARNING("%s \"%.32s...\" cut to %d characters", what, text, size - 1);
        n = size - 1;
    }
    std::memcpy(out, text, (size_t)n);
    out[n] = 0;
    return n;
}

// Returns 1 when the name may be used. Only the yes or no of the translation counts here; the
// translated path is thrown away, so the caller goes on with the original name.
int NameInsideData(const char* name, const char* what) {
    char translated[VX_FILE_NAME_MAX];
    // An empty name opens nothing, so it passes without a translation.
    if (!name || !name[0]) return 1;
    if (VxHostTranslateName(VxFileGetHostDevice(), translated, name, sizeof translated)) return 1;
    VX_WARNING("%s \"%.64s\" refused: names from definitions stay inside the data folder", what, name);
    return 0;
}

// Cuts the text at CB_MESSAGE_MAX - 1 characters. Formatting happens even without a hook, so the
// arguments must be valid in either case.
void Trace(const char* format, ...) {
    char text[CB_MESSAGE_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (g_hooks.trace) g_hooks.trace(text);
}

}  // namespace charbase

using namespace charbase;

// Returns an empty text rather than null for a missing set or name, so the result can go straight
// into a message. Otherwise it points into the set's own strings and lives as long as they do.
const char* AnimSetName(const AnimSet* set, u16 offset) {
    if (!set || !set->strings || offset == CB_NO_NAME) return "";
    return set->strings + offset;
}

// The table is copied whole: the caller's struct may go away, and hooks it leaves null replace
// those set before. To add one hook, copy the table from charbaseGetHooks, fill it in and pass it
// back.
void charbaseSetHooks(const CharbaseHooks* hooks) {
    if (hooks) g_hooks = *hooks;
    else g_hooks = CharbaseHooks{};
}

const CharbaseHooks* charbaseGetHooks() { return &g_hooks; }

// Only reports: it returns nothing and changes no state, so the caller has to decide how reading
// continues.
void charbaseError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(CB_CONSOLE_ERROR, format, args);
    va_end(args);
}

void charbaseWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(CB_CONSOLE_WARNING, format, args);
    va_end(args);
}

// Returns the number of handlers after the call, so the first gets 1 and uses handlerWords[0]. A
// refusal returns the count unchanged; compare it with the earlier count to tell the two apart.
int charbaseRegisterHandler(const char* name, CharHandlerParseFunc parse, CharHandlerReleaseFunc release,
                            u8** cursor, u8* end) {
    State& s = g_state;
    if (s.handlerCount >= CB_MAX_NAMED_HANDLERS) {
        VX_WARNING("character handler %s refused: %d are registered", name ? name : "", CB_MAX_NAMED_HANDLERS);
        return s.handlerCount;
    }
    if (s.ready) {
        // The keyword table was built with the pools.
        VX_WARNING("character handler %s refused: register handlers through charbaseInit", name ? name : "");
        return s.handlerCount;
    }
    // The keyword is copied into the library's block, as the dispatcher compares against it for as
    // long as the set-up lasts.
    char* copy = CopyToCursor(name ? name : "", cursor, end);
    if (!copy) {
        VX_WARNING("character handler %s refused: no memory for its name", name ? name : "");
        return s.handlerCount;
    }
    s.handlers[s.handlerCount++] = {copy, parse, release};
    return s.handlerCount;
}

// Gives the set a place in the data that follows each instance and returns its index, which its
// init callback receives later, or -1. The descriptor is copied, but its name remains the caller's
// pointer.
int charbaseRegisterHandlerSet(const CharHandlerSet* d, u8**, u8*) {
    State& s = g_state;
    if (!d || s.handlerSetCount >= CB_MAX_HANDLER_SETS) return -1;
    if (s.ready) {
        // Instances already have their size; a later set would run past them.
        VX_WARNING("handler set %s refused: register handler sets through charbaseInit", d->name ? d->name : "");
        return -1;
    }
    int k = s.handlerSetCount++;
    CharHandlerSet& h = s.handlerSets[k];
    h = *d;
    h.spare = d->spare;
    u32 align = h.alignMask + 1;
    // The rounding below works only with a power of two. A mask of 5 gives 6, which is not one,
    // and a mask of all ones wraps to 0; both fall back to 16.
    if (align == 0 || (align & (align - 1))) align = 16;
    if (k == 0) {
        h.dataOffset = 0;
    } else {
        const CharHandlerSet& p = s.handlerSets[k - 1];
        // Example with masks of 15: a first set of 20 bytes sits at 0, the second at 0 + 32 = 32.
        // If the second has 8 bytes, the total below becomes 32 + 16 = 48.
        h.dataOffset = p.dataOffset + ((p.size + align - 1) & ~(align - 1));
    }
    // Recomputed at each registration, so it holds the final size only after the last set. The
    // instance pool is therefore created after the whole tag list is read.
    s.instanceDataBytes = h.dataOffset + ((h.size + 15u) & ~15u);
    return k;
}

// Adds a POI data handler and returns its index, or -1 when the table is full or not yet carved.
// The name is not copied, so its text must outlive the set-up.
int charbaseAddHandlerSet(const char* name, PoiParseFunc parse, PoiRunFunc run) {
    State& s = g_state;
    if (!s.poiHandlers || s.poiHandlerCount >= s.limits.poiHandlers) {
        VX_WARNING("POI data handler %s refused: the table holds %d", name ? name : "", s.limits.poiHandlers);
        return -1;
    }
    s.poiHandlers[s.poiHandlerCount] = {name, parse, run};
    return s.poiHandlerCount++;
}

int charbaseFindPoiHandler(const char* name) {
    State& s = g_state;
    if (!name) return -1;
    // Searched from the newest back, so a handler added later under the same name, in any case,
    // replaces the earlier one for lookups.
    for (int i = s.poiHandlerCount - 1; i >= 0; --i)
        if (s.poiHandlers[i].name && VxStrICmp(s.poiHandlers[i].name, name) == 0) return i;
    return -1;
}

VuMtx* charbaseGetJointMatrices() { return g_sharedJoints; }

// Shared callback of every entry in the handlers' keyword table. The table does not say which
// handler was hit, so the word is read from the parser and looked up again. The handler's index
// also selects its word in the set, so registration order fixes the slot.
void charbaseDispatchHandler(VxFPar* parser, void* arg) {
    State& s = g_state;
    if (!parser || !s.set) return;
    char word[VX_FPAR_WORD_SIZE];
    VxFParWordAnsi(parser, word, sizeof word);
    for (int i = 0; i < s.handlerCount; ++i) {
        if (VxStrICmp(s.handlers[i].keyword, word) != 0) continue;
        if (s.handlers[i].parse) s.handlers[i].parse(&s.set->handlerWords[i], s.set, parser);
        return;
    }
    (void)arg;
}

// Empties all definitions at once while the tables stay carved. It calls no release callback and
// frees no animation or scene, so whatever the sets own has to be released first.
void charbaseResetDefinitions() {
    State& s = g_state;
    for (int k = 0; k < kScratchKinds; ++k) s.scratch[k] = 0;
    // Every set back on the free list, first to last.
    s.definedHead = nullptr;
    s.freeHead = s.freeTail = nullptr;
    // After a failed set-up the limits are filled in but s.sets is null, hence the second
    // condition.
    for (int i = 0; i < s.limits.sets && s.sets; ++i) {
        AnimSet* set = &s.sets[i];
        // Clearing also nulls next, which ends the list at the last set and lets the following
        // round link onto it.
        std::memset(set, 0, sizeof *set);
        set->prev = s.freeTail;
        if (s.freeTail) s.freeTail->next = set;
        else s.freeHead = set;
        s.freeTail = set;
    }
    // Texts in the built-in pool are overwritten from here on, so name pointers obtained earlier
    // must not be used any more.
    s.poolUsed = 0;
    s.set = nullptr;
    s.group = nullptr;
    s.entry = nullptr;
    s.rule = nullptr;
}

// Resets the library, reads the tags, then carves the tables from the block. Returns 0 when there
// is no block or the tables do not fit; the library is then not ready. Names and handler sets are
// registered during the tag walk, before the tables, because their space and sizes must be known
// first.
int charbaseInitTags(u8** cursor, u8* end, const CharTagWord* tags) {
    State& s = g_state;
    // The pools of an earlier set-up are gone with their memory.
    s = State{};
    s.limits = Limits{};
    // 1. Platform suffixes of LOD scenes, first and second animations.
    if (!VxFileGetPcSuffix(s.lodSuffix, sizeof s.lodSuffix, 2)) s.lodSuffix[0] = 0;
    if (!VxFileGetPcSuffix(s.animSuffix, sizeof s.animSuffix, 0)) s.animSuffix[0] = 0;
    if (!VxFileGetPcSuffix(s.anim2Suffix, sizeof s.anim2Suffix, 1)) s.anim2Suffix[0] = 0;
    // 2. Defaults.
    s.store = nullptr;
    s.mark = nullptr;
    s.release = PoolRelease;
    s.userWord = NoUserWord;
    s.appData = NoAppData;
    s.soundPlay = NoSound;
    s.soundFind = NoSoundFound;
    s.poiAlloc = NoPoiData;
    s.copyOut = charbaseCopyOutAnimSet;
    s.packs = 1;
    s.consoleChannel = -1;
    if (!cursor || !*cursor || !end) return 0;

    // 3. The tag list.
    Limits& l = s.limits;
    const CharTagWord* t = tags;
    for (; t && *t != CB_TAG_END;) {
        CharTagWord tag = *t++;
        // Every tag that has values must take them even when it ignores them, or the next value
        // would be read as a tag.
        auto value = [&]() { return *t++; };
        auto count = [&]() {
            CharTagWord v = value();
            // The word is unsigned, so a count of -1 passed through charbaseInit arrives as
            // 0xFFFFFFFF and is clamped to 32767.
            return v > 0x7FFF ? 0x7FFF : (int)v;
        };
        switch (tag) {
        case CB_TAG_SETS: l.sets = count(); break;
        case CB_TAG_FILES: l.files = count(); break;
        case CB_TAG_RULES: l.rules = count(); break;
        case CB_TAG_FUNCS: l.funcs = count(); break;
        case CB_TAG_ENTRIES: l.entries = count(); break;
        case CB_TAG_GROUPS: l.groups = count(); break;
        case CB_TAG_INSTANCES: l.instances = count(); break;
        case CB_TAG_POI_DEFS: l.poiDefs = count(); break;
        case CB_TAG_LOCATOR_REQUESTS: l.locatorRequests = count(); break;
        case CB_TAG_POIS: l.pois = count(); break;
        case CB_TAG_JOINT_DEFS: l.jointDefs = count(); break;
        case CB_TAG_JOINT_HOOKS: l.jointHooks = count(); break;
        case CB_TAG_STRING_STORE: s.store = reinterpret_cast<CharStringStoreFunc>(value()); break;
        case CB_TAG_STRING_MARK: s.mark = reinterpret_cast<CharStringMarkFunc>(value()); break;
        case CB_TAG_STRING_RELEASE: s.release = reinterpret_cast<CharStringReleaseFunc>(value()); break;
        case CB_TAG_USER_WORD: s.userWord = reinterpret_cast<CharUserWordFunc>(value()); break;
        case CB_TAG_UNUSED_FUNCTION: value(); break;
        case CB_TAG_APP_DATA: s.appData = reinterpret_cast<CharAppDataFunc>(value()); break;
        // A value of 0 leaves the setting alone. If both pack tags are given with non-zero values,
        // the later one in the list wins.
        case CB_TAG_FORCE_PACK:
            if (value()) s.packs = 1;
            break;
        case CB_TAG_NO_PACK:
            if (value()) s.packs = 0;
            break;
        case CB_TAG_LAYERS: l.layers = count(); break;
        case CB_TAG_POI_HANDLERS: l.poiHandlers = count(); break;
        case CB_TAG_NAMES: l.names = count(); break;
        case CB_TAG_SOUNDS: l.sounds = count(); break;
        case CB_TAG_SOUND_PLAY: s.soundPlay = reinterpret_cast<CharSoundPlayFunc>(value()); break;
        case CB_TAG_SOUND_FIND: s.soundFind = reinterpret_cast<CharSoundFindFunc>(value()); break;
        case CB_TAG_HANDLER_SET:
            charbaseRegisterHandlerSet(reinterpret_cast<const CharHandlerSet*>(value()), cursor, end);
            break;
        case CB_TAG_POI_ALLOC: s.poiAlloc = reinterpret_cast<CharPoiAllocFunc>(value()); break;
        case CB_TAG_FLAG_RANGES: l.flagRanges = count(); break;
        case CB_TAG_ACCEPTED: break;
        case CB_TAG_COPY_OUT: s.copyOut = reinterpret_cast<CharCopyOutFunc>(value()); break;
        case CB_TAG_STRING_POOL: {
            CharTagWord v = value();
            l.stringPool = v > 0x7FFFFFF ? 0x7FFFFFF : (int)v;
            break;
        }
        case CB_TAG_HANDLER: {
            // The four values are taken in separate statements because C++ does not fix the order
            // in which function arguments are evaluated.
            const char* name = reinterpret_cast<const char*>(value());
            CharHandlerParseFunc parse = reinterpret_cast<CharHandlerParseFunc>(value());
            CharHandlerReleaseFunc release = reinterpret_cast<CharHandlerReleaseFunc>(value());
            int* out = reinterpret_cast<int*>(value());
            int n = charbaseRegisterHandler(name, parse, release, cursor, end);
            if (out) *out = n;
            break;
        }
        case CB_TAG_LODS: l.lods = count(); break;
        case CB_TAG_ALT_DATA_FOLDER: {
            const char* text = reinterpret_cast<const char*>(value());
            if (text && text[0]) {
                // Copied at the cursor now, ahead of the tables, which are carved from wherever
                // the cursor stands after the tag walk.
                s.altDataFolder = CopyToCursor(text, cursor, end);
                if (!s.altDataFolder) VX_WARNING("character library: no memory for the second data folder");
            }
            break;
        }
        case CB_TAG_CONSOLE:
            if (g_hooks.consoleOpenChannel) s.consoleChannel = g_hooks.consoleOpenChannel("CharBase");
            break;
        default: break;  // tag 30 and any tag above 37: no value
        }
    }
    if (!s.store) {
        s.store = PoolStore;
        if (!s.mark) s.mark = PoolMark;
    }
    if (!s.mark) s.mark = PoolMark;

    // 4. The block, planned first so nothing is written past the end.
    for (int pass = 0; pass < 2; ++pass) {
        const bool write = pass == 1;
        // Both passes start from the same cursor and take the same steps, so the writing pass ends
        // exactly where the plan did. A new table belongs in this sequence, once, for both passes.
        u8* at = *cursor;
        s.sets = Carve<AnimSet>(&at, l.sets, write);
        s.files = Carve<AnimFileRef>(&at, l.files, write);
        s.rules = Carve<NextAnimRule>(&at, l.rules, write);
        s.funcs = Carve<SemRange>(&at, l.funcs, write);
        s.flagRanges = Carve<AnimFlagRange>(&at, l.flagRanges, write);
        s.entries = Carve<AnimEntry>(&at, l.entries, write);
        s.groups = Carve<AnimGroup>(&at, l.groups, write);
        s.poiDefs = Carve<PoiDef>(&at, l.poiDefs, write);
        CharLocatorRequest* requests = Carve<CharLocatorRequest>(&at, l.locatorRequests, write);
        s.jointDefs = Carve<JointDef>(&at, l.jointDefs, write);
        JointHook* hooks = Carve<JointHook>(&at, l.jointHooks, write);
        s.pois = Carve<ActivePoi>(&at, l.pois, write);
        s.sounds = Carve<SoundEvent>(&at, l.sounds, write);
        s.layers = Carve<LayerRange>(&at, l.layers, write);
        s.lods = Carve<AnimLod>(&at, l.lods, write);
        s.poiHandlers = Carve<PoiDataHandler>(&at, l.poiHandlers, write);
        s.names = Carve<const char*>(&at, l.names, write);
        s.pool = Carve<char>(&at, l.stringPool, write);
        if (!write) {
            // The table pointers are all null here, since the planning pass returns null for each
            // table.
            if (at > end) {
                VX_WARNING("character library: its tables need %lld bytes, %lld given",
                           (long long)(at - *cursor), (long long)(end - *cursor));
                return 0;
            }
            continue;
        }
        *cursor = at;
        // 5. Free lists.
        for (int i = 0; i < l.sets; ++i) {
            // Sets are linked both ways, requests and hooks only forwards. All records start out
            // free, in the order of the array.
            s.sets[i].prev = i ? &s.sets[i - 1] : nullptr;
            s.sets[i].next = i + 1 < l.sets ? &s.sets[i + 1] : nullptr;
        }
        s.freeHead = l.sets ? &s.sets[0] : nullptr;
        s.freeTail = l.sets ? &s.sets[l.sets - 1] : nullptr;
        for (int i = 0; i < l.locatorRequests; ++i) requests[i].next = i + 1 < l.locatorRequests ? &requests[i + 1] : nullptr;
        s.freeRequests = l.locatorRequests ? requests : nullptr;
        for (int i = 0; i < l.jointHooks; ++i) hooks[i].next = i + 1 < l.jointHooks ? &hooks[i + 1] : nullptr;
        s.freeHooks = l.jointHooks ? hooks : nullptr;
    }
    // 6. The instance pool.
    const u32 instanceBytes = (u32)((sizeof(AnimInstance) + 15) & ~(size_t)15) + s.instanceDataBytes;
    // An instance takes its record rounded up to 16 bytes plus the data of all handler sets. A
    // pool that cannot be made is only warned about, and set-up goes on.
    s.instances = ListManCreateInBuffer(l.instances, (int)instanceBytes, cursor, end, 16);
    if (!s.instances) VX_WARNING("character library: no memory for %d animation instances", l.instances);
    // 7. Empty tables.
    s.poiHandlerCount = 0;
    s.nameCount = 0;
    s.flagNameCount = 0;
    s.flagTextUsed = 0;
    s.poolUsed = 0;
    for (int k = 0; k < kScratchKinds; ++k) s.scratch[k] = 0;
    // 8. The named handlers' keyword table, searched after the CHARACTER table.
    if (s.handlerCount) {
        u8* at = AlignUp(*cursor, alignof(VxFParCmd));
        // The extra entry is the null keyword that ends the table.
        if (at + sizeof(VxFParCmd) * (size_t)(s.handlerCount + 1) <= end) {
            s.handlerTable = reinterpret_cast<VxFParCmd*>(at);
            for (int i = 0; i < s.handlerCount; ++i) s.handlerTable[i] = {s.handlers[i].keyword, charbaseDispatchHandler};
            s.handlerTable[s.handlerCount] = {nullptr, nullptr};
            *cursor = at + sizeof(VxFParCmd) * (size_t)(s.handlerCount + 1);
        } else {
            VX_WARNING("character library: no memory for the handlers' keyword table");
        }
    }
    // From here on new handlers and handler sets are refused, also from the init callbacks below.
    // Those may still add POI data handlers, as that table is carved and its count already reset.
    s.ready = true;
    // 9. Handler sets, in registration order.
    for (int i = 0; i < s.handlerSetCount; ++i)
        if (s.handlerSets[i].init) s.handlerSets[i].init(i, cursor, end);
    return 1;
}

// A snapshot of the counts, but its pointers lead into live state: the suffix texts change with
// the next set-up. instanceBytes covers the handler sets' data only, without the instance record.
CharbaseInfo charbaseGetInfo() {
    const State& s = g_state;
    const Limits& l = s.limits;
    CharbaseInfo i = {};
    i.sets = l.sets, i.files = l.files, i.rules = l.rules, i.funcs = l.funcs, i.entries = l.entries;
    i.groups = l.groups, i.instances = l.instances, i.poiDefs = l.poiDefs, i.locatorRequests = l.locatorRequests;
    i.pois = l.pois, i.jointDefs = l.jointDefs, i.jointHooks = l.jointHooks, i.layers = l.layers;
    i.poiHandlers = l.poiHandlers, i.names = l.names, i.sounds = l.sounds, i.flagRanges = l.flagRanges;
    i.stringPool = l.stringPool, i.lods = l.lods;
    i.packs = s.packs;
    i.consoleChannel = s.consoleChannel;
    i.namedHandlers = s.handlerCount;
    i.handlerSets = s.handlerSetCount;
    i.poiHandlerCount = s.poiHandlerCount;
    i.instanceBytes = s.instanceDataBytes;
    i.lodSuffix = s.lodSuffix;
    i.animSuffix = s.animSuffix;
    i.anim2Suffix = s.anim2Suffix;
    i.altDataFolder = s.altDataFolder;
    i.handlerSetTable = s.handlerSets;
    i.instancePool = s.instances;
    i.poiHandlerTable = s.poiHandlers;
    i.animFlagNames = s.flagNameCount;
    return i;
}

// Returns null for a bit that has no name, negative ones included.
const char* charbaseAnimFlagName(int bit) {
    const State& s = g_state;
    return bit >= 0 && bit < s.flagNameCount ? s.flagNames[bit] : nullptr;
}

// Turns the variadic list into an array of words and hands it to charbaseInitTags. Both functions
// must agree on how many values each tag takes, so a new tag has to be added to both.
int charbaseInit(u8** cursor, u8* end, ...) {
    // Each value is read with the type its tag gives it.
    typedef void (*AnyFunction)();
    // One word more than put can fill, so the end tag has room even after a full list.
    CharTagWord words[CB_TAG_WORDS_MAX + 1];
    int n = 0;
    va_list args;
    va_start(args, end);
    auto put = [&](CharTagWord w) {
        if (n < CB_TAG_WORDS_MAX) words[n++] = w;
    };
    for (;;) {
        int tag = va_arg(args, int);
        if (tag == CB_TAG_END) break;
        // The longest entry, a handler, takes its tag and 4 values, 5 words. Stopping at 507 used
        // words means an entry begun at 506 ends at 511, so no entry is cut in the middle.
        if (n >= CB_TAG_WORDS_MAX - 5) {
            VX_WARNING("character library: tag list longer than %d words, the rest left out", CB_TAG_WORDS_MAX);
            break;
        }
        put((CharTagWord)(unsigned)tag);
        switch (tag) {
        case CB_TAG_STRING_STORE: case CB_TAG_STRING_MARK: case CB_TAG_STRING_RELEASE: case CB_TAG_USER_WORD:
        case CB_TAG_UNUSED_FUNCTION: case CB_TAG_APP_DATA: case CB_TAG_SOUND_PLAY: case CB_TAG_SOUND_FIND:
        case CB_TAG_POI_ALLOC: case CB_TAG_COPY_OUT:
            put((CharTagWord)va_arg(args, AnyFunction));
            break;
        case CB_TAG_HANDLER_SET: case CB_TAG_ALT_DATA_FOLDER:
            put((CharTagWord)va_arg(args, const void*));
            break;
        case CB_TAG_HANDLER:
            put((CharTagWord)va_arg(args, const char*));
            put((CharTagWord)va_arg(args, AnyFunction));
            put((CharTagWord)va_arg(args, AnyFunction));
            put((CharTagWord)va_arg(args, int*));
            break;
        case CB_TAG_SKIPPED: case CB_TAG_ACCEPTED: case CB_TAG_CONSOLE: break;
        default:
            // The remaining tags carry an int: counts, the two pack switches and the size of the
            // string pool.
            if (tag >= (int)CB_TAG_SETS && tag <= (int)CB_TAG_LODS) put((CharTagWord)(unsigned)va_arg(args, int));
            break;  // tags above 37 take no value
        }
    }
    va_end(args);
    words[n] = CB_TAG_END;
    return charbaseInitTags(cursor, end, words);
}
