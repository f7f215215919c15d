#pragma once
// Inside the video library: one demuxer over a movie file read through the
// file table, shared by the picture, the sound track and the frame count,
// each of which opens its own.
extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>

#include "platform/bink/bink.h"

struct BinkSource {
    BinkFileIO io;
    void* file;
    AVIOContext* avio;
    AVFormatContext* format;
};

// The file table of the next open (the caller's or the host's).
BinkFileIO BinkCurrentFileIO();
// Opens name and reads its stream facts. 0 with a text in error (size
// BINK_ERROR_SIZE) when the file is missing or FFmpeg cannot read it.
int BinkSourceOpen(BinkSource* source, const BinkFileIO* io, const char* name, char* error);
void BinkSourceClose(BinkSource* source);
// Lets the demuxer deliver only this stream's packets.
void BinkSourceKeepOnly(BinkSource* source, int stream);
// FFmpeg's text for an error code.
void BinkErrorText(char* out, const char* what, int code);

// Sound tracks: one decoder and resampler on its own demuxer, feeding a
// streaming buffer of the sound device from its own thread.
struct BinkSound;
BinkSound* BinkSoundStart(const BinkFileIO* io, const char* name, int stream, double startSeconds, DsDevice* device,
                          int32_t volume, char* error);
void BinkSoundStop(BinkSound* sound);
void BinkSoundSetVolume(BinkSound* sound, int32_t volume);
int BinkSoundWaitFedEvent(BinkSound* sound, uint32_t timeoutMs);
// The sound device's attenuation (hundredths of a decibel) for a volume 0..BINK_VOLUME_FULL.
int32_t BinkVolumeToAttenuation(int32_t volume);
