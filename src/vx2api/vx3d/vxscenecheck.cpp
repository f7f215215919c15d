// The scene image check.
//
// A scene image is used in place: after the fix-up its pointer words are
// addresses, and the loader, the display code and the game walk the records
// they reach without asking again. So before the loader binds anything,
// this check walks every record the header reaches and refuses the image as
// a whole when one of them does not hold: a record outside the block or off
// its alignment, a negative count, an index past its table, a pointer that
// should name one of the scene's materials, primitives, sprites, batches or
// instances and does not, a display-list jump that does not go forward
// inside the item array (the walk would not end), a chain of geometry
// objects or parts that loops, a bounding-box tree whose walk would revisit
// a node or hold more pending nodes than its stack.
//
// Every record it passes is also claimed as a byte range. Records that are
// written at load or at run time (materials, texture records, batches, the
// display's buffers, matrix blocks, ...) are exclusive: no other record may
// share a byte with them, so that a write never changes a value checked
// here. Read-only data (texts, distances, index lists, LOD tables) may be
// shared among read-only records. The same record reached twice is one
// claim; two different records at one place are a refusal. A claim's tag
// names the record's role, so each record the loader writes separately
// (the vertex- and the index-buffer table, the two code arrays, the two
// batch-bit arrays) has a tag of its own: two of them at one place would
// otherwise pass as one record, and the later write would overwrite the
// earlier (a buffer pointer lost, its device object never released). Each
// batch's draw-state record and tail item are its own likewise: a tail
// shared by two batches would link one batch's chunks into the other.
//
// The check reads the block only; it allocates its work lists from the
// engine allocator and frees them before it returns.
#include "vx2api/vx3d/vxscenecheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxspan.h"

namespace {

// The box-tree walk keeps one visited bit per index, so its map takes 65536 / 8 = 8192 bytes, and
// a child index of 65536 or more is refused before it is cut to a u16.
constexpr u32 kTreeNodes = 65536;  // node indices are 16 bits

// An address bytes past a record, or null for no record (never an offset
// from null).
const u8* At(const void* record, u64 bytes) { return record ? (const u8*)record + bytes : nullptr; }

// Sweep takes two claims as one record when start, end and tag all agree, so the values must stay
// distinct per role. Some tags are computed: kCodes + k, kBatchBits + k, and kItemData plus an
// item's opcode. kItemData therefore has to remain the last enumerator, or an opcode's tag would
// run into a named one.
enum Tag : u16 {
    kHeader = 1,
    kTexIds,
    kTexArray,
    kTexture,
    kMaterialArray,
    kMaterial,
    kGeomSlot,
    kGeomObject,
    kGeomPart,
    kInstances,
    kMatrix,
    kSpecials,
    kSplines,
    kPoints,
    kText,
    kTexAnims,
    kTexIndices,
    kZones,
    kZoneList,
    kPlanes,
    kPortal,
    kZoneBounds,
    kDescriptor,
    kVertexBufferTable,
    kIndexBufferTable,
    kPrimArray,
    kPrim,
    kSpriteArray,
    kSprite,
    kDisplay,
    kItems,
    kPointerArray,
    kBatch,
    kStateCache,
    kTail,
    kCodes,             // the first of the two; the second is kCodes + 1
    kCodesSecond,
    kBatchBits,         // likewise
    kBatchBitsSecond,
    kDisplayScenes,
    kObjects,
    kObjectFlags,
    kObjectTables,
    kScroll,
    kPerDisplay,
    kRenderState,
    kEntries,
    kIndexList,
    kLods,
    kBoxTree,
    kItemData,          // plus the opcode
};

// A half-open range of byte offsets from the start of the block: three records of 12 bytes at
// offset 64 give start 64 and end 100. A record that begins at 100 merely touches this one and
// does not overlap it.
struct Claim {
    u32 start;
    u32 end;
    u16 tag;
    u16 shared;
};

// Ordering by end and tag after start puts repeated claims of one record next to each other, which
// Sweep needs because it compares a claim with its predecessor alone. The shared flag takes no
// part.
bool operator<(const Claim& a, const Claim& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return a.tag < b.tag;
}

// A list that grows through the engine allocator; a failed growth turns it
// bad, which fails the check.
template <class T>
struct List {
    T* data = nullptr;
    u32 count = 0;
    u32 capacity = 0;
    // Stays false once an allocation has failed. Push reports nothing itself, so whoever reads the
    // finished list has to test this first, as Distinct, DisplayItems and Sweep do.
    bool ok = true;
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() {
        if (data) VX_MEM_FREE(data);
    }
    // Elements are moved by memcpy when the list grows, so T must be trivially copyable. A pointer
    // into data does not survive a later Push that reallocates.
    void Push(const T& v) {
        if (!ok) return;
        if (count == capacity) {
            // The capacity starts at 256 and doubles. The product is formed in 64 bits, so the
            // limit of 0x7FFFFFFF bytes is tested before the size is narrowed to 32 bits for the
            // allocator.
            const u64 grown = capacity ? (u64)capacity * 2 : 256;
            if (grown * sizeof(T) > 0x7FFFFFFFu) return void(ok = false);
            T* more = (T*)VX_MEM_ALLOC((u32)(grown * sizeof(T)));
            if (!more) return void(ok = false);
            if (data) {
                std::memcpy((void*)more, data, (size_t)count * sizeof(T));
                VX_MEM_FREE(data);
            }
            data = more;
            capacity = (u32)grown;
        }
        data[count++] = v;
    }
};

// Sorts claims by their start, keeping the order of equal starts: a pass
// per 11-bit digit, least significant first, skipping a digit every start
// shares. A large image makes tens of thousands of claims from tables that
// interleave, and a comparison sort of them was the check's largest cost.
// Without memory for the second copy it falls back on a comparison sort.
void SortByStart(Claim* data, u32 n) {
    // Three digits of 11 bits cover 33 bits, enough for a 32-bit start. For example, 0x12345
    // splits into 0x345, 0x24 and 0.
    constexpr u32 kBits = 11, kDigits = 3, kBuckets = 1u << kBits;
    if (n < 2) return;
    Claim* other = (Claim*)VX_MEM_ALLOC((u32)((u64)n * sizeof(Claim)));
    if (!other)
        return std::stable_sort(data, data + n, [](const Claim& a, const Claim& b) { return a.start < b.start; });
    auto digit = [](const Claim& c, u32 d) { return (c.start >> (d * kBits)) & (kBuckets - 1); };
    // One pass counts all three digits. The counts stay valid for the later passes because a pass
    // changes the order of the claims and not the claims themselves.
    u32 counts[kDigits][kBuckets] = {};
    for (u32 i = 0; i < n; ++i)
        for (u32 d = 0; d < kDigits; ++d) ++counts[d][digit(data[i], d)];
    Claim* from = data;
    Claim* to = other;
    for (u32 d = 0; d < kDigits; ++d) {
        u32* c = counts[d];
        // When the first claim's digit accounts for all n claims, the pass would copy them in the
        // same order. In an image below 4 MiB (22 bits) this holds for the top digit, which is
        // then 0 throughout.
        if (c[digit(from[0], d)] == n) continue;
        // Turns each count into the first output position of its bucket: counts 2, 0, 3 become
        // positions 0, 2, 2.
        u32 sum = 0;
        for (u32 b = 0; b < kBuckets; ++b) {
            const u32 here = c[b];
            c[b] = sum;
            sum += here;
        }
        // Reading the claims from front to back keeps those with an equal digit in their previous
        // order. The sort depends on this, since a later pass must not undo the order made by the
        // lower digits.
        for (u32 i = 0; i < n; ++i) to[c[digit(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    // Each pass that ran swapped the two buffers, so after an odd number of passes the result lies
    // in the second one and has to be copied back.
    if (from != data) std::memcpy((void*)data, from, (size_t)n * sizeof(Claim));
    VX_MEM_FREE(other);
}

// The records of one kind by their offsets: listed while the walk collects
// them, then put in a hash table that answers whether a pointer names one
// of them (a large scene asks that tens of thousands of times).
struct Records {
    // Filled through Collect in the order the walk meets the records. Index reads it once, so an
    // offset pushed afterwards would not be found by Has.
    List<u32> list;
    u32* slots = nullptr;  // offset + 1 each; 0 is free
    u32 shift = 32;
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records() {
        if (slots) VX_MEM_FREE(slots);
    }
    // Multiplies and keeps the top bits, so the result is already a slot number: a shift of 24
    // leaves 8 bits, 0 to 255. The shift must be below 32, which Index ensures by using at least 4
    // bits.
    static u32 Hash(u32 offset, u32 shift) { return (u32)(offset * 0x9E3779B1u) >> shift; }
    // The table made from the list: 1, or 0 when an offset is listed twice,
    // -1 without memory.
    int Index() {
        // The table gets the smallest power of two, 16 or more, that is at least twice the number
        // of records. 100 records need 200 slots and get 256, which is 1024 bytes. At most half
        // the slots are used, so a probe always meets a free one and ends.
        u32 bits = 4;
        while ((1ull << bits) < 2ull * list.count) ++bits;
        if ((4ull << bits) > 0x7FFFFFFFu || !(slots = (u32*)VX_MEM_ALLOC((u32)(4ull << bits)))) return -1;
        shift = 32 - bits;
        const u32 mask = (1u << bits) - 1;
        for (u32 i = 0; i < list.count; ++i) {
            // Storing the offset plus one lets offset 0, the first byte of the block, be told from
            // a free slot.
            const u32 key = list.data[i] + 1;
            u32 at = Hash(list.data[i], shift);
            while (slots[at] && slots[at] != key) at = (at + 1) & mask;
            // The probe stopped on a slot in use, and that can only be the same key, so this
            // offset was listed before.
            if (slots[at]) return 0;
            slots[at] = key;
        }
        return 1;
    }
    // Before Index has run there is no table and nothing is a member. The same answer serves a
    // kind the scene lacks: without a device part, for instance, no pointer counts as a primitive.
    bool Has(u32 offset) const {
        if (!slots) return false;
        const u32 mask = (1u << (32 - shift)) - 1;
        for (u32 at = Hash(offset, shift);; at = (at + 1) & mask) {
            if (slots[at] == offset + 1) return true;
            if (!slots[at]) return false;
        }
    }
};

// One bit per word of the block.
struct Marks {
    u8* bits = nullptr;
    ~Marks() {
        if (bits) VX_MEM_FREE(bits);
    }
    // One byte of marks covers eight words, or 32 bytes of the block. The extra byte covers the
    // remainder when size is not a multiple of 32.
    bool Make(u32 size) {
        bits = (u8*)VX_MEM_ALLOC(size / 32 + 1);
        return bits != nullptr;
    }
    // Offset 100 is word 25, so its mark is bit 1 of byte 3. Offsets within the same word share a
    // mark, so callers establish an alignment of 4 before they ask.
    bool Get(u32 offset) const { return bits[offset / 32] & (1u << (offset / 4 % 8)); }
    void Set(u32 offset, bool on) {
        const u8 bit = (u8)(1u << (offset / 4 % 8));
        bits[offset / 32] = on ? (u8)(bits[offset / 32] | bit) : (u8)(bits[offset / 32] & ~bit);
    }
};

// Which rule may change an item's kind at run time.
constexpr u8 kRoleHead = 1;      // a batch's head: skip or jump
// The roles are single bits so that DisplayItems can collect them in one byte per item and then
// see whether an item was given more than one.
constexpr u8 kRoleEntry = 2;     // an entry's item or the one before it: skip or call
constexpr u8 kRoleReturn = 4;    // a batch's return item: rewritten as a jump
constexpr u8 kRoleLast = 8;      // the array's closing end item

// The state of one check. Each step claims the records it reaches and stops at the first failure,
// which clears ok. Steps lean on what earlier ones proved: the record sets must be filled before
// Member is asked, and items and itemCount must be set before ItemIndex is.
struct Check {
    VxSpan span;
    const u8* base;
    u32 size;
    const VxScene* h;
    // The number of vertex buffers as the caller gives it. It sizes the vertex-buffer table and
    // bounds the buffer numbers in primitives and sprites.
    u32 vertexBuffers;
    u32 indexBuffers;
    bool ok = true;
    List<Claim> claims;
    Records materials, prims, sprites, batches;
    Records stateCaches, tails;  // one of each per batch, written as it draws
    // Set once the display record has been claimed. While it is null, zones and the box tree count
    // their objects by the scene's instances instead.
    const VxSceneDisplay* display = nullptr;
    const VxDListItem* items = nullptr;
    u32 itemCount = 0;
    u32 objectCount = 0;
    // Two marks per record for the chain walks: a walk mark means the chain being followed has
    // passed here, so meeting it again is a loop, while a done mark means an earlier chain already
    // checked this record and what follows it.
    Marks objectDone, objectWalk, partDone, partWalk;

    // Only the first refusal is reported; later calls return at once. That lets a caller go on for
    // a few statements after a failure without replacing the message that names the cause. The
    // text is cut to 255 characters.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!ok) return false;
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        ok = false;
        return VX_SPAN_REFUSE(&span, "%s", text);
    }

    // Meant for a pointer already known to lie inside the block. The difference is cut to 32 bits,
    // so an outside address could yield an offset that looks valid.
    u32 Off(const void* p) const { return (u32)((const u8*)p - base); }

    // count records of size bytes at p, aligned, claimed under the tag.
    bool Take(const void* p, u64 size, u64 count, u64 align, u16 tag, bool shared, const char* what) {
        if (!ok) return false;
        // An empty table passes without a look at its pointer, so a count of 0 may come with a
        // null pointer. Nothing is claimed for it either, which leaves no zero-length ranges for
        // Sweep.
        if (count == 0 || size == 0) return true;
        if (!VxSpanHolds(&span, p, size, count, align)) return Fail("%s lies outside the image", what);
        const u32 start = Off(p);
        // The end cannot wrap in 32 bits, because the span test above has placed the whole range
        // inside a block whose size is itself a u32.
        claims.Push(Claim{start, (u32)(start + size * count), tag, (u16)(shared ? 1 : 0)});
        return true;
    }

    // A null text is allowed. The terminator is looked for within the image first, so strlen
    // cannot run past the block, and the claim includes the terminating zero.
    bool Text(const char* p, const char* what) {
        if (!ok) return false;
        if (!p) return true;
        if (!VxSpanHoldsText(&span, p)) return Fail("%s does not end inside the image", what);
        return Take(p, std::strlen(p) + 1, 1, 1, kText, true, what);
    }

    // Called before a signed count is converted to unsigned, where -1 would turn into 4294967295.
    // It returns ok rather than true, so a failure noted earlier also stops the caller.
    bool Count(s64 n, const char* what) {
        if (n < 0) return Fail("%s of %lld", what, (long long)n);
        return ok;
    }

    // A pointer that may only be null or lie inside the image.
    bool Inside(const void* p, const char* what) {
        // Tests one byte at the address and claims nothing, so it says nothing about the size or
        // contents of what is there.
        if (p && !VxSpanHolds(&span, p, 1)) return Fail("%s lies outside the image", what);
        return ok;
    }

    // A failed push goes unnoticed here and surfaces in Distinct as missing memory. The pointer
    // must already have been found inside the block.
    void Collect(Records* records, const void* p) { records->list.Push(Off(p)); }

    // Refuses a record named twice; the records can then be asked for.
    bool Distinct(Records* records, const char* what) {
        // A list that lost an entry for want of memory is not indexed, since a lookup in it could
        // deny a record that exists.
        const int indexed = records->list.ok ? records->Index() : -1;
        if (indexed < 0) return Fail("no memory to check the %s", what);
        if (indexed == 0) return Fail("one of the %s is listed twice", what);
        return ok;
    }

    // The range test has to come first: Off is meaningful for addresses in the block alone, and p
    // can be any word taken from the image.
    bool Member(const Records& records, const void* p) const {
        return VxSpanHolds(&span, p, 1) && records.Has(Off(p));
    }

    bool IsMaterial(const void* p) const { return Member(materials, p); }

    // The item index of p in the display's item array, or -1.
    s64 ItemIndex(const void* p) const {
        // Works on integers because p may point anywhere. A pointer into the middle of an item
        // gives -1 just as one outside the array does, so callers that compare the result with an
        // index refuse both without a separate test.
        if (!items || !p) return -1;
        const uintptr_t a = (uintptr_t)p, b = (uintptr_t)items;
        if (a < b || (a - b) % sizeof(VxDListItem) || (a - b) / sizeof(VxDListItem) >= itemCount) return -1;
        return (s64)((a - b) / sizeof(VxDListItem));
    }

    bool Run();
    void Textures();
    void Materials();
    void TextureWord(s32 v, u32 material, u32 offset);
    void Descriptor();
    void Display(const VxSceneDisplay* d);
    void DisplayTables(const VxSceneDisplay* d);
    void DisplayBatches(const VxSceneDisplay* d);
    void DisplayItems(const VxSceneDisplay* d, List<u8>* roles);
    void ItemData(const VxDListItem* item, u32 index);
    void Objects(const VxSceneDisplay* d);
    void GeomChain(const VxGeomObj* first);
    void PartChain(const VxGeomPart* first);
    void Instances();
    void Specials();
    void TexAnims();
    void Zones();
    void BoxTree(const VxBoxTree* t);
    void Setup();
    void Sweep();
};

// Accepts either marker for no texture, a plain index, or an index combined with exactly
// VX_TEX_SHARED. With a table of 4, the values 3 and VX_TEX_SHARED | 2 pass, while 4 is refused.
// The markers are tested first, as they are not indices.
void Check::TextureWord(s32 v, u32 material, u32 offset) {
    const s32 count = h->textures.count;
    if (v == VX_SCENE_TEX_NONE || v == VX_SCENE_TEX_NONE2) return;
    if ((v & ~VX_TEX_SHARED_INDEX) == VX_TEX_SHARED && (v & VX_TEX_SHARED_INDEX) < count) return;
    if (v >= 0 && v < count) return;
    Fail("material %u: the texture reference 0x%x at byte %u is past the table of %d", material, (u32)v, offset,
         count);
}

// The id table and the texture records are claimed as exclusive, while the table of entries may
// overlap other read-only data.
void Check::Textures() {
    const VxTexSceneTextures& t = h->textures;
    if (!Count(t.count, "a texture count")) return;
    const u32 n = (u32)t.count;
    if (!Take(t.ids, 4, n, 4, kTexIds, false, "the texture-id table") ||
        !Take(t.entries, 4, n, 4, kTexArray, true, "the texture entries"))
        return;
    // This set serves to find duplicates. Sweep would not notice two entries that name one record,
    // because their claims are identical and count as one.
    Records seen;
    for (u32 i = 0; i < n && ok; ++i) {
        const VxTexture* e = t.entries[i];
        if (!e) return void(Fail("texture entry %u is null", i));
        if (!Take(e, sizeof(VxTexture), 1, 4, kTexture, false, "a texture record")) return;
        Collect(&seen, e);
    }
    Distinct(&seen, "texture records");
}

// Fills the set that IsMaterial consults, so it must run before batches, items and draw parts are
// looked at. It needs the texture count that Textures has already found not to be negative.
void Check::Materials() {
    if (!Count(h->materialCount, "a material count")) return;
    const u32 n = (u32)h->materialCount;
    if (!Take(h->materials, 4, n, 4, kMaterialArray, true, "the material table")) return;
    for (u32 i = 0; i < n && ok; ++i) {
        const VxMaterial* m = h->materials[i];
        if (!m) return void(Fail("material %u is null", i));
        if (!Take(m, sizeof(VxMaterial), 1, 4, kMaterial, false, "a material")) return;
        Collect(&materials, m);
        // The texture references are read by byte offset within the record, after the whole
        // material has been found inside the image.
        for (u32 offset : VX_MATERIAL_TEXTURE_WORDS) {
            s32 v;
            std::memcpy(&v, (const u8*)m + offset, 4);
            TextureWord(v, i, offset);
        }
    }
    Distinct(&materials, "materials");
}

// A scene may come without a device part. The primitive and sprite sets then stay empty, and any
// item or draw part that names a primitive is refused later.
void Check::Descriptor() {
    const VxSceneGeometry* g = h->devicePart;
    if (!g) return;
    if (!Take(g, sizeof *g, 1, 4, kDescriptor, false, "the device-part descriptor")) return;
    if (vertexBuffers && !Take(g->vertexBuffers, 4, vertexBuffers, 4, kVertexBufferTable, false, "the vertex-buffer table"))
        return;
    if (indexBuffers && !Take(g->indexBuffers, 4, indexBuffers, 4, kIndexBufferTable, false, "the index-buffer table"))
        return;
    if (!Count(g->primCount, "a primitive count") || !Count(g->spriteCount, "a sprite count")) return;
    if (!Take(g->prims, 4, (u32)g->primCount, 4, kPrimArray, true, "the primitive table")) return;
    for (s32 i = 0; i < g->primCount && ok; ++i) {
        const VxGeomPrim* p = g->prims[i];
        // The record's length depends on its own vertexBufferCount, so the fixed part must be
        // inside the image before the type and the count are read. The full length is claimed
        // further down.
        if (!p || !VxSpanHolds(&span, p, sizeof *p, 1, 4)) return void(Fail("primitive %d lies outside the image", i));
        if (p->type != VX_PRIM_STRIP_A && p->type != VX_PRIM_STRIP_B)
            return void(Fail("primitive %d has the type %u, not a strip of the device buffers", i, p->type));
        // A count of 0 still occupies and uses one vertex-buffer word. The record then ends 4
        // bytes past the start of vertexBuffer; with a count of 3 it ends 12 bytes past it.
        const u32 words = p->vertexBufferCount ? p->vertexBufferCount : 1;
        if (!Take(p, offsetof(VxGeomPrim, vertexBuffer) + 4ull * words, 1, 4, kPrim, false, "a primitive")) return;
        // At this stage the word holds a buffer number and not an address, so it is compared with
        // the number of buffers.
        if (p->indexBuffer.Word() >= indexBuffers)
            return void(Fail("primitive %d names index buffer %u of %u", i, p->indexBuffer.Word(), indexBuffers));
        for (u32 b = 0; b < words; ++b)
            if (p->vertexBuffer[b].Word() >= vertexBuffers)
                return void(Fail("primitive %d names vertex buffer %u of %u", i, p->vertexBuffer[b].Word(), vertexBuffers));
        Collect(&prims, p);
    }
    if (!Distinct(&prims, "primitives")) return;
    if (!Take(g->sprites, 4, (u32)g->spriteCount, 4, kSpriteArray, true, "the sprite table")) return;
    for (s32 i = 0; i < g->spriteCount && ok; ++i) {
        const VxSpritePrim* s = g->sprites[i];
        if (!s) return void(Fail("sprite primitive %d is null", i));
        if (!Take(s, sizeof *s, 1, 4, kSprite, false, "a sprite primitive")) return;
        if (s->vertexBuffer.Word() >= vertexBuffers)
            return void(Fail("sprite primitive %d names vertex buffer %u of %u", i, s->vertexBuffer.Word(), vertexBuffers));
        Collect(&sprites, s);
    }
    Distinct(&sprites, "sprite primitives");
}

// Results of Take are dropped in several places here because a failure clears ok, which makes the
// later calls return at once, and Display tests ok before it uses any of these tables.
void Check::DisplayTables(const VxSceneDisplay* d) {
    const u32 oc = objectCount;
    if (oc && (!d->objectBounds || !d->objectFlags)) return void(Fail("the display has objects without bounds or flags"));
    Take(d->objectBounds, 32, oc, 4, kObjectTables, true, "the object bounds");
    Take(d->objectFlags, 1, oc, 1, kObjectFlags, false, "the object flags");
    if (d->fadeRanges) Take(d->fadeRanges, 8, oc, 4, kObjectTables, true, "the fade ranges");
    // One bit per object, rounded up to whole bytes: 9 objects need 2 bytes.
    if (d->zoneExempt) Take(d->zoneExempt, (oc + 7) / 8, 1, 1, kObjectTables, true, "the zone-exempt bits");
    if (!Count(d->entryCount, "an entry count")) return;
    const u32 ec = (u32)d->entryCount;
    if (ec && (!d->entries || !d->entryItemCounts || !d->switchDistances || !d->farDistances))
        return void(Fail("the display's entry tables are missing"));
    Take(d->entries, sizeof(VxDisplayEntry), ec, 4, kEntries, true, "the entries");
    Take(d->entryItemCounts, 2, ec, 2, kObjectTables, true, "the entry item counts");
    Take(d->switchDistances, 4, ec, 4, kObjectTables, true, "the switch distances");
    Take(d->farDistances, 4, ec, 4, kObjectTables, true, "the far distances");
    // A missing code array is accepted only when there are no entries. The batch bits follow the
    // same rule for batches.
    for (int k = 0; k < 2 && ok; ++k) {
        if (d->codes[k])
            Take(d->codes[k], VxSceneDisplayCodeBytes(d->entryCount), 1, 1, (u16)(kCodes + k), false, "a code array");
        else if (ec)
            Fail("the display has entries without code arrays");
    }
}

void Check::DisplayBatches(const VxSceneDisplay* d) {
    if (!Count(d->batchCount, "a batch count")) return;
    const u32 bc = (u32)d->batchCount;
    if (!Take(d->batchMaterials, 4, bc, 4, kPointerArray, true, "the batch materials") ||
        !Take(d->batches, 4, bc, 4, kPointerArray, true, "the batch table"))
        return;
    for (int k = 0; k < 2 && ok; ++k) {
        if (d->batchBits[k])
            Take(d->batchBits[k], VxSceneDisplayBatchBitBytes(d->batchCount), 1, 1, (u16)(kBatchBits + k), false, "a batch bit array");
        else if (bc)
            Fail("the display has batches without batch bits");
    }
    for (u32 i = 0; i < bc && ok; ++i) {
        const VxMaterial* m = d->batchMaterials[i];
        if (m && !IsMaterial(m)) return void(Fail("batch %u's material is not one of the scene's", i));
        const VxDisplayBatch* b = d->batches[i];
        if (!b) return void(Fail("batch %u is null", i));
        if (!Take(b, sizeof *b, 1, 4, kBatch, false, "a batch")) return;
        Collect(&batches, b);
        // The batch must point back to this display and carry its own place in the table, so a
        // batch reached by pointer leads back to the same table entry.
        if (b->owner.Get() != d || b->index != (s32)i) return void(Fail("batch %u names another owner or index", i));
        if (!b->stateCache) return void(Fail("batch %u has no draw-state record", i));
        Take(b->stateCache, VX_DRAW_STATE_RECORD_SIZE, 1, 4, kStateCache, false, "a draw-state record");
        if (!b->staticTail) return void(Fail("batch %u has no tail item", i));
        Take(b->staticTail, sizeof(VxDListItem), 1, 4, kTail, false, "a tail item");
        // The draw-state record and the tail have to be inside the image before their offsets are
        // collected and the tail's data is read below.
        if (!ok) return;
        Collect(&stateCaches, b->stateCache);
        Collect(&tails, b->staticTail);
        const VxDListItem* tail = b->staticTail;
        const s64 head = ItemIndex(b->head), ret = ItemIndex(b->returnItem);
        // The head may not be the closing item, because another item has to follow it. In an array
        // of 10 items the indices 0 to 8 pass and 9 is refused. The return item is held to the
        // same bound.
        if (head < 0 || head + 1 >= (s64)itemCount) return void(Fail("batch %u's head is not an item of the display", i));
        if (ret < 0 || ret + 1 >= (s64)itemCount) return void(Fail("batch %u's return item is not an item of the display", i));
        // A tail that leads nowhere is allowed. Otherwise its target must come after the batch's
        // return item; a target outside the array gives -1 and fails the same comparison.
        const s64 onward = ItemIndex(tail->data.Get());
        if (tail->data && onward <= ret) return void(Fail("batch %u's tail does not lead forward", i));
        for (const VxDListItem* c : {b->continuation[0].Get(), b->continuation[1].Get(), b->currentContinuation.Get()})
            if (c && c != tail && ItemIndex(c) < 0) return void(Fail("batch %u's continuation is not an item", i));
        if (b->currentMaterial && !IsMaterial(b->currentMaterial)) return void(Fail("batch %u's material is not the scene's", i));
    }
    // Each set is indexed only if the one before it was distinct. Run later uses the batch set to
    // check the materials' batch pointers; the other two are indexed just to find a record that
    // two batches share.
    if (Distinct(&batches, "batches") && Distinct(&stateCaches, "batches' draw-state records")) Distinct(&tails, "batches' tail items");
}

// Checks what an item's data points to according to its opcode. Materials, primitives and sprites
// must be known members of the scene and are not claimed again; other data is claimed here at the
// size its opcode calls for. Null data passes.
void Check::ItemData(const VxDListItem* item, u32 index) {
    const void* p = item->data.Get();
    if (!p) return;
    const u16 tag = (u16)(kItemData + item->opcode);
    switch (item->opcode) {
    case VX_OP_MTL:
        if (!IsMaterial(p)) Fail("item %u names a material that is not the scene's", index);
        return;
    case VX_OP_GEOMCALL:
    case VX_OP_DYNAMIC_GEOMETRY:
    case VX_OP_SKINNED_GEOMCALL:
        if (!Member(prims, p)) Fail("item %u names a primitive that is not the scene's", index);
        return;
    case VX_OP_FACEON:
        if (!Member(sprites, p)) Fail("item %u names a sprite primitive that is not the scene's", index);
        return;
    case VX_OP_MTXLOAD:
    case VX_OP_TRANSFORM_REF: Take(p, sizeof(VuMtx), 1, 4, kMatrix, false, "a matrix block"); return;
    case VX_OP_FACEON_TRANSFORM: Take(p, 136, 1, 4, tag, true, "face-on data"); return;
    case VX_OP_LIGHTS: Take(p, 47 * 4, 1, 4, tag, true, "a lights snapshot"); return;
    case VX_OP_CAMERA: Take(p, 37 * 4, 1, 4, tag, true, "a camera snapshot"); return;
    case VX_OP_FOG: Take(p, 20, 1, 4, tag, true, "a fog snapshot"); return;
    case VX_OP_TINT:
    case VX_OP_CULL_FLIP: Take(p, 4, 1, 4, tag, true, "item data"); return;
    case VX_OP_SKIN_PALETTE:
    case VX_OP_OFFSET_TABLE:
    case VX_OP_VERTEX_GROUPS: {
        // These blocks begin with their own element count, so the first word must be inside the
        // image before it is read to work out the full size.
        if (!VxSpanHolds(&span, p, 4, 1, 4)) return void(Fail("item %u's data lies outside the image", index));
        u32 n;
        std::memcpy(&n, p, 4);
        // The count is capped at the limit for its opcode, so a larger one extends the claim no
        // further. Below the limits, a palette of 2 takes 4 + 128 = 132 bytes, an offset table of
        // 3 takes 4 + 48 = 52, and 5 vertex groups round up to 2 vectors and take 8 + 32 = 40.
        u64 bytes;
        if (item->opcode == VX_OP_SKIN_PALETTE)
            bytes = 4 + 64ull * std::min(n, VX_SCENE_MAX_PALETTE);
        else if (item->opcode == VX_OP_OFFSET_TABLE)
            bytes = 4 + 16ull * std::min(n, VX_OFFSET_TABLE_LOADED);
        else
            bytes = 8 + 16ull * std::min(((u64)n + 3) / 4, (u64)VX_VERTEX_GROUP_VECTORS);
        Take(p, bytes, 1, 4, tag, true, "item data");
        return;
    }
    case VX_OP_VERTEX_RUN:
    case VX_OP_GEOMCALL2D: Fail("item %u has opcode %u, which a scene does not hold", index, item->opcode); return;
    default: return;  // no handler reads it
    }
}

// Works in two passes: the first gives each item its roles from the batches and entries, the
// second tests each item for the kind it has now and for those its role lets it take later. The
// indices of heads and return items are used unchecked because DisplayBatches has already found
// them valid.
void Check::DisplayItems(const VxSceneDisplay* d, List<u8>* roles) {
    for (u32 i = 0; i < itemCount; ++i) roles->Push(0);
    if (!roles->ok) return void(Fail("no memory to check the items"));
    u8* role = roles->data;
    if (itemCount) role[itemCount - 1] |= kRoleLast;
    for (u32 i = 0; i < (u32)d->batchCount; ++i) {
        const VxDisplayBatch* b = d->batches[i];
        role[ItemIndex(b->head)] |= kRoleHead;
        role[ItemIndex(b->returnItem)] |= kRoleReturn;
    }
    for (u32 e = 0; e < (u32)d->entryCount && ok; ++e) {
        const VxDisplayEntry& entry = ((const VxDisplayEntry*)d->entries.Get())[e];
        const u32 n = d->entryItemCounts[e];
        if (!Take(entry.items, 4, n, 4, kIndexList, true, "an entry's items") ||
            !Take(entry.batches, 4, entry.batchCount, 4, kIndexList, true, "an entry's batches"))
            return;
        for (u32 k = 0; k < entry.batchCount; ++k)
            if (entry.batches[k] >= (u32)d->batchCount)
                return void(Fail("entry %u names batch %u of %d", e, entry.batches[k], d->batchCount));
        for (u32 k = 0; k < n; ++k) {
            const u32 j = entry.items[k];
            // The item before j is marked too, so j must be at least 1, and j may not be the
            // closing item. With 10 items, 1 to 8 are allowed.
            if (j < 1 || (u64)j + 1 >= itemCount) return void(Fail("entry %u names item %u of %u", e, j, itemCount));
            // Neighbouring entries may mark the same item twice. The bit is the same, so this does
            // not count as a second purpose in the test below.
            role[j] |= kRoleEntry;
            role[j - 1] |= kRoleEntry;
        }
    }
    if (!ok) return;
    if (itemCount && items[itemCount - 1].kind != VX_DLIST_END) return void(Fail("the item array does not end with an end item"));
    for (u32 i = 0; i < itemCount && ok; ++i) {
        const VxDListItem& it = items[i];
        const u8 r = role[i];
        // Clearing the lowest set bit leaves something only when two or more roles are set: head
        // and return give 5 & 4 = 4 and are refused, while return alone gives 4 & 3 = 0.
        if ((r & (r - 1)) != 0) return void(Fail("item %u serves two purposes", i));
        if (it.kind != VX_DLIST_SKIP && it.kind != VX_DLIST_JUMP && it.kind != VX_DLIST_CALL && it.kind != VX_DLIST_END)
            return void(Fail("item %u has the kind %u", i, it.kind));
        // A head is tested as a jump whatever its present kind, since it can become one at run
        // time without being checked again.
        if (it.kind == VX_DLIST_JUMP || (r & kRoleHead)) {
            const s64 to = ItemIndex(it.data.Get());
            // Each jump must land at a higher index than its own, so a walk that follows jumps
            // cannot return to an earlier item. A target outside the array is -1 and fails here as
            // well.
            if (it.data && to <= (s64)i) return void(Fail("item %u's jump does not lead forward in the array", i));
        }
        // An entry's items are tested as calls even if they are not calls now, for the same reason
        // as the heads above.
        if (it.kind == VX_DLIST_SKIP || it.kind == VX_DLIST_CALL || (r & kRoleEntry)) ItemData(&it, i);
    }
}

void Check::Objects(const VxSceneDisplay* d) {
    const VxSceneObject* objects = (const VxSceneObject*)d->objects.Get();
    const f32* switches = d->switchDistances;
    // One cursor runs through the switch distances of all objects and is not reset between them.
    // With the distances 50, 20, 0, 0 the first object takes three entries and the second takes
    // one.
    u32 e = 0;
    for (u32 k = 0; k < objectCount && ok; ++k) {
        const VxSceneObject& o = objects[k];
        // The object's run of entries, far to near, ends with 0.0.
        for (;;) {
            if (e >= (u32)d->entryCount) return void(Fail("object %u's levels of detail run past the entries", k));
            if (switches[e++] == 0.0f) break;
        }
        // Counts the object's own distances including the closing 0.0, so 80, 0 gives 2 levels.
        // Each distance is found inside the image before it is read, and the 0.0 must appear
        // within the first VX_SCENE_MAX_LODS values.
        u32 lods = 0;
        if (o.switchDistances) {
            const f32* s = o.switchDistances;
            for (;; ++lods) {
                if (lods >= VX_SCENE_MAX_LODS) return void(Fail("object %u has more than %u levels of detail", k, VX_SCENE_MAX_LODS));
                if (!VxSpanHolds(&span, s + lods, 4, 1, 4)) return void(Fail("object %u's distances lie outside the image", k));
                if (s[lods] == 0.0f) break;
            }
            ++lods;
            Take(s, 4, lods, 4, kObjectTables, true, "an object's distances");
            if (!o.lods) return void(Fail("object %u has distances without levels of detail", k));
        }
        if (!Take(o.lods, sizeof(VxSceneLod), lods, 4, kLods, true, "an object's levels of detail")) return;
        for (u32 l = 0; l < lods && ok; ++l) {
            const VxSceneLod& lod = o.lods[l];
            if (!Take(lod.materials, 4, lod.count, 4, kIndexList, true, "a level's materials") ||
                !Take(lod.items, 4, lod.count, 4, kIndexList, true, "a level's items"))
                return;
            for (u32 i = 0; i < lod.count; ++i)
                if (lod.materials[i] >= (u32)h->materialCount || lod.items[i] >= itemCount)
                    return void(Fail("object %u's level %u names material %u and item %u", k, l, lod.materials[i], lod.items[i]));
        }
        Text(o.name, "an object's name");
        if (o.index < 0 || (u32)o.index >= objectCount) return void(Fail("object %u has the index %d", k, o.index));
        // The word is either 0, the marker for no matrix, or an address, and only an address is
        // claimed. The matrix is exclusive, so it may not overlap other data, though two objects
        // that name the same one make a single claim.
        if (o.animated != 0 && o.animated != VX_OBJECT_NO_MATRIX)
            Take((const void*)(uintptr_t)o.animated, sizeof(VuMtx), 1, 4, kMatrix, false, "an object's animated matrix");
    }
}

// Checks the display in the order its parts depend on each other: counts and main arrays, then
// batches, then items, whose roles come from the batches, then the objects, which name items by
// index.
void Check::Display(const VxSceneDisplay* d) {
    if (!Take(d, sizeof *d, 1, 4, kDisplay, false, "the display")) return;
    display = d;
    if (d->scene && d->scene.Get() != h) return void(Fail("the display belongs to another scene"));
    Text(d->name, "the display's name");
    if (!Count(d->itemCount, "an item count") || !Count(d->objectCount, "an object count")) return;
    // ItemIndex reads these members, so they are set before the batches are checked. Nothing reads
    // through them until the Take calls below have succeeded.
    items = d->items;
    itemCount = (u32)d->itemCount;
    objectCount = (u32)d->objectCount;
    Take(items, sizeof(VxDListItem), itemCount, 4, kItems, false, "the item array");
    Take(d->objects, sizeof(VxSceneObject), objectCount, 4, kObjects, false, "the object table");
    if (!ok) return;
    DisplayTables(d);
    if (!ok) return;
    DisplayBatches(d);
    if (!ok || !Count(d->sceneCount, "a display-scene count")) return;
    if (!Take(d->scenes, sizeof(VxDisplayScene), (u32)d->sceneCount, 4, kDisplayScenes, false, "the display scenes"))
        return;
    for (s32 i = 0; i < d->sceneCount; ++i) {
        const VxDisplayScene& s = d->scenes[i];
        if (s.owner.Get() != d) return void(Fail("display scene %d names another owner", i));
        // A display scene may have no list. If it has one, it must start exactly on an item of
        // this display.
        if (s.list && ItemIndex(s.list) < 0) return void(Fail("display scene %d's list is not an item of the display", i));
        if ((u32)s.firstBatch + s.batchCount > (u32)d->batchCount)
            return void(Fail("display scene %d's batches run past the %d", i, d->batchCount));
    }
    if (const VxDisplayScrollNode* n = d->scroll) {
        if (!Take(n, sizeof *n, 1, 4, kScroll, false, "the scroll node")) return;
        if (n->display.Get() != d || !Count(n->count, "a scrolling batch count")) return void(Fail("the scroll node is not the display's"));
        if (!Take(n->batches, 4, (u32)n->count, 4, kIndexList, true, "the scrolling batches")) return;
        for (s32 k = 0; k < n->count; ++k)
            if (n->batches[k] >= (u32)d->batchCount) return void(Fail("a scrolling batch %u of %d", n->batches[k], d->batchCount));
    }
    if (d->perDisplay) Take(d->perDisplay, 4, 1, 4, kPerDisplay, false, "the per-display word");
    if (d->renderState) Take(d->renderState, 408, 1, 4, kRenderState, false, "the display's render state");
    if (!ok) return;
    // Holds one byte per item for the duration of the item check; its destructor releases it when
    // the function returns.
    List<u8> roles;
    DisplayItems(d, &roles);
    if (ok) Objects(d);
}

// Walks a chain once, refusing a loop; records checked by an earlier walk
// end it.
void Check::PartChain(const VxGeomPart* first) {
    const VxGeomPart* p = first;
    while (p && ok) {
        if (!VxSpanHolds(&span, p, 8, 1, 4)) return void(Fail("a draw part lies outside the image"));
        const u32 o = Off(p);
        // The rest of this chain was checked through another geometry object, so the walk can
        // stop. Chains that share a tail do not have it checked again.
        if (partDone.Get(o)) break;
        if (partWalk.Get(o)) return void(Fail("a geometry object's draw parts loop"));
        partWalk.Set(o, true);
        // Claims just the 8 bytes in front of the embedded primitive. Descriptor has already
        // claimed the primitive itself, and a longer claim here would overlap that one and be
        // refused.
        Take(p, 8, 1, 4, kGeomPart, false, "a draw part");
        if (p->material && !IsMaterial(p->material)) return void(Fail("a draw part's material is not the scene's"));
        // The primitive sits inside the part and is not pointed to, so its address is what must be
        // in the scene's set.
        if (!Member(prims, &p->prim)) return void(Fail("a draw part's primitive is not one of the scene's"));
        p = p->next;
    }
    // A second walk over the same parts turns the walk marks into done marks. It waits until the
    // whole chain has passed, because an early done mark would make a loop look like a chain that
    // was already checked.
    for (p = first; p && !partDone.Get(Off(p)); p = p->next) {
        partWalk.Set(Off(p), false);
        partDone.Set(Off(p), true);
    }
}

// Follows the levels of detail the way PartChain follows parts, and checks each level's parts on
// the way. After a failure the marks are left as they are, since no later walk will use them.
void Check::GeomChain(const VxGeomObj* first) {
    const VxGeomObj* g = first;
    while (g && ok) {
        if (!VxSpanHolds(&span, g, sizeof *g, 1, 4)) return void(Fail("a geometry object lies outside the image"));
        const u32 o = Off(g);
        if (objectDone.Get(o)) break;
        if (objectWalk.Get(o)) return void(Fail("a geometry object's levels of detail loop"));
        objectWalk.Set(o, true);
        Take(g, sizeof *g, 1, 4, kGeomObject, false, "a geometry object");
        PartChain(g->parts);
        g = g->nextLod;
    }
    if (!ok) return;
    for (g = first; g && !objectDone.Get(Off(g)); g = g->nextLod) {
        objectWalk.Set(Off(g), false);
        objectDone.Set(Off(g), true);
    }
}

void Check::Instances() {
    if (!Count(h->instanceCount, "an instance count")) return;
    const u32 n = (u32)h->instanceCount;
    if (!Take(h->instances, sizeof(VxSceneInstance), n, 4, kInstances, false, "the instances")) return;
    for (u32 i = 0; i < n && ok; ++i) {
        const VxSceneInstance& in = h->instances[i];
        if (in.geometry < 0 || !h->geometry) return void(Fail("instance %u names geometry object %d", i, in.geometry));
        // No count for this table is consulted, so each slot an instance uses is claimed by
        // itself: geometry object 5 takes the 4 bytes at 20. Slots are shared because several
        // instances may use the same geometry.
        const VxPtr32<VxGeomObj>* slot = h->geometry.Get() + in.geometry;
        if (!Take(slot, 4, 1, 4, kGeomSlot, true, "a geometry-object slot")) return;
        if (!*slot) return void(Fail("instance %u's geometry object is null", i));
        GeomChain(*slot);
        if (in.animated) Take(in.animated, sizeof(VuMtx), 1, 4, kMatrix, false, "an instance's animated matrix");
    }
}

void Check::Specials() {
    if (!Count(h->specialCount, "a special count") || !Count(h->splineCount, "a spline count")) return;
    if (!Take(h->specials, sizeof(VxSpecial), (u32)h->specialCount, 4, kSpecials, false, "the specials")) return;
    for (s32 i = 0; i < h->specialCount && ok; ++i) {
        const VxSpecial& s = h->specials[i];
        if (s.instance) {
            // The pointer must name the start of an instance within the table. One into the middle
            // of an instance leaves a remainder and is refused.
            const uintptr_t a = (uintptr_t)s.instance.Get(), b = (uintptr_t)h->instances.Get();
            if (a < b || (a - b) % sizeof(VxSceneInstance) || (a - b) / sizeof(VxSceneInstance) >= (u32)h->instanceCount)
                return void(Fail("special %d's instance is not one of the scene's", i));
        }
        Text(s.name, "a special's name");
    }
    if (!Take(h->splines, sizeof(VxSpline), (u32)h->splineCount, 4, kSplines, false, "the splines")) return;
    for (s32 i = 0; i < h->splineCount && ok; ++i) {
        const VxSpline& s = h->splines[i];
        if (!Count(s.pointCount, "a spline's point count")) return;
        Text(s.name, "a spline's name");
        Take(s.points, sizeof(VxVec), (u32)s.pointCount, 4, kPoints, true, "a spline's points");
    }
}

void Check::TexAnims() {
    if (!Count(h->texAnimCount, "a texture-animation count")) return;
    const u32 n = (u32)h->texAnimCount;
    if (!Take(h->texAnims, sizeof(VxTexAnimEntry), n, 4, kTexAnims, false, "the texture animations")) return;
    // The length of the texture index table follows from the animations that use it: it must reach
    // the furthest end of any run. Runs of 3 from 0 and 2 from 3 need 5 indices, or 10 bytes.
    u64 length = 0;
    for (u32 i = 0; i < n && ok; ++i) {
        const VxTexAnimEntry& a = h->texAnims[i];
        const s32 first = (s32)a.firstTexture.Word();
        if (first < 0 || a.frameCount < 0) return void(Fail("texture animation %u starts at %d with %d frames", i, first, a.frameCount));
        length = std::max(length, (u64)first + (u64)a.frameCount);
        if (a.material.Word() >= (u32)h->materialCount)
            return void(Fail("texture animation %u names material %u of %d", i, a.material.Word(), h->materialCount));
        Text(a.scriptName, "a texture animation's script name");
    }
    if (!Take(h->textureIndices, 2, length, 2, kTexIndices, false, "the texture index table")) return;
    // Each index up to that length is tested, including those in gaps that no animation covers.
    for (u64 i = 0; i < length; ++i)
        if (h->textureIndices[i] >= (u32)h->textures.count)
            return void(Fail("the texture index table names texture %u of %d", h->textureIndices[i], h->textures.count));
}

void Check::Zones() {
    if (!Count(h->zoneCount, "a zone count")) return;
    const u32 n = (u32)h->zoneCount;
    // Zone lists name objects of the display when there is one, and instances of the scene
    // otherwise. The sphere and box tables are sized by the same number.
    const u32 objects = display ? objectCount : (u32)h->instanceCount;
    if (!Take(h->zones, sizeof(VxZone), n, 4, kZones, false, "the zones")) return;
    for (u32 z = 0; z < n && ok; ++z) {
        const VxZone& zone = h->zones[z];
        if (!Count(zone.objectCount, "a zone's object count")) return;
        if (!Take(zone.objects, 2, (u32)zone.objectCount, 2, kZoneList, true, "a zone's objects") ||
            !Take(zone.planes, sizeof(VxPlane), zone.planeCount, 4, kPlanes, true, "a zone's planes") ||
            !Take(zone.portals, 2, zone.portalCount, 2, kZoneList, true, "a zone's portals"))
            return;
        for (s32 k = 0; k < zone.objectCount; ++k)
            if (zone.objects[k] < 0 || (u32)zone.objects[k] >= objects)
                return void(Fail("zone %u lists object %d of %u", z, zone.objects[k], objects));
        for (u32 k = 0; k < zone.portalCount && ok; ++k) {
            const s16 p = zone.portals[k];
            if (p < 0 || !h->portals) return void(Fail("zone %u lists portal %d", z, p));
            // Portals are reached by index without a table length, so each one used is claimed by
            // itself. A portal listed by both zones it joins produces the same claim twice, which
            // Sweep counts as one.
            const VxPortal* portal = h->portals.Get() + p;
            if (!Take(portal, sizeof *portal, 1, 4, kPortal, false, "a portal")) return;
            if (!Count(portal->vertexCount, "a portal's vertex count")) return;
            Take(portal->vertices, sizeof(VxVec), (u32)portal->vertexCount, 4, kPoints, true, "a portal's vertices");
            if (portal->zoneA >= n || portal->zoneB >= n)
                return void(Fail("portal %d joins zones %u and %u of %u", p, portal->zoneA, portal->zoneB, n));
        }
    }
    if (h->zoneSpheres) Take(h->zoneSpheres, 16, objects, 4, kZoneBounds, true, "the zone spheres");
    if (h->zoneBoxes) Take(h->zoneBoxes, 32, objects, 4, kZoneBounds, true, "the zone boxes");
}

// Follows the tree from each root with an explicit stack. A node may be reached once across all
// roots, so the walk ends after at most 65536 nodes even if the links would form a circle.
void Check::BoxTree(const VxBoxTree* t) {
    if (!Take(t, sizeof *t, 1, 4, kBoxTree, true, "the box tree") || !Count(t->rootCount, "a root count")) return;
    const u32 roots = (u32)t->rootCount;
    if (!Take(t->roots, 2, roots, 2, kBoxTree, true, "the tree's roots") ||
        !Take(t->rootFar, 4, roots, 4, kBoxTree, true, "the roots' far distances"))
        return;
    const u32 objects = display ? objectCount : (u32)h->instanceCount;
    u8* visited = (u8*)VX_MEM_ALLOC(kTreeNodes / 8);
    u16* stack = (u16*)VX_MEM_ALLOC(VX_BOXTREE_STACK * 2);
    if (!visited || !stack) {
        Fail("no memory to check the box tree");
    } else {
        // The cull's own walk with every node crossing the view: the most
        // it can ever hold pending.
        for (u32 r = roots; r-- > 0 && ok;) {
            u32 depth = 0;
            const u16 root = t->roots[r];
            if (visited[root / 8] & (1u << (root % 8))) Fail("the tree reaches node %u twice", root);
            visited[root / 8] |= (u8)(1u << (root % 8));
            stack[depth++] = root;
            while (depth && ok) {
                const u16 index = stack[--depth];
                // Nodes are 12 bytes apart, six 16-bit values each. No node count is consulted, so
                // each node is claimed as it is reached. At keeps a missing node table null, so
                // index 3 of no table does not turn into address 36.
                const u16* node = (const u16*)At(t->nodes.Get(), 12ull * index);
                if (!node || !Take(node, VX_BOXTREE_NODE_SIZE, 1, 2, kBoxTree, true, "a tree node")) {
                    Fail("tree node %u lies outside the image", index);
                    break;
                }
                const u16 box = node[0], all = node[1], children = node[2], child = node[3], own = node[4], at = node[5];
                if (own > all) Fail("tree node %u owns %u of its %u objects", index, own, all);
                // The cull takes a node's place in the object list even
                // when it lists nothing: a place needs the list.
                if (!t->nodeBoxes || ((all || at) && !t->objectList) || (own && !t->objectBoxes))
                    Fail("tree node %u's tables are missing", index);
                Take(At(t->nodeBoxes.Get(), 32ull * box), VX_BOXTREE_BOX_SIZE, 1, 4, kBoxTree, true, "a node's box");
                Take(At(t->objectList.Get(), 2ull * at), 2, all, 2, kBoxTree, true, "a node's objects");
                // The first own objects of a node have a box each, stored at the same position as
                // in the object list. Own may not exceed all, which was tested above.
                Take(At(t->objectBoxes.Get(), 32ull * at), VX_BOXTREE_BOX_SIZE, own, 4, kBoxTree, true,
                     "a node's object boxes");
                for (u32 k = 0; k < all && ok; ++k)
                    if (t->objectList[at + k] >= objects)
                        Fail("the tree names object %u of %u", t->objectList[at + k], objects);
                for (u32 c = 0; c < children && ok; ++c) {
                    // Added in 32 bits so that a run past the last index shows: child 65535 with
                    // two children reaches 65536 and is refused, where 16 bits would wrap to node
                    // 0.
                    const u32 next = (u32)child + c;
                    if (next >= kTreeNodes) {
                        Fail("tree node %u's children pass the node indices", index);
                        break;
                    }
                    if (visited[next / 8] & (1u << (next % 8))) Fail("the tree reaches node %u twice", next);
                    // Marked when pushed and not when popped, so a node still waiting on the stack
                    // also counts as reached.
                    visited[next / 8] |= (u8)(1u << (next % 8));
                    if (depth >= VX_BOXTREE_STACK) Fail("the tree's walk holds more than %u pending nodes", VX_BOXTREE_STACK);
                    if (ok) stack[depth++] = (u16)next;
                }
            }
        }
    }
    // Both buffers are plain allocations without an owner, so failures after them leave the loops
    // and come through here; a return in between would leak them.
    if (visited) VX_MEM_FREE(visited);
    if (stack) VX_MEM_FREE(stack);
}

// These pointers are tested for their place in the image and no more. The box tree is the one part
// of the setup whose contents are walked.
void Check::Setup() {
    const VxSceneRenderSetup& s = h->setup;
    Inside(s.attached, "the attached scene");
    Inside(s.grid, "the visibility grid");
    Inside(s.portalData, "the portal data");
    Inside(s.zoneVisible, "the zone-visible bits");
    Inside(s.codes, "the code buffer");
    Inside(s.visibilitySet, "the visibility set");
    if (ok && s.boxTree) BoxTree(s.boxTree);
}

// Runs after all the walks, since an overlap can be found only when each record has been claimed.
// It passes once over the sorted claims and keeps the furthest ends seen so far.
void Check::Sweep() {
    if (!claims.ok) return void(Fail("no memory to check the records"));
    // In the order of start, end and tag: by start first, then the few
    // claims that share a start among themselves.
    Claim* const all = claims.data;
    const u32 n = claims.count;
    // Claims that already arrived in order need no sort and no second buffer.
    if (!std::is_sorted(all, all + n)) {
        SortByStart(all, n);
        for (u32 i = 0; i < n;) {
            // Finds the run of claims with the same start. Each such run is then sorted by end and
            // tag, which brings repeated claims of one record together.
            u32 j = i + 1;
            while (j < n && all[j].start == all[i].start) ++j;
            if (j - i > 1) std::sort(all + i, all + j);
            i = j;
        }
    }
    // The furthest end among exclusive records, and among all records. Comparing with the maximum
    // and not with the previous claim also catches a short record lying within a long one that
    // began several claims earlier.
    u32 exclusiveEnd = 0, anyEnd = 0;
    const Claim* previous = nullptr;
    for (u32 i = 0; i < claims.count && ok; ++i) {
        const Claim& c = claims.data[i];
        if (previous && c.start == previous->start && c.end == previous->end && c.tag == previous->tag) continue;
        // No claim may begin inside an exclusive record, and an exclusive one may not begin inside
        // any record. After shared ranges 16 to 24 and 20 to 30, an exclusive record at 28 is
        // refused, and one at 30 passes.
        if (c.start < exclusiveEnd || (!c.shared && c.start < anyEnd))
            return void(Fail("two records overlap at byte %u of the block", c.start));
        if (!c.shared) exclusiveEnd = std::max(exclusiveEnd, c.end);
        anyEnd = std::max(anyEnd, c.end);
        previous = &c;
    }
}

// The order matters: texture counts before materials, and materials and primitives before the
// display and the geometry that name them. Display also supplies the object count that zones and
// the box tree use.
bool Check::Run() {
    if (!objectDone.Make(size) || !objectWalk.Make(size) || !partDone.Make(size) || !partWalk.Make(size))
        return Fail("no memory to check the image");
    if (!Take(h, sizeof *h, 1, 4, kHeader, false, "the header")) return false;
    Textures();
    if (ok) Materials();
    if (ok) Descriptor();
    if (ok && h->display) Display(h->display);
    // A material's batch can be checked only after Display has collected the batches. In a scene
    // without a display that set is empty, so a material must then have no batch.
    for (u32 i = 0; i < (u32)h->materialCount && ok; ++i) {
        const VxMaterial* m = h->materials[i];
        if (m->batch && !Member(batches, m->batch)) Fail("material %u's batch is not one of the display's", i);
        if (m->next && !IsMaterial(m->next)) Fail("material %u's link is not one of the scene's materials", i);
    }
    if (ok) Instances();
    if (ok) Specials();
    if (ok) TexAnims();
    if (ok) Zones();
    if (ok) Setup();
    if (ok) Sweep();
    return ok;
}

}  // namespace

// Returns 1 if the image holds and 0 if it was refused. The buffer counts come from the caller,
// and the numbers stored in the image are measured against them.
int VxSceneCheckBlock(const u8* block, u32 size, const VxScene* header, u32 vertexBuffers, u32 indexBuffers) {
    Check c;
    // Made before the null test below, because Fail reports through the span even when there is no
    // image.
    c.span = VxSpanMake(block, size, "scene image");
    c.base = block;
    c.size = size;
    c.h = header;
    c.vertexBuffers = vertexBuffers;
    c.indexBuffers = indexBuffers;
    if (!block || !header) {
        c.Fail("no image");
        return 0;
    }
    return c.Run() ? 1 : 0;
}
