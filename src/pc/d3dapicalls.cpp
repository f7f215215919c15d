// The scratch stack, the list-guard hooks and the stick dead zone.
//
// The scratch stack is a last-in-first-out allocator for the temporary
// arrays of one frame (effects, lightning bolts, animation sampling). A push
// aligns the top to 4 bytes, hands out the block and writes one 32-bit word
// behind it holding where the top was; a pop reads that word back. The word
// keeps an offset into the area, not an address, so it fits 32 bits on any
// build. A push that would pass the area's end is refused; a pop with
// nothing pushed is ignored. Main thread only.
//
// The list-guard hooks are what the list manager calls when a thread other
// than a list's owner changes it; on this platform they only count.
#include "pc/d3dapicalls.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"

namespace {

alignas(16) u8 g_scratch[VX_SCRATCH_SIZE];
u32 g_scratchTop;  // offset of the top
int g_listDepth;
int g_nestDepth;

}  // namespace

void* VxScratchPush(u32 size) {
    u32 block = (g_scratchTop + 3) & ~3u;
    u64 word = ((u64)block + size + 3) & ~3ull;
    if (word + 4 > VX_SCRATCH_SIZE) {
        VX_WARNING("scratch stack full: %u bytes asked, %u used", size, g_scratchTop);
        return nullptr;
    }
    std::memcpy(g_scratch + word, &g_scratchTop, 4);
    g_scratchTop = (u32)word + 4;
    return g_scratch + block;
}

void VxScratchPop() {
    if (g_scratchTop < 4) {
        VX_WARNING("scratch stack pop with nothing pushed");
        return;
    }
    u32 previous;
    std::memcpy(&previous, g_scratch + g_scratchTop - 4, 4);
    g_scratchTop = previous < g_scratchTop ? previous : 0;
}

u32 VxScratchUsed() { return g_scratchTop; }

int VxPcListLockEnter() {
    ++g_listDepth;
    return 0;
}

int VxPcListLockLeave() {
    --g_listDepth;
    return 1;
}

int VxPcListLockDepth() { return g_listDepth; }
void VxPcNestEnter() { ++g_nestDepth; }
void VxPcNestLeave() { --g_nestDepth; }
int VxPcNestDepth() { return g_nestDepth; }

int VxPcStickDeadZone(int value, int deadZone) {
    int v = value - 128;
    if (deadZone >= 127) return 0;  // no range left outside the zone
    if (v > deadZone) return (v - deadZone) * 127 / (127 - deadZone);
    if (v < -deadZone) return (v + deadZone) * 127 / (127 - deadZone);
    return 0;
}
