#pragma once
// What the parts of the Direct3D layer share among themselves (device life
// in d3dcore.cpp, modes in d3dmodes.cpp, targets in d3dtargets.cpp, the
// frame in d3dframe.cpp). Nothing outside src/pc includes it.
#include "pc/d3dcore.h"

namespace d3dcore {

extern const D3dMultisampleType kMultisampleTypes[VX_PC_MULTISAMPLE_TYPES];
constexpr int kForcedQualityIndex = 6;  // the quality entry kept for the driver's own antialiasing
constexpr int kNvidiaAntialiasValue = 4;
constexpr u32 kModeSearchStart = 10000;
constexpr int kR32fFormatCode = 9;

extern VxPcRenderHooks g_hooks;
extern VxPcNvidiaInfo* (*g_queryNvidia)();
extern u32 g_screenWidth, g_screenHeight;
// A bound-target cache entry that matches no surface: the next bind goes to the device.
extern D3d9Surface* const kStaleTarget;

u32 Diff(u32 a, u32 b);
bool ModeZero(const D3dDisplayMode& m);
bool ModeBefore(const D3dDisplayMode& a, const D3dDisplayMode& b);
bool BigTargetsNeeded();
void PublishScreenSize(u32 width, u32 height);
void BindTarget(int index, D3d9Surface* surface);
void ForgetBoundTargets();
void SurfaceSize(D3d9Surface* s, u32* w, u32* h);
void DeviceHookShowCursor(int show);
void DeviceHookSetCursor(int x, int y);
s32 DeviceHookTest();
void DeviceHookRelease();
bool FillBuffer(D3d9Buffer* buffer, const void* data, u32 size);

}  // namespace d3dcore
