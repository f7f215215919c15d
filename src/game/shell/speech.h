#pragma once
// The level's speech table ("\Speech.ini"): the spoken lines of its
// missions, each a "Speech" section with a Tag, a Sound (a music-manager
// track of kind 8), a speaking Head, a Text label and an ActiveTime.
// Mission modules find a line by its tag hash and play it; while it plays
// the HUD shows the speaker's head with the text.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 SPEECH_TRACK_KIND = 8;
constexpr s32 SPEECH_NO_SOUND = -1;
constexpr f32 SPEECH_DEFAULT_TIME = 10.0f;
constexpr int SPEECH_PLAY_STARTED = 1;
constexpr int SPEECH_PLAY_GONE = -6;

struct SpeechEntry {
    u32 tagHash;
    u32 sound;  // track handle, SPEECH_NO_SOUND (as u32) for none
    u8 flags;   // bit 0 cleared when read
    u8 spare;
    u16 head;
    VxPtr32<const void> text;  // the text table's text, null when the entry has none
    f32 activeTime;
};
static_assert(sizeof(SpeechEntry) == 20, "20 bytes an entry");

// The head id of a speaker's name (case-blind), 0 for any other.
u16 SpeechHeadId(const char* name);
// Reads the table at the cursor (rounded up to 16); the tree is read at the
// top of the free memory and the entries never grow into it.
void SpeechLoad(u8** cursor, u8* limit);
const SpeechEntry* SpeechFind(u32 tagHash);
// True when the line is done with (played, or it never can be); false when
// the music manager cannot play it yet and the caller should try again.
bool SpeechPlay(const SpeechEntry* entry);
const SpeechEntry* SpeechTable();
s32 SpeechCount();
