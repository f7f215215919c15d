#pragma once
// Level sound lists and sound emitters. A level's sound list names the
// effects whose samples stay resident while the level runs
// ("audio\levelsounds.cfg": a LEVEL line, then one effect name a line).
// Sound emitters play looping positional sounds for moving owners (the
// sirens): at most two owners a sound, those nearest the listener, each
// falling silent five updates after its owner stops asking.
#include "vx2api/vxcore/vxtypes.h"

constexpr int SOUND_EMITTER_SLOTS = 8;
constexpr int SOUND_EMITTERS_PER_SLOT = 2;
constexpr u16 SOUND_EMITTER_FREE = 0xFFFF;
constexpr u16 SOUND_EMITTER_COUNTDOWN = 5;
constexpr f32 SOUND_EMITTER_AGE_WRAP = 5.0f;
constexpr f32 SOUND_EMITTER_FADE_RATE = 4.0f;
constexpr u32 LEVEL_SOUND_IDS_MAX = 0xFFFF;  // the record's count is 16 bits

// One level's record in the heap: the name copy lies just before it, its
// ids just after it.
struct LevelSoundRecord {
    const char* name;
    LevelSoundRecord* next;  // the record read before this one
    u16 count;
};
inline const u16* LevelSoundIds(const LevelSoundRecord* r) { return reinterpret_cast<const u16*>(r + 1); }

struct SoundEmitter {
    const f32* owner;  // the owner's position (3 floats); null when free
    u16 soundId;
    u16 stamp;
    u16 countdown;
    f32 volume;
    f32 pitch;
    f32 age;
    f32 fade;
};

struct SoundEmitterSlot {
    u16 soundId;  // SOUND_EMITTER_FREE when free
    SoundEmitter emitters[SOUND_EMITTERS_PER_SLOT];
};

extern LevelSoundRecord* g_levelSounds;  // the newest record first; null until read
extern SoundEmitterSlot g_soundEmitters[SOUND_EMITTER_SLOTS];
extern u16 g_soundEmitterStamp;

// Reads the file into records at *cursor, never past limit: a record or an
// id that would pass it is left out with a warning and the reading stops.
// The cursor ends on a 4-byte boundary.
void LevelSoundsRead(const char* name, u8** cursor, u8* limit);
// The first record of the name (any case): the later of two LEVEL lines of
// one name, as the list runs newest first.
const LevelSoundRecord* LevelSoundsFind(const char* name);

void SoundEmitterRequest(const f32* owner, const char* soundName, f32 volumeScale, f32 pitchScale);
// One update of every emitter; answers how many it played.
s32 SoundEmittersUpdate(f32 dt);
// Every slot free and every emitter cleared (each level entry).
void SoundEmittersReset();
