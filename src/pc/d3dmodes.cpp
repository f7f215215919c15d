// The display modes the player may choose: the list built from the adapter
// (X8R8G8B8, at least 640 x 480, or 800 x 600 when a bloom or shadow method
// needs the bigger targets; sorted by width, height and refresh rate; at most
// VX_PC_MAX_MODES), the closest mode to a request, and the options page's
// steps through resolutions and refresh rates. Main thread only.
#include "pc/d3dcore.h"
#include "pc/d3dcore_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/vxinput.h"
#include "platform/d3dx/d3dx.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

using namespace d3dcore;

void VxPcBuildModeList() {
    VxPcDevice& d = VxPcDev;
    d.modeCount = 0;
    if (!d.d3d) return;
    u32 n = d.d3d->GetAdapterModeCount(d.adapter, D3DFMT_X8R8G8B8);
    // The cap counts modes in the adapter's own order, before filtering and sorting, and keeps the
    // local array from overflowing.
    if (n > (u32)VX_PC_MAX_MODES) {
        VX_WARNING("%u display modes, keeping the first %d", n, VX_PC_MAX_MODES);
        n = VX_PC_MAX_MODES;
    }
    D3dDisplayMode all[VX_PC_MAX_MODES];
    u32 got = 0;
    // A failed query does not advance got, so the next mode takes the same slot and the array has
    // no holes.
    for (u32 i = 0; i < n; ++i)
        if (d.d3d->EnumAdapterModes(d.adapter, D3DFMT_X8R8G8B8, i, &all[got]) == D3D_OK) ++got;
    bool big = VxPcConfig.BloomMethod == 2 || VxPcConfig.ShadowMethod == 2;
    u32 minW = big ? 800 : 640, minH = big ? 600 : 480;
    // Modes that are too small are zeroed rather than removed. The copy below stops at the first
    // zeroed entry, so ModeBefore must sort those behind the real modes.
    for (u32 i = 0; i < got; ++i)
        if (all[i].width < minW || all[i].height < minH) all[i] = D3dDisplayMode{};
    std::stable_sort(all, all + got, ModeBefore);
    for (u32 i = 0; i < got && !ModeZero(all[i]); ++i) d.modes[d.modeCount++] = all[i];
}

// Narrows the choice in three passes: closest width, then closest height at that width, then
// closest refresh rate at that size. Ties go to the later entry, so a width of 720 between 640 and
// 800 picks 800. Returns -1 when no width qualifies, as with an empty list.
int VxPcFindClosestMode(u32 width, u32 height, u32 refreshRate) {
    const VxPcDevice& d = VxPcDev;
    int index = -1;
    u32 best = kModeSearchStart, bestWidth = 0, bestHeight = 0;
    for (int i = 0; i < d.modeCount; ++i) {
        u32 diff = Diff(d.modes[i].width, width);
        if (diff <= best) {
            best = diff;
            bestWidth = d.modes[i].width;
            index = i;
        }
    }
    if (index < 0) return -1;
    best = kModeSearchStart;
    for (int i = 0; i < d.modeCount; ++i) {
        if (d.modes[i].width != bestWidth) continue;
        u32 diff = Diff(d.modes[i].height, height);
        if (diff <= best) {
            best = diff;
            bestHeight = d.modes[i].height;
            index = i;
        }
    }
    // A rate of 0 means no preference: the height pass has already kept the last entry of that
    // size, which has its highest rate.
    if (refreshRate != 0) {
        best = kModeSearchStart;
        for (int i = 0; i < d.modeCount; ++i) {
            if (d.modes[i].width != bestWidth || d.modes[i].height != bestHeight) continue;
            u32 diff = Diff(d.modes[i].refreshRate, refreshRate);
            if (diff <= best) {
                best = diff;
                index = i;
            }
        }
    }
    return index;
}

void VxPcNextResolution() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s < 0 || s >= d.modeCount) return;
    const D3dDisplayMode cur = d.modes[s];
    int first = -1;
    // In sorted order the first later entry that is wider or taller starts the next size, at its
    // lowest refresh rate.
    for (int i = s + 1; i < d.modeCount; ++i) {
        if (d.modes[i].width > cur.width || d.modes[i].height > cur.height) {
            first = i;
            break;
        }
    }
    if (first < 0) return;
    int pick = first;
    // Keeps the current rate if the new size offers it. From 800 x 600 at 75 Hz to a size with 60,
    // 75 and 85 Hz this picks 75; without a match the lowest rate stays.
    for (int i = first; i < d.modeCount && d.modes[i].width == d.modes[first].width &&
                        d.modes[i].height == d.modes[first].height;
         ++i) {
        if (d.modes[i].refreshRate == cur.refreshRate) {
            pick = i;
            break;
        }
    }
    d.selectedMode = pick;
}

void VxPcPrevResolution() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s < 0 || s >= d.modeCount) return;
    const D3dDisplayMode cur = d.modes[s];
    int last = -1;
    // Walking backwards reaches the previous size at its highest refresh rate, which is what
    // remains when the current rate is not found there.
    for (int i = s - 1; i >= 0; --i) {
        if (d.modes[i].width < cur.width || d.modes[i].height < cur.height) {
            last = i;
            break;
        }
    }
    if (last < 0) return;
    int pick = last;
    for (int i = last; i >= 0 && d.modes[i].width == d.modes[last].width && d.modes[i].height == d.modes[last].height;
         --i) {
        if (d.modes[i].refreshRate == cur.refreshRate) {
            pick = i;
            break;
        }
    }
    d.selectedMode = pick;
}

// Rates of one size are neighbours in the list, so looking one entry ahead is enough. The size
// check stops the step from running into the next resolution, and there is no wrap-around.
void VxPcNextRefresh() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s < 0 || s + 1 >= d.modeCount) return;
    const D3dDisplayMode& a = d.modes[s];
    const D3dDisplayMode& b = d.modes[s + 1];
    if (b.width == a.width && b.height == a.height && b.refreshRate > a.refreshRate) d.selectedMode = s + 1;
}

// Entry 0 has no predecessor, hence the stricter lower bound.
void VxPcPrevRefresh() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s <= 0 || s >= d.modeCount) return;
    const D3dDisplayMode& a = d.modes[s];
    const D3dDisplayMode& b = d.modes[s - 1];
    if (b.width == a.width && b.height == a.height && b.refreshRate < a.refreshRate) d.selectedMode = s - 1;
}

