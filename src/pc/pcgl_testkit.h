#pragma once
// The PC layer's own start-up of the device on the OpenGL backend, in an SDL
// window (SDL's offscreen driver, Mesa's software renderer), for pixel tests.
#include <cstdlib>
#include <string>

#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcwindow.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/os/oswindow.h"

// False with the reason in why when no device could be made. configure, when
// given, adjusts the default settings before the device is created.
inline bool PcOpenGlDevice(const char* windowClass, int width, int height, std::string* why,
                           void (*configure)() = nullptr) {
    gltest::UseOffscreenOpenGl();
    if (!OsWindowClassRegister(windowClass, VxPcWindowProc)) return *why = "no SDL video", false;
    VxPc.mainWindow = OsWindowCreate(windowClass, windowClass, width, height);
    if (!VxPc.mainWindow) return *why = "no window", false;
    VxPc.windowActive = 1;
    VxPcDev = VxPcDevice{};
    VxPcShaderLevel = 4;
    if (!VxPcDeviceInit()) return *why = "no OpenGL 3.3 core context", false;
    PcConfig::SetDefaults();
    VxPcConfig.path[0] = 0;
    if (configure) configure();
    VxPcDev.windowedSetting = 1;
    VxPcDeviceCreate();
    if (!VxPcDev.device || VxPcDev.device->GetBackend() != D3D_BACKEND_OPENGL) return *why = "no device", false;
    gltest::LeakCheckBeforeDriverExit();
    return true;
}
