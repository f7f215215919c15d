#pragma once
// One input of the physics block fuzzer, shared by the fuzz target and the
// test that replays its corpus: the bytes become a scene image in low memory
// with the block at its start. The block's pointer words and each body
// record's name word hold offsets from the image start, as the written
// block's slots do (zero stays null); they are resolved as the scene loader
// resolves them, reduced so that some land just past the image. The scene
// then checks and loads it and steps a few frames, so that what it accepts
// is also collided.
#include <cstdint>
#include <cstring>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/engine/rigosceneload.h"
#include "gameapi/rigosdk/geometries/recordfuzzinput.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"


inline void RigoBlockFuzzResolve(u8* image, size_t size, size_t at) {
    if (at + 4 <= size) RigoFuzzResolve(image, size, at);
}

// Offsets from the image start of what a block's slots hold, for the
// writer's output turned into a fuzz input.
template <class Slots>
inline void RigoBlockFuzzOffsets(u8* bytes, const Slots& slots) {
    for (const auto& s : slots) {
        const u32 target = s.second;
        std::memcpy(bytes + s.first, &target, 4);
    }
}

// 1 when the block was accepted (its bodies or static world loaded).
inline bool RigoBlockFuzzRun(const u8* data, size_t size) {
    static u8* image = static_cast<u8*>(OsLowMemReserve(RIGO_FUZZ_IMAGE));
    static u8* heap = static_cast<u8*>(OsLowMemReserve(RIGO_FUZZ_HEAP));
    if (!image || !heap || size < sizeof(RigoPhysicsBlock)) return false;
    const size_t n = size < RIGO_FUZZ_IMAGE ? size : RIGO_FUZZ_IMAGE;
    const size_t room = (n + 15) & ~(size_t)15;
    u8* at = image + RIGO_FUZZ_IMAGE - room;
    VX_UNPOISON(image, RIGO_FUZZ_IMAGE);
    std::memset(at, 0, room);
    std::memcpy(at, data, n);
    VX_POISON(image, (size_t)(at - image));
    for (size_t word : {8, 24, 40, 48, 56, 64, 68, 72, 76}) RigoBlockFuzzResolve(at, n, word);
    const RigoPhysicsBlock* block = reinterpret_cast<const RigoPhysicsBlock*>(at);
    const u8* bodies = reinterpret_cast<const u8*>(block->bodies.Get());
    if (bodies >= at && block->bodyCount > 0) {
        for (s64 i = 0; i < block->bodyCount; ++i) {
            const size_t word = (size_t)(bodies - at) + (size_t)i * sizeof(RigoBodyRecord) + 8;
            if (word + 4 > n) break;
            RigoBlockFuzzResolve(at, n, word);
        }
    }
    VX_UNPOISON(heap, RIGO_FUZZ_HEAP);
    static VxPtr32<u8> cursor, end;
    cursor = heap;
    end = heap + RIGO_FUZZ_HEAP;
    if (RigoHeapInit(&cursor, &end) != 0) return false;
    const RigoSceneSource source{nullptr, block, at, (u32)n, nullptr};
    if (!RigoScene::CheckSource(source)) return false;
    RigoScene* scene = new RigoScene(64);
    if (!scene) return false;
    scene->SetGravity(-9.81f);
    scene->LoadScene(source);
    for (int i = 0; i < 8; ++i) scene->Step(1.0f / 30.0f, 1.0f / 30.0f, 2);
    return true;
}
