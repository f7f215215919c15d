// The PC start-up.
//
// VxPcInit is the one call that brings the engine up, on the main thread,
// before the game makes anything that draws, plays or reads input. Its
// arguments are a memory cursor and end (or a request to allocate a 64 MiB
// block for them) and a tag list: each tag is followed by as many values as
// the tag takes, tag 0 ends the list, a tag the table does not know takes
// no value and is skipped, and the later of two equal tags wins. Values are
// words, except where the tag names a text, an address or a function
// (14, 15, 22 to 24, 44 to 49, 58, and the two game addresses of 5 and 9):
// those are pointers, as the game passes them.
//
// The order is fixed: the system record, the file layer, the shader check
// (which refuses a card below the minimum), the user folders and settings,
// the language, the window, the device with input, the log and the vertex
// declarations, then the renderer's modules each taking its memory from the
// cursor, the sound, the pads, and the occluders. It lives above both the
// PC layer and the renderer because it calls them in turn, and it hands the
// lower modules the entries of the higher ones (the hook tables) before any
// of them runs.
#include "frame/vxpcinit.h"

#include <cstdlib>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcstartup.h"
#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "pc/vxpcvdecl.h"
#include "pc/vxsound.h"
#include "platform/os/oswindow.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxcamapply.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdldump.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vx3d/vxoccluder.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxshadowpass.h"
#include "vx2api/vx3d/vxshadowvol.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr int kExitNoWindow = 1;
constexpr u32 kDefaultStreamSize = 2097152;
constexpr u32 kDefaultMaterials = 1024;
constexpr s32 kDefaultAnimChannels = 160;
constexpr s32 kDefaultSoundArg = 3;
constexpr int kPadPorts = 1;  // logical pads the start-up attaches

VxPcInitTags g_tags;
void (*g_stepHook)(const char*);
void (*g_startupCallback)();
VxFont* g_defaultFont;

void Step(const char* name) {
    if (g_stepHook) g_stepHook(name);
}

// The renderer's device-loss entries and the viewport's for the device layer.
void WireRendererHooks() {
    VxDisplayRegisterHooks();
    VxDrawPrimRegisterHooks();
    VxDumpRegisterHooks();
    VxFrameDrawRegisterHooks();
    VxSceneObjectsRegisterHooks();
    VxShadowVolumeRegisterHooks();
    VxShadowMapRegisterHooks();
    VxShadowPassRegisterHooks();
    VxOccluderRegisterOps();
    VxPcRenderHooks device{};
    VxSurfaceFillDeviceHooks(&device);
    VxRndrFillPcHooks(&device);
    VxRenderPassFillDeviceHooks(&device);
    VxPcSetRenderHooks(&device);
}

void (*g_deviceRelease)();
void (*g_releaseHook)();

// The shutdown's device release: the renderer's device objects go first, so
// that releasing the device frees it.
void ReleaseWithRenderer() {
    if (g_releaseHook) g_releaseHook();
    VxEngineRelease();
    void (*release)() = g_deviceRelease;
    g_deviceRelease = nullptr;
    if (release) release();
    VxPcSetDeviceHooks(nullptr);
}

void Window(const VxPcInitTags& t) {
    if (t.window) {
        VxPc.mainWindow = static_cast<OsWindow*>(t.window);
        if (!VxPcClaimSingleInstance(VxPc.mainWindow, VxPc.showCommand)) std::exit(kExitNoWindow);
        return;
    }
    if (t.windowed == 0) VxPc.showCommand = OS_SW_HIDE;
    if (!VxPcCreateWindow(VxPc.instance, VxPc.showCommand)) std::exit(kExitNoWindow);
}

void Sound(u8** cursor, u8* end, const VxPcInitTags& t) {
    if (t.soundOn)
        VxSoundInit(cursor, end, (u32)t.soundArg, 1, static_cast<const VxSoundSampleRec*>(nullptr), 2,
                    t.soundValues[1], 3, t.soundExtra[0], 4, t.soundExtra[1], 0);
    // The wanted-sample mask of values 3 and 4 is an address in the design;
    // a 32-bit value word cannot hold one here, so only the sound-effect
    // table registers a mask.
    VxSoundRequestSamples();
}

}  // namespace

VxPcInitTags VxPcInitDefaultTags() {
    VxPcInitTags t{};
    t.fileArgs[0] = 0;
    t.fileArgs[1] = 1;
    t.fileArgs[2] = 0;
    t.streamSize = kDefaultStreamSize;
    t.textureSlots = VX_TEX_DEFAULT_SLOTS;
    t.soundArg = kDefaultSoundArg;
    t.materials = kDefaultMaterials;
    t.registryKey = "QuillaneKey";
    t.windowed = 1;
    t.animChannels = kDefaultAnimChannels;
    return t;
}

void VxPcInitReadTags(VxPcInitTags* tags, va_list list) {
    VxPcInitTags& t = *tags;
    for (;;) {
        const int tag = va_arg(list, int);
        if (tag == VX_PC_TAG_END) break;
        switch (tag) {
            case 4: t.fileArgs[0] = va_arg(list, u32); break;
            case 6: t.fileArgs[1] = va_arg(list, u32); break;
            case 7: t.fileArgs[2] = va_arg(list, u32); break;
            case VX_PC_TAG_STREAM_SIZE: t.streamSize = va_arg(list, u32); break;
            case VX_PC_TAG_SOUND:
            case VX_PC_TAG_NO_SOUND:
                for (s32& v : t.soundValues) v = va_arg(list, s32);
                t.soundOn = tag == VX_PC_TAG_SOUND;
                if (!t.soundOn) t.soundValues[0] = t.soundValues[1] = t.soundValues[2] = t.soundValues[3] = 0;
                break;
            case VX_PC_TAG_SOUND_EXTRA:
                t.soundExtra[0] = va_arg(list, s32);
                t.soundExtra[1] = va_arg(list, s32);
                break;
            case VX_PC_TAG_PAD0: t.padOut[0] = va_arg(list, VxPad**); break;
            case VX_PC_TAG_PAD1: t.padOut[1] = va_arg(list, VxPad**); break;
            case VX_PC_TAG_MAIN_PAK: t.mainPak = va_arg(list, const char*); break;
            case VX_PC_TAG_HIRES_PAK: t.hiresPak = va_arg(list, const char*); break;
            case 24: (void)va_arg(list, const char*); break;
            case VX_PC_TAG_TEXTURE_SLOTS: t.textureSlots = va_arg(list, u32); break;
            case VX_PC_TAG_SOUND_ARG: t.soundArg = va_arg(list, s32); break;
            case VX_PC_TAG_MATERIALS: t.materials = va_arg(list, u32); break;
            case VX_PC_TAG_TITLE: t.title = va_arg(list, const char*); break;
            case VX_PC_TAG_REGISTRY_KEY: t.registryKey = va_arg(list, const char*); break;
            case VX_PC_TAG_PUBLISHER: t.publisher = va_arg(list, const char*); break;
            case VX_PC_TAG_PRODUCT: t.product = va_arg(list, const char*); break;
            case VX_PC_TAG_SAVE_ID: t.saveId = va_arg(list, const void*); break;
            case VX_PC_TAG_CALLBACK: t.callback = va_arg(list, void (*)()); break;
            case VX_PC_TAG_WINDOWED: t.windowed = va_arg(list, s32); break;
            case VX_PC_TAG_NO_DEVICE_LOCK: t.noDeviceLock = va_arg(list, s32); break;
            case VX_PC_TAG_WINDOW: t.window = va_arg(list, void*); break;
            case VX_PC_TAG_ANIM_CHANNELS: t.animChannels = va_arg(list, s32); break;
            case VX_PC_TAG_OCCLUDERS: t.occluders = va_arg(list, s32); break;
            case VX_PC_TAG_HIRES_WANTED: t.hiresWanted = va_arg(list, s32); break;
            case VX_PC_TAG_KEEP_US_ENGLISH: t.keepUsEnglish = va_arg(list, s32); break;
            // The game hands addresses with these two; nothing reads them.
            case 5: (void)va_arg(list, const void*); break;
            case 9:
                (void)va_arg(list, const void*);
                (void)va_arg(list, const void*);
                break;
            // Consumed, no effect: one word, two words, three words.
            case 18: case 21: case 26: case 30: case 31: case 33: case 37: case 38: case 39: case 40:
            case 41: case 52: case 53: case 54: case 55: case 56: case 66: case 67: case 68: case 69:
            case 70: case 72:
                (void)va_arg(list, u32);
                break;
            case 20: case 29: case 32: case 34: case 51:
                (void)va_arg(list, u32);
                (void)va_arg(list, u32);
                break;
            case 19:
                for (int i = 0; i < 3; ++i) (void)va_arg(list, u32);
                break;
            default: break;  // not in the table: no value word
        }
    }
}

const VxPcInitTags* VxPcInitGetTags() { return &g_tags; }

VxFont* VxPcInitDefaultFont() { return g_defaultFont; }

void VxEngineRelease() {
    g_defaultFont = nullptr;
    VxRenderPassesDestroy();
    VxRndrReleaseScreenQuad();
    ShaderBuilderDestroy();
    VertexDeclarationReset();
    VxBuiltinShutdown();
    VxFontShutdown();
    for (u32 id = 1; id <= VxTexSlotCount(); ++id)
        if (VxTexture* record = VxTexGetRecord((VxTexId)id)) VxTexDestroyDevice(record);
    VxTexShutdown();
    VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
    VxMaterialSystemShutdown();
    VxDisplayShutdown();
    VxSurfaceShutdown();
    VxVertexRingRelease();
    VxStreamShutdown();
    VxPcReleaseVertexDecls();
}

void VxPcInitSetStepHook(void (*hook)(const char* step)) { g_stepHook = hook; }

void VxPcInitSetReleaseHook(void (*hook)()) { g_releaseHook = hook; }

int VxPcInit(u8** cursor, u8** end, u32 allocate, ...) {
    Step("system state");
    VxSysStateInit();
    if (allocate && cursor && end) {
        Step("memory");
        u8* block = static_cast<u8*>(VxMemAlloc(VX_PC_INIT_BLOCK_SIZE, "pcapi", 0));
        *cursor = block;
        *end = block ? block + VX_PC_INIT_BLOCK_SIZE : nullptr;
    }
    Step("tags");
    g_tags = VxPcInitDefaultTags();
    va_list list;
    va_start(list, allocate);
    VxPcInitReadTags(&g_tags, list);
    va_end(list);
    const VxPcInitTags& t = g_tags;
    u8* limit = end ? *end : nullptr;

    Step("files");
    VxFileInit();
    Step("shader check");
    VxPcCheckShaders();
    Step("user folders");
    if (t.publisher && t.product) VxPcSetUserFolderNames(t.publisher, t.product);
    if (t.saveId) VxPcSetSaveId(t.saveId);
    VxPcProgramCacheStart();
    Step("settings path");
    VxPcConfigInitPath();
    Step("language");
    VxPcSetKeepUsEnglish(t.keepUsEnglish);
    VxPcSetLanguageFromRegistry(t.registryKey);
    if (t.title) VxPcSetTitle(t.title);
    g_startupCallback = t.callback;
    VxPcDev.windowedSetting = t.windowed == 1;
    VxPcDev.noDeviceLock = t.noDeviceLock == 1;
    Step("settings");
    VxPcLoadSettings();
    PcConfig::SetBloomMethod(2);
    Step("high-resolution textures");
    VxPcDecideHires(t.mainPak, t.hiresPak, t.hiresWanted);
    const s32 method = VxPcConfig.UseHires ? 2 : 1;
    PcConfig::SetDesiredShadowMethod(method);
    PcConfig::SetDesiredBloomMethod(method);
    PcConfig::SetSpeedBlurEnabled(1);
    Step("window");
    Window(t);
    Step("surfaces");
    VxSurfaceInitTable();

    Step("renderer hooks");
    WireRendererHooks();
    if (!VxPcDev.noDeviceLock && !d3dLockId()) d3dLockCreate();
    Step("device");
    VxPcDeviceCreate();
    if (VxPc.device.release && VxPc.device.release != ReleaseWithRenderer) {
        g_deviceRelease = VxPc.device.release;
        VxPcDeviceHooks hooks = VxPc.device;
        hooks.release = ReleaseWithRenderer;
        VxPcSetDeviceHooks(&hooks);
    }
    Step("input");
    VxInputInit(VxPc.instance, VxPc.mainWindow);
    Step("log");
    VxPcLogOpen();
    Step("vertex declarations");
    VxPcCreateVertexDecls();
    VxPcSetCursorMode(0);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Step("aspect");
    VxSys.screenShape = VxPcConfig.Widescreen == 3 ? VxPcDev.backAspectClass : VxPcConfig.Widescreen;
    VxPcSetCursorMode(0);

    Step("timers");
    VxTimeInit();
    Step("time bars");
    VxTimeBarInit();
    Step("frame pools");
    VxRndrResetAnimPools();
    Step("lightning");
    VxRndrLightningReset();
    Step("sine table");
    VxSineTableInit();
    Step("viewport");
    VxRndrInitViewport();
    Step("render lists");
    VxRndrInitLists(cursor, limit);
    VxDynMaterialInit(cursor, limit);
    Step("shader builder");
    ShaderBuilderCreate(cursor, limit);
    Step("paks");
    VxPcOpenPaks(t.mainPak, t.hiresPak, cursor, limit);
    Step("textures");
    // The cube maps the texture table loads come through the file layer.
    const d3dFileHooks files{VxFileSize, VxFileLoad};
    d3dSetFileHooks(&files);
    VxTexInit(cursor, t.textureSlots, limit);
    Step("materials");
    VxMaterialSystemInit(cursor, t.materials, limit);
    Step("stream");
    VxStreamSetup(t.streamSize, cursor, limit);
    Step("built-in materials");
    VxRndrSetImmediateDefaults(VxMaterialGetBuiltin(0), VxMaterialGetBuiltin(1), nullptr);
    Step("vertex ring");
    VxVertexRingInit(cursor, limit);
    Step("default targets");
    VxRndrCreateDefaultTargets(VxPcDev.targetFlags);
    Step("render passes");
    VxRenderPassesCreate(VxPcDev.renderFlags, cursor, limit);
    Step("device state");
    VxRndrResetDeviceState();
    Step("fonts");
    VxFontInit(cursor, limit);
    g_defaultFont = VxFontGetCurrent();
    Step("animation");
    VxAnimInit(t.animChannels, cursor);

    Step("sound");
    Sound(cursor, limit, t);
    Step("coordinate modes");
    VxRndrSet2DCoordMode(0);
    VxFontSetCoordMode(1);
    Step("pads");
    VxPadInit();
    if (t.padOut[0]) *t.padOut[0] = VxPadCreate(0, 0);
    if (t.padOut[1]) *t.padOut[1] = VxPadCreate(1, 0);
    Step("shared materials");
    VxMaterialSharedListInit((s32)VX_PC_SHARED_MATERIALS, cursor, limit);
    Step("input ports");
    VxInputAssignPorts(kPadPorts);
    Step("occluders");
    // The two occluder sets come from the cursor; then the block is switched on.
    if (t.occluders > 0 && VxOccludersInit(t.occluders, cursor, limit)) VxOccluderInit(t.occluders, 0, 0);
    return 1;
}
