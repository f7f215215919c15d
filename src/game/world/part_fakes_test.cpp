// The recorder's engine services for the PART tests (see part_testkit.h).
#include <strings.h>

#include "game/world/part_testkit.h"
#include "vx2api/vx3d/vxspecial.h"

namespace parttest {

PartServices Fakes() {
    PartServices s{};
    s.particleFind = [](const char* n) -> s32 {
        // Starts at 1, because entry 0 is an empty name that is never a type; sounds have no such
        // entry and start at 0.
        for (size_t i = 1; i < R().particles.size(); ++i)
            if (n && strncasecmp(n, R().particles[i].c_str(), 16) == 0) return (s32)i;
        return -1;
    };
    s.particleName = [](s32 t) -> const char* {
        return t > 0 && (size_t)t < R().particles.size() ? R().particles[(size_t)t].c_str() : nullptr;
    };
    s.particleCount = [] { return (s32)R().particles.size(); };
    // Puts type 3, "Dust", on list 1 and the types before it on list 0.
    s.particleList = [](s32 t) -> s32 { return t >= 3 ? 1 : 0; };
    s.soundFind = [](const char* n) -> s32 {
        for (size_t i = 0; i < R().sounds.size(); ++i)
            if (n && strncasecmp(n, R().sounds[i].c_str(), 16) == 0) return (s32)i;
        return -1;
    };
    s.soundName = [](s32 i) -> const char* {
        return i >= 0 && (size_t)i < R().sounds.size() ? R().sounds[(size_t)i].c_str() : nullptr;
    };
    s.soundCount = [] { return (s32)R().sounds.size(); };
    s.soundRequest = [](s32) {};
    s.soundPlay = [](s32 sound, const VxVec*) { ++R().plays[sound]; };
    s.cameraDistance = [](const VxVec*) { return R().cameraDistance; };
    s.particleEmit = [](s32 t, const VxVec*, f32, const VuMtx*) {
        ++R().emits;
        R().emitted.push_back(t);
    };
    s.particleAtRate = [](s32, const VxVec*, f32, f32, f32) { ++R().atRate; };
    // Counts up before returning, so handles start at 1 and differ.
    s.emitterStart = [](s32, const VxVec*, f32) -> u32 { return (u32)++R().emitterStarts; };
    s.emitterMove = [](u32, const VuMtx*, const VxVec*) {};
    s.emitterStop = [](u32) { ++R().emitterStops; };
    s.emitterRelease = [](u32) { ++R().emitterReleases; };
    s.sceneCount = [](VxScene* sc) -> s32 {
        const int k = SceneOf(sc);
        return k < 0 ? 0 : (s32)R().models[k].size();
    };
    s.sceneName = [](VxScene* sc, s32 i) -> const char* {
        const int k = SceneOf(sc);
        return k >= 0 && i >= 0 && (size_t)i < R().models[k].size() ? R().models[k][(size_t)i].c_str() : nullptr;
    };
    // The index is ignored: every model of a scene gets the same handle, made of the scene's tag.
    s.sceneGet = [](PartModelHandle* out, VxScene* sc, s32) {
        VxHSpecial h{};
        h.scene = sc;
        h.object = reinterpret_cast<VxSceneObject*>(sc);
        std::memcpy(out->bytes, &h, sizeof h);
    };
    s.modelExists = [](const PartModelHandle* m) {
        VxHSpecial h{};
        std::memcpy(&h, m->bytes, sizeof h);
        return VxSpecialExists(&h);
    };
    s.modelDraw = [](const PartModelHandle*, const VuMtx*) {
        ++R().draws;
        // A test sets seen to choose whether the draw reports the model as visible.
        return R().seen;
    };
    s.setAmbient = [](const f32*) { ++R().ambient; };
    s.pushLighting = [] { ++R().pushes; };
    s.popLighting = [] { ++R().pops; };
    return s;
}

}  // namespace parttest
