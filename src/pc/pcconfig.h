#pragma once
// The PC settings record and "pcconfig.txt", and the PC option words.
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PC_CONFIG_PATH_SIZE = 1024;
constexpr int VX_PC_CONFIG_KEY_WIDTH = 31;  // keys are padded to this in the file

struct PcConfig {
    s32 fileVersion;
    char path[VX_PC_CONFIG_PATH_SIZE];
    s32 ScreenWidth;
    s32 ScreenHeight;
    s32 ScreenRefreshRate;
    s32 FSAA;
    s32 Widescreen;
    s32 SFXVolume;
    s32 MusicVolume;
    s32 MouseSensitivity;
    u8 InvertY;
    u8 Vibration;
    s32 BloomMethod;
    s32 DesiredBloomMethod;
    u8 BloomEnabled;
    s32 ShadowMethod;
    s32 DesiredShadowMethod;
    u8 ShadowsEnabled;
    u8 SpeedBlurSupported;
    u8 SpeedBlurEnabled;
    u8 UseHires;
    u8 UseHiresPending;
    u8 HiresPresent;

    // All of these work on the one record, VxPcConfig.
    static void Load();
    // Returns 1 when the file was written (the program ignores the result).
    static int Save();
    static void SetDefaults();
    static void SetScreenWidth(s32 v);
    static void SetScreenHeight(s32 v);
    static void SetScreenRefreshRate(s32 v);
    static void SetFSAA(s32 v);
    static void SetWidescreen(s32 v);
    static void SetSFXVolume(s32 v);
    static void SetMusicVolume(s32 v);
    static void SetMouseSensitivity(s32 v);
    static void SetInvertY(u8 v);
    static void SetVibration(u8 v);
    static void SetBloomMethod(s32 v);
    static void SetDesiredBloomMethod(s32 v);
    static void SetBloomEnabled(u8 v);
    static void SetDesiredShadowMethod(s32 v);
    static void SetShadowMethod(s32 v);
    static void SetShadowsEnabled(u8 v);
    static void SetSpeedBlurEnabled(u8 v);
    static void SetUseHiresPending(u8 v);
    static void SetHiresPresent(u8 v);
    static void SetUseHires(u8 v);  // UseHires and UseHiresPending
};

extern PcConfig VxPcConfig;

// The desktop's display mode, which the defaults copy. The device layer sets
// it once it has read the adapter; until then 800 x 600 at 60 Hz.
void VxPcSetDesktopMode(s32 width, s32 height, s32 refreshRate);
// Sets the path to the user folder + "pcconfig.txt" and applies the
// defaults. Returns 0 when there is no user folder (the path stays empty and
// Load then keeps the defaults without writing).
int VxPcConfigInitPath();
// Load, then the frontend's options set-up, which the game registers here.
void VxPcLoadSettings();
void VxPcSetOptionsMenuSetup(void (*setup)());

enum VxPcOption : int {
    VX_PCRESW = 0,
    VX_PCRESH,
    VX_PCREFRESH,
    VX_PCPIXDEPTH,
    VX_PCVOLUME,
    VX_PCMUSICVOLUME,
    VX_PCSOUNDVOLUME,
    VX_PCMOUSEMODE,
    VX_PCMOUSESENSE,
    VX_PCANTIALIAS,
    VX_PCEFFECT_BUMP,
    VX_PCEFFECT_BLOOM,
    VX_PCEFFECT_STENCILSHADOW,
    VX_PCEFFECT_SIMPLEREFLECT,
    VX_PCEFFECT_SUPERWATER,
    VX_PCEFFECT_PLAZO,
    VX_PCMUSICONOFF,
    VX_PC_OPTION_COUNT
};
s32* VxPcGetOptionTable();
void VxPcSetOption(int id, s32 value);  // ids outside the table are refused
s32 VxPcGetOption(int id);              // 0 outside the table
