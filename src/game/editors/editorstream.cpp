// The editors' section stream.
//
// The editor list file is a tree of sections. A section starts with an
// int32 length, then its name as a string, then its payload; the length
// counts its own word, the name and the payload, so an empty section named
// "A" is 4 + 4 + 2 = 10 bytes long. A string is an int32 length that counts
// its terminating zero, then the characters and the zero. Words are
// little-endian as they lie in memory; the writer never swaps.
//
// Writing goes into a caller's buffer: opening a section leaves a
// placeholder word whose place is remembered (at most eight sections open at
// once), closing it puts the measured length there. Reading walks a
// caller's bytes: opening a section reads its length and name and checks
// that the section lies inside the one around it, every read stays inside
// the open section, and closing moves to the section's end whatever was
// left unread, so a reader that knows less than the writer did (an older
// game reading a newer file) passes over the rest. Anything that does not
// fit fails the stream for good: a reader checks Failed() at the end and
// refuses the whole file.
#include "game/editors/editorstream.h"

#include <cstring>

#include "vx2api/vxcore/vxstr.h"

namespace {

void Swap(u8* p, s32 size) {
    if (size == 2) {
        const u8 t = p[0];
        p[0] = p[1];
        p[1] = t;
    } else if (size == 4) {
        u8 t = p[0];
        p[0] = p[3];
        p[3] = t;
        t = p[1];
        p[1] = p[2];
        p[2] = t;
    }
}

}  // namespace

EditorStream::EditorStream(s32 streamMode, u8* bytes, u32 byteCount)
    : mode(streamMode), data(bytes), size(bytes ? byteCount : 0) {
    if (mode != EDITOR_STREAM_READ && mode != EDITOR_STREAM_WRITE) Fail("no such stream mode");
}

void EditorStream::Fail(const char* why) {
    if (!failed) reason = why;
    failed = true;
}

s64 EditorStream::Limit() const { return Reading() && depth > 0 ? sectionEnds[depth - 1] : size; }

bool EditorStream::Need(s64 bytes) {
    if (failed) return false;
    if (bytes < 0 || bytes > Limit() - position) {
        Fail(Reading() ? "a read runs past its section" : "the buffer is full");
        return false;
    }
    return true;
}

void EditorStream::Skip(s32 itemSize, s32 count) {
    if (!Reading()) return;
    const s64 bytes = (s64)itemSize * (s64)count;
    if (itemSize < 0 || count < 0 || !Need(bytes)) {
        Fail("a skip runs past its section");
        return;
    }
    position += bytes;
}

int EditorStream::Transfer(void* buffer, s32 itemSize, s32 count) {
    if (itemSize < 0 || count < 0) {
        Fail("a negative transfer");
        return 0;
    }
    const s64 bytes = (s64)itemSize * (s64)count;
    if (!Need(bytes)) {
        if (Reading() && buffer) std::memset(buffer, 0, (size_t)bytes);
        return 0;
    }
    u8* b = static_cast<u8*>(buffer);
    if (Reading()) {
        if (b) {
            std::memcpy(b, data + position, (size_t)bytes);
            if (swap)
                for (s32 i = 0; i < count; ++i) Swap(b + (s64)i * itemSize, itemSize);
        }
    } else {
        if (!b) {
            Fail("nothing to write");
            return 0;
        }
        std::memcpy(data + position, b, (size_t)bytes);
        if (swap)
            for (s32 i = 0; i < count; ++i) Swap(data + position + (s64)i * itemSize, itemSize);
    }
    position += bytes;
    return 1;
}

char* EditorStream::StoreString(EditorMemArea* area, const char* text, s32 length) {
    char* s = static_cast<char*>(EditorMemCarve(area, (u32)length + 1, 1, 0));
    if (!s) {
        Fail("no memory is left for a string");
        return nullptr;
    }
    std::memcpy(s, text, (size_t)length);
    s[length] = 0;
    return s;
}

int EditorStream::TransferString(char* buffer, s32 maximum) {
    if (!Reading()) {
        const char* text = buffer ? buffer : kEditorNullString;
        s32 length = 0;
        while ((maximum <= 0 || length < maximum - 1) && text[length]) ++length;
        s32 stored = length + 1;
        char zero = 0;
        return Transfer(&stored, 4, 1) && Transfer(const_cast<char*>(text), 1, length) && Transfer(&zero, 1, 1);
    }
    s32 stored = 0;
    if (!Transfer(&stored, 4, 1)) return 0;
    if (stored < 1 || !Need(stored) || data[position + stored - 1] != 0) {
        Fail("a string is damaged");
        if (buffer && maximum > 0) buffer[0] = 0;
        return 0;
    }
    if (buffer && maximum > 0) {
        const s32 copied = stored - 1 < maximum - 1 ? stored - 1 : maximum - 1;
        std::memcpy(buffer, data + position, (size_t)copied);
        buffer[copied] = 0;
    }
    position += stored;
    return 1;
}

namespace {

// The string at the stream's position (read in place): its length without
// the terminator, or -1.
s32 ReadInPlace(EditorStream* s, char* scratch, s32 size) {
    if (!s->TransferString(scratch, size)) return -1;
    return VxStrLen(scratch);
}

}  // namespace

int EditorStream::TransferStored(char** text, EditorMemArea* area) {
    if (!text) return 0;
    if (!Reading()) return TransferString(*text, 0);
    char scratch[256];
    const s32 n = ReadInPlace(this, scratch, (s32)sizeof scratch);
    if (n < 0) return 0;
    *text = StoreString(area, scratch, n);
    return *text != nullptr;
}

int EditorStream::TransferStringPointer(char** text) { return TransferStored(text, lasting); }

int EditorStream::TransferRegistryString(char** text) { return TransferStored(text, registryArea); }

int EditorStream::OpenSection(const char* name) {
    if (failed) return 0;
    if (depth >= kEditorStreamSections) {
        Fail("more than eight sections are open");
        return 0;
    }
    if (!Reading()) {
        const s64 start = position;
        s32 placeholder = 0;
        if (!Transfer(&placeholder, 4, 1) || !TransferString(const_cast<char*>(name ? name : ""), 0)) return 0;
        sectionStarts[depth++] = start;
        return 1;
    }
    const s64 start = position;
    char found[kEditorSectionNameSize];
    if (!OpenAnySection(found, (int)sizeof found)) return 0;
    if (VxStrICmp(found, name ? name : "") == 0) return 1;
    // Not this one: the section stays unread.
    --depth;
    position = start;
    return 0;
}

int EditorStream::OpenAnySection(char* name, int nameSize) {
    if (failed || !Reading()) return 0;
    if (depth >= kEditorStreamSections) {
        Fail("more than eight sections are open");
        return 0;
    }
    if (position >= Limit()) return 0;
    const s64 start = position;
    s32 length = 0;
    if (!Transfer(&length, 4, 1)) return 0;
    if (length < 9 || length > Limit() - start) {
        Fail("a section's length is outside the file");
        return 0;
    }
    sectionStarts[depth] = start;
    sectionEnds[depth] = start + length;
    ++depth;
    if (!TransferString(name, nameSize)) return 0;
    return 1;
}

int EditorStream::MoreInSection() const { return !failed && position < Limit(); }

void EditorStream::CloseSection() {
    if (failed) return;
    if (depth <= 0) {
        Fail("a section is closed that was not opened");
        return;
    }
    --depth;
    if (Reading()) {
        position = sectionEnds[depth];
        return;
    }
    const s64 start = sectionStarts[depth];
    const s32 length = (s32)(position - start);
    std::memcpy(data + start, &length, 4);
    if (swap) Swap(data + start, 4);
}
