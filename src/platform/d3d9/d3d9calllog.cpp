// The call log and the inspection calls tests make on a device. A device
// that keeps a log appends every call as "Name(args)" with its result,
// objects written by the number the device gave them ("#3"); the log is
// ordered, and tests clear it between steps. It holds at most
// D3D_HEADLESS_CALL_LOG_LIMIT records: a log nobody clears drops its oldest
// half each time it fills, so its memory stays bounded. A device that keeps
// none formats nothing.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d9device.h"

namespace d3d9dev {

std::atomic<bool> g_keepCallLogs{false};

size_t DvDevice::Begin(const char* format, ...) {
    if (!logCalls) return kNoLogEntry;
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> hold(logLock);
    if (log.size() >= D3D_HEADLESS_CALL_LOG_LIMIT) {
        // The oldest half goes at once, so the cost of the move is spread
        // over the many calls that fill it again.
        const size_t drop = log.size() / 2;
        log.erase(log.begin(), log.begin() + (std::ptrdiff_t)drop);
        logCleared += drop;
        logDropped += drop;
    }
    log.push_back({text, D3D_OK});
    return logCleared + log.size() - 1;
}

bool KeepCallLogs() { return g_keepCallLogs.load(std::memory_order_relaxed); }

// Every device of every backend is one of ours.
DvDevice* AsDevice(D3d9Device* device) { return static_cast<DvDevice*>(device); }

DvDevice* AsLogging(D3d9Device* device) {
    DvDevice* d = AsDevice(device);
    return d && d->logCalls ? d : nullptr;
}

}  // namespace d3d9dev

using namespace d3d9dev;

const std::vector<D3dCallRecord>* D3dHeadlessCallLog(D3d9Device* device) {
    DvDevice* d = AsLogging(device);
    return d ? &d->log : nullptr;
}

void D3dHeadlessClearCallLog(D3d9Device* device) {
    if (DvDevice* d = AsLogging(device)) {
        std::lock_guard<std::mutex> hold(d->logLock);
        d->logCleared += d->log.size();
        d->logDropped = 0;
        d->log.clear();
    }
}

std::vector<std::string> D3dHeadlessCallTexts(D3d9Device* device, const char* prefix) {
    std::vector<std::string> out;
    DvDevice* d = AsLogging(device);
    if (!d) return out;
    size_t n = prefix ? std::strlen(prefix) : 0;
    // The loader's thread may be appending: the copy is taken under the lock.
    std::lock_guard<std::mutex> hold(d->logLock);
    for (const D3dCallRecord& r : d->log)
        if (n == 0 || r.text.compare(0, n, prefix) == 0) out.push_back(r.text);
    return out;
}

void D3dHeadlessSetCallLog(D3d9Device* device, bool on) {
    if (DvDevice* d = AsDevice(device)) d->logCalls = on && d->ops && d->ops->keepsCallLog;
}

void D3dHeadlessKeepCallLogs(bool on) { g_keepCallLogs.store(on, std::memory_order_relaxed); }

size_t D3dHeadlessCallLogDropped(D3d9Device* device) {
    DvDevice* d = AsLogging(device);
    if (!d) return 0;
    std::lock_guard<std::mutex> hold(d->logLock);
    return d->logDropped;
}

void D3dHeadlessLoseDevice(D3d9Device* device) {
    if (DvDevice* d = AsDevice(device)) d->coop = DV_COOP_LOST;
}

void D3dHeadlessRegainDevice(D3d9Device* device) {
    DvDevice* d = AsDevice(device);
    if (d && d->coop == DV_COOP_LOST) d->coop = DV_COOP_NOTRESET;
}

D3dHeadlessStats D3dHeadlessGetStats(D3d9Device* device) {
    DvDevice* d = AsDevice(device);
    if (!d) return D3dHeadlessStats{};
    D3dHeadlessStats s = d->stats;
    s.liveDefaultPool = d->LiveDefaultPool();
    return s;
}

uint32_t D3dHeadlessObjectId(D3d9Device* device, D3d9Unknown* object) {
    DvDevice* d = AsDevice(device);
    DvObj* o = d ? d->Find(object) : nullptr;
    return o ? o->id : 0;
}


bool D3dHeadlessReadBackBuffer(D3d9Device* device, std::vector<uint32_t>* pixels, uint32_t* width,
                               uint32_t* height) {
    DvDevice* d = AsDevice(device);
    if (!d || !d->backBuffer || !pixels) return false;
    if (!d->ops->readBackBuffer(d, pixels)) return false;
    if (width) *width = d->backBuffer->width;
    if (height) *height = d->backBuffer->height;
    return true;
}
