// altskins: the alternate robot skins. Five skins, each unlocked by play
// or by a command-line option and then put in use; a character being set up
// whose name holds a skin's base name takes the alternate name instead, when
// the skin is in use and belongs to the faction of the current level.
#include "game/shell/altskins.h"

#include "game/shell/levelrecord.h"
#include "vx2api/vxcore/vxstr.h"

AlternateSkin g_alternateSkins[ALTERNATE_SKINS] = {
    {"Aldrix_Q1", 0, 0}, {"Aldrix_Repaint", 0, 0}, {"Draxmoor_Q1", 0, 0}, {"Tamber_Repaint", 0, 0},
    {"Velkrys_Repaint", 0, 0},
};

const AlternateSkinPair g_alternateSkinPairs[ALTERNATE_SKINS] = {
    {"ALDRIXSOVRA", "Q1ALDRIXSOVRA"}, {"ALDRIXSOVRA", "ALDRIXSOVRA01"}, {"DRAXMOOR", "Q1DRAXMOOR"},
    {"TAMBER", "TAMBER01"},           {"VELKRYS", "VELKRYS01"},
};

namespace {

// Entries 0, 1 and 3 belong to faction A.
constexpr bool kSkinFactionA[ALTERNATE_SKINS] = {true, true, false, true, false};
// The classic skin of each robot of the command-line options.
constexpr int kRobotSkin[4] = {2, 3, 4, 0};

}  // namespace

bool AlternateSkinFind(const char* name, const char** base, const char** alternate) {
    if (!name) return false;
    bool factionA = g_currentLevel && (g_currentLevel->levelFlags & LEVEL_FLAG_FACTION_A);
    for (int i = 0; i < ALTERNATE_SKINS; ++i) {
        if (!VxStrIStr(name, g_alternateSkinPairs[i].base)) continue;
        if (kSkinFactionA[i] != factionA || !g_alternateSkins[i].inUse) continue;
        if (base) *base = g_alternateSkinPairs[i].base;
        if (alternate) *alternate = g_alternateSkinPairs[i].alternate;
        return true;
    }
    return false;
}

void AlternateSkinUnlockRobot(int robot) {
    if (robot < 0 || robot >= 4) return;
    AlternateSkin& s = g_alternateSkins[kRobotSkin[robot]];
    s.unlocked = s.inUse = 1;
}

void AlternateSkinsReset() {
    for (AlternateSkin& s : g_alternateSkins) s.unlocked = s.inUse = 0;
}
