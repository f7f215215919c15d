#pragma once
// The text parser: lines, words, numbers and keyword dispatch over 8-bit,
// UTF-8 and 16-bit text files (see vxfpar.cpp).
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_FPAR_CONTEXTS = 4;
constexpr int VX_FPAR_READ_SIZE = 4096;
constexpr int VX_FPAR_NAME_SIZE = 256;
constexpr int VX_FPAR_LINE_SIZE = 512;   // bytes: 511 characters or 255 units
constexpr int VX_FPAR_WORD_SIZE = 512;
constexpr int VX_FPAR_LEVELS = 8;
constexpr int VX_FPAR_NUMBER_MAX = 63;   // longest word read as a number

struct VxFPar;
typedef void (*VxFParHandler)(VxFPar* parser, void* arg);

// One keyword row; a row with a null keyword ends the table. A null handler
// matches and does nothing (tables use it to ignore lines).
struct VxFParCmd {
    const char* keyword;
    VxFParHandler handler;
};

struct VxFPar {
    u8* buffer;                  // read buffer; null while the context is free
    VxFileHandle file;
    char name[VX_FPAR_NAME_SIZE];
    char* line;                  // 8-bit characters, or VxWChar units when wide
    char* word;
    s32 lineSize;                // bytes of the line and word buffers
    s32 wordSize;
    s32 lineNumber;              // -1 before the first line
    s32 linePos;                 // next character of the line to split
    s32 wordStart;               // where the last word began (unget)
    s64 readIndex;               // file position of the next byte to deliver
    s64 bufferStart;             // file position of buffer[0]
    s64 bufferLast;              // file position of the buffer's last byte, -1 when empty
    s64 fileSize;
    const VxFParCmd* tables[VX_FPAR_LEVELS];
    const VxFParCmd* tables2[VX_FPAR_LEVELS];
    s32 level;                   // top level, -1 when the stack is empty
    s32 wide;                    // 0 8-bit; 1 after FF FE, 2 after FE FF
    s32 utf8Mark;                // 1 after EF BB BF, 2 after BB EF BF
    const char* extraSeparators; // optional: characters treated like blanks
    const char* singleCharWords; // optional: characters that are words of their own
    s32 pending;                 // one unit read ahead at a line end, -1 none
    s32 suspended;
    s32 absolute;                // name is a host path (VxFParOpenAbsolute)
};

// The current word and line as 16-bit units (wide parsers).
inline VxWChar* VxFParWordW(VxFPar* p) { return reinterpret_cast<VxWChar*>(p->word); }
inline VxWChar* VxFParLineW(VxFPar* p) { return reinterpret_cast<VxWChar*>(p->line); }

VxFPar* VxFParOpen(const char* name);
// A host path outside the data folder (the settings in the user folder); the
// name is kept for warnings and for a resume, as with VxFParOpen.
VxFPar* VxFParOpenAbsolute(const char* name);
// Over an open handle; name (may be null) is what warnings call the text.
VxFPar* VxFParOpenHandle(VxFileHandle handle, const char* name = nullptr);
void VxFParClose(VxFPar* parser);
// Gives the context back without closing its file (its caller owns it).
void VxFParRelease(VxFPar* parser);
void VxFParSuspend(VxFPar* parser);
int VxFParResume(VxFPar* parser);   // 1, or 0 when the file cannot be reopened

// Replaces the line and word buffers (readers of long lines); sizes in bytes,
// even, buffers 2-aligned. Returns 1, or 0 when refused.
int VxFParSetBuffers(VxFPar* parser, void* line, int lineSize, void* word, int wordSize);

int VxFParGetLine(VxFPar* parser);
int VxFParGetWord(VxFPar* parser);
void VxFParUngetWord(VxFPar* parser);
s32 VxFParGetInt(VxFPar* parser);
f32 VxFParGetFloat(VxFPar* parser);
s32 VxFParGetExprInt(VxFPar* parser);
f32 VxFParGetExprFloat(VxFPar* parser);
// The current word as 8-bit text (16-bit words converted), cut to size - 1.
int VxFParWordAnsi(VxFPar* parser, char* out, int size);

int VxFParCommand(VxFPar* parser);
int VxFParCommandArg(VxFPar* parser, void* arg);
// Runs every remaining line's first word as a command of the tables on top
// of the stack; returns how many lines had a known keyword (0 for a file of
// random bytes or of some other text).
int VxFParCommandLines(VxFPar* parser);
int VxFParPushCommands(VxFPar* parser, const VxFParCmd* table);
int VxFParPushCommandsPair(VxFPar* parser, const VxFParCmd* table, const VxFParCmd* second);
void VxFParPopCommands(VxFPar* parser);
