#pragma once
// The editors' section stream: the byte stream the editor list file is
// written to and read from, a tree of named, sized sections (see
// editorstream.cpp).
#include "game/editors/editorpool.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr s32 kEditorStreamVersion = 3;   // the version of the files written now
constexpr int kEditorStreamSections = 8;  // sections open at once
constexpr int kEditorSectionNameSize = 64;
constexpr const char* kEditorNullString = "(NULL)";

enum EditorStreamMode : s32 { EDITOR_STREAM_READ = 1, EDITOR_STREAM_WRITE = 2 };

// The stream's mode word: which objects and fields go through.
constexpr u32 EDITOR_MODE_NORMAL = 0;
constexpr u32 EDITOR_MODE_MARKED = 0x400000;   // only what is marked
constexpr u32 EDITOR_MODE_ALL = 0x200000;      // read every object

// Slots 0 to 7 are the stream's operations. Writing fills a caller's buffer
// and fails (for good) when it is full; reading walks a caller's bytes and
// fails (for good) on the first thing that does not fit them: a read past
// the end of the bytes or of the open section, a section or string length
// outside them, more than eight open sections. A failed stream reads zeros,
// writes nothing and opens no section.
class EditorStream {
public:
    EditorStream(s32 mode, u8* data, u32 size);
    virtual ~EditorStream() = default;
    // 1: passes count items of size bytes (reading only; writing skips nothing).
    virtual void Skip(s32 size, s32 count);
    // 2: count items of itemSize bytes between the stream and buffer (a null
    // buffer passes the bytes over while reading); 1 when all went through.
    virtual int Transfer(void* buffer, s32 itemSize, s32 count);
    // 3 and 4: a string held by pointer; a read one is copied to the lasting
    // cursor (3) or the saved registry's cursor (4). A null pointer is
    // written as "(NULL)".
    virtual int TransferStringPointer(char** text);
    virtual int TransferRegistryString(char** text);
    // 5: a string into or out of buffer, of at most maximum characters with
    // the terminator; a longer one read is cut. A null buffer passes it over.
    virtual int TransferString(char* buffer, s32 maximum);
    // 6: writing, opens a section named name; reading, opens the next section
    // when its name is name (without regard to case). 1 when it may be used.
    virtual int OpenSection(const char* name);
    // 7: writing, puts the section's length in front of it; reading, moves on
    // to its end, passing over what was not read.
    virtual void CloseSection();

    // Reading: opens the next section whatever its name, which is copied
    // into name (size bytes). 0 at the end of the open section.
    int OpenAnySection(char* name, int size);
    // Reading: whether unread bytes are left in the open section (or the
    // whole stream).
    int MoreInSection() const;

    bool Failed() const { return failed; }
    void Fail(const char* why);
    const char* FailReason() const { return reason; }
    u32 Written() const { return (u32)position; }
    bool Reading() const { return mode == EDITOR_STREAM_READ; }

    s32 version = kEditorStreamVersion;
    s32 mode;
    s32 swap = 0;                         // swap 2- and 4-byte items
    EditorMemArea* lasting = nullptr;     // what read data keeps
    EditorMemArea* registryArea = nullptr;  // the saved registry of a read
    u32 modeWord = EDITOR_MODE_NORMAL;
    // A dry read parses everything and changes no object: the check of a
    // whole file before it is read.
    bool dryRun = false;
    s64 sectionStarts[kEditorStreamSections] = {};
    s64 sectionEnds[kEditorStreamSections] = {};
    s32 depth = 0;

private:
    bool Need(s64 bytes);
    s64 Limit() const;
    char* StoreString(EditorMemArea* area, const char* text, s32 length);
    // A string by pointer: written from it, or read into a copy in area.
    int TransferStored(char** text, EditorMemArea* area);

    u8* data;
    s64 size;
    s64 position = 0;
    bool failed = false;
    const char* reason = nullptr;
};
