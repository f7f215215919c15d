// The display-list dump.
//
// A debugging aid: on request the next frame draw writes every display list
// it runs into "dlist.htm", a heading per display scene and one line per
// item (its number, opcode name and pointer), blue for items that run and
// green for skipped ones. The frame draw opens the dump before its stages
// and closes it after them; the display-scene run writes the headings and
// the lists in between. A request of 1 writes the headings only, 2 or more
// the items too; every further dump needs a new request.
//
// The file is well-formed: every tag is closed and every attribute quoted,
// so a browser and an XML reader both take it, and heading text is escaped.
// Each item line closes its own colour, so no colour runs on into the next
// line.
//
// Text goes through a 4096-byte buffer that is written out whenever it
// passes 3072 bytes, so each piece must fit in the last 1024: the dump
// writes only short lines, and a longer piece is cut there. The file is
// written through the atomic writer and appears whole when the dump closes.
// A list walk stops after 65536 items, so a loop of jumps cannot hang the
// frame.
#include "vx2api/vx3d/vxdldump.h"

#include <cstdio>
#include <cstring>

#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

struct Dump {
    s32 request;
    s32 detail;
    int active;
    VxFileHandle file;
    char buffer[VX_DUMP_BUFFER];
    u32 cursor;
    u32 flushMark;
};
Dump g_dump;

const char* const kNames[] = {
    "MTL",            "TXTRLOAD",       "GEOMCALL",         "MTXLOAD",          "TERMINATE",       // 128
    "MTL_CLIP",       "CLUT",           "DUMMY",            "DLIST",            "",                // 133
    "",               "DYNAMIC GEOMETRY", "TRANSFORM_REF",  "NEXT",             "END ITEM",        // 138
    "FACEON",         "FACEON_TRANSFORM", "",               "",                 "GEOMCALL2D",      // 143
    "LIGHTS",         "DEBUG GEOMCALL", "",                 "LINECALL2D",       "",                // 148
    "",               "CAMERA",         "FX SCREEN COPY",   "FX SUN FLARE",     "FX SCREEN FILTER",  // 153
    "FX SPEED BLUR",  "LINEBUFFER",     "GEOM CLIPPED",     "",                 "",                // 158
    "",               "",               "",                 "",                 "",                // 163
    "",               "",               "",                 "",                                    // 168
};
static_assert(sizeof kNames / sizeof kNames[0] == VX_OP_COUNT, "one name for every opcode");

void Flush() {
    if (g_dump.cursor && g_dump.file) VxFileWrite(g_dump.file, g_dump.buffer, (int)g_dump.cursor);
    g_dump.cursor = 0;
}

void Append(const char* format, va_list args) {
    if (!format || !format[0]) format = "unknown";
    const u32 room = VX_DUMP_BUFFER - g_dump.cursor;
    const int n = std::vsnprintf(g_dump.buffer + g_dump.cursor, room, format, args);
    if (n > 0) g_dump.cursor += (u32)n < room ? (u32)n : room - 1;
    if (g_dump.cursor > g_dump.flushMark) Flush();
}

void Put(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Put(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Append(format, args);
    va_end(args);
}

void ItemLine(const VxDListItem* item, s32 n, s32 filterCount, const u8* filter, VxFileHandle file) {
    char line[VX_DUMP_LINE];
    int at = 0;
    auto add = [&](const char* format, auto... values) {
        if (at < (int)sizeof line) {
            const int k = std::snprintf(line + at, sizeof line - at, format, values...);
            if (k > 0) at += k;
        }
    };
    if (file) add("%s", item->kind != VX_DLIST_SKIP ? "<font color=\"#0000a0\">" : "<font color=\"#00a000\">");
    add("%d: ", n);
    const char* name = VxDumpOpcodeName(item->opcode);
    if (name[0]) add("%-*s", (int)VX_DUMP_NAME_WIDTH, name);
    add("(%x)", item->data.Word());
    bool passes = filterCount <= 0 || !filter;
    for (s32 i = 0; !passes && i < filterCount; ++i) passes = filter[i] == item->opcode;
    if (g_dump.detail < 1 || !passes || !file) return;
    Put("%s</font><br/>\n", line);
}

void WriteText(const char* text) {
    if (g_dump.active && text) Put("%s", text);
}

void WriteList(const VxDListItem* list) {
    if (g_dump.active) VxDumpList(VX_DUMP_FOLLOW_JUMPS | VX_DUMP_TO_TERMINATE, list, 0, nullptr, g_dump.file);
}

}  // namespace

void VxDumpRegisterHooks() {
    const VxDisplayDumpHooks d = {VxDumpIsActive, WriteText, WriteList};
    VxDisplaySetDumpHooks(&d);
    VxRndrHooks h = *VxRndrGetHooks();
    h.dlistDumpInit = VxDumpInit;
    VxRndrSetHooks(&h);
}

const char* VxDumpOpcodeName(u32 opcode) {
    return opcode >= (u32)VX_OP_FIRST && opcode <= (u32)VX_OP_LAST ? kNames[opcode - VX_OP_FIRST] : "";
}

void VxDumpInit() {
    if (g_dump.file) VxFileClose(g_dump.file);  // an unfinished dump is given up
    std::memset(&g_dump, 0, sizeof g_dump);
    g_dump.flushMark = VX_DUMP_FLUSH_MARK;
}

void VxDumpRequest(s32 request) { g_dump.request = request; }
int VxDumpIsActive() { return g_dump.active; }
VxFileHandle VxDumpFile() { return g_dump.file; }

void VxDumpPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Append(format, args);
    va_end(args);
}

void VxDumpHeading(const char* format, ...) {
    char text[VX_DUMP_LINE * 2];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format && format[0] ? format : "unknown", args);
    va_end(args);
    Put("<table width=\"100%c\" bgcolor=\"#CFCFE5\"><tr><td><font face=\"arial\" size=\"+3\"> ", '%');
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '<': Put("&lt;"); break;
        case '>': Put("&gt;"); break;
        case '&': Put("&amp;"); break;
        default: Put("%c", *c); break;
        }
    }
    Put("</font></td></tr></table>\n");
}

void VxDumpOpen() {
    if (!g_dump.request) return;
    g_dump.detail = g_dump.request - 1;
    g_dump.request = 0;
    g_dump.active = 1;
    g_dump.file = VxFileBeginAtomic(VX_DUMP_FILE);
    if (!g_dump.file) VX_WARNING("VxDumpOpen: \"%s\" cannot be written", VX_DUMP_FILE);
    g_dump.cursor = 0;
    g_dump.flushMark = VX_DUMP_FLUSH_MARK;
    Put("<html><body bgcolor=\"#C0C0C0\">\n");
}

void VxDumpClose() {
    if (!g_dump.active) return;
    Put("<table width=\"100%c\" height=\"20\" bgcolor=\"#FF0000\"><tr><td><font face=\"arial\" "
        "size=\"+2\"></font></td></tr></table>\n</body></html>\n",
        '%');
    Flush();
    const VxFileHandle file = g_dump.file;
    g_dump.file = 0;
    if (file && !VxFileCommit(file)) VX_WARNING("VxDumpClose: \"%s\" could not be completed", VX_DUMP_FILE);
    g_dump.active = 0;
}

void VxDumpList(u32 flags, const VxDListItem* list, s32 filterCount, const u8* filter, VxFileHandle file) {
    if (!list) return;
    const u8 last = (flags & VX_DUMP_TO_TERMINATE) ? VX_OP_TERMINATE : VX_OP_END_ITEM;
    const VxDListItem* item = list;
    for (u32 n = 0; item; ++n) {
        if (n >= VX_DUMP_MAX_ITEMS) {
            VX_WARNING("VxDumpList: more than %u items: the list loops", VX_DUMP_MAX_ITEMS);
            return;
        }
        ItemLine(item, (s32)n, filterCount, filter, file);
        if (item->opcode == last) return;
        if ((flags & VX_DUMP_FOLLOW_JUMPS) && item->kind == VX_DLIST_JUMP)
            item = (const VxDListItem*)item->data.Get();
        else
            ++item;
    }
}
