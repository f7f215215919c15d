#pragma once
// The writer of cut-scene descriptions: lays out the image CutsceneLoad and
// CutsceneFromMemory read, from a description made in memory (tests, fuzz
// seeds, the sample data tool). Pointer words hold save-time addresses, the
// animations and the camera and object event tables are relative to the
// image start, names are pool offsets, as the loaders expect.
#include <string>
#include <vector>

#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxmath/vxmtx.h"

namespace cutwriter {

using Bytes = std::vector<u8>;

// A record's animation: none, a channel set ('ANI4') or the older curve form.
struct Anim {
    int kind = 0;  // 0 none, 1 channel set, 2 curve
    animwriter::Block block;
    animwriter::CurveAnim curve;
};
// A channel set: per object, per channel its key values (every channel the
// same number of keys, spread evenly over the frames); masks give each
// object's rotation (bit 0) and scale (bit 3) switches.
Anim ChannelSet(const std::vector<std::vector<std::vector<f32>>>& objects, u16 frameCount, const std::vector<u8>& masks);
// One object of a channel set.
Anim Channels(const std::vector<std::vector<f32>>& channels, u16 frameCount, u8 mask);
// A curve animation of one object whose channels hold constants.
Anim CurveConstants(const std::vector<f32>& values, f32 frameCount, u8 objectFlags);

struct Track {
    std::vector<f32> times;  // empty: no table
    std::vector<u8> values;
};

struct Camera {
    VuMtx matrix = VxMtxIdentity;
    u8 flags = 0;  // bit 0 animated
    u8 joint = 0;
};

struct Object {
    std::string name;
    VuMtx matrix = VxMtxIdentity;
    Anim anim;
    Track visibility;
    u8 flags = 0;
    u32 firstEffect = 0;
    u8 effectCount = 0;
};

struct Character {
    std::string name;
    VuMtx matrix = VxMtxIdentity;
    Anim root;
    Anim body;
    u8 flags = 0;
    f32 extra = 0.0f;
    u8 selection = 0;
    u8 value8 = 0;
    s8 animTime = 0;
};

struct Effect {
    VuMtx matrix = VxMtxIdentity;
    f32 offset[3] = {0, 0, 0};
    f32 amount = 0.0f;
    Anim anim;
    u8 flags = 0;
    u8 resource = 0;
};

struct Resource {
    std::string name;
    u8 kinds = 0;
};

struct Description {
    u32 version = 10;
    f32 frameCount = 2.0f;
    u32 flags = 0;
    u32 savedAddress = 0x00400000;  // version 1 images are saved at 0
    u16 totalFrames = 0;            // version 10+: 0 writes frameCount - 1
    u32 chunkSize = 0;
    u32 residentSize = 0;
    u8 segmentCount = 0;
    bool hasCamera = false;
    std::vector<Camera> cameras;
    Anim cameraAnim;                // one object per animated camera
    Track cuts;
    Track lookAt;                   // version 5 and later: values index the target index table
    s8 firstCamera = -1;
    std::vector<Object> objects;
    std::vector<Character> characters;
    std::vector<Effect> effects;
    std::vector<Resource> resources;
    bool hasBounds = false;
    f32 bounds[6] = {0, 0, 0, 0, 0, 0};
};

Bytes Write(const Description& description);

}  // namespace cutwriter
