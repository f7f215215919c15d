// configfile: the main configuration file reader.
//
// Most of the game's tuning lives in one text file read line by line
// through the engine's parser: the first word of a line is looked up in the
// keyword table on top of the parser's stack and its handler reads the rest
// of the line, often a whole block, by pushing a table of its own that the
// block's end keyword pops. Words no row knows are passed over. The same
// reader serves the included files, "ModCreTypes.cfg" and each level's
// LevelLocal.cfg, each with its own table.
//
// The compiled copy ("<name>c") is the same text as the reader sees it; when
// the start-up asks for it and it exists, the text file is not read at all.
// It is loaded into the top of the heap's free space, taking only the room
// it needs and at most 1,536,000 bytes (a larger copy is not read: the text
// is). While it is read both the configuration allocation end and the heap
// end stand at its first byte, so the records its blocks create grow up from
// the cursor and are refused before they would reach it.
//
// INCLUDE reads another file with the table that is on top of the stack at
// that moment (inside a block, the block's table) through a parser of its
// own, then the first parser goes on where it stopped. Names the
// configuration gives (included files, level folders, scenes, movies) stay
// inside the data folder: a name that would leave it is warned about and the
// line ignored; the file layer refuses such names as well.
//
// Rows of the top table whose blocks belong to later subsystems (characters,
// weapons, projectiles, explosions, impacts, building damage, completion
// weights, bonus content) call the reader that subsystem gave with
// ConfigSetReader; until then they read nothing. The LevelLocal table has
// such rows too (patrols, traffic and response blocks).
//
// Threads: the main file is read once, by the level loader on the worker
// thread, while the main thread only draws the loading screen; LevelLocal.cfg
// is read by the same loader for each level.
#include "game/shell/configfile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "game/shell/levelheap.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

struct ReaderSlot {
    const char* keyword;
    VxFParHandler reader;
};

ReaderSlot g_mainReaders[] = {
    {"CREATURE", nullptr},         {"Explosion", nullptr},  {"BuildingDamage", nullptr},
    {"Weapon", nullptr},           {"ForceProjectiles", nullptr}, {"PercentComplete", nullptr},
    {"Projectile", nullptr},       {"IMPACT", nullptr},     {"BonusContent", nullptr},
};
ReaderSlot g_levelLocalReaders[] = {
    {"PATROL", nullptr},     {"RESPONSELEVEL", nullptr}, {"RESPONSESCORING", nullptr},
    {"TRAFFICLEVEL", nullptr}, {"OBJECTSKIN", nullptr},
};

struct ReaderTable {
    ReaderSlot* slots;
    int count;
};
const ReaderTable kReaderTables[] = {
    {g_mainReaders, (int)(sizeof g_mainReaders / sizeof g_mainReaders[0])},
    {g_levelLocalReaders, (int)(sizeof g_levelLocalReaders / sizeof g_levelLocalReaders[0])},
};
constexpr int kReaderTableCount = (int)(sizeof kReaderTables / sizeof kReaderTables[0]);

ReaderSlot* FindSlot(int table, const char* keyword) {
    if (table < 0 || table >= kReaderTableCount || !keyword) return nullptr;
    const ReaderTable& t = kReaderTables[table];
    for (int i = 0; i < t.count; ++i)
        if (VxStrICmp(t.slots[i].keyword, keyword) == 0) return &t.slots[i];
    return nullptr;
}

// The files being read, outermost first.
char g_reading[VX_FPAR_CONTEXTS][VX_FPAR_NAME_SIZE];
int g_readingCount;

int ReadLines(VxFPar* parser, const VxFParCmd* table) {
    VxFParPushCommands(parser, table);
    const int known = VxFParCommandLines(parser);
    VxFParClose(parser);
    return known;
}

}  // namespace

// ---- reading ------------------------------------------------------------------

int ReadConfigFile(const char* name, const VxFParCmd* table, int* known) {
    if (!table || !name) return 0;
    // A file that includes itself, or two that include each other, would be
    // read again at every INCLUDE until the parsers ran out: refused.
    for (int i = 0; i < g_readingCount; ++i)
        if (VxStrSameFileName(g_reading[i], name)) {
            VX_WARNING("configuration %s includes itself; the INCLUDE is ignored", name);
            return 0;
        }
    VxFPar* parser = VxFParOpen(name);
    if (!parser) return 0;
    const int at = g_readingCount;
    if (at < VX_FPAR_CONTEXTS) {
        VxStrNCpy(g_reading[at], name, VX_FPAR_NAME_SIZE);
        g_readingCount = at + 1;
    }
    const int lines = ReadLines(parser, table);
    if (known) *known = lines;
    g_readingCount = at;
    return 1;
}

int ReadConfigMemory(const void* bytes, u32 size, const VxFParCmd* table) {
    if (!bytes || size == 0 || size > 0x7FFFFFFFu || !table) return 0;
    VxFileHandle file = VxMemFileOpen(const_cast<void*>(bytes), (int)size, VX_MEMFILE_READ);
    if (!file) return 0;
    VxFPar* parser = VxFParOpenHandle(file);
    if (!parser) {
        VxFileClose(file);
        return 0;
    }
    ReadLines(parser, table);
    return 1;
}

void ConfigInclude(VxFPar* parser, void*) {
    if (!ConfigNextWord(parser)) {
        ConfigWarn(parser, "INCLUDE names no file");
        return;
    }
    char name[VX_FPAR_NAME_SIZE];
    if (VxStrLen(parser->word) >= (int)sizeof name) {
        ConfigWarn(parser, "INCLUDE name too long");
        return;
    }
    VxStrCpy(name, parser->word);
    if (!ConfigNameInside(parser, name)) return;
    const VxFParCmd* table = parser->level >= 0 ? parser->tables[parser->level] : nullptr;
    if (!table) return;
    VxFParSuspend(parser);
    ReadConfigFile(name, table);  // a missing file is passed over without a word
    VxFParResume(parser);
}

// ---- readers of later subsystems --------------------------------------------------

int ConfigSetReader(int table, const char* keyword, VxFParHandler reader) {
    ReaderSlot* slot = FindSlot(table, keyword);
    if (!slot) {
        VX_WARNING("configuration table %d has no row \"%s\" for another reader", table, keyword ? keyword : "");
        return 0;
    }
    slot->reader = reader;
    return 1;
}

void ConfigClearReaders() {
    for (const ReaderTable& t : kReaderTables)
        for (int i = 0; i < t.count; ++i) t.slots[i].reader = nullptr;
}

VxFParHandler ConfigReaderOf(int table, const char* keyword) {
    ReaderSlot* slot = FindSlot(table, keyword);
    return slot ? slot->reader : nullptr;
}

void ConfigRunReader(int table, int slot, VxFPar* parser, void* arg) {
    if (table < 0 || table >= kReaderTableCount || slot < 0 || slot >= kReaderTables[table].count) return;
    if (VxFParHandler reader = kReaderTables[table].slots[slot].reader) reader(parser, arg);
}

// ---- helpers ------------------------------------------------------------------------

bool ConfigNextWord(VxFPar* parser) {
    if (VxFParGetWord(parser) <= 0) return false;
    // 16-bit files: the word is made 8-bit in place (each character is
    // written at or before the unit it comes from), so handlers compare and
    // copy plain text.
    if (parser->wide) VxFParWordAnsi(parser, parser->word, parser->wordSize);
    return parser->word[0] != ';';
}

s32 ConfigNextInt(VxFPar* parser, bool* has) {
    bool any = VxFParGetWord(parser) > 0;
    if (any) VxFParUngetWord(parser);
    if (has) *has = any;
    return any ? VxFParGetInt(parser) : 0;
}

f32 ConfigNextFloat(VxFPar* parser, bool* has) {
    bool any = VxFParGetWord(parser) > 0;
    if (any) VxFParUngetWord(parser);
    if (has) *has = any;
    return any ? VxFParGetFloat(parser) : 0.0f;
}

bool ConfigNextNumber(VxFPar* parser, const char* keyword, s32 first, s32 last, s32* out) {
    s32 n = VxFParGetInt(parser);
    if (n < first || n > last) {
        ConfigWarn(parser, "%s %d ignored: numbered %d to %d", keyword ? keyword : "", n, first, last);
        return false;
    }
    if (out) *out = n;
    return true;
}

void ConfigWarn(VxFPar* parser, const char* format, ...) {
    char text[VX_REPORT_MESSAGE_SIZE / 2];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const char* file = parser && parser->name[0] ? parser->name : "(memory)";
    int line = parser ? parser->lineNumber + 1 : 0;
    VX_WARNING("%s line %d: %s", file, line, text);
}

int ConfigNameInside(VxFPar* parser, const char* name) {
    if (!name) return 0;
    char translated[VX_FILE_NAME_MAX];
    if (VxHostTranslateName(VxFileGetHostDevice(), translated, name, (int)sizeof translated)) return 1;
    ConfigWarn(parser, "\"%.64s\" is ignored: names stay inside the data folder", name);
    return 0;
}

void ConfigCopyField(VxFPar* parser, char* out, int size, const char* text, const char* what) {
    if (!out || size <= 0) return;
    if (!text) text = "";
    int n = VxStrLen(text);
    if (n >= size) {
        ConfigWarn(parser, "%s \"%.32s...\" cut to %d characters", what ? what : "text", text, size - 1);
        n = size - 1;
    }
    for (int i = 0; i < n; ++i) out[i] = text[i];
    out[n] = 0;
}

s32 ConfigTruncate(f32 value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return 0x7FFFFFFF;
    if (value <= -2147483648.0f) return (s32)0x80000000u;
    return (s32)value;
}
