#pragma once
// Attack slots: when several creatures attack one, each takes an arc of the
// circle around its target, so they spread round it instead of queuing (see
// attackslots.cpp).
#include "ai/airun.h"
#include "vx2api/vxmath/vxvec.h"

constexpr int ATTACK_SLOTS = 16;
constexpr u32 ATTACK_SLOT_WIDTH = 6372;      // 35 degrees
constexpr int ATTACK_CANDIDATES_MAX = 32;
constexpr s32 ATTACK_STEP_MAX = 1024;        // about 5.6 degrees a frame

// What each creature keeps for the rings: the slot it holds around its
// target, the head of the ring around itself, its target's AI body, its own
// AI body (its AI position and flag word) and its third flag word.
struct AttackSlotLinks {
    s32 attackSlot = -1;
    s32 attackersHead = -1;
    AiBody* attackTarget = nullptr;
    AiBody* self = nullptr;
    u32* flags3 = nullptr;
};

struct AttackSlot {
    AttackSlotLinks* owner;
    s32* ownerSlotRef;
    u16 angle;
    u16 width;
    u16 desiredAngle;
    s16 step;
    s16 prev, next;
    s8 ringCount;
    u8 tokenFlags;   // ATTACK_TOKEN: may strike now; ATTACK_WANTS_MELEE
    u8 tokensGiven;  // on a ring's first slot: the tokens handed out last
};
constexpr u8 ATTACK_TOKEN = 0x1;
constexpr u8 ATTACK_WANTS_MELEE = 0x2;
constexpr f32 ATTACK_TOKEN_KEEP = 0.85f;      // a holder's squared distance counts this much
constexpr f32 ATTACK_TOKEN_BEHIND = 12.0f;    // how far behind the target, seen from the camera

class AttackSlots {
public:
    // The creature side of an AI body (the game's creatures answer it).
    typedef AttackSlotLinks* (*LinksOf)(AiBody* body);

    AttackSlots();
    void Reset();
    int Insert(s32* head, u32 width, u16 preferred, u32 spread, AttackSlotLinks* attacker);
    void Join(AttackSlotLinks* attacker, AttackSlotLinks* target);
    void Release(s32* head, s32* attackSlot);
    void Leave(AttackSlotLinks* creature);
    void RemoveCreature(AttackSlotLinks* creature);
    void GetSlotPoint(const AttackSlotLinks* creature, f32 distance, VuVec* out) const;
    void FreeSpace(const AttackSlotLinks* creature, s32* before, s32* after) const;
    int RingSize(int first) const;
    int RingSizeBoth(int index) const;
    void Update(AttackSlotLinks* attacker);
    void Trim(s32* head, int most);
    // Hands at most n attack tokens to the slots of the ring starting at
    // first that want melee, nearest first to a point behind the ring's
    // target (12 further along the line from the camera, when one is
    // given); a holder keeps its token against a rival up to about 8
    // percent farther. The number given is kept on the first slot.
    void GiveTokens(int first, int n, const VxVec* camera);
    // The wants-melee bit of an attacker's slot (none for -1), from its
    // creature's melee mood.
    void UpdateMeleeWish(int slot, bool wants);

    u32 slotWidth;
    AttackSlot slots[ATTACK_SLOTS];
    u8 freeStack[ATTACK_SLOTS];
    u32 freeCount;
    LinksOf linksOf = nullptr;

    // The most attackers one ring keeps; a mission may change it.
    static u32 maxAttackersPerTarget;

private:
    void Clear(int index);
    void Recount(int head);   // every slot of the ring learns its size
    void Unlink(s32* head, int index);
    void LinkAfter(s32* head, int after, int index);   // after -1: at the head
    int Last(int head) const;
    s32 Gap(int before, int after) const;
    AttackSlotLinks* TargetLinks(const AttackSlotLinks* attacker) const;
};
