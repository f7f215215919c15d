#pragma once
// Writes small movies for tests and sample data: pictures drawn by a
// callback, sound tracks of sine tones, in any container and codecs FFmpeg
// can write. What the video library reads back from them is known exactly
// when the picture codec keeps 32-bit pixels losslessly (ffv1, rawvideo),
// and closely with the others.
#include <cstdint>

constexpr uint32_t BINK_CLIP_MAX_TRACKS = 4;

struct BinkClipTrack {
    int32_t id;       // the track's stream id, kept by mov (from 1); other containers number the tracks
    float toneHz;     // 0 for silence
    float amplitude;  // 0..1 of full scale
};

// Fills one picture: width x height pixels of B, G, R, A bytes, rows packed.
typedef void (*BinkClipPainter)(uint32_t frame, uint32_t width, uint32_t height, uint8_t* bgra, void* user);

struct BinkClipDesc {
    const char* container;   // an FFmpeg muxer name ("matroska", "nut", "avi", "mov")
    const char* videoCodec;  // an FFmpeg encoder name ("ffv1", "rawvideo" (not in matroska), "mpeg4")
    uint32_t width;
    uint32_t height;
    uint32_t frames;
    uint32_t fps;
    BinkClipPainter paint;  // null: a gradient that moves with the frame
    void* user;
    uint32_t trackCount;
    BinkClipTrack tracks[BINK_CLIP_MAX_TRACKS];
    uint32_t sampleRate;     // of every track
    uint32_t channels;       // 1 or 2
};

// A description with the defaults: matroska, ffv1, 32 x 16, 8 frames at
// 30 frames per second, no sound, 44,100 Hz stereo when tracks are added.
BinkClipDesc BinkClipDefaults(uint32_t width = 32, uint32_t height = 16, uint32_t frames = 8,
                              BinkClipPainter paint = nullptr);
// Writes the clip to a host path. 1, or 0 with a text in error (256 bytes).
int BinkClipWrite(const char* path, const BinkClipDesc* desc, char* error);
