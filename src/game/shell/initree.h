#pragma once
// The ini tree: the small structured-text format of a level's placements,
// triggers and speech lines, and the compact tree it is read into.
//
// The text holds sections (a name, an optional @tag and "{" ... "}") that
// nest, and values (a name, "=" and a number or a "string"); "#" starts a
// comment to the end of the line. The tree is one block that holds offsets
// only, so it can be copied anywhere: a header, the distinct strings, then
// one fixed-size node per section begin, value and section end in document
// order, and a terminating end node.
//
// Limits: the strings of one file share a 64 KB area addressed by 16-bit
// offsets; a text whose distinct strings do not fit, or whose tree does not
// fit the memory it is given, gives no tree (with a warning) rather than a
// tree with holes in it.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 INI_STRING_AREA = 0x10000;  // 64 KB while the tree is built
constexpr int INI_BUCKETS = 256;
constexpr u32 INI_BUILD_HEADROOM = 16 + INI_STRING_AREA + INI_BUCKETS * 2;
constexpr u16 INI_NAME_SECTION_END = 0xFFEF;
constexpr u16 INI_CHAIN_END = 0xFFFF;

// Node kinds.
constexpr u32 INI_KIND_FLOAT = 1;
constexpr u32 INI_KIND_STRING = 2;
constexpr u32 INI_KIND_BEGIN = 3;
constexpr u32 INI_KIND_END = 5;

struct IniTreeHeader {
    u32 totalSize;     // bytes of the whole block
    u32 stringOffset;  // 16
    u32 bucketOffset;  // 0 once built
    u32 nodeOffset;
};
static_assert(sizeof(IniTreeHeader) == 16, "tree header");

struct IniNode {
    u16 name;  // string offset; INI_NAME_SECTION_END for an end node
    u16 pad;
    u32 tag;   // 0 unless the section was given one
    u32 kind;
    u32 value; // float bits, string offset, or a node offset from the block's start
};
static_assert(sizeof(IniNode) == 16, "every node has one size");

typedef IniTreeHeader IniTree;

struct IniTreeReader {
    const IniTree* tree;     // null when none
    const IniNode* current;  // null before the first section
};

// Builds the tree of a text at `at` (4-byte aligned) without passing
// limit; returns the finished, compacted tree there, or null. The text may
// lie anywhere outside the build area.
IniTree* IniTreeBuild(const void* text, u32 size, u8* at, u8* limit);
// Reads name + ".ini" at the cursor and builds its tree. With atTop the
// tree goes to the top of the free memory (rounded down to 4) and the
// cursor stays; otherwise over the text, the cursor moved past it.
IniTree* IniTreeLoad(const char* name, u8** cursor, u8* limit, bool atTop);
// The same over a text already in memory (the fuzz target, tests).
IniTree* IniTreeFromText(const void* text, u32 size, u8** cursor, u8* limit, bool atTop);

void IniTreeInit(IniTreeReader* reader);
bool IniTreeOpen(IniTreeReader* reader, const char* name, u8** cursor, u8* limit);
// The next node of that name after the current one, at any depth.
bool IniTreeNextSection(IniTreeReader* reader, const char* name);
// The first direct child of a section (or the nodes after a value node)
// named key, or null.
const IniNode* IniTreeFindKey(const IniTree* tree, const IniNode* section, const char* key);
const char* IniTreeGetString(const IniTreeReader* reader, const char* key);  // "" when absent
s32 IniTreeGetInt(const IniTreeReader* reader, const char* key);             // truncated; 0 when absent
f32 IniTreeGetFloat(const IniTreeReader* reader, const char* key);           // 0.0 when absent
s32 IniTreeKeyType(const IniTreeReader* reader, const char* key);            // kind, -1 when absent

// Walking a tree: its nodes, a node's name and string value.
const IniNode* IniTreeFirstNode(const IniTree* tree);
u32 IniTreeNodeCount(const IniTree* tree);
const char* IniTreeString(const IniTree* tree, u32 offset);
const char* IniTreeNodeName(const IniTree* tree, const IniNode* node);
f32 IniNodeFloat(const IniNode* node);
