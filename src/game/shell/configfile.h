#pragma once
// The configuration file reader: the text and in-memory forms of a file,
// INCLUDE, the readers that later subsystems plug into the tables, and the
// small word helpers every block reader of the shell shares. The main file's
// top table and its start-up read are configmain.h's.
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

// The compiled file is loaded into at most this many bytes at the top of the
// heap while it is read.
constexpr u32 CONFIG_COMPILED_MAX = 1536000;

// Reads a configuration file through a parser with table pushed: 1 when the
// file was read, 0 when it does not open. known, when given, gets the number
// of lines whose keyword the tables knew.
int ReadConfigFile(const char* name, const VxFParCmd* table, int* known = nullptr);
// The same over bytes in memory (the compiled file, tests, the fuzz target).
int ReadConfigMemory(const void* bytes, u32 size, const VxFParCmd* table);

// INCLUDE file: reads the file with the table on top of the parser's stack,
// then goes on with the parser's own file where it stopped.
void ConfigInclude(VxFPar* parser, void* arg);

// Readers of blocks that belong to later subsystems plug in here: the rows
// CREATURE, Explosion, BuildingDamage, Weapon, ForceProjectiles,
// PercentComplete, Projectile, IMPACT and BonusContent of the top table, and
// PATROL, RESPONSELEVEL, RESPONSESCORING, TRAFFICLEVEL and OBJECTSKIN of the
// LevelLocal table. A row with no reader reads nothing: the block's lines
// then pass through the table below as words that no row knows.
enum ConfigReaderTable { CONFIG_READERS_MAIN = 0, CONFIG_READERS_LEVEL_LOCAL = 1 };
// 1 when the row takes the reader (null takes it away); 0 and a warning when
// the table has no such row for later readers.
int ConfigSetReader(int table, const char* keyword, VxFParHandler reader);
void ConfigClearReaders();
// The reader the row calls, or null.
VxFParHandler ConfigReaderOf(int table, const char* keyword);
// Runs the row's reader (the forwarding rows call this).
void ConfigRunReader(int table, int slot, VxFPar* parser, void* arg);
// The keyword-table handler of a row that runs a plugged-in reader.
template <int Table, int Slot>
void ConfigReaderRow(VxFPar* parser, void* arg) {
    ConfigRunReader(Table, Slot, parser, arg);
}

// ---- helpers shared by the block readers ----

// The next word of the line; false at the line's end or at a ";".
bool ConfigNextWord(VxFPar* parser);
// The next word as an integer or float, with has = false when the line has
// ended (the value is then 0).
s32 ConfigNextInt(VxFPar* parser, bool* has);
f32 ConfigNextFloat(VxFPar* parser, bool* has);
// The next word as the number of a numbered entry: true with the number
// when it lies in first..last; otherwise a warning that names the keyword
// and the line, and false (the caller then ignores the line).
bool ConfigNextNumber(VxFPar* parser, const char* keyword, s32 first, s32 last, s32* out);
// A warning that names the file and line being read.
void ConfigWarn(VxFPar* parser, const char* format, ...) __attribute__((format(printf, 2, 3)));
// 1 when a name from the configuration stays inside the data folder; else a
// warning naming the line, and 0.
int ConfigNameInside(VxFPar* parser, const char* name);
// Copies text into a fixed field of size bytes, cut with a warning.
void ConfigCopyField(VxFPar* parser, char* out, int size, const char* text, const char* what);
// A float truncated towards zero into the 32-bit range (out-of-range values
// saturate, a NaN gives 0).
s32 ConfigTruncate(f32 value);
