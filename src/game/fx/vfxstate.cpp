// VFX sequences.
//
// A VFX sequence is a named, timed script of effect triggers. Each key fires
// one thing at a time offset from the sequence's start, placed by a matrix
// of its own in the frame of the matrix the sequence is played at: a
// particle effect, a PART emitter, a sound, another sequence, a cut-scene, a
// named object of the VFX scene shown with an animation and fades, a game
// parameter or a game function.
//
// Everything here lives in memory carved once from the persistent cursor
// when the effects manager is made (VfxInit) and is never freed piecemeal:
// the state with the player's 40 slots and the 350 VFX_SPECIAL handles,
// the pool of instance blocks Cutscene keys build in, and the 10240-byte
// string pool. The script reader (vfxscript.cpp) adds the sequence table,
// the key arrays and the 350 animation records. Names handed out point into
// the sequences or the string pool and hold for the whole run.
//
// Limits: 150 sequences of 32 keys, names of 30 characters (longer ones are
// cut), 350 object handles, 350 animation records, 512 cut-scene names. A
// full pool drops the request; the object pools say so on the console.
// Without a state (no room for it) every operation gives its empty result.
//
// The game offers cut-scenes, parameters and game functions through the
// hooks (VfxSetHooks); until it does, Param and Callback lines are not read
// and Cutscene keys keep their names but never start.
#include "game/fx/vfxstate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/shell/editorshooks.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/vxparticle.h"
#include "pc/audio.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxcore/vxstr.h"

VfxState* g_vfxState = nullptr;
VxMaterial* g_vfxOverlayMaterial = nullptr;
u8 g_vfxEditorOpen = 0;
VxFont* g_vfxEditorFont = nullptr;
u8 g_vfxScriptLoaded = 0;
u8 g_vfxFullCapacity = 0;

namespace {

constexpr int kConsoleLine = 128;

s32 FindSequence(const VfxState* s, const char* name) {
    for (s32 i = 0; i < s->sequenceCount; ++i)
        if (VxStrICmp(s->sequences[i].name, name) == 0) return i;
    return -1;
}

const VfxHooks* Hooks() { return g_vfxState ? &g_vfxState->hooks : nullptr; }

}  // namespace

void VfxConsoleMessage(const char* format, ...) {
    if (!g_shellEditor.consoleMessage) return;
    char text[kConsoleLine];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_shellEditor.consoleMessage(0, VFX_CONSOLE_FAILURE, text);
}

void VfxForget() {
    g_vfxState = nullptr;
    g_vfxScriptLoaded = 0;
    g_vfxFullCapacity = 0;
}

void VfxSetScene(VxScene* scene) {
    if (g_vfxState) g_vfxState->scene = scene;
}

void VfxSetHooks(const VfxHooks* hooks) {
    if (g_vfxState) g_vfxState->hooks = hooks ? *hooks : VfxHooks{};
}

s32 VfxFind(const char* name) {
    if (!name || !g_vfxState) return -1;
    return FindSequence(g_vfxState, name);
}

const char* VfxGetName(s32 index) {
    const VfxSequence* s = VfxSequenceGet(index);
    return s ? s->name : nullptr;
}

VfxSequence* VfxSequenceGet(s32 index) {
    VfxState* s = g_vfxState;
    if (!s || !s->sequences || index < 0 || index >= s->sequenceCount) return nullptr;
    return &s->sequences[index];
}

VfxSequence* VfxSequenceCreate(const char* name) {
    VfxState* s = g_vfxState;
    if (!s || !s->sequences || !name) return nullptr;
    if (s->sequenceCount >= VFX_MAX_SEQUENCES || s->sequenceCount >= s->sequenceCapacity) return nullptr;
    // Names are unique as kept: two long names that share their first 30
    // characters would be one name once cut.
    char kept[VFX_NAME_KEPT + 1];
    VxStrNCpy(kept, name, (int)sizeof kept);
    if (FindSequence(s, kept) >= 0) return nullptr;
    VfxSequence* q = &s->sequences[s->sequenceCount++];
    VxStrNCpy(q->name, kept, VFX_NAME_KEPT + 1);
    q->keyCount = 0;
    q->time = 0.0f;
    return q;
}

char* VfxStringPoolAdd(const char* text) {
    VfxState* s = g_vfxState;
    if (!text || !s || !s->poolBase) return nullptr;
    const size_t n = std::strlen(text) + 1;
    if ((size_t)(s->poolBase + VFX_STRING_POOL_SIZE - s->poolCursor) < n) return nullptr;
    char* copy = s->poolCursor;
    std::memcpy(copy, text, n);
    s->poolCursor += n;
    return copy;
}

s32 VfxCutsceneNameFind(const char* name) {
    VfxState* s = g_vfxState;
    if (!s || !name) return -1;
    for (s32 i = 0; i < s->cutsceneNameCount; ++i)
        if (s->cutsceneNames[i] && VxStrICmp(s->cutsceneNames[i], name) == 0) return i;
    return -1;
}

s32 VfxCutsceneNameAdd(const char* name) {
    VfxState* s = g_vfxState;
    if (!s || !name) return -1;
    const s32 found = VfxCutsceneNameFind(name);
    if (found >= 0) return found;
    if (s->cutsceneNameCount >= VFX_CUTSCENE_NAMES) return -1;
    s->cutsceneNames[s->cutsceneNameCount] = VfxStringPoolAdd(name);
    return s->cutsceneNameCount++;
}

const char* VfxCutsceneNameGet(s32 index) {
    VfxState* s = g_vfxState;
    if (!s || index < 0 || index >= s->cutsceneNameCount) return nullptr;
    return s->cutsceneNames[index];
}

void VfxSpecialResolve(const char* name, VxHSpecial** handle, VfxSpecialAnim** anim) {
    if (handle) *handle = nullptr;
    if (anim) *anim = nullptr;
    VfxState* s = g_vfxState;
    if (!s || !name || !handle || !anim) return;
    for (s16 i = 0; i < s->specialCount && !*handle; ++i) {
        const char* n = VxSpecialGetName(&s->specials[i]);
        if (n && VxStrICmp(n, name) == 0) *handle = &s->specials[i];
    }
    if (!*handle) {
        if (s->specialCount < VFX_SPECIAL_HANDLES) {
            VxHSpecial* h = &s->specials[s->specialCount++];
            // The handle stays taken, empty, when the scene lacks the object.
            if (!VxSpecialFind(s->scene, h, name)) VfxConsoleMessage("VFX: Unable to find special object <%s>", name);
            *handle = h;
        } else {
            VfxConsoleMessage("VFX: Not enough VFX_SPECIAL slots!");
        }
    }
    if (s->anims && s->animCount < VFX_SPECIAL_ANIMS && s->animCount < s->animCapacity)
        *anim = &s->anims[s->animCount++];
    else
        VfxConsoleMessage("VFX: Not enough VFX_KEY_EXTRA_SPECIAL slots!");
}

int VfxKeyCheckScreenCopy(VfxKey* key) {
    if (!key || key->kind != VFX_KEY_SPECIAL || !key->item.special) return 0;
    const VxHSpecial* h = key->item.special;
    int found = 0;
    const s32 n = VxSpecialGetMaterialCount(h);
    for (s32 i = 0; i < n && !found; ++i) {
        const VxMaterial* m = VxSpecialGetMaterial(h, i);
        found = m && reinterpret_cast<const u8*>(m)[VFX_MATERIAL_KIND_BYTE] == VFX_SCREEN_COPY_MATERIAL;
    }
    if (found) key->flags |= VFX_KEY_SCREEN_COPY;
    else key->flags &= (u8)~VFX_KEY_SCREEN_COPY;
    return found;
}

VfxOffers<CutsceneDescription*> VfxOfferedCutscenes() {
    const VfxHooks* h = Hooks();
    return h ? VfxOffers<CutsceneDescription*>{h->cutsceneCount, h->cutsceneInfo} : VfxOffers<CutsceneDescription*>{};
}

VfxOffers<VfxParam*> VfxOfferedParams() {
    const VfxHooks* h = Hooks();
    return h ? VfxOffers<VfxParam*>{h->paramCount, h->paramInfo} : VfxOffers<VfxParam*>{};
}

VfxOffers<VfxCallback> VfxOfferedCallbacks() {
    const VfxHooks* h = Hooks();
    return h ? VfxOffers<VfxCallback>{h->callbackCount, h->callbackInfo} : VfxOffers<VfxCallback>{};
}

const char* VfxHookCutsceneName(CutsceneDescription* value) { return VfxOfferedCutscenes().NameOf(value); }
const char* VfxHookParamName(VfxParam* value) { return VfxOfferedParams().NameOf(value); }
const char* VfxHookCallbackName(VfxCallback value) { return VfxOfferedCallbacks().NameOf(value); }

const char* VfxKeyItemName(const VfxKey* key) {
    if (!key) return nullptr;
    const char* name = nullptr;
    switch (key->kind) {
    case VFX_KEY_PARTICLE:
        if (const VxParticleType* t = VxParticleTypeGet(key->item.index)) name = t->name;
        break;
    case VFX_KEY_PART:
        if (g_shellWorld.partTypeName && key->item.index >= 0) name = g_shellWorld.partTypeName(key->item.index);
        break;
    case VFX_KEY_SFX: name = AudioGetSoundName(key->item.index); break;
    case VFX_KEY_VFX: name = VfxGetName(key->item.index); break;
    case VFX_KEY_CUTSCENE:
        if (key->item.cutscene && key->cutsceneName != 0) name = VfxCutsceneNameGet(key->cutsceneName);
        else name = VfxHookCutsceneName(key->item.cutscene);
        break;
    case VFX_KEY_SPECIAL:
        if (key->item.special) name = VxSpecialGetName(key->item.special);
        break;
    case VFX_KEY_PARAM: name = VfxHookParamName(key->item.param); break;
    case VFX_KEY_CALLBACK: name = VfxHookCallbackName(key->item.callback); break;
    default: break;
    }
    return name ? name : key->storedName;
}

void VfxRequestCutscenes(VfxSequence* sequence, int force) {
    const VfxHooks* h = Hooks();
    if (!h || !h->cutsceneRequest || !sequence || !sequence->keys) return;
    for (int i = 0; i < sequence->keyCount; ++i)
        if (sequence->keys[i].kind == VFX_KEY_CUTSCENE) sequence->keys[i].flags &= (u8)~VFX_KEY_REQUESTED;
    for (int i = 0; i < sequence->keyCount; ++i) {
        VfxKey& k = sequence->keys[i];
        if (k.kind != VFX_KEY_CUTSCENE || (k.item.cutscene && !force) || (k.flags & VFX_KEY_REQUESTED)) continue;
        k.flags |= VFX_KEY_REQUESTED;
        h->cutsceneRequest(VfxCutsceneNameGet(k.cutsceneName));
    }
}

VfxKey* VfxKeyCreate(VfxSequence* sequence, s8 kind, f32 time) {
    if (!sequence || !sequence->keys || !g_vfxFullCapacity || sequence->keyCount >= VFX_MAX_KEYS) return nullptr;
    if (kind < 0 || kind >= VFX_KEY_KINDS) return nullptr;
    VfxKey* k = &sequence->keys[sequence->keyCount++];
    std::memset(k, 0, sizeof *k);
    k->kind = kind;
    k->time = time;
    k->matrix = VxMtxIdentity;
    switch (kind) {
    case VFX_KEY_PARTICLE:
        k->valueA = 1.0f;
        k->priority = 30000;
        break;
    case VFX_KEY_CUTSCENE:
        k->valueA = 30.0f;
        k->alpha = 1.0f;
        break;
    case VFX_KEY_SPECIAL: {
        k->valueA = 1.0f;
        k->alpha = 1.0f;
        VfxState* s = g_vfxState;
        if (s && s->anims && s->animCount < VFX_SPECIAL_ANIMS && s->animCount < s->animCapacity) {
            VfxSpecialAnim* a = &s->anims[s->animCount++];
            std::memset(a, 0, sizeof *a);
            a->scaleFrom = a->scaleTo = 1.0f;
            a->scaleXFrom = a->scaleXTo = a->scaleYFrom = a->scaleYTo = a->scaleZFrom = a->scaleZTo = 1.0f;
            k->anim = a;
        } else {
            VfxConsoleMessage("Not enough VFX_KEY_EXTRA_SPECIAL slots for new key");
        }
        break;
    }
    default:
        k->valueA = 1.0f;
        k->valueB = 1.0f;
        break;
    }
    return k;
}
