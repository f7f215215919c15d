// The table of offered editors and the run the frame hooks drive.
//
// An editor describes itself by a static descriptor (eduieditor.h); the
// editor framework registers the descriptors it offers here, once, in its
// install, and builds the root editors menu from the table: one item per
// descriptor, the item's id the descriptor's index. A chosen item starts a
// run: the descriptor's init on its first start, its enter, then its update
// and draw from every frame hook until an update answers non-zero, when its
// leave runs. An answer of exactly 2 also tells the game, through the frame
// hook's result, to leave the editors.
//
// At most EDITOR_DESCRIPTORS_MAX descriptors, one run at a time. Main thread
// only: the frame hooks run in the game's frame.
#include "gameapi/edtools/eduieditor.h"

#include "gameapi/edtools/edui.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

struct Entry {
    const EditorDescriptor* descriptor;
    bool initialised;
};

struct Runs {
    Entry entries[EDITOR_DESCRIPTORS_MAX];
    int count;
    int running;        // index, -1 none
    int current;        // -1 none chosen
    int defaultIndex;   // -1 none
};
Runs g_runs = {{}, 0, -1, -1, -1};

bool TagEqual(const char* a, const char* b) {
    for (int i = 0; i < EDITOR_TAG_SIZE; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool Valid(int index) { return index >= 0 && index < g_runs.count; }

}  // namespace

int eduiDescriptorRegister(const EditorDescriptor* d) {
    if (!d || !d->name || !d->update) {
        VX_WARNING("editors: a descriptor without a name or an update is not offered");
        return -1;
    }
    for (int i = 0; i < g_runs.count; ++i)
        if (TagEqual(g_runs.entries[i].descriptor->tag, d->tag)) {
            VX_WARNING("editors: \"%s\" has the tag of \"%s\" and is not offered", d->name,
                       g_runs.entries[i].descriptor->name);
            return -1;
        }
    if (g_runs.count >= EDITOR_DESCRIPTORS_MAX) {
        VX_WARNING("editors: all %d places are taken; \"%s\" is not offered", EDITOR_DESCRIPTORS_MAX, d->name);
        return -1;
    }
    g_runs.entries[g_runs.count] = Entry{d, false};
    return g_runs.count++;
}

int eduiDescriptorCount() { return g_runs.count; }

const EditorDescriptor* eduiDescriptorAt(int index) { return Valid(index) ? g_runs.entries[index].descriptor : nullptr; }

int eduiDescriptorFind(const char* tag) {
    if (!tag) return -1;
    char padded[EDITOR_TAG_SIZE] = {0, 0, 0, 0};
    for (int i = 0; i < EDITOR_TAG_SIZE && tag[i]; ++i) padded[i] = tag[i];
    for (int i = 0; i < g_runs.count; ++i)
        if (TagEqual(g_runs.entries[i].descriptor->tag, padded)) return i;
    return -1;
}

void eduiDescriptorsClear() {
    eduiDescriptorStop();
    g_runs = Runs{{}, 0, -1, -1, -1};
}

void eduiDescriptorsShutdown() {
    eduiDescriptorStop();
    for (int i = 0; i < g_runs.count; ++i) {
        Entry& e = g_runs.entries[i];
        if (e.initialised && e.descriptor->shutdown) e.descriptor->shutdown();
        e.initialised = false;
    }
}

int eduiDescriptorStart(int index) {
    if (!Valid(index) || g_runs.running >= 0) return 0;
    Entry& e = g_runs.entries[index];
    if (!e.initialised) {
        e.initialised = true;
        if (e.descriptor->init) e.descriptor->init();
    }
    g_runs.current = index;
    g_runs.running = index;
    if (e.descriptor->enter) e.descriptor->enter();
    return 1;
}

void eduiDescriptorStop() {
    if (g_runs.running < 0) return;
    const EditorDescriptor* d = g_runs.entries[g_runs.running].descriptor;
    g_runs.running = -1;
    if (d->leave) d->leave();
}

const EditorDescriptor* eduiRunningDescriptor() {
    return g_runs.running >= 0 ? g_runs.entries[g_runs.running].descriptor : nullptr;
}

void eduiSetDefaultDescriptor(int index) { g_runs.defaultIndex = Valid(index) ? index : -1; }
void eduiSetCurrentDescriptor(int index) { g_runs.current = Valid(index) ? index : -1; }

const EditorDescriptor* eduiCurrentDescriptor() {
    const int i = g_runs.current >= 0 ? g_runs.current : g_runs.defaultIndex;
    return Valid(i) ? g_runs.entries[i].descriptor : nullptr;
}

void eduiDescriptorReset() {
    eduiDescriptorStop();
    g_runs.current = -1;
}

int eduiDescriptorFrame(f32 frameTime, VxPad* pad) {
    if (g_runs.running < 0) {
        if (g_runs.current < 0) g_runs.current = g_runs.defaultIndex;
        return -1;
    }
    const EditorDescriptor* d = g_runs.entries[g_runs.running].descriptor;
    const int result = d->update(frameTime, pad);
    // The update may have ended the run itself.
    if (result != 0 && g_runs.running >= 0 && g_runs.entries[g_runs.running].descriptor == d) eduiDescriptorStop();
    return result == EDITOR_RESULT_LEAVE_EDITORS ? 1 : 0;
}

int eduiDescriptorDraw() {
    if (g_runs.running < 0) return 0;
    const EditorDescriptor* d = g_runs.entries[g_runs.running].descriptor;
    if (d->draw) d->draw();
    return 1;
}

void eduiDescriptorRefreshRoot(eduiMenu* root) {
    for (eduiMenu* m = root; m; m = m->next)
        for (eduiItem* i = m->first; i; i = i->next) {
            const EditorDescriptor* d = eduiDescriptorAt((int)i->id);
            if (!d || m != root) continue;
            if (d->flags & EDITOR_FLAG_DISABLED) i->flags |= EDUI_ITEM_DISABLED;
            else i->flags &= (u8)~EDUI_ITEM_DISABLED;
        }
}
