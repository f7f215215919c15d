// The music manager.
//
// The definition file holds albums ("ALBUM name"), each followed by its
// tracks, one line a track: its kind keyword (QUIET, ACTION, SIGNATURE,
// OVERLAY, CUTSCENE, NOMUSIC) and file name, then the track's own keywords
// (IDENT, STARTPOINT, NOMUSIC, NODUCK, DUCK, LOOP, NOLOOP, ATTENUATION). A
// "$lang" in a file name becomes the language folder. For each kind an
// album has a current track, at first its first track of that kind.
//
// Two channels play the tracks on the two stream players (stream channels 0
// and 2). A track played while the other channel plays crossfades over one
// second; an overlay lies over a channel's base track, which is prepared
// again at its next start point when the overlay ends; tracks with start
// points restart at the next one each time. A playing track with a duck level
// lowers the other music and the sound effects. Each frame every channel's
// volume is the product of the global attenuation, master volume, channel
// level, scripted fade, track attenuation, kind volume and duck factor, and
// is sent to its stream only when it changed.
//
// Memory comes from the caller's cursor, never the heap: a 64 KB text pool
// (texts stored once, case ignored), then room for 512 albums, 2048 tracks
// and 2048 start points, packed together after reading and followed by the
// stream list. Lines past any of these limits, and file names longer than
// 255 characters, are dropped with a warning.
#include "pc/musicmanager.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kVolumeMax = 16383.0f;  // the sound layer's loudest volume


// Set by MusicManagerInit and read by the game's calls at the end. While it is null, Usable turns
// every manager away.
MusicManager* g_active = nullptr;
// One buffer shared by all calls of Word. The next call overwrites it, so a text that must last
// has to go through PoolText first.
char g_word[VX_FPAR_WORD_SIZE];

// Rounds p up to a multiple of a, which must be a power of two: 13 aligned to 8 gives (13 + 7) &
// ~7 = 16, and 16 stays 16.
uintptr_t Align(uintptr_t p, uintptr_t a) { return (p + a - 1) & ~(a - 1); }

// Turns a kind bit into an array index: 1 gives 0, 4 gives 2. Zero or a mask with several bits set
// matches no single bit and gives -1.
int KindIndex(u32 kind) {
    for (int i = 0; i < MUSIC_KINDS; ++i)
        if (kind == (1u << i)) return i;
    return -1;
}

// Only asks that some manager has been initialised; it does not compare m with g_active.
bool Usable(const MusicManager* m) { return m && g_active; }

// Stores text once in the pool; null when the pool is full.
const char* PoolText(MusicManager* m, const char* text) {
    // Texts lie end to end, each with its terminator, so stepping by length plus one walks them
    // all. The first spelling stored is the one every later match gets.
    for (char* s = m->poolStart; s < m->poolEnd; s += VxStrLen(s) + 1)
        if (VxStrICmp(s, text) == 0) return s;
    const int n = VxStrLen(text) + 1;
    // n counts the terminator, so a text that ends exactly at the pool's last byte still fits.
    if (m->poolEnd + n > m->poolStart + MUSIC_POOL_SIZE) {
        VX_WARNING("Music: text pool of %d bytes full, \"%s\" left out", MUSIC_POOL_SIZE, text);
        return nullptr;
    }
    char* at = m->poolEnd;
    std::memcpy(at, text, static_cast<size_t>(n));
    m->poolEnd += n;
    return at;
}

// Returns null at the end of the words. Otherwise the result points into g_word and holds only
// until the next call.
const char* Word(VxFPar* p) {
    if (!VxFParGetWord(p)) return nullptr;
    VxFParWordAnsi(p, g_word, sizeof(g_word));
    return g_word;
}

// A file name with "$lang" replaced, in the pool; null when it does not fit.
const char* FileName(MusicManager* m, const char* word) {
    const char* lang = m->languageFolder ? m->languageFolder : "";
    int hits = 0;
    // Steps 5 characters on after a hit, the length of "$lang", so no hit is counted twice.
    for (const char* s = VxStrIStr(word, "$lang"); s; s = VxStrIStr(s + 5, "$lang")) hits++;
    // An upper bound, since the replaced "$lang" characters stay in the sum. "$lang/a.wav" with
    // the folder "english" counts 11 + 7 + 1 = 19, while the result needs 14. This keeps the
    // replacement below inside out.
    const int need = VxStrLen(word) + hits * VxStrLen(lang) + 1;
    char out[VX_FPAR_WORD_SIZE * 4];
    if (need > static_cast<int>(sizeof(out)) || need - 1 > MUSIC_FILE_NAME_MAX) {
        VX_WARNING("Music: file name %s longer than %d characters, left out", word, MUSIC_FILE_NAME_MAX);
        return nullptr;
    }
    VxStrIReplace(out, word, "$lang", lang);
    return PoolText(m, out);
}

// Lets the definition file give a level either way: below zero is decibels, the rest is plain
// gain. -20 becomes 0.1, 0.5 stays 0.5, and 0 means silence, not 0 dB.
f32 GainOrDb(f32 x) { return x < 0.0f ? VxSoundDecibelsToGain(x) : x; }

// Gives the track whose line is being read, or null when there is none, for example after the
// track limit was hit. The keyword handlers below rely on that null to ignore their values.
MusicTrack* ReadTrack(void* arg) {
    MusicManager* m = static_cast<MusicManager*>(arg);
    return m ? m->readTrack : nullptr;
}

void TrackIdent(VxFPar* p, void* arg) {
    MusicTrack* t = ReadTrack(arg);
    const char* w = Word(p);
    // Replaces the name MusicManagerAddTrack took from the file name.
    if (t && w) t->ident = PoolText(static_cast<MusicManager*>(arg), w);
}

void TrackStartPoint(VxFPar* p, void* arg) {
    MusicManager* m = static_cast<MusicManager*>(arg);
    MusicTrack* t = ReadTrack(arg);
    // Read before the null check so that the number is consumed from the line even when there is
    // no track to store it in.
    f32 v = VxFParGetExprFloat(p);
    if (!t) return;
    if (m->startCount >= MUSIC_MAX_START_POINTS) {
        VX_WARNING("Music: more than %d start points, %g left out", MUSIC_MAX_START_POINTS, static_cast<double>(v));
        return;
    }
    // Tracks are read one at a time, so a track's points land next to each other from
    // t->startPoints on, and a pointer and a count describe them.
    m->startPoints[m->startCount++] = v;
    t->startCount++;
}

// Gives the track its second file. MusicManagerPlay picks it over the first when the manager's
// fileChoice is set.
void TrackAltFile(VxFPar* p, void* arg) {
    MusicTrack* t = ReadTrack(arg);
    const char* w = Word(p);
    if (t && w) t->altFile = FileName(static_cast<MusicManager*>(arg), w);
}

void TrackNoDuck(VxFPar*, void* arg) {
    if (MusicTrack* t = ReadTrack(arg)) t->flags |= MUSIC_TRACK_NODUCK;
}

// Takes the level first, then the time in seconds. "DUCK -20 0.5" stores a gain of 0.1 and a time
// of 0.5. Both numbers are read before the null check, so the line stays in step.
void TrackDuck(VxFPar* p, void* arg) {
    MusicTrack* t = ReadTrack(arg);
    f32 level = VxFParGetExprFloat(p);
    f32 time = VxFParGetExprFloat(p);
    if (!t) return;
    t->duckLevel = GainOrDb(level);
    t->duckTime = time;
}

void TrackLoop(VxFPar*, void* arg) {
    if (MusicTrack* t = ReadTrack(arg)) t->flags |= MUSIC_TRACK_LOOPING;
}

// New tracks start with no flags and so do not loop; this keyword matters after a LOOP on the same
// line, as the later word wins.
void TrackNoLoop(VxFPar*, void* arg) {
    if (MusicTrack* t = ReadTrack(arg)) t->flags &= ~MUSIC_TRACK_LOOPING;
}

void TrackAttenuation(VxFPar* p, void* arg) {
    MusicTrack* t = ReadTrack(arg);
    f32 x = VxFParGetExprFloat(p);
    if (t) t->attenuation = GainOrDb(x);
}

// These keywords are pushed while the rest of a track line is read. NOMUSIC stands in both tables:
// here it names the track's second file, in kAlbumTable it opens a new track.
const VxFParCmd kTrackTable[] = {
    {"IDENT", TrackIdent}, {"ID", TrackIdent},
    {"INDEX", TrackStartPoint}, {"IX", TrackStartPoint}, {"STARTPOINT", TrackStartPoint},
    {"NOMUSIC", TrackAltFile}, {"NODUCK", TrackNoDuck}, {"DUCK", TrackDuck},
    {"LOOPING", TrackLoop}, {"LOOP", TrackLoop},
    {"NONLOOPING", TrackNoLoop}, {"NOLOOP", TrackNoLoop},
    {"ATTENUATION", TrackAttenuation},
    {nullptr, nullptr},
};

// Runs for each kind keyword: takes the next track slot, fills in defaults, reads the file name,
// then hands the remaining words of the line to the handlers in kTrackTable.
void MusicManagerAddTrack(VxFPar* p, MusicManager* m, u32 kind) {
    if (m->trackCount >= MUSIC_MAX_TRACKS) {
        VX_WARNING("Music: more than %d tracks, line %d left out", MUSIC_MAX_TRACKS, p->lineNumber + 1);
        m->readTrack = nullptr;
        return;
    }
    MusicTrack* t = &m->tracks[m->trackCount++];
    // A track read with no album open is still stored and gets its stream entry, but no album
    // counts it, so it cannot be selected.
    if (m->readAlbum) m->readAlbum->count++;
    std::memset(t, 0, sizeof(*t));
    // Points at the next free start point, where TrackStartPoint will put this track's first one.
    t->startPoints = m->startPoints + m->startCount;
    t->kind = kind;
    t->playWord = m->defaultPlayWord;
    // A level of 1 means that the track ducks nothing; MusicManagerUpdate and UpdateChannel both
    // test against it.
    t->duckLevel = 1.0f;
    t->duckTime = 1.0f;
    t->attenuation = 1.0f;
    // -1 marks a missing sample until StreamId hands out the real numbers after reading.
    t->sampleId = -1;
    t->altSampleId = -1;
    m->readTrack = t;
    if (const char* w = Word(p)) {
        t->file = FileName(m, w);
        if (t->file) {
            // The default ident is what follows the last slash, extension included:
            // "music/boss.wav" is found as "boss.wav" unless IDENT gives another name.
            const char* base = t->file;
            for (const char* c = t->file; *c; ++c)
                if (*c == '/' || *c == '\\') base = c + 1;
            t->ident = PoolText(m, base);
        }
    }
    // If the keywords cannot be pushed, the track stays with its file and the defaults set above.
    if (VxFParPushCommands(p, kTrackTable) < 0) return;
    while (const char* w = Word(p)) {
        // A word that starts with a semicolon ends the line's keywords; the rest is a remark.
        if (w[0] == ';') break;
        VxFParCommandArg(p, m);
    }
    VxFParPopCommands(p);
}

void CmdAlbum(VxFPar* p, void* arg) {
    MusicManager* m = static_cast<MusicManager*>(arg);
    if (m->albumCount >= MUSIC_MAX_ALBUMS) {
        VX_WARNING("Music: more than %d albums, line %d left out", MUSIC_MAX_ALBUMS, p->lineNumber + 1);
        m->readAlbum = nullptr;  // its tracks belong to no album
        return;
    }
    MusicAlbum* a = &m->albums[m->albumCount++];
    std::memset(a, 0, sizeof(*a));
    // The album's tracks are the ones added from this slot on. They stay in one run because the
    // next ALBUM line moves readAlbum away.
    a->first = m->tracks + m->trackCount;
    const char* w = Word(p);
    // An ALBUM line without a name gets an empty one. The name can be null when the pool is full,
    // which MusicManagerFindAlbum checks for.
    a->name = PoolText(m, w ? w : "");
    m->readAlbum = a;
}

void CmdAction(VxFPar* p, void* a) { MusicManagerAddTrack(p, static_cast<MusicManager*>(a), MUSIC_KIND_ACTION); }
void CmdQuiet(VxFPar* p, void* a) { MusicManagerAddTrack(p, static_cast<MusicManager*>(a), MUSIC_KIND_QUIET); }
void CmdOverlay(VxFPar* p, void* a) { MusicManagerAddTrack(p, static_cast<MusicManager*>(a), MUSIC_KIND_OVERLAY); }
void CmdSignature(VxFPar* p, void* a) { MusicManagerAddTrack(p, static_cast<MusicManager*>(a), MUSIC_KIND_SIGNATURE); }
void CmdCutscene(VxFPar* p, void* a) { MusicManagerAddTrack(p, static_cast<MusicManager*>(a), MUSIC_KIND_CUTSCENE); }
void CmdNoMusic(VxFPar* p, void* a) { MusicManagerAddTrack(p, static_cast<MusicManager*>(a), MUSIC_KIND_NOMUSIC); }

void CmdGlobalAttenuation(VxFPar* p, void* arg) {
    static_cast<MusicManager*>(arg)->globalAttenuation = GainOrDb(VxFParGetExprFloat(p));
}

const VxFParCmd kAlbumTable[] = {
    {"ALBUM", CmdAlbum}, {"ACTION", CmdAction}, {"QUIET", CmdQuiet}, {"OVERLAY", CmdOverlay},
    {"SIGNATURE", CmdSignature}, {"CUTSCENE", CmdCutscene}, {"NOMUSIC", CmdNoMusic},
    {"GLOBALATTENUATION", CmdGlobalAttenuation},
    {nullptr, nullptr},
};

// Returns the list index for a file, adding it if it is new, and -1 for no file. Tracks that share
// a file share one entry, and the first of them sets its play word and looping: if A loops and B
// names the same file with NOLOOP, the entry still loops.
s32 StreamId(MusicManager* m, s32* count, const char* name, const MusicTrack* t) {
    if (!name) return -1;
    for (s32 i = 0; i < *count; ++i)
        if (VxStrICmp(m->streamList[i].name, name) == 0) return i;
    s32 i = (*count)++;
    m->streamList[i] = {name, t->playWord, (t->flags & MUSIC_TRACK_LOOPING) ? 0u : 1u, i, {0, 0, 0}};
    return i;
}

// Reads the file into tables laid out at their full limits, packs them, then builds the stream
// list. The caller's memory must hold the full layout while reading, although the cursor moves on
// only past what is kept.
void MusicManagerLoad(MusicManager* m, const char* fileName, u8** cursor) {
    u8* const start = *cursor;
    uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    m->poolStart = m->poolEnd = reinterpret_cast<char*>(at);
    at += MUSIC_POOL_SIZE;
    at = Align(at, alignof(MusicAlbum));
    m->albums = reinterpret_cast<MusicAlbum*>(at);
    at += sizeof(MusicAlbum) * MUSIC_MAX_ALBUMS;
    at = Align(at, alignof(MusicTrack));
    m->tracks = reinterpret_cast<MusicTrack*>(at);
    at += sizeof(MusicTrack) * MUSIC_MAX_TRACKS;
    at = Align(at, 4);
    m->startPoints = reinterpret_cast<f32*>(at);
    m->albumCount = m->trackCount = m->startCount = 0;
    m->readAlbum = nullptr;
    m->readTrack = nullptr;

    VxFPar* p = fileName ? VxFParOpen(fileName) : nullptr;
    if (p) {
        if (VxFParPushCommands(p, kAlbumTable) >= 0) {
            while (VxFParGetLine(p)) {
                // Cleared for each line, so a track's keywords can never reach the track of the
                // line before.
                m->readTrack = nullptr;
                if (VxFParGetWord(p)) VxFParCommandArg(p, m);
            }
            VxFParPopCommands(p);
        }
        VxFParClose(p);
    } else {
        VX_WARNING("Music: %s not found", fileName ? fileName : "(null)");
    }
    m->readAlbum = nullptr;
    m->readTrack = nullptr;
    // Without at least one album and one track nothing is kept: the cursor goes back to where it
    // began. With no current album, later calls to play return -2.
    if (m->albumCount == 0 || m->trackCount == 0) {
        *cursor = start;
        m->albumCount = 0;
        m->trackCount = 0;
        m->currentAlbum = nullptr;
        m->streamList = nullptr;
        return;
    }
    // pack the albums, tracks and start points behind the used pool
    MusicAlbum* albums = reinterpret_cast<MusicAlbum*>(Align(reinterpret_cast<uintptr_t>(m->poolEnd), alignof(MusicAlbum)));
    // Albums, tracks and points move down in address order, each into room already vacated. Moving
    // the tracks first could overwrite albums not yet moved. Old and new places may overlap, hence
    // memmove.
    if (albums != m->albums) std::memmove(albums, m->albums, sizeof(MusicAlbum) * static_cast<size_t>(m->albumCount));
    m->albums = albums;
    MusicTrack* tracks = reinterpret_cast<MusicTrack*>(
        Align(reinterpret_cast<uintptr_t>(albums + m->albumCount), alignof(MusicTrack)));
    const ptrdiff_t trackShift = tracks - m->tracks;
    if (tracks != m->tracks) std::memmove(tracks, m->tracks, sizeof(MusicTrack) * static_cast<size_t>(m->trackCount));
    m->tracks = tracks;
    f32* points = reinterpret_cast<f32*>(Align(reinterpret_cast<uintptr_t>(tracks + m->trackCount), 4));
    const ptrdiff_t pointShift = points - m->startPoints;
    if (points != m->startPoints) std::memmove(points, m->startPoints, sizeof(f32) * static_cast<size_t>(m->startCount));
    m->startPoints = points;
    for (s32 i = 0; i < m->albumCount; ++i) m->albums[i].first += trackShift;
    for (s32 i = 0; i < m->trackCount; ++i) m->tracks[i].startPoints += pointShift;
    u8* end = reinterpret_cast<u8*>(points + m->startCount);
    for (s32 i = 0; i < m->albumCount; ++i) {
        MusicAlbum* a = &m->albums[i];
        for (int k = 0; k < MUSIC_KINDS; ++k) {
            a->current[k] = nullptr;
            // Runs backwards without stopping, so the last assignment comes from the lowest index:
            // with kinds QUIET, ACTION, QUIET the current QUIET track is the first.
            for (s32 t = a->count - 1; t >= 0; --t)
                if (a->first[t].kind == (1u << k)) a->current[k] = &a->first[t];
        }
    }
    // The list is written over the space that packing freed, so it must be built only after all
    // three tables have moved.
    m->streamList = reinterpret_cast<VxSoundSampleRec*>(Align(reinterpret_cast<uintptr_t>(end), alignof(VxSoundSampleRec)));
    s32 count = 0;
    for (s32 i = 0; i < m->trackCount; ++i) {
        MusicTrack* t = &m->tracks[i];
        t->sampleId = StreamId(m, &count, t->file, t);
        t->altSampleId = StreamId(m, &count, t->altFile, t);
    }
    // An entry with a null name ends the list; the cursor then moves just past it.
    m->streamList[count] = {nullptr, 0, 0, -1, {0, 0, 0}};
    *cursor = reinterpret_cast<u8*>(m->streamList + count + 1);
    // The first album in the file is the one selected until the game picks another.
    m->currentAlbum = &m->albums[0];
}

// ---- channels --------------------------------------------------------------

MusicTrack* Current(const MusicChannel* c) { return c->slot[c->depth]; }
// Channel 0 uses stream channel 0 and channel 1 uses stream channel 2.
s32 StreamChannel(const MusicChannel* c) { return c->number * 2; }

void SetState(MusicChannel* c, s32 state) {
    // The clock restarts only on a real change, so setting the same state again does not put off
    // the seek timeout.
    if (c->state != state) c->timeInState = 0.0f;
    c->state = state;
}

// Each slot remembers which of the two files it was set on with, so a base track under an overlay
// keeps its own choice.
s32 SampleFor(const MusicChannel* c) {
    const MusicTrack* t = Current(c);
    if (!t) return -1;
    return c->choice[c->depth] ? t->altSampleId : t->sampleId;
}

// Picks where the next start will be, going round the list. With points 0, 30 and 60 the first
// play is at 0, as nextStart is zero after loading, then 30, 60 and 0 again.
void AdvanceStart(MusicTrack* t) {
    if (t->startCount <= 0) {
        t->nextStart = 0.0f;
        return;
    }
    t->startIndex = (t->startIndex + 1) % t->startCount;
    t->nextStart = t->startPoints[t->startIndex];
}

// Opens the current track at its next start point without playing it.
bool Prepare(MusicChannel* c, MusicTrack* t, s32 sample) {
    // The same call as in ChannelPlay, but with 0 in place of the track's play word.
    int ok = VxSoundStartStream(2, StreamChannel(c), 3, sample, 9, 0, 6, 0, 10, static_cast<double>(t->nextStart), 1);
    // Counts the fresh stream as being at volume 0, so the next update sends any other volume to
    // it.
    c->lastSent = 0.0f;
    AdvanceStart(t);
    // UpdateChannel takes the channel on from here through SEEKING to PAUSED, where ChannelPlay
    // finds it ready to resume.
    if (ok) SetState(c, SEEKING_PENDING);
    return ok != 0;
}

// Drops from the overlay slot back to the base track. The base is only opened, at level 0, and
// waits for a play call; with no base the channel is on its way to idle.
void EndOverlay(MusicChannel* c) {
    if (c->depth != 1 || !Current(c) || Current(c)->kind != MUSIC_KIND_OVERLAY) return;
    c->depth = 0;
    MusicTrack* base = c->slot[0];
    if (base) {
        c->level = 0.0f;
        VxSoundStreamStop(StreamChannel(c));
        s32 sample = c->choice[0] ? base->altSampleId : base->sampleId;
        if (sample >= 0) Prepare(c, base, sample);
    } else {
        SetState(c, IDLE_PENDING);
    }
}

int SetTrackOn(MusicChannel* c, MusicTrack* t, s32 choice) {
    if (Current(c) == t) return 0;
    // An overlay goes into slot 1 and leaves the base in slot 0 for EndOverlay. Any other track
    // replaces the base itself.
    c->depth = t->kind == MUSIC_KIND_OVERLAY ? 1 : 0;
    VxSoundStreamStop(StreamChannel(c));
    c->slot[c->depth] = t;
    c->choice[c->depth] = choice;
    c->flags &= ~MUSIC_CHANNEL_PAUSED;
    // IDLE makes the following ChannelPlay open a new stream instead of resuming the old one.
    SetState(c, IDLE);
    return 1;
}

// Settles the fades first, then resumes or opens the stream. Returns 1 when started, -4 without a
// track or sample, -5 when already playing or about to, -6 when the stream does not open.
int ChannelPlay(MusicManager* m, MusicChannel* c) {
    MusicTrack* t = Current(c);
    const s32 sample = SampleFor(c);
    if (!t || sample < 0) return -4;
    // The xor swaps 0 and 1, giving the other of the two channels.
    MusicChannel* other = &m->channels[c->number ^ 1];
    // Done even if the call ends in -5, so playing a track again during its soft stop cancels the
    // stop.
    c->flags &= ~MUSIC_CHANNEL_STOP;
    c->fadeRate = 0.0f;
    const MusicTrack* ot = Current(other);
    if (t->kind == MUSIC_KIND_OVERLAY || (ot && ot->kind == MUSIC_KIND_OVERLAY)) {
        // With an overlay on either side there is no crossfade: this channel is at full level at
        // once and the other keeps its own.
        c->level = 1.0f;
    } else if (other->state == PLAYING) {
        // Without the stop flag, the channel fading out is paused or prepared again when it
        // reaches zero, so its track can come back later.
        other->flags &= ~MUSIC_CHANNEL_STOP;
        other->fadeRate = -1.0f;
        c->fadeRate = 1.0f;
    } else if (t->nextStart == 0.0f) {
        // A track that starts at its very beginning comes in at full level, as there is no cut
        // into the middle to hide.
        c->level = 1.0f;
    } else if (c->state == PLAYPENDING || c->state == PLAYING) {
        // Already under way: climbs from the level it has now rather than dropping to silence
        // first.
        c->fadeRate = 1.0f;
    } else {
        c->level = 0.0f;
        c->fadeRate = 1.0f;
    }
    // A paused channel whose stream has ended has nothing to resume; as IDLE it falls through to
    // opening the track afresh.
    if (c->state == PAUSED && VxSoundStreamStatus(StreamChannel(c)) == 0) SetState(c, IDLE);
    if (c->state == PAUSED) {
        // The start point is not advanced here: a prepared stream already did that in Prepare, and
        // a paused one goes on where it was.
        VxSoundStreamResume(StreamChannel(c));
        SetState(c, PLAYPENDING);
        return 1;
    }
    if (c->state == PLAYPENDING || c->state == PLAYING) return -5;
    int ok = VxSoundStartStream(2, StreamChannel(c), 3, sample, 9, static_cast<int>(t->playWord), 6, 0, 10,
                                static_cast<double>(t->nextStart), 1);
    // On failure the state and the next start point stay as they were, so a later call tries the
    // same point.
    if (!ok) return -6;
    c->lastSent = 0.0f;
    AdvanceStart(t);
    SetState(c, PLAYPENDING);
    return 1;
}

MusicTrack* AlbumCurrent(MusicManager* m, u32 kind) {
    int k = KindIndex(kind);
    if (k < 0 || !m->currentAlbum) return nullptr;
    return m->currentAlbum->current[k];
}

void UpdateChannel(MusicManager* m, MusicChannel* c, f32 dt) {
    // With a time step of zero the channel stands still: no state changes and no volume is sent.
    if (dt != 0.0f) {
        const s32 ch = StreamChannel(c);
        // Read once, before any stop below. A channel that ends its fade in this frame is
        // therefore judged by its old status and usually becomes idle in a later one.
        const int s = VxSoundStreamStatus(ch);
        // Fades move only while PLAYING, so a fade set at the start waits until the stream really
        // runs.
        if (c->state == PLAYING && c->fadeRate != 0.0f) {
            c->level += dt * c->fadeRate;
            if (c->level >= 1.0f) {
                c->level = 1.0f;
                c->fadeRate = 0.0f;
            } else if (c->level <= 0.0f) {
                c->level = 0.0f;
                c->fadeRate = 0.0f;
                MusicTrack* t = Current(c);
                // Three ends for a fade to silence: a soft stop frees the channel, a track with
                // start points is opened at its next one, and any other is paused to go on from
                // the same place.
                if (c->flags & MUSIC_CHANNEL_STOP) {
                    VxSoundStreamStop(ch);
                    SetState(c, IDLE_PENDING);
                    c->flags &= ~MUSIC_CHANNEL_STOP;
                } else if (t && t->startCount > 0 && SampleFor(c) >= 0) {
                    Prepare(c, t, SampleFor(c));
                } else {
                    VxSoundStreamPause(ch);
                    SetState(c, PAUSED);
                }
            }
        }
        switch (c->state) {
            case IDLE_PENDING:
                // The slot is emptied only once the stream reports 0. Until then MusicManagerPlay
                // does not treat the channel as free.
                if (s == 0) {
                    SetState(c, IDLE);
                    c->depth = 0;
                    c->slot[0] = nullptr;
                    c->fadeRate = 0.0f;
                    c->level = 0.0f;
                }
                break;
            case SEEKING_PENDING:
                // Moves on either when the stream reports seeking or when it has reported 0 for
                // longer than the timeout, so the channel does not hang if status 2 is never seen.
                if (s == 2 || (s == 0 && c->timeInState > MUSIC_SEEK_TIMEOUT)) SetState(c, SEEKING);
                break;
            case SEEKING:
                if (s != 2) SetState(c, PAUSED);
                break;
            case PLAYPENDING:
                if (s == 1) SetState(c, PLAYING);
                break;
            case PLAYING:
                // The stream ended by itself. An ordinary track stays in its slot as PAUSED, and
                // the next play opens it again; an overlay gives way to its base.
                if (s == 0) {
                    SetState(c, PAUSED);
                    if (MusicTrack* t = Current(c)) {
                        VxSoundStreamStop(ch);
                        if (t->kind == MUSIC_KIND_OVERLAY) EndOverlay(c);
                    }
                }
                break;
            default: break;
        }
        const MusicTrack* t = Current(c);
        f32 trackTerm = 1.0f, kindTerm = 1.0f, duck = 1.0f;
        if (t) {
            trackTerm = t->attenuation;
            int k = KindIndex(t->kind);
            kindTerm = k >= 0 ? m->kindVolume[k] : 1.0f;
            // a ducking track is not ducked itself
            duck = (t->flags & MUSIC_TRACK_NODUCK) || t->duckLevel != 1.0f ? 1.0f : m->duckLevel;
        } else {
            duck = m->duckLevel;
        }
        c->volume = m->globalAttenuation * m->master * c->level * m->fadeLevel * trackTerm * kindTerm * duck;
        // Compares the product before clamping. A steady 1.5 is therefore sent once as full volume
        // and not again each frame.
        if (c->volume != c->lastSent) {
            // A gain above 1 is the loudest volume; past 16383 the layer's
            // table would read it as silence.
            const f32 v = c->volume < 0.0f ? 0.0f : c->volume > 1.0f ? 1.0f : c->volume;
            // Example: master 0.8, channel level 0.5, duck 0.5 and the rest 1 give 0.2, sent as
            // 3276.
            VxSoundStreamSetVolume(ch, static_cast<s32>(v * kVolumeMax));
            c->lastSent = c->volume;
        }
    }
    c->timeInState += dt;
}

// Lands exactly on the target instead of passing it: 0.95 toward 1 by 0.1 gives 1.
// MusicManagerUpdate and MusicManagerFading compare with the target for equality and depend on
// this. The step must not be negative.
f32 MoveToward(f32 v, f32 target, f32 step) {
    if (v < target) return v + step >= target ? target : v + step;
    if (v > target) return v - step <= target ? target : v - step;
    return v;
}

}  // namespace

// Amplitude decibels, so 20 dB is a factor of ten: -20 gives 0.1 and -6 about 0.5. At -100 and
// below the result is exact silence, and positive values do not amplify.
f32 VxSoundDecibelsToGain(f32 db) {
    if (db <= -100.0f) return 0.0f;
    if (db >= 0.0f) return 1.0f;
    return std::pow(10.0f, db * 0.05f);
}

MusicManager* MusicManagerGetActive() { return g_active; }

// True during a scripted fade or a channel's own fade. A channel still waiting for its stream does
// not count yet, and neither does ducking.
int MusicManagerFading(const MusicManager* m) {
    if (!m) return 0;
    if (m->fadeLevel != m->fadeTarget) return 1;
    for (const MusicChannel& c : m->channels)
        if (c.state == PLAYING && c.fadeRate != 0.0f) return 1;
    return 0;
}

void MusicManagerConstruct(MusicManager* m) {
    if (!m) return;
    std::memset(m, 0, sizeof(*m));
    // Only here are the kind volumes set to 1; MusicManagerInit leaves them alone. Construct must
    // therefore run first, and a second Init keeps the volumes the game has set.
    for (f32& v : m->kindVolume) v = 1.0f;
}

// Returns 0 only for a null manager or cursor. A missing or empty definition file still gives 1,
// with no album selected.
int MusicManagerInit(MusicManager* m, const char* fileName, const char* languageFolder, u8** cursor, u32) {
    if (!m || !cursor || !*cursor) return 0;
    g_active = m;
    // This and the language folder must be set before MusicManagerLoad, which copies the one into
    // each track and builds file names with the other.
    m->defaultPlayWord = MUSIC_DEFAULT_PLAY_WORD;
    m->languageFolder = languageFolder;
    for (int i = 0; i < 2; ++i) {
        MusicChannel* c = &m->channels[i];
        std::memset(c, 0, sizeof(*c));
        c->number = i;
        c->state = IDLE;
        c->level = 1.0f;
        // No ordinary volume equals -1, so the first update sends one even when it is 0.
        c->lastSent = -1.0f;
    }
    m->master = m->fadeLevel = m->fadeTarget = m->duckTarget = m->duckLevel = 1.0f;
    m->fadeRate = 0.0f;
    m->duckRate = 0.5f;
    m->globalAttenuation = 1.0f;
    m->currentAlbum = nullptr;
    MusicManagerLoad(m, fileName, cursor);
    return 1;
}

void MusicManagerGetStreamList(MusicManager* m, VxSoundSampleRec** list, u32* word) {
    const bool ok = Usable(m);
    // Both outputs are written in every case, with null and 0 when there is no usable manager.
    if (list) *list = ok ? m->streamList : nullptr;
    if (word) *word = ok ? m->streamWord : 0;
}

// The handle is the album's index plus a base; 0 means not found. Of two albums with the same name
// the first is returned.
s32 MusicManagerFindAlbum(MusicManager* m, const char* name) {
    if (!Usable(m) || !name) return 0;
    for (s32 i = 0; i < m->albumCount; ++i)
        if (m->albums[i].name && VxStrICmp(m->albums[i].name, name) == 0) return i + MUSIC_ALBUM_HANDLE_BASE;
    return 0;
}

int MusicManagerSelectAlbum(MusicManager* m, s32 handle) {
    if (!Usable(m) || handle < MUSIC_ALBUM_HANDLE_BASE || handle - MUSIC_ALBUM_HANDLE_BASE >= m->albumCount) return 0;
    // Channels are not touched, so a track from the previous album plays on.
    m->currentAlbum = &m->albums[handle - MUSIC_ALBUM_HANDLE_BASE];
    return 1;
}

s32 MusicManagerSelectAlbumByName(MusicManager* m, const char* name) {
    s32 h = MusicManagerFindAlbum(m, name);
    if (h) MusicManagerSelectAlbum(m, h);
    return h;
}

// The handle packs the album's index above MUSIC_TRACK_BITS and the track's place in the album
// below. Without an ident it names the kind's current track; among equal idents the first of that
// kind wins.
s32 MusicManagerFindTrack(MusicManager* m, u32 kind, const char* ident) {
    if (!Usable(m) || !m->currentAlbum || KindIndex(kind) < 0) return -1;
    MusicAlbum* a = m->currentAlbum;
    const s32 album = static_cast<s32>(a - m->albums);
    if (!ident) {
        MusicTrack* t = a->current[KindIndex(kind)];
        return t ? (album << MUSIC_TRACK_BITS) + static_cast<s32>(t - a->first) : -1;
    }
    for (s32 i = 0; i < a->count; ++i)
        if (a->first[i].kind == kind && a->first[i].ident && VxStrICmp(a->first[i].ident, ident) == 0)
            return (album << MUSIC_TRACK_BITS) + i;
    return -1;
}

int MusicManagerSetTrack(MusicManager* m, u32 kind, s32 handle) {
    const int k = KindIndex(kind);
    if (!Usable(m) || k < 0 || !m->currentAlbum) return 0;
    MusicAlbum* a = m->currentAlbum;
    // -1 clears the kind's current track, yet returns 0 like a refusal.
    if (handle == -1) {
        a->current[k] = nullptr;
        return 0;
    }
    if (handle < 0) return 0;
    const s32 album = handle >> MUSIC_TRACK_BITS;
    const s32 track = handle & ((1 << MUSIC_TRACK_BITS) - 1);
    // Handles hold only for the selected album; one made under another album is refused.
    if (album != a - m->albums || track >= a->count) return 0;
    a->current[k] = &a->first[track];
    return 1;
}

// An ident that is not found comes through as -1, so a failed selection also clears the kind's
// current track.
int MusicManagerSelectTrack(MusicManager* m, u32 kind, const char* ident) {
    return MusicManagerSetTrack(m, kind, MusicManagerFindTrack(m, kind, ident));
}

// Returns -1 without a manager, -2 without an album, -3 without a current track or the chosen
// file, -5 when no channel can take it, otherwise what ChannelPlay returns.
int MusicManagerPlay(MusicManager* m, u32 kind) {
    if (!Usable(m)) return -1;
    if (!m->currentAlbum) return -2;
    MusicTrack* t = AlbumCurrent(m, kind);
    if (!t || !(m->fileChoice ? t->altFile : t->file)) return -3;
    // A track already on a channel is played there, so it resumes or cancels its fade-out instead
    // of starting twice.
    for (MusicChannel& c : m->channels)
        if (Current(&c) == t) return ChannelPlay(m, &c);
    if (t->kind == MUSIC_KIND_OVERLAY) {
        for (MusicChannel& c : m->channels) {
            const MusicTrack* ct = Current(&c);
            if (!ct || ct->kind != MUSIC_KIND_OVERLAY) continue;
            // A new overlay takes over the channel of an earlier one, but only when that one is
            // idle or paused; a running overlay is not cut off.
            if (c.state != IDLE && c.state != PAUSED) return -5;
            if (!SetTrackOn(&c, t, static_cast<s32>(m->fileChoice))) return -5;
            return ChannelPlay(m, &c);
        }
    }
    MusicChannel* free = nullptr;
    // Idle channels are tried before paused ones, as taking a paused channel can cost it the track
    // it was keeping.
    for (MusicChannel& c : m->channels)
        if (!free && c.state == IDLE) free = &c;
    for (MusicChannel& c : m->channels)
        if (!free && c.state == PAUSED) free = &c;
    if (!free || !SetTrackOn(free, t, static_cast<s32>(m->fileChoice))) return -5;
    return ChannelPlay(m, free);
}

int MusicManagerStop(MusicManager* m, s32 kindMask, int soft) {
    if (!Usable(m) || !m->currentAlbum) return 0;
    int any = 0;
    for (int k = 0; k < MUSIC_KINDS; ++k) {
        if (!(static_cast<u32>(kindMask) & (1u << k))) continue;
        // Looks only at the current tracks of the selected album. After the album or a kind's
        // track has changed, what still plays from before is not matched here; MusicManagerStopAll
        // reaches it.
        MusicTrack* t = m->currentAlbum->current[k];
        if (!t) continue;
        for (MusicChannel& c : m->channels) {
            if (Current(&c) != t) continue;
            if (c.state == PLAYPENDING || c.state == PLAYING) {
                if (soft & 1) {
                    // A soft stop only marks the channel. UpdateChannel lowers the level by 1 a
                    // second and stops the stream at zero.
                    c.flags |= MUSIC_CHANNEL_STOP;
                    c.fadeRate = -1.0f;
                } else {
                    VxSoundStreamStop(StreamChannel(&c));
                    SetState(&c, IDLE_PENDING);
                }
                any = 1;
            } else if (c.state == PAUSED_PENDING || c.state == PAUSED) {
                // Nothing is heard from a paused track, so it stops at once even when a soft stop
                // was asked for.
                VxSoundStreamStop(StreamChannel(&c));
                SetState(&c, IDLE_PENDING);
                any = 1;
            }
        }
    }
    return any;
}

// Works by channel, not by kind or album, and forgets bases and overlays at once. The channels
// become free when their streams report 0.
int MusicManagerStopAll(MusicManager* m) {
    if (!Usable(m)) return 0;
    for (MusicChannel& c : m->channels) {
        VxSoundStreamStop(StreamChannel(&c));
        SetState(&c, IDLE_PENDING);
        c.depth = 0;
        c.slot[0] = c.slot[1] = nullptr;
    }
    return 1;
}

namespace {
int PauseOrResume(MusicManager* m, s32 kindMask, bool pause) {
    if (!Usable(m) || !m->currentAlbum) return 0;
    int any = 0;
    for (MusicChannel& c : m->channels) {
        const MusicTrack* t = Current(&c);
        if (!t || (c.state != PLAYPENDING && c.state != PLAYING)) continue;
        int k = KindIndex(t->kind);
        if (k < 0 || !(static_cast<u32>(kindMask) & t->kind) || m->currentAlbum->current[k] != t) continue;
        const bool paused = (c.flags & MUSIC_CHANNEL_PAUSED) != 0;
        // The pause lives in the flag and leaves the channel's state alone. It makes repeated
        // calls harmless: two pauses need only one resume.
        if (pause && !paused) {
            VxSoundStreamPause(StreamChannel(&c));
            c.flags |= MUSIC_CHANNEL_PAUSED;
            any = 1;
        } else if (!pause && paused) {
            VxSoundStreamResume(StreamChannel(&c));
            c.flags &= ~MUSIC_CHANNEL_PAUSED;
            any = 1;
        }
    }
    return any;
}
}  // namespace

int MusicManagerPause(MusicManager* m, s32 kindMask) { return PauseOrResume(m, kindMask, true); }
int MusicManagerResume(MusicManager* m, s32 kindMask) { return PauseOrResume(m, kindMask, false); }

// Bits: 1 for under way between states, 2 for paused, 4 for playing. They are combined over both
// channels, so one track playing while another waits for its stream gives 5. perKind must have
// room for MUSIC_KINDS values.
u32 MusicManagerKindStatus(MusicManager* m, s32 kindMask, u32* perKind) {
    if (perKind) std::memset(perKind, 0, sizeof(u32) * MUSIC_KINDS);
    if (!Usable(m)) return 0;
    u32 result = 0;
    for (MusicChannel& c : m->channels) {
        const MusicTrack* t = Current(&c);
        if (!t || !(static_cast<u32>(kindMask) & t->kind)) continue;
        u32 bit = 0;
        switch (c.state) {
            case IDLE_PENDING: case PAUSED_PENDING: case SEEKING_PENDING: case SEEKING: case PLAYPENDING: bit = 1; break;
            case PAUSED: bit = 2; break;
            case PLAYING: bit = 4; break;
            default: bit = 0; break;
        }
        result |= bit;
        int k = KindIndex(t->kind);
        if (perKind && k >= 0) perKind[k] |= bit;
    }
    return result;
}

void MusicManagerSetVolume(MusicManager* m, f32 v) {
    if (Usable(m)) m->master = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

void MusicManagerSetFade(MusicManager* m, f32 target, f32 seconds) {
    if (!Usable(m)) return;
    if (seconds != 0.0f) {
        m->fadeTarget = target;
        // The rate is for a full swing of 1, so the time scales with the distance: from 1 to 0.5
        // with 2 seconds given takes 1 second.
        m->fadeRate = 1.0f / seconds;
    } else {
        m->fadeLevel = m->fadeTarget = target;
        m->fadeRate = 0.0f;
    }
}

void MusicManagerSetKindVolume(MusicManager* m, s32 kindMask, f32 v) {
    if (!Usable(m)) return;
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    for (int k = 0; k < MUSIC_KINDS; ++k)
        if (static_cast<u32>(kindMask) & (1u << k)) m->kindVolume[k] = v;
}

// Gives 1, no lowering, when no manager is active, so the caller can multiply by it without a
// check.
f32 MusicManagerGetDuckLevel() { return g_active ? g_active->duckLevel : 1.0f; }

// Moves the scripted fade and the duck level first and the channels last, so the volumes sent use
// this frame's values.
void MusicManagerUpdate(MusicManager* m, f32 dt) {
    if (!Usable(m)) return;
    if (m->fadeLevel != m->fadeTarget) {
        f32 rate = m->fadeRate < 0.0f ? -m->fadeRate : m->fadeRate;
        m->fadeLevel = MoveToward(m->fadeLevel, m->fadeTarget, dt * rate);
        if (m->fadeLevel == m->fadeTarget) m->fadeRate = 0.0f;
    }
    // Worked out anew each frame. When no ducking track plays any more, the level climbs back to 1
    // at 1 a second.
    m->duckTarget = 1.0f;
    m->duckRate = 1.0f;
    for (MusicChannel& c : m->channels) {
        const MusicTrack* t = Current(&c);
        if (c.state != PLAYING || !t) continue;
        // The lowest level and the fastest rate win, even when they come from different tracks.
        if (t->duckLevel < m->duckTarget) m->duckTarget = t->duckLevel;
        // a duck time of 0 or less ducks at once
        const f32 rate = t->duckTime > 0.0f ? 1.0f / t->duckTime : 1.0e30f;
        if (rate > m->duckRate) m->duckRate = rate;
    }
    // Example: level 0.25 with a time of 0.5 moves at 2 a second, so the drop from 1 takes 0.375
    // seconds.
    m->duckLevel = MoveToward(m->duckLevel, m->duckTarget, dt * m->duckRate);
    for (MusicChannel& c : m->channels) UpdateChannel(m, &c, dt);
}

// ---- the game's calls -------------------------------------------------------

int MusicSelectAlbum(const char* name) { return MusicManagerSelectAlbumByName(g_active, name) != 0; }
// Like its neighbours, passes g_active on without a check; before MusicManagerInit that is null,
// which the manager's functions answer with their failure value.
int MusicSelectTrackByName(u32 kind, const char* name) { return MusicManagerSelectTrack(g_active, kind, name); }
s32 MusicFindTrack(u32 kind, const char* name) { return MusicManagerFindTrack(g_active, kind, name); }
int MusicSelectTrack(u32 kind, s32 handle) { return MusicManagerSetTrack(g_active, kind, handle); }
int MusicPlayKind(u32 kind) { return MusicManagerPlay(g_active, kind); }
void MusicStop() { MusicManagerStopAll(g_active); }
// Playing tracks fade over at most a second and then free their channels; paused ones stop at
// once.
void MusicFadeOut(s32 kindMask) { MusicManagerStop(g_active, kindMask, 1); }
u32 MusicKindStatus(s32 kindMask) { return MusicManagerKindStatus(g_active, kindMask, nullptr); }
void MusicPauseKind(s32 kindMask) { MusicManagerPause(g_active, kindMask); }
void MusicResumeKind(s32 kindMask) { MusicManagerResume(g_active, kindMask); }
// Not at once means a rate of 1 a second, so going from 1 to 0.25 takes 0.75 seconds.
void MusicSetFadeLevel(f32 level, int atOnce) { MusicManagerSetFade(g_active, level, atOnce ? 0.0f : 1.0f); }
int MusicFading() { return MusicManagerFading(g_active); }
void MusicSetKindVolume(s32 kindMask, f32 volume) { MusicManagerSetKindVolume(g_active, kindMask, volume); }
void MusicSetMasterVolume(f32 volume) { MusicManagerSetVolume(g_active, volume); }
void MusicUpdate(f32 dt) { MusicManagerUpdate(g_active, dt); }
