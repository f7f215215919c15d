// The video library over FFmpeg.
//
// A movie is three readers of one file: the frame count (when the container
// does not give it, a pass over the packets counts the picture stream's),
// the picture (demuxer, decoder and a converter to the copy layouts) and the
// sound track (binksound.cpp, on its own thread). Everything here runs on the
// caller's thread.
//
// What the file says is checked before it sizes anything: width and height
// 1..BINK_MAX_DIMENSION, at most BINK_MAX_FRAMES frames, a frame rate above
// 0 and at most BINK_MAX_RATE. A decoded picture of another size (a stream
// that changes size) is scaled to the size the movie announced, so copies
// never read past what they were promised. Broken packets are skipped; a
// stream that ends early ends the movie at its last picture.
//
// Copies: a whole-picture copy in the two 32-bit layouts converts straight
// into the caller's memory; every other copy packs from one 32-bit copy of
// the picture made at the first such copy of a frame. Channels are cut to
// their width (no rounding, no dithering), as the device's own writes do.
#include "platform/bink/bink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/bink/binksource.h"
#include "platform/os/osthread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

struct BinkMovieData {
    char name[1024];
    BinkFileIO io;
    BinkSource source;
    int stream;
    AVCodecContext* decoder;
    AVPacket* packet;
    bool packetPending;
    bool demuxEnded;
    AVFrame* frame;       // the picture shown
    AVFrame* next;        // where the decoder puts the next one
    uint32_t decodedNum;  // the frame whose picture is in frame, 0 none
    // conversion
    SwsContext* sws;
    int swsWidth, swsHeight, swsFormat;
    std::vector<uint8_t> bgra;  // the picture as B, G, R, A bytes
    uint32_t bgraNum;           // the frame it holds, 0 none
    // pacing
    uint64_t startTick;
    uint32_t startFrame;
    // sound
    int32_t trackIds[BINK_MAX_TRACKS];
    int trackStreams[BINK_MAX_TRACKS];
    int soundStream;
    DsDevice* soundDevice;
    BinkSound* sound;
    int32_t volume;
};

namespace {

constexpr int kMaxBadPackets = 1000;  // a stream that only fails is given up

std::mutex g_lock;  // the error text and the sound settings
char g_error[BINK_ERROR_SIZE];
DsDevice* g_soundDevice;
bool g_soundReady;
uint32_t g_trackCount;
int32_t g_trackWanted[BINK_MAX_TRACKS];

void SetError(const char* text) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::snprintf(g_error, sizeof g_error, "%s", text);
}

struct Layout {
    uint32_t code;
    uint32_t bytes;
};
const Layout kLayouts[] = {
    {BINK_COPY_X8R8G8B8, 4}, {BINK_COPY_A8R8G8B8, 4}, {BINK_COPY_X1R5G5B5, 2}, {BINK_COPY_R5G6B5, 2},
    {BINK_COPY_A1R5G5B5, 2}, {BINK_COPY_A4R4G4B4, 2}, {BINK_COPY_R8G8B8, 3},
};

const Layout* LayoutOf(uint32_t code) {
    for (const Layout& l : kLayouts)
        if (l.code == code) return &l;
    return nullptr;
}

// Packs one row of B, G, R, A bytes.
void PackRow(uint32_t code, const uint8_t* s, uint8_t* d, uint32_t n) {
    switch (code) {
    case BINK_COPY_X8R8G8B8:
    case BINK_COPY_A8R8G8B8:
        std::memcpy(d, s, (size_t)n * 4);
        return;
    case BINK_COPY_R8G8B8:
        for (uint32_t i = 0; i < n; ++i, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        return;
    default:
        break;
    }
    for (uint32_t i = 0; i < n; ++i, s += 4, d += 2) {
        uint32_t b = s[0], g = s[1], r = s[2], a = s[3];
        uint16_t w;
        switch (code) {
        case BINK_COPY_R5G6B5: w = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); break;
        case BINK_COPY_A4R4G4B4: w = (uint16_t)((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); break;
        default:  // the two 5-5-5 layouts; the top bit is alpha or unused
            w = (uint16_t)((a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
            break;
        }
        std::memcpy(d, &w, 2);
    }
}

// A frame rate the pacing can use: above 0 and at most BINK_MAX_RATE.
bool RateOf(const AVStream* st, uint32_t* rate, uint32_t* div) {
    AVRational candidates[] = {st->avg_frame_rate, st->r_frame_rate};
    for (AVRational q : candidates) {
        if (q.num <= 0 || q.den <= 0) continue;
        if ((int64_t)q.num > (int64_t)q.den * BINK_MAX_RATE) continue;
        *rate = (uint32_t)q.num;
        *div = (uint32_t)q.den;
        return true;
    }
    return false;
}

// The container's frame count, else one counted over the picture packets.
// 0 when neither gives a count within the limit.
uint32_t CountFrames(BinkMovieData* d, const AVStream* st, char* error) {
    if (st->nb_frames > 0) {
        if (st->nb_frames > (int64_t)BINK_MAX_FRAMES) {
            std::snprintf(error, BINK_ERROR_SIZE, "%lld frames (at most %u)", (long long)st->nb_frames,
                          BINK_MAX_FRAMES);
            return 0;
        }
        return (uint32_t)st->nb_frames;
    }
    BinkSource scan;
    if (!BinkSourceOpen(&scan, &d->io, d->name, error)) return 0;
    BinkSourceKeepOnly(&scan, d->stream);
    AVPacket* p = av_packet_alloc();
    uint64_t n = 0;
    while (p && av_read_frame(scan.format, p) >= 0) {
        if (p->stream_index == d->stream && ++n > BINK_MAX_FRAMES) break;
        av_packet_unref(p);
    }
    av_packet_free(&p);
    BinkSourceClose(&scan);
    if (n > BINK_MAX_FRAMES) {
        std::snprintf(error, BINK_ERROR_SIZE, "more than %u frames", BINK_MAX_FRAMES);
        return 0;
    }
    if (n == 0) std::snprintf(error, BINK_ERROR_SIZE, "no frames");
    return (uint32_t)n;
}

// The picture reader, on the source already open or on a fresh one.
int OpenPicture(BinkMovieData* d, char* error) {
    if (!d->source.format && !BinkSourceOpen(&d->source, &d->io, d->name, error)) return 0;
    BinkSourceKeepOnly(&d->source, d->stream);
    const AVCodecParameters* par = d->source.format->streams[d->stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        std::snprintf(error, BINK_ERROR_SIZE, "no decoder for the picture (%s)", avcodec_get_name(par->codec_id));
        return 0;
    }
    d->decoder = avcodec_alloc_context3(codec);
    if (!d->decoder || avcodec_parameters_to_context(d->decoder, par) < 0) {
        std::snprintf(error, BINK_ERROR_SIZE, "out of memory");
        return 0;
    }
    d->decoder->thread_count = 1;  // the caller's thread only
    int r = avcodec_open2(d->decoder, codec, nullptr);
    if (r < 0) {
        BinkErrorText(error, "picture decoder", r);
        return 0;
    }
    d->packetPending = false;
    d->demuxEnded = false;
    d->decodedNum = 0;
    d->bgraNum = 0;
    return 1;
}

void ClosePicture(BinkMovieData* d) {
    avcodec_free_context(&d->decoder);
    BinkSourceClose(&d->source);
    if (d->packet) av_packet_unref(d->packet);
    d->packetPending = false;
}

// The next picture into d->frame: 1, or 0 when the stream has no more (the
// last picture stays).
int DecodeNext(BinkMovieData* d) {
    if (!d->decoder) return 0;  // a reader that could not be opened again
    int bad = 0;
    for (;;) {
        int r = avcodec_receive_frame(d->decoder, d->next);
        if (r == 0) {
            av_frame_unref(d->frame);
            av_frame_move_ref(d->frame, d->next);
            return 1;
        }
        if (r == AVERROR_EOF) return 0;
        if (r != AVERROR(EAGAIN)) {
            if (++bad > kMaxBadPackets) return 0;
            continue;
        }
        if (!d->packetPending) {
            if (d->demuxEnded) return 0;
            r = av_read_frame(d->source.format, d->packet);
            if (r < 0) {
                d->demuxEnded = true;
                avcodec_send_packet(d->decoder, nullptr);  // drain what it holds
                continue;
            }
            if (d->packet->stream_index != d->stream) {
                av_packet_unref(d->packet);
                continue;
            }
            d->packetPending = true;
        }
        r = avcodec_send_packet(d->decoder, d->packet);
        if (r == AVERROR(EAGAIN)) continue;  // it wants its pictures taken first
        av_packet_unref(d->packet);
        d->packetPending = false;
        if (r < 0 && ++bad > kMaxBadPackets) return 0;
    }
}

// The converter of the current picture to B, G, R, A bytes of the movie's size.
SwsContext* Converter(BinkMovie* m) {
    BinkMovieData* d = m->data;
    const AVFrame* f = d->frame;
    if (d->sws && d->swsWidth == f->width && d->swsHeight == f->height && d->swsFormat == f->format)
        return d->sws;
    sws_freeContext(d->sws);
    d->sws = nullptr;
    if (f->width <= 0 || f->height <= 0 || f->format < 0) return nullptr;
    SwsContext* c = sws_alloc_context();
    if (!c) return nullptr;
    av_opt_set_int(c, "srcw", f->width, 0);
    av_opt_set_int(c, "srch", f->height, 0);
    av_opt_set_int(c, "src_format", f->format, 0);
    av_opt_set_int(c, "dstw", m->width, 0);
    av_opt_set_int(c, "dsth", m->height, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set(c, "sws_dither", "none", 0);
    if (f->color_range == AVCOL_RANGE_JPEG) av_opt_set_int(c, "src_range", 1, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        return nullptr;
    }
    int space = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    int* inv;
    int* table;
    int srcRange, dstRange, brightness, contrast, saturation;
    if (sws_getColorspaceDetails(c, &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation) >= 0)
        sws_setColorspaceDetails(c, sws_getCoefficients(space), srcRange, table, dstRange, brightness, contrast,
                                 saturation);
    d->sws = c;
    d->swsWidth = f->width;
    d->swsHeight = f->height;
    d->swsFormat = f->format;
    return c;
}

int Convert(BinkMovie* m, uint8_t* dest, int pitch) {
    SwsContext* c = Converter(m);
    if (!c) return 0;
    uint8_t* planes[4] = {dest, nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    const AVFrame* f = m->data->frame;
    return sws_scale(c, f->data, f->linesize, 0, f->height, planes, pitches) == (int)m->height;
}

int StartSound(BinkMovie* m, double startSeconds, char* error) {
    BinkMovieData* d = m->data;
    if (d->soundStream < 0 || !d->soundDevice) return 0;
    d->sound = BinkSoundStart(&d->io, d->name, d->soundStream, startSeconds, d->soundDevice, d->volume, error);
    return d->sound != nullptr;
}

void Free(BinkMovie* m) {
    BinkMovieData* d = m->data;
    BinkSoundStop(d->sound);
    ClosePicture(d);
    av_packet_free(&d->packet);
    av_frame_free(&d->frame);
    av_frame_free(&d->next);
    sws_freeContext(d->sws);
    delete d;
    delete m;
}

}  // namespace

const char* BinkGetError() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_error;
}

int BinkOpenDirectSound(void* param) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_soundDevice = static_cast<DsDevice*>(param);
    return g_soundDevice != nullptr;
}

int BinkSetSoundSystem(BinkSoundSystemOpen open, void* param) {
    int ok = open ? open(param) : 0;
    std::lock_guard<std::mutex> hold(g_lock);
    g_soundReady = ok != 0;
    return ok;
}

void BinkSetSoundTrack(uint32_t count, const int32_t* ids) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_trackCount = ids ? std::min(count, BINK_MAX_TRACKS) : 0;
    for (uint32_t i = 0; i < g_trackCount; ++i) g_trackWanted[i] = ids[i];
}

BinkMovie* BinkOpen(const char* name, uint32_t flags) {
    char error[BINK_ERROR_SIZE] = {};
    if (!name || !name[0] || std::strlen(name) >= sizeof(BinkMovieData::name)) {
        SetError("no name, or a name too long");
        return nullptr;
    }
    BinkMovie* m = new BinkMovie{};
    BinkMovieData* d = new BinkMovieData{};
    m->data = d;
    m->trackIds = d->trackIds;
    m->playingTrack = -1;
    std::snprintf(d->name, sizeof d->name, "%s", name);
    d->io = BinkCurrentFileIO();
    d->soundStream = -1;
    d->volume = BINK_VOLUME_FULL;
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    d->next = av_frame_alloc();
    av_log_set_level(AV_LOG_FATAL);  // a refusal carries its reason in BinkGetError
    {
        std::lock_guard<std::mutex> hold(g_lock);
        d->soundDevice = g_soundReady ? g_soundDevice : nullptr;
    }
    bool ok = d->packet && d->frame && d->next;
    if (!ok) std::snprintf(error, sizeof error, "out of memory");
    // The picture stream and what it says about itself.
    if (ok) ok = BinkSourceOpen(&d->source, &d->io, d->name, error);
    if (ok) {
        d->stream = av_find_best_stream(d->source.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        ok = d->stream >= 0;
        if (!ok) std::snprintf(error, sizeof error, "no picture stream");
    }
    if (ok) {
        const AVStream* st = d->source.format->streams[d->stream];
        const AVCodecParameters* par = st->codecpar;
        if (par->width <= 0 || par->height <= 0 || par->width > (int)BINK_MAX_DIMENSION ||
            par->height > (int)BINK_MAX_DIMENSION) {
            std::snprintf(error, sizeof error, "picture of %d x %d (1 to %u each way)", par->width, par->height,
                          BINK_MAX_DIMENSION);
            ok = false;
        } else if (!RateOf(st, &m->frameRate, &m->frameRateDiv)) {
            std::snprintf(error, sizeof error, "no usable frame rate");
            ok = false;
        } else {
            m->width = (uint32_t)par->width;
            m->height = (uint32_t)par->height;
        }
    }
    if (ok) {
        // Sound tracks in file order. A track's id is its stream id where
        // the container gives ids that tell the tracks apart (the game's own
        // movie files and mov do), else its place, counted from 0.
        const AVFormatContext* f = d->source.format;
        bool distinct = true;
        for (unsigned i = 0; i < f->nb_streams; ++i) {
            if (f->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
            if (m->trackCount < BINK_MAX_TRACKS) {
                for (uint32_t k = 0; k < m->trackCount; ++k) distinct &= d->trackIds[k] != f->streams[i]->id;
                d->trackIds[m->trackCount] = f->streams[i]->id;
                d->trackStreams[m->trackCount] = (int)i;
            }
            ++m->trackCount;
        }
        m->trackCount = std::min(m->trackCount, BINK_MAX_TRACKS);
        if (!distinct)
            for (uint32_t k = 0; k < m->trackCount; ++k) d->trackIds[k] = (int32_t)k;
        m->frames = CountFrames(d, d->source.format->streams[d->stream], error);
        ok = m->frames > 0;
    }
    if (ok) ok = OpenPicture(d, error);
    if (!ok) {
        SetError(error);
        Free(m);
        return nullptr;
    }
    // The track to play: the first wanted id the file has, or the first track.
    int pick = m->trackCount ? 0 : -1;
    if (flags & BINK_OPEN_SNDTRACK) {
        std::lock_guard<std::mutex> hold(g_lock);
        pick = -1;
        for (uint32_t w = 0; w < g_trackCount && pick < 0; ++w)
            for (uint32_t i = 0; i < m->trackCount && pick < 0; ++i)
                if (d->trackIds[i] == g_trackWanted[w]) pick = (int)i;
    }
    if (pick >= 0) {
        d->soundStream = d->trackStreams[pick];
        if (StartSound(m, 0.0, error)) m->playingTrack = d->trackIds[pick];
        else if (error[0]) SetError(error);  // the picture plays on without it
    }
    m->frameNum = 1;
    d->startFrame = 1;
    d->startTick = OsPerfCounter();
    return m;
}

void BinkClose(BinkMovie* m) {
    if (m) Free(m);
}

int BinkWait(BinkMovie* m) {
    if (!m) return 0;
    BinkMovieData* d = m->data;
    // Due once elapsed / frequency >= steps x div / rate, compared exactly.
    uint64_t freq = OsPerfFrequency();
    uint64_t steps = m->frameNum > d->startFrame ? m->frameNum - d->startFrame : 0;
    uint64_t now = OsPerfCounter();
    uint64_t elapsed = now > d->startTick ? now - d->startTick : 0;
    return (unsigned __int128)elapsed * m->frameRate >= (unsigned __int128)steps * m->frameRateDiv * freq ? 0 : 1;
}

int BinkDoFrame(BinkMovie* m) {
    if (!m) return -1;
    BinkMovieData* d = m->data;
    while (d->decodedNum < m->frameNum) {
        if (!DecodeNext(d)) {
            // Fewer pictures than announced: this frame is the last.
            m->frames = m->frameNum;
            break;
        }
        d->decodedNum++;
    }
    if (d->decodedNum == 0) {
        SetError("no picture could be decoded");
        return -1;
    }
    return 0;
}

int BinkCopyToBufferRect(BinkMovie* m, void* dest, int32_t destPitch, uint32_t destHeight, uint32_t destX,
                         uint32_t destY, uint32_t srcX, uint32_t srcY, uint32_t width, uint32_t height,
                         uint32_t flags) {
    if (!m || !dest || destPitch <= 0 || width == 0 || height == 0) return -1;
    BinkMovieData* d = m->data;
    const uint32_t code = flags & ~BINK_COPY_ALL;
    const Layout* layout = LayoutOf(code);
    if (!layout || d->decodedNum == 0) return -1;
    if ((uint64_t)srcX + width > m->width || (uint64_t)srcY + height > m->height) return -1;
    if ((uint64_t)destY + height > destHeight || ((uint64_t)destX + width) * layout->bytes > (uint64_t)destPitch)
        return -1;
    uint8_t* out = static_cast<uint8_t*>(dest) + (size_t)destY * (size_t)destPitch + (size_t)destX * layout->bytes;
    const bool whole = srcX == 0 && srcY == 0 && width == m->width && height == m->height;
    if (whole && layout->bytes == 4 && d->bgraNum != d->decodedNum) return Convert(m, out, destPitch) ? 0 : -1;
    if (d->bgraNum != d->decodedNum) {
        d->bgra.resize((size_t)m->width * m->height * 4);
        if (!Convert(m, d->bgra.data(), (int)m->width * 4)) return -1;
        d->bgraNum = d->decodedNum;
    }
    const uint8_t* src = d->bgra.data() + ((size_t)srcY * m->width + srcX) * 4;
    for (uint32_t y = 0; y < height; ++y)
        PackRow(code, src + (size_t)y * m->width * 4, out + (size_t)y * (size_t)destPitch, width);
    return 0;
}

void BinkNextFrame(BinkMovie* m) {
    if (m && m->frameNum < m->frames) m->frameNum++;
}

void BinkGoto(BinkMovie* m, uint32_t frame, int32_t) {
    if (!m) return;
    BinkMovieData* d = m->data;
    frame = std::clamp<uint32_t>(frame, 1, m->frames);
    char error[BINK_ERROR_SIZE] = {};
    if (frame <= d->decodedNum) {
        // Back: the picture reader starts over and decodes forward.
        ClosePicture(d);
        if (!OpenPicture(d, error)) {
            SetError(error);
            ClosePicture(d);
        }
    }
    m->frameNum = frame;
    d->startFrame = frame;
    d->startTick = OsPerfCounter();
    if (d->sound) {
        BinkSoundStop(d->sound);
        d->sound = nullptr;
        double at = (double)(frame - 1) * m->frameRateDiv / m->frameRate;
        if (!StartSound(m, at, error)) m->playingTrack = -1;
    }
}

void BinkSetVolume(BinkMovie* m, int32_t trackId, int32_t volume) {
    if (!m || trackId != m->playingTrack) return;
    m->data->volume = std::clamp(volume, 0, BINK_VOLUME_FULL);
    BinkSoundSetVolume(m->data->sound, m->data->volume);
}

int BinkSoundWaitFed(BinkMovie* m, uint32_t timeoutMs) { return m ? BinkSoundWaitFedEvent(m->data->sound, timeoutMs) : 0; }
