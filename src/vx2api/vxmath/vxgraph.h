#pragma once
// Response graphs: a small editable curve of up to 8 points (a y for every x
// in 0..1), its sampling into a shared table, lookups and lookup tables, and
// the byte forms of its files.
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int VX_GRAPH_MAX_POINTS = 8;
constexpr int VX_GRAPH_SAMPLES = 100;        // the shared sample table
constexpr int VX_GRAPH_TABLE_SIZE = 100;     // values in a saved lookup table
constexpr u32 VX_GRAPH_RECORD_SIZE = 92;
constexpr u32 VX_GRAPH_OLD_RECORD_SIZE = 340;
constexpr int VX_GRAPH_OLD_MAX_POINTS = 32;
constexpr u32 VX_GRAPH_VERSION_TABLE = 1;    // version word, record, table
constexpr u32 VX_GRAPH_VERSION_RECORD = 2;   // version word, record

enum VxGraphKind : u8 { VX_GRAPH_LINEAR = 0, VX_GRAPH_CATMULL_ROM = 1, VX_GRAPH_BSPLINE = 2 };

// Same layout in memory and in files.
struct VxGraph {
    u8 kind;
    s8 count;          // 2 .. 8 for every curve operation
    u8 reserved[2];
    f32 x[VX_GRAPH_MAX_POINTS];  // increasing
    f32 y[VX_GRAPH_MAX_POINTS];
    f32 xScale;
    f32 yScale;
    f32 xRange;
    f32 yRange;
    f32 xOffset;
    f32 extra;
};
static_assert(sizeof(VxGraph) == VX_GRAPH_RECORD_SIZE, "graph record layout");

void VxGraphInit(VxGraph* g);
int VxGraphDeletePoint(VxGraph* g, int i);       // inner points only
f32 VxGraphPointX(const VxGraph* g, int i);      // i = -1 and n reflect the ends
f32 VxGraphPointY(const VxGraph* g, int i);

// Samples the curve into the shared table (count capped at 100); 1, or 0 for
// a graph it cannot sample or a failed allocation.
int VxGraphSample(const VxGraph* g, int count);
f32 VxGraphSampleX(f32 t);                       // 0 when nothing is sampled
f32 VxGraphSampleY(f32 t);
int VxGraphSampleCount();
void VxGraphFreeTables();

f32 vxgraphGetYatX(const VxGraph* g, f32 x, int iterations);  // iterations < 1: 3
f32 VxGraphEval(const VxGraph* g, f32 x, int iterations);     // scaled by y range and scale
void vxgraphGenerateLookupTable(const VxGraph* g, f32* out, int n);

// File bodies, little-endian. The encoders return the bytes written (0 when
// room is short). VxGraphDecode reads a graph-alone body (version 2 and
// later the 92-byte record, earlier ones the 340-byte form) and
// VxGraphDecodeTable the table of a graph-with-table body; both return the
// bytes they used, or 0 with a warning when the data is short, of the wrong
// version or holds an impossible point count (the output is then untouched).
u32 VxGraphEncode(const VxGraph* g, u8* out, u32 room);
u32 VxGraphEncodeWithTable(const VxGraph* g, const f32* table, u8* out, u32 room);
u32 VxGraphDecode(VxGraph* g, const u8* data, u32 size);
u32 VxGraphDecodeTable(f32* table, const u8* data, u32 size);

// Files. The savers write through the atomic writer, which replaces the old
// file once every byte is out, so a failed save leaves the old file;
// they return 1, or 0 with a warning. VxGraphSave writes version 1 (record
// and a fresh 100-value lookup table; building it resamples the shared
// table), VxGraphSaveRecord and VxGraphWrite version 2 (the record alone).
int VxGraphSave(const VxGraph* g, const char* name);
int VxGraphSaveRecord(const VxGraph* g, const char* name);
int VxGraphWrite(const VxGraph* g, VxFileHandle handle);
// Reads one graph-alone body at the handle's position (version 2 and later
// the record, earlier versions the 340-byte form); 1, or 0 with the graph
// untouched.
int VxGraphRead(VxGraph* g, VxFileHandle handle);
// Whole-file loads at a memory cursor (end is the limit and stays put): the
// record of a graph-alone file, or the table of a graph-with-table file,
// ends up at the cursor, which moves past it (92 or 400 bytes). Null with
// the cursor unchanged when the file cannot be loaded or is not of that form.
// The bytes the file was loaded into past the result are scratch. The cursor
// should be 4-byte aligned, as for any record placed at it.
VxGraph* VxGraphFromBuffer(const char* name, u8** cursor, u8** end);
f32* VxGraphTableFromBuffer(const char* name, u8** cursor, u8** end);
