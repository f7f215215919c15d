/*
 * Lays a physics description out as one flat buffer: a header, the body, geom and placement arrays
 * on 16-byte boundaries, then the packed body names. Pointer words stay zero in the bytes and are
 * reported as (slot, target) offsets to be resolved once the block has an address.
 */
#include "gameapi/rigosdk/engine/rigoscenewrite.h"

#include <cstddef>
#include <cstring>

namespace {

// Returns an offset, not a pointer, because a later call may reallocate the buffer. The mask needs
// a power-of-two align: at size 20 with align 16 the result is 32, and the padding is zeroed.
u32 Take(std::vector<u8>* b, size_t size, size_t align) {
    const size_t at = (b->size() + align - 1) & ~(align - 1);
    b->resize(at + size, 0);
    return (u32)at;
}

}  // namespace

RigoPhysicsBytes RigoPhysicsBlockWrite(const RigoPhysicsDesc& d) {
    RigoPhysicsBytes out;
    std::vector<u8>& b = out.bytes;
    const u32 block = Take(&b, sizeof(RigoPhysicsBlock), 16);
    RigoPhysicsBlock head{};
    head.version = d.version;
    head.bodyCount = (s32)d.bodies.size();
    head.geomCount = (s32)d.geoms.size();
    const u32 bodies = Take(&b, sizeof(RigoBodyRecord) * d.bodies.size(), 16);
    const u32 geoms = Take(&b, sizeof(RigoGeomRecord) * d.geoms.size(), 16);
    const u32 places = Take(&b, sizeof(VuMtx) * d.placements.size(), 16);
    // An empty array takes no bytes, so its offset may equal the next array's; without a slot its
    // pointer word simply stays zero.
    if (!d.bodies.empty()) out.slots.emplace_back(block + offsetof(RigoPhysicsBlock, bodies), bodies);
    if (!d.geoms.empty()) out.slots.emplace_back(block + offsetof(RigoPhysicsBlock, geoms), geoms);
    if (!d.placements.empty()) out.slots.emplace_back(block + offsetof(RigoPhysicsBlock, placements), places);
    std::memcpy(&b[block], &head, sizeof head);
    for (size_t i = 0; i < d.bodies.size(); ++i) {
        const RigoPhysicsBody& s = d.bodies[i];
        RigoBodyRecord r{};
        r.mass = s.mass;
        r.flags = s.flags;
        r.special = s.special;
        r.placement = s.placement;
        const u32 at = bodies + (u32)(sizeof(RigoBodyRecord) * i);
        if (!s.name.empty()) {
            const u32 text = Take(&b, s.name.size() + 1, 1);
            std::memcpy(&b[text], s.name.c_str(), s.name.size() + 1);
            out.slots.emplace_back(at + offsetof(RigoBodyRecord, name), text);
        }
        // The address is taken only now, since taking room for the name may have moved the buffer.
        std::memcpy(&b[at], &r, sizeof r);
    }
    for (size_t i = 0; i < d.geoms.size(); ++i) std::memcpy(&b[geoms + sizeof(RigoGeomRecord) * i], &d.geoms[i], sizeof(RigoGeomRecord));
    for (size_t i = 0; i < d.placements.size(); ++i) std::memcpy(&b[places + sizeof(VuMtx) * i], &d.placements[i], sizeof(VuMtx));
    return out;
}
