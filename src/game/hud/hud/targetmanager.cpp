// The target manager (see targetmanager.h).
#include "game/hud/hud/targetmanager.h"

#include <cmath>

#include "game/shell/gametime.h"

TargetManager g_targetManager;

const AimRow kAimRowTable[kAimRows] = {
    {200, 10, 0.5f, 0.5f, 100000, 90, 0},     {200, 10, 0.731f, 0.731f, 100000, 100, 0},
    {200, 10, 0.906f, 0.906f, 100000, 200, 1}, {180, 10, 0.984f, 0.984f, 100000, 130, 0},
    {200, 0, 0.707f, 0.998f, 5, 200, 0},       {200, 0, -1, 0.998f, 5, 200, 0},
    {200, 0, -1, 0.998f, 5, 200, 0},           {200, 0, -1, 0.998f, 5, 200, 0},
    {250, 0, -1, 0.99f, 5, 250, 0},            {250, 10, -1, 0.998f, 5, 250, 0},
    {200, 5, -1, -1, 5, 200, 1},               {200, 5, -1, -1, 5, 200, 1},
    {200, 5, -1, -1, 5, 200, 1},               {250, 10, -1, 0.998f, 5, 250, 0},
    {200, 5, -1, -1, 5, 200, 1},               {260, 5, -1, -1, 5, 260, 1},
    {200, 0, -1, -1, 5, 0, 1},                 {0, 0, 0, 0, 0, 0, 0},
};

f32 TargetClassWeight(s32 cls) {
    switch (cls) {
        case 2: return 80.0f;
        case 3: return 15.0f;
        case 6:
        case 7: return 0.2f;
        case 8: return 40.0f;
        case 11: return 10.0f;
        default: return 100.0f;
    }
}

f32 TargetClassCone(s32 cls) {
    if (cls == 3) return 0.731f;
    if (cls == 6 || cls == 7 || cls == 8) return 0.9945f;
    return 0.866f;
}

f32 TargetManager::AimScore(const VuVec& origin, const VuVec& aim, const AimRow& row, const TargetCandidate& c) {
    const f32 dx = c.position.x - origin.x, dy = c.position.y - origin.y, dz = c.position.z - origin.z;
    const f32 len2 = dx * dx + dy * dy + dz * dz;
    const f32 len = std::sqrt(len2);
    const f32 dot = len > 0.0f ? (dx * aim.x + dy * aim.y + dz * aim.z) / len : 1.0f;
    const f32 span = 1.0f - row.aimCosine;
    f32 share = span != 0.0f ? (1.0f - dot) / span : 1.0f;
    if (share > 1.0f) share = 1.0f;
    return share * TargetClassWeight(c.cls) * len2;
}

bool TargetManager::AimTest(const VuVec& origin, const VuVec& aim, const VuVec& target, TargetRecord* current,
                            const AimRow& row, bool keep) {
    const f32 dx = target.x - origin.x, dy = target.y - origin.y, dz = target.z - origin.z;
    const f32 len2 = dx * dx + dy * dy + dz * dz;
    if (len2 < row.minRange * row.minRange || len2 > row.maxRange * row.maxRange) return false;
    const f32 h = std::sqrt(dx * dx + dz * dz);
    const f32 c = h > 0.0f ? (dx * aim.x + dz * aim.z) / h : 0.0f;
    if (!keep) return c > row.aimCosine;
    if (c >= row.aimCosine) return true;
    if (!current) return false;
    if (current->hold > 0.0f) current->hold -= GameFrameTime;
    return current->hold > 0.0f;
}

s32 TargetManager::Choose(const VuVec& origin, const VuVec& aim, const AimRow& row,
                          const TargetCandidate* candidates, int count, bool vehicle, bool hadCurrent) {
    s32 chosen = -1;
    if (vehicle && hadCurrent) {
        f32 taken = bestScore;
        for (int i = 0; i < count; ++i) {
            const f32 w = TargetClassWeight(candidates[i].cls);
            if (w < bestScore) {
                chosen = i;
                taken = w;
            }
        }
        if (chosen >= 0) bestScore = taken;
        return chosen;
    }
    f32 best = 3.4028235e38f;
    for (int i = 0; i < count; ++i) {
        const f32 s = AimScore(origin, aim, row, candidates[i]);
        if (s < best) {
            best = s;
            chosen = i;
        }
    }
    if (chosen >= 0) bestScore = best;
    return chosen;
}

TargetRecord* TargetManager::FreeRecord(TargetRecord* pool) {
    for (int i = 0; i < kTargetPoolSize; ++i)
        if (!(pool[i].flags & kTargetInUse)) return &pool[i];
    return nullptr;
}

void TargetManager::Process(f32 dt) {
    frame = (u16)((frame + 1) & 0xff);
    if (g_targetHold.timer > 0.0f) {
        g_targetHold.timer -= dt;
        if (g_targetHold.timer <= 0.0f) {
            g_targetHold.timer = 0.0f;
            g_targetHold.on = 0;
            g_targetHold.second = 0;
        }
    }
    if (suppression > 0.0f) suppression -= dt;
}

void TargetManager::Reset() {
    for (TargetRecord& r : poolA) r = TargetRecord{};
    for (TargetRecord& r : poolB) r = TargetRecord{};
    lockId = 0;
    lock = 0;
    frame = 0;
    suppression = 0.0f;
}

void TargetLockHold(f32 seconds) {
    g_targetHold.on = 1;
    g_targetHold.timer = seconds;
}
