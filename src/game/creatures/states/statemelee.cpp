// The close-combat states (statemelee.h).
#include "game/creatures/states/statemelee.h"

#include <algorithm>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/gamestate.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxmath/vxtrig.h"

// Order matters, as the code picks blows by index: 0 opens, 1 or 2 follows, then 3 or 4 after 1
// and 5 or 6 after 2. One full chain is COMBO1, COMBO2B, COMBO3D.
const s32 CreatureStatePunch::kComboTable[7] = {ANIM_PUNCH_COMBO1,  ANIM_PUNCH_COMBO2A, ANIM_PUNCH_COMBO2B,
                                                ANIM_PUNCH_COMBO3A, ANIM_PUNCH_COMBO3B, ANIM_PUNCH_COMBO3C,
                                                ANIM_PUNCH_COMBO3D};

namespace {

constexpr u32 kStarted = 0x1;
// Shares its value with kSpecialBlock, which does no harm as long as one is kept in punchFlags and
// the other in blockFlags. kStarted is used in both words.
constexpr u32 kKicking = 0x4;
constexpr u32 kSpecialBlock = 0x4;
constexpr u32 kDodgeQueued = 0x2;
constexpr u32 kQuickCastObjects = 128;
constexpr u32 kQuickCastCreatures = 512;

bool Carrying(const Creature* c) { return c->carrying != 0; }

// The request slot counts as playing when the character lacks it.
bool PlayingOrMissing(const Creature* c, s32 slot) { return StatePlaying(c, slot); }

// Filters out the searcher itself, state-locked creatures and those with energy of 1 or less. The
// const_cast is there because CreatureGetEnergy takes a non-const pointer.
bool LiveCreature(const Creature* self, const Creature* other) {
    if (!other || other == self) return false;
    if (other->flags & CREATURE_STATE_LOCK) return false;
    return CreatureGetEnergy(const_cast<Creature*>(other)) > 1.0f;
}

struct AnySearch {
    const Creature* self;
    bool found;
};

bool VisitAny(void* user, Creature*, const VuVec&) {
    static_cast<AnySearch*>(user)->found = true;
    return true;
}

bool VisitLive(void* user, Creature* entry, const VuVec&) {
    AnySearch* s = static_cast<AnySearch*>(user);
    if (!LiveCreature(s->self, entry)) return false;
    s->found = true;
    return true;
}

struct NearestSearch {
    const Creature* self;
    VuVec origin;
    Creature* best;
    f32 bestDist;
};

// Keeps the nearest match by squared distance, which orders the same as distance and saves the
// root. bestDist means nothing until best is set, hence the null test first. It returns false even
// on a match, since a later entry may be nearer.
bool VisitOpponent(void* user, Creature* entry, const VuVec& position) {
    NearestSearch* s = static_cast<NearestSearch*>(user);
    if (!LiveCreature(s->self, entry) || !StateOpponent(s->self, entry) || (entry->flags2 & 0x60)) return false;
    const VuVec d = position.Sub(s->origin);
    const f32 d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (!s->best || d2 < s->bestDist) {
        s->best = entry;
        s->bestDist = d2;
    }
    return false;
}

void PlayerAction(const Creature* c, u32 bits) {
    if (StatePlayerCreature(c) && g_creatureStateServices.playerAction) g_creatureStateServices.playerAction(bits);
}

void CountPunch(const Creature* c) {
    if (StatePlayerCreature(c)) ++g_creaturePunchCount;
}

// Flattens to the ground plane and normalizes: (3, 9, 4) becomes (0.6, 0, 0.8). A purely vertical
// or zero vector gives zero rather than a division by zero.
VuVec Unit(const VuVec& v) {
    const f32 len = std::sqrt(v.x * v.x + v.z * v.z);
    return len > 0.0f ? VuVec(v.x / len, 0.0f, v.z / len) : VuVec(0.0f, 0.0f, 0.0f);
}

bool BlockRequest(const Creature* c) {
    return StateHas(c, ABILITY_BLOCK) && (c->inputRequests & REQUEST_BLOCK) && !Carrying(c);
}

// With nothing queued, the blow that plays ends the punch once it is over
// (or cut short by the stick).
bool BlowOver(Creature* c) {
    // True means the state has already been changed, so the caller must return at once and queue
    // nothing more.
    if (StateProgress(c) < StateThreshold(c, 1.0f)) return false;
    CreatureSetState(c, STATE_MOVE, nullptr);
    return true;
}

bool AimServiceOn() { return g_creatureStateServices.aimServiceOn && g_creatureStateServices.aimServiceOn(); }

}  // namespace

// Judges a hit by the recoil animation chosen for it, not by damage or hit type.
bool StateHeavyHit(const Creature* c) {
    const s32 anim = CreatureRecoilAnim(c);
    return anim == ANIM_SLOT_RECOILVERYHARD || anim == ANIM_SLOT_RECOILHITWALL || anim == ANIM_SLOT_FLYBACKINAIR;
}

// ---- Punch --------------------------------------------------------------------------------

void CreatureStatePunch::Enter(Creature* c) {
    const u32 in = c->inputRequests;
    if (StateHas(c, ABILITY_KICK)) {
        // A kick is certain when it was requested or when the creature cannot punch. Otherwise the
        // surroundings decide, and without the query service it stays a punch.
        if (!(in & REQUEST_KICK) && StateHas(c, ABILITY_PUNCH)) {
            // Kick what lies at the feet unless a live creature stands near.
            const VuVec point =
                CreatureBodyOrigin(c).Add(CreatureHeadingDirection(c->heading).Scale(CreatureGetRadius(c) + 4.0f));
            if (g_creatureStateServices.quickCastQuery) {
                AnySearch objects{c, false};
                g_creatureStateServices.quickCastQuery(point, 3.0f, kQuickCastObjects, VisitAny, &objects);
                if (objects.found) {
                    AnySearch creatures{c, false};
                    // The creature search is twice as wide as the object search, 6 against 3, so
                    // someone standing just beside the object still gets a punch.
                    g_creatureStateServices.quickCastQuery(point, 6.0f, kQuickCastCreatures, VisitLive, &creatures);
                    if (!creatures.found) punchFlags |= kKicking;
                }
            }
        } else {
            punchFlags |= kKicking;
        }
    }
    comboTable = kComboTable;
    attackAnim = comboTable[0];
    if (in & (REQUEST_ATTACK | REQUEST_KICK)) {
        if (punchFlags & kKicking) {
            attackAnim = ANIM_KICK1;
            PlayerAction(c, 0x8);
        } else {
            PlayerAction(c, 0x4);
        }
    }
    // Until CheckTransitions sees the opening blow play and sets this bit, Update reads no attack
    // input. Clearing both queue slots keeps blows of an earlier punch from carrying over.
    punchFlags &= ~kStarted;
    queuedAnim = 0;
    nextAnim = 0;
}

void CreatureStatePunch::Exit(Creature* c) {
    StateRequestAnim(c, c->loco.idleAnim);
    StateRestoreMask(c);
}

void CreatureStatePunch::CheckTransitions(Creature* c) {
    c->flags4 |= POSE_PUNCH;
    if (PlayingOrMissing(c, comboTable[0])) c->flags4 |= POSE_COMBO1;
    if (StatePlaying(c, comboTable[1]) || StatePlaying(c, comboTable[2])) c->flags4 |= POSE_COMBO2;
    for (int i = 3; i < 7; ++i)
        if (StatePlaying(c, comboTable[i])) c->flags4 |= POSE_COMBO3;
    // Requests the opening blow again on each pass until it plays, then counts it once. Later
    // blows are counted in PlayQueued.
    if (!(punchFlags & kStarted)) {
        StateRequestAnim(c, attackAnim);
        if (StatePlaying(c, attackAnim)) {
            punchFlags |= kStarted;
            CountPunch(c);
        }
    }
    StateAwardTest();
}

// Prefers the aim service's target, at a turn value of 3072; failing that, it turns at 768 toward
// the nearest live opponent ahead.
void CreatureStatePunch::TurnToOpponent(Creature* c) {
    VuVec target;
    if (g_creatureStateServices.aimTargetPosition && AimServiceOn() &&
        g_creatureStateServices.aimTargetPosition(c, &target)) {
        CreatureFaceDirection(c, Unit(target.Sub(CreatureBodyOrigin(c))), 3072.0f);
        return;
    }
    if (!g_creatureStateServices.quickCastQuery) return;
    const VuVec origin = CreatureBodyOrigin(c);
    const VuVec point = origin.Add(CreatureHeadingDirection(c->heading).Scale(7.0f)).Add(VuVec(0.0f, 3.0f, 0.0f));
    // The search volume lies 7 ahead and 3 up, but distances are measured from the creature's own
    // position, so the opponent closest to the body wins.
    NearestSearch s{c, origin, nullptr, 0.0f};
    g_creatureStateServices.quickCastQuery(point, 5.5f, kQuickCastCreatures, VisitOpponent, &s);
    // A player with the aim service on gets here only when it gave no target, and then keeps the
    // present heading.
    if (!s.best || (StatePlayerCreature(c) && AimServiceOn())) return;
    CreatureFaceDirection(c, Unit(CreatureBodyOrigin(s.best).Sub(origin)), 768.0f);
}

// Keeps requesting the queued blow until it plays and only then frees the slot. The comparison
// with requestedAnim counts the punch on the first request, not on each frame of waiting.
void CreatureStatePunch::PlayQueued(Creature* c) {
    if (!queuedAnim) return;
    if (StatePlaying(c, queuedAnim)) {
        queuedAnim = 0;
        return;
    }
    if (c->requestedAnim != queuedAnim) CountPunch(c);
    StateRequestAnim(c, queuedAnim);
}

void CreatureStatePunch::Update(Creature* c) {
    TurnToOpponent(c);
    if (BlockRequest(c)) {
        CreatureSetState(c, STATE_BLOCK, nullptr);
        return;
    }
    if (!(punchFlags & kStarted)) {
        StateAwardTest();
        return;
    }
    const bool attack = (c->inputRequests & REQUEST_ATTACK) != 0;
    if (punchFlags & kKicking) {
        // A kick chains through a bridge: attack during KICK1 queues KICK1_TO_COMBO2A, and attack
        // during that queues COMBO2A. Dropping the kick bit there hands the rest of the chain to
        // the punch branch.
        if (!queuedAnim) {
            if (BlowOver(c)) return;
            if (attack) {
                if (StateHas(c, ABILITY_PUNCH) && StateHas(c, ABILITY_KICK_TO_PUNCH) && StatePlaying(c, ANIM_KICK1)) {
                    queuedAnim = ANIM_KICK1_TO_COMBO2A;
                } else if (StatePlaying(c, ANIM_KICK1_TO_COMBO2A)) {
                    queuedAnim = comboTable[1];
                    punchFlags &= ~kKicking;
                }
            }
        }
    } else {
        // Remembers a press made while the second blow is still waiting to play, so a fast third
        // press is not lost. With COMBO2A queued it picks COMBO3B or COMBO3A at even odds; the
        // pick moves to queuedAnim once that slot is free.
        if (!nextAnim && attack) {
            if (queuedAnim == comboTable[1]) nextAnim = StateRandom() <= 0.5f ? comboTable[4] : comboTable[3];
            else if (queuedAnim == comboTable[2]) nextAnim = StateRandom() <= 0.5f ? comboTable[6] : comboTable[5];
        }
        if (!queuedAnim) {
            queuedAnim = nextAnim;
            nextAnim = 0;
        }
        if (!queuedAnim) {
            // The end test comes before the attack test, so a press on the frame in which the blow
            // runs out no longer extends the combo.
            if (BlowOver(c)) return;
            if (attack) {
                if (StatePlaying(c, comboTable[0])) {
                    // The second blow alternates from one combo to the next.
                    queuedAnim = (c->flags & CREATURE_SECOND_PUNCH) ? comboTable[1] : comboTable[2];
                    // The bit is kept on the creature rather than in this state, so the
                    // alternation carries over to the next punch.
                    c->flags ^= CREATURE_SECOND_PUNCH;
                } else if (StatePlaying(c, comboTable[1])) {
                    queuedAnim = StateRandom() <= 0.5f ? comboTable[4] : comboTable[3];
                } else if (StatePlaying(c, comboTable[2])) {
                    queuedAnim = StateRandom() <= 0.5f ? comboTable[6] : comboTable[5];
                }
            }
        }
    }
    PlayQueued(c);
    StateAwardTest();
}

s32 CreatureStatePunch::HitResponse(Creature* c, s32 kind) {
    if (StatePlayerCreature(c)) {
        // For the player, only hit types 14, 27 to 32, 36 and 37 reach the usual moving response;
        // the others answer 0. Other creatures skip this filter.
        const s32 t = c->hitType;
        const bool through = t == 14 || (t >= 27 && t <= 32) || t == 36 || t == 37;
        if (!through) return 0;
    }
    return StateHitResponseMoving(c, kind);
}

// ---- ClosingAttack ------------------------------------------------------------------------

void CreatureStateClosingAttack::Enter(Creature*) {
    attackAnim = ANIM_CLOSING_ATTACK1;
    followAnim = 0;
    stumbleAnim = ANIM_CLOSING_STUMBLE;
    // Phase 0 requests the opening attack, 1 means it plays, 2 that the follow-up plays, and 3 is
    // the stumble.
    phase = 0;
}

void CreatureStateClosingAttack::Exit(Creature* c) {
    StateRequestAnim(c, c->loco.idleAnim);
    StateRestoreMask(c);
}

void CreatureStateClosingAttack::CheckTransitions(Creature* c) {
    c->flags4 |= POSE_PUNCH | POSE_CLOSING;
    if (phase == 0) {
        StateRequestAnim(c, attackAnim);
        if (StatePlaying(c, attackAnim)) phase = 1;
    }
    const auto fire = g_creatureStateServices.CreatureFireByAnimation;
    if (fire) {
        if (c->inputRequests & REQUEST_FIRE_LEFT) fire(c, 0, 1, 2, 1.0f);
        if (c->inputRequests & REQUEST_FIRE_RIGHT) fire(c, 1, 1, 2, 1.0f);
    }
}

void CreatureStateClosingAttack::Update(Creature* c) {
    if (BlockRequest(c)) {
        CreatureSetState(c, STATE_BLOCK, nullptr);
        return;
    }
    // Being stuck breaks only the opening attack, not the follow-up in phase 2. The phase 3 block
    // below runs in the same call, so the stumble is requested without a frame's delay.
    if (phase == 1 && c->stuckTime > 0.1f) phase = 3;
    if (phase == 1 || phase == 2) {
        if (!followAnim) {
            const s32 requested = c->requestedAnim;
            if (!StateHasAnim(c, requested) || StateProgress(c) >= 1.0f) {
                CreatureSetState(c, STATE_MOVE, nullptr);
                return;
            }
            // Requiring the opening attack to be playing limits the chain to one follow-up: during
            // ATTACK2 this test fails, and the state ends when that animation does.
            if ((c->inputRequests & REQUEST_ATTACK) && StatePlaying(c, attackAnim)) followAnim = ANIM_CLOSING_ATTACK2;
        } else if (StatePlaying(c, followAnim)) {
            phase = 2;
            followAnim = 0;
        } else {
            StateRequestAnim(c, followAnim);
        }
    }
    if (phase == 3) {
        StateRequestAnim(c, stumbleAnim);
        if (StatePlaying(c, stumbleAnim) && StateProgress(c) >= 1.0f) CreatureSetState(c, STATE_MOVE, nullptr);
    }
}

// ---- Block --------------------------------------------------------------------------------

CreatureStateBlock::CreatureStateBlock(bool special) {
    blockFlags &= ~0x7u;
    if (special) blockFlags |= kSpecialBlock;
}

void CreatureStateBlock::Enter(Creature* c) {
    // Kind 24 starts in the held block and skips the raise.
    phase = c->characterKind == 24 ? 1 : 0;
    c->moveModeFlags &= ~CREATURE_MOVE_BLOCK_BREAK;
    // For these 0.3 s HitResponse treats any hit as heavy, so a block raised at the last moment
    // does not yet hold fully.
    raiseTimer = 0.3f;
    counterAnim = 0;
    c->loco.idleAnim = ANIM_IDLE;
    StateForceAnim(c, ANIM_IDLE);
    // Makes the first Update skip its raise request, so the idle pose forced above is not replaced
    // by ANIM_BLOCK at once.
    blockFlags |= kStarted;
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_BLOCK);
    ImpactScalars& s = c->impactScalars();
    // The scales must be saved before SetRangedImmune changes them, because Exit puts these three
    // values back. Any new way out of the block has to go through Exit.
    c->savedRangedScales[0] = s.GetProjectile();
    c->savedRangedScales[1] = s.GetMissile();
    c->savedRangedScales[2] = s.GetArmourP();
    s.SetRangedImmune(1);
}

void CreatureStateBlock::Exit(Creature* c) {
    StateRestoreMask(c);
    ImpactScalars& s = c->impactScalars();
    s.SetMissile(c->savedRangedScales[1]);
    s.SetProjectile(c->savedRangedScales[0]);
    s.SetArmourP(c->savedRangedScales[2]);
}

void CreatureStateBlock::CheckTransitions(Creature* c) {
    if (raiseTimer > 0.0f) raiseTimer -= StateFrameTime();
    c->flags4 |= POSE_BLOCK;
    const bool attack = (c->inputRequests & REQUEST_ATTACK) != 0;
    const s32 counter = (blockFlags & kSpecialBlock) ? ANIM_SPECIAL_BLOCK_COUNTER : ANIM_BLOCK_COUNTER;
    // counterAnim is a latch: an attack pressed during the raise or a recoil stays remembered
    // until Update finds the block held. For kind 24 it is set on each pass merely to get past
    // Update's null test, and the attack press is read there.
    if (StatePlayerCreature(c)) {
        if (attack) counterAnim = counter;
    } else if (c->characterKind == 24) {
        counterAnim = ANIM_BLOCK;
    } else if (!StateHas(c, ABILITY_BLOCK_NO_COUNTER) && attack) {
        counterAnim = counter;
    }
    const bool grundelOpening = c->characterKind == KIND_GRUNDEL && SubMissionKind() == 0;
    if (c->characterKind != KIND_HACKMAW && !grundelOpening) c->flags3 |= CREATURE_BLOCKING;
}

// Successive hits alternate the two recoils. From phase 2 a hit leads to 3, 4 and then 6; the next
// leads to 7, 8 and back to 2. A hit in the middle of one recoil switches to the other.
void CreatureStateBlock::OnHit(Creature*, s32, s32 flag) {
    if (flag != 1) return;
    if (phase == 1 || phase == 2 || (phase >= 7 && phase <= 9)) phase = 3;
    else if (phase >= 3 && phase <= 6) phase = 7;
}

// Kinds 2, 3 and 4 can break through with 1, others get 3 when heavy; a light hit on a raised
// block gives 0. A light kind 2 hit 0.1 s after entry finds raiseTimer near 0.2 and gives 1, while
// the same hit at 0.4 s gives 0, unless the block-break bit is set, which gives 1 regardless.
s32 CreatureStateBlock::HitResponse(Creature* c, s32 kind) {
    const bool heavy = StateHeavyHit(c) || raiseTimer > 0.0f;
    if ((kind != 2 && kind != 3 && kind != 4) || StateHas(c, ABILITY_PREVENT_RECOIL)) return heavy ? 3 : 0;
    if (c->moveModeFlags & CREATURE_MOVE_BLOCK_BREAK) return 1;
    return heavy ? 1 : 0;
}

void CreatureStateBlock::Update(Creature* c) {
    const bool special = (blockFlags & kSpecialBlock) != 0;
    if (blockFlags & kStarted) blockFlags &= ~kStarted;
    else if (special) StateRequestAnim(c, ANIM_SPECIAL_BLOCK);
    else if (phase == 0) StateRequestAnim(c, ANIM_BLOCK);
    switch (phase) {
    case 1:
        StateRequestAnim(c, ANIM_BLOCK_IDLE);
        break;
    case 3:
    case 7:
        // A recoil starts: it holds once it plays.
        StateRequestAnim(c, phase == 3 ? ANIM_BLOCK_RECOIL1 : ANIM_BLOCK_RECOIL2);
        // Moves on only once the recoil really plays. Reading progress earlier would measure the
        // animation before it and could end the recoil at once.
        if (StatePlaying(c, phase == 3 ? ANIM_BLOCK_RECOIL1 : ANIM_BLOCK_RECOIL2)) ++phase;
        break;
    case 4:
    case 8:
        // ...and back to the held block once it has played out.
        StateRequestAnim(c, phase == 4 ? ANIM_BLOCK_RECOIL1 : ANIM_BLOCK_RECOIL2);
        if (StateProgress(c) >= 1.0f) {
            phase = phase == 4 ? 6 : 2;
            StateRequestAnim(c, ANIM_BLOCK_IDLE);
        }
        break;
    default:
        break;
    }
    // Nothing below runs during a recoil, so releasing the button or countering waits until a
    // block animation is playing again.
    if (!StatePlaying(c, ANIM_BLOCK) && !StatePlaying(c, ANIM_SPECIAL_BLOCK) && !StatePlaying(c, ANIM_BLOCK_IDLE)) return;
    const u32 in = c->inputRequests;
    if (!(in & REQUEST_BLOCK_HELD)) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    if (special && (in & REQUEST_SPECIAL)) {
        CreatureSetState(c, STATE_MOVE, nullptr);
        return;
    }
    if (!counterAnim) return;
    if (c->characterKind == 24) {
        if (in & REQUEST_ATTACK) {
            counterAnim = ANIM_BLOCK_COUNTER;
            CreatureSetState(c, STATE_BLOCK_COUNTER, nullptr);
        }
        return;
    }
    if (!special) CreatureSetState(c, STATE_BLOCK_COUNTER, nullptr);
}

// ---- BlockCounter -------------------------------------------------------------------------

void CreatureStateBlockCounter::Exit(Creature* c) {
    c->blockHoldTime = -0.5f;
    StateRestoreMask(c);
}

void CreatureStateBlockCounter::CheckTransitions(Creature* c) { c->flags4 |= POSE_PUNCH | POSE_BLOCK; }

void CreatureStateBlockCounter::Update(Creature* c) {
    StateRequestAnim(c, counterAnim);
    // Progress belongs to whatever plays now, so it is not compared until the counter itself has
    // started.
    if (!StatePlaying(c, counterAnim)) return;
    if (StateProgress(c) >= StateThreshold(c, 1.0f)) CreatureSetState(c, STATE_MOVE, nullptr);
}

s32 CreatureStateBlockCounter::HitResponse(Creature* c, s32) { return StateHeavyHit(c) ? 1 : 0; }

// ---- Dodge --------------------------------------------------------------------------------

void CreatureStateDodge::Enter(Creature* c) {
    VuVec dir;
    // With the stick less than half pushed the dodge follows the heading target. Otherwise it
    // follows the stick, and the heading snaps there without a turn.
    if (c->moveAmount < 0.5f) {
        dir = CreatureHeadingDirection(c->headingTarget);
    } else {
        dir = Unit(c->moveDir);
        // Both components are negated because heading 0 looks along -z: a direction of (0, 0, -1)
        // gives the arguments 0 and 1, hence angle 0.
        c->heading = c->headingTarget = (u16)VxAngAtan2(-dir.x, -dir.z);
    }
    c->driveVector = dir;
    c->faceVector = dir;
    c->faceWeight = 1.0f;
    StatePlayMoveSound(c, CREATURE_MOVE_SOUND_ROLL);
}

void CreatureStateDodge::Exit(Creature* c) {
    c->loco.strafeCooldown = 0.3f;
    StateRestoreMask(c);
}

void CreatureStateDodge::Update(Creature* c) {
    const f32 threshold = StateThreshold(c, 1.0f);
    // Cleared before the early return below, so the creature counts as dodging even while the
    // animation has yet to start.
    c->flags2 &= ~CREATURE_NOT_DODGING;
    StateRequestAnim(c, ANIM_STRAFE_DODGE_N);
    if (!StatePlaying(c, ANIM_STRAFE_DODGE_N)) return;
    const f32 progress = StateProgress(c);
    // A press in the first 0.3 of the roll is ignored, which keeps the press that began the dodge
    // from queuing a second one. Later presses are latched.
    if ((c->inputRequests & REQUEST_DODGE) && progress > 0.3f) dodgeFlags |= kDodgeQueued;
    const CharacterDef* d = c->characterDef;
    if (d && d->dodgeRollFlags == 3 && (dodgeFlags & kDodgeQueued)) {
        // Loops the roll by jumping back, carrying the overshoot so the motion stays even. With an
        // end of 0.7 and a start of 0.2, progress 0.75 gives t = 0.05 and resumes at 0.25. The
        // latch is cleared, so another roll needs another press.
        const f32 t = progress - d->dodgeEndRollTime;
        if (t >= 0.0f) {
            dodgeFlags &= ~kDodgeQueued;
            StateSetAnimPhase(c, t + d->dodgeStartRollTime);
        }
        // While a roll is queued the end test is skipped, otherwise a threshold below
        // dodgeEndRollTime would end the dodge before it could loop.
        return;
    }
    if (progress >= threshold) CreatureSetState(c, STATE_MOVE, nullptr);
}

// Hit types 27, 28, 29 and 37 are singled out: they give 1 for the player and 0 for other
// creatures. The rest answer 3, whatever the kind passed in.
s32 CreatureStateDodge::HitResponse(Creature* c, s32) {
    const s32 t = c->hitType;
    if (t == 27 || t == 28 || t == 29 || t == 37) return StatePlayerCreature(c) ? 1 : 0;
    return 3;
}
