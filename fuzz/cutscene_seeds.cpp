// Writes the seeds of the cutscene target into a folder: descriptions laid
// out by the description writer from cut-scenes made in memory (every
// version the loader treats apart, cameras with cuts and an animated
// camera, owned and scene objects with visibility tables and attached
// effects, characters, effect records of every resource kind, curve and
// channel-set animations, a look-at table, the no-animation and streamed
// flags), each read as a loose file and, from version 10, as a pack member,
// with and without the loop switch.
#include <cstdio>
#include <string>
#include <vector>

#include "game/fx/cutdesc.h"
#include "game/fx/cutwriter.h"

namespace {

namespace cw = cutwriter;

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

cw::Description Full(u32 version) {
    cw::Description d;
    d.version = version;
    d.frameCount = 24.0f;
    d.hasCamera = true;
    d.cameras = {cw::Camera{At(0, 2, -8), 0, 0}, cw::Camera{VxMtxIdentity, 1, 0}, cw::Camera{At(1, 1, 1), 1, 5}};
    d.firstCamera = 0;
    d.cameraAnim = cw::ChannelSet({{{0, 4, 8}, {2}, {-6, -2}, {0}, {0.3f, 0.6f}, {0}, {1}, {1}, {1}}}, 24, {1});
    d.cuts = {{6.0f, 12.5f, 18.0f}, {1, 2, 0}};
    // Its values index the target table (one entry, "face"); 3 lies past it.
    if (version >= 5) d.lookAt = {{3.0f, 9.0f, 15.0f}, {0, 0xFF, 3}};
    cw::Object door;
    door.name = "door";
    door.anim = cw::Channels({{0, 1}, {0}, {0, 2}, {0}, {0, 1.5f}, {0}, {1, 2}, {1}, {1}}, 24, 9);
    door.visibility = {{1.0f, 10.0f}, {1, 0}};
    door.flags = CUT_OBJECT_VISIBLE | CUT_OBJECT_OWNED;
    door.firstEffect = 1;
    door.effectCount = 2;
    cw::Object crate;
    crate.name = "crate";
    crate.anim = cw::CurveConstants({1, 2, 3, 0, 0.5f, 0, 1, 1, 1}, 24.0f, 1);
    d.objects = {door, crate};
    cw::Character hero, heroCar;
    hero.name = "Player";
    hero.flags = CUT_CHAR_DEFINITION | CUT_CHAR_VISIBLE;
    hero.root = cw::Channels({{0, 3}, {0}, {0}, {0}, {0, 3.1f}, {0}, {1}, {0}, {0}, {0}, {5, 9}, {3}}, 24, 1);
    heroCar.name = "RivalCar";
    heroCar.root = cw::CurveConstants({0, 0, 5, 0, 0, 0, 1}, 24.0f, 0);
    d.characters = {hero, heroCar};
    cw::Effect burst, kept, vfx, sound, shake, face, flat;
    burst.resource = 0;
    burst.flags = CUT_EFFECT_BURST | CUT_EFFECT_OFFSET;
    burst.offset[1] = 1.0f;
    burst.anim = cw::Channels({{0}, {0}, {0}, {0}, {0}, {0}, {40}, {0, 1, 1, 0}, {2}}, 24, 0);
    kept.resource = 0;
    kept.flags = CUT_EFFECT_KEEP_ALIVE | 1;
    kept.anim = cw::Channels({{0}, {1}, {0}, {0}, {0}, {0}, {-1}, {1}, {1}}, 24, 0);
    vfx.resource = 1;
    vfx.flags = 1;
    vfx.anim = cw::Channels({{0}, {0}, {0}, {0, 1, 0, 1}}, 24, 0);
    sound.resource = 2;
    sound.flags = CUT_EFFECT_ACTIVE;
    sound.amount = 1.0f;
    shake.resource = 3;
    shake.anim = cw::CurveConstants({0, 0, 0, 0, 0, 0, 1, 1}, 24.0f, 0);
    face.resource = 4;
    flat.resource = 0;
    flat.flags = CUT_EFFECT_ACTIVE;
    flat.amount = 12.0f;
    d.effects = {burst, kept, vfx, sound, shake, face, flat};
    d.resources = {{"Sparks", CUT_RES_PARTICLE},
                   {"blast_big_2", CUT_RES_VFX},
                   {"sfx_door", CUT_RES_SOUND},
                   {"shakeBig", CUT_RES_SHAKE},
                   {"face", CUT_RES_LOOKAT}};
    d.hasBounds = true;
    const f32 b[6] = {-5, 0, -5, 5, 4, 5};
    for (int i = 0; i < 6; ++i) d.bounds[i] = b[i];
    return d;
}

void Put(const std::string& folder, const std::string& name, u8 mode, const std::vector<u8>& image) {
    const std::string path = folder + "/seed-" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fputc(mode, f);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "cutscene_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (u32 version : {1u, 2u, 4u, 5u, 9u, 10u}) {
        const std::vector<u8> image = cw::Write(Full(version));
        const std::string v = "v" + std::to_string(version);
        Put(folder, v, 0, image);
        Put(folder, v + "-loop", 2, image);
        if (version >= 10) {
            Put(folder, v + "-member", 1, image);
            Put(folder, v + "-member-loop", 3, image);
        }
    }
    // Without embedded animations: its animation and table words stay as
    // saved, its target table is built from version 10.
    cw::Description still = Full(10);
    still.flags = CUT_FLAG_NO_ANIMS;
    const std::vector<u8> stillImage = cw::Write(still);
    Put(folder, "no-animations", 0, stillImage);
    Put(folder, "no-animations-loop", 2, stillImage);
    Put(folder, "no-animations-member", 1, stillImage);
    Put(folder, "no-animations-member-loop", 3, stillImage);
    cw::Description stillOld = Full(4);
    stillOld.flags = CUT_FLAG_NO_ANIMS;
    Put(folder, "no-animations-v4", 0, cw::Write(stillOld));
    cw::Description streamed = Full(10);
    streamed.flags = CUT_FLAG_STREAMED;
    streamed.chunkSize = 256;
    streamed.segmentCount = 2;
    streamed.residentSize = 0x200;
    Put(folder, "streamed", 0, cw::Write(streamed));
    cw::Description streamedOld = Full(5);
    streamedOld.flags = CUT_FLAG_STREAMED;
    streamedOld.segmentCount = 1;
    Put(folder, "streamed-v5", 2, cw::Write(streamedOld));
    cw::Description bare;
    bare.frameCount = 3.0f;
    Put(folder, "bare", 0, cw::Write(bare));
    return 0;
}
