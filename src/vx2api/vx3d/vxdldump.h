#pragma once
// The display-list dump: every display list one frame draw runs, written to
// "dlist.htm" (see vxdldump.cpp).
#include <cstdarg>

#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_DUMP_BUFFER = 4096;
constexpr u32 VX_DUMP_FLUSH_MARK = 3072;
constexpr u32 VX_DUMP_LINE = 256;
constexpr u32 VX_DUMP_NAME_WIDTH = 17;
constexpr u32 VX_DUMP_MAX_ITEMS = 65536;      // a list longer than this is taken for a loop
constexpr const char* VX_DUMP_FILE = "dlist.htm";

// Walk flags of VxDumpList.
constexpr u32 VX_DUMP_FOLLOW_JUMPS = 1;       // kind-1 items lead to their target
constexpr u32 VX_DUMP_TO_TERMINATE = 2;       // stop at TERMINATE, else at END ITEM

// Back to its start: no request, nothing open (start-up, tests).
void VxDumpInit();
// A request for the next frame: 1 writes the headings only, 2 or more the
// items too.
void VxDumpRequest(s32 request);
int VxDumpIsActive();
VxFileHandle VxDumpFile();

void VxDumpPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VxDumpHeading(const char* format, ...) __attribute__((format(printf, 1, 2)));
void VxDumpOpen();
void VxDumpClose();
void VxDumpList(u32 flags, const VxDListItem* list, s32 filterCount, const u8* filterOpcodes, VxFileHandle file);
// Gives the display-scene run the dump's entries (whether it is open, text,
// a list walked as the frame draw walks it) and the renderer's start-up its
// reset.
void VxDumpRegisterHooks();
// The name the dump gives an opcode ("" for opcodes without one).
const char* VxDumpOpcodeName(u32 opcode);
