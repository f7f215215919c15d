#pragma once
// The HUD state word: one bit a window, in a 64-bit word. Game code sets and
// clears bits of the requested word; once a frame HUD::Update applies it and
// every window follows its bit. Bit 31 is always written sign-extended, so
// the sub-mission-complete screen's bit sets (and clears) the whole upper
// half with it, and that window counts as shown while any of bits 31 to 63
// is set. Bit 0x400 has no window: it is kept across every reset.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 HUD_BIT_RADAR = 0x1;
constexpr u32 HUD_BIT_PLAYER_HEALTH = 0x2;
constexpr u32 HUD_BIT_TIMER = 0x4;
constexpr u32 HUD_BIT_SPEECH_HEAD = 0x8;
constexpr u32 HUD_BIT_RESPONSE_METER = 0x10;
constexpr u32 HUD_BIT_AMMO = 0x20;
constexpr u32 HUD_BIT_PAUSE = 0x40;
constexpr u32 HUD_BIT_FACTION_HEADS = 0x80;
constexpr u32 HUD_BIT_MISSION_PANEL = 0x100;
constexpr u32 HUD_BIT_DIALOG = 0x200;
constexpr u32 HUD_BIT_KEPT = 0x400;
constexpr u32 HUD_BIT_ALLY_HEALTH_1 = 0x800;
constexpr u32 HUD_BIT_GABI_SCORE = 0x1000;
constexpr u32 HUD_BIT_GAUGE = 0x2000;
constexpr u32 HUD_BIT_HUB_TEXT = 0x4000;
constexpr u32 HUD_BIT_CHAPTER_COMPLETE = 0x8000;
constexpr u32 HUD_BIT_MISSION_FAILED = 0x10000;
constexpr u32 HUD_BIT_LEVEL_COMPLETE = 0x20000;
constexpr u32 HUD_BIT_SCREEN_BORDER = 0x40000;
constexpr u32 HUD_BIT_CHAPTER_TEXT = 0x80000;
constexpr u32 HUD_BIT_ALLY_HEALTH_2 = 0x100000;
constexpr u32 HUD_BIT_MISSION_ITEM = 0x200000;
constexpr u32 HUD_BIT_RETICLE = 0x400000;
constexpr u32 HUD_BIT_COMBO = 0x800000;
constexpr u32 HUD_BIT_LEVEL_ZONE_TEXT = 0x1000000;
constexpr u32 HUD_BIT_REWARD_HEADS = 0x2000000;
constexpr u32 HUD_BIT_DESTRUCTION = 0x4000000;
constexpr u32 HUD_BIT_INDICATOR = 0x8000000;
constexpr u32 HUD_BIT_SPEEDOMETER = 0x10000000;
constexpr u32 HUD_BIT_SUBMISSION_COUNTER = 0x20000000;
constexpr u32 HUD_BIT_SUBMISSION_SCREEN = 0x40000000;
constexpr u32 HUD_BIT_SUBMISSION_COMPLETE = 0x80000000u;

// After HUD::ResetFlags and at a level's entry: radar, player health, ammo
// count, gauge, screen border, reticle, combo counter and reward heads.
constexpr u32 HUD_DEFAULT_SET = 0x2c42023;
// While the game is paused in a level: pause window, faction heads, border.
constexpr u32 HUD_PAUSE_SET = 0x400c0;

// A 32-bit mask as the state word takes it: bit 31 fills the upper half.
inline u64 HudMaskWord(u32 mask) { return (u64)(s64)(s32)mask; }

// The window slots of the window list.
enum HudSlot : int {
    HUD_SLOT_RADAR = 0,
    HUD_SLOT_PLAYER_HEALTH = 1,
    HUD_SLOT_GABI_SCORE = 2,
    HUD_SLOT_TIMER = 3,
    HUD_SLOT_SPEECH_HEAD = 4,
    HUD_SLOT_RESPONSE_METER = 5,
    HUD_SLOT_AMMO = 6,
    HUD_SLOT_PAUSE = 7,
    HUD_SLOT_MISSION_PANEL = 8,
    HUD_SLOT_FACTION_HEADS = 9,
    HUD_SLOT_DIALOG = 10,
    HUD_SLOT_SPEEDOMETER = 11,
    HUD_SLOT_ALLY_HEALTH_1 = 12,
    HUD_SLOT_GAUGE = 13,
    HUD_SLOT_HUB_TEXT = 14,
    HUD_SLOT_CHAPTER_COMPLETE = 15,
    HUD_SLOT_MISSION_FAILED = 16,
    HUD_SLOT_LEVEL_COMPLETE = 17,
    HUD_SLOT_SCREEN_BORDER = 18,
    HUD_SLOT_CHAPTER_TEXT = 19,
    HUD_SLOT_ALLY_HEALTH_2 = 20,
    HUD_SLOT_MISSION_ITEM = 21,
    HUD_SLOT_RETICLE = 22,
    HUD_SLOT_COMBO = 23,
    HUD_SLOT_LEVEL_ZONE_TEXT = 24,
    HUD_SLOT_REWARD_HEADS = 25,
    HUD_SLOT_DESTRUCTION = 26,
    HUD_SLOT_INDICATOR = 27,
    HUD_SLOT_SUBMISSION_COUNTER = 28,
    HUD_SLOT_SUBMISSION_SCREEN = 29,
    HUD_SLOT_SUBMISSION_COMPLETE = 30,
    HUD_SLOTS = 31,
};

// The state-word bit of each slot (slot 30: bit 31, which stands for the
// whole upper half).
extern const u32 kHudSlotBits[HUD_SLOTS];
// Whether a slot's window counts as shown in the word.
bool HudSlotShown(u64 word, int slot);
