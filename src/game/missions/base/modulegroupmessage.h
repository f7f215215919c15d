#pragma once
// The hashed messages every mission module that owns a creature group falls
// back on for a command its own handler does not know (see
// modulegroupmessage.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct ModuleGroup;

// Message hashes of the group vocabulary.
constexpr u32 GROUP_MSG_MISSION_OWNED = 0x50aec0ef;
constexpr u32 GROUP_MSG_STEP_OWNED = 0xe2c45b6e;
constexpr u32 GROUP_MSG_NOT_OWNED = 0xdc056d90;
constexpr u32 GROUP_MSG_NO_MARK = 0x3f2adac7;
constexpr u32 GROUP_MSG_AI_BIT = 0x4dd6061c;
constexpr u32 GROUP_MSG_MISSION_WORD = 0x1c66867b;
constexpr u32 GROUP_MSG_STRAFE_1 = 0xa9c573a3;
constexpr u32 GROUP_MSG_STRAFE_2 = 0xd9466351;
constexpr u32 GROUP_MSG_STRAFE_4 = 0xd946c2ac;
constexpr u32 GROUP_MSG_STRAFE_8 = 0xba5e8443;
constexpr u32 GROUP_MSG_STRAFE_11 = 0x8a9d8600;
constexpr u32 GROUP_MSG_TRANSFORM_SECOND = 0xa8cc9e4e;

// True when hash is one of the group's messages (and its effect is done);
// false, with nothing changed, otherwise. text is the argument text, its
// value after the five-character literal; it may be null.
bool ModuleGroupMessage(ModuleGroup* group, const char* text, u32 hash);
