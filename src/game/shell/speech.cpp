// speech: the level's speech table and playing a line.
#include "game/shell/speech.h"

#include "game/shell/hudhooks.h"
#include "game/shell/initree.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

struct HeadName {
    const char* name;
    u16 id;
};
// Heads 2, 8 and 9 have no name here; the HUD's head windows define all.
constexpr HeadName kHeads[] = {{"Aldrix", 0}, {"Wexbolt", 1}, {"Velkrys", 3},  {"Zibbet", 4},  {"Tamber", 5},
                               {"Murkan", 6}, {"Corvath", 7}, {"DRAXMOOR", 10}, {"Sentrax", 11}};

// Set together by SpeechLoad; each load replaces both, and SpeechFind trusts the count as the
// bound of the table.
SpeechEntry* g_speech = nullptr;
s32 g_speechCount = 0;

}  // namespace

// Id 0 is both Aldrix's own and the answer for a null or unlisted name, so a caller cannot tell
// the two apart.
u16 SpeechHeadId(const char* name) {
    if (!name) return 0;
    for (const HeadName& h : kHeads)
        if (VxStrICmp(name, h.name) == 0) return h.id;
    return 0;
}

void SpeechLoad(u8** cursor, u8* limit) {
    void* table = nullptr;
    g_speechCount = LevelDataReadTable("Speech", "Speech", sizeof(SpeechEntry), 16, cursor, limit, &table,
                                       [](const IniTreeReader* r, void* record, const char*) {
        SpeechEntry& e = *static_cast<SpeechEntry*>(record);
        e = SpeechEntry{};
        // Stored as 0xFFFFFFFF; SpeechPlay casts it back to s32 before comparing with -1.
        e.sound = (u32)SPEECH_NO_SOUND;
        e.activeTime = SPEECH_DEFAULT_TIME;
        e.tagHash = NameHash(IniTreeGetString(r, "Tag"));
        const char* sound = IniTreeGetString(r, "Sound");
        // Tracks are resolved here, once, so the music hook must be set before loading; without it
        // the entry keeps no sound and SpeechPlay never shows its head or text.
        if (!g_levelState.noSound && sound[0] && g_shellSound.musicFindTrack)
            e.sound = (u32)g_shellSound.musicFindTrack(SPEECH_TRACK_KIND, sound);
        e.head = SpeechHeadId(IniTreeGetString(r, "Head"));
        if (IniTreeKeyType(r, "Text") == (s32)INI_KIND_STRING) e.text = VxTextGet(IniTreeGetString(r, "Text"));
        e.activeTime = IniTreeGetFloat(r, "ActiveTime");
    });
    g_speech = static_cast<SpeechEntry*>(table);
}

// Linear search in table order: of entries with equal hashes the first wins.
const SpeechEntry* SpeechFind(u32 tagHash) {
    for (s32 i = 0; i < g_speechCount; ++i)
        if (g_speech[i].tagHash == tagHash) return &g_speech[i];
    return nullptr;
}

bool SpeechPlay(const SpeechEntry* e) {
    if (!e || (s32)e->sound == SPEECH_NO_SOUND) return true;
    // Selecting comes first because musicPlayKind is given only the kind, not the track.
    if (!g_shellSound.musicSelectTrack || !g_shellSound.musicSelectTrack(SPEECH_TRACK_KIND, (s32)e->sound))
        return true;
    // A missing play hook counts as gone, which ends the caller's retries.
    int status = g_shellSound.musicPlayKind ? g_shellSound.musicPlayKind(SPEECH_TRACK_KIND) : SPEECH_PLAY_GONE;
    if (status == SPEECH_PLAY_STARTED) {
        if (g_shellHud.showSpeechHead) g_shellHud.showSpeechHead(e->head, VxTextOf(e->text.Get()), e->activeTime, 0);
        return true;
    }
    // Neither 1 nor -6, say 0, gives false: no head was shown, and the caller tries again.
    return status == SPEECH_PLAY_GONE;
}

const SpeechEntry* SpeechTable() { return g_speech; }
s32 SpeechCount() { return g_speechCount; }
