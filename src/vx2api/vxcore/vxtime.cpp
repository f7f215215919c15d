// Timers and the system record.
//
// Time is kept in performance-counter ticks since VxTimeInit; a VxTimer holds
// a tick count as two 32-bit words, low first. VxSys is the engine-wide
// record of settings and frame bookkeeping. VxFixupPointers relocates the
// position-independent images that scenes, animations and packed fonts load
// as: it trusts nothing in the image and refuses it whole when the fix-up
// table, a slot or a target lies outside the block.
#include "vx2api/vxcore/vxtime.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxspan.h"

// Keeps the engine's shared clock, settings and wind state, and turns self-relative images into
// blocks of absolute pointers. VxTimeInit fixes the start tick and the frequency; the timer
// functions then measure ticks from that start, and the frequency converts them to seconds.
// VxSysStateInit puts the settings record in its starting state, which the setters and other parts
// of the engine then change through the one global. Relocation is separate from both: a first pass
// checks the whole image and only then does a second pass write to it.
VxSysState VxSys;

namespace {

u64 g_start;
// Starts at 1, so converting a timer before VxTimeInit has run still has a non-zero divisor.
u64 g_frequency = 1;
int* g_argc;
char*** g_argv;
VxPreDrawHook g_preDrawHook;
// Set by a subsystem's set-up, which may run on the loader's worker, and read
// at every frame end on the main thread.
std::atomic<VxFrameEndCallback> g_frameEndCallback{nullptr};
u8 g_engineSwitch;

inline u64 Join(u32 low, u32 high) { return ((u64)high << 32) | low; }

}  // namespace

void VxWindInit(VxWind* wind) {
    if (!wind) return;
    for (s32& s : wind->slots) s = -1;
    wind->selected = -1;
    wind->strength = 1.0f;
    wind->speed = 1.0f;
    wind->phase = 0.0f;
    wind->time = 0.0f;
    wind->fastTime = 0.0f;
}

// phase advances by speed / 256 per second and keeps only its fraction from 1 up: speed 256 over
// 1.25 s adds 1.25 and leaves 0.25. time and fastTime are not wrapped here and keep growing.
void VxWindUpdate(VxWind* wind, f32 dt) {
    if (!wind) return;
    wind->phase += wind->speed * dt / 256.0f;
    if (wind->phase >= 1.0f) wind->phase = std::fmod(wind->phase, 1.0f);
    wind->fastTime += 5.0f * dt;
    wind->time += dt;
}

// selected is checked against the eight slots before it indexes them, so both the -1 of an idle
// record and an index of 8 or more give -1, the same answer as an empty slot.
s32 VxWindGetTexture(const VxWind* wind) {
    if (!wind || wind->selected < 0 || wind->selected >= 8) return -1;
    return wind->slots[wind->selected];
}

// Must run again whenever the counter's source or rate changes, since both the start and the
// frequency are cached here. The thread is held to the first processor while they are read, then
// given back its earlier mask, or mask 1 if that came back as 0.
void VxTimeInit() {
    u32 previous = OsThreadSetAffinity(1);
    g_start = OsPerfCounter();
    g_frequency = OsPerfFrequency();
    // VxTimerSeconds divides by this, so a reported frequency of 0 is replaced by 1.
    if (g_frequency == 0) g_frequency = 1;
    OsThreadSetAffinity(previous ? previous : 1);
}

void VxTimeGetTicks(u32* low, u32* high) {
    u64 now = OsPerfCounter();
    u64 ticks;
    if (now > g_start) ticks = now - g_start;
    else if (now == g_start) ticks = 0;
    else ticks = now + (0x7FFFFFFFFFFFFFFFull - g_start);  // the counter wrapped
    if (low) *low = (u32)ticks;
    if (high) *high = (u32)(ticks >> 32);
}

void VxTimeGetFrequency(u32* low, u32* high) {
    if (low) *low = (u32)g_frequency;
    if (high) *high = (u32)(g_frequency >> 32);
}

void VxTimerStart(VxTimer* timer) {
    if (timer) VxTimeGetTicks(&timer->low, &timer->high);
}

// Subtracts word by word with a borrow: {low 0, high 1} minus {1, 0} gives low 0xFFFFFFFF, borrow
// 1, high 0. The low word and the borrow are worked out before result is written, so result may be
// the same timer as a or b.
void VxTimerDiff(VxTimer* result, const VxTimer* a, const VxTimer* b) {
    if (!result || !a || !b) return;
    u32 low = a->low - b->low;
    u32 borrow = a->low < b->low ? 1u : 0u;
    result->high = a->high - b->high - borrow;
    result->low = low;
}

double VxTimerSeconds(const VxTimer* timer) {
    if (!timer) return 0.0;
    return (double)Join(timer->low, timer->high) / (double)g_frequency;
}

double VxTimerMicroseconds(const VxTimer* timer) { return VxTimerSeconds(timer) * 1000000.0; }

f32 VxGetFrameTime() { return VxSys.frameTime; }

// The memset also clears hz50, which is why 60 is the matching rate for mode 5. The wind needs its
// own set-up afterwards, because zeroed slots would read as texture id 0 instead of none.
void VxSysStateInit() {
    std::memset(&VxSys, 0, sizeof VxSys);
    VxSys.language = 1;
    VxSys.frameRateMode = 5;
    VxSys.targetFrameRate = 60.0f;
    VxWindInit(&VxSys.wind);
}

// Modes 1, 2 and 5 run at the full rate, 3, 4 and 6 at half. An unlisted mode is stored but leaves
// the rate alone. hz50 is read only at this point, so changing it has no effect on the rate until
// the next call.
int VxSetFrameRateMode(int mode) {
    int previous = VxSys.frameRateMode;
    VxSys.frameRateMode = mode;
    if (mode == 1 || mode == 2 || mode == 5) VxSys.targetFrameRate = VxSys.hz50 ? 50.0f : 60.0f;
    else if (mode == 3 || mode == 4 || mode == 6) VxSys.targetFrameRate = VxSys.hz50 ? 25.0f : 30.0f;
    return previous;
}

int VxGetLanguage() { return VxSys.language; }
void VxSetLanguage(int id) { VxSys.language = id; }
int VxGetWidescreen() { return VxSys.screenShape; }

// Keeps the caller's pointers and copies nothing, so what they point to must outlive every later
// use of the getters.
void VxSetCommandLine(int* argc, char*** argv) {
    g_argc = argc;
    g_argv = argv;
}
int* VxGetCommandLineCount() { return g_argc; }
char*** VxGetCommandLineArgs() { return g_argv; }

void VxSetPreDrawHook(VxPreDrawHook hook) { g_preDrawHook = hook; }
VxPreDrawHook VxGetPreDrawHook() { return g_preDrawHook; }

// The release store pairs with the acquire load in the getter: whatever the registering thread
// wrote before this call is visible to the thread that picks the callback up.
void VxSetFrameEndCallback(VxFrameEndCallback callback) { g_frameEndCallback.store(callback, std::memory_order_release); }
VxFrameEndCallback VxGetFrameEndCallback() { return g_frameEndCallback.load(std::memory_order_acquire); }

void VxSetEngineSwitch(u8 value) { g_engineSwitch = value; }
u8 VxGetEngineSwitch() { return g_engineSwitch; }

// ---------------------------------------------------------------- fix-ups

namespace {

// A refusal's reason, for the caller to say with the name of what it loads.
bool Refuse(char* why, u32 whySize, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The result is false on every path, so a check can refuse and clear its flag in one assignment.
// Text too long for the buffer is cut and still terminated.
bool Refuse(char* why, u32 whySize, const char* format, ...) {
    if (!why || !whySize) return false;
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, whySize, format, args);
    va_end(args);
    return false;
}

// Copies bytes instead of casting, because the table offset is not checked for alignment and its
// words may sit at odd addresses.
inline s32 ReadWord(const u8* p) {
    s32 v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

void* VxFixupPointersChecked(void* block, u32 size, char* why, u32 whySize) {
    u8* base = static_cast<u8*>(block);
    const VxSpan image = VxSpanMake(base, size, "relocation");
    if (why && whySize) why[0] = 0;
    if (!base || size < 8) {
        Refuse(why, whySize, "block too small (%u bytes)", size);
        return nullptr;
    }
    // Slots are four bytes wide, so an address beyond 32 bits could not be stored in one.
    if (!VxPtr32Fits(base + size)) {
        Refuse(why, whySize, "block lies above 4 GB");
        return nullptr;
    }
    s64 table = ReadWord(base);
    if (!VxSpanHoldsRange(&image, table, 4)) {
        Refuse(why, whySize, "fix-up table at %lld outside the block", (long long)table);
        return nullptr;
    }
    // Read as unsigned and multiplied in 64 bits, so a negative or huge count becomes a large
    // length that fails the range check instead of wrapping to a small one.
    u32 count = (u32)ReadWord(base + table);
    if (!VxSpanHoldsRange(&image, table + 4, (s64)count * 4)) {
        Refuse(why, whySize, "%u fix-ups overrun the block", count);
        return nullptr;
    }
    s64 tableEnd = table + 4 + (s64)count * 4;

    // First pass: every slot and target inside the block, no slot twice, no
    // slot inside the table or the header word, which the pass itself reads.
    u32 mapBytes = size / 32 + 1;
    u8* seen = static_cast<u8*>(VX_MEM_ALLOC(mapBytes));
    if (!seen) {
        Refuse(why, whySize, "no memory for the slot map");
        return nullptr;
    }
    bool ok = true;
    for (u32 i = 0; i < count && ok; ++i) {
        s64 entry = table + 4 + (s64)i * 4;
        s64 slot = entry + ReadWord(base + entry);
        if (!VxSpanHoldsRange(&image, slot, 4) || (slot < tableEnd && slot + 4 > table) || slot < 4) {
            ok = Refuse(why, whySize, "fix-up %u names a slot at %lld", i, (long long)slot);
            break;
        }
        // With aligned slots, two different slots cannot share bytes, so one bit per slot is
        // enough to detect overlap.
        if (slot & 3) {
            ok = Refuse(why, whySize, "slot at %lld is not word aligned", (long long)slot);
            break;
        }
        u32 bit = (u32)(slot / 4);
        // A slot listed twice would be relocated twice, the second time reading its new absolute
        // address as an offset.
        if (seen[bit / 8] & (1u << (bit % 8))) {
            ok = Refuse(why, whySize, "slot at %lld listed twice", (long long)slot);
            break;
        }
        seen[bit / 8] |= (u8)(1u << (bit % 8));
        s32 value = ReadWord(base + slot);
        if (value != 0 && !VxSpanHoldsRange(&image, slot + value, 0))
            ok = Refuse(why, whySize, "slot at %lld points outside the block", (long long)slot);
    }
    VX_MEM_FREE(seen);
    if (!ok) return nullptr;

    // Nothing is checked again here: slots cannot overlap the table, so the entries still read as
    // they did in the first pass. Afterwards the non-zero slots hold addresses, not offsets, so an
    // image must not be passed through a second time.
    for (u32 i = 0; i < count; ++i) {
        s64 entry = table + 4 + (s64)i * 4;
        u8* slot = base + entry + ReadWord(base + entry);
        s32 value = ReadWord(slot);
        if (value == 0) continue;
        u32 address = (u32)(uintptr_t)(slot + value);
        std::memcpy(slot, &address, 4);
    }
    return base + 4;
}

void* VxFixupPointers(void* block, u32 size) {
    char why[VX_REPORT_MESSAGE_SIZE];
    void* second = VxFixupPointersChecked(block, size, why, sizeof why);
    if (!second) VX_WARNING("relocation refused: %s", why);
    return second;
}
