// Stream players.
//
// A player owns a streaming buffer of a few seconds with notifications at
// its four quarters. When the play cursor passes one, the player's thread
// refills the quarter behind it from the WAV file: with looping the file is
// read again from its start, without it the rest is silence, and after more
// than three refills that found nothing the player stops itself.
//
// Commands (open, play, stop, pause, resume, quit) come from the main thread
// through a ring of STREAM_RING_SIZE entries; a full ring drops the command.
// The thread runs each command under the command lock, which a hard pause
// keeps held so that nothing changes while the application is inactive. The
// buffer lock guards the buffer against re-creation when an opened file's
// format differs from it; the open event holds a second open request until
// the thread has taken the first name. During a hard pause the thread can
// take no name, so a second open then replaces the name still waiting
// instead of waiting for it.
//
// The state and the started word are written by the player's thread and
// read by the main thread's status calls: both are atomic words (release on
// write, acquire on read).
#include "pc/streamplayer.h"

#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxstr.h"

#include <cstring>

namespace {

s32 StateOf(const StreamPlayer* p) { return __atomic_load_n(&p->state, __ATOMIC_ACQUIRE); }
void SetState(StreamPlayer* p, s32 state) { __atomic_store_n(&p->state, state, __ATOMIC_RELEASE); }
u32 StartedOf(const StreamPlayer* p) { return __atomic_load_n(&p->started, __ATOMIC_ACQUIRE); }
void SetStarted(StreamPlayer* p, u32 started) { __atomic_store_n(&p->started, started, __ATOMIC_RELEASE); }

struct Preset {
    u16 channels;
    u32 rate;
    u16 block;
    u16 bits;
    s32 seconds;
};
constexpr Preset kPresets[9] = {
    {0, 0, 0, 0, 0},
    {1, 22050, 1, 8, 4}, {1, 22050, 2, 16, 3}, {2, 22050, 2, 8, 3}, {2, 22050, 4, 16, 3},
    {1, 44100, 2, 16, 3}, {2, 44100, 4, 16, 3}, {1, 48000, 2, 16, 3}, {2, 48000, 4, 16, 3},
};
constexpr s32 kRecreatedSeconds = 4;
constexpr s32 kMaxEmptyRefills = 3;

int g_playerCounter = 0;

u32 Quarter(const StreamPlayer* p) {
    u32 q = p->bufferBytes / 4;
    return q - q % (p->format.blockAlign ? p->format.blockAlign : 1);
}

// Creates the buffer from the description and arms its four notifications.
bool MakeBuffer(StreamPlayer* p) {
    if (DsCreateBuffer(p->device, &p->desc, &p->buffer) != DS_OK) {
        p->buffer = nullptr;
        return false;
    }
    p->bufferBytes = p->desc.bufferBytes;
    DsBufferGetSize(p->buffer, &p->bufferBytes);
    DsPositionNotify n[4];
    for (u32 i = 0; i < 4; ++i) n[i] = {Quarter(p) * i, p->notifyEvent};
    DsBufferSetNotificationPositions(p->buffer, 4, n);
    return true;
}

void SetDescription(StreamPlayer* p) {
    std::memset(&p->desc, 0, sizeof(p->desc));
    p->desc.size = sizeof(DsBufferDesc);
    p->desc.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2;
    p->desc.bufferBytes = static_cast<u32>(p->bufferSeconds) * p->format.avgBytesPerSec;
    p->desc.format = &p->format;
}

void StopBufferState0(StreamPlayer* p) {
    OsLockEnter(p->bufferLock);
    if (p->buffer) DsBufferStop(p->buffer);
    OsLockLeave(p->bufferLock);
    SetState(p, STREAM_STOPPED);
}

void Refill(StreamPlayer* p, u32 n, u32 flags) {
    if (!p->buffer || n == 0) return;
    if (!(flags & STREAM_REFILL_FORCE)) {
        u32 play = 0;
        DsBufferGetCurrentPosition(p->buffer, &play, nullptr);
        if (play >= p->writePos && play < p->writePos + n) return;
    }
    const u32 size = WavReaderSize(&p->reader);
    u32 wanted = size > p->consumed ? size - p->consumed : 0;
    if (wanted > n) wanted = n;
    void* a = nullptr;
    void* b = nullptr;
    u32 na = 0, nb = 0;
    DsResult r = DsBufferLock(p->buffer, p->writePos, n, &a, &na, &b, &nb, 0);
    if (r == DSERR_BUFFERLOST) {
        DsBufferRestore(p->buffer);
        r = DsBufferLock(p->buffer, p->writePos, n, &a, &na, &b, &nb, 0);
    }
    u32 got = 0;
    if (r == DS_OK && na >= n) {
        u8* out = static_cast<u8*>(a);
        const u8 silence = p->format.bitsPerSample == 8 ? 0x80 : 0;
        if (wanted > 0) {
            u32 read = 0;
            if (WavReaderRead(&p->reader, out, wanted, &read) != WAV_OK || read != wanted) {
                p->consumed = size;
                StopBufferState0(p);
            }
            got = read;
        }
        const bool loop = ((flags | p->playFlags) & STREAM_PLAY_LOOP) != 0;
        if (!loop) {
            std::memset(out + got, silence, n - got);
            if (got == 0) p->emptyRefills++;
        } else {
            u32 filled = got;
            while (filled < n && size > 0 && StateOf(p) != STREAM_STOPPED) {
                WavReaderRewind(&p->reader);
                p->consumed = 0;
                got = 0;
                u32 part = n - filled < size ? n - filled : size;
                u32 read = 0;
                if (WavReaderRead(&p->reader, out + filled, part, &read) != WAV_OK || read != part) {
                    StopBufferState0(p);
                    filled += read;
                    break;
                }
                filled += read;
                got = read;
            }
            if (filled < n) std::memset(out + filled, silence, n - filled);
        }
        DsBufferUnlock(p->buffer, a, na, b, nb);
    } else if (r == DS_OK) {
        DsBufferUnlock(p->buffer, a, na, b, nb);
    }
    OsLockEnter(p->ringLock);
    p->consumed += got;
    p->writePos = (p->writePos + n) % (p->bufferBytes ? p->bufferBytes : 1);
    OsLockLeave(p->ringLock);
}

void ApplyVolume(StreamPlayer* p) {
    OsLockEnter(p->bufferLock);
    if (p->buffer && (p->requestedVolume != p->appliedVolume || p->appliedVolume == 1)) {
        DsBufferSetVolume(p->buffer, p->requestedVolume);
        p->appliedVolume = p->requestedVolume;
    }
    OsLockLeave(p->bufferLock);
}

bool IsPlaying(StreamPlayer* p) {
    u32 status = 0;
    if (p->buffer) DsBufferGetStatus(p->buffer, &status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

void CmdOpen(StreamPlayer* p) {
    VxStrNCpy(p->currentName, p->requestedName, STREAM_NAME_SIZE);
    p->currentStart = p->requestedStart;
    OsEventSet(p->openFree);
    if (IsPlaying(p)) DsBufferStop(p->buffer);
    SetStarted(p, 0);
    SetState(p, STREAM_STOPPED);
    p->emptyRefills = 0;
    p->consumed = 0;
    p->writePos = 0;
    p->fileState = -1;
    WavReaderClose(&p->reader);
    DsWaveFormat f{};
    if (WavReaderOpen(&p->reader, nullptr, p->currentName, &f) != WAV_OK) return;
    // the bits are compared too: 8-bit data in a 16-bit buffer would be noise
    if (f.samplesPerSec != p->format.samplesPerSec || f.channels != p->format.channels ||
        f.bitsPerSample != p->format.bitsPerSample) {
        OsLockEnter(p->bufferLock);
        if (p->buffer) DsBufferRelease(p->buffer);
        p->buffer = nullptr;
        p->format = f;
        p->format.cbSize = 0;
        p->format.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
        p->bufferSeconds = kRecreatedSeconds;
        SetDescription(p);
        if (MakeBuffer(p)) {
            DsBufferSetVolume(p->buffer, p->requestedVolume);
            p->appliedVolume = p->requestedVolume;
        }
        OsLockLeave(p->bufferLock);
        if (!p->buffer) {
            WavReaderClose(&p->reader);
            return;
        }
    }
    p->fileState = 1;
}

void CmdPlay(StreamPlayer* p, u32 flags) {
    if (p->fileState != 1 || !p->buffer || IsPlaying(p)) return;
    p->emptyRefills = 0;
    p->consumed = 0;
    p->writePos = 0;
    // the loop flag is taken before the first fill, so that a looping file
    // shorter than the buffer repeats from the start
    p->playFlags = flags;
    WavReaderRewind(&p->reader);
    SetState(p, STREAM_STARTING);
    p->consumed = WavReaderSeek(&p->reader, p->currentStart);
    Refill(p, p->bufferBytes, STREAM_REFILL_FORCE);
    if (StateOf(p) != STREAM_STARTING) return;  // the fill failed
    DsBufferSetCurrentPosition(p->buffer, 0);
    if (!(flags & STREAM_PLAY_PREPARE)) {
        OsLockEnter(p->bufferLock);
        DsBufferPlay(p->buffer, DSBPLAY_LOOPING);
        OsLockLeave(p->bufferLock);
        SetState(p, STREAM_PLAYING);
        SetStarted(p, 1);
    } else {
        SetState(p, STREAM_PAUSED);
    }
}

void CmdStop(StreamPlayer* p) {
    if (p->buffer && DsBufferStop(p->buffer) == DS_OK) {
        p->writePos = 0;
        if (p->fileState == 1) Refill(p, p->bufferBytes, STREAM_REFILL_FORCE | STREAM_PLAY_LOOP);
    }
    SetState(p, STREAM_STOPPED);
}

void StreamPlayerThread(void* arg) {
    StreamPlayer* p = static_cast<StreamPlayer*>(arg);
    bool quit = false;
    while (!quit) {
        int which = OsEventWaitTwo(p->notifyEvent, p->commandEvent, OS_WAIT_INFINITE);
        if (which == 0) {
            OsLockEnter(p->commandLock);
            if (p->fileState == 1) {
                Refill(p, Quarter(p), 0);
                if (p->emptyRefills > kMaxEmptyRefills && StateOf(p) == STREAM_PLAYING) StopBufferState0(p);
            }
            OsLockEnter(p->ringLock);
            p->notifyRounds++;
            OsLockLeave(p->ringLock);
            OsLockLeave(p->commandLock);
        } else if (which == 1) {
            OsEventReset(p->commandEvent);
            for (;;) {
                OsLockEnter(p->ringLock);
                if (p->count == 0) {
                    OsLockLeave(p->ringLock);
                    break;
                }
                s32 cmd = p->commands[p->readIndex];
                u32 a = p->arguments[p->readIndex];
                p->readIndex = (p->readIndex + 1) % STREAM_RING_SIZE;
                OsLockLeave(p->ringLock);
                OsLockEnter(p->commandLock);
                switch (cmd) {
                    case STREAM_CMD_OPEN: CmdOpen(p); break;
                    case STREAM_CMD_PLAY: CmdPlay(p, a); break;
                    case STREAM_CMD_STOP: CmdStop(p); break;
                    case STREAM_CMD_PAUSE:
                        if (StateOf(p) == STREAM_PLAYING) {
                            DsBufferStop(p->buffer);
                            SetState(p, STREAM_PAUSED);
                        }
                        break;
                    case STREAM_CMD_RESUME:
                        if (StateOf(p) == STREAM_PAUSED && p->buffer) {
                            DsBufferPlay(p->buffer, DSBPLAY_LOOPING);
                            SetState(p, STREAM_PLAYING);
                            SetStarted(p, 1);
                        }
                        break;
                    case STREAM_CMD_QUIT: quit = true; break;
                    default: break;
                }
                // the command counts as queued until it has run, so that the
                // status stays busy meanwhile
                OsLockEnter(p->ringLock);
                p->count--;
                OsLockLeave(p->ringLock);
                OsLockLeave(p->commandLock);
                ApplyVolume(p);
                if (quit) break;
            }
        }
        ApplyVolume(p);
    }
    p->threadAlive = 0;
}

bool Usable(const StreamPlayer* p) { return p && p->created; }

}  // namespace

int StreamPlayerCreate(StreamPlayer* p, s32 preset, DsDevice* device) {
    if (!p) return 0;
    std::memset(p, 0, sizeof(*p));
    p->number = g_playerCounter++;
    p->device = device;
    p->preset = preset;
    if (preset >= 1 && preset <= 8) {
        const Preset& s = kPresets[preset];
        p->format = {DS_FORMAT_PCM, s.channels, s.rate, s.rate * s.block, s.block, s.bits, 0};
        p->bufferSeconds = s.seconds;
    }
    p->requestedVolume = 0;
    p->appliedVolume = 1;
    p->fileState = -1;
    SetState(p, STREAM_STOPPED);
    WavReaderInit(&p->reader);
    p->ringLock = OsLockCreate();
    p->commandLock = OsLockCreate();
    p->bufferLock = OsLockCreate();
    p->openFree = OsEventCreate(0, 1, "StreamOpen");
    SetDescription(p);
    p->notifyEvent = OsEventCreate(0, 0, "StreamNotify");
    p->commandEvent = OsEventCreate(1, 0, "StreamCommand");
    if (!device || p->desc.bufferBytes == 0 || !MakeBuffer(p)) return 0;
    p->threadAlive = 1;
    p->thread = OsThreadCreate(StreamPlayerThread, p, 0, 1);
    if (!p->thread) {
        p->threadAlive = 0;
        return 0;
    }
    OsThreadSetPriority(p->thread, OS_PRIORITY_BELOW_NORMAL);
    OsThreadResume(p->thread);
    p->created = 1;
    return 1;
}

void StreamPlayerDestroy(StreamPlayer* p) {
    if (!p) return;
    if (p->created) {
        if (p->paused) StreamPlayerHardResume(p);
        StreamPlayerStop(p);
        while (!StreamPlayerQueue(p, STREAM_CMD_QUIT, 0)) OsSleep(10);
        OsThreadJoin(p->thread);  // the thread leaves once it ran the quit
        p->thread = nullptr;
    }
    WavReaderClose(&p->reader);
    if (p->buffer) DsBufferRelease(p->buffer);
    p->buffer = nullptr;
    if (p->notifyEvent) OsEventDestroy(p->notifyEvent);
    if (p->commandEvent) OsEventDestroy(p->commandEvent);
    p->notifyEvent = p->commandEvent = nullptr;
    if (p->openFree) OsEventDestroy(p->openFree);
    p->openFree = nullptr;
    OsLock* locks[3] = {p->ringLock, p->commandLock, p->bufferLock};
    for (OsLock* l : locks)
        if (l) OsLockDestroy(l);
    p->ringLock = p->commandLock = p->bufferLock = nullptr;
    p->created = 0;
}

int StreamPlayerQueue(StreamPlayer* p, s32 command, u32 argument) {
    if (!Usable(p)) return 0;
    OsLockEnter(p->ringLock);
    if (p->count >= STREAM_RING_SIZE) {
        OsLockLeave(p->ringLock);
        return 0;
    }
    p->commands[p->writeIndex] = command;
    p->arguments[p->writeIndex] = argument;
    p->writeIndex = (p->writeIndex + 1) % STREAM_RING_SIZE;
    p->count++;
    OsLockLeave(p->ringLock);
    OsEventSet(p->commandEvent);
    return 1;
}

int StreamPlayerOpen(StreamPlayer* p, const char* name, f32 startSeconds) {
    if (!Usable(p) || !name) return 0;
    if (!p->paused) {
        OsEventWait(p->openFree, OS_WAIT_INFINITE);  // set again once the thread took the name
    } else if (OsEventWait(p->openFree, 0) != 0) {
        // Hard-paused with an open still waiting: this thread holds the
        // command lock, so the player's thread cannot be reading the name;
        // the waiting open takes this one when the pause ends.
        VxStrNCpy(p->requestedName, name, STREAM_NAME_SIZE);
        p->requestedStart = startSeconds;
        return 1;
    }
    VxStrNCpy(p->requestedName, name, STREAM_NAME_SIZE);
    p->requestedStart = startSeconds;
    if (!StreamPlayerQueue(p, STREAM_CMD_OPEN, 0)) {
        OsEventSet(p->openFree);
        return 0;
    }
    return 1;
}

int StreamPlayerPlay(StreamPlayer* p, u32 flags) { return StreamPlayerQueue(p, STREAM_CMD_PLAY, flags); }
int StreamPlayerStop(StreamPlayer* p) { return StreamPlayerQueue(p, STREAM_CMD_STOP, 0); }
int StreamPlayerPause(StreamPlayer* p) { return StreamPlayerQueue(p, STREAM_CMD_PAUSE, 0); }
int StreamPlayerResume(StreamPlayer* p) { return StreamPlayerQueue(p, STREAM_CMD_RESUME, 0); }

int StreamPlayerSetVolume(StreamPlayer* p, s32 v) {
    if (!Usable(p)) return 0;
    if (v < DSBVOLUME_MIN) v = DSBVOLUME_MIN;
    if (v > DSBVOLUME_MAX) v = DSBVOLUME_MAX;
    OsLockEnter(p->bufferLock);
    p->requestedVolume = v;
    if (p->buffer && DsBufferSetVolume(p->buffer, v) == DS_OK) p->appliedVolume = v;
    OsLockLeave(p->bufferLock);
    return 1;
}

int StreamPlayerStatus(StreamPlayer* p) {
    if (!Usable(p)) return 0;
    if (StateOf(p) == STREAM_PLAYING || (StateOf(p) == STREAM_PAUSED && StartedOf(p))) return 1;
    OsLockEnter(p->ringLock);
    int queued = p->count;
    OsLockLeave(p->ringLock);
    if (queued > 0 || StateOf(p) == STREAM_STARTING) return 2;
    return 0;
}

int StreamPlayerQueued(StreamPlayer* p) {
    if (!Usable(p)) return 0;
    OsLockEnter(p->ringLock);
    int queued = p->count;
    OsLockLeave(p->ringLock);
    return queued;
}

u32 StreamPlayerNotifyRounds(StreamPlayer* p) {
    if (!Usable(p)) return 0;
    OsLockEnter(p->ringLock);
    u32 n = p->notifyRounds;
    OsLockLeave(p->ringLock);
    return n;
}

int StreamPlayerHardPause(StreamPlayer* p) {
    if (!Usable(p) || p->paused) return 0;
    OsLockEnter(p->commandLock);
    OsLockEnter(p->bufferLock);
    if (p->buffer && IsPlaying(p)) DsBufferStop(p->buffer);
    OsLockLeave(p->bufferLock);
    p->paused = 1;
    return 1;
}

int StreamPlayerHardResume(StreamPlayer* p) {
    if (!Usable(p) || !p->paused) return 0;
    OsLockEnter(p->bufferLock);
    if (p->buffer && StateOf(p) == STREAM_PLAYING) DsBufferPlay(p->buffer, DSBPLAY_LOOPING);
    OsLockLeave(p->bufferLock);
    p->paused = 0;
    OsLockLeave(p->commandLock);
    return 1;
}
