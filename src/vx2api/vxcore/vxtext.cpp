// Text tables.
//
// Localised texts are looked up by label. A table file is a comma- or
// blank-separated text (UTF-16 in the game's files, 8-bit works too) with a
// header line naming its columns, such as "LABEL" and one column per
// language; VxTextLoad keeps the label column and one text column of every
// later line as a pair in one of VX_TEXT_SLOTS slots. VxTextGet searches the
// slots in order and gives a single space for a label none of them has.
//
// Memory: pairs and strings are placed at the caller's cursor and stay there
// until the slot is loaded again. The top VX_TEXT_SCRATCH_SIZE bytes below
// the limit are scratch: the file is loaded there, and the parser's line and
// word buffers and a UTF-8 area lie behind it, so a file may take the scratch
// less those three areas. Larger files are refused with a warning, and so is
// a load whose pairs would run into the scratch. A refused or headless file
// leaves the slot empty and the cursor where it was.
#include "vx2api/vxcore/vxtext.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

VxTextTable g_slots[VX_TEXT_SLOTS];
int g_selected = 0;
int g_wide = 1;
// One space followed by zeros: the same text read as 8-bit or as 16-bit.
alignas(4) const u8 kMissing[4] = {' ', 0, 0, 0};

constexpr int kColumnMax = 64;

struct Loader {
    const char* name;
    u8* at;                // next free byte at the cursor
    const u8* end;         // the scratch begins here
    u8* file;              // loaded bytes
    u32 fileSize;
    u8* line;
    u8* word;
    char* utf8;            // conversion area, VX_TEXT_BUFFER_SIZE bytes
    bool full;
};

uintptr_t AlignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

VxFPar* OpenPass(Loader* ld) {
    VxFileHandle h = VxMemFileOpen(ld->file, (int)ld->fileSize, VX_MEMFILE_READ);
    if (h == 0) return nullptr;
    VxFPar* p = VxFParOpenHandle(h);
    if (!p) {
        VxFileClose(h);
        return nullptr;
    }
    VxStrNCpy(p->name, ld->name, VX_FPAR_NAME_SIZE);
    VxFParSetBuffers(p, ld->line, VX_TEXT_BUFFER_SIZE, ld->word, VX_TEXT_BUFFER_SIZE);
    return p;
}

void* Place(Loader* ld, u32 bytes, u32 alignment) {
    uintptr_t at = AlignUp((uintptr_t)ld->at, alignment);
    if (ld->full || at > (uintptr_t)ld->end || bytes > (uintptr_t)ld->end - at) {
        if (!ld->full) VX_WARNING("Text table %s does not fit below its scratch", ld->name);
        ld->full = true;
        return nullptr;
    }
    ld->at = reinterpret_cast<u8*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

int WordUnits(VxFPar* p) {
    int n = 0;
    if (p->wide) {
        for (const VxWChar* w = VxFParWordW(p); w[n]; ++n) {}
    } else {
        n = VxStrLen(p->word);
    }
    return n;
}

u32 WordUnit(VxFPar* p, int i) { return p->wide ? VxFParWordW(p)[i] : (u8)p->word[i]; }

char* PlaceLabel(Loader* ld, VxFPar* p) {
    int n = WordUnits(p);
    char* out = static_cast<char*>(Place(ld, (u32)n + 1, 1));
    if (out) VxFParWordAnsi(p, out, n + 1);
    return out;
}

void* PlaceText(Loader* ld, VxFPar* p) {
    int n = WordUnits(p);
    if (g_wide == 1) {
        VxWChar* out = static_cast<VxWChar*>(Place(ld, ((u32)n + 1) * 2, 2));
        if (!out) return nullptr;
        for (int i = 0; i < n; ++i) out[i] = (VxWChar)WordUnit(p, i);
        out[n] = 0;
        return out;
    }
    // UTF-8 through the conversion area, unit by unit so it cannot overrun.
    int len = 0;
    bool cut = false;
    for (int i = 0; i < n; ++i) {
        VxWChar unit[2] = {(VxWChar)WordUnit(p, i), 0};
        char bytes[4];
        VxWStrToUtf8(bytes, unit);
        int k = VxStrLen(bytes);
        if (len + k >= VX_TEXT_BUFFER_SIZE) { cut = true; break; }
        for (int j = 0; j < k; ++j) ld->utf8[len++] = bytes[j];
    }
    ld->utf8[len] = 0;
    if (cut) VX_WARNING("Text in %s too long, cut to %d bytes", ld->name, len);
    char* out = static_cast<char*>(Place(ld, (u32)len + 1, 1));
    if (out) VxStrCpy(out, ld->utf8);
    return out;
}

bool WordIs(VxFPar* p, const char* column, const VxWChar* columnW) {
    if (p->wide) return VxWStrICmp(VxFParWordW(p), columnW) == 0;
    return VxStrICmp(p->word, column) == 0;
}

// Sets up the scratch and loads the file; false leaves nothing behind.
bool Begin(Loader* ld, const char* name, u8** cursor, const u8* limit) {
    if (!name || !cursor || !*cursor || !limit) {
        VX_WARNING("Text table load refused: missing argument");
        return false;
    }
    ld->name = name;
    ld->at = *cursor;
    ld->full = false;
    if ((uintptr_t)limit < (uintptr_t)*cursor ||
        (uintptr_t)limit - (uintptr_t)*cursor < VX_TEXT_SCRATCH_SIZE) {
        VX_WARNING("Text table %s: no room for the %u-byte scratch", name, VX_TEXT_SCRATCH_SIZE);
        return false;
    }
    u8* scratch = const_cast<u8*>(limit) - VX_TEXT_SCRATCH_SIZE;
    ld->end = scratch;
    u8* file = reinterpret_cast<u8*>(AlignUp((uintptr_t)scratch, 4));
    u32 room = (u32)((uintptr_t)limit - (uintptr_t)file) - 3u * VX_TEXT_BUFFER_SIZE - 4u;
    int got = VxFileLoadBuffer(name, file, (int)room);
    if (got <= 0) {
        if (VxFileGetError() == VX_FILE_ERR_TOO_LARGE && VxFileSize(name) > 0)
            VX_WARNING("Text table %s larger than its %u-byte scratch area", name, room);
        else
            VX_WARNING("Cannot load text table %s", name);
        return false;
    }
    ld->file = file;
    ld->fileSize = (u32)got;
    ld->line = reinterpret_cast<u8*>(AlignUp((uintptr_t)file + (u32)got, 4));
    ld->word = ld->line + VX_TEXT_BUFFER_SIZE;
    ld->utf8 = reinterpret_cast<char*>(ld->word + VX_TEXT_BUFFER_SIZE);
    return true;
}

int CountLines(Loader* ld) {
    VxFPar* p = OpenPass(ld);
    if (!p) return -1;
    int lines = 0;
    while (VxFParGetLine(p)) ++lines;
    VxFParClose(p);
    return lines;
}

// Pairs from the lines of p: the word at labelPos and the one at textPos.
int ReadPairs(Loader* ld, VxFPar* p, VxTextPair* pairs, int capacity, int labelPos, int textPos) {
    int count = 0;
    int last = labelPos > textPos ? labelPos : textPos;
    while (count < capacity && VxFParGetLine(p)) {
        VxTextPair* pair = &pairs[count];
        pair->label = nullptr;
        pair->text = nullptr;
        for (int k = 0; VxFParGetWord(p); ++k) {
            if (k == labelPos) pair->label = PlaceLabel(ld, p);
            if (k == textPos) pair->text = PlaceText(ld, p);
            if (k >= last) {
                if (pair->label && pair->text) ++count;
                else pair->label = nullptr, pair->text = nullptr;
                break;
            }
        }
        if (ld->full) return -1;
    }
    return count;
}

int Finish(Loader* ld, u8** cursor, VxTextPair* pairs, int count, int lines) {
    if (count < 0) {
        return 0;   // slot stays empty, cursor unchanged
    }
    VxTextTable* slot = &g_slots[g_selected];
    slot->pairs = pairs;
    slot->count = count;
    slot->lines = lines;
    *cursor = ld->at;
    return count;
}

VxTextPair* ReservePairs(Loader* ld, int lines) {
    if (lines <= 0) return nullptr;
    return static_cast<VxTextPair*>(
        Place(ld, (u32)lines * (u32)sizeof(VxTextPair), (u32)alignof(VxTextPair)));
}

bool WidenColumn(VxWChar* out, const char* column) {
    if (VxStrLen(column) >= kColumnMax) return false;
    VxStrToWStr(out, column);
    return true;
}

}  // namespace

void VxTextSetWide(int value) { g_wide = (value == 1) ? 1 : 0; }

void VxTextSelectTable(int slot) {
    if (slot >= 0 && slot < VX_TEXT_SLOTS) g_selected = slot;
}

void VxTextClearTable() { g_slots[g_selected] = VxTextTable{}; }

const VxTextTable* VxTextGetTable(int slot) {
    return (slot >= 0 && slot < VX_TEXT_SLOTS) ? &g_slots[slot] : nullptr;
}

int VxTextLoad(const char* name, u8** cursor, const u8* limit, const char* labelColumn,
               const char* textColumn) {
    VxTextClearTable();
    VxWChar labelW[kColumnMax], textW[kColumnMax];
    if (!labelColumn || !textColumn || !WidenColumn(labelW, labelColumn) ||
        !WidenColumn(textW, textColumn)) {
        VX_WARNING("Text table load refused: bad column names");
        return 0;
    }
    Loader ld;
    if (!Begin(&ld, name, cursor, limit)) return 0;
    int lines = CountLines(&ld);
    VxTextPair* pairs = ReservePairs(&ld, lines);
    if (!pairs) return Finish(&ld, cursor, nullptr, -1, 0);

    VxFPar* p = OpenPass(&ld);
    if (!p) return Finish(&ld, cursor, nullptr, -1, 0);
    int labelPos = -1, textPos = -1;
    while (VxFParGetLine(p)) {
        labelPos = textPos = -1;
        for (int k = 0; VxFParGetWord(p); ++k) {
            if (labelPos < 0 && WordIs(p, labelColumn, labelW)) labelPos = k;
            else if (textPos < 0 && WordIs(p, textColumn, textW)) textPos = k;
        }
        if (labelPos >= 0 && textPos >= 0) break;
    }
    int count = -1;
    if (labelPos >= 0 && textPos >= 0) count = ReadPairs(&ld, p, pairs, lines, labelPos, textPos);
    else VX_WARNING("Text table %s has no line naming %s and %s", name, labelColumn, textColumn);
    VxFParClose(p);
    return Finish(&ld, cursor, pairs, count, lines);
}

int VxTextLoadFixed(const char* name, u8** cursor, const u8* limit) {
    VxTextClearTable();
    Loader ld;
    if (!Begin(&ld, name, cursor, limit)) return 0;
    int lines = CountLines(&ld);
    VxTextPair* pairs = ReservePairs(&ld, lines);
    if (!pairs) return Finish(&ld, cursor, nullptr, -1, 0);
    VxFPar* p = OpenPass(&ld);
    if (!p) return Finish(&ld, cursor, nullptr, -1, 0);
    int count = ReadPairs(&ld, p, pairs, lines, 1, 2);
    VxFParClose(p);
    return Finish(&ld, cursor, pairs, count, lines);
}

const void* VxTextGet(const char* label) {
    if (label) {
        for (const VxTextTable& slot : g_slots) {
            for (int i = 0; i < slot.count; ++i) {
                const VxTextPair& pair = slot.pairs[i];
                if (pair.label && pair.text && VxStrICmp(pair.label, label) == 0) return pair.text;
            }
        }
    }
    return kMissing;
}
