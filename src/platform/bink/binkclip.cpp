// The clip writer: one picture stream and up to four sound tracks, muxed in
// presentation order (all of a frame's sound before the next picture).
#include "platform/bink/binkclip.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The size BinkClipWrite's caller must give its error text; Fail cuts longer text to fit.
constexpr size_t kErrorSize = 256;

// Stands in when the description has no painter. Dividing by w - 1 makes the last column reach
// 255: at width 32, x = 16 gives 131 and x = 31 gives 255. A picture one pixel wide or high
// divides by 1 instead of 0.
void Gradient(uint32_t frame, uint32_t w, uint32_t h, uint8_t* p, void*) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x, p += 4) {
            p[0] = (uint8_t)(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = (uint8_t)(y * 255 / (h > 1 ? h - 1 : 1));
            // The cast wraps, so the value climbs by 16 a frame and starts again from 0 at frame
            // 16.
            p[2] = (uint8_t)(frame * 16);
            p[3] = 255;
        }
}

// Holds everything one clip needs, so that BinkClipWrite can return at any step and leave the
// release to the destructor. The streams belong to format and are not freed on their own. The open
// methods come before the header, Encode after it.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    AVCodecContext* audio[BINK_CLIP_MAX_TRACKS] = {};
    AVStream* audioStreams[BINK_CLIP_MAX_TRACKS] = {};
    SwsContext* sws = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    // Samples per channel written so far, shared by all tracks; also the timestamp of the next
    // block.
    int64_t samplesDone = 0;
    // Not owned. It must point to kErrorSize bytes before the first Fail.
    char* error = nullptr;

    // Returns false in every case, so a caller can report and leave in one statement; in
    // BinkClipWrite that becomes 0. A code of 0 leaves out the colon and FFmpeg's reason.
    bool Fail(const char* what, int code = 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        if (code) av_strerror(code, reason, sizeof reason);
        std::snprintf(error, kErrorSize, "%s%s%s", what, code ? ": " : "", reason);
        return false;
    }

    // Works after a partly finished open too, because the FFmpeg free functions accept members
    // that are still null.
    ~Writer() {
        for (AVCodecContext*& c : audio) avcodec_free_context(&c);
        avcodec_free_context(&video);
        sws_freeContext(sws);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        if (format) {
            // Freeing the format context does not close the file, so that comes first. pb is null
            // when the failure came before avio_open.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends one frame (null drains) and writes what the encoder gives.
    bool Encode(AVCodecContext* c, AVStream* st, AVFrame* f) {
        int r = avcodec_send_frame(c, f);
        if (r < 0) return Fail("encode", r);
        for (;;) {
            r = avcodec_receive_packet(c, packet);
            // Both are normal ends: the encoder wants another frame, or it has been drained.
            // Taking packets until then leaves it ready for the next send.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return Fail("encode", r);
            // Encoders count in frames or samples, while the muxer may have chosen another unit
            // for the stream. In milliseconds, picture 1 at 30 fps moves from 1 to 33.
            av_packet_rescale_ts(packet, c->time_base, st->time_base);
            packet->stream_index = st->index;
            // Takes over the packet's data and leaves the packet blank, so the same one serves the
            // next receive.
            r = av_interleaved_write_frame(format, packet);
            if (r < 0) return Fail("write", r);
        }
    }

    bool OpenVideo(const BinkClipDesc* d) {
        const AVCodec* codec = avcodec_find_encoder_by_name(d->videoCodec);
        if (!codec) return Fail("no such picture encoder");
        videoStream = avformat_new_stream(format, nullptr);
        video = avcodec_alloc_context3(codec);
        if (!videoStream || !video) return Fail("out of memory");
        video->width = (int)d->width;
        video->height = (int)d->height;
        // One tick per picture, which lets the frame number serve as the timestamp.
        video->time_base = AVRational{1, (int)d->fps};
        video->framerate = AVRational{(int)d->fps, 1};
        video->gop_size = 4;
        video->thread_count = 1;
        // 32-bit pixels where the encoder takes them, else planar 4:2:0.
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        // The list may be null, and otherwise ends with AV_PIX_FMT_NONE.
        for (const AVPixelFormat* f = codec->pix_fmts; f && *f != AV_PIX_FMT_NONE; ++f)
            if (*f == AV_PIX_FMT_BGRA) video->pix_fmt = AV_PIX_FMT_BGRA;
        if (codec->id == AV_CODEC_ID_RAWVIDEO) video->pix_fmt = AV_PIX_FMT_BGRA;
        // Has to be set before the encoder opens: such containers keep the codec's headers in the
        // stream parameters, which are copied from the opened encoder below.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(video, codec, nullptr);
        if (r < 0) return Fail("open the picture encoder", r);
        r = avcodec_parameters_from_context(videoStream->codecpar, video);
        if (r < 0) return Fail("picture parameters", r);
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        picture = av_frame_alloc();
        if (!picture) return Fail("out of memory");
        picture->format = video->pix_fmt;
        picture->width = video->width;
        picture->height = video->height;
        r = av_frame_get_buffer(picture, 0);
        if (r < 0) return Fail("picture buffer", r);
        // Both sizes are equal, so only the pixel format changes.
        sws = sws_getContext(video->width, video->height, AV_PIX_FMT_BGRA, video->width, video->height,
                             video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
        return sws ? true : Fail("no converter");
    }

    bool OpenAudio(const BinkClipDesc* d, uint32_t i) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!codec) return Fail("no sound encoder");
        AVStream* st = avformat_new_stream(format, nullptr);
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!st || !c) {
            // Not yet in audio[], so the destructor would miss it.
            avcodec_free_context(&c);
            return Fail("out of memory");
        }
        audio[i] = c;
        audioStreams[i] = st;
        st->id = d->tracks[i].id;
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = (int)d->sampleRate;
        av_channel_layout_default(&c->ch_layout, (int)d->channels);
        c->time_base = AVRational{1, (int)d->sampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(c, codec, nullptr);
        if (r < 0) return Fail("open the sound encoder", r);
        r = avcodec_parameters_from_context(st->codecpar, c);
        if (r < 0) return Fail("sound parameters", r);
        st->time_base = c->time_base;
        return true;
    }

    // The sound of every track up to sample `until`, in blocks of one frame.
    bool WriteSound(const BinkClipDesc* d, int64_t until) {
        while (samplesDone < until) {
            // At most 1024 samples a block: 1470 samples, one picture at 44,100 Hz and 30 fps, go
            // out as 1024 and 446.
            int n = (int)std::min<int64_t>(until - samplesDone, 1024);
            for (uint32_t t = 0; t < d->trackCount; ++t) {
                // A new frame for each block, since the encoder may still hold a reference to the
                // previous one's samples. Freeing drops only this side's reference.
                av_frame_free(&sound);
                sound = av_frame_alloc();
                if (!sound) return Fail("out of memory");
                sound->format = AV_SAMPLE_FMT_S16;
                sound->sample_rate = (int)d->sampleRate;
                sound->nb_samples = n;
                av_channel_layout_default(&sound->ch_layout, (int)d->channels);
                int r = av_frame_get_buffer(sound, 0);
                if (r < 0) return Fail("sound buffer", r);
                int16_t* s = reinterpret_cast<int16_t*>(sound->data[0]);
                const BinkClipTrack& tr = d->tracks[t];
                for (int k = 0; k < n; ++k) {
                    // The phase comes from the position in the whole track, so the sine runs on
                    // unbroken from block to block.
                    double v = tr.toneHz > 0 ? std::sin(2.0 * M_PI * tr.toneHz * (double)(samplesDone + k) / d->sampleRate) : 0;
                    // An amplitude of 0.5 peaks at 16384. Values within 0..1 keep the result
                    // inside 16 bits.
                    int16_t q = (int16_t)std::lround(v * tr.amplitude * 32767.0);
                    for (uint32_t ch = 0; ch < d->channels; ++ch) s[k * d->channels + ch] = q;
                }
                sound->pts = samplesDone;
                if (!Encode(audio[t], audioStreams[t], sound)) return false;
            }
            // Moves on only after every track has this block, which keeps the tracks aligned.
            samplesDone += n;
        }
        return true;
    }
};

}  // namespace

BinkClipDesc BinkClipDefaults(uint32_t width, uint32_t height, uint32_t frames, BinkClipPainter paint) {
    BinkClipDesc d{};
    d.container = "matroska";
    d.videoCodec = "ffv1";
    d.width = width;
    d.height = height;
    d.frames = frames;
    d.paint = paint;
    d.fps = 30;
    d.sampleRate = 44100;
    d.channels = 2;
    return d;
}

int BinkClipWrite(const char* path, const BinkClipDesc* d, char* error) {
    char scratch[kErrorSize];
    Writer w;
    // Set ahead of the checks, because Fail writes through it even when the caller passed null.
    w.error = error ? error : scratch;
    // Channels and rate matter only when there are tracks. A zero fps would otherwise reach the
    // division that times the sound.
    if (!path || !d || d->width == 0 || d->height == 0 || d->fps == 0 || d->trackCount > BINK_CLIP_MAX_TRACKS ||
        (d->trackCount && (d->channels < 1 || d->channels > 2 || d->sampleRate == 0)))
        return w.Fail("bad description");
    int r = avformat_alloc_output_context2(&w.format, nullptr, d->container, path);
    if (r < 0 || !w.format) return w.Fail("no such container", r);
    w.packet = av_packet_alloc();
    if (!w.packet || !w.OpenVideo(d)) return 0;
    for (uint32_t i = 0; i < d->trackCount; ++i)
        if (!w.OpenAudio(d, i)) return 0;
    // Opened after the encoders, so an unknown codec name leaves an existing file at this path
    // untouched.
    r = avio_open(&w.format->pb, path, AVIO_FLAG_WRITE);
    if (r < 0) return w.Fail("create the file", r);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "use_stream_ids_as_track_ids", "1", 0);  // mov keeps the tracks' ids
    // Every stream must be set up by now. The call may change their time bases, which is why
    // Encode reads them for each packet.
    r = avformat_write_header(w.format, &options);
    av_dict_free(&options);
    if (r < 0) return w.Fail("write the header", r);
    std::vector<uint8_t> bgra((size_t)d->width * d->height * 4);
    BinkClipPainter paint = d->paint ? d->paint : Gradient;
    for (uint32_t f = 0; f < d->frames; ++f) {
        paint(f, d->width, d->height, bgra.data(), d->user);
        // The encoder may still refer to the last picture; this gives the frame its own buffer in
        // that case, so the conversion cannot overwrite it.
        r = av_frame_make_writable(w.picture);
        if (r < 0) return w.Fail("picture buffer", r);
        const uint8_t* src[1] = {bgra.data()};
        int pitch[1] = {(int)d->width * 4};
        sws_scale(w.sws, src, pitch, 0, (int)d->height, w.picture->data, w.picture->linesize);
        w.picture->pts = f;
        if (!w.Encode(w.video, w.videoStream, w.picture)) return 0;
        // Counted from the start of the clip, so rounding does not add up: at 44,100 Hz and 24 fps
        // the first two pictures end at samples 1837 and 3675.
        if (d->trackCount && !w.WriteSound(d, (int64_t)(f + 1) * d->sampleRate / d->fps)) return 0;
    }
    // Encoders may hold frames back, so each one is drained before the trailer closes the clip.
    if (!w.Encode(w.video, w.videoStream, nullptr)) return 0;
    for (uint32_t t = 0; t < d->trackCount; ++t)
        if (!w.Encode(w.audio[t], w.audioStreams[t], nullptr)) return 0;
    r = av_write_trailer(w.format);
    if (r < 0) return w.Fail("write the trailer", r);
    return 1;
}
