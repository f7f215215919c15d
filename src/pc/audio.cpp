// The sound-effect table.
//
// Every effect is an entry of one table read from a text file: a line
// "Sample" with key words and values (name, fname, pitch, volume, pan, the
// random variations, near and far, priority, loop, global, nofade, disable,
// comment, rumble, fcat), or a line "Group" naming a head entry and its
// members, picked at random or in turn. Names are found through a CRC-32
// hash (case folded) into 256 buckets; the latest entry of a name heads its
// chain and so wins.
//
// The table also builds the sound layer's sample list: the music tracks
// handed over by the music manager first (their ids 0..b-1), then one entry
// per distinct sample file (ids 4096 + its index - b). The wanted mask has a
// bit per sample index; only indexes below 1020 can be requested or played.
//
// Limits (a line past one is dropped with a warning): 1022 entries (the name
// pool), 1024 samples in the list, 128 groups, 512 group members, names of
// 31 and file names of 63 characters.
#include "pc/audio.h"

#include <strings.h>

#include "pc/musicmanager.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"

#include <atomic>
#include <cstring>

namespace {

// A sound's index in this array is its id everywhere, and slot i keeps its name in g_namePool[i].
// Entries are only appended while the table is read, so an index stays valid until the next
// AudioInit.
AudioSound g_sounds[AUDIO_MAX_SOUNDS];
AudioSound g_soundsRead[AUDIO_MAX_SOUNDS];  // each entry as it was read
char g_namePool[AUDIO_NAME_POOL][AUDIO_NAME_SIZE];
char g_entryFiles[AUDIO_MAX_SOUNDS][AUDIO_SAMPLE_NAME_SIZE];  // file names of disabled entries
AudioGroup g_groups[AUDIO_MAX_GROUPS];
u16 g_members[AUDIO_MAX_MEMBERS];
// Points into the memory block handed to AudioInit, so that block must live as long as lookups are
// made. While it is null, AudioFindSound answers -1.
u16* g_buckets = nullptr;
// The extra element leaves room for the end marker when the list is full.
VxSoundSampleRec g_samples[AUDIO_MAX_SAMPLES + 1];
char g_sampleNames[AUDIO_MAX_SAMPLES][AUDIO_SAMPLE_NAME_SIZE];
u16 g_wanted[AUDIO_MASK_WORDS];
// The samples of entries flagged global, worked out once in AudioInit. It is the state that
// AudioResetWanted goes back to.
u16 g_global[AUDIO_MASK_WORDS];
const VxSoundSampleRec* g_musicList = nullptr;
s32 g_musicCount = 0;
f32 g_masterVolume = 1.0f;
f32 g_fadeVolume = 1.0f;
// One random state serves group picks, pitch and volume variations, so each draw shifts the
// results of the later ones.
u32 g_seed = 0x2545F491u;
char g_fileName[256] = "";
f32 g_audioValue = 0.0f;
s32 g_soundCount = 0, g_sampleCount = 0, g_groupCount = 0, g_memberCount = 0;
u32 g_crcTable[256];
bool g_crcReady = false;
const u32* g_noSound = nullptr;
const u32* g_noMusic = nullptr;
f32 g_frontPoint[3];

// The wanted mask is marked by the level loader on the worker (a cut-scene's
// sounds, a creature's, an effect's) while the main thread copies it for the
// sound loader every frame (VxSoundCopyWantedMask): each of its words is
// read and written atomically. Relaxed order is enough: a bit seen a frame
// late is only loaded a frame later.
void WantedStore(const u16* from) {
    // Only single words are atomic, not the mask as a whole: a reader running at the same time can
    // see some words old and some new. A null source clears the mask.
    for (int i = 0; i < AUDIO_MASK_WORDS; ++i)
        std::atomic_ref<u16>(g_wanted[i]).store(from ? from[i] : 0, std::memory_order_relaxed);
}

constexpr u32 kCrcPolynomial = 0x04C11DB7u;

// Each entry is the remainder of one byte fed in at the top of the register, high bit first. For i
// = 1 the bit needs seven plain shifts to reach the top and the eighth pushes it out, so entry 1
// is the polynomial itself, 0x04C11DB7.
void BuildCrcTable() {
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ kCrcPolynomial : c << 1;
        g_crcTable[i] = c;
    }
    g_crcReady = true;
}

template <typename T>
T Clamp(T v, T lo, T hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Readers of the list stop at the null name, so this has to run again whenever g_sampleCount
// changes.
void EndSampleList() {
    g_samples[g_sampleCount] = {nullptr, 0, 0, -1, {0, 0, 0}};
}

// The sample of a file name: an existing one (case ignored) or a new one.
s32 FindOrAddSample(const char* file) {
    // The scan also covers the music tracks at the front of the list, so an effect whose file name
    // equals a track's shares that track's index.
    for (s32 i = 0; i < g_sampleCount; ++i)
        if (g_samples[i].name && VxStrICmp(g_samples[i].name, file) == 0) return i;
    // The caller takes -1 as "no sample": the entry is still defined and can be found by name, but
    // has nothing to play.
    if (g_sampleCount >= AUDIO_MAX_SAMPLES) {
        VX_WARNING("Audio: more than %d samples, %s left out", AUDIO_MAX_SAMPLES, file);
        return -1;
    }
    s32 i = g_sampleCount++;
    VxStrNCpy(g_sampleNames[i], file, AUDIO_SAMPLE_NAME_SIZE);
    // Effect ids start at the music limit whatever the number of tracks. With 10 tracks, the
    // effect at index 12 gets the limit plus 2, which is 4098.
    g_samples[i] = {g_sampleNames[i], VXSOUND_KIND_EFFECT, 0, VXSOUND_MUSIC_ID_LIMIT + (i - g_musicCount), {0, 0, 0}};
    EndSampleList();
    return i;
}

// Puts a slot into the state of a line that gives no key words. Where zero would mean something
// real, as for group or sample, the field gets its own "none" value after the memset.
void ResetEntry(AudioSound* e, s32 index) {
    std::memset(e, 0, sizeof(*e));
    g_namePool[index][0] = 0;
    e->name = g_namePool[index];
    // All sample bits set means that no sample is assigned; SampleOf turns this into -1.
    e->flags = AUDIO_SAMPLE_MASK;
    e->pitch = 22050;
    e->next = AUDIO_NONE;
    e->volume = 16383;
    e->group = -1;
}

// Puts the entry at the front of its bucket's chain. If entries 5 and 9 share a name, the search
// meets 9 first. The name must be final by now, because the bucket is derived from it.
void LinkName(s32 index) {
    AudioSound* e = &g_sounds[index];
    u16 b = static_cast<u16>(AudioNameHash(e->name) & 0xFF);
    e->next = g_buckets[b];
    g_buckets[b] = static_cast<u16>(index);
}

// One buffer shared by all calls of Word: a returned word is overwritten by the next call, so
// callers compare or copy it before reading on.
char g_word[VX_FPAR_WORD_SIZE];

// The next word of the line as 8-bit text, null at the end of the line.
const char* Word(VxFPar* p) {
    if (!VxFParGetWord(p)) return nullptr;
    VxFParWordAnsi(p, g_word, sizeof(g_word));
    return g_word;
}

void AudioCfgAudio(VxFPar* p, void*) { g_audioValue = VxFParGetFloat(p); }

// Reads one "Sample" line into the next free slot. Key words may come in any order and unknown
// words are passed over. A line without a name still takes up an index, but is not linked into the
// buckets and so cannot be found by AudioFindSound.
void AudioCfgSample(VxFPar* p, void*) {
    if (g_soundCount >= AUDIO_NAME_POOL) {
        VX_WARNING("Audio: more than %d sounds, line %d left out", AUDIO_NAME_POOL, p->lineNumber + 1);
        return;
    }
    const s32 index = g_soundCount;
    AudioSound* e = &g_sounds[index];
    ResetEntry(e, index);
    bool named = false;
    while (const char* key = Word(p)) {
        if (VxStrICmp(key, "disable") == 0) {
            e->flags |= AUDIO_FLAG_DISABLE;
        } else if (VxStrICmp(key, "comment") == 0) {
            e->flags |= AUDIO_FLAG_COMMENT;
        } else if (VxStrICmp(key, "name") == 0) {
            const char* w = Word(p);
            if (!w) break;
            if (VxStrLen(w) >= AUDIO_NAME_SIZE) VX_WARNING("Audio: sound name %s cut to %d characters", w, AUDIO_NAME_SIZE - 1);
            // A cut name is found by AudioFindSound only in its cut form, since the hash and the
            // comparison of the full name both differ.
            VxStrNCpy(g_namePool[index], w, AUDIO_NAME_SIZE);
            named = true;
        } else if (VxStrICmp(key, "fname") == 0) {
            const char* w = Word(p);
            if (!w) break;
            char file[AUDIO_SAMPLE_NAME_SIZE];
            // The 4 is for ".wav", and the comparison keeps a byte for the terminator: with 64
            // bytes the longest accepted word has 59 characters. The test must come before the
            // copy, which has no bound of its own.
            if (VxStrLen(w) + 4 >= AUDIO_SAMPLE_NAME_SIZE) {
                VX_WARNING("Audio: sample file %s too long, left out", w);
                continue;
            }
            VxStrCpy(file, w);
            VxStrCat(file, ".wav");
            // The flags are tested as they stand at this word. A "disable" or "comment" later on
            // the line leaves the sample in the list, though AudioPlay still refuses the entry.
            if (!(e->flags & (AUDIO_FLAG_DISABLE | AUDIO_FLAG_COMMENT))) {
                s32 s = FindOrAddSample(file);
                if (s >= 0) {
                    // Only the sample bits are replaced, so flags from earlier words survive.
                    e->flags = (e->flags & ~AUDIO_SAMPLE_MASK) | static_cast<u32>(s);
                    e->fileName = g_samples[s].name;
                }
            } else {
                // A disabled entry keeps its file name for information but must not add a sample.
                // It borrows the listed name if another entry uses the file, and otherwise stores
                // its own copy.
                s32 found = -1;
                for (s32 i = 0; i < g_sampleCount && found < 0; ++i)
                    if (g_samples[i].name && VxStrICmp(g_samples[i].name, file) == 0) found = i;
                if (found >= 0) {
                    e->fileName = g_samples[found].name;
                } else {
                    VxStrCpy(g_entryFiles[index], file);
                    e->fileName = g_entryFiles[index];
                }
            }
        } else if (VxStrICmp(key, "pitch") == 0) {
            e->pitch = VxFParGetInt(p);
        } else if (VxStrICmp(key, "pan") == 0) {
            e->pan = Clamp(VxFParGetFloat(p), -1.0f, 1.0f);
        } else if (VxStrICmp(key, "pri") == 0) {
            // Clamped before the cast so that a large value does not wrap to a negative priority:
            // 200 becomes 127.
            e->pri = static_cast<s8>(Clamp(VxFParGetInt(p), -128, 127));
        } else if (VxStrICmp(key, "loop") == 0) {
            e->flags |= AUDIO_FLAG_LOOP;
        } else if (VxStrICmp(key, "pitch_rnd") == 0) {
            e->pitchRnd = Clamp(VxFParGetFloat(p), 0.0f, 1.0f);
        } else if (VxStrICmp(key, "volume") == 0) {
            e->volume = static_cast<s16>(Clamp(VxFParGetInt(p), 0, 16383));
        } else if (VxStrICmp(key, "nofade") == 0) {
            e->flags |= AUDIO_FLAG_NOFADE;
        } else if (VxStrICmp(key, "volume_rnd") == 0) {
            // Never positive, so the variation lowers the volume and does not raise it. With -0.4
            // and a random value of 0.5, AudioPlay multiplies by 0.8.
            e->volumeRnd = Clamp(VxFParGetFloat(p), -1.0f, 0.0f);
        } else if (VxStrICmp(key, "near") == 0) {
            e->nearDist = Clamp(VxFParGetFloat(p), 0.0f, 250.0f);
        } else if (VxStrICmp(key, "far") == 0) {
            e->farDist = Clamp(VxFParGetFloat(p), 0.0f, 250.0f);
        } else if (VxStrICmp(key, "global") == 0) {
            e->flags |= AUDIO_FLAG_GLOBAL;
        } else if (VxStrICmp(key, "rumble") == 0) {
            // The four values follow the key word in this fixed order: strength, value, time,
            // fade.
            e->rumbleStrength = Clamp(VxFParGetFloat(p), 0.0f, 5.0f);
            e->rumbleValue = Clamp(VxFParGetInt(p), 0, 255);
            e->rumbleTime = Clamp(VxFParGetFloat(p), 0.0f, 5.0f);
            e->rumbleFade = Clamp(VxFParGetFloat(p), 0.0f, 5.0f);
        } else if (VxStrICmp(key, "fcat") == 0) {
            e->fcat = static_cast<u16>(Clamp(VxFParGetInt(p), 0, 65535));
        }
    }
    // linked once the line is read, so a name given twice cannot link the
    // entry to itself
    if (named) LinkName(index);
    e->flags |= AUDIO_FLAG_READ;
    // Taken before a Group line can touch the entry, so the copy's group is still -1.
    g_soundsRead[index] = *e;
    // Raised last: until here ValidIndex rejects the entry.
    g_soundCount++;
}

// Reads one "Group" line. Names are looked up at once, so the Sample lines must come earlier in
// the file. Members lie in one run of g_members with the head first: with 20 members in use, head
// 4 and members 7 and 9 fill places 20 to 22, giving first 20 and count 3.
void AudioCfgGroup(VxFPar* p, void*) {
    const char* w = Word(p);
    s32 head = w ? AudioFindSound(w) : -1;
    if (head < 0) {
        if (w) VX_WARNING("Audio: group head %s is no sound", w);
        return;
    }
    if (g_groupCount >= AUDIO_MAX_GROUPS || g_memberCount >= AUDIO_MAX_MEMBERS) {
        VX_WARNING("Audio: group %s left out: %d groups or %d members in use", w, AUDIO_MAX_GROUPS, AUDIO_MAX_MEMBERS);
        return;
    }
    const s32 g = g_groupCount++;
    g_groups[g] = {static_cast<u16>(g_memberCount), 1, 0, 0};
    g_members[g_memberCount++] = static_cast<u16>(head);
    // Only the head points to the group. A member played under its own name plays as itself, and a
    // second Group line with the same head takes the head over.
    g_sounds[head].group = static_cast<s16>(g);
    while ((w = Word(p))) {
        s32 m = AudioFindSound(w);
        // Unknown names are skipped without a warning. A name given twice is stored twice and so
        // is picked more often.
        if (m < 0) continue;
        if (g_memberCount >= AUDIO_MAX_MEMBERS) {
            VX_WARNING("Audio: group members past %d dropped", AUDIO_MAX_MEMBERS);
            break;
        }
        g_members[g_memberCount++] = static_cast<u16>(m);
        g_groups[g].count++;
    }
}

const VxFParCmd kAudioTable[] = {
    {"Audio", AudioCfgAudio},
    {"Sample", AudioCfgSample},
    {"Group", AudioCfgGroup},
    {nullptr, nullptr},
};

// A missing file is not fatal: the table stays empty, lookups answer -1 and AudioInit still
// succeeds.
void AudioParseConfig(const char* fileName) {
    VxFPar* p = VxFParOpen(fileName);
    if (!p) {
        VX_WARNING("Audio: %s not found", fileName);
        return;
    }
    VxFParPushCommands(p, kAudioTable);
    if (VxFParCommandLines(p) == 0)
        VX_WARNING("Audio: %s: no line of it is a sound-table command; no sound effect is defined", fileName);
    VxFParPopCommands(p);
    VxFParClose(p);
}

bool ValidIndex(s32 index) { return index >= 0 && index < g_soundCount; }

s32 SampleOf(const AudioSound* e) {
    u32 s = e->flags & AUDIO_SAMPLE_MASK;
    return s == AUDIO_SAMPLE_MASK ? -1 : static_cast<s32>(s);
}

}  // namespace

// High bit first, starting at 0 and with no final inversion, so the values differ from the CRC-32
// used by zip. The single byte 0x01 gives 0x04C11DB7. Null or zero length gives 0.
u32 AudioCrc32(const void* bytes, u32 length) {
    if (!g_crcReady) BuildCrcTable();
    const u8* b = static_cast<const u8*>(bytes);
    u32 crc = 0;
    for (u32 i = 0; b && i < length; ++i) crc = (crc << 8) ^ g_crcTable[(b[i] ^ (crc >> 24)) & 0xFF];
    return crc;
}

// The same CRC over the text with a to z folded to capitals, so "Door" and "DOOR" fall into one
// bucket. The folding must agree with the caseless comparison in AudioFindSound.
u32 AudioNameHash(const char* name) {
    if (!g_crcReady) BuildCrcTable();
    u32 crc = 0;
    for (const char* c = name; c && *c; ++c) {
        u8 ch = static_cast<u8>(*c);
        if (ch >= 'a' && ch <= 'z') ch = static_cast<u8>(ch - 32);
        crc = (crc << 8) ^ g_crcTable[(ch ^ (crc >> 24)) & 0xFF];
    }
    return crc;
}

// Call this before AudioInit, which copies the tracks into the sample list. The array is not
// copied here, must end with a null name and has to stay in place until then.
void AudioSetSampleList(const VxSoundSampleRec* list) {
    g_musicList = list;
    g_musicCount = 0;
    while (list && list[g_musicCount].name) g_musicCount++;
    if (g_musicCount > AUDIO_MAX_SAMPLES) {
        VX_WARNING("Audio: %d music tracks, only %d kept", g_musicCount, AUDIO_MAX_SAMPLES);
        g_musicCount = AUDIO_MAX_SAMPLES;
    }
}

// Takes the bucket array from the caller's memory and moves the cursor past it, then builds the
// table in a fixed order: music tracks, sound file, list handed to the sound layer, wanted mask.
// Returns 0 only when there is no memory to take from.
int AudioInit(u8** cursor, u8*, const char* fileName) {
    if (!cursor || !*cursor) return 0;
    // Rounds up to a multiple of 4: 0x1001 becomes 0x1004, while 0x1004 stays.
    uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 3) & ~static_cast<uintptr_t>(3);
    g_buckets = reinterpret_cast<u16*>(at);
    // Must precede parsing, because LinkName copies the bucket's old head into the new entry's
    // next field.
    for (int i = 0; i < AUDIO_BUCKETS; ++i) g_buckets[i] = AUDIO_NONE;
    *cursor = reinterpret_cast<u8*>(at + AUDIO_BUCKETS * sizeof(u16));
    BuildCrcTable();
    g_soundCount = g_sampleCount = g_groupCount = g_memberCount = 0;
    // AudioFindSoundPrefix walks all slots rather than the used ones, so names left from an
    // earlier table would still match.
    for (int i = 0; i < AUDIO_MAX_SOUNDS; ++i) g_sounds[i].name = nullptr;
    // The tracks go first so that a track's index equals its id, and so that effect ids can be
    // counted from g_musicCount.
    for (s32 i = 0; i < g_musicCount; ++i) {
        g_samples[i] = g_musicList[i];
        g_samples[i].id = i;
        // a name that does not fit the pool keeps pointing at the caller's
        // text, which lives as long as the program
        if (VxStrLen(g_musicList[i].name) < AUDIO_SAMPLE_NAME_SIZE) {
            VxStrCpy(g_sampleNames[i], g_musicList[i].name);
            g_samples[i].name = g_sampleNames[i];
        }
        g_sampleCount++;
    }
    EndSampleList();
    VxStrNCpy(g_fileName, fileName ? fileName : "", sizeof(g_fileName));
    if (fileName) AudioParseConfig(fileName);
    EndSampleList();
    VxSoundSetSampleList(g_samples);
    WantedStore(nullptr);
    // With sound effects switched off, the sound layer is not given this mask here.
    if (!AudioGetNoSound()) VxSoundSetWantedMask(g_wanted, AUDIO_MASK_WORDS);
    VxSoundRequestSamples();
    std::memset(g_global, 0, sizeof(g_global));
    for (s32 i = 0; i < g_soundCount; ++i) {
        s32 s = SampleOf(&g_sounds[i]);
        // Samples past the playable limit have no bit in the mask and are left out.
        if ((g_sounds[i].flags & AUDIO_FLAG_GLOBAL) && s >= 0 && s < AUDIO_PLAYABLE_SAMPLES)
            g_global[s / 16] |= static_cast<u16>(1u << (s % 16));
    }
    WantedStore(g_global);
    return 1;
}

// Different names can share a bucket, so every entry on the chain is compared in full. The first
// match is the latest entry of that name.
s32 AudioFindSound(const char* name) {
    if (!name || !g_buckets) return -1;
    for (u16 i = g_buckets[AudioNameHash(name) & 0xFF]; i != AUDIO_NONE && i < AUDIO_MAX_SOUNDS; i = g_sounds[i].next)
        if (VxStrNICmp(g_sounds[i].name, name, AUDIO_NAME_SIZE) == 0) return i;
    return -1;
}

// Goes by table order, so of several matches the earliest entry is returned, while AudioFindSound
// returns the latest. The text "door" with n = 4 also matches "door_open".
s32 AudioFindSoundPrefix(const char* text, int n) {
    if (!text || n < 0) return -1;
    for (s32 i = 0; i < AUDIO_MAX_SOUNDS; ++i)
        if (g_sounds[i].name && VxStrNICmp(g_sounds[i].name, text, n) == 0) return i;
    return -1;
}

// Like the prefix search, but limited to the entries in use, and an empty text or a length of 0
// finds nothing.
s32 AudioSoundIndexByName(const char* name, int n) {
    if (!name || !name[0] || n <= 0) return -1;
    for (s32 i = 0; i < g_soundCount; ++i)
        if (g_sounds[i].name && strncasecmp(g_sounds[i].name, name, (size_t)n) == 0) return i;
    return -1;
}

const char* AudioGetSoundName(s32 index) { return ValidIndex(index) ? g_sounds[index].name : nullptr; }
s32 AudioGetSoundCount() { return g_soundCount; }

// Has three answers: -1 for a bad index, 0 for one-shot and 1 for looped. Testing it as a plain
// truth value would count a bad index as looped.
s32 AudioIsLooped(s32 index) {
    if (!ValidIndex(index)) return -1;
    return (g_sounds[index].flags & AUDIO_FLAG_LOOP) ? 1 : 0;
}

const AudioSound* AudioGetSound(s32 index) { return ValidIndex(index) ? &g_sounds[index] : nullptr; }
// An ungrouped sound has group -1 and gets null here, which AudioVisitSound relies on.
const AudioGroup* AudioGetGroup(s32 g) { return g >= 0 && g < g_groupCount ? &g_groups[g] : nullptr; }
const u16* AudioGetGroupMembers() { return g_members; }

// Gives -1 both for a bad index and for an entry without a sample; AudioMarkSample ignores that
// value.
s32 AudioSoundSample(s32 index) { return ValidIndex(index) ? SampleOf(&g_sounds[index]) : -1; }

// Sixteen samples per word, lowest bit first: sample 37 is bit 5 of word 2.
void AudioMarkSample(u16* mask, s32 sample) {
    if (!mask || sample < 0 || sample >= AUDIO_PLAYABLE_SAMPLES) return;
    // Atomic: the wanted mask is marked from the worker while the main thread reads it.
    std::atomic_ref<u16>(mask[sample / 16]).fetch_or(static_cast<u16>(1u << (sample % 16)), std::memory_order_relaxed);
}

void AudioRequestSoundInMask(u16* mask, s32 index) { AudioMarkSample(mask, AudioSoundSample(index)); }

// Marks the entry's own sample only. To have a whole group loaded, go through its members with
// AudioVisitSound.
void AudioRequestSound(s32 index) { AudioRequestSoundInMask(g_wanted, index); }
// Drops every request made since loading except the global samples.
void AudioResetWanted() { WantedStore(g_global); }

void AudioAddWanted(const u16* mask) {
    if (!mask) return;
    for (int i = 0; i < AUDIO_MASK_WORDS; ++i)
        if (mask[i]) std::atomic_ref<u16>(g_wanted[i]).fetch_or(mask[i], std::memory_order_relaxed);
}

const u16* AudioGetWantedMask() { return g_wanted; }

// The head is also its group's first member, so func is called for it twice: head 4 with members 7
// and 9 gives 4, 4, 7, 9. Callbacks must put up with repeats. Groups headed by members are not
// followed.
void AudioVisitSound(s32 index, AudioVisitFunc func) {
    if (!func || !ValidIndex(index)) return;
    func(index);
    const AudioGroup* g = AudioGetGroup(g_sounds[index].group);
    for (u16 k = 0; g && k < g->count; ++k) func(g_members[g->first + k]);
}

// The list ends at -1; other negative values are skipped without ending it.
void AudioVisitSoundList(const s32* list, AudioVisitFunc func) {
    for (; list && *list != -1; ++list)
        if (*list >= 0) AudioVisitSound(*list, func);
}

// Returns a sound index, not a position in the group. The turn counter belongs to the group, so
// all callers advance the same sequence: a group of 3 gives places 0, 1, 2, 0.
s32 AudioPickGroupMember(s32 group, int sequential) {
    if (group < 0 || group >= g_groupCount) return -1;
    AudioGroup* g = &g_groups[group];
    // Keeps the remainder below from dividing by zero.
    u16 count = g->count ? g->count : 1;
    u16 k;
    if (sequential) {
        if (g->next >= count) g->next = 0;
        k = g->next;
        g->next = static_cast<u16>(k + 1 >= count ? 0 : k + 1);
    } else {
        k = static_cast<u16>((VxRandSeed(&g_seed) >> 16) % count);
    }
    return g->first + k < AUDIO_MAX_MEMBERS ? g_members[g->first + k] : -1;
}

// Plays one entry: picks a group member, sets the entry's distances, drops sounds out of reach,
// then works out pitch and volume and calls the sound layer. A null p means a flat sound without a
// position; vs and ps scale volume and pitch.
void AudioPlay(s32 index, const f32* p, f32 vs, f32 ps) {
    if (!ValidIndex(index)) return;
    const AudioSound* e = &g_sounds[index];
    if (e->flags & (AUDIO_FLAG_DISABLE | AUDIO_FLAG_COMMENT)) return;
    // Read before the group pick, so the head's priority holds whichever member plays. Pitch,
    // volume, pan, loop and distances come from the member.
    const s32 pri = e->pri;
    if (e->group >= 0) {
        s32 m = AudioPickGroupMember(e->group, (e->flags & AUDIO_FLAG_SEQUENTIAL) != 0);
        if (m >= 0) e = &g_sounds[m];
    }
    const s32 s = SampleOf(e);
    // Converts the table's pitch so that 44100 corresponds to 3763; the default 22050 gives 1881
    // after truncation.
    s32 pitch = static_cast<s32>(static_cast<f32>(e->pitch) * 3763.0f * (1.0f / 44100.0f));
    const f32 pan = e->pan;
    const bool loop = (e->flags & AUDIO_FLAG_LOOP) != 0;
    f32 oldNear, oldFar;
    VxSoundGetDistances(&oldNear, &oldFar);
    const bool distances = e->nearDist != 0.0f || e->farDist != 0.0f;
    // The sound layer's distances are scaled, not replaced: near 2 and far 15 leave them as they
    // are, far 30 doubles the reach. They are shared state, so every way out from here on must put
    // the old values back.
    if (distances) VxSoundSetDistances(oldNear * e->nearDist * 0.5f, oldFar * e->farDist / 15.0f);
    const VuMtx& L = *VxSoundGetListener();
    // The far distance is read again because the entry may just have changed it. Squares are
    // compared, which saves the root.
    if (p) {
        f32 farD;
        VxSoundGetDistances(nullptr, &farD);
        f32 d[3] = {p[0] - L.m[12], p[1] - L.m[13], p[2] - L.m[14]};
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > farD * farD) {
            if (distances) VxSoundSetDistances(oldNear, oldFar);
            return;
        }
    }
    // Starts again from the entry's pitch, so the result is truncated once and not twice.
    if (ps != 1.0f) pitch = static_cast<s32>(static_cast<f32>(e->pitch) * ps * 3763.0f / 44100.0f);
    // The caller's factor can only lower the volume: 1.5 counts as 1.
    f32 v = vs != 1.0f ? e->volume * (vs < 1.0f ? vs : 1.0f) : static_cast<f32>(e->volume);
    // Entries marked nofade escape both the fade and the music's ducking, but not the master
    // volume.
    if (!(e->flags & AUDIO_FLAG_NOFADE)) v = v * g_fadeVolume * MusicManagerGetDuckLevel();
    s32 V = static_cast<s32>(v * g_masterVolume);
    if (e->pitchRnd != 0.0f) {
        f32 r = VxRandFloatSeed(&g_seed) * e->pitchRnd;
        // Goes up by the full amount or down by half of it: r = 0.2 gives a factor of 1.2 or 0.9.
        f32 factor = (VxRandSeed(&g_seed) & 1) ? 1.0f + r : 1.0f - r / 2.0f;
        pitch = static_cast<s32>(static_cast<f32>(pitch) * factor);
        if (loop) pitch = -pitch;
    }
    if (e->volumeRnd != 0.0f) V = static_cast<s32>((VxRandFloatSeed(&g_seed) * e->volumeRnd + 1.0f) * static_cast<f32>(V));
    // Entries without a sample end here quietly, after the random draws have been used up.
    if (s >= 0 && s < AUDIO_PLAYABLE_SAMPLES) {
        if (p) {
            if (loop)
                VxSoundPlayLoopAt(p, s, V, V, pitch, e->rumbleStrength, e->rumbleValue, e->rumbleTime, e->rumbleFade);
            else
                VxSoundPlayAt(p, s, V, V, pitch, e->rumbleStrength, e->rumbleValue, e->rumbleTime, e->rumbleFade, pri);
        } else {
            // Pan only lowers the side turned away from: with V = 1000, pan 0.25 gives left 750
            // and right 1000.
            s32 left = pan >= 0.0f ? static_cast<s32>(static_cast<f32>(V) * (1.0f - pan)) : V;
            s32 right = pan <= 0.0f ? static_cast<s32>(static_cast<f32>(V) * (1.0f + pan)) : V;
            if (loop) {
                // one point in front of the listener: all flat loops share it as owner
                for (int i = 0; i < 3; ++i) g_frontPoint[i] = L.m[12 + i] + L.m[8 + i];
                VxSoundPlayLoopAt(g_frontPoint, s, left, left, pitch, e->rumbleStrength, e->rumbleValue,
                                  e->rumbleTime, e->rumbleFade);
            } else {
                VxSoundPlay(s, left, right, pitch, e->rumbleStrength, e->rumbleValue, e->rumbleTime, e->rumbleFade, pri);
            }
        }
    }
    if (distances) VxSoundSetDistances(oldNear, oldFar);
}

void AudioPlayAt(s32 index, const f32* position) { AudioPlay(index, position, 1.0f, 1.0f); }

// An unknown name plays nothing and gives no warning.
void AudioPlayByName(const char* name, const f32* position, f32 vs, f32 ps) {
    s32 i = AudioFindSound(name);
    if (i >= 0) AudioPlay(i, position, vs, ps);
}

void AudioPlayNameAtVolume(const char* name, const f32* position, f32 vs) { AudioPlayByName(name, position, vs, 1.0f); }
void AudioPlayNameAt(const char* name, const f32* position) { AudioPlayByName(name, position, 1.0f, 1.0f); }
void AudioSetMasterVolume(f32 v) { g_masterVolume = v; }
void AudioSetFadeVolume(f32 v) { g_fadeVolume = v; }

const VxSoundSampleRec* AudioGetSampleList() { return g_samples; }
s32 AudioGetSampleCount() { return g_sampleCount; }
s32 AudioGetMusicTrackCount() { return g_musicCount; }

// Keeps the pointers, not the values, so a switch changed later takes effect at the next query.
// The pointed-to words must outlive their use here; a null pointer counts as off.
void AudioSetSwitches(const u32* noSound, const u32* noMusic) {
    g_noSound = noSound;
    g_noMusic = noMusic;
}

int AudioGetNoSound() { return g_noSound && *g_noSound; }
int AudioGetNoMusic() { return g_noMusic && *g_noMusic; }

// ---- the game's calls ---------------------------------------------------------

void AudioSetEffectsVolume(f32 v) { AudioSetMasterVolume(v); }
// Sets the same factor as AudioSetFadeVolume, so the last of the two calls wins.
void AudioSetEffectsDuck(f32 v) { AudioSetFadeVolume(v); }
void AudioRequestSampleSet(const u16* mask) { AudioAddWanted(mask); }
void AudioStopAll() { VxSoundStopEverything(); }
void AudioSetListener(const VuMtx* matrix) { VxSoundSetListener(matrix); }
int AudioSetModeWord(int value) { return VxSoundSetFlag(value); }
void AudioUpdate() { VxSoundUpdateVoices(); }
void AudioContinueLoading() { VxSoundCopyWantedMask(); }
