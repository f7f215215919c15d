// Level sound lists, sound emitters and sample marking.
//
// The level sound list is read once, when the sound manager is made, into
// records in the main heap: per LEVEL line the level's name (copied just
// before its record) and the ids of the effect names that follow, newest
// record first. Names the effect table does not know are left out. The
// reader is given the heap's limit and stops, with a warning, at the first
// record or id that would pass it, keeping what it read.
//
// Eight sound slots, each claimed by the first request of its sound in a
// level and kept until the next level, hold two emitters. An owner asks
// every frame; its emitter plays in every update that follows a request and
// counts down five updates without one before it is freed. A third owner
// nearer the listener than a current one takes over that emitter only in
// an update where the emitter's age is exactly 0 (just taken, or just
// wrapped after 5 s), so emitters do not flicker between owners.
//
// The marking operations fill the sound manager's two sample bitmaps (the
// level's list, every character set up in the level) through
// SoundMgrMarkSample, which the effect table's visitors call for a sound
// and every member of a group it heads.
//
// One concept in two files with soundmgr.cpp: the level's sound lists and
// emitters are the sound manager's, which resets and updates them, and
// they mark their samples through it.
#include "game/shell/levelsounds.h"

#include <cstring>

#include "game/shell/characterhooks.h"
#include "game/shell/soundmgr.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

LevelSoundRecord* g_levelSounds = nullptr;
SoundEmitterSlot g_soundEmitters[SOUND_EMITTER_SLOTS];
u16 g_soundEmitterStamp = 0;

namespace {

uintptr_t RoundUp(uintptr_t p, uintptr_t a) { return (p + a - 1) & ~(a - 1); }

f32 DistanceSquared(const f32* a, const f32* b) {
    f32 x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

const f32* ListenerPosition() { return &GetListenerMatrix()->m[12]; }

}  // namespace

void LevelSoundsRead(const char* name, u8** cursor, u8* limit) {
    g_levelSounds = nullptr;
    if (!cursor || !*cursor || !limit) return;
    VxFPar* p = VxFParOpen(name);
    if (!p) return;
    char word[VX_FPAR_WORD_SIZE];
    LevelSoundRecord* record = nullptr;
    const uintptr_t end = reinterpret_cast<uintptr_t>(limit);
    bool full = false;
    while (!full && VxFParGetLine(p)) {
        if (!VxFParGetWord(p)) continue;
        VxFParWordAnsi(p, word, (int)sizeof word);
        uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
        if (VxStrICmp(word, "LEVEL") == 0) {
            word[0] = 0;
            if (VxFParGetWord(p)) VxFParWordAnsi(p, word, (int)sizeof word);
            const uintptr_t len = (uintptr_t)VxStrLen(word) + 1;
            const uintptr_t start = RoundUp(at + len, alignof(LevelSoundRecord));
            if (start + sizeof(LevelSoundRecord) > end) {
                VX_WARNING("%s: no room for level \"%s\" below the heap limit; the rest is not read", name, word);
                full = true;
                break;
            }
            char* copy = reinterpret_cast<char*>(at);
            std::memcpy(copy, word, len);
            record = reinterpret_cast<LevelSoundRecord*>(start);
            record->name = copy;
            record->next = g_levelSounds;
            record->count = 0;
            g_levelSounds = record;
            *cursor = reinterpret_cast<u8*>(start + sizeof(LevelSoundRecord));
            continue;
        }
        if (!record) continue;
        s32 id = AudioFindSound(word);
        if (id < 0 || (u32)id >= 65535u) continue;
        if (record->count >= LEVEL_SOUND_IDS_MAX || at + sizeof(u16) > end) {
            VX_WARNING("%s: level \"%s\" has no room for \"%s\"; the rest is not read", name, record->name, word);
            full = true;
            break;
        }
        *reinterpret_cast<u16*>(at) = (u16)id;
        record->count++;
        *cursor = reinterpret_cast<u8*>(at + sizeof(u16));
    }
    VxFParClose(p);
    uintptr_t rounded = RoundUp(reinterpret_cast<uintptr_t>(*cursor), 4);
    if (rounded <= end) *cursor = reinterpret_cast<u8*>(rounded);
}

const LevelSoundRecord* LevelSoundsFind(const char* name) {
    if (!name) return nullptr;
    for (const LevelSoundRecord* r = g_levelSounds; r; r = r->next)
        if (VxStrICmp(r->name, name) == 0) return r;
    return nullptr;
}

void SoundEmittersReset() {
    for (SoundEmitterSlot& s : g_soundEmitters) {
        s.soundId = SOUND_EMITTER_FREE;
        for (SoundEmitter& e : s.emitters) e = SoundEmitter{};
    }
}

void SoundEmitterRequest(const f32* owner, const char* soundName, f32 volumeScale, f32 pitchScale) {
    if (!owner) return;
    s32 id = AudioFindSound(soundName);
    if (id < 0) return;
    SoundEmitterSlot* slot = nullptr;
    for (SoundEmitterSlot& s : g_soundEmitters)
        if (s.soundId == (u16)id) slot = &s;
    if (!slot) {
        for (SoundEmitterSlot& s : g_soundEmitters) {
            if (s.soundId != SOUND_EMITTER_FREE) continue;
            slot = &s;
            slot->soundId = (u16)id;
            break;
        }
    }
    if (!slot) return;
    for (SoundEmitter& e : slot->emitters) {
        if (e.owner != owner) continue;
        e.stamp = g_soundEmitterStamp;
        e.volume = volumeScale;
        e.pitch = pitchScale;
        e.countdown = SOUND_EMITTER_COUNTDOWN;
        return;
    }
    const f32* listener = ListenerPosition();
    const f32 mine = DistanceSquared(owner, listener);
    for (SoundEmitter& e : slot->emitters) {
        bool take = !e.owner || (e.age == 0.0f && DistanceSquared(e.owner, listener) > mine);
        if (!take) continue;
        e.owner = owner;
        e.soundId = (u16)id;
        e.stamp = g_soundEmitterStamp;
        e.volume = volumeScale;
        e.pitch = pitchScale;
        e.age = 0.0f;
        e.fade = 0.0f;
        e.countdown = SOUND_EMITTER_COUNTDOWN;
        return;
    }
}

s32 SoundEmittersUpdate(f32 dt) {
    s32 played = 0;
    for (SoundEmitterSlot& s : g_soundEmitters) {
        for (SoundEmitter& e : s.emitters) {
            if (!e.owner) continue;
            if (e.fade < 1.0f) {
                e.fade += dt * SOUND_EMITTER_FADE_RATE;
                if (e.fade > 1.0f) e.fade = 1.0f;
            }
            e.age += dt;
            if (e.age >= SOUND_EMITTER_AGE_WRAP) e.age = 0.0f;
            if (e.stamp == g_soundEmitterStamp) {
                AudioPlay(e.soundId, e.owner, e.volume * e.fade, e.pitch);
                ++played;
            } else {
                if (e.countdown > 0) --e.countdown;
                if (e.countdown == 0) e.owner = nullptr;
            }
        }
    }
    g_soundEmitterStamp++;
    return played;
}

// ---- sample marking -----------------------------------------------------------------

void SoundMgr::MarkLevelSamples() {
    std::memset(levelBitmap, 0, sizeof levelBitmap);
    if (levelSampleCount <= 0) return;
    s32 list[SOUND_LEVEL_SAMPLES + 1];
    std::memcpy(list, levelSamples, sizeof(s32) * (size_t)levelSampleCount);
    list[levelSampleCount] = -1;
    markingBitmap = levelBitmap;
    AudioVisitSoundList(list, SoundMgrMarkSample);
    markingBitmap = nullptr;
    levelSamples[0] = -1;
    levelSampleCount = 0;
}

void SoundMgr::MarkCharacterSounds(const void* character) {
    if (!character) return;
    markingBitmap = characterBitmap;
    if (g_shellCharacter.nextSoundEvent) {
        u16 iterator[4] = {};
        s32 id = -1;
        while (g_shellCharacter.nextSoundEvent(character, iterator, &id)) AudioVisitSound(id, SoundMgrMarkSample);
    }
    markingBitmap = nullptr;
    if (g_shellCharacter.extraSoundIds) {
        u32 ids[8];
        for (u32& i : ids) i = 0xFFFFFFFFu;
        g_shellCharacter.extraSoundIds(character, ids);
        for (u32 i : ids)
            if (i != 0xFFFFFFFFu) MarkSound((s32)i);
    }
}

void SoundMgr::MarkSound(s32 id) {
    if (id == -1) return;
    markingBitmap = characterBitmap;
    AudioVisitSound(id, SoundMgrMarkSample);
    markingBitmap = nullptr;
}
