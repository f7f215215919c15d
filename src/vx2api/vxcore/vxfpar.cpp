// Text parser.
//
// Every configuration, definition and script text goes through a VxFPar. A
// parser is one of VX_FPAR_CONTEXTS static contexts, each with a 4096-byte
// read buffer, a 512-byte line buffer and a 512-byte word buffer; a context
// is free while its buffer pointer is null, and is taken with an atomic swap
// so the main thread and a worker job may open parsers at the same time.
//
// Files: 8-bit text, UTF-8 with its mark (read byte by byte, like 8-bit), or
// 16-bit little-endian text after the mark FF FE (or FE FF, read the same
// way). A 0 byte, or the end of the file, ends the text.
//
// Lines: a line feed, a carriage return or both end a line; a semicolon
// outside double quotes starts a comment; lines holding nothing but blanks or
// a comment are skipped, and their blanks stay in front of the next line.
// Words: blanks, tabs, commas and the optional extra separators divide
// words; double quotes group them and are dropped (in 16-bit text a doubled
// quote inside quotes gives one quote); the optional single-character set
// makes words of its own.
//
// Keyword tables: each context has a stack of VX_FPAR_LEVELS levels, each a
// main table and an optional second table; VxFParCommand searches only the
// top level. A block reader pushes its table at the block's start and pops
// it at its END keyword. An INCLUDE handler suspends its parser (the file is
// closed, positions kept), reads the named file with a second parser and the
// same tables, then resumes the first.
//
// Limits: a line keeps at most 511 characters (255 units), a word 511 (255);
// a word read as a number at most VX_FPAR_NUMBER_MAX. Longer ones are cut
// with a warning, once a line. Blanks in front of a line's first character
// (its own, or those carried over from skipped lines) give way when the line
// would overflow, so they never push the line's words out.
#include "vx2api/vxcore/vxfpar.h"

#include "platform/os/osfile.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxexpr.h"

#include <cstring>

namespace {

VxFPar g_contexts[VX_FPAR_CONTEXTS];
u8 g_readBuffers[VX_FPAR_CONTEXTS][VX_FPAR_READ_SIZE];
// Declared as units so that 16-bit text can be stored without aliasing tricks.
VxWChar g_lineBuffers[VX_FPAR_CONTEXTS][VX_FPAR_LINE_SIZE / 2];
VxWChar g_wordBuffers[VX_FPAR_CONTEXTS][VX_FPAR_WORD_SIZE / 2];

bool IsMemFile(VxFileHandle h) { return h >= VX_FILE_MEM_BASE && h < VX_FILE_PAK_BASE; }
bool IsPakMember(VxFileHandle h) { return h >= VX_FILE_PAK_BASE && h < VX_FILE_STUB_BASE; }

bool Valid(const VxFPar* p) { return p && p->buffer; }

// ---- bytes ----

// Next byte of the file, 0 at its end; consume = false peeks.
u32 ReadByte(VxFPar* p) {
    if (p->readIndex > p->bufferLast) {
        if (p->suspended || p->readIndex >= p->fileSize) return 0;
        s64 left = p->fileSize - p->readIndex;
        int want = left < VX_FPAR_READ_SIZE ? (int)left : VX_FPAR_READ_SIZE;
        int got = VxFileRead(p->file, p->buffer, want);
        if (got <= 0) {
            VX_WARNING("Read failed in %s at %lld", p->name, (long long)p->readIndex);
            p->fileSize = p->readIndex;   // end the text here
            return 0;
        }
        p->bufferStart = p->readIndex;
        p->bufferLast = p->readIndex + got - 1;
    }
    u32 c = p->buffer[p->readIndex - p->bufferStart];
    ++p->readIndex;
    return c;
}

// Next character: a byte, or a little-endian unit in 16-bit text.
u32 ReadChar(VxFPar* p) {
    if (p->pending >= 0) {
        u32 c = (u32)p->pending;
        p->pending = -1;
        return c;
    }
    if (!p->wide) return ReadByte(p);
    u32 lo = ReadByte(p);
    u32 hi = ReadByte(p);
    return lo | (hi << 8);
}

void UnreadChar(VxFPar* p, u32 c) {
    if (c != 0) p->pending = (s32)c;
}

int UnitSize(const VxFPar* p) { return p->wide ? 2 : 1; }

// ---- buffer access for both widths ----

u32 LineAt(const VxFPar* p, int i) {
    return p->wide ? reinterpret_cast<const VxWChar*>(p->line)[i] : (u8)p->line[i];
}
void LineSet(VxFPar* p, int i, u32 c) {
    if (p->wide) reinterpret_cast<VxWChar*>(p->line)[i] = (VxWChar)c;
    else p->line[i] = (char)c;
}
void WordSet(VxFPar* p, int i, u32 c) {
    if (p->wide) reinterpret_cast<VxWChar*>(p->word)[i] = (VxWChar)c;
    else p->word[i] = (char)c;
}
int LineMax(const VxFPar* p) { return (p->wide ? p->lineSize / 2 : p->lineSize) - 1; }
int WordMax(const VxFPar* p) { return (p->wide ? p->wordSize / 2 : p->wordSize) - 1; }

bool InSet(const char* set, u32 c) {
    if (!set || c == 0 || c > 0xFF) return false;
    for (; *set; ++set)
        if ((u8)*set == c) return true;
    return false;
}

void ClearContext(VxFPar* p, int index) {
    // Everything but the claimed buffer pointer.
    p->file = 0;
    p->name[0] = 0;
    p->line = reinterpret_cast<char*>(g_lineBuffers[index]);
    p->word = reinterpret_cast<char*>(g_wordBuffers[index]);
    p->lineSize = VX_FPAR_LINE_SIZE;
    p->wordSize = VX_FPAR_WORD_SIZE;
    p->line[0] = p->line[1] = 0;
    p->word[0] = p->word[1] = 0;
    p->lineNumber = -1;
    p->absolute = 0;
    p->linePos = 0;
    p->wordStart = 0;
    p->readIndex = 0;
    p->bufferStart = 0;
    p->bufferLast = -1;
    p->fileSize = 0;
    for (int i = 0; i < VX_FPAR_LEVELS; ++i) p->tables[i] = p->tables2[i] = nullptr;
    p->level = -1;
    p->wide = 0;
    p->utf8Mark = 0;
    p->extraSeparators = nullptr;
    p->singleCharWords = nullptr;
    p->pending = -1;
    p->suspended = 0;
}

// Reads the byte-order mark, if any, from the first bytes of the buffer.
void ReadMark(VxFPar* p) {
    u32 a = ReadByte(p);
    u32 b = ReadByte(p);
    if (a == 255 && b == 254) { p->wide = 1; return; }
    if (a == 254 && b == 255) { p->wide = 2; return; }
    if ((a == 239 && b == 187) || (a == 187 && b == 239)) {
        if (ReadByte(p) == 191) { p->utf8Mark = (a == 239) ? 1 : 2; return; }
    }
    // No mark: start again at the first byte, which is still in the buffer.
    p->readIndex = 0;
}

// The current word into out as 8-bit text, at most size - 1 characters.
// Returns the length, or -1 when the word had to be cut.
int WordToAnsi(VxFPar* p, char* out, int size) {
    int n = 0;
    bool cut = false;
    if (!p->wide) {
        const char* w = p->word;
        for (; w[n]; ++n) {
            if (n == size - 1) { cut = true; break; }
            out[n] = w[n];
        }
    } else {
        const VxWChar* w = VxFParWordW(p);
        for (; w[n]; ++n) {
            if (n == size - 1) { cut = true; break; }
            VxWChar unit[2] = {w[n], 0};
            char one[2];
            VxWStrToAnsi(one, unit);
            out[n] = one[0];
        }
    }
    out[n] = 0;
    return cut ? -1 : n;
}

// Next word as number text; false when the line has no more words.
bool NumberWord(VxFPar* p, char* out) {
    if (!Valid(p)) return false;
    if (VxFParGetWord(p) == 0) return false;
    if (WordToAnsi(p, out, VX_FPAR_NUMBER_MAX + 1) < 0)
        VX_WARNING("Number too long in %s line %d, cut to %d characters", p->name,
                   p->lineNumber + 1, VX_FPAR_NUMBER_MAX);
    return true;
}

}  // namespace

// ---- open and close ----

VxFPar* VxFParOpenHandle(VxFileHandle handle, const char* name) {
    if (handle == 0) return nullptr;
    for (int i = 0; i < VX_FPAR_CONTEXTS; ++i) {
        VxFPar* p = &g_contexts[i];
        u8* expected = nullptr;
        if (!__atomic_compare_exchange_n(&p->buffer, &expected, &g_readBuffers[i][0], false,
                                         __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            continue;
        ClearContext(p, i);
        p->file = handle;
        if (name) VxStrNCpy(p->name, name, VX_FPAR_NAME_SIZE);
        s64 size = VxFileHandleSize(handle);
        p->fileSize = size > 0 ? size : 0;
        ReadMark(p);
        return p;
    }
    VX_WARNING("No free parser context");
    return nullptr;
}

namespace {

VxFPar* OpenNamed(const char* name, bool absolute) {
    if (!name || !*name) return nullptr;
    if (VxStrLen(name) >= VX_FPAR_NAME_SIZE) {
        VX_WARNING("Parser file name too long: %.64s...", name);
        return nullptr;
    }
    VxFileHandle h = absolute ? VxFileOpenAbsolute(name, VX_FILE_MODE_READ) : VxFileOpen(name, VX_FILE_MODE_READ);
    if (h == 0) return nullptr;
    VxFPar* p = VxFParOpenHandle(h, name);
    if (!p) {
        VxFileClose(h);
        return nullptr;
    }
    p->absolute = absolute ? 1 : 0;
    if (absolute) OsPathShow(name, p->name, sizeof p->name);  // with the host's separator
    return p;
}

}  // namespace

VxFPar* VxFParOpen(const char* name) { return OpenNamed(name, false); }

VxFPar* VxFParOpenAbsolute(const char* name) { return OpenNamed(name, true); }

void VxFParClose(VxFPar* p) {
    if (!Valid(p)) return;
    if (!p->suspended && p->file != 0) VxFileClose(p->file);
    p->file = 0;
    __atomic_store_n(&p->buffer, (u8*)nullptr, __ATOMIC_RELEASE);
}

void VxFParRelease(VxFPar* p) {
    if (!Valid(p)) return;
    __atomic_store_n(&p->buffer, (u8*)nullptr, __ATOMIC_RELEASE);
}

void VxFParSuspend(VxFPar* p) {
    if (!Valid(p) || p->suspended || IsMemFile(p->file)) return;
    if (p->pending >= 0) {
        // The read-ahead unit goes back to the file so the resume sees it.
        p->readIndex -= UnitSize(p);
        p->pending = -1;
    }
    VxFileClose(p->file);
    p->file = 0;
    p->suspended = 1;
}

int VxFParResume(VxFPar* p) {
    if (!Valid(p)) return 0;
    if (!p->suspended) return 1;
    p->suspended = 0;
    p->bufferStart = p->readIndex;
    p->bufferLast = p->readIndex - 1;
    VxFileHandle h = !p->name[0] ? 0
                     : p->absolute ? VxFileOpenAbsolute(p->name, VX_FILE_MODE_READ)
                                   : VxFileOpen(p->name, VX_FILE_MODE_READ);
    if (h == 0) {
        VX_WARNING("Cannot reopen %s", p->name);
        p->fileSize = p->readIndex;
        return 0;
    }
    p->file = h;
    bool ok;
    if (IsPakMember(h)) {
        // Compressed members cannot seek; read up to the position instead.
        s64 left = p->readIndex;
        while (left > 0) {
            int want = left < VX_FPAR_READ_SIZE ? (int)left : VX_FPAR_READ_SIZE;
            int got = (int)VxFileRead(h, p->buffer, want);
            if (got <= 0) break;
            left -= got;
        }
        ok = (left == 0);
    } else {
        ok = (VxFileSeek(h, p->readIndex, VX_SEEK_SET) == p->readIndex);
    }
    if (!ok) {
        VX_WARNING("Cannot return to %lld in %s", (long long)p->readIndex, p->name);
        p->fileSize = p->readIndex;
        return 0;
    }
    return 1;
}

int VxFParSetBuffers(VxFPar* p, void* line, int lineSize, void* word, int wordSize) {
    if (!Valid(p) || !line || !word || lineSize < 4 || wordSize < 4 || (lineSize & 1) ||
        (wordSize & 1) || ((uintptr_t)line & 1) || ((uintptr_t)word & 1)) {
        VX_WARNING("Parser buffers refused");
        return 0;
    }
    p->line = static_cast<char*>(line);
    p->word = static_cast<char*>(word);
    p->lineSize = lineSize;
    p->wordSize = wordSize;
    p->line[0] = p->line[1] = 0;
    p->word[0] = p->word[1] = 0;
    p->linePos = p->wordStart = 0;
    return 1;
}

// ---- lines and words ----

int VxFParGetLine(VxFPar* p) {
    if (!Valid(p)) return 0;
    const int maxLen = LineMax(p);
    int len = 0;
    bool counts = false, quotes = false, warned = false;
    ++p->lineNumber;
    p->linePos = p->wordStart = 0;
    for (;;) {
        u32 c = ReadChar(p);
        bool lineEnd = (c == '\n' || c == '\r');
        if (c == ';' && !quotes) {
            // Comment: skip the rest of the physical line.
            do c = ReadChar(p);
            while (c != 0 && c != '\n' && c != '\r');
            lineEnd = (c != 0);
        }
        if (c == '\r') {
            // A line feed after the carriage return belongs to it.
            u32 next = ReadChar(p);
            if (next != '\n') UnreadChar(p, next);
        }
        if (c == 0 || lineEnd) {
            LineSet(p, len, 0);
            if (counts) return len;
            if (c == 0) return 0;
            // Nothing on it: read the next physical line behind its blanks.
            ++p->lineNumber;
            quotes = false;
            continue;
        }
        if (c == '"') quotes = !quotes;
        // Only blanks so far: drop them rather than cut what follows.
        if (len == maxLen && !counts) len = 0;
        if (c != ' ' && c != '\t') counts = true;
        if (len < maxLen) {
            LineSet(p, len++, c);
        } else if (!warned) {
            warned = true;
            VX_WARNING("Line %d of %s too long, cut to %d characters", p->lineNumber + 1, p->name,
                       maxLen);
        }
    }
}

int VxFParGetWord(VxFPar* p) {
    if (!Valid(p)) return 0;
    const int maxLen = WordMax(p);
    int pos = p->linePos;
    int len = 0;
    bool quotes = false, warned = false;
    p->wordStart = pos;
    for (;;) {
        u32 c = LineAt(p, pos);
        if (c == 0) break;
        bool literal = false;
        if (c == '"') {
            if (p->wide && quotes && LineAt(p, pos + 1) == '"') {
                literal = true;   // a doubled quote inside quotes is one quote
                ++pos;
            } else {
                ++pos;
                quotes = !quotes;
                if (!quotes && len == 0) break;   // "" is an empty word
                continue;
            }
        }
        if (!quotes && !literal) {
            if (c == ' ' || c == '\t' || c == ',' || InSet(p->extraSeparators, c)) {
                ++pos;
                if (len > 0) break;
                continue;
            }
            if (InSet(p->singleCharWords, c)) {
                if (len > 0) break;
                WordSet(p, len++, c);
                ++pos;
                break;
            }
        }
        ++pos;
        if (len < maxLen) {
            WordSet(p, len++, c);
        } else if (!warned) {
            warned = true;
            VX_WARNING("Word on line %d of %s too long, cut to %d characters", p->lineNumber + 1,
                       p->name, maxLen);
        }
    }
    WordSet(p, len, 0);
    p->linePos = pos;
    return len;
}

void VxFParUngetWord(VxFPar* p) {
    if (Valid(p)) p->linePos = p->wordStart;
}

int VxFParWordAnsi(VxFPar* p, char* out, int size) {
    if (!Valid(p) || !out || size < 1) return 0;
    int n = WordToAnsi(p, out, size);
    return n < 0 ? size - 1 : n;
}

// ---- numbers ----

s32 VxFParGetInt(VxFPar* p) {
    char text[VX_FPAR_NUMBER_MAX + 1];
    if (!NumberWord(p, text)) return 0;
    if (text[0] == '$') return (s32)VxHexToI(text + 1);
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return (s32)VxHexToI(text + 2);
    return VxAtoI(text);
}

f32 VxFParGetFloat(VxFPar* p) {
    char text[VX_FPAR_NUMBER_MAX + 1];
    if (!NumberWord(p, text)) return 0.0f;
    return (f32)VxAtoF(text);
}

s32 VxFParGetExprInt(VxFPar* p) {
    char text[VX_FPAR_NUMBER_MAX + 1];
    if (!NumberWord(p, text)) return 0;
    return VxExprEvalInt(text);
}

f32 VxFParGetExprFloat(VxFPar* p) {
    char text[VX_FPAR_NUMBER_MAX + 1];
    if (!NumberWord(p, text)) return 0.0f;
    return VxExprEvalFloat(text);
}

// ---- keyword tables ----

int VxFParCommandArg(VxFPar* p, void* arg) {
    if (!Valid(p)) return 0;
    char word[VX_FPAR_WORD_SIZE];
    if (WordToAnsi(p, word, (int)sizeof(word)) < 0) return 0;   // no keyword is that long
    if (word[0] == 0 || word[0] == ';' || p->level < 0) return 0;
    const VxFParCmd* tables[2] = {p->tables[p->level], p->tables2[p->level]};
    for (const VxFParCmd* t : tables) {
        for (; t && t->keyword; ++t) {
            if (VxStrICmp(t->keyword, word) != 0) continue;
            if (t->handler) t->handler(p, arg);
            return 1;
        }
    }
    return 0;
}

int VxFParCommand(VxFPar* p) { return VxFParCommandArg(p, nullptr); }

int VxFParCommandLines(VxFPar* p) {
    int known = 0;
    while (VxFParGetLine(p) > 0)
        if (VxFParGetWord(p) > 0 && VxFParCommand(p)) ++known;
    return known;
}

int VxFParPushCommandsPair(VxFPar* p, const VxFParCmd* table, const VxFParCmd* second) {
    if (!Valid(p) || !table) return -1;
    if (p->level >= VX_FPAR_LEVELS - 1) {
        VX_WARNING("Keyword table stack full in %s", p->name);
        return -1;
    }
    ++p->level;
    p->tables[p->level] = table;
    p->tables2[p->level] = second;
    return p->level;
}

int VxFParPushCommands(VxFPar* p, const VxFParCmd* table) {
    return VxFParPushCommandsPair(p, table, nullptr);
}

void VxFParPopCommands(VxFPar* p) {
    if (!Valid(p) || p->level < 0) return;
    p->tables[p->level] = p->tables2[p->level] = nullptr;
    --p->level;
}
