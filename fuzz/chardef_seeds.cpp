// Writes the chardef target's seeds: a definition with groups, points of
// interest and joints; a creatures.cfg; ModCreTypes.cfg; CREATURE, Weapon
// and ForceProjectiles blocks, one as the definitions' writer writes it; and
// an animation pack and a loose animation for the fixed definition.
#include <cstdio>
#include <string>
#include <vector>

#include "chardef/characterdef.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim.h"

namespace {

// The parentheses matter: b(1, mode) is one byte holding mode, where braces would make two bytes,
// 1 and mode. The file's content follows from offset 1.
bool Put(const std::string& dir, const std::string& name, u8 mode, const std::vector<u8>& bytes) {
    testsupport::Bytes b(1, mode);
    b.insert(b.end(), bytes.begin(), bytes.end());
    return testsupport::WriteFileBytes(dir + "/" + name, b);
}
// Copies just the characters, so the seed ends without a terminating zero.
bool PutText(const std::string& dir, const std::string& name, u8 mode, const std::string& text) {
    return Put(dir, name, mode, std::vector<u8>(text.begin(), text.end()));
}

// A root that moves and turns, and a child that scales.
std::vector<u8> Anim(u16 frames) {
    namespace aw = animwriter;
    // Gives every frame its own key, which is why frameCount and keyCount are equal and each list
    // below holds exactly that many values.
    aw::Block b;
    b.tag = VX_ANIM_TAG_ANI5;
    b.flags = VX_ANIM_FLAG_QUAT;
    b.frameCount = frames;
    b.keyCount = frames;
    std::vector<f32> ramp, zero((size_t)frames, 0.0f), turn;
    // Both lists grow in the one loop. For 8 frames ramp runs from 0 to 3.5 and turn from 0 to
    // 0.35.
    for (int k = 0; k < frames; ++k) ramp.push_back(0.5f * (f32)k), turn.push_back(0.05f * (f32)k);
    aw::Joint root;
    root.mask = VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION;
    // Only the first axis moves; the other two are still keyed, with zeros.
    for (int i = 0; i < 3; ++i) root.t[i] = aw::Encode(i ? zero : ramp, VX_ANIM_CODE_WORD16);
    for (int i = 0; i < 3; ++i) root.r[i] = aw::Encode(i == 1 ? turn : zero, 7);
    aw::Joint child;
    child.mask = VX_ANIM_HAS_SCALE;
    // The scale is keyed but stays 1.0 throughout, so its keys are decoded without changing the
    // size.
    for (int i = 0; i < 3; ++i) child.s[i] = aw::Encode(std::vector<f32>((size_t)frames, 1.0f), 6);
    b.joints = {root, child};
    return aw::WriteBlock(b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_chardef_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Also pasted into the creatures text below, so a change here alters two seeds. The entries
    // idle and walk match the animation names in the pack.
    const std::string def =
        "CHARACTER Walker\n  PATH chars\\walker\n  OBJECT walker 10\n  OBJECT walker_lo\n"
        "  DEFINEPOI Hand 1\n  DEFINEJOINT waist 1\n  FRICTION 0.5\n  TRACKROOT\n"
        "  ANIMGROUP idle\n    ANIMENTRY idle idle\n      RATE 30\n      BLEND 0.2\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
        "  ANIMGROUP walk\n    ANIMENTRY walk walk\n      SPEEDRATE 2\n    ENDANIMENTRY\n  ENDANIMGROUP\n"
        "ENDCHARACTER\n";
    // Walker's definition comes before Other, which depends on it.
    const std::string creatures =
        "PLATFORM PC\nENDPLATFORM\nINCLUDE chars\\walker.cfg\n" + def +
        "CHARACTER Other\n  DEPENDS Walker\nENDCHARACTER\n";
    // Both entries name Walker as their species, yet this text does not define it.
    const std::string types =
        "BEGINCREATURE\n  NAME Guard\n  SPECIES Walker\n  ENERGYSCALE 2\nEND\n"
        "BEGINDRONE\n  NAME Drone\n  SPECIES Walker\n  ENERGYAMOUNT 50\nEND\n";
    const std::string rows =
        "CREATURE\n  CHARACTER Walker\n  ENDCHARACTER\n  ENERGY 150\n  SIDE MORVAI\n  MASS 2500\n"
        "  WEAPONTYPE Weapon1 Gun\n  PICKUPSPAWN TYPE PICKUP_ENERGY_25 MINSPAWN 1 MAXSPAWN 3\nENDCREATURE\n"
        "Weapon Gun\n  ClipSize 6\n  ReloadTime 1.5\n  PostFireDelay 0.2\n  TracerRate 3\n  BulletsPerShot 2\nEndWeapon\n"
        "ForceProjectiles 4\n";
    // A definition as the CREATURE block's own writer writes it.
    CharacterDef written{};
    // The defaults go in first so that the fields set below stand over them.
    CharacterDefSetBlockDefaults(&written);
    written.name = "Walker";
    written.energy = 1200;
    written.walkSpeed = 4.0f;
    written.abilities = 0x1 | 0x2 | 0x4000;
    written.weaponTypes[0] = 21;
    // The two animations differ in length, 8 and 12 frames. The .ghg entry is only 64 bytes of
    // value 1, a filler and not a model.
    const testsupport::Bytes pack = testsupport::BuildBundle(
        {{"idle.an3", Anim(8), 16}, {"walk.an3", Anim(12), 16}, {"fz_pc.ghg", testsupport::Bytes(64, 1), 16}});
    // The mode byte tells the kinds apart, 0 to 5 in the order written; "written" shares mode 3
    // with "rows", as both hold CREATURE text. The && chain stops at the first failed write, so
    // later seeds are then missing and the exit code is 1.
    const bool ok = PutText(dir, "definition", 0, def) && PutText(dir, "creatures", 1, creatures) &&
                    PutText(dir, "types", 2, types) && PutText(dir, "rows", 3, rows) && Put(dir, "pack", 4, pack) &&
                    Put(dir, "loose", 5, Anim(6)) && PutText(dir, "written", 3, CreatureBlockText(&written));
    return ok ? 0 : 1;
}
