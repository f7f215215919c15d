// A movie's sound track on the sound device.
//
// The track has its own demuxer, decoder and resampler (to the mixer's
// 44,100 Hz stereo 16-bit) and one looping streaming buffer of kRingMs. The
// open fills the whole ring before the buffer starts, so the first second
// plays as decoded whatever the threads do; from then on a feeder thread
// wakes every kFeedMs, measures how far the play cursor moved and writes as
// many bytes behind it. After the track's end it writes silence and, once
// the last real sample has played, stops the buffer.
//
// Threads: the feeder owns the decoder and the ring's write side; the
// caller's thread only sets the volume (the device guards its buffers) and
// stops the feeder, waiting for it to end, before anything is freed.
//
// Limits: a track of 1 to 8 channels at 1,000 to 384,000 Hz, else no sound.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/bink/binksource.h"
#include "platform/dsound/dsound.h"
#include "platform/os/osthread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr uint32_t kRingMs = 1000;
constexpr uint32_t kFeedMs = 10;
constexpr uint32_t kFrameBytes = 4;  // stereo 16-bit
constexpr uint32_t kRingBytes = DS_MIX_RATE * kRingMs / 1000 * kFrameBytes;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;
constexpr int kMaxBadPackets = 1000;

}  // namespace

struct BinkSound {
    BinkSource source;
    int stream;
    AVCodecContext* decoder;
    SwrContext* resampler;
    AVPacket* packet;
    AVFrame* frame;
    bool demuxEnded;
    bool decoderEnded;
    bool flushed;           // the resampler gave its tail
    int64_t skipFrames;     // output frames still to drop before the start time
    std::vector<int16_t> pending;  // converted, not yet in the ring
    size_t pendingAt;       // samples of pending already written
    // ring
    DsBuffer* buffer;
    uint32_t writeAt;       // byte offset of the next write
    uint32_t lastPlay;      // the play cursor at the last look
    uint64_t written;       // bytes written, silence included
    uint64_t played;
    uint64_t soundEnd;      // bytes of real sound once the track ended, else UINT64_MAX
    bool stopped;
    // thread
    OsThread* thread;
    OsEvent* quitEvent;
    OsEvent* fedEvent;  // set after each feed that wrote, and at the stop
    std::atomic<bool> quit;
};

namespace {

// Decodes the next frame and converts it into pending. 1, or 0 at the end.
int DecodeMore(BinkSound* s) {
    int bad = 0;
    while (!s->decoderEnded) {
        int r = avcodec_receive_frame(s->decoder, s->frame);
        if (r == 0) {
            int out = swr_get_out_samples(s->resampler, s->frame->nb_samples);
            if (out < 0 || out > (int)DS_MIX_RATE * 4) {  // a frame of more than four seconds is not believed
                av_frame_unref(s->frame);
                continue;
            }
            size_t base = s->pending.size();
            s->pending.resize(base + (size_t)out * 2);
            uint8_t* dst = reinterpret_cast<uint8_t*>(s->pending.data() + base);
            int got = swr_convert(s->resampler, &dst, out, const_cast<const uint8_t**>(s->frame->extended_data),
                                  s->frame->nb_samples);
            av_frame_unref(s->frame);
            s->pending.resize(base + (size_t)(got > 0 ? got : 0) * 2);
            return 1;
        }
        if (r == AVERROR_EOF) {
            s->decoderEnded = true;
            break;
        }
        if (r != AVERROR(EAGAIN)) {
            if (++bad > kMaxBadPackets) s->decoderEnded = true;
            continue;
        }
        if (s->demuxEnded) {
            s->decoderEnded = true;
            break;
        }
        r = av_read_frame(s->source.format, s->packet);
        if (r < 0) {
            s->demuxEnded = true;
            avcodec_send_packet(s->decoder, nullptr);
            continue;
        }
        if (s->packet->stream_index == s->stream) {
            r = avcodec_send_packet(s->decoder, s->packet);
            if (r < 0 && r != AVERROR(EAGAIN) && ++bad > kMaxBadPackets) s->decoderEnded = true;
        }
        av_packet_unref(s->packet);
    }
    if (!s->flushed) {
        // What the resampler still holds.
        s->flushed = true;
        int out = swr_get_out_samples(s->resampler, 0);
        if (out > 0 && out <= (int)DS_MIX_RATE) {
            size_t base = s->pending.size();
            s->pending.resize(base + (size_t)out * 2);
            uint8_t* dst = reinterpret_cast<uint8_t*>(s->pending.data() + base);
            int got = swr_convert(s->resampler, &dst, out, nullptr, 0);
            s->pending.resize(base + (size_t)(got > 0 ? got : 0) * 2);
            return got > 0;
        }
    }
    return 0;
}

// Fills dst (bytes, whole frames) with sound, then silence after the end.
void Produce(BinkSound* s, uint8_t* dst, uint32_t bytes) {
    while (bytes > 0) {
        if (s->pendingAt >= s->pending.size()) {
            s->pending.clear();
            s->pendingAt = 0;
            if (s->soundEnd == UINT64_MAX && !DecodeMore(s)) s->soundEnd = s->written;
            if (s->soundEnd != UINT64_MAX) {
                std::memset(dst, 0, bytes);
                s->written += bytes;
                return;
            }
            continue;
        }
        if (s->skipFrames > 0) {
            size_t drop = std::min<size_t>((size_t)s->skipFrames * 2, s->pending.size() - s->pendingAt);
            s->pendingAt += drop;
            s->skipFrames -= (int64_t)(drop / 2);
            continue;
        }
        size_t n = std::min<size_t>(bytes, (s->pending.size() - s->pendingAt) * 2);
        n &= ~(size_t)(kFrameBytes - 1);
        if (n == 0) {
            s->pendingAt = s->pending.size();
            continue;
        }
        std::memcpy(dst, s->pending.data() + s->pendingAt, n);
        s->pendingAt += n / 2;
        dst += n;
        bytes -= (uint32_t)n;
        s->written += n;
    }
}

// Writes bytes into the ring at writeAt.
void WriteRing(BinkSound* s, uint32_t bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (DsBufferLock(s->buffer, s->writeAt, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK) return;
    Produce(s, static_cast<uint8_t*>(p1), n1);
    if (p2 && n2) Produce(s, static_cast<uint8_t*>(p2), n2);
    DsBufferUnlock(s->buffer, p1, n1, p2, n2);
    s->writeAt = (uint32_t)(((uint64_t)s->writeAt + bytes) % kRingBytes);
}

void Feed(BinkSound* s) {
    if (s->stopped) return;
    uint32_t play = 0;
    if (DsBufferGetCurrentPosition(s->buffer, &play, nullptr) != DS_OK) return;
    s->played += (play + kRingBytes - s->lastPlay) % kRingBytes;
    s->lastPlay = play;
    if (s->played >= s->soundEnd) {
        DsBufferStop(s->buffer);
        s->stopped = true;
        OsEventSet(s->fedEvent);
        return;
    }
    uint64_t ahead = s->written > s->played ? s->written - s->played : 0;
    uint32_t room = (uint32_t)(kRingBytes - std::min<uint64_t>(ahead, kRingBytes)) & ~(kFrameBytes - 1);
    if (room == 0) return;
    WriteRing(s, room);
    OsEventSet(s->fedEvent);
}

void FeederMain(void* arg) {
    BinkSound* s = static_cast<BinkSound*>(arg);
    while (!s->quit.load()) {
        OsEventWait(s->quitEvent, kFeedMs);
        if (!s->quit.load()) Feed(s);
    }
}

int OpenDecoder(BinkSound* s, char* error) {
    const AVCodecParameters* par = s->source.format->streams[s->stream]->codecpar;
    if (par->sample_rate < kMinRate || par->sample_rate > kMaxRate || par->ch_layout.nb_channels < 1 ||
        par->ch_layout.nb_channels > kMaxChannels) {
        std::snprintf(error, BINK_ERROR_SIZE, "sound track of %d channels at %d Hz", par->ch_layout.nb_channels,
                      par->sample_rate);
        return 0;
    }
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        std::snprintf(error, BINK_ERROR_SIZE, "no decoder for the sound (%s)", avcodec_get_name(par->codec_id));
        return 0;
    }
    s->decoder = avcodec_alloc_context3(codec);
    if (!s->decoder || avcodec_parameters_to_context(s->decoder, par) < 0) return 0;
    s->decoder->thread_count = 1;
    int r = avcodec_open2(s->decoder, codec, nullptr);
    if (r < 0) {
        BinkErrorText(error, "sound decoder", r);
        return 0;
    }
    AVChannelLayout in{};
    if (s->decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, s->decoder->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &s->decoder->ch_layout);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    r = swr_alloc_set_opts2(&s->resampler, &out, AV_SAMPLE_FMT_S16, DS_MIX_RATE, &in, s->decoder->sample_fmt,
                            s->decoder->sample_rate, 0, nullptr);
    // One channel plays at its own level on both sides, not 3 dB down.
    const double both[2] = {1.0, 1.0};
    if (r >= 0 && in.nb_channels == 1) r = swr_set_matrix(s->resampler, both, 1);
    av_channel_layout_uninit(&in);
    if (r < 0 || swr_init(s->resampler) < 0) {
        std::snprintf(error, BINK_ERROR_SIZE, "sound track cannot be resampled");
        return 0;
    }
    return 1;
}

// Moves the demuxer to the start time: to the packet before it, then the
// frames from there to the start are dropped after resampling.
void SeekTo(BinkSound* s, double seconds) {
    if (seconds <= 0) return;
    int64_t at = (int64_t)(seconds * AV_TIME_BASE);
    const AVStream* st = s->source.format->streams[s->stream];
    double from = 0;
    if (av_seek_frame(s->source.format, -1, at, AVSEEK_FLAG_BACKWARD) >= 0) {
        // where it landed is known once a packet is read; count from the
        // stream's first timestamp after the seek instead
        AVPacket* p = s->packet;
        while (av_read_frame(s->source.format, p) >= 0) {
            if (p->stream_index == s->stream && p->pts != AV_NOPTS_VALUE) {
                int64_t first = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
                from = (double)(p->pts - first) * av_q2d(st->time_base);
                avcodec_send_packet(s->decoder, p);
                av_packet_unref(p);
                break;
            }
            av_packet_unref(p);
        }
        if (from < 0 || from > seconds) from = 0;
    }
    s->skipFrames = (int64_t)((seconds - from) * DS_MIX_RATE);
}

void Free(BinkSound* s) {
    if (s->buffer) DsBufferRelease(s->buffer);
    swr_free(&s->resampler);
    avcodec_free_context(&s->decoder);
    av_packet_free(&s->packet);
    av_frame_free(&s->frame);
    BinkSourceClose(&s->source);
    if (s->quitEvent) OsEventDestroy(s->quitEvent);
    if (s->fedEvent) OsEventDestroy(s->fedEvent);
    delete s;
}

}  // namespace

int32_t BinkVolumeToAttenuation(int32_t volume) {
    if (volume >= BINK_VOLUME_FULL) return DSBVOLUME_MAX;
    if (volume <= 0) return DSBVOLUME_MIN;
    double db = 2000.0 * std::log10((double)volume / BINK_VOLUME_FULL);
    return db < DSBVOLUME_MIN ? DSBVOLUME_MIN : (int32_t)db;
}

BinkSound* BinkSoundStart(const BinkFileIO* io, const char* name, int stream, double startSeconds, DsDevice* device,
                          int32_t volume, char* error) {
    BinkSound* s = new BinkSound{};
    s->stream = stream;
    s->soundEnd = UINT64_MAX;
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    bool ok = s->packet && s->frame && BinkSourceOpen(&s->source, io, name, error);
    if (ok) ok = stream >= 0 && stream < (int)s->source.format->nb_streams;
    if (ok) {
        BinkSourceKeepOnly(&s->source, stream);
        ok = OpenDecoder(s, error);
    }
    if (ok) {
        SeekTo(s, startSeconds);
        DsWaveFormat format{DS_FORMAT_PCM, 2, DS_MIX_RATE, DS_MIX_RATE * kFrameBytes, kFrameBytes, 16, 0};
        DsBufferDesc desc{sizeof(DsBufferDesc), DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_LOCSOFTWARE,
                          kRingBytes, 0, &format};
        ok = DsCreateBuffer(device, &desc, &s->buffer) == DS_OK;
        if (!ok) std::snprintf(error, BINK_ERROR_SIZE, "no sound buffer");
    }
    if (ok) {
        WriteRing(s, kRingBytes);
        DsBufferSetVolume(s->buffer, BinkVolumeToAttenuation(volume));
        ok = DsBufferPlay(s->buffer, DSBPLAY_LOOPING) == DS_OK;
    }
    if (ok) {
        s->quitEvent = OsEventCreate(1, 0, nullptr);
        s->fedEvent = OsEventCreate(0, 0, nullptr);
        s->thread = s->quitEvent && s->fedEvent ? OsThreadCreate(FeederMain, s, 0, 0) : nullptr;
        ok = s->thread != nullptr;
    }
    if (!ok) {
        Free(s);
        return nullptr;
    }
    return s;
}

void BinkSoundStop(BinkSound* s) {
    if (!s) return;
    s->quit.store(true);
    OsEventSet(s->quitEvent);
    OsThreadJoin(s->thread);
    if (s->buffer) DsBufferStop(s->buffer);
    Free(s);
}

int BinkSoundWaitFedEvent(BinkSound* s, uint32_t timeoutMs) {
    return s && OsEventWait(s->fedEvent, timeoutMs) == 0;
}

void BinkSoundSetVolume(BinkSound* s, int32_t volume) {
    if (s && s->buffer) DsBufferSetVolume(s->buffer, BinkVolumeToAttenuation(volume));
}
