// Demuxers over the file table.
//
// A movie is outside input. FFmpeg reads it only through our file table (a
// custom I/O context), and the demuxer may not open anything else: play
// lists, references to other files and network addresses in a movie are
// refused, so a file can never make the player read elsewhere.
#include "platform/bink/binksource.h"

#include <cstdio>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kIoBufferSize = 32768;

void* HostOpen(const char* name) { return std::fopen(name, "rb"); }
int HostRead(void* file, void* buffer, int count) {
    size_t n = std::fread(buffer, 1, (size_t)count, static_cast<FILE*>(file));
    if (n == 0 && std::ferror(static_cast<FILE*>(file))) return -1;
    return (int)n;
}
int64_t HostSeek(void* file, int64_t offset, int origin) {
    FILE* f = static_cast<FILE*>(file);
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (fseeko(f, (off_t)offset, whence) != 0) return -1;
    return (int64_t)ftello(f);
}
void HostClose(void* file) { std::fclose(static_cast<FILE*>(file)); }

const BinkFileIO kHostIO = {HostOpen, HostRead, HostSeek, HostClose};

std::mutex g_ioLock;
BinkFileIO g_io = kHostIO;

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    BinkSource* s = static_cast<BinkSource*>(opaque);
    int n = s->io.read(s->file, buffer, size);
    if (n < 0) return AVERROR(EIO);
    return n == 0 ? AVERROR_EOF : n;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    BinkSource* s = static_cast<BinkSource*>(opaque);
    if (whence & AVSEEK_SIZE) {
        int64_t here = s->io.seek(s->file, 0, 1);
        int64_t end = s->io.seek(s->file, 0, 2);
        if (here >= 0) s->io.seek(s->file, here, 0);
        return end < 0 ? AVERROR(ENOSYS) : end;
    }
    int origin = (whence & ~AVSEEK_FORCE) == SEEK_CUR ? 1 : (whence & ~AVSEEK_FORCE) == SEEK_END ? 2 : 0;
    int64_t at = s->io.seek(s->file, offset, origin);
    return at < 0 ? AVERROR(EIO) : at;
}

// The demuxer's own opens (play lists, references, segments) are refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

void BinkSetFileIO(const BinkFileIO* io) {
    std::lock_guard<std::mutex> hold(g_ioLock);
    g_io = io && io->open && io->read && io->seek && io->close ? *io : kHostIO;
}

BinkFileIO BinkCurrentFileIO() {
    std::lock_guard<std::mutex> hold(g_ioLock);
    return g_io;
}

void BinkErrorText(char* out, const char* what, int code) {
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    std::snprintf(out, BINK_ERROR_SIZE, "%s: %s", what, reason);
}

int BinkSourceOpen(BinkSource* s, const BinkFileIO* io, const char* name, char* error) {
    std::memset(s, 0, sizeof *s);
    s->io = *io;
    s->file = s->io.open(name);
    if (!s->file) {
        std::snprintf(error, BINK_ERROR_SIZE, "no such file");
        return 0;
    }
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    s->avio = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, s, ReadPacket, nullptr, Seek) : nullptr;
    s->format = s->avio ? avformat_alloc_context() : nullptr;
    if (!s->format) {
        if (!s->avio) av_free(buffer);
        std::snprintf(error, BINK_ERROR_SIZE, "out of memory");
        BinkSourceClose(s);
        return 0;
    }
    s->format->pb = s->avio;
    s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s->format->io_open = RefuseNestedOpen;
    // No protocol at all for what the demuxer opens itself (and demuxers
    // that open files of their own inherit the list).
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // The name only labels the input: its bytes decide the format, not its extension.
    int r = avformat_open_input(&s->format, name, nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        s->format = nullptr;  // freed by the failed open
        BinkErrorText(error, "not a movie FFmpeg can read", r);
        BinkSourceClose(s);
        return 0;
    }
    r = avformat_find_stream_info(s->format, nullptr);
    if (r < 0) {
        BinkErrorText(error, "unreadable streams", r);
        BinkSourceClose(s);
        return 0;
    }
    return 1;
}

void BinkSourceClose(BinkSource* s) {
    if (s->format) avformat_close_input(&s->format);
    if (s->avio) {
        av_freep(&s->avio->buffer);
        avio_context_free(&s->avio);
    }
    if (s->file) s->io.close(s->file);
    s->file = nullptr;
}

void BinkSourceKeepOnly(BinkSource* s, int stream) {
    for (unsigned i = 0; i < s->format->nb_streams; ++i)
        s->format->streams[i]->discard = (int)i == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}
