// Save-slot files.
//
// Six slots, each a file "SaveGame<n>.<product>_SavedGame" in the
// "SavedGames" folder of the user folder: an 8232-byte header (magic "HMGR",
// version 1, its own size, the extra-block size, the save identifier and four
// UTF-16 texts of 2048 bytes: title, slot name, an empty field, date and
// time), the extra block (a screenshot, when the device has one), the game's
// payload and a 4-byte trailer that the slot scan shows without loading.
//
// A save goes through the atomic writer (a temporary beside the slot file,
// flushed and renamed over the old file), so a failed or interrupted save leaves the previous slot whole; the
// save reports whether it worked. A load checks the magic, the version, the
// header size and that the file holds the extra block, the payload asked for
// and the trailer, and reads the payload into scratch memory, before it
// touches the caller's buffer; a slot that fails is reported as damaged and
// not used. The slot scan makes the same checks of the header and the
// length (the payload's size it cannot know), so a damaged slot is known, and
// shown as damaged, before anyone tries to load it. A damaged slot is said
// once, naming the slot and its file, until it is written again or found
// whole.
//
// Busy state: a save (11) or load (7) keeps the state for at least 1000 ms so
// the menus can show it; the next update after that rescans and goes idle (1).
#include "pc/pcsave.h"

#include <ctime>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

#include "pc/pcapi.h"
#include "pc/pcwindow.h"
#include "platform/os/osfile.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

VxPcSaveState VxPcSave = {VX_PC_SAVE_IDLE, 0, 0, 0, {}, {}, -1, -1, {}};

namespace {

constexpr u32 kBusyMs = 1000;
constexpr u32 kTrailerSize = 4;
constexpr size_t kPathSize = 512;

char g_path[kPathSize];
u8 g_said[VX_PC_SAVE_SLOTS];  // a damaged slot was said

// A refused slot is marked damaged (its trailer is not shown) and said once,
// naming the slot and its file.
void MarkDamaged(int slot, const char* fault) {
    VxPcSave.damaged[slot] = 1;
    VxPcSave.trailer[slot] = 0;
    if (g_said[slot]) return;
    g_said[slot] = 1;
    const char* path = VxPcSaveGetPath(slot);
    char shown[OS_PATH_MAX];
    VX_WARNING("save slot %d (%s) is damaged (%s): it is not loaded", slot,
               path ? OsPathShow(path, shown, sizeof shown) : "no file", fault);
}

void MarkWhole(int slot) { VxPcSave.damaged[slot] = g_said[slot] = 0; }

bool ValidSlot(int slot) { return slot >= 0 && slot < VX_PC_SAVE_SLOTS; }

// The SavedGames folder with its trailing backslash; 0 without a user folder.
int SavedGamesFolder(char* out, size_t size) {
    char user[VX_PC_USER_PATH_SIZE];
    if (!VxPcGetUserFolder(user)) return 0;
    int n = std::snprintf(out, size, "%sSavedGames\\", user);
    return n > 0 && (size_t)n < size;
}

// 8-bit text widened as it stands (the title is ANSI text).
void WidenAnsi(u16* out, const char* text) {
    int i = 0;
    for (; text && text[i] && i < VX_PC_SAVE_TEXT_CHARS - 1; ++i) out[i] = (u8)text[i];
    out[i] = 0;
}

void WidenUtf8(u16* out, const char* text) {
    int i = 0;
    while (text && *text && i < VX_PC_SAVE_TEXT_CHARS - 1) {
        VxWChar c = '?';
        text = VxUtf8DecodeChar(&c, text);
        out[i++] = c;
    }
    out[i] = 0;
}

// The user's short date and time in the locale's own formats.
void DateTimeText(char* out, size_t size) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    locale_t loc = newlocale(LC_TIME_MASK, "", (locale_t)0);
    if (!loc) loc = newlocale(LC_TIME_MASK, "C", (locale_t)0);
    if (!loc || strftime_l(out, size, "%x %X", &local, loc) == 0) out[0] = 0;
    if (loc) freelocale(loc);
}

bool WriteAll(OsFile* f, const void* data, u32 size) {
    return size == 0 || OsFileWrite(f, data, size) == (int64_t)size;
}

// Reads and checks a slot file's header against the file's length with a
// payload of the given size after it: what is wrong, or null.
const char* HeaderFault(OsFile* f, int64_t length, u32 payload, VxPcSaveHeader* header) {
    if (length < (int64_t)sizeof *header || OsFileRead(f, header, sizeof *header) != (int64_t)sizeof *header)
        return "shorter than its header";
    if (std::memcmp(header->magic, "HMGR", 4) != 0) return "bad magic";
    if (header->version != VX_PC_SAVE_VERSION || header->headerSize != VX_PC_SAVE_HEADER_SIZE)
        return "unknown version or header size";
    if ((int64_t)header->extraSize + payload + kTrailerSize > length - (int64_t)sizeof *header)
        return "shorter than its contents";
    return nullptr;
}

}  // namespace

const char* VxPcSaveGetPath(int slot) {
    if (!ValidSlot(slot)) return nullptr;
    char folder[kPathSize];
    if (!SavedGamesFolder(folder, sizeof folder)) return nullptr;
    int n = std::snprintf(g_path, sizeof g_path, "%sSaveGame%d.%s_SavedGame", folder, slot,
                          VxPc.productFolder);
    if (n < 0 || (size_t)n >= sizeof g_path) return nullptr;
    return g_path;
}

int VxPcSaveScan() {
    int count = 0;
    VxPcSave.anyPresent = 0;
    static VxPcSaveHeader header;  // 8 KB: kept off the stack
    for (int slot = 0; slot < VX_PC_SAVE_SLOTS; ++slot) {
        VxPcSave.present[slot] = 0;
        VxPcSave.trailer[slot] = 0;
        const char* path = VxPcSaveGetPath(slot);
        OsFile* f = path ? OsFileOpen(path, OS_FILE_READ) : nullptr;
        if (!f) {
            MarkWhole(slot);
            continue;
        }
        ++count;
        VxPcSave.present[slot] = 1;
        VxPcSave.anyPresent = 1;
        // The trailer is only what a slot whose header checks ends with. The
        // scan knows no payload size: a slot torn in its payload shows whole
        // until a load refuses it (said once all the same).
        u32 trailer = 0;
        const char* fault = HeaderFault(f, OsFileLength(f), 0, &header);
        if (!fault && (OsFileSeek(f, -(int64_t)kTrailerSize, OS_SEEK_END) < 0 ||
                       OsFileRead(f, &trailer, kTrailerSize) != (int64_t)kTrailerSize))
            fault = "its trailer cannot be read";
        if (fault) {
            MarkDamaged(slot, fault);
        } else {
            VxPcSave.damaged[slot] = 0;
            VxPcSave.trailer[slot] = trailer;
        }
        OsFileClose(f);
    }
    return count;
}

int VxPcSaveInit() {
    std::memset(VxPcSave.damaged, 0, sizeof VxPcSave.damaged);
    std::memset(g_said, 0, sizeof g_said);
    int count = VxPcSaveScan();
    VxPcSave.busyState = VX_PC_SAVE_IDLE;
    VxPcSave.currentSlot = -1;
    return count;
}

int VxPcSaveWrite(int slot, const void* payload, u32 size, u32 trailer) {
    if (!ValidSlot(slot) || (size && !payload)) {
        VX_WARNING("save slot %d: bad arguments", slot);
        return 0;
    }
    char folder[kPathSize];
    const char* found = VxPcSaveGetPath(slot);
    if (!found || !SavedGamesFolder(folder, sizeof folder)) {
        VX_WARNING("save slot %d: no user folder", slot);
        return 0;
    }
    std::string path = found;
    if (!VxPcSave.present[slot]) OsDirCreate(folder);

    static VxPcSaveHeader header;  // 8 KB: kept off the stack
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.magic, "HMGR", 4);
    header.version = VX_PC_SAVE_VERSION;
    header.headerSize = VX_PC_SAVE_HEADER_SIZE;
    const void* shot = VxPc.device.getScreenshot ? VxPc.device.getScreenshot() : nullptr;
    u32 shotSize = shot && VxPc.device.getScreenshotSize ? VxPc.device.getScreenshotSize() : 0;
    header.extraSize = shotSize;  // no image, no block: the size never promises missing bytes
    std::memcpy(header.saveId, VxPc.saveId, sizeof header.saveId);
    WidenAnsi(header.title, VxPc.title);
    char text[256];
    std::snprintf(text, sizeof text, "Save Slot %d", slot);
    WidenAnsi(header.slotName, text);
    char date[200];
    DateTimeText(date, sizeof date);
    WidenUtf8(header.dateTime, date);

    OsFile* f = OsFileBeginAtomic(path.c_str());
    if (!f) {
        char shown[OS_PATH_MAX];
        VX_WARNING("save slot %d: cannot write %s", slot, OsPathShow(path.c_str(), shown, sizeof shown));
        return 0;
    }
    bool ok = WriteAll(f, &header, sizeof header) && WriteAll(f, shot, shotSize) &&
              WriteAll(f, payload, size) && WriteAll(f, &trailer, kTrailerSize);
    if (!ok) OsFileClose(f);  // gives the temporary up
    else ok = OsFileCommit(f) == 1;
    if (!ok) {
        char shown[OS_PATH_MAX];
        // A failed write keeps the old slot; a failed sync of the folder after
        // the rename leaves the new one, not known to outlast a power cut.
        VX_WARNING("save slot %d: writing %s failed; the game is not saved", slot,
                   OsPathShow(path.c_str(), shown, sizeof shown));
        return 0;
    }
    MarkWhole(slot);
    return 1;
}

int VxPcSaveSlotDamaged(int slot) { return ValidSlot(slot) && VxPcSave.damaged[slot] ? 1 : 0; }

int VxPcSaveRead(int slot, void* buffer, u32 size) {
    if (!ValidSlot(slot) || (size && !buffer)) return 0;
    const char* path = VxPcSaveGetPath(slot);
    OsFile* f = path ? OsFileOpen(path, OS_FILE_READ) : nullptr;
    if (!f) return 0;
    static VxPcSaveHeader header;
    const char* fault = HeaderFault(f, OsFileLength(f), size, &header);
    // The payload goes to scratch memory first: a read that fails part way
    // must leave the caller's buffer as it was.
    u8* scratch = nullptr;
    if (!fault && size && !(scratch = static_cast<u8*>(VX_MEM_ALLOC(size)))) fault = "no memory to read it into";
    if (!fault && (OsFileSeek(f, (int64_t)sizeof header + header.extraSize, OS_SEEK_SET) < 0 ||
                   OsFileRead(f, scratch, size) != (int64_t)size))
        fault = "unreadable";
    OsFileClose(f);
    if (!fault && size) std::memcpy(buffer, scratch, size);
    if (scratch) VX_MEM_FREE(scratch);
    if (fault) {
        MarkDamaged(slot, fault);
        return 0;
    }
    MarkWhole(slot);
    return 1;
}

int VxPcSaveSlot(int slot, const void* payload, u32 size, u32 trailer) {
    if (!ValidSlot(slot)) {
        VX_WARNING("save slot %d does not exist", slot);
        return 0;
    }
    VxPcSave.busy = 1;
    VxPcSave.startTick = OsTickCount();
    VxPcSave.busyState = VX_PC_SAVE_SAVING;
    int ok = VxPcSaveWrite(slot, payload, size, trailer);
    VxPcSave.currentSlot = slot;
    VxPcSave.lastSlot = slot;
    return ok;
}

int VxPcLoadSlot(int slot, void* buffer, u32 size) {
    if (!ValidSlot(slot)) {
        VX_WARNING("save slot %d does not exist", slot);
        return 0;
    }
    VxPcSave.busyState = VX_PC_SAVE_LOADING;
    int ok = VxPcSaveRead(slot, buffer, size);
    VxPcSave.busy = 1;
    VxPcSave.lastSlot = slot;
    VxPcSave.currentSlot = slot;
    VxPcSave.startTick = OsTickCount();
    return ok;
}

void VxPcSaveUpdate() {
    if (!VxPcSave.busy) return;
    if ((s32)(OsTickCount() - VxPcSave.startTick) <= (s32)kBusyMs) return;
    VxPcSave.busy = 0;
    VxPcSaveScan();
    VxPcSave.busyState = VX_PC_SAVE_IDLE;
}

int VxPcSaveDelete(int slot) {
    if (!ValidSlot(slot)) return 0;
    const char* path = VxPcSaveGetPath(slot);
    int ok = path ? OsFileDelete(path) : 0;
    if (ok) MarkWhole(slot);
    VxPcSave.lastSlot = slot;
    if (VxPcSave.currentSlot == slot) VxPcSave.currentSlot = -1;
    return ok;
}

void VxPcSaveMenuNotify() {}

int VxPcSaveHasRoom(u32 size) {
    char folder[kPathSize];
    if (!SavedGamesFolder(folder, sizeof folder)) return 1;
    const int64_t free = OsDiskFree(folder);
    if (free < 0) return 1;
    const u32 shot = VxPc.device.getScreenshotSize ? VxPc.device.getScreenshotSize() : 0;
    const int64_t need = (int64_t)VX_PC_SAVE_HEADER_SIZE + shot + size + kTrailerSize;
    return free >= need ? 1 : 0;
}
