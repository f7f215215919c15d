// Display scenes.
//
// A display scene is the unit in which 3D drawing is ordered: a sort key,
// one display list and the display that owns it. Registering a display puts
// its display scenes into one registry kept in ascending key order (a
// singly linked list sorted on insertion, so a stage's snapshot is one
// ordered walk). A key's low 17 bits are the sort value the scene file or
// the material gives; the bits above hold a material class, so display
// scenes of one class sort together.
//
// At the end of every render stage the display scenes that have something
// to draw are snapshotted into a stage record in the frame's command
// stream; the frame draw runs the stages' records in order. A display scene
// is queued at most once a frame. The display scenes of the dynamic display
// (the dynamic-material display scene) are copied per stage instead: the
// copy's list holds, for each batch that received chunks, the batch's
// material item and a jump to its chunks, whose end is turned back into the
// copy, so what was drawn in one stage runs in that stage only.
//
// The dynamic-material display scene keeps one short list per dynamic
// material (128 at most), grouped by key into display scenes; creation and
// release only queue, and the frame's fix-up applies the queues.
//
// Limits, each refused with a warning rather than run past: 256 registered
// displays, 4 stage records a frame, 128 dynamic materials and display
// scenes, 128 queued additions and releases a frame. Everything here is
// guarded by the display-list lock, so loader threads may register
// displays while the main thread builds or draws; running a stage takes the
// device lock after it.
#include "vx2api/vx3d/vxdisplay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The display-list lock for the life of a scope; a refused lock runs
// nothing.
struct Lock {
    int held = VxDListLockEnter();
    ~Lock() {
        if (held) VxDListLockLeave();
    }
};

struct Slot {
    VxMaterial* material;
    VxDisplayBatch* batch;
};

struct Dynamic {
    VxSceneDisplay* display;
    Slot slots[VX_DYN_BATCHES];
    s32 used;
    u8* uses;                          // use count per slot
    u8* listUsed;                      // per pooled list
    VxDListItem* lists;                // 128 lists of 8 items
    VxPtr32<VxMaterial>* addQueue;
    VxPtr32<VxMaterial>* releaseQueue;
    u32 addCount, releaseCount;
    VxDisplayScene* scenes[VX_DYN_SCENES];  // the display scenes in use
    s32 sceneCount;
};

struct State {
    VxDisplayScene* head;
    s32 count;
    VxSceneDisplay* displays[VX_DISPLAY_REGISTERED_MAX];
    u32 displayCount;
    VxStageRecord stages[VX_STAGE_RECORDS];
    s32 stageCount;
    VxDisplayScrollNode* scroll;
    f32 scrollTime;
    VxDisplayDumpHooks dump;
    Dynamic dyn;
};
State g;

// ---- the registry ----

// Unlinks a display scene; 0 when it is not in the registry.
int Unlink(VxDisplayScene* scene) {
    VxDisplayScene* previous = nullptr;
    for (VxDisplayScene* s = g.head; s; previous = s, s = s->next) {
        if (s != scene) continue;
        if (previous)
            previous->next = s->next.Get();
        else
            g.head = s->next;
        s->next = nullptr;
        --g.count;
        return 1;
    }
    return 0;
}

s32 DisplayIndex(const VxSceneDisplay* d) {
    for (u32 i = 0; i < g.displayCount; ++i)
        if (g.displays[i] == d) return (s32)i;
    return -1;
}

void ResetBatchChain(VxDisplayBatch* b) { VxDisplayBatchReset(b); }

// ---- the dynamic-material display scene ----

s32 SlotOf(const VxMaterial* m) {
    for (s32 i = 0; i < g.dyn.used; ++i)
        if (g.dyn.slots[i].material == m) return i;
    return -1;
}

VxDisplayScene* DynSceneOf(s32 key) {
    for (s32 i = 0; i < g.dyn.sceneCount; ++i)
        if (g.dyn.scenes[i]->key == key) return g.dyn.scenes[i];
    return nullptr;
}

// Slot order is batch order: the display's tables follow the slots.
void Renumber() {
    Dynamic& d = g.dyn;
    for (s32 i = 0; i < VX_DYN_BATCHES; ++i) {
        VxDisplayBatch* b = d.slots[i].batch;
        b->index = i;
        d.display->batches[i] = b;
        d.display->batchMaterials[i] = i < d.used ? d.slots[i].material : nullptr;
    }
}

void FirstBatches() {
    Dynamic& d = g.dyn;
    for (s32 k = 0; k < d.sceneCount; ++k) {
        VxDisplayScene* s = d.scenes[k];
        s->firstBatch = 0;
        if (!s->batchCount) continue;
        for (s32 i = 0; i < d.used; ++i)
            if (VxDisplayMaterialKey(d.slots[i].material) == s->key) {
                s->firstBatch = (u16)i;
                break;
            }
    }
}

// Where a list's end item leads: the next list of its display scene, or
// nothing.
VxDListItem* Onward(VxDListItem* list) {
    const VxDListItem& last = list[VX_DYN_LIST_LAST];
    return last.kind == VX_DLIST_JUMP ? (VxDListItem*)last.data.Get() : nullptr;
}

void ApplyRelease(VxMaterial* m) {
    Dynamic& d = g.dyn;
    const s32 slot = SlotOf(m);
    if (slot < 0) return;
    if (--d.uses[slot] > 0) return;
    VxDisplayBatch* batch = d.slots[slot].batch;
    VxDListItem* list = batch->head;
    if (VxDisplayScene* scene = DynSceneOf(VxDisplayMaterialKey(m))) {
        if (scene->list.Get() == list) {
            scene->list = Onward(list);
        } else {
            for (VxDListItem* l = scene->list; l; l = Onward(l))
                if (Onward(l) == list) {
                    l[VX_DYN_LIST_LAST] = list[VX_DYN_LIST_LAST];
                    break;
                }
        }
        if (scene->batchCount > 0) --scene->batchCount;
        if (scene->batchCount == 0) {
            Unlink(scene);
            s32 k = 0;
            while (k < d.sceneCount && d.scenes[k] != scene) ++k;
            for (; k + 1 < d.sceneCount; ++k) d.scenes[k] = d.scenes[k + 1];
            --d.sceneCount;
            std::memset(scene, 0, sizeof *scene);
            scene->owner = d.display;
        }
    }
    if (list) {
        VxDListItemSet(&list[VX_DYN_LIST_LAST], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        const s32 pooled = (s32)((list - d.lists) / (s32)VX_DYN_LIST_ITEMS);
        if (pooled >= 0 && pooled < VX_DYN_BATCHES) d.listUsed[pooled] = 0;
    }
    // The slot goes; its batch record moves to the free end.
    for (s32 i = slot; i + 1 < VX_DYN_BATCHES; ++i) {
        d.slots[i] = d.slots[i + 1];
        d.uses[i] = d.uses[i + 1];
    }
    d.slots[VX_DYN_BATCHES - 1] = Slot{nullptr, batch};
    d.uses[VX_DYN_BATCHES - 1] = 0;
    --d.used;
    batch->head = nullptr;
    batch->returnItem = nullptr;
    ResetBatchChain(batch);
    Renumber();
    FirstBatches();
    m->batch = nullptr;
}

void ApplyAdd(VxMaterial* m) {
    Dynamic& d = g.dyn;
    const s32 existing = SlotOf(m);
    if (existing >= 0) {
        if (d.uses[existing] < 255) ++d.uses[existing];
        return;
    }
    s32 pooled = 0;
    while (pooled < VX_DYN_BATCHES && d.listUsed[pooled]) ++pooled;
    if (d.used >= VX_DYN_BATCHES || pooled >= VX_DYN_BATCHES) {
        VX_WARNING("dynamic materials: all %d slots are taken, a material is not drawn", VX_DYN_BATCHES);
        return;
    }
    const s32 key = VxDisplayMaterialKey(m);
    VxDisplayScene* scene = DynSceneOf(key);
    if (!scene && d.sceneCount >= VX_DYN_SCENES) {
        VX_WARNING("dynamic materials: all %d display scenes are taken, a material is not drawn", VX_DYN_SCENES);
        return;
    }
    s32 at = 0;
    while (at < d.used && VxDisplayMaterialKey(d.slots[at].material) < key) ++at;
    VxDisplayBatch* batch = d.slots[d.used].batch;
    for (s32 i = d.used; i > at; --i) {
        d.slots[i] = d.slots[i - 1];
        d.uses[i] = d.uses[i - 1];
    }
    d.slots[at] = Slot{m, batch};
    d.uses[at] = 1;
    ++d.used;
    m->batch = batch;
    u8* cursor = (u8*)(d.lists + pooled * (s32)VX_DYN_LIST_ITEMS);
    VxDListItem* list = VxDisplayMaterialList(m, &cursor);
    d.listUsed[pooled] = 1;
    batch->head = list;
    batch->returnItem = &list[VX_DYN_LIST_ENTRY];
    ResetBatchChain(batch);
    if (scene) {
        VxDListItemSet(&list[VX_DYN_LIST_LAST], VX_OP_NEXT, VX_DLIST_JUMP, scene->list.Get());
        scene->list = list;
    } else {
        // A display-scene record of the display that no key uses.
        VxDisplayScene* records = d.display->scenes;
        for (s32 i = 0; i < VX_DYN_SCENES && !scene; ++i) {
            int taken = 0;
            for (s32 k = 0; k < d.sceneCount && !taken; ++k) taken = d.scenes[k] == &records[i];
            if (!taken) scene = &records[i];
        }
        std::memset(scene, 0, sizeof *scene);
        scene->key = key;
        scene->list = list;
        scene->owner = d.display;
        d.scenes[d.sceneCount++] = scene;
        VxDisplaySceneInsert(scene);
    }
    ++scene->batchCount;
    Renumber();
    FirstBatches();
}

// ---- the stage snapshot ----

// The copy of a dynamic display's display scene for this stage: for every
// batch that received chunks, its material item and a jump into its
// chunks, whose end returns here.
VxDisplayScene* CopyDynamic(VxDisplayScene* s) {
    VxSceneDisplay* owner = s->owner;
    u32 fed = 0;
    for (u32 k = 0; k < s->batchCount; ++k) {
        const s32 i = s->firstBatch + (s32)k;
        VxDisplayBatch* b = i < owner->batchCount ? owner->batches[i].Get() : nullptr;
        fed += b && b->currentTail.Get() != b->staticTail.Get();
    }
    // Nothing received since the last stage: a copy would be an empty list
    // that still takes one of the frame's stage records.
    if (fed == 0) return nullptr;
    VxDisplayScene* copy = (VxDisplayScene*)VxStreamTake(sizeof(VxDisplayScene), 4);
    VxDListItem* list = copy ? (VxDListItem*)VxStreamTake((2 * fed + 1) * (u32)sizeof(VxDListItem)) : nullptr;
    if (!list) return nullptr;
    std::memset(copy, 0, sizeof *copy);
    copy->key = s->key;
    copy->owner = owner;
    copy->batchCount = s->batchCount;
    copy->firstBatch = s->firstBatch;
    copy->list = list;
    u32 j = 0;
    for (u32 k = 0; k < s->batchCount; ++k) {
        const s32 i = s->firstBatch + (s32)k;
        VxDisplayBatch* b = i < owner->batchCount ? owner->batches[i].Get() : nullptr;
        if (!b || b->currentTail.Get() == b->staticTail.Get() || !b->head) continue;
        const VxDListItem* head = b->head;
        list[j++] = head[1].opcode == VX_OP_MTL ? head[1] : head[3];
        list[j++] = *b->staticTail.Get();
        b->currentTail->data = &list[j];
        ResetBatchChain(b);
    }
    VxDListItemSet(&list[j], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    copy->flags |= VX_DSCENE_QUEUED;
    return copy;
}

void DumpHeading(const VxDisplayScene* s) {
    char text[192];
    const VxSceneDisplay* owner = s->owner;
    if (owner && owner->name)
        std::snprintf(text, sizeof text, "Display Scene : %.120s (sort: %d)", owner->name.Get(), s->key);
    else
        std::snprintf(text, sizeof text, "Display Scene : UNKNOWN (sort: %d)", s->key);
    g.dump.write(text);
    g.dump.write("<font face=courier new>\n");
    if (g.dump.list) g.dump.list(s->list);
}

f32 ScrollAxis(u8 mode, f32 offset, f32 amplitude, f32 speed, f32 dt, f32 time) {
    switch (mode) {
    case 2: {
        const f32 v = offset + dt * speed;
        return v - std::floor(v);
    }
    case 3: return amplitude * VxAngSin((VxAngle)(s64)(time * speed * 65536.0f));
    case 4: return amplitude * VxAngCos((VxAngle)(s64)(time * speed * 65536.0f));
    default: return 0.0f;
    }
}

}  // namespace

// ---- start-up ----

void VxDisplayScenesInit(u8**, u8*) {
    Lock lock;
    Dynamic keep = g.dyn;
    const VxDisplayDumpHooks dump = g.dump;
    std::memset((void*)&g, 0, sizeof g);
    g.dyn = keep;
    g.dump = dump;
}

void VxDisplayRegisterHooks() {
    VxRndrHooks h = *VxRndrGetHooks();
    h.displayScenesInit = VxDisplayScenesInit;
    h.dynamicMaterialAdd = VxDynMaterialQueueAdd;
    h.dynamicMaterialRelease = VxDynMaterialQueueRelease;
    VxRndrSetHooks(&h);
}

void VxDisplayShutdown() {
    VxRndrHooks h = *VxRndrGetHooks();
    if (h.dynamicMaterialAdd == VxDynMaterialQueueAdd) {
        h.displayScenesInit = nullptr;
        h.dynamicMaterialAdd = nullptr;
        h.dynamicMaterialRelease = nullptr;
        VxRndrSetHooks(&h);
    }
    std::memset((void*)&g, 0, sizeof g);
}

// ---- the registry ----

void VxDisplaySceneInsert(VxDisplayScene* scene) {
    if (!scene) return;
    VxDisplayScene* previous = nullptr;
    VxDisplayScene* s = g.head;
    while (s && s->key < scene->key) {
        previous = s;
        s = s->next;
    }
    scene->next = s;
    if (previous)
        previous->next = scene;
    else
        g.head = scene;
    ++g.count;
}

int VxSceneDisplayRegister(VxSceneDisplay* display) {
    if (!display) return 0;
    Lock lock;
    if (!lock.held) return 0;
    if (DisplayIndex(display) >= 0) {
        VX_WARNING("VxSceneDisplayRegister: the display is registered already");
        return 0;
    }
    if (g.displayCount >= VX_DISPLAY_REGISTERED_MAX) {
        VX_WARNING("VxSceneDisplayRegister: all %u displays are registered, one more refused", VX_DISPLAY_REGISTERED_MAX);
        return 0;
    }
    g.displays[g.displayCount++] = display;
    VxSceneDisplaySwap(display, 1);
    const s32 klass = VxMaterialGetClassCurrent();
    for (s32 i = 0; display->scenes && i < display->sceneCount; ++i) {
        VxDisplayScene* s = &display->scenes[i];
        if (klass != 0) s->key += klass * (1 << VX_DSCENE_CLASS_SHIFT);
        VxDisplaySceneInsert(s);
    }
    if (VxDisplayScrollNode* node = display->scroll) {
        node->next = g.scroll;
        g.scroll = node;
    }
    display->flags &= ~(VX_DISPLAY_DYNAMIC | VX_DISPLAY_COPY);
    display->fadeOutput = nullptr;
    return 1;
}

int VxSceneDisplayUnregister(VxSceneDisplay* display) {
    if (!display) return 0;
    Lock lock;
    if (!lock.held) return 0;
    const s32 index = DisplayIndex(display);
    if (index < 0) {
        VX_WARNING("VxSceneDisplayUnregister: the display is not registered");
        return 0;
    }
    for (s32 i = 0; display->scenes && i < display->sceneCount; ++i)
        if (!Unlink(&display->scenes[i]))
            VX_WARNING("VxSceneDisplayUnregister: display scene %d of the display is not in the registry", i);
    VxDisplayScrollNode* previous = nullptr;
    for (VxDisplayScrollNode* n = g.scroll; n; previous = n, n = n->next)
        if (n == display->scroll.Get()) {
            if (previous)
                previous->next = n->next.Get();
            else
                g.scroll = n->next;
            break;
        }
    for (u32 i = (u32)index; i + 1 < g.displayCount; ++i) g.displays[i] = g.displays[i + 1];
    --g.displayCount;
    return 1;
}

void VxDisplayFrameFlip() {
    Lock lock;
    if (!lock.held) return;
    if (VxSceneDisplay* d = g.dyn.display) {
        d->flags ^= VX_DISPLAY_BUFFER;
        VxSceneDisplaySwap(d, 0);
    }
    for (u32 i = 0; i < g.displayCount; ++i) {
        VxSceneDisplay* d = g.displays[i];
        d->flags ^= VX_DISPLAY_BUFFER;
        VxSceneDisplaySwap(d, 0);
        if (d->scene) ((u32*)d->scene.Get())[17] = 0;  // the scene's per-frame word
    }
    g.stageCount = 0;
    for (VxDisplayScene* s = g.head; s; s = s->next) s->flags &= ~VX_DSCENE_QUEUED;
    VxRenderStateInvalidate();
}

s32 VxDisplayStageSnapshot() {
    Lock lock;
    if (!lock.held) return -1;
    VxPtr32<VxDisplayScene>* array = (VxPtr32<VxDisplayScene>*)VxStreamTake((u32)(g.count + 1) * 4);
    if (!array) return -1;
    s32 n = 0;
    for (VxDisplayScene* s = g.head; s && n <= g.count; s = s->next) {
        VxSceneDisplay* owner = s->owner;
        if (owner && (owner->flags & VX_DISPLAY_DYNAMIC)) {
            if (!(owner->flags & VX_DISPLAY_DREW)) continue;
            if (VxDisplayScene* copy = CopyDynamic(s)) array[n++] = copy;
            continue;
        }
        if (s->flags & VX_DSCENE_QUEUED) continue;
        if (owner && !(owner->flags & (VX_DISPLAY_DREW | VX_DISPLAY_CLIPPED))) continue;
        array[n++] = s;
        s->flags |= VX_DSCENE_QUEUED;
    }
    // A stage with nothing to draw takes no record, so only stages with
    // content count against the frame's records.
    if (n == 0) return -1;
    if (g.stageCount >= (s32)VX_STAGE_RECORDS) {
        VX_WARNING("VxDisplayStageSnapshot: the frame's %u stage records are taken, a stage is not drawn",
                   VX_STAGE_RECORDS);
        for (s32 i = 0; i < n; ++i) array[i]->flags &= ~VX_DSCENE_QUEUED;
        return -1;
    }
    VxStageRecord& r = g.stages[g.stageCount];
    r.count = n;
    r.scenes = array;
    VxDListItemSet(&r.closing, VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    return g.stageCount++;
}

void VxDisplayScenesRun(s32 stage) {
    Lock lock;
    if (!lock.held) return;
    if (stage < 0 || stage >= g.stageCount) {
        VX_WARNING("VxDisplayScenesRun: stage %d outside the frame's %d", stage, g.stageCount);
        return;
    }
    VxRndrDeviceLockEnter();
    const VxStageRecord& r = g.stages[stage];
    const int dumping = g.dump.active && g.dump.write && g.dump.active();
    for (s32 i = 0; i < r.count; ++i) {
        const VxDisplayScene* s = r.scenes[i];
        if (dumping) DumpHeading(s);
        VxDListRun(s->list);
    }
    VxDListRun(&r.closing);
    VxRndrDeviceLockLeave();
}

VxDisplayScene* VxDisplaySceneFirst() { return g.head; }
s32 VxDisplaySceneCount() { return g.count; }
u32 VxSceneDisplayRegisteredCount() { return g.displayCount; }
VxSceneDisplay* VxSceneDisplayRegisteredGet(u32 i) { return i < g.displayCount ? g.displays[i] : nullptr; }
s32 VxDisplayStageCount() { return g.stageCount; }

const VxStageRecord* VxDisplayGetStage(s32 stage) {
    return stage >= 0 && stage < g.stageCount ? &g.stages[stage] : nullptr;
}

void VxDisplaySetDumpHooks(const VxDisplayDumpHooks* hooks) { g.dump = hooks ? *hooks : VxDisplayDumpHooks{}; }

// ---- the dynamic-material display scene ----

s32 VxDisplayMaterialKey(const VxMaterial* m) {
    return m ? VxMaterialGetClass(m) * (1 << VX_DSCENE_CLASS_SHIFT) + m->sort : 0;
}

int VxDynMaterialInit(u8** cursor, u8* end) {
    if (!cursor || !*cursor) return 0;
    Lock lock;
    u8* start = *cursor;
    u8* at = (u8*)(((uintptr_t)start + 15) & ~(uintptr_t)15);
    VxSceneDisplay* display = (VxSceneDisplay*)at;
    u8* c = at + sizeof(VxSceneDisplay);
    if (at > end || (u64)(end - at) < sizeof(VxSceneDisplay) ||
        !VxSceneDisplayBuild(display, &c, end, VX_DYN_ITEMS, VX_DYN_BATCHES, VX_DYN_SCENES, 0)) {
        VX_WARNING("VxDynMaterialInit: the dynamic-material display scene does not fit the memory given");
        return 0;
    }
    // Queues, use counts, list flags and the lists.
    const u64 need = 2 * VX_DYN_QUEUE * 4 + 2 * VX_DYN_BATCHES + 15 + VX_DYN_BATCHES * VX_DYN_LIST_ITEMS * 16;
    if (c > end || (u64)(end - c) < need) {
        VX_WARNING("VxDynMaterialInit: the dynamic-material display scene does not fit the memory given");
        return 0;
    }
    Dynamic& d = g.dyn;
    d = Dynamic{};
    d.display = display;
    display->name = VX_DYN_DISPLAY_NAME;
    display->flags |= VX_DISPLAY_DYNAMIC;
    for (s32 i = 0; i < VX_DYN_BATCHES; ++i) {
        VxDisplayBatch* b = display->batches[i];
        b->head = &display->items[i * (s32)VX_DYN_LIST_ITEMS];
        b->returnItem = &display->items[i * (s32)VX_DYN_LIST_ITEMS + (s32)VX_DYN_LIST_ENTRY];
        d.slots[i] = Slot{nullptr, b};
    }
    d.addQueue = (VxPtr32<VxMaterial>*)c;
    c += VX_DYN_QUEUE * 4;
    d.releaseQueue = (VxPtr32<VxMaterial>*)c;
    c += VX_DYN_QUEUE * 4;
    d.uses = c;
    c += VX_DYN_BATCHES;
    d.listUsed = c;
    c += VX_DYN_BATCHES;
    std::memset((void*)d.addQueue, 0, (size_t)(c - (u8*)d.addQueue));
    c = (u8*)(((uintptr_t)c + 15) & ~(uintptr_t)15);
    d.lists = (VxDListItem*)c;
    c += VX_DYN_BATCHES * VX_DYN_LIST_ITEMS * 16;
    std::memset(d.lists, 0, VX_DYN_BATCHES * VX_DYN_LIST_ITEMS * 16);
    *cursor = c;
    return 1;
}

void VxDynMaterialQueueAdd(VxMaterial* material) {
    Dynamic& d = g.dyn;
    if (!material || !d.display) return;
    // A material's updates after the first hand it over again: it is added once.
    if (material->batch && SlotOf(material) >= 0) return;
    for (u32 i = 0; i < d.addCount; ++i)
        if (d.addQueue[i].Get() == material) return;
    if (d.addCount >= VX_DYN_QUEUE) {
        VX_WARNING("dynamic materials: %u additions are queued this frame, one more is not drawn", VX_DYN_QUEUE);
        return;
    }
    d.addQueue[d.addCount++] = material;
}

void VxDynMaterialQueueRelease(VxMaterial* material) {
    Dynamic& d = g.dyn;
    if (!material || !d.display) return;
    Lock lock;
    if (!lock.held) return;
    // Released before its addition was applied: it never gets a slot, so
    // the pool takes its record back at once.
    for (u32 i = 0; i < d.addCount; ++i)
        if (d.addQueue[i].Get() == material) {
            for (u32 k = i; k + 1 < d.addCount; ++k) d.addQueue[k] = d.addQueue[k + 1].Get();
            --d.addCount;
            return;
        }
    if (!material->batch || SlotOf(material) < 0) return;
    if (d.releaseCount >= VX_DYN_QUEUE) {
        VX_WARNING("dynamic materials: %u releases are queued this frame, one more is dropped", VX_DYN_QUEUE);
        return;
    }
    d.releaseQueue[d.releaseCount++] = material;
}

void VxDynMaterialUpdate() {
    Dynamic& d = g.dyn;
    if (!d.display) return;
    Lock lock;
    if (!lock.held) return;
    for (u32 i = 0; i < d.releaseCount; ++i) ApplyRelease(d.releaseQueue[i]);
    for (u32 i = 0; i < d.addCount; ++i) ApplyAdd(d.addQueue[i]);
    d.releaseCount = d.addCount = 0;
}

VxSceneDisplay* VxDynMaterialDisplay() { return g.dyn.display; }
s32 VxDynMaterialCount() { return g.dyn.used; }

// ---- texture scrolling ----

void VxMaterialScrollUVs(f32 dt) {
    g.scrollTime += dt;
    Lock lock;
    if (!lock.held) return;
    for (VxDisplayScrollNode* n = g.scroll; n; n = n->next) {
        VxSceneDisplay* d = n->display;
        if (!d || !d->batchMaterials || !n->batches) continue;
        for (s32 k = 0; k < n->count; ++k) {
            const u32 b = n->batches[k];
            if (b >= (u32)d->batchCount) {
                VX_WARNING("texture scrolling: batch %u outside the display's %d", b, d->batchCount);
                continue;
            }
            VxMaterial* m = d->batchMaterials[b];
            if (!m || m->noScroll[0] == 1 || m->noScroll[1] == 1) continue;
            VxMaterialAttributes& a = m->attributes;
            for (u32 layer = 0; layer < VX_MATERIAL_LAYERS; ++layer) {
                if (a.scrollSlot[layer] == -1) continue;
                const VxMaterialScroll& s = a.scroll[layer];
                const f32 u = ScrollAxis(s.uMode, a.layerOffset[layer][0], s.uAmplitude, s.uSpeed, dt, g.scrollTime);
                const f32 v = ScrollAxis(s.vMode, a.layerOffset[layer][1], s.vAmplitude, s.vSpeed, dt, g.scrollTime);
                VxMaterialSetScrollOffset(&a, (s32)layer, u, v);
            }
        }
    }
}

void VxRndrScrollMaterials(f32 frameTime) { VxMaterialScrollUVs(frameTime * VxMaterialGetScrollRate()); }
