// The scene-file writer.
//
// Records are laid out in the image as the loader uses them in place, each
// aligned from the image's start (which the loader puts on 32 bytes, so the
// records land aligned in memory). Every pointer field is written as the
// offset of its target from the field itself and listed in the fix-up
// table at the end of the block; null fields stay 0 and are not listed.
#include "vx2api/vx3d/vxscenewriter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxtexanm.h"

namespace scenewriter {
namespace {

// Turns a scene description into one byte string: a length-prefixed device part, then an image of
// records that refer to each other by offset. WriteScene reserves space in an Image for one group
// of records after another, fills them in and notes every pointer as a slot and target pair.
// Finish turns those pairs into stored offsets at the very end, so nothing may be written into the
// image after it. Texture numbers from the description pass through SlotsOf and SlotReference,
// because a cube map takes several slots.
constexpr u32 kSkip = VX_SCENE_IMAGE_SKIP;
constexpr f32 kFarDistance = 10000.0f;
constexpr u32 kLeafTreeLimit = 64;  // objects a tree gives a node of their own

// The growing image. Positions are offsets from its start and not addresses, because each Take may
// move the bytes; a pointer into b is good only until the next Take. Offset 0 stands for null,
// which works because no record is placed there.
struct Image {
    Bytes b = Bytes(kSkip, 0);
    std::vector<std::pair<u32, u32>> slots;  // image offsets: slot, target

    // Rounds the end up to align, which must be a power of two, and adds size zero bytes. With 70
    // bytes used and an align of 16, the result is 80. A size of 0 still returns an offset, one
    // that the next record may also get, so callers pass 0 to Ptr for an empty array.
    u32 Take(size_t size, u32 align = 16) {
        const u32 at = (u32)((b.size() + align - 1) & ~(size_t)(align - 1));
        b.resize(at + size, 0);
        return at;
    }
    // Copies the whole object, so v must have exactly the type and size stored in the image. The
    // space must already have been taken.
    template <class T>
    void Put(u32 at, const T& v) {
        std::memcpy(&b[at], &v, sizeof v);
    }
    // Only notes the pair; the slot's bytes are written in Finish. That lets a record be Put after
    // its pointers were noted without wiping them. A target of 0 is dropped, which leaves the
    // field null.
    void Ptr(u32 slot, u32 target) {
        if (target) slots.emplace_back(slot, target);
    }
    // Stores the string with its closing zero, unaligned; the next Take restores the alignment its
    // record needs. An empty string takes no space and gives a null pointer.
    u32 Text(const std::string& s) {
        if (s.empty()) return 0;
        const u32 at = Take(s.size() + 1, 1);
        std::memcpy(&b[at], s.c_str(), s.size() + 1);
        return at;
    }
    // The fix-up table and the block's first word.
    void Finish(u32 header) {
        // Noted before the table is sized, so that the header's own slot is counted and listed
        // too.
        Ptr(kSkip + 4, header);
        const u32 table = Take(4 + 4 * slots.size(), 4);
        Put(table, (u32)slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            const u32 entry = table + 4 + 4 * (u32)i;
            // Entries are relative to themselves and come out negative, as the table lies behind
            // the slots it lists: a slot at 100 listed by an entry at 500 is stored as -400. If
            // that slot's target is at 260, the slot itself gets 160.
            Put(entry, (s32)(slots[i].first - entry));
            Put(slots[i].first, (s32)(slots[i].second - slots[i].first));
        }
        // The table's place is stored relative to this word, which is also where WriteScene reads
        // it for the layout.
        Put(kSkip, (s32)(table - kSkip));
    }
};

void PutU16(Bytes* b, u32 v) {
    b->push_back((u8)v);
    b->push_back((u8)(v >> 8));
}

void PutU32(Bytes* b, u32 v) {
    for (int i = 0; i < 4; ++i) b->push_back((u8)(v >> (8 * i)));
}

// Reads a header word of a DDS file, where the height is at byte 12 and the width at byte 16. Data
// too short to hold the word gives 0.
u32 DdsWord(const Bytes& dds, u32 at) {
    u32 v = 0;
    if (dds.size() >= at + 4) std::memcpy(&v, dds.data() + at, 4);
    return v;
}

VxVec Mid(const VxVec& a, const VxVec& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; }
// Half the box's size on each axis: from 2 to 10 gives 4, around a Mid of 6. The Length of this
// vector is the radius of the sphere around the box, so half extents of 3, 4 and 0 give 5.
VxVec Half(const VxVec& a, const VxVec& b) { return {(b.x - a.x) * 0.5f, (b.y - a.y) * 0.5f, (b.z - a.z) * 0.5f}; }
f32 Length(const VxVec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Centre and half extents, each followed by a word (a radius or a pad).
void PutBox(Image* im, u32 at, const VxVec& lo, const VxVec& hi, bool radius) {
    const VxVec c = Mid(lo, hi), e = Half(lo, hi);
    const f32 v[8] = {c.x, c.y, c.z, radius ? Length(e) : 0.0f, e.x, e.y, e.z, 0.0f};
    im->Put(at, v);
}

// The slot each description texture starts at (a cube map takes six).
std::vector<u32> SlotsOf(const Scene& s, u32* total) {
    std::vector<u32> slot;
    u32 n = 0;
    for (const Texture& t : s.textures) {
        slot.push_back(n);
        n += t.cube ? VX_SCENE_CUBE_FACES : 1;
    }
    *total = n;
    return slot;
}

// Maps a texture number of the description to its first slot and keeps the shared bit. Negative
// references pass through as they are, and so does a number past the described textures. With
// slots 0, 1 and 7, reference 2 becomes 7.
s32 SlotReference(const std::vector<u32>& slot, s32 ref) {
    if (ref < 0) return ref;
    const bool shared = (ref & VX_TEX_SHARED) != 0;
    const u32 i = (u32)(ref & VX_TEX_SHARED_INDEX);
    const s32 at = i < slot.size() ? (s32)slot[i] : (s32)i;
    return shared ? (s32)(VX_TEX_SHARED | at) : at;
}

// Builds the part that precedes the image: the textures, the vertex buffers, the index buffers and
// the filler. The counts are written as 16-bit words and must fit them.
Bytes DevicePart(const Scene& s, u32 slots) {
    Bytes p;
    // This is the number of slots and not of the records that follow: a cube map counts once per
    // face here but has a single header and a single DDS file below.
    PutU16(&p, slots);
    for (const Texture& t : s.textures) {
        const s32 width = (s32)DdsWord(t.dds, 16), height = (s32)DdsWord(t.dds, 12);
        VxSceneTextureSlot h{};
        // A negative width marks a cube map. A width of 0 becomes 1 first, since -0 would lose the
        // mark.
        h.width = t.cube ? -(width ? width : 1) : width;
        h.height = height;
        h.size = (u32)t.dds.size();
        const u8* raw = (const u8*)&h;
        p.insert(p.end(), raw, raw + sizeof h);
        p.insert(p.end(), t.dds.begin(), t.dds.end());
    }
    // Both lists have the same form, vertex buffers first: a 16-bit count, then for each buffer a
    // 32-bit size and its bytes. An empty list still writes its count of 0.
    for (const std::vector<Bytes>* list : {&s.vertexBuffers, &s.indexBuffers}) {
        PutU16(&p, (u32)list->size());
        for (const Bytes& b : *list) {
            PutU32(&p, (u32)b.size());
            p.insert(p.end(), b.begin(), b.end());
        }
    }
    p.insert(p.end(), s.devicePartFiller, 0);
    // Its length word, then the part (copied whole into a buffer of that size).
    Bytes out(4 + p.size());
    // The length covers the filler but not the length word itself, so the returned bytes are 4
    // more than it says.
    const u32 length = (u32)p.size();
    std::memcpy(out.data(), &length, 4);
    if (!p.empty()) std::memcpy(out.data() + 4, p.data(), p.size());
    return out;
}

}  // namespace

// Reserves and fills the records group by group, then closes the image and puts the device part in
// front. Materials must come before the objects and the display, which point at them through
// materialAt, and the instances before the specials. The header is filled in a local copy on the
// way and stored last.
Bytes WriteScene(const Scene& s, Layout* layout) {
    Image im;
    const u32 n = (u32)s.objects.size();
    const u32 nm = (u32)s.materials.size();
    u32 slotCount = 0;
    const std::vector<u32> slotOf = SlotsOf(s, &slotCount);
    // This has to be the first Take, because Finish writes these two words at fixed places
    // straight after the skipped bytes.
    im.Take(8, 4);  // the table word and the header slot
    const u32 hdr = im.Take(sizeof(VxScene), 16);
    VxScene header{};
    header.textures.count = (s32)slotCount;
    header.materialCount = (s32)nm;
    header.instanceCount = (s32)n;
    header.specialCount = (s32)s.specials.size();
    header.splineCount = (s32)s.splines.size();
    header.texAnimCount = (s32)s.texAnims.size();
    header.setup.instanceCount = (s32)n;
    // Gives the image offset of a header member, for use as a slot in Ptr.
    auto field = [&](size_t offset) { return hdr + (u32)offset; };
    if (!s.physics.bytes.empty()) {
        const u32 at = im.Take(s.physics.bytes.size(), 16);
        std::memcpy(&im.b[at], s.physics.bytes.data(), s.physics.bytes.size());
        // The pairs are relative to the start of the physics bytes, so both ends are moved by the
        // place the block got.
        for (const auto& p : s.physics.slots) im.Ptr(at + p.first, at + p.second);
        im.Ptr(field(offsetof(VxScene, physics)), at);
    }

    // Textures: the id table, the entries and their records, one per slot.
    const u32 ids = im.Take(4 * slotCount, 4);
    const u32 entries = im.Take(4 * slotCount, 4);
    im.Ptr(field(offsetof(VxScene, textures.ids)), slotCount ? ids : 0);
    im.Ptr(field(offsetof(VxScene, textures.entries)), slotCount ? entries : 0);
    // Here t counts textures while slot runs on over the faces, in the same order SlotsOf numbered
    // them. The two must agree, or material and animation references would pick the wrong entry.
    for (u32 t = 0, slot = 0; t < s.textures.size(); ++t) {
        const Texture& d = s.textures[t];
        for (u32 face = 0; face < (d.cube ? VX_SCENE_CUBE_FACES : 1); ++face, ++slot) {
            VxTexture r{};
            // Only the first face carries the size, the key and the reference count.
            if (face == 0) {
                r.width = DdsWord(d.dds, 16);
                r.height = DdsWord(d.dds, 12);
                std::memcpy(r.key, d.key, VX_TEX_KEY_SIZE);
                r.refs = d.refs;
            } else {
                r.refs = VX_TEX_BORROWED;  // the faces after a cube map's first name nothing
            }
            const u32 at = im.Take(sizeof r, 4);
            im.Put(at, r);
            im.Ptr(entries + 4 * slot, at);
        }
    }

    // Geometry: the buffer tables, the objects with their one part each.
    const u32 descriptor = im.Take(sizeof(VxSceneGeometry), 4);
    VxSceneGeometry g{};
    g.vertexBufferCount = (u16)s.vertexBuffers.size();
    g.indexBufferCount = (u16)s.indexBuffers.size();
    g.primCount = (s32)n;
    im.Put(descriptor, g);
    // The two buffer tables are only reserved here, one zero word for each buffer, and an empty
    // list gets neither table nor pointer.
    im.Ptr(descriptor + offsetof(VxSceneGeometry, vertexBuffers), s.vertexBuffers.empty() ? 0 : im.Take(4 * s.vertexBuffers.size(), 4));
    im.Ptr(descriptor + offsetof(VxSceneGeometry, indexBuffers), s.indexBuffers.empty() ? 0 : im.Take(4 * s.indexBuffers.size(), 4));
    im.Ptr(field(offsetof(VxScene, devicePart)), descriptor);

    // Materials, each with a batch of the display.
    const u32 materialTable = im.Take(4 * nm, 4);
    std::vector<u32> materialAt(nm);
    im.Ptr(field(offsetof(VxScene, materials)), nm ? materialTable : 0);
    for (u32 i = 0; i < nm; ++i) {
        const Material& d = s.materials[i];
        // The record is built in a local buffer and copied once its place is taken, so no pointer
        // into the image has to outlive a Take.
        alignas(16) u8 buffer[VX_MATERIAL_SIZE + 16];
        u8* c = buffer;
        VxMaterial* m = VxMaterialCreateInArena(&c);
        // Replaces the class bits and keeps the other flags that creation set. Only the low 8 bits
        // of klass are used.
        m->flags = (m->flags & ~VX_MTL_CLASS_MASK) | ((u32)(d.klass & 255) << VX_MTL_CLASS_SHIFT);
        // A description value of 0 means to keep the render flags from creation; it can't be used
        // to clear them.
        if (d.renderFlags) m->renderFlags = d.renderFlags;
        std::memcpy(m->diffuse, d.diffuse, sizeof m->diffuse);
        m->flags2 |= VX_MTL2_SCENE_LOADED;
        for (const auto& w : d.attributeWords) VxMaterialSetAttrWord(&m->attributes, w.first, w.second);
        const s32 ref = SlotReference(slotOf, d.texture);
        // Every texture word is set to none first and the first one then gets the real reference.
        // The other order would wipe it.
        for (u32 offset : VX_MATERIAL_TEXTURE_WORDS) std::memcpy((u8*)m + offset, &VX_SCENE_TEX_NONE, 4);
        std::memcpy((u8*)m + VX_MATERIAL_TEXTURE_WORDS[0], &ref, 4);
        // The attributes hold a second copy of the reference. It is written after the attribute
        // words, so it wins over a layer texture set through them. Both copies are slot numbers
        // and not pointers, so neither goes into the fix-up table.
        std::memcpy((u8*)m + offsetof(VxMaterial, attributes) + offsetof(VxMaterialAttributes, layerTexture), &ref, 4);
        const u32 at = im.Take(sizeof(VxMaterial), 16);
        std::memcpy(&im.b[at], m, sizeof(VxMaterial));
        materialAt[i] = at;
        im.Ptr(materialTable + 4 * i, at);
    }

    const u32 geometry = im.Take(4 * n, 4);
    const u32 prims = im.Take(4 * n, 4);
    // One unbroken array in object order, so the instance of object o is found by its number
    // alone; the specials rely on this.
    const u32 instances = im.Take(sizeof(VxSceneInstance) * n, 16);
    std::vector<u32> primAt(n);
    im.Ptr(field(offsetof(VxScene, geometry)), n ? geometry : 0);
    im.Ptr(field(offsetof(VxScene, instances)), n ? instances : 0);
    im.Ptr(descriptor + offsetof(VxSceneGeometry, prims), n ? prims : 0);
    for (u32 o = 0; o < n; ++o) {
        const Object& d = s.objects[o];
        VxGeomObj obj{};
        obj.boxMin = d.boxMin;
        obj.boxMax = d.boxMax;
        obj.sphereCentre = Mid(d.boxMin, d.boxMax);
        obj.sphereRadius = Length(Half(d.boxMin, d.boxMax));
        const u32 objAt = im.Take(sizeof obj, 16);
        im.Put(objAt, obj);
        // The part is two words followed by the primitive. Its second word points at the material,
        // and the geometry's primitive table and the display both point at the primitive itself, 8
        // bytes in.
        const u32 part = im.Take(8 + sizeof(VxGeomPrim), 16);
        VxGeomPrim p{};
        p.type = VX_PRIM_STRIP_A;
        // The triangle count is split over two 16-bit fields: 70000 is stored as 4464 low and 1
        // high, since 65536 + 4464 = 70000.
        p.primCountLow = (u16)d.primitive.triangles;
        p.primCountHigh = (u16)(d.primitive.triangles >> 16);
        p.stride = d.primitive.stride;
        std::memset(p.joints, VX_JOINT_NONE, sizeof p.joints);
        p.baseVertex = d.primitive.baseVertex;
        p.vertexCount = d.primitive.vertexCount;
        p.startIndex = d.primitive.startIndex;
        p.indexBuffer.SetWord(d.primitive.indexBuffer);
        p.vertexBufferCount = 1;
        p.vertexBuffer[0].SetWord(d.primitive.vertexBuffer);
        im.Put(part + 8, p);
        // An object whose material number is out of range keeps a null material pointer. It also
        // gets no draw items in the display below.
        if (d.material < nm) im.Ptr(part + 4, materialAt[d.material]);
        im.Ptr(objAt + offsetof(VxGeomObj, parts), part);
        primAt[o] = part + 8;
        im.Ptr(geometry + 4 * o, objAt);
        im.Ptr(prims + 4 * o, part + 8);
        VxSceneInstance in{};
        in.matrix = d.matrix;
        // The index is a signed 16-bit value, so object numbers have to stay at or below 32767.
        in.geometry = (s16)o;
        in.flags = VX_INSTANCE_VISIBLE;
        im.Put(instances + sizeof in * o, in);
    }

    // Specials and splines.
    const u32 specials = im.Take(sizeof(VxSpecial) * s.specials.size(), 16);
    im.Ptr(field(offsetof(VxScene, specials)), s.specials.empty() ? 0 : specials);
    for (size_t i = 0; i < s.specials.size(); ++i) {
        const Special& d = s.specials[i];
        const u32 at = specials + (u32)(sizeof(VxSpecial) * i);
        VxSpecial r{};
        r.matrix = d.matrix;
        r.flags = d.flags;
        im.Put(at, r);
        // A negative or too large object number leaves the special without an instance, and the
        // rest of its record is still written.
        if (d.object >= 0 && (u32)d.object < n)
            im.Ptr(at + offsetof(VxSpecial, instance), instances + (u32)sizeof(VxSceneInstance) * (u32)d.object);
        im.Ptr(at + offsetof(VxSpecial, name), im.Text(d.name));
    }
    const u32 splines = im.Take(sizeof(VxSpline) * s.splines.size(), 4);
    im.Ptr(field(offsetof(VxScene, splines)), s.splines.empty() ? 0 : splines);
    for (size_t i = 0; i < s.splines.size(); ++i) {
        const Spline& d = s.splines[i];
        const u32 at = splines + (u32)(sizeof(VxSpline) * i);
        VxSpline r{};
        r.pointCount = (s16)d.points.size();
        im.Put(at, r);
        // The points and the name are taken after the whole spline array, so the records
        // themselves stay consecutive.
        const u32 points = im.Take(sizeof(VxVec) * d.points.size(), 4);
        for (size_t k = 0; k < d.points.size(); ++k) im.Put(points + (u32)(sizeof(VxVec) * k), d.points[k]);
        im.Ptr(at + offsetof(VxSpline, points), d.points.empty() ? 0 : points);
        im.Ptr(at + offsetof(VxSpline, name), im.Text(d.name));
    }

    // Texture animations and their index table.
    const u32 anims = im.Take(sizeof(VxTexAnimEntry) * s.texAnims.size(), 16);
    u32 frames = 0;
    for (const TexAnim& a : s.texAnims) frames += (u32)a.textures.size();
    // All animations share one table of 16-bit slot numbers, and each entry records where its own
    // run starts. Two animations of 3 and 2 frames start at 0 and 3 in a table of 10 bytes.
    const u32 table = im.Take(2 * frames, 4);
    im.Ptr(field(offsetof(VxScene, texAnims)), s.texAnims.empty() ? 0 : anims);
    im.Ptr(field(offsetof(VxScene, textureIndices)), frames ? table : 0);
    for (size_t i = 0, first = 0; i < s.texAnims.size(); ++i) {
        const TexAnim& d = s.texAnims[i];
        const u32 at = anims + (u32)(sizeof(VxTexAnimEntry) * i);
        VxTexAnimEntry r{};
        // Must be read before the loop below, which moves first on past this animation's frames.
        r.firstTexture.SetWord((u32)first);
        r.frameCount = (s16)d.textures.size();
        r.material.SetWord(d.material);
        im.Put(at, r);
        im.Ptr(at + offsetof(VxTexAnimEntry, scriptName), im.Text(d.script));
        for (u16 t : d.textures) {
            const u16 slot = (u16)SlotReference(slotOf, t);
            im.Put(table + 2 * (u32)first++, slot);
        }
    }

    // The display.
    u32 display = 0;
    // Per object, the number of its geometry item. It stays 0 for an object without a valid
    // material, so users have to check the material before relying on it.
    std::vector<u32> itemOfObject(n);
    if (s.display) {
        // Items: per batch a head, its material, the pairs of its objects
        // and a return item; one end item closes the array.
        u32 count = 0;
        // With objects 0 and 2 on material 0 and object 1 on material 1, batch 0 has its head at
        // 0, its material at 1, pairs at 2 and 4 and its return at 6. Batch 1 has its head at 7,
        // its material at 8, a pair at 9 and its return at 11. The end item is 12, and the items
        // of objects 0, 1 and 2 are 3, 10 and 5.
        std::vector<u32> headAt(nm), returnAt(nm);
        for (u32 b = 0; b < nm; ++b) {
            headAt[b] = count;
            count += 2;
            for (u32 o = 0; o < n; ++o)
                if (s.objects[o].material == b) {
                    itemOfObject[o] = count + 1;
                    count += 2;
                }
            returnAt[b] = count++;
        }
        const u32 itemCount = count + 1;
        display = im.Take(sizeof(VxSceneDisplay), 16);
        const u32 items = im.Take(sizeof(VxDListItem) * itemCount, 16);
        const u32 matrices = im.Take(sizeof(VuMtx) * n, 16);
        auto item = [&](u32 i) { return items + (u32)sizeof(VxDListItem) * i; };
        // Writes one item and notes its data pointer; a target of 0 leaves that pointer null.
        auto setItem = [&](u32 i, u8 opcode, u8 kind, u32 target) {
            VxDListItem it{};
            it.opcode = opcode;
            it.kind = kind;
            im.Put(item(i), it);
            im.Ptr(item(i) + offsetof(VxDListItem, data), target);
        };
        const u32 batchTable = im.Take(4 * nm, 4), materialPtrs = im.Take(4 * nm, 4);
        const u32 batches = im.Take(sizeof(VxDisplayBatch) * nm, 16);
        const u32 states = im.Take(VX_DRAW_STATE_RECORD_SIZE * nm, 16);
        const u32 tails = im.Take(sizeof(VxDListItem) * nm, 16);
        for (u32 b = 0; b < nm; ++b) {
            // The head and the return item both point just past the batch. That is the next
            // batch's head, or the end item for the last batch, so the target exists for every
            // batch.
            setItem(headAt[b], VX_OP_DUMMY, VX_DLIST_SKIP, item(returnAt[b] + 1));
            setItem(headAt[b] + 1, VX_OP_MTL, VX_DLIST_CALL, materialAt[b]);
            setItem(returnAt[b], VX_OP_NEXT, VX_DLIST_JUMP, item(returnAt[b] + 1));
            const u32 at = batches + (u32)sizeof(VxDisplayBatch) * b;
            VxDisplayBatch r{};
            r.index = (s32)b;
            r.currentTexture = -1;
            im.Put(at, r);
            // The tail is an item outside the main array, one for each batch. The static and the
            // current tail both start out pointing at it, and its own data pointer stays null.
            const u32 tail = tails + (u32)sizeof(VxDListItem) * b;
            VxDListItem t{};
            t.opcode = VX_OP_NEXT;
            t.kind = VX_DLIST_JUMP;
            im.Put(tail, t);
            im.Ptr(at + offsetof(VxDisplayBatch, owner), display);
            im.Ptr(at + offsetof(VxDisplayBatch, stateCache), states + VX_DRAW_STATE_RECORD_SIZE * b);
            im.Ptr(at + offsetof(VxDisplayBatch, head), item(headAt[b]));
            im.Ptr(at + offsetof(VxDisplayBatch, staticTail), tail);
            im.Ptr(at + offsetof(VxDisplayBatch, currentTail), tail);
            im.Ptr(at + offsetof(VxDisplayBatch, returnItem), item(returnAt[b]));
            im.Ptr(batchTable + 4 * b, at);
            im.Ptr(materialPtrs + 4 * b, materialAt[b]);
            // Links back from the material record written earlier. Finish fills the field in, so
            // the record needs no second Put.
            im.Ptr(materialAt[b] + offsetof(VxMaterial, batch), at);
        }
        setItem(itemCount - 1, VX_OP_TERMINATE, VX_DLIST_END, 0);
        for (u32 o = 0; o < n; ++o) {
            VuMtx t;
            VxMtxTranspose(&t, &s.objects[o].matrix);
            // Set after the transpose, which would otherwise overwrite it.
            t.m[15] = 1.0f;  // the draw's opacity
            im.Put(matrices + (u32)sizeof(VuMtx) * o, t);
            // Such an object keeps its matrix, so that matrices stay indexed by object, but it has
            // no items. Its item number is 0, and the subtraction below would wrap round.
            if (s.objects[o].material >= nm) continue;
            // Both items of the pair get the same kind, so an object's transform and geometry are
            // called or skipped together. The targets are filled in either way.
            const u8 kind = s.objects[o].listed ? VX_DLIST_CALL : VX_DLIST_SKIP;
            setItem(itemOfObject[o] - 1, VX_OP_TRANSFORM_REF, kind, matrices + (u32)sizeof(VuMtx) * o);
            setItem(itemOfObject[o], VX_OP_GEOMCALL, kind, primAt[o]);
        }

        // One level of detail an object, one entry each.
        const u32 entries = im.Take(sizeof(VxDisplayEntry) * n, 4), itemCounts = im.Take(2 * n, 4);
        const u32 switches = im.Take(4 * n, 4), fars = im.Take(4 * n, 4);
        // Two words for each object, used as two arrays of one element: the entry's batches
        // pointer goes to the first and its items pointer to the second. In the example above,
        // object 1 holds batch 1 and item 10.
        const u32 lists = im.Take(8 * n, 4);  // per object its batch index and item index
        const u32 lods = im.Take(sizeof(VxSceneLod) * n, 4), lodLists = im.Take(8 * n, 4);
        for (u32 o = 0; o < n; ++o) {
            // Without a valid material the batch is written as 0, and the counts of 0 below say
            // that the pair isn't used.
            const u32 b = s.objects[o].material < nm ? s.objects[o].material : 0;
            const u32 e = entries + (u32)sizeof(VxDisplayEntry) * o;
            im.Put(e, (u32)(s.objects[o].material < nm ? 1 : 0));
            im.Put(lists + 8 * o, b);
            im.Put(lists + 8 * o + 4, itemOfObject[o]);
            im.Ptr(e + offsetof(VxDisplayEntry, batches), lists + 8 * o);
            im.Ptr(e + offsetof(VxDisplayEntry, items), lists + 8 * o + 4);
            im.Put(itemCounts + 2 * o, (u16)(s.objects[o].material < nm ? 1 : 0));
            im.Put(switches + 4 * o, 0.0f);
            im.Put(fars + 4 * o, kFarDistance);
            const u32 l = lods + (u32)sizeof(VxSceneLod) * o;
            im.Put(l, (u32)(s.objects[o].material < nm ? 1 : 0));
            im.Put(lodLists + 8 * o, b);
            im.Put(lodLists + 8 * o + 4, itemOfObject[o]);
            im.Ptr(l + offsetof(VxSceneLod, materials), lodLists + 8 * o);
            im.Ptr(l + offsetof(VxSceneLod, items), lodLists + 8 * o + 4);
        }
        const u32 codeBytes = VxSceneDisplayCodeBytes((s32)n), bitBytes = VxSceneDisplayBatchBitBytes((s32)nm);
        // The codes and the batch bits each get two zeroed buffers of equal size, which the
        // display's paired pointers refer to separately.
        const u32 codes0 = im.Take(codeBytes), codes1 = im.Take(codeBytes);
        const u32 bits0 = im.Take(bitBytes), bits1 = im.Take(bitBytes);
        const u32 scene = im.Take(sizeof(VxDisplayScene), 4);
        VxDisplayScene ds{};
        ds.key = s.displayKey;
        ds.batchCount = (u16)nm;
        im.Put(scene, ds);
        im.Ptr(scene + offsetof(VxDisplayScene, list), item(0));
        im.Ptr(scene + offsetof(VxDisplayScene, owner), display);
        const u32 objects = im.Take(sizeof(VxSceneObject) * n, 16);
        // Takes at least one byte, even with no objects; the pointer to it is still null in that
        // case.
        const u32 bounds = im.Take(32 * n, 16), flags = im.Take(n ? n : 1, 4);
        for (u32 o = 0; o < n; ++o) {
            const Object& d = s.objects[o];
            const u32 at = objects + (u32)sizeof(VxSceneObject) * o;
            VxSceneObject r{};
            r.base = d.matrix;
            r.world = d.matrix;
            r.boxMin = d.boxMin;
            r.boxMax = d.boxMax;
            r.sphereCentre = Mid(d.boxMin, d.boxMax);
            r.sphereRadius = Length(Half(d.boxMin, d.boxMax));
            r.flags = d.hidden ? 0 : VX_OBJECT_VISIBLE | VX_OBJECT_ENABLED;
            r.index = (s32)o;
            im.Put(at, r);
            im.Ptr(at + offsetof(VxSceneObject, lods), lods + (u32)sizeof(VxSceneLod) * o);
            im.Ptr(at + offsetof(VxSceneObject, switchDistances), switches + 4 * o);
            im.Ptr(at + offsetof(VxSceneObject, name), im.Text(d.name));
            PutBox(&im, bounds + 32 * o, d.boxMin, d.boxMax, true);
            // A visible, fading object without extra flags gets 0x41, and a hidden one that
            // doesn't fade gets just its extra flags.
            im.b[flags + o] = (u8)((d.hidden ? 0 : 1) | d.extraFlags | (d.fade ? 0x40 : 0));  // clipping enabled
            // The sway values go straight into the stored record, so they have to follow its Put,
            // which writes the whole record and would clear them.
            im.Put(at + offsetof(VxSceneObject, swayAmplitude), d.swayAmplitude);
            im.Put(at + offsetof(VxSceneObject, swaySpeed), d.swaySpeed);
        }
        u32 fadeRanges = 0;
        // First used as a flag that some object fades, then as the offset of the table. With no
        // fading object it stays 0 and the pointer is null. If one object fades, all of them get a
        // range, since the table is indexed by object number.
        for (const Object& d : s.objects) fadeRanges |= d.fade;
        if (fadeRanges) {
            fadeRanges = im.Take(8 * n, 4);
            for (u32 o = 0; o < n; ++o) {
                const f32 r[2] = {s.objects[o].fadeStart, s.objects[o].fadeEnd};
                im.Put(fadeRanges + 8 * o, r);
            }
        }
        const u32 perDisplay = im.Take(4, 4), renderState = im.Take(408, 16);
        VxSceneDisplay r{};
        r.itemCount = (s32)itemCount;
        r.entryCount = (s32)n;
        r.batchCount = (s32)nm;
        r.sceneCount = 1;
        r.objectCount = (s32)n;
        r.flags = (1u << 14) | s.displayFlags;  // bounds as centre and half extents
        im.Put(display, r);
        const u32 name = im.Text("scene display");
        // Pairs of field and target, where 0 means null. The entries with + 4 are the second
        // pointers of codes and batchBits.
        const std::pair<size_t, u32> pointers[] = {
            {offsetof(VxSceneDisplay, name), name},
            {offsetof(VxSceneDisplay, items), item(0)},
            {offsetof(VxSceneDisplay, entries), n ? entries : 0},
            {offsetof(VxSceneDisplay, entryItemCounts), n ? itemCounts : 0},
            {offsetof(VxSceneDisplay, switchDistances), n ? switches : 0},
            {offsetof(VxSceneDisplay, farDistances), n ? fars : 0},
            {offsetof(VxSceneDisplay, codes), codes0},
            {offsetof(VxSceneDisplay, codes) + 4, codes1},
            {offsetof(VxSceneDisplay, objectBounds), n ? bounds : 0},
            {offsetof(VxSceneDisplay, objectFlags), n ? flags : 0},
            {offsetof(VxSceneDisplay, batchMaterials), nm ? materialPtrs : 0},
            {offsetof(VxSceneDisplay, batches), nm ? batchTable : 0},
            {offsetof(VxSceneDisplay, batchBits), bits0},
            {offsetof(VxSceneDisplay, batchBits) + 4, bits1},
            {offsetof(VxSceneDisplay, scenes), scene},
            {offsetof(VxSceneDisplay, objects), n ? objects : 0},
            {offsetof(VxSceneDisplay, scene), hdr},
            {offsetof(VxSceneDisplay, perDisplay), perDisplay},
            {offsetof(VxSceneDisplay, renderState), renderState},
            {offsetof(VxSceneDisplay, fadeRanges), fadeRanges},
        };
        for (const auto& p : pointers) im.Ptr(display + (u32)p.first, p.second);
        im.Ptr(field(offsetof(VxScene, display)), display);
    }

    // Zones and portals as described, or one zone with every object; the
    // zones' object bounds either way.
    if (!s.zones.empty()) {
        const u32 zones = im.Take(sizeof(VxZone) * s.zones.size(), 4);
        // Room for one portal is taken even when there are none, because the render setup's portal
        // pointer is always set in this branch. The header's own portal pointer is null in that
        // case.
        const u32 portals = im.Take(sizeof(VxPortal) * (s.portals.empty() ? 1 : s.portals.size()), 4);
        for (size_t i = 0; i < s.zones.size(); ++i) {
            const Zone& d = s.zones[i];
            const u32 at = zones + (u32)(sizeof(VxZone) * i);
            VxZone z{};
            z.objectCount = (s16)d.objects.size();
            // Plane and portal counts are stored in 8 bits, so a zone can state at most 255 of
            // each.
            z.planeCount = (u8)d.planes.size();
            z.portalCount = (u8)d.portals.size();
            z.flags = d.flags;
            z.level = d.level;
            im.Put(at, z);
            const u32 planes = im.Take(sizeof(VxPlane) * d.planes.size(), 4);
            for (size_t k = 0; k < d.planes.size(); ++k) im.Put(planes + (u32)(16 * k), d.planes[k]);
            const u32 objects = im.Take(2 * d.objects.size(), 4), plist = im.Take(2 * d.portals.size(), 4);
            for (size_t k = 0; k < d.objects.size(); ++k) im.Put(objects + (u32)(2 * k), d.objects[k]);
            for (size_t k = 0; k < d.portals.size(); ++k) im.Put(plist + (u32)(2 * k), d.portals[k]);
            im.Ptr(at + offsetof(VxZone, planes), d.planes.empty() ? 0 : planes);
            im.Ptr(at + offsetof(VxZone, objects), d.objects.empty() ? 0 : objects);
            im.Ptr(at + offsetof(VxZone, portals), d.portals.empty() ? 0 : plist);
        }
        for (size_t i = 0; i < s.portals.size(); ++i) {
            const Portal& d = s.portals[i];
            const u32 at = portals + (u32)(sizeof(VxPortal) * i);
            VxPortal p{};
            p.plane = d.plane;
            p.vertexCount = (s16)d.vertices.size();
            p.zoneA = d.zoneA;
            p.zoneB = d.zoneB;
            p.flags = d.flags;
            im.Put(at, p);
            const u32 v = im.Take(sizeof(VxVec) * d.vertices.size(), 4);
            for (size_t k = 0; k < d.vertices.size(); ++k) im.Put(v + (u32)(12 * k), d.vertices[k]);
            im.Ptr(at + offsetof(VxPortal, vertices), d.vertices.empty() ? 0 : v);
        }
        // These go into the local header, which reaches the image only at the end; zoneCount also
        // switches on the object bounds below.
        header.zoneCount = (s32)s.zones.size();
        header.portalDepth = s.portalDepth;
        header.zoneWalk = s.zoneWalk;
        im.Ptr(field(offsetof(VxScene, zones)), zones);
        im.Ptr(field(offsetof(VxScene, portals)), s.portals.empty() ? 0 : portals);
        im.Ptr(field(offsetof(VxScene, setup) + offsetof(VxSceneRenderSetup, portalData)), portals);
    }
    // Described zones take precedence, and this single zone is written only when there are none.
    // It has no planes and no portals.
    if (s.zone && s.zones.empty()) {
        const u32 zone = im.Take(sizeof(VxZone), 4);
        const u32 list = im.Take(2 * n, 4);
        for (u32 o = 0; o < n; ++o) im.Put(list + 2 * o, (s16)o);
        VxZone z{};
        z.objectCount = (s16)n;
        im.Put(zone, z);
        im.Ptr(zone + offsetof(VxZone, objects), n ? list : 0);
        header.zoneCount = 1;
        im.Ptr(field(offsetof(VxScene, zones)), zone);
    }
    if (header.zoneCount) {
        // Indexed by object number and not by zone, so an object listed in several zones has its
        // bounds stored once.
        const u32 spheres = im.Take(16 * n, 16), boxes = im.Take(32 * n, 16);
        for (u32 o = 0; o < n; ++o) {
            const Object& d = s.objects[o];
            const VxVec c = Mid(d.boxMin, d.boxMax);
            const f32 sphere[4] = {c.x, c.y, c.z, Length(Half(d.boxMin, d.boxMax))};
            im.Put(spheres + 16 * o, sphere);
            PutBox(&im, boxes + 32 * o, d.boxMin, d.boxMax, false);
        }
        im.Ptr(field(offsetof(VxScene, zoneSpheres)), n ? spheres : 0);
        im.Ptr(field(offsetof(VxScene, zoneBoxes)), n ? boxes : 0);
    }

    // The visibility grid.
    if (s.grid) {
        const Grid& d = s.gridData;
        // The record is 24 bytes of ranges and scales, then 16 bytes of words, then the cell
        // table's pointer at 40. The last 4 bytes stay 0.
        const u32 at = im.Take(48, 4), cells = im.Take(4 * (d.cells.empty() ? 1 : d.cells.size()), 4);
        const f32 ranges[6] = {d.xMin, d.xMax, d.zMin, d.zMax, d.xScale, d.zScale};
        im.Put(at, ranges);
        const s32 words[4] = {d.columns, d.mode, d.cellBytes, (s32)d.cells.size()};
        im.Put(at + 24, words);
        for (size_t i = 0; i < d.cells.size(); ++i) {
            // An empty cell keeps a null pointer in the table, so the other cells still match
            // their index.
            if (d.cells[i].empty()) continue;
            const u32 c = im.Take(d.cells[i].size(), 1);
            std::memcpy(&im.b[c], d.cells[i].data(), d.cells[i].size());
            im.Ptr(cells + 4 * (u32)i, c);
        }
        im.Ptr(at + 40, d.cells.empty() ? 0 : cells);
        im.Ptr(field(offsetof(VxScene, setup) + offsetof(VxSceneRenderSetup, grid)), at);
    }

    // The box tree. Its nodes: without a leaf size, a root over every
    // object with a leaf an object when there are few, else owning them
    // itself; with one, each node's run of objects halved, in the order the
    // description gives them, until a leaf holds at most the leaf size, so
    // every subtree's objects are one run of consecutive object numbers
    // (describe neighbours next to each other for a tight tree). Children
    // are consecutive nodes; the object list is the objects in order.
    if (s.boxTree) {
        struct Node {
            // In order: the node's own number, the objects below it, its child count, its first
            // child, the objects it owns itself, and its first object. All are 16 bits wide, which
            // limits both object and node numbers.
            u16 v[6];
            VxVec lo{0, 0, 0}, hi{0, 0, 0};
        };
        auto bounds = [&](Node* node, u32 first, u32 count) {
            for (u32 k = first; k < first + count; ++k) {
                const Object& d = s.objects[k];
                // Starts from the first object's box, as the zeros a node is created with would
                // otherwise stretch the box to the origin. With no objects the box stays zero.
                if (k == first) node->lo = d.boxMin, node->hi = d.boxMax;
                node->lo = {std::min(node->lo.x, d.boxMin.x), std::min(node->lo.y, d.boxMin.y), std::min(node->lo.z, d.boxMin.z)};
                node->hi = {std::max(node->hi.x, d.boxMax.x), std::max(node->hi.y, d.boxMax.y), std::max(node->hi.z, d.boxMax.z)};
            }
        };
        std::vector<Node> nodes(1);
        if (s.treeLeafSize > 0 && n > 0) {
            struct Job {
                u32 node, first, count;
            };
            // A stack of runs still to be split. Ten objects with a leaf size of 3 split into 5
            // and 5, and each of those into 2 and 3, which makes 7 nodes in all. A run that is
            // split has at least two objects, so neither half is empty and the loop ends.
            std::vector<Job> jobs{{0, 0, n}};
            while (!jobs.empty()) {
                const Job j = jobs.back();
                jobs.pop_back();
                bounds(&nodes[j.node], j.first, j.count);
                const bool leaf = j.count <= s.treeLeafSize;
                const u16 v[6] = {(u16)j.node, (u16)j.count, (u16)(leaf ? 0 : 2), 0, (u16)(leaf ? j.count : 0), (u16)j.first};
                std::memcpy(nodes[j.node].v, v, sizeof v);
                if (leaf) continue;
                const u32 child = (u32)nodes.size(), half = j.count / 2;
                // The child number is taken before the nodes grow, so the two new ones are child
                // and child + 1. Nodes are reached by index because the resize may move them.
                nodes[j.node].v[3] = (u16)child;
                nodes.resize(nodes.size() + 2);
                jobs.push_back({child, j.first, half});
                jobs.push_back({child + 1, j.first + half, j.count - half});
            }
        } else {
            // Three objects give a root of 0, 3, 3, 1, 0, 0, and the leaf of object 2 is 3, 1, 0,
            // 0, 1, 2. Beyond the limit, or with no objects, the root stands alone and has no
            // children.
            const bool leaves = n <= kLeafTreeLimit && n > 0;
            const u16 root[6] = {0, (u16)n, (u16)(leaves ? n : 0), 1, (u16)(leaves ? 0 : n), 0};
            std::memcpy(nodes[0].v, root, sizeof root);
            bounds(&nodes[0], 0, n);
            for (u32 o = 0; leaves && o < n; ++o) {
                Node leaf;
                const u16 v[6] = {(u16)(o + 1), 1, 0, 0, 1, (u16)o};
                std::memcpy(leaf.v, v, sizeof v);
                bounds(&leaf, o, 1);
                // Leaves are added in object order behind the root, which makes the leaf of object
                // o node o + 1, as its first word says.
                nodes.push_back(leaf);
            }
        }
        const u32 tree = im.Take(sizeof(VxBoxTree), 4);
        // The list maps each position to the same object number, so a node's first object and
        // count can be read as a run in it.
        const u32 objectList = im.Take(2 * (n ? n : 1), 4), objectBoxes = im.Take(32 * n, 16);
        const u32 nodeTable = im.Take(12 * nodes.size(), 4), nodeBoxes = im.Take(32 * nodes.size(), 16);
        const u32 roots = im.Take(4, 4), rootFar = im.Take(4, 4);
        for (u32 o = 0; o < n; ++o) {
            im.Put(objectList + 2 * o, (u16)o);
            PutBox(&im, objectBoxes + 32 * o, s.objects[o].boxMin, s.objects[o].boxMax, false);
        }
        for (size_t k = 0; k < nodes.size(); ++k) {
            im.Put(nodeTable + 12 * (u32)k, nodes[k].v);
            PutBox(&im, nodeBoxes + 32 * (u32)k, nodes[k].lo, nodes[k].hi, false);
        }
        // The only root is node 0.
        im.Put(roots, (u16)0);
        im.Put(rootFar, 0.0f);
        VxBoxTree t{};
        t.rootCount = 1;
        im.Put(tree, t);
        const std::pair<size_t, u32> pointers[] = {
            {offsetof(VxBoxTree, objectList), objectList}, {offsetof(VxBoxTree, objectBoxes), n ? objectBoxes : 0},
            {offsetof(VxBoxTree, nodes), nodeTable},        {offsetof(VxBoxTree, nodeBoxes), nodeBoxes},
            {offsetof(VxBoxTree, roots), roots},            {offsetof(VxBoxTree, rootFar), rootFar},
        };
        for (const auto& p : pointers) im.Ptr(tree + (u32)p.first, p.second);
        im.Ptr(field(offsetof(VxScene, setup) + offsetof(VxSceneRenderSetup, boxTree)), tree);
    }

    // Stored now because the zone fields were set along the way. It must come before Finish, since
    // this copy has zeros in its pointer fields and would wipe the offsets.
    im.Put(hdr, header);
    im.Finish(hdr);

    const Bytes part = DevicePart(s, slotCount);
    if (layout) {
        layout->devicePartSize = (u32)part.size();
        // The image follows the device part directly, and the block begins after the skipped
        // bytes.
        layout->imageOffset = (u32)part.size();
        layout->blockOffset = (u32)part.size() + kSkip;
        u32 table;
        std::memcpy(&table, &im.b[kSkip], 4);
        layout->fixupTable = table;
        // The remaining offsets count from the block and not from the image, hence the subtraction
        // of kSkip. A value of 0 for the materials or the display means there are none.
        layout->header = hdr - kSkip;
        // This is the first material record and not the table of pointers to the materials.
        layout->materials = nm ? materialAt[0] - kSkip : 0;
        layout->display = display ? display - kSkip : 0;
    }
    Bytes out = part;
    out.insert(out.end(), im.b.begin(), im.b.end());
    return out;
}

Bytes WriteScene(const Scene& scene) { return WriteScene(scene, nullptr); }

}  // namespace scenewriter
