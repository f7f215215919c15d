#pragma once
// The alternate robot skins and their substitution when a character is set
// up (see altskins.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr int ALTERNATE_SKINS = 5;
constexpr int ALTERNATE_SKIN_NAME_SIZE = 32;

struct AlternateSkin {
    char name[ALTERNATE_SKIN_NAME_SIZE];
    u8 unlocked;
    u8 inUse;
};
struct AlternateSkinPair {
    const char* base;
    const char* alternate;
};
extern AlternateSkin g_alternateSkins[ALTERNATE_SKINS];
extern const AlternateSkinPair g_alternateSkinPairs[ALTERNATE_SKINS];

// The skin that applies to a character name: its base and alternate names.
bool AlternateSkinFind(const char* name, const char** base, const char** alternate);
// Both marks of the classic skin of a robot (0 draxmoor, 1 tamber, 2
// velkrys, 3 aldrix): the command-line skin options.
void AlternateSkinUnlockRobot(int robot);
// The skins as the program starts (none unlocked or in use).
void AlternateSkinsReset();
