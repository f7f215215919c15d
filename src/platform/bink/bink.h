#pragma once
// The video library the movie player calls: open a movie with one of its
// sound tracks, pace its frames, decode them, copy rectangles of the picture
// into caller memory in one of seven pixel layouts, move to the next frame or
// to any frame, set the volume, close. Movies are whatever FFmpeg can read,
// whatever the file's extension; the sound plays through our sound device.
//
// Frames are numbered from 1. After an open, frameNum is 1 and frame 1 is due
// at once; frame n is due (n - 1) / rate seconds after the open (or after the
// last BinkGoto), by the performance counter, so a test's fake clock paces a
// movie. The picture of frameNum is decoded by BinkDoFrame and stays until
// the next BinkDoFrame. A container that announces more frames than it holds
// has its frame count lowered to the last frame it gave.
//
// Handles stay valid until BinkClose; every call checks them for null.
// Failures are results (null, -1) with a text for BinkGetError.
#include <cstdint>

struct DsDevice;
struct BinkMovieData;

// Limits applied to what a file says before anything is sized by it.
constexpr uint32_t BINK_MAX_DIMENSION = 4096;      // width and height
constexpr uint32_t BINK_MAX_FRAMES = 1u << 24;
constexpr uint32_t BINK_MAX_TRACKS = 16;           // sound tracks listed
constexpr uint32_t BINK_MAX_RATE = 1000;           // frames per second
constexpr uint32_t BINK_ERROR_SIZE = 256;

// Open flags: use the track ids chosen by BinkSetSoundTrack; without the flag
// the first sound track plays.
constexpr uint32_t BINK_OPEN_SNDTRACK = 0x4000;

// Copy codes: the pixel layout of the destination, as the device formats of
// the same names lay them out in memory (little-endian words).
constexpr uint32_t BINK_COPY_X8R8G8B8 = 0;
constexpr uint32_t BINK_COPY_A8R8G8B8 = 1;
constexpr uint32_t BINK_COPY_X1R5G5B5 = 2;
constexpr uint32_t BINK_COPY_R5G6B5 = 3;
constexpr uint32_t BINK_COPY_A1R5G5B5 = 4;
constexpr uint32_t BINK_COPY_A4R4G4B4 = 5;
constexpr uint32_t BINK_COPY_R8G8B8 = 8;
// Copy every pixel (every copy does; the flag is accepted for its callers).
constexpr uint32_t BINK_COPY_ALL = 0x80000000u;

// Full volume for BinkSetVolume; louder values play at full volume.
constexpr int32_t BINK_VOLUME_FULL = 32768;

struct BinkMovie {
    uint32_t width;
    uint32_t height;
    uint32_t frames;        // frame count
    uint32_t frameNum;      // the current frame, 1..frames
    uint32_t frameRate;     // frames per second as frameRate / frameRateDiv
    uint32_t frameRateDiv;
    uint32_t trackCount;    // sound tracks in the file (at most BINK_MAX_TRACKS listed)
    const int32_t* trackIds;
    int32_t playingTrack;   // the id of the track that plays, -1 for none
    BinkMovieData* data;
};

// Where movie bytes come from. Unset, names are host paths. open returns null
// for a missing file; read returns the bytes read (0 at the end, < 0 on
// failure); seek takes origins 0 set, 1 current, 2 end and returns the new
// position or < 0.
struct BinkFileIO {
    void* (*open)(const char* name);
    int (*read)(void* file, void* buffer, int count);
    int64_t (*seek)(void* file, int64_t offset, int origin);
    void (*close)(void* file);
};
void BinkSetFileIO(const BinkFileIO* io);  // null restores host files

// The sound system: open is called with param and answers 1 when sound can
// play. BinkOpenDirectSound takes our sound device (a DsDevice*) as param.
typedef int (*BinkSoundSystemOpen)(void* param);
int BinkOpenDirectSound(void* param);
int BinkSetSoundSystem(BinkSoundSystemOpen open, void* param);  // open's answer
// The track ids the next open with BINK_OPEN_SNDTRACK plays (the first of
// them that the file has). count 0 plays none.
void BinkSetSoundTrack(uint32_t count, const int32_t* ids);

BinkMovie* BinkOpen(const char* name, uint32_t flags);
void BinkClose(BinkMovie* movie);
const char* BinkGetError();

// 0 when frameNum is due, 1 while it is not yet.
int BinkWait(BinkMovie* movie);
// Decodes frameNum (frames between the last picture and it are decoded and
// dropped). 0, or -1 when nothing could be decoded.
int BinkDoFrame(BinkMovie* movie);
// Copies the rectangle (srcX, srcY, width, height) of the decoded picture to
// (destX, destY) of dest, whose rows are destPitch bytes apart and which has
// destHeight rows. flags is a copy code, with BINK_COPY_ALL or not. 0, or -1
// when nothing was copied (no picture, an unknown code, a rectangle outside
// the picture or the destination).
int BinkCopyToBufferRect(BinkMovie* movie, void* dest, int32_t destPitch, uint32_t destHeight, uint32_t destX,
                         uint32_t destY, uint32_t srcX, uint32_t srcY, uint32_t width, uint32_t height,
                         uint32_t flags);
void BinkNextFrame(BinkMovie* movie);  // frameNum + 1, never past the count
// Moves to frame (0 and 1 both name the first; past the end, the last); the
// sound follows and the frame is due at once. flags are ignored.
void BinkGoto(BinkMovie* movie, uint32_t frame, int32_t flags);
// volume 0..BINK_VOLUME_FULL of the track with this id, if it plays.
void BinkSetVolume(BinkMovie* movie, int32_t trackId, int32_t volume);

// For tests pulling the sound device's mixer: waits until the track's feeder
// has refilled what the mixer played since it last looked (or stopped the
// track after its end). 1, or 0 after timeoutMs or without a track.
int BinkSoundWaitFed(BinkMovie* movie, uint32_t timeoutMs);
