#pragma once
// The whole renderer over the device in VxPcDev, for the draw tests: the
// shader builder on the shipped library, the command stream and vertex
// ring, the material pool, the display scenes with the dynamic-material
// display scene, a camera and the immediate-primitive defaults. Made after
// the device, torn down before it.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "pc/d3dcore.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shaderbuilder_testkit.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxcamapply.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

class VxRenderRig {
public:
    VxRenderRig() : memory_(24u << 20) {}
    // False (with the reason in why) when a part could not be made.
    bool Start(s32 level, u32 width, u32 height) {
        VxPcShaderLevel = level;
        ShaderUniformsReset();
        library_ = ShaderTestLibrary();
        builderMemory_.assign(ShaderBuilderMemorySize(), 0);
        u8* b = builderMemory_.data();
        if (!ShaderBuilderCreateFromText(&b, builderMemory_.data() + builderMemory_.size(), library_.data(),
                                         (s32)library_.size(), level, 0))
            return Fail("no shader builder");
        if (!VxStreamInit(1u << 20, &memory_.cursor, memory_.End())) return Fail("no stream");
        VxVertexRingSetPoolSize(24 * 1024);
        if (!VxVertexRingInit(&memory_.cursor, memory_.End())) return Fail("no vertex ring");
        VxRndrInitLists(nullptr, nullptr);
        if (!d3dLockId()) d3dLockCreate();
        VxDisplayShutdown();
        VxDisplayRegisterHooks();
        VxDisplayScenesInit(nullptr, nullptr);
        if (!VxDynMaterialInit(&memory_.cursor, memory_.End())) return Fail("no dynamic-material display scene");
        VxMaterialSystemInit(&memory_.cursor, 64, memory_.End());
        VxDynMaterialUpdate();
        VxRndrSetImmediateDefaults(VxMaterialGetBuiltin(0), VxMaterialGetBuiltin(1), nullptr);
        VxRndrDrawHandlersReset();
        VxRndrResetDeviceState();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(width, height);
        VxRndrSetViewportPosPixels(0, 0);
        VxRndrSetViewportSizePixels((s32)width * 16, (s32)height * 16);
        VxCameraSystemInit();
        VxRndrSet2DCoordMode(0);
        VxDisplayFrameFlip();
        started_ = true;
        return true;
    }
    ~VxRenderRig() { Stop(); }
    void Stop() {
        if (!started_) return;
        started_ = false;
        VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
        VxMaterialSystemShutdown();
        VxDisplayShutdown();
        VxRndrSetCameraSource(nullptr);
        VxVertexRingRelease();
        VxVertexRingSetPoolSize(VX_RING_DEFAULT_POOL_BYTES);
        VxStreamShutdown();
        ShaderBuilderDestroy();
        VxBuiltinShutdown();
        VertexDeclarationReset();
        VxRndrDrawHandlersReset();
        VxRndrDraw = VxRndrDrawState{{1, 1, 1, 1}, -1.0f, 0xFFFFFFFFu, 0, -1, 0, 0};
    }
    // Low memory for the test's own records (pointer words need it).
    template <class T>
    T* Low(u32 count = 1) {
        return memory_.Take<T>(count);
    }
    VxLowArena& Memory() { return memory_; }
    std::string why;

private:
    bool Fail(const char* what) {
        why = what;
        return false;
    }
    VxLowArena memory_;
    std::vector<u8> builderMemory_;
    std::string library_;
    bool started_ = false;
};
