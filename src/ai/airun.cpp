// The AI run time.
//
// Every AI-driven robot, drone or vehicle embeds an AiBody (its steering
// record, filled by its owner) and an AiCharacter (its script state and its
// movement state). Once a frame the owner calls aiProcessCharacter: the
// character's place on the network is tracked, one frame of its script runs
// (aiRunScript), the movement request its actions made is turned into a
// steer target by the request's mode, the home leash keeps it near its
// origin or locator, and moveOutput is left for the owner to move towards.
// The level's director scripts run through aiRunScript alone.
//
// One frame of a script: the gates of the references the character is
// inside are checked (a reference whose gate no longer holds is left); a
// referenced script that is back at its Base state returns; a pending state
// is entered; the state's actions run in order, each until it reports
// finished (actions that finish at once run in the same frame); the
// script's and the state's references may switch the character into another
// script (at most four deep); an armed interrupt may fire; and the state's
// conditions are evaluated, the first satisfied line (or "and" chain) moving
// the character to its target state.
//
// Expression values of condition lines are evaluated when a state is
// entered and kept while it lasts, four per block; the gates of references
// keep their own four. At most kActionsPerFrame action lines run in one
// frame, so a script whose actions keep re-entering their own state cannot
// hang the frame. Nothing is allocated at run time.
#include "ai/airun.h"

#include <cstring>

#include "ai/aimem.h"
#include "ai/ainav.h"
#include "ai/aisteer.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr int kActionsPerFrame = 256;

// An operator outside the listed ones makes the line fail. Equality is exact, with no tolerance
// for rounding.
bool Compare(f32 l, u8 op, f32 r) {
    switch (op) {
    case AI_CMP_EQUAL: return l == r;
    case AI_CMP_LESS: return l < r;
    case AI_CMP_GREATER: return l > r;
    case AI_CMP_LESS_EQUAL: return l <= r;
    case AI_CMP_GREATER_EQUAL: return l >= r;
    case AI_CMP_NOT_EQUAL: return l != r;
    default: return false;
    }
}

// Points into the script character's own fields, so what Evaluate stores outlives the call. The
// separate sets for states and gates keep a gate check from overwriting the values that the
// current state's conditions compare against.
struct Cache {
    f32* values;
    u8* evaluate;
    u8* refresh;
};

Cache StateCache(AiCharacter* c) { return {c->exprValues, &c->evalExprs, &c->refreshExprs}; }
Cache GateCache(AiCharacter* c) { return {c->refExprValues, &c->refEvalExprs, &c->refRefreshExprs}; }

// Lines whose index lies outside the slots are skipped here; Evaluate reads 0 for them instead.
void CacheLine(AiCharacter* scriptCh, AiCharacter* ch, const AiConditionLine* l, const Cache& k) {
    if ((l->flags & AI_COND_EXPR) && l->index >= 0 && l->index < AI_EXPR_SLOTS)
        k.values[l->index] = aiEvalArg(ch, scriptCh, l->expression);
}

// Evaluates one list of condition lines; the holding line or null.
AiConditionLine* Evaluate(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, VxDList* list, const Cache& k) {
    // The measured value carries over between lines: a condition without an evaluate function
    // compares the last one again. If one line measures 7 and asks for more than 5, such a line
    // after it can ask whether the same 7 is below 10.
    f32 L = 0.0f;
    AiConditionLine* result = nullptr;
    AiConditionLine* line = aiFirst<AiConditionLine>(*list);
    while (line) {
        bool holds = false;
        if (line->condition) {
            if (line->condition->evaluate)
                L = line->condition->evaluate(level, scriptCh, ch, line->argument, line->setupData);
            f32 R = line->value;
            if (line->flags & AI_COND_EXPR) {
                // Expressions are worked out on the way through the list while the evaluate flag
                // is up; on later frames the stored value is compared.
                if (*k.evaluate) CacheLine(scriptCh, ch, line, k);
                R = (line->index >= 0 && line->index < AI_EXPR_SLOTS) ? k.values[line->index] : 0.0f;
            } else if (line->flags & AI_COND_PARAM) {
                R = (line->index >= 0 && line->index < AI_SCRIPT_PARAMS) ? scriptCh->params[line->index] : 0.0f;
            }
            holds = Compare(L, line->op, R);
        }
        if (holds) {
            // A holding line without the "and" flag ends its chain, so the chain's last line is
            // returned and its target state counts. A chain whose last line in the list still
            // carries the flag returns nothing.
            if (!(line->flags & AI_COND_AND)) {
                result = line;
                break;
            }
            line = aiNext(line);
            continue;
        }
        // A failing line without the flag is the end of its own chain, so the next line starts a
        // new alternative.
        if (!(line->flags & AI_COND_AND)) {
            line = aiNext(line);
            continue;
        }
        // The rest of a failing chain is skipped, its expressions still cached.
        line = aiNext(line);
        // With A and B and C, then D, a failing A skips B and C and resumes at D. The skipped
        // expressions must be stored now, because the evaluate flag is cleared below and later
        // frames may get as far as B and C.
        while (line) {
            if (*k.evaluate) CacheLine(scriptCh, ch, line, k);
            bool last = !(line->flags & AI_COND_AND);
            line = aiNext(line);
            if (last) break;
        }
    }
    // The walk stops at the holding line, so with the refresh flag up the lines behind it are
    // stored as well. Without a holding line the whole list is evaluated once more.
    if (*k.evaluate && *k.refresh)
        for (AiConditionLine* l = result ? aiNext(result) : aiFirst<AiConditionLine>(*list); l; l = aiNext(l))
            CacheLine(scriptCh, ch, l, k);
    *k.refresh = 0;
    *k.evaluate = 0;
    return result;
}

// Disarms the interrupt without entering its state. Priority 0 lets the next request of any
// priority in.
void ClearInterrupt(AiCharacter* ch) {
    ch->interruptPriority = 0;
    ch->interruptId = 0;
    ch->interruptTime = 0.0f;
    ch->interruptState = nullptr;
}

// Null covers a missing level, a character without a placement and an index past the level's
// placements, so callers need only the one test.
AiPlacement* PlacementOf(AiLevel* level, AiCharacter* ch) {
    if (!level || !ch || ch->placementIndex == AI_NONE8 || ch->placementIndex >= level->placementCount) return nullptr;
    return &level->placements[ch->placementIndex];
}

// Back from the reference at depth: to the script below, or to the
// character's first script with its placement.
void LeaveReference(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, int depth, AiScriptRef* ref) {
    // The depth is the index of the reference being left, so the script to return to is that of
    // the entry below: leaving depth 2 goes back to the script of entry 1. Only the first script
    // gets the placement, whose parameter overrides would otherwise be lost to the script's
    // defaults.
    if (depth > 0)
        aiSetScript(level, nullptr, scriptCh, nullptr, nullptr, nullptr, 0, scriptCh->refStack[depth - 1]->script,
                    ref->returnState);
    else
        aiSetScript(level, nullptr, scriptCh, PlacementOf(level, ch ? ch : scriptCh), nullptr, nullptr, 0,
                    scriptCh->originalScript, ref->returnState);
}

// Returns true once the character has been switched. The caller must have checked that refDepth is
// below AI_REF_DEPTH, since the push does not test it.
bool TryReference(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, AiScriptRef* ref) {
    // Raised for every attempt, so a gate is judged on fresh expression values and not on those of
    // the reference tried before it.
    scriptCh->refEvalExprs = scriptCh->refRefreshExprs = 1;
    if (ref->gate.head && !Evaluate(level, scriptCh, ch, &ref->gate, GateCache(scriptCh))) return false;
    AiScript* rs = ref->script;
    if (!rs || !rs->baseState) return false;
    scriptCh->evalExprs = scriptCh->refreshExprs = 1;
    AiConditionLine* line = Evaluate(level, scriptCh, ch, &rs->baseState->conditions, StateCache(scriptCh));
    // The Base conditions of the referenced script must lead to some other state. Entering at Base
    // would be pointless, as aiRunScript leaves a referenced script that stands there.
    if (!line || !line->targetState || line->targetState == rs->baseState) return false;
    scriptCh->refStack[scriptCh->refDepth++] = ref;
    aiSetScript(level, nullptr, scriptCh, nullptr, nullptr, nullptr, 0, rs, line->targetState);
    return true;
}

// Works through the current state's actions until one needs more time, none is left or the limit
// is reached. The character record may be null, as for scripts that drive no body.
void RunActions(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, f32 dt) {
    for (int n = 0; scriptCh->state && scriptCh->action; ++n) {
        if (n >= kActionsPerFrame) {
            VX_WARNING("AI script %s: more than %d actions in one frame in state %s",
                       scriptCh->script && scriptCh->script->name ? scriptCh->script->name : "?", kActionsPerFrame,
                       scriptCh->state->name ? scriptCh->state->name : "?");
            // The current action and its start flag stay as they are, so the next frame carries on
            // from this point.
            return;
        }
        AiActionLine* line = scriptCh->action;
        AiActionFunc fn = line->action ? line->action->function : nullptr;
        // A line without a function counts as finished, so it cannot block the ones after it.
        int result = 1;
        if (!fn) {
            scriptCh->runFlags &= ~AI_RUN_ACTION_STARTS;
        } else {
            int first = 0;
            if (scriptCh->runFlags & AI_RUN_ACTION_STARTS) {
                // The scratch data is shared by the actions, so each one starts with it cleared.
                // On later frames the same action finds what it left there.
                scriptCh->scratch = {};
                if (ch) {
                    ch->walk = 0;
                    ch->faceTarget = nullptr;
                    ch->exitCursor = 0;
                    ch->nearestNode = AI_NONE8;
                }
                // Must be cleared before the call: if the flag is up afterwards, the action itself
                // has entered a state, and the test below relies on that.
                scriptCh->runFlags &= ~AI_RUN_ACTION_STARTS;
                first = 1;
            }
            result = fn(level, scriptCh, ch, line->args, line->argCount, first, dt);
        }
        // Zero means unfinished. The action stays current and is called again next frame, with
        // first at 0.
        if (result == 0) return;
        if (scriptCh->runFlags & AI_RUN_ACTION_STARTS) continue;   // the action chose what runs next
        // Entering a state without actions sets the action to null and raises no start flag.
        // Stepping on from the old line would then run the rest of the state just left.
        if (scriptCh->action != line) continue;
        AiActionLine* next = aiNext(line);
        scriptCh->action = next;
        if (next) scriptCh->runFlags |= AI_RUN_ACTION_STARTS;
    }
}

void MoveAway(AiLevel* level, AiCharacter* ch, AiBody* body) {
    VxVec away = {body->position.x - ch->moveTarget.x, 0.0f, body->position.z - ch->moveTarget.z};
    // Exactly on the target there is no direction to flee in, so +x is picked to avoid normalising
    // a zero vector.
    if (away.x == 0.0f && away.z == 0.0f) away.x = 1.0f;
    VxVecNormalise(&away, &away);
    // The step is the requested distance capped by the setting: a distance of 12 with a cap of 5
    // gives 5.
    f32 step = ch->moveDistance;
    f32 limit = aiSettings()->moveAwayStep;
    if (step > limit) step = limit;
    VxVec point;
    VxVecAddScaled(&point, &body->position, &away, step);
    // Track as if the body stood there, then put everything back.
    AiCharacter saved = *ch;
    VxVec bodyAt = body->position;
    body->position = point;
    aiUpdatePathPosition(level, body, ch, 1, 1);
    // Has to be read before the record is restored, which overwrites pathPoint. The steer target
    // is written after the restore for the same reason.
    VxVec target = ch->pathPoint;
    body->position = bodyAt;
    *ch = saved;
    ch->steerTarget = target;
}

// Steering starts out at the body's own position, so a mode that sets no target leaves the
// character standing.
void ServiceRequest(AiLevel* level, AiCharacter* ch, AiBody* body, f32 dt) {
    ch->moveFlags &= ~AI_MOVE_SERVICED;
    u32 mode = ch->moveFlags & AI_MOVE_MODE_MASK;
    ch->steerTarget = body->position;
    ch->stopDistance = 0.0f;
    if (ch->path && ch->connection) {
        switch (mode) {
        case AI_MODE_PATH: aiFollowPath(level, ch, body, dt); break;
        case AI_MODE_AWAY: MoveAway(level, ch, body); break;
        case AI_MODE_CIRCLE: aiCircleTarget(level, ch, body); break;
        case AI_MODE_WANDER: aiWander(level, ch, body, dt); break;
        case AI_MODE_PATH_KEEP: aiFollowPathKeepTarget(level, ch, body, dt); break;
        case AI_MODE_DIRECT: aiMoveDirect(level, ch, body, dt); break;
        default: break;
        }
        // On the network a request lasts one frame; an action that wants to keep moving has to
        // make it again.
        ch->moveFlags &= ~AI_MOVE_MODE_MASK;
        return;
    }
    // Without a place on the network there is nothing to follow, so these modes head straight for
    // the target. The others leave the character where it is.
    if (mode == AI_MODE_PATH || mode == AI_MODE_PATH_KEEP || mode == AI_MODE_DIRECT) {
        ch->steerTarget = ch->moveTarget;
        ch->stopDistance = ch->moveStop;
    }
}

// Kind 0 is no home, 1 the placement's origin and 2 the current locator, as HomePoint reads them.
u32 HomeKind(const AiCharacter* ch) { return (ch->moveFlags & AI_MOVE_HOME_MASK) >> AI_MOVE_HOME_SHIFT; }

const VxVec* HomePoint(AiLevel* level, AiCharacter* ch) {
    u32 kind = HomeKind(ch);
    if (kind == 1) {
        AiPlacement* p = PlacementOf(level, ch);
        return p ? &p->origin : nullptr;
    }
    if (kind == 2) return ch->currentLocator ? &ch->currentLocator->position : nullptr;
    return nullptr;
}

// Two limits keep the character from flickering at the edge. With a radius of 10, at 10.3 it is
// only stopped from steering outwards; beyond 10.5 it is sent home, and that lasts until it is
// closer than 10. The flag takes effect on the next frame, when aiProcessCharacter replaces the
// script's request.
void HomeLeash(AiLevel* level, AiCharacter* ch, AiBody* body) {
    if (!HomeKind(ch) || ch->holdWord != 0 || ch->homeRadius <= 0.0f || !(body->flags & AI_BODY_HOME_LEASH)) return;
    const VxVec* home = HomePoint(level, ch);
    if (!home) return;
    f32 r = ch->homeRadius;
    f32 d = VxVecDistXZ(home, &body->position, nullptr);
    if (ch->moveFlags & AI_MOVE_GOING_HOME) {
        if (d < r) ch->moveFlags &= ~AI_MOVE_GOING_HOME;
        return;
    }
    if (d > r + 0.5f) {
        ch->moveFlags |= AI_MOVE_GOING_HOME;
    } else if (d > r) {
        f32 sx = ch->steerTarget.x - body->position.x, sz = ch->steerTarget.z - body->position.z;
        f32 hx = home->x - body->position.x, hz = home->z - body->position.z;
        // A negative dot product means the steer target lies more than 90 degrees off the way
        // home. Moving along the edge or inwards stays allowed.
        if (sx * hx + sz * hz < 0.0f) {
            ch->steerTarget = body->position;
            ch->stopDistance = 0.0f;
        }
    }
}

// Turns the steer target into a nearby point for the owner to move to. Without useXyz only the
// horizontal distance counts.
void Output(AiCharacter* ch, AiBody* body, int useXyz) {
    f32 e = ch->stopDistance == 0.0f ? 0.0f : ch->moveRadius;
    VxVec diff;
    VxVecSub(&diff, &ch->steerTarget, &body->position);
    if (!useXyz) diff.y = 0.0f;
    f32 dist = VxVecLength(&diff);
    if (dist == 0.0f) {
        ch->moveOutput = body->position;
        return;
    }
    VxVec unit;
    VxVecScale(&unit, &diff, 1.0f / dist);
    // With a move radius of 1 and a stop distance of 3 the limit is 5. At distance 10 the output
    // is 1 ahead of the body; at 4.5 it is the point 4 short of the target, 0.5 ahead; at 3 it
    // lies 1 behind, so the character backs off. Both branches give 1 ahead at exactly 5, so the
    // output does not jump.
    if (dist > e + ch->moveRadius + ch->stopDistance) {
        VxVecAddScaled(&ch->moveOutput, &body->position, &unit, ch->moveRadius);
    } else {
        f32 shortOf = e + ch->stopDistance;
        if (shortOf == 0.0f) ch->moveOutput = ch->steerTarget;
        else VxVecAddScaled(&ch->moveOutput, &ch->steerTarget, &unit, -shortOf);
    }
}

void FormationRequest(AiCharacter* ch, AiGroup* g) {
    // A slot out of range leaves the previous request as it was.
    if (ch->groupSlot >= g->slotCount || ch->groupSlot >= AI_GROUP_SLOTS) return;
    const AiGroupSlot& s = g->slots[ch->groupSlot];
    f32 offset;
    if (ch->moveFlags & AI_MOVE_FORMATION_CENTRE) {
        offset = (g->flagByte & 1) ? 0.0f : -0.5f * g->spacing;
    } else {
        // Ranks spread out alternately to both sides: 0 stays on the slot, 1 goes to -1 spacing, 2
        // to +1, 3 to -2 and 4 to +2.
        offset = (f32)((ch->groupRank + 1) / 2) * g->spacing;
        if (ch->groupRank & 1) offset = -offset;
    }
    if (g->flags & AI_GROUP_REVERSED) offset = -offset;
    VxVec side = {offset, 0.0f, 0.0f}, w;
    VxVecRotateY(&w, &side, s.heading);
    VxVecAdd(&ch->moveTarget, &s.position, &w);
    // This is the network place of the slot itself, not of the sideways shifted target.
    ch->movePathPos = s.place;
    ch->moveStop = 0.0f;
    ch->moveDistance = 0.0f;
    ch->moveFlags = (ch->moveFlags & ~AI_MOVE_MODE_MASK) | (s.active ? AI_MODE_PATH : AI_MODE_HOLD) | AI_MOVE_FORMATION;
    // A far point ahead of the slot makes the members face nearly the same way despite their
    // offsets. It is kept in the character's scratch data because faceTarget is a pointer and must
    // outlive this call.
    VxVec ahead = {0.0f, 0.0f, 100.0f};
    VxVecRotateY(&w, &ahead, s.heading);
    VxVecAdd(&ch->scratch.actionFacePoint, &s.position, &w);
    ch->faceTarget = &ch->scratch.actionFacePoint;
}

}  // namespace

AiPlacement* aiCharacterPlacement(AiLevel* level, AiCharacter* ch) { return PlacementOf(level, ch); }

// Wipes the whole record, so script, group and placement have to be assigned afterwards. The body
// may be null; radius and positions then stay unset.
void aiCharacterInit(AiCharacter* ch, AiBody* body) {
    if (!ch) return;
    *ch = AiCharacter{};
    ch->body = body;
    // Zero is a valid index, so "none" needs its own value here and in the fields below.
    ch->placementIndex = AI_NONE8;
    ch->route = AI_NONE8;
    ch->exitCursor = 0;
    ch->nearestNode = AI_NONE8;
    ch->destinationNode = AI_NONE8;
    ch->currentNode = -1;
    ch->pathCursor = AI_NONE8;
    if (body) {
        body->ai = ch;
        ch->position = body->position;
        ch->moveRadius = 2.0f * body->radius;
        // Starting all points at the body keeps the first frame from steering towards the world
        // origin.
        ch->steerTarget = ch->moveOutput = ch->pathPoint = body->position;
    }
}

void aiSetState(AiCharacter* ch, AiState* state) {
    if (!ch) return;
    // Blocked messages survive a change of state only if the condition line asked for it, and the
    // request is used up by this one change.
    if (!(ch->runFlags & AI_RUN_KEEP_BLOCKED)) ch->blockedMessages = 0;
    ch->runFlags &= ~AI_RUN_KEEP_BLOCKED;
    ch->state = state;
    ch->action = nullptr;
    ch->pendingState = nullptr;
    // Raising this flag is what makes a state's expressions be evaluated once on entry and then
    // hold.
    ch->evalExprs = 1;
    if (state && state->actions.head) {
        ch->action = aiFirst<AiActionLine>(state->actions);
        ch->runFlags |= AI_RUN_ACTION_STARTS;
    }
}

// Switches at once, not through the pending state. Called from an action, it lets RunActions go on
// with the new state's first action in the same frame. An unknown name changes nothing and returns
// 0.
int aiGotoState(AiCharacter* ch, const char* name) {
    if (!ch || !ch->script) return 0;
    AiState* s = aiFindState(name, ch->script);
    if (!s) return 0;
    aiSetState(ch, s);
    return 1;
}

// Only raises the flags; the values change when the conditions or gates are next evaluated.
void aiRefreshExpressions(AiCharacter* ch) {
    if (!ch) return;
    ch->evalExprs = 1;
    ch->refEvalExprs = 1;
}

// An armed interrupt gives way to one of equal or higher priority: 5 refuses 4 but accepts another
// 5. The state is looked up now, in the current script. The time must be above zero, or
// aiRunScript does not count it down.
int aiSetInterruptState(AiCharacter* ch, int priority, int id, const char* stateName, f32 time) {
    if (!ch || (u8)priority < ch->interruptPriority) return 0;
    AiState* s = aiFindState(stateName, ch->script);
    if (!s) return 0;
    ch->interruptPriority = (u8)priority;
    ch->interruptId = (u8)id;
    ch->interruptState = s;
    ch->interruptTime = time;
    return 1;
}

void aiSetScript(AiLevel* level, AiCharacter*, AiCharacter* ch, AiPlacement* placement, const char* scriptName,
                 const char* stateName, int useDefault, AiScript* script, AiState* state) {
    if (!ch) return;
    // A script passed directly wins over the name. If neither gives one, the character keeps its
    // present script and only loses its interrupt.
    if (!script) script = aiFindScript(level, scriptName, useDefault, 1, 1);
    if (!script) {
        ClearInterrupt(ch);
        return;
    }
    // Set once and then kept, since this is where the outermost reference returns to.
    if (!ch->originalScript) ch->originalScript = script;
    ch->script = script;
    ch->pendingState = nullptr;
    for (int i = 0; i < AI_SCRIPT_PARAMS; ++i)
        ch->params[i] = placement && aiPlacementOverrides(placement, i) ? placement->params[i] : script->paramDefaults[i];
    AiState* s = state ? state : aiFindState(stateName, script);
    if (!s) s = aiFindState("Base", script);
    if (s) aiSetState(ch, s);
    // The interrupt's state belongs to the script just left, so it must not fire in the new one.
    // The reference depth is not touched here; callers adjust it themselves.
    ClearInterrupt(ch);
}

void aiRunScript(AiLevel* level, AiBody*, AiCharacter* ch, AiCharacter* scriptCh, f32 dt) {
    if (!scriptCh) return;
    scriptCh->stateTime += dt;
    // Checked from the outermost inwards, and leaving one drops those entered through it: with
    // three on the stack and a failing gate at index 1, the depth becomes 1 and the script of
    // entry 0 resumes. A reference without a gate is left only through its Base state.
    for (int i = 0; i < scriptCh->refDepth && i < AI_REF_DEPTH; ++i) {
        AiScriptRef* ref = scriptCh->refStack[i];
        if (!ref->gate.head) continue;
        if (Evaluate(level, scriptCh, ch, &ref->gate, GateCache(scriptCh))) continue;
        scriptCh->refDepth = i;
        LeaveReference(level, scriptCh, ch, i, ref);
        break;
    }
    // A pending state holds back the return, because the script is then about to move on from
    // Base.
    if (scriptCh->refDepth > 0 && !scriptCh->pendingState && scriptCh->script && scriptCh->state &&
        scriptCh->state == scriptCh->script->baseState) {
        int depth = --scriptCh->refDepth;
        LeaveReference(level, scriptCh, ch, depth, scriptCh->refStack[depth]);
    }
    if (scriptCh->pendingState) {
        aiSetState(scriptCh, scriptCh->pendingState);
    } else if (!scriptCh->state && scriptCh->script && scriptCh->script->states.head) {
        aiSetState(scriptCh, aiFirst<AiState>(scriptCh->script->states));
    }
    RunActions(level, scriptCh, ch, dt);
    // Runs after the actions, so a script entered here starts its own actions next frame. The
    // script's references come before the state's, and the first that can be entered wins.
    if (scriptCh->refDepth < AI_REF_DEPTH && scriptCh->script) {
        for (AiScriptRef* r = aiFirst<AiScriptRef>(scriptCh->script->refs); r; r = aiNext(r))
            if (TryReference(level, scriptCh, ch, r)) return;
        if (scriptCh->state)
            for (AiScriptRef* r = aiFirst<AiScriptRef>(scriptCh->state->refs); r; r = aiNext(r))
                if (TryReference(level, scriptCh, ch, r)) return;
    }
    // Frames in which a reference was entered return above and do not count down. When the
    // interrupt fires, the conditions are skipped, as they could move the character straight out
    // of its state.
    if (scriptCh->interruptTime > 0.0f) {
        scriptCh->interruptTime -= dt;
        if (scriptCh->interruptTime <= 0.0f && scriptCh->interruptState) {
            aiSetState(scriptCh, scriptCh->interruptState);
            scriptCh->interruptState = nullptr;
            scriptCh->interruptPriority = 0;
            return;
        }
    }
    if (!scriptCh->state) return;
    AiConditionLine* line = Evaluate(level, scriptCh, ch, &scriptCh->state->conditions, StateCache(scriptCh));
    if (!line) return;
    // Has to be set before the change of state, because aiSetState reads and clears it.
    if (line->flags & AI_COND_KEEP_BLOCKED) scriptCh->runFlags |= AI_RUN_KEEP_BLOCKED;
    else scriptCh->runFlags &= ~AI_RUN_KEEP_BLOCKED;
    // A holding line without a target leaves the state running.
    if (line->targetState) aiSetState(scriptCh, line->targetState);
}

void aiProcessCharacter(AiLevel* level, AiBody* body, AiCharacter* ch, int search, f32 dt, int useXyz, int runAi) {
    if (!ch || !body) return;
    AiCharacter* scriptCh = ch->scriptProxy ? ch->scriptProxy : ch;
    if (!(ch->moveFlags & AI_MOVE_INITIALISED)) {
        AiState* init = ch->script ? aiFindState("Initialise", ch->script) : nullptr;
        if (init) {
            // The Initialise state gets a single pass with no time elapsed, and wherever it leads,
            // the previous state is entered again from its first action. This happens even when
            // runAi is off.
            AiState* previous = ch->state;
            aiSetState(ch, init);
            aiRunScript(level, body, ch, ch, 0.0f);
            aiSetState(ch, previous);
        }
        ch->moveFlags |= AI_MOVE_INITIALISED;
    }
    if (!runAi) return;
    // Tracking comes before the script, so that actions and conditions see this frame's place on
    // the network.
    aiTrackPath(level, body, ch, search, dt);
    ch->moveFlags &= ~(AI_MOVE_FORMATION | AI_MOVE_CIRCLING | AI_MOVE_TO_NODE);
    ch->faceTarget = nullptr;
    if ((body->flags2 & AI_BODY2_PAD) && !(body->flags2 & AI_BODY2_PAD_AI)) {
        ch->navByte = 0;
        ch->holdWord = 0;
        // With the steer target on the body, Output leaves the character in place, so the AI does
        // not pull against the pad.
        ch->steerTarget = body->position;
        ch->moveFlags &= ~AI_MOVE_FRAME_BITS;
        ch->trackFlags &= ~AI_TRACK_ACCESS_USED;
    } else {
        body->flags2 &= ~AI_BODY2_AVOIDED;
        if (level && scriptCh->script) aiRunScript(level, body, ch, scriptCh, dt);
        ch->moveFlags &= ~AI_MOVE_FRAME_BITS;
        ch->routesTried = 0;
        // Done after the script has run, so the way home replaces whatever request its actions
        // made this frame.
        if (ch->moveFlags & AI_MOVE_GOING_HOME) {
            u32 kind = HomeKind(ch);
            AiPlacement* p = PlacementOf(level, ch);
            if (kind == 1 && p) {
                aiSetMoveRequest(ch, &p->origin, 0.0f, &p->place, AI_MODE_PATH, 0.0f);
            } else if (kind == 2 && ch->currentLocator) {
                AiPathPos place = aiLocatorPlace(ch->currentLocator);
                aiSetMoveRequest(ch, &ch->currentLocator->position, 0.0f, &place, AI_MODE_PATH, 0.0f);
            } else if (kind != 1 && kind != 2) {
                ch->moveFlags &= ~AI_MOVE_GOING_HOME;
            }
        }
        ServiceRequest(level, ch, body, dt);
        // Must follow ServiceRequest, whose steer target it may cancel, and precede Output, which
        // reads the result.
        HomeLeash(level, ch, body);
    }
    Output(ch, body, useXyz);
}

void aiSetMoveRequest(AiCharacter* ch, const VxVec* position, f32 stop, const AiPathPos* pathPos, u32 mode,
                      f32 distance) {
    if (!ch) return;
    AiGroup* g = ch->group;
    if (g && (g->flags & AI_GROUP_FORMATION)) {
        if (mode == AI_MODE_PATH || mode == AI_MODE_WANDER) {
            // The leader's request moves the group's slots on before it takes its own; the other
            // members only read their slots. Position, stop and distance passed in are not used in
            // these modes.
            if (g->leader && g->leader == ch->body)
                aiGroupForEach(g, mode == AI_MODE_PATH ? aiGroupFollowStep : aiGroupWanderStep);
            FormationRequest(ch, g);
            return;
        }
        // FormationRequest writes its own hold mode straight into the flags, so this change does
        // not reach it.
        if (mode == AI_MODE_HOLD) mode = AI_MODE_PATH;
    }
    // A null position or place keeps the one from the earlier request.
    if (position) ch->moveTarget = *position;
    if (pathPos) ch->movePathPos = *pathPos;
    ch->moveStop = stop;
    ch->moveDistance = distance;
    ch->moveFlags = (ch->moveFlags & ~AI_MOVE_MODE_MASK) | (mode & AI_MOVE_MODE_MASK);
}

void aiRequestFollow(AiBody* body, AiBody* target, u32 options, f32 distance) {
    if (!body || !body->ai || !target) return;
    AiCharacter* ch = body->ai;
    AiCharacter* tc = target->ai;
    // The follower stops short by the target's move radius, unless option 2 asks for none or the
    // target has no AI record.
    f32 stop = (options & 2) || !tc ? 0.0f : tc->moveRadius;
    if (!tc) {
        aiSetMoveRequest(ch, &target->position, stop, nullptr, AI_MODE_DIRECT, distance);
        return;
    }
    AiPathPos place = {};
    place.path = tc->path;
    place.connection = tc->connection;
    place.direction = tc->connectionDir;
    place.pathCursor = AI_NONE8;
    place.flags = tc->pathFlags & AI_PATH_INSIDE;
    place.t = tc->pathT;
    place.offset = tc->pathOffset;
    const AiPathPos* placeArg = tc->path ? &place : nullptr;
    bool onPath = true;
    // Option 1 takes the network only if it surely connects the two: same path, both on a
    // connection, and a next hop from one connection's first node to the other's. Otherwise the
    // follower heads directly for the target.
    if (options & 1) {
        onPath = false;
        if (ch->path && ch->path == tc->path && ch->connection && tc->connection &&
            ((tc->pathFlags & AI_PATH_INSIDE) || ch->connection != tc->connection) &&
            !(ch->moveFlags & AI_MOVE_TRY_ROUTE)) {
            int a = ch->connection->a, b = tc->connection->a;
            onPath = a == b || (ch->path->nextHop && ch->path->nextHop[a][b] != AI_NONE8);
        }
    }
    // Over the network the goal is the target's point on the path; the direct way uses its actual
    // position.
    if (onPath) aiSetMoveRequest(ch, &tc->pathPoint, stop, placeArg, AI_MODE_PATH, distance);
    else aiSetMoveRequest(ch, &target->position, stop, placeArg, AI_MODE_DIRECT, distance);
}

// Memory comes from the caller's block between cursor and limit. Null means a count of zero or
// less, or no room.
AiMessagePool* aiMessagePoolCreate(u8** cursor, u8** limit, int count) {
    if (count <= 0) return nullptr;
    AiMessagePool* pool = static_cast<AiMessagePool*>(aiAlloc(cursor, limit, sizeof(AiMessagePool)));
    if (!pool) return nullptr;
    pool->records = static_cast<AiMessage*>(aiAlloc(cursor, limit, sizeof(AiMessage) * (u32)count));
    if (!pool->records) return nullptr;
    pool->count = count;
    aiMessagePoolReset(pool);
    return pool;
}

// Clears every record, so message pointers kept from earlier finds no longer stand for their names
// and must be looked up again.
void aiMessagePoolReset(AiMessagePool* pool) {
    if (!pool) return;
    // The lists are emptied first because wiping the records destroys the links they are chained
    // by.
    pool->freeList = {};
    pool->usedList = {};
    for (s32 i = 0; i < pool->count; ++i) {
        pool->records[i] = AiMessage{};
        VxDListAppend(&pool->freeList, &pool->records[i].link);
    }
}

AiMessage* aiMessageFind(AiMessagePool* pool, const char* name, AiMessage* message) {
    // A pointer kept from an earlier call skips the search by name.
    if (message) return message;
    if (!pool || !name) return nullptr;
    for (AiMessage* m = aiFirst<AiMessage>(pool->usedList); m; m = aiNext(m))
        if (VxStrNICmp(m->name, name, AI_MESSAGE_NAME) == 0) return m;
    // An unknown name claims a free record, so asking for a message also creates it. With none
    // left the result is null.
    AiMessage* m = aiFirst<AiMessage>(pool->freeList);
    if (!m) return nullptr;
    VxDListRemove(&pool->freeList, &m->link);
    VxDListAppend(&pool->usedList, &m->link);
    VxStrNCpy(m->name, name, AI_MESSAGE_NAME);
    return m;
}

// Creates the message if needed; a null result means the value was not stored.
AiMessage* aiMessageSet(AiMessagePool* pool, const char* name, f32 value, AiMessage* message) {
    AiMessage* m = aiMessageFind(pool, name, message);
    if (m) m->value = value;
    return m;
}
