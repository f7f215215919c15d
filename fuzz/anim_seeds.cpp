// Writes the seeds of the animation target into the folder given: blocks,
// chains, channel sets, curves and an event track from the writer, each
// behind its control byte (see vx2api/vxanim/animfuzzinput.h).
#include <cstdio>
#include <fstream>
#include <string>

#include "vx2api/vxanim/animwriter.h"

namespace aw = animwriter;

namespace {

// Makes repeatable key values between -0.5 and 0.5 and packs them with the given code. With salt 0
// the first three keys are -0.5, 0.2 and -0.2. As 7 and 11 share no factor, up to 11 keys in a row
// all differ, and salt shifts where the sequence starts.
aw::Component Keys(u16 code, int keys, u32 salt) {
    std::vector<f32> v;
    for (int k = 0; k < keys; ++k) v.push_back((f32)((k * 7 + salt * 3) % 11) * 0.1f - 0.5f);
    return aw::Encode(v, code);
}

aw::Block Joints(u32 tag, u8 flags, int joints) {
    aw::Block b;
    b.tag = tag;
    b.flags = flags;
    // Must equal the 9 keys passed to Keys for each component below.
    b.keyCount = 9;
    b.frameCount = 17;
    b.startFrame = 1;
    b.constants = {0, 100, 65535};
    b.constScale = 0.01f;
    const u16 codes[3] = {VX_ANIM_CODE_BYTE6, VX_ANIM_CODE_WORD12, VX_ANIM_CODE_WORD16};
    for (int j = 0; j < joints; ++j) {
        aw::Joint joint;
        // Rotation is in each mask; the rest varies with j. Joint 0 adds translation, joint 1
        // scale, joint 2 translation, and joint 3 both, so only the block of four joints holds one
        // with all three.
        joint.mask = (u8)(VX_ANIM_HAS_ROTATION | (j % 3 != 1 ? VX_ANIM_HAS_TRANSLATION : 0) | (j % 2 ? VX_ANIM_HAS_SCALE : 0));
        for (int c = 0; c < 3; ++c) {
            // The code rotates with joint and axis: joint 0 uses BYTE6, WORD12, WORD16, and joint
            // 1 starts at WORD12. Components are filled even where the mask leaves them out.
            joint.t[c] = Keys(codes[(j + c) % 3], 9, (u32)(j * 3 + c));
            joint.s[c] = c == 1 ? aw::Constant(1) : Keys(VX_ANIM_CODE_BYTE6, 9, (u32)c);
        }
        for (int c = 0; c < 4; ++c) joint.r[c] = Keys(codes[(j + c + 1) % 3], 9, (u32)(j + c));
        b.joints.push_back(joint);
    }
    return b;
}

// Writes the control byte and then the image. The folder must exist already: the stream does not
// create it, and a failed open makes the result false.
bool Put(const std::string& dir, const std::string& name, u8 control, const std::vector<u8>& bytes) {
    std::vector<u8> out = {control};
    out.insert(out.end(), bytes.begin(), bytes.end());
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), (std::streamsize)out.size());
    return (bool)f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_anim_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    ok &= Put(dir, "seed_ani4_codes", 0x02, aw::WriteBlock(Joints(VX_ANIM_TAG_ANI4, VX_ANIM_FLAG_QUAT, 3)));
    // The two blocks differ in flags and in joint count, so the second cannot be read with the
    // first one's layout.
    ok &= Put(dir, "seed_ani4_chain", 0x04,
              aw::WriteChain({Joints(VX_ANIM_TAG_ANI4, 0, 2), Joints(VX_ANIM_TAG_ANI4, VX_ANIM_FLAG_QUAT, 1)}));
    ok &= Put(dir, "seed_ani5_quat", 0x06,
              aw::WriteBlock(Joints(VX_ANIM_TAG_ANI5, VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W, 4)));
    ok &= Put(dir, "seed_ani5_euler", 0x08, aw::WriteBlock(Joints(VX_ANIM_TAG_ANI5, 0, 2)));

    // This block describes objects by channels instead of joints. The list is flat, object after
    // object, so two objects of 9 channels need exactly 18 entries, and objectMasks needs one
    // entry for each object.
    aw::Block channels;
    channels.tag = VX_ANIM_TAG_ANI5;
    channels.keyCount = 6;
    channels.frameCount = 11;
    channels.channelsPerObject = 9;
    channels.heldKey = 2;
    channels.constantBase = 1;
    channels.constants = {5, 10, 0xFFF0, 3};
    aw::Component index;
    index.code = VX_ANIM_CODE_INDEX8;
    index.fractions = {0, 1, 2, 3, 3, 2, 1, 0};
    for (int o = 0; o < 2; ++o)
        for (int c = 0; c < 9; ++c) {
            // Channel 4 is indexed and channel 8 constant; of the others, odd ones use WORD12 and
            // even ones BYTE6.
            aw::Component k = c == 4 ? index : (c == 8 ? aw::Constant(1) : Keys(c % 2 ? VX_ANIM_CODE_WORD12 : VX_ANIM_CODE_BYTE6, 6, (u32)c));
            k.channelFlags = (u8)(c == 2);
            channels.channels.push_back(k);
        }
    channels.objectMasks = {VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE, VX_ANIM_HAS_ROTATION};
    ok &= Put(dir, "seed_channels", 0x10, aw::WriteBlock(channels));

    aw::CurveAnim curves;
    curves.frameCount = 70.0f;
    curves.objectCount = 2;
    curves.channelsPerObject = 9;
    curves.objectFlags = {0x09, 0x31};
    const std::vector<aw::CurveKey> keys = {{1, 0.5f, 0.25f}, {12, -1.0f, 0.0f}, {33, 2.0f, 0.5f}, {60, 0.25f, -0.125f}};
    for (int o = 0; o < 2; ++o)
        for (int c = 0; c < 9; ++c) {
            aw::Curve cv;
            // Nine channels over seven types: object 0 runs 0 to 6 and then 0, 1, while object 1
            // starts at 1, so each object meets every type from 0 to 6.
            cv.type = (u8)((c + o) % 7);
            cv.constant = 1.0f + c;
            cv.keys = keys;
            cv.maskFrames = {2, 34, 35};
            cv.valueOffset = 0.5f;
            curves.channels.push_back(cv);
        }
    ok &= Put(dir, "seed_curves", 0x0C, aw::WriteCurveImage(curves, 0x00100000));

    // The only seed here with an odd control byte, as it holds an event track and not an animation
    // image.
    std::vector<u8> track = aw::WriteEventTrack({1, 5, 9, 20}, {1, 0, 1, 0}, 24, 4);
    ok &= Put(dir, "track_events", 0x01, track);
    return ok ? 0 : 1;
}
