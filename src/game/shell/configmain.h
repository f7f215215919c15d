#pragma once
// The main configuration file: its top keyword table and the start-up's read
// (see configmain.cpp).
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int CONFIG_TOP_ROWS = 13;

// The top keyword table (13 rows, then the end row).
const VxFParCmd* ConfigTopTable();
// Reads "<name>c", the compiled copy, with the top table: 1 when it was
// read, 0 when there was none (missing, empty or too large for its room).
// The copy is loaded into the top of [*cursor, end) and the records its
// blocks create grow up from *cursor, never into the loaded bytes.
int ReadCompiledCfg(u8** cursor, u8* end, const char* name);
// The start-up's read: the compiled copy first when asked and present, else
// the text, with the configuration allocation cursor set over the main heap.
void ConfigReadMain(const char* name, int compiledFirst);
