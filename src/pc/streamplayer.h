#pragma once
// A stream player: one WAV file played through a streaming buffer, refilled a
// quarter at a time by the player's own thread.
#include "pc/wavreader.h"
#include "platform/dsound/dsound.h"
#include "vx2api/vxcore/vxtypes.h"

struct OsEvent;
struct OsLock;
struct OsThread;

constexpr int STREAM_RING_SIZE = 8;
constexpr int STREAM_NAME_SIZE = 260;

enum StreamCommand : s32 {
    STREAM_CMD_OPEN = 1,
    STREAM_CMD_PLAY = 2,
    STREAM_CMD_STOP = 3,
    STREAM_CMD_PAUSE = 4,
    STREAM_CMD_RESUME = 5,
    STREAM_CMD_QUIT = 6,
};

enum StreamState : s32 {
    STREAM_STOPPED = 0,
    STREAM_STARTING = 1,
    STREAM_PLAYING = 2,
    STREAM_PAUSED = 3,  // paused, or prepared without playing
};

constexpr u32 STREAM_PLAY_LOOP = 1;
constexpr u32 STREAM_PLAY_PREPARE = 2;
// Refill flag: write without looking at the play cursor.
constexpr u32 STREAM_REFILL_FORCE = 2;

struct StreamPlayer {
    u32 created;
    s32 fileState;  // -1 none, 1 open
    s32 state;
    u32 started;
    s32 requestedVolume;
    s32 appliedVolume;  // 1: set again at the next chance
    s32 preset;
    DsWaveFormat format;
    DsBufferDesc desc;
    DsBuffer* buffer;
    s32 bufferSeconds;
    OsEvent* notifyEvent;
    OsEvent* commandEvent;
    OsThread* thread;
    OsLock* ringLock;
    OsLock* commandLock;
    OsLock* bufferLock;
    s32 commands[STREAM_RING_SIZE];
    u32 arguments[STREAM_RING_SIZE];
    s32 count;
    s32 readIndex;
    s32 writeIndex;
    u32 spare0;
    u32 consumed;
    u32 writePos;
    u32 playFlags;
    u32 spare1;
    s32 emptyRefills;
    WavReader reader;
    char requestedName[STREAM_NAME_SIZE];
    char currentName[STREAM_NAME_SIZE];
    f32 requestedStart;
    f32 currentStart;
    OsEvent* openFree;  // set while no open request waits for the thread
    u32 paused;
    s32 number;
    DsDevice* device;
    volatile u32 threadAlive;  // cleared by the thread as it leaves
    u32 bufferBytes;
    u32 notifyRounds;  // notifications the thread has handled (under ringLock)
};

// Creates the player on device with format preset 1 to 8; 0 when it failed
// (the player then stays not created and every operation does nothing).
int StreamPlayerCreate(StreamPlayer* p, s32 preset, DsDevice* device);
void StreamPlayerDestroy(StreamPlayer* p);
int StreamPlayerOpen(StreamPlayer* p, const char* name, f32 startSeconds);
int StreamPlayerPlay(StreamPlayer* p, u32 flags);
int StreamPlayerStop(StreamPlayer* p);
int StreamPlayerPause(StreamPlayer* p);
int StreamPlayerResume(StreamPlayer* p);
int StreamPlayerQueue(StreamPlayer* p, s32 command, u32 argument);
int StreamPlayerSetVolume(StreamPlayer* p, s32 hundredthsDb);
int StreamPlayerStatus(StreamPlayer* p);  // 0 quiet, 1 playing, 2 busy
// Commands queued and not yet run, and notifications handled so far: what a
// caller (or a test) waits on to know the thread has caught up.
int StreamPlayerQueued(StreamPlayer* p);
u32 StreamPlayerNotifyRounds(StreamPlayer* p);
int StreamPlayerHardPause(StreamPlayer* p);
int StreamPlayerHardResume(StreamPlayer* p);
