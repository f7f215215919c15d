#pragma once
// Creature animation links: the animation instances of a creature (robot,
// vehicle models, the transformation model, the transforming body parts and
// one extra body part), which one answers in each mode, the robot's slot
// request fed to the character library each frame, the body-part layers,
// locator drawing, break-apart on death and the climb animation's motion.
//
// Animation slots are the 151 names of the character animation table; a
// slot's group is the low half of the character's entry for it (0xFFFF: the
// character has none) and slot 151 stands for no animation.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
struct AnimInstance;
struct AnimSet;
struct AnimEntry;
struct ActivePoi;
struct CharacterDef;
struct CreatureBodyPartLayer;
struct BodyPart;

constexpr s32 CREATURE_ANIM_NONE = 151;
constexpr int CB_ANIM_LAYER_FOLLOW = 7;  // immediate, past locks, restarted

// A character slot of a form: its definition and instance.
struct CreatureCharSlot {
    CharacterDef* def;
    AnimInstance* instance;
};

void CreatureBindCharacter(Creature* c, CreatureCharSlot* slots, const char* name, s32 slot);
void CreatureBindFormCharacter(CreatureCharSlot* slot, const char* name);
AnimInstance* CreatureGetSlotInstance(const CreatureCharSlot* slots, s32 slot);
bool CreatureBindAnimInstance(Creature* c);
void CreatureAnimCallback(AnimInstance* instance, Creature* c, const u32* eventWords);
void CreatureAnimEventPartMode(const VuMtx* locator, ActivePoi* activation, AnimInstance* instance);
AnimInstance* CreatureGetModeInstance(const Creature* c, s32 mode);
// The character's group for a slot; -1 when none.
s32 CreatureSlotGroup(const Creature* c, s32 slot);
void CreatureAnimUpdate(Creature* c);
CreatureBodyPartLayer* CreatureSetWeaponLayer(Creature* c, s32 layer, s32 state);
void CreatureUpdateWeaponLayers(Creature* c);
// The current state's weapon query for a body-part kind (6: free); null
// until the state machine installs it, and then the wanted state stands.
extern s32 (*g_creatureWeaponLayerQuery)(Creature* c, s32 kind);
void CreatureBindBodyParts(Creature* c);
// One layer bound to a part (null: unbound) with its model's instance, and
// a new instance of a part's model (null without one).
void CreatureBindBodyPart(CreatureBodyPartLayer* layer, const BodyPart* part, AnimInstance* instance);
AnimInstance* CreatureBodyPartInstance(const BodyPart* part);
void CreatureExtraPartStart(Creature* c);
void CreatureExtraPartUpdate(Creature* c);
void CreatureExtraPartRestart(Creature* c);
void CreatureBreakApart(Creature* c);
// The physics pieces a model breaks into; null: the model vanishes whole.
extern void (*g_creatureBreakModel)(AnimInstance* instance, CharacterDef* def);
s32 ReleaseInstancesOfSet(Creature* const* list, s32 count, u8 keep, const AnimSet* set);
void CreatureDrawLocator(Creature* c, const VuMtx& matrix, const ActivePoi* locator, const VuMtx& joint);
void CreatureLocatorMatrix(const Creature* c, const VuMtx& joint, const VuMtx* transform, VuMtx* out);
// A placement from a motion record: the negated axes and the position.
void CreatureSetFromMotionRecord(Creature* c, const VuMtx& record);
void CreatureClimbMotion(Creature* c, VuVec* motion);
// The posing path the creatures' instances take before their locators are
// read: 1 the library's standard posing (the locators' own reading), 2
// CharacterPoseCustom, anything else none.
extern s32 g_characterPoseMode;
// Joint hooks the custom posing runs at most.
constexpr int CHARACTER_POSE_HOOKS = 32;
// Poses an instance by the pose mode; the joints written here.
s32 CharacterPose(AnimInstance* instance);
// Poses an instance into the shared joint buffer with its joint hooks
// applied while the matrices are built (both playbacks sampled and blended;
// no points of interest, flags or attached instances); the hooks are then
// released. The joints written.
s32 CharacterPoseCustom(AnimInstance* instance);
// The root position of an entry at its time, sampled from its animation at
// full weight; the origin for an entry that does not play.
void CharacterSampleRoot(const AnimInstance* instance, const AnimEntry* entry, VuVec* out);
