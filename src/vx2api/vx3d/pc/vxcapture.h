#pragma once
// The back buffer read back from the device for screenshots (see
// vxcapture.cpp).
#include "vx2api/vxcore/vxtypes.h"

// Pixels of one capture and their layout: the byte positions of blue, green
// and red within a pixel, 3 or 4 bytes a pixel, the row pitch. Rows run top
// first.
struct VxScreenCapture {
    u8* pixels;        // null when nothing came back
    u32 width;
    u32 height;
    u32 pitch;
    u8 blue, green, red;
    u8 bytesPerPixel;
};

// The back buffer's size, 0 (and 0 x 0) without a device.
int VxRndrBackBufferSize(u32* width, u32* height);
// Reads the back buffer (a multisampled one is resolved first) into a block
// the capture owns; 0 with no pixels when the device gives none.
int VxRndrCaptureBackBuffer(VxScreenCapture* out);
void VxRndrReleaseCapture(VxScreenCapture* capture);
