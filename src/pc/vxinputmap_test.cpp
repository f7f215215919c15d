/*
 * Checks how control mappings are looked up, applied to a device's table, edited, folded back into
 * a record, named and stored on disk. A binding starts in a VxControlMapping record under a slot
 * or a bit, is spread over a table of 32 controls by applying it, and is gathered again by
 * VxInputMakeMapping. The tests work on the system that Start() returns and read its tables
 * directly. A mapping file has to be written before Start(), since that is where it is loaded.
 * Expected control numbers follow the default control list.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/vxinput_testkit.h"
#include "pc/vxinputmap.h"
#include "platform/dinput/dikeys.h"

namespace {

// Adds builders for records and mapping files to the input fixture, so that a test can put exact
// bytes on disk and then look through the collected reports_.
class MappingTest : public InputTest {
protected:
    std::string MappingsPath() const { return UserFolder() + "/Mappings.dat"; }
    // Creates the parent folders first, because opening the stream does not create them. The
    // stream is a temporary, so it is flushed and closed at the end of its statement and a
    // following Start() sees the whole file.
    void WriteFile(const std::string& path, const std::vector<u8>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
    // Builds a file image: four magic bytes, the version, then the records as raw memory. An empty
    // list therefore gives just the 8-byte header, and two records give 8 + 2 * 156 = 320 bytes.
    static std::vector<u8> FileBytes(const std::vector<VxControlMapping>& maps, u32 version = 11,
                                     const char* magic = "VPAM") {
        std::vector<u8> out(magic, magic + 4);
        // Low byte first, so version 11 becomes 0B 00 00 00 whatever the host's byte order.
        for (int i = 0; i < 4; i++) out.push_back((u8)(version >> (8 * i)));
        for (const VxControlMapping& m : maps) {
            const u8* p = (const u8*)&m;
            out.insert(out.end(), p, p + sizeof m);
        }
        return out;
    }
    static VxControlMapping Named(const char* name, u32 productId, u16 version = 0) {
        VxControlMapping m;
        // Clears the whole record before filling it, so that its bindings, unused name bytes and
        // remaining fields have known values when records are compared or written as raw bytes.
        std::memset(&m, 0, sizeof m);
        std::snprintf(m.name, sizeof m.name, "%s", name);
        m.productId = productId;
        m.version = version;
        return m;
    }
    // Counts reports, not occurrences: a report that holds the text twice still adds one.
    int Warnings(const char* part) const {
        int n = 0;
        for (const std::string& r : reports_) n += r.find(part) != std::string::npos;
        return n;
    }
};

// Records go to disk as raw memory, so a moved field would make existing files unreadable. The
// offsets also fix the sizes: 8 slot entries of 3 bytes run from 100 to 124, and 16 bit entries of
// 2 bytes end the record at 156.
TEST_F(MappingTest, RecordLayoutAndBuiltinRows) {
    EXPECT_EQ(offsetof(VxControlMapping, productId), 64u);
    EXPECT_EQ(offsetof(VxControlMapping, buttonCount), 84u);
    EXPECT_EQ(offsetof(VxControlMapping, version), 94u);
    EXPECT_EQ(offsetof(VxControlMapping, analogue), 100u);
    EXPECT_EQ(offsetof(VxControlMapping, digital), 124u);
    const VxControlMapping* x360 = VxInputBuiltinMapping(1);
    ASSERT_NE(x360, nullptr);
    EXPECT_EQ(x360->productId, 0x028E045Eu);
    EXPECT_EQ(x360->padSetting, 16);
    EXPECT_EQ(x360->analogue[7].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(x360->analogue[7].first, 7);
    EXPECT_EQ(x360->digital[0].kind, VXCK_NOTSET);
    // Digital indexes continue past the buttons into the hat directions, 128 to 131, so this is
    // the highest valid one.
    EXPECT_EQ(x360->digital[15].index, 131);
    const VxControlMapping* km = VxInputBuiltinMapping(7);
    EXPECT_STREQ(km->name, "KeyboardMouse");
    EXPECT_EQ(km->keyMouseSetting, 5);
    EXPECT_EQ(km->analogue[3].kind, VXCK_KEYANALOGUEPAIR);
    EXPECT_EQ(km->analogue[3].first, DIK_DOWN);
    EXPECT_EQ(km->digital[6].kind, VXCK_MOUSEDIGITAL);
    EXPECT_EQ(km->digital[10].index, DIK_RCONTROL);
    EXPECT_EQ(VxInputBuiltinMapping(17)->productId, 0xB312044Fu);
    // Row 17 is the last, and asking past it gives null. The loop below relies on this bound
    // because it dereferences each row without a check.
    EXPECT_EQ(VxInputBuiltinMapping(18), nullptr);
    for (int r = 0; r < 18; r++) {
        // Works on a copy because mending edits the record in place. A result of 0 shows that the
        // row's indexes fit their tables, so applying a built-in row drops nothing.
        VxControlMapping m = *VxInputBuiltinMapping(r);
        EXPECT_EQ(VxInputMendMapping(&m), 0) << r;
    }
}

TEST_F(MappingTest, ControlListRefusesDuplicates) {
    Start();
    VxInputClearControls();
    VxInputPushControl(VXVC_NEGATIVE, 0, -1, 7);
    VxInputPushControl(VXVC_NEGATIVE, 0, -1, 0);  // same kind and slot: refused, count still grows
    // Accepted although slot 0 is already in use: the kind differs, so this is the other half of
    // the same stick axis.
    VxInputPushControl(VXVC_POSITIVE, 0, 3, 0);
    VxInputPushControl(VXVC_BUTTON, -1, 3, 0);
    VxInputPushControl(VXVC_BUTTON, -1, 3, 0);
    int kind, slot, bit, value;
    // Five pushes count as five even though two were refused. A refused push leaves an empty entry
    // in its place, which keeps the indexes of later controls in step with the push order.
    EXPECT_EQ(VxInputGetSystem()->controlCount, 5);
    ASSERT_EQ(VxInputGetControl(0, &kind, &slot, &bit, &value), 1);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(VxInputGetControl(1, &kind, &slot, &bit, nullptr), 1);
    // The refused entry reads back as kind 0 and slot -1. The null passed for value shows that a
    // caller may leave out outputs it does not need.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(slot, -1);
    VxInputGetControl(3, &kind, nullptr, &bit, nullptr);
    EXPECT_EQ(kind, VXVC_BUTTON);
    EXPECT_EQ(bit, 3);
    VxInputGetControl(4, &kind, nullptr, nullptr, nullptr);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(VxInputGetControl(32, &kind, nullptr, nullptr, nullptr), 0);
    // The list stops at 32: the count goes from 5 to 32 after 27 of these pushes, and the other 13
    // leave it there.
    for (int i = 0; i < 40; i++) VxInputPushControl(VXVC_BUTTON, -1, -1, 0);
    EXPECT_EQ(VxInputGetSystem()->controlCount, 32);
}

TEST_F(MappingTest, FindAndAddUserMappings) {
    VxInputSystem* sys = Start();
    // Fills the table completely with ids 0x100 to 0x13F, so that an insertion has to push
    // something out.
    for (int j = 0; j < 64; j++) sys->userMappings[j] = Named("pad", 0x100u + (u32)j, 2);
    VxControlMapping again = Named("again", 0x105u, 2);
    // The match ignores the name: "again" finds the entry called "pad" that has the same product
    // id and version.
    EXPECT_EQ(VxInputFindUserMapping(&again), 5);
    VxInputAddUserMapping(&again);
    EXPECT_STREQ(sys->userMappings[0].name, "again");
    // A known mapping moves to the front instead of being added twice. Entries 0 to 4 slide down
    // one place into the gap at 5, and entry 6 onwards stays put.
    for (int j = 1; j <= 5; j++) EXPECT_EQ(sys->userMappings[j].productId, 0x100u + (u32)(j - 1));
    EXPECT_EQ(sys->userMappings[6].productId, 0x106u);
    VxControlMapping fresh = Named("fresh", 0x999u, 2);
    // No entry matches this id, so the whole table moves down by one and the oldest entry at the
    // end is lost.
    VxInputAddUserMapping(&fresh);
    EXPECT_EQ(sys->userMappings[0].productId, 0x999u);
    EXPECT_EQ(sys->userMappings[1].productId, 0x105u);
    EXPECT_EQ(sys->userMappings[63].productId, 0x13Eu);  // 0x13F dropped off the end
    u32 tenth = sys->userMappings[10].productId;
    // The argument points into the table being shifted. Its record has to be copied before the
    // move, or entry 9 would overwrite it and the wrong mapping would land at the front.
    VxInputAddUserMapping(&sys->userMappings[10]);  // from inside the table
    EXPECT_EQ(sys->userMappings[0].productId, tenth);
    EXPECT_EQ(sys->userMappings[1].productId, 0x999u);

    // Lookup order: extra, user, built-in; built-in rows only at version 0.
    sys->devices[4].productId = 0xC216046Du;
    // Flags 7 allow all three sources. With nothing matching in the extra and user tables, the
    // search falls through to the built-in row.
    EXPECT_EQ(VxInputFindMapping(7, 4, 0), VxInputBuiltinMapping(15));
    EXPECT_EQ(VxInputFindMapping(7, 4, 1), nullptr);
    sys->userMappings[3] = Named("user", 0xC216046Du, 1);
    sys->extraMappings[9] = Named("extra", 0xC216046Du, 1);
    EXPECT_STREQ(VxInputFindMapping(7, 4, 1)->name, "extra");
    // Flags 3 leave out the extra mappings, which uncovers the user entry with the same id and
    // version.
    EXPECT_STREQ(VxInputFindMapping(3, 4, 1)->name, "user");
    EXPECT_EQ(VxInputFindMapping(7, -1, 0), nullptr);
    // An empty entry is no mapping for a device with product id 0.
    sys->devices[5].productId = 0;
    EXPECT_EQ(VxInputFindMapping(7, 5, 0), nullptr);
}

TEST_F(MappingTest, ApplyPrefersTheSlotEntry) {
    VxInputSystem* sys = Start();
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN, 10);
    // Points at the live table, so the later applies in this test show through it without fetching
    // it again.
    const VxDeviceControl* t = sys->devices[10].controls;
    EXPECT_EQ(sys->devices[10].hasMapping, 1);
    EXPECT_EQ(sys->devices[10].keyMouseSetting, 5);
    // Default control 16 is slot 4 with bit 2; slot 4 is empty, so bit 2's key.
    EXPECT_EQ(t[16].kind, VXCK_KEYDIGITAL);
    EXPECT_EQ(t[16].index, DIK_1);
    // Control 8 is button-only bit 12: the UP key.
    EXPECT_EQ(t[8].index, DIK_UP);
    // Left stick y: W on the negative half, S on the positive.
    EXPECT_EQ(t[2].index, DIK_W);
    EXPECT_EQ(t[3].index, DIK_S);

    VxControlMapping m = Named("both", 1);
    // Control 16 can be fed from slot 4 or from bit 2. Both are filled here to show that the slot
    // wins and key Q is not used.
    m.analogue[4] = {VXCK_PADANALOGUEPOS, 6, 6};
    m.digital[2] = {VXCK_KEYDIGITAL, DIK_Q};
    VxInputApplyMapping(&m, 10, 0, sys->devices[10].controls);
    EXPECT_EQ(t[16].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(t[16].index, 6);
    // No mapping: the table stays, has-mapping drops.
    VxInputApplyMapping(nullptr, 10, 0, sys->devices[10].controls);
    EXPECT_EQ(t[16].index, 6);
    EXPECT_EQ(sys->devices[10].hasMapping, 0);
}

TEST_F(MappingTest, BadEntriesAreDroppedOnApply) {
    VxInputSystem* sys = Start();
    VxControlMapping m = Named("bad", 1);
    m.analogue[0] = {VXCK_PADANALOGUEPOS, 40, 40};  // no axis 40
    m.analogue[1] = {VXCK_MOUSEMOVEPOS, 3, 3};      // no mouse axis 3
    // The first index is good and only the second is out of range, yet the whole pair goes, since
    // half a pair cannot drive both directions.
    m.analogue[2] = {VXCK_PADANALOGUEPAIR, 4, 200}; // no button 200
    m.digital[4] = {VXCK_MOUSEDIGITAL, 9};          // no mouse button 9
    m.digital[5] = {VXCK_PADDIGITAL, 131};          // the last hat byte: fine
    VxInputApplyMapping(&m, 4, 0, sys->devices[4].controls);
    const VxDeviceControl* t = sys->devices[4].controls;
    // A slot entry feeds two controls, so the three dropped entries for slots 0 to 2 leave
    // controls 0 to 5 unset.
    for (int v = 0; v < 6; v++) EXPECT_EQ(t[v].kind, VXCK_NOTSET) << v;
    EXPECT_EQ(t[12].kind, VXCK_NOTSET);  // bit 4
    EXPECT_EQ(t[13].kind, VXCK_PADDIGITAL);
    EXPECT_EQ(t[13].index, 131);
    // One warning per dropped entry, not per control: three slots and one bit make 4.
    EXPECT_EQ(Warnings("dropped"), 4);
}

TEST_F(MappingTest, AssignRules) {
    VxInputSystem* sys = Start();
    VxDeviceControl* t = VxInputEditTable(0);
    ASSERT_NE(t, nullptr);
    // There are four edit tables, 0 to 3, and a number past them gives null.
    EXPECT_EQ(VxInputEditTable(4), nullptr);
    // A key bound to another control moves.
    VxInputAssignControl(8, 10, VXCK_KEYDIGITAL, DIK_E, t);
    VxInputAssignControl(9, 10, VXCK_KEYDIGITAL, DIK_E, t);
    EXPECT_EQ(t[8].kind, VXCK_NOTSET);
    EXPECT_EQ(t[9].index, DIK_E);
    EXPECT_EQ(VxInputIsControlSet(10, 9, t), 1);
    EXPECT_EQ(VxInputIsControlSet(10, 8, t), 0);
    // An axis moved down, given to a stick's negative half: both halves, stored positive.
    VxInputAssignControl(0, 4, VXCK_PADANALOGUENEG, 1, t);
    EXPECT_EQ(t[0].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(t[1].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(t[1].index, 1);
    // Moved up: stored inverted.
    VxInputAssignControl(0, 4, VXCK_PADANALOGUEPOS, 1, t);
    EXPECT_EQ(t[0].kind, VXCK_PADANALOGUENEG);
    EXPECT_EQ(t[1].kind, VXCK_PADANALOGUENEG);
    // The same axis on another slot takes it from the first.
    VxInputAssignToSlot(1, VXVC_POSITIVE, 4, VXCK_PADANALOGUEPOS, 1, t);
    // An axis has one owner among the stick slots, so slot 0 is emptied as slot 1 takes it. The
    // direction stays positive because the positive half was the one assigned.
    EXPECT_EQ(t[0].kind, VXCK_NOTSET);
    EXPECT_EQ(t[2].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(t[3].kind, VXCK_PADANALOGUEPOS);
    // An XInput trigger on a shoulder slot binds only that control.
    VxInputAssignToSlot(7, VXVC_POSITIVE, 0, VXCK_PADANALOGUEPOS, 7, t);
    EXPECT_EQ(t[19].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(t[19].index, 7);
    // Button-only controls on the two halves of one axis keep each other.
    VxInputAssignToBit(12, 4, VXCK_PADANALOGUENEG, 5, t);  // control 8
    VxInputAssignToBit(13, 4, VXCK_PADANALOGUEPOS, 5, t);  // control 9
    EXPECT_EQ(t[8].kind, VXCK_PADANALOGUENEG);
    EXPECT_EQ(t[9].kind, VXCK_PADANALOGUEPOS);
    VxInputAssignToBit(14, 4, VXCK_PADANALOGUEPOS, 5, t);  // same half as control 9's: takes it
    EXPECT_EQ(t[10].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(t[9].kind, VXCK_NOTSET);
    EXPECT_EQ(t[8].kind, VXCK_PADANALOGUENEG);
    // Indexes outside their table are refused.
    VxInputAssignControl(11, 4, VXCK_PADDIGITAL, 132, t);
    EXPECT_EQ(t[11].kind, VXCK_NOTSET);

    // The checksum follows edits.
    u32 before = VxInputEditTablesChecksum();
    VxInputAssignControl(11, 4, VXCK_PADDIGITAL, 3, t);
    EXPECT_NE(VxInputEditTablesChecksum(), before);
    VxInputClearTable(4, t);
    // Table 1 is cleared as well because the checksum spans all four tables, not just the one
    // edited above.
    VxInputClearTable(4, VxInputEditTable(1));
    u32 h = 0;
    // Rebuilds the checksum of empty tables: 4 tables of 32 controls make 128 entries, with two
    // steps per entry, and a cleared entry feeds zero to both.
    for (int e = 0; e < 128; e++) h = VxInputChecksumStep(VxInputChecksumStep(h, 0), 0);
    EXPECT_EQ(VxInputEditTablesChecksum(), h);
    // A step rotates the running value left by one bit, then mixes in the input and a constant.
    // The top bit of 0x80000001 wraps round to bit 0, which gives 3.
    EXPECT_EQ(VxInputChecksumStep(0x80000001u, 2), (0x00000003u ^ 2u ^ 0x12345678u));

    // Copy between a device and an edit table.
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN, 10);
    // The middle argument sets the direction: 1 copies the device's table to the edit table, and 0
    // in the call further down copies it back.
    VxInputCopyEditTable(10, 1, 2);
    EXPECT_EQ(std::memcmp(VxInputEditTable(2), sys->devices[10].controls, 32 * sizeof(VxDeviceControl)), 0);
    VxInputClearTable(10, VxInputEditTable(2));
    VxInputCopyEditTable(10, 0, 2);
    EXPECT_EQ(sys->devices[10].controls[0].kind, VXCK_NOTSET);
}

TEST_F(MappingTest, MakeMappingRoundTripsThroughApply) {
    VxInputSystem* sys = Start();
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN, 10);
    VxControlMapping made;
    VxInputMakeMapping(&made, 10, sys->devices[10].controls, 3);
    EXPECT_STREQ(made.name, "KeyboardMouse");
    EXPECT_EQ(made.productId, 1u);
    EXPECT_EQ(made.version, 3);
    EXPECT_EQ(made.buttonCount, sys->devices[10].buttonCount);
    const VxControlMapping* km = VxInputBuiltinMapping(7);
    // Applying split the key pairs into separate controls. Byte equality with the built-in row
    // shows that joining the halves again loses nothing and keeps their order.
    EXPECT_EQ(std::memcmp(made.analogue, km->analogue, sizeof made.analogue), 0);
    EXPECT_EQ(std::memcmp(made.digital, km->digital, sizeof made.digital), 0);

    // Only one key of a pair bound: the slot entry goes, the digital entry stays.
    VxDeviceControl* t = VxInputEditTable(0);
    VxInputClearTable(10, t);
    VxInputAssignControl(16, 10, VXCK_KEYDIGITAL, DIK_G, t);  // slot 4, bit 2
    VxInputAssignControl(0, 10, VXCK_KEYDIGITAL, DIK_J, t);   // slot 0 negative only
    // Control 4 is the negative half of slot 2. Giving it a positive push stores the axis inverted
    // on controls 4 and 5, which is what the record must show.
    VxInputAssignControl(4, 4, VXCK_PADANALOGUEPOS, 2, t);    // slot 2 from an axis
    VxInputMakeMapping(&made, 10, t, 0);
    EXPECT_EQ(made.analogue[0].kind, VXCK_NOTSET);
    EXPECT_EQ(made.analogue[4].kind, VXCK_NOTSET);
    EXPECT_EQ(made.digital[2].kind, VXCK_KEYDIGITAL);
    EXPECT_EQ(made.digital[2].index, DIK_G);
    // Moved up for the negative half: both halves inverted, as the positive half says.
    EXPECT_EQ(made.analogue[2].kind, VXCK_PADANALOGUENEG);
    EXPECT_EQ(made.analogue[2].first, 2);
    EXPECT_EQ(made.analogue[2].second, 2);
}

TEST_F(MappingTest, MappingsFileRoundTrip) {
    VxInputSystem* sys = Start();
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN, 10);
    VxControlMapping made;
    VxInputMakeMapping(&made, 10, sys->devices[10].controls, 2);
    VxInputAddUserMapping(&made);
    // A copy, because the built-in row is const and the version has to change to 2.
    VxControlMapping pad = *VxInputBuiltinMapping(15);
    pad.version = 2;
    VxInputAddUserMapping(&pad);
    ASSERT_EQ(VxInputSaveMappings(), 1);
    std::ifstream in(MappingsPath(), std::ios::binary);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The full table of 64 records is written, empty ones included, so a saved file has a fixed
    // size of 9992 bytes.
    ASSERT_EQ(bytes.size(), 8u + 64u * 156u);
    EXPECT_EQ(std::memcmp(bytes.data(), "VPAM\x0B\0\0\0", 8), 0);
    // The data goes through a temporary file first, and a successful save must not leave it
    // behind.
    EXPECT_FALSE(std::filesystem::exists(MappingsPath() + ".tmp"));
    // Copied out before closing, so that the comparison after the restart does not depend on the
    // old system's memory.
    std::vector<VxControlMapping> saved(sys->userMappings, sys->userMappings + 64);

    VxInputClose();
    sys = Start();
    EXPECT_EQ(std::memcmp(sys->userMappings, saved.data(), sizeof sys->userMappings), 0);
    VxInputSetMappingVersion(2);
    sys->devices[10].productId = 1;
    EXPECT_STREQ(VxInputFindMapping(VX_MAP_USER, 10, 2)->name, "KeyboardMouse");
    // A file the program wrote itself must load without a single report.
    EXPECT_TRUE(reports_.empty());
}

TEST_F(MappingTest, DamagedMappingFiles) {
    VxControlMapping good = *VxInputBuiltinMapping(14);
    good.version = 1;
    VxControlMapping bad = good;
    bad.productId = 0x1234;
    bad.digital[3] = {VXCK_PADDIGITAL, 200};
    // Axis 1 is fine but 77 is not, so this slot entry is dropped for its second index alone.
    bad.analogue[1] = {VXCK_PADANALOGUENEG, 1, 77};
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        int kept;
    };
    std::vector<u8> partial = FileBytes({good, good});
    // Cuts 320 bytes down to 220: the header, one whole record and 56 bytes of the next. Only the
    // whole record counts.
    partial.resize(partial.size() - 100);
    // Seventy identical records. Loading does not merge duplicates, so 64 of them are kept and the
    // rest ignored.
    std::vector<VxControlMapping> many(70, good);
    std::vector<u8> tooMany = FileBytes(many);
    std::vector<u8> noMagic = FileBytes({good});
    // Removes magic and version together, so the file opens directly with a record's name.
    noMagic.erase(noMagic.begin(), noMagic.begin() + 8);
    Case cases[] = {
        {"empty", {}, 0},
        {"header only", FileBytes({}), 0},
        {"three bytes", {'V', 'P', 'A'}, 0},
        {"old version", FileBytes({good}, 10), 0},
        {"no magic", noMagic, 0},
        {"partial record", partial, 1},
        {"more than 64", tooMany, 64},
        {"bad entries", FileBytes({good, bad}), 2},
    };
    // The order matters: the file is written and old reports cleared before Start() loads it, and
    // the system is closed at the end so that the next case loads afresh.
    for (const Case& c : cases) {
        WriteFile(MappingsPath(), c.bytes);
        reports_.clear();
        VxInputSystem* sys = Start();
        int kept = 0;
        // A product id of 0 marks an empty entry, so counting the others gives the number of
        // records kept.
        for (const VxControlMapping& m : sys->userMappings) kept += m.productId != 0;
        EXPECT_EQ(kept, c.kept) << c.what;
        if (std::string(c.what) == "bad entries") {
            EXPECT_EQ(sys->userMappings[1].digital[3].kind, VXCK_NOTSET);
            EXPECT_EQ(sys->userMappings[1].analogue[1].kind, VXCK_NOTSET);
            EXPECT_EQ(sys->userMappings[1].digital[4].kind, VXCK_PADDIGITAL);
            // Only the two bad entries are lost. Their record stays in the table, its other
            // bindings still work, and the record before it is unchanged.
            EXPECT_EQ(Warnings("dropped"), 2);
            EXPECT_EQ(std::memcmp(&sys->userMappings[0], &good, sizeof good), 0);
        }
        VxInputClose();
    }
}

TEST_F(MappingTest, ExportsAndBaseName) {
    char base[64];
    // The base name keeps letters, digits and underscores; the space and backslash here, and the
    // hyphen and dot below, are dropped, not replaced.
    VxInputExportBaseName(base, "Rockfire PSX\\USB Bridge");
    EXPECT_STREQ(base, "RockfirePSXUSBBridge");
    VxInputExportBaseName(base, "a_b-c.d 9");
    EXPECT_STREQ(base, "a_bcd9");
    std::string folder = root_.string() + "/";
    const VxControlMapping* row = VxInputBuiltinMapping(4);
    ASSERT_EQ(VxInputExportMapping(row, folder.c_str()), 1);
    ASSERT_EQ(VxInputExportMappingText(row, folder.c_str()), 1);
    std::ifstream rec(folder + "RockfirePSXUSBBridge_v0.dat", std::ios::binary);
    std::vector<u8> bytes((std::istreambuf_iterator<char>(rec)), std::istreambuf_iterator<char>());
    // A single export is the bare record with no header, unlike the mapping file, so its size is
    // exactly 156.
    ASSERT_EQ(bytes.size(), 156u);
    EXPECT_EQ(std::memcmp(bytes.data(), row, 156), 0);
    std::ifstream txt(folder + "RockfirePSXUSBBridge_v0.txt");
    std::string text((std::istreambuf_iterator<char>(txt)), std::istreambuf_iterator<char>());
    // The text is laid out like a row of source code. The name is copied as it is, with its one
    // backslash not doubled, and kinds appear without their VXCK_ prefix.
    EXPECT_EQ(text,
              "\t\"Rockfire PSX\\USB Bridge\",\t0x20500583,0,0, {0,0,'P','I','D','V','I','D'}, //Guid stuff\n"
              "\t12,1,4,32,0,0,0,0,\t//NumButtons etc.\n"
              "\tPADANALOGUEPOS,0,0, PADANALOGUEPOS,1,1, PADANALOGUEPOS,5,5, PADANALOGUEPOS,6,6, "
              "//analogue thumb sticks\n"
              "\tNOTSET,0,0, NOTSET,0,0, NOTSET,0,0, NOTSET,0,0, //analogue shoulder buttons\n"
              "\tPADDIGITAL,6, PADDIGITAL,7, PADDIGITAL,4, PADDIGITAL,5, //l2,r2,l1,r1\n"
              "\tPADDIGITAL,3, PADDIGITAL,1, PADDIGITAL,0, PADDIGITAL,2, //rup,rright,rdown,rleft\n"
              "\tPADDIGITAL,10, PADDIGITAL,8, PADDIGITAL,9, PADDIGITAL,11, //select,l3,r3,start\n"
              "\tPADDIGITAL,128, PADDIGITAL,129, PADDIGITAL,130, PADDIGITAL,131, //lup,lright,ldown,lleft\n");
}

TEST_F(MappingTest, ControlNames) {
    VxInputSystem* sys = Start();
    static const char* keys[256] = {};
    keys[DIK_W] = "W";
    VxInputSetKeyNameTable(keys);
    VxDeviceControl t[32] = {};
    // The glyph field is the expected return value: 1 when the text is a two-byte button glyph, 0
    // when it is words. Device 0 uses gamepad names and device 4 numbered joystick names, counted
    // from one, so index 4 reads "Button 5".
    struct Case {
        int device, control;
        u8 kind;
        s16 index;
        const char* text;
        int glyph;
    } cases[] = {
        {0, 8, VXCK_PADDIGITAL, 0, "\xD4\xB1", 1},
        {0, 8, VXCK_PADDIGITAL, 8, "Left Thumb Stick", 0},
        {0, 8, VXCK_PADDIGITAL, 130, "\xD4\xB9", 1},
        {4, 8, VXCK_PADDIGITAL, 130, "Hat Down", 0},
        {4, 8, VXCK_PADDIGITAL, 4, "Button 5", 0},
        {0, 0, VXCK_PADANALOGUEPOS, 0, "Left Stick Left", 0},
        {0, 0, VXCK_PADANALOGUENEG, 0, "Left Stick Right", 0},  // inverted: pushed right
        {0, 1, VXCK_PADANALOGUEPOS, 1, "Left Stick Down", 0},
        {0, 19, VXCK_PADANALOGUEPOS, 7, "\xD4\xB8", 1},
        {4, 0, VXCK_PADANALOGUENEG, 2, "Z Axis High", 0},
        {4, 0, VXCK_PADANALOGUEPOS, 2, "Z Axis Low", 0},
        {4, 1, VXCK_PADANALOGUEPOS, 3, "X Rotation High", 0},
        {4, 8, VXCK_PADANALOGUEPOS, 9, "Analogue 9 High", 0},
        {10, 8, VXCK_MOUSEDIGITAL, 1, "Mouse Right Button", 0},
        {10, 8, VXCK_MOUSEDIGITAL, 4, "Mouse Button 5", 0},
        {10, 0, VXCK_MOUSEMOVEPOS, 1, "Mouse Up", 0},
        {10, 1, VXCK_MOUSEMOVENEG, 2, "Mouse Wheel Down", 0},
        {10, 1, VXCK_MOUSEMOVEPOS, 0, "Mouse Right", 0},
        {10, 8, VXCK_KEYDIGITAL, DIK_W, "W", 0},
        {10, 0, VXCK_FORCEDMOUSEY, 0, "Mouse Up", 0},
        {10, 8, VXCK_NOTSET, 0, "No Input", 0},
        {10, 8, VXCK_KEYANALOGUEPAIR, 0, "No Input", 0},
    };
    for (const Case& c : cases) {
        // The binding is stored at the control's own position because the name depends on it. The
        // same positive axis 2 is "Z Axis Low" on control 0, a negative half, while on a positive
        // half it would read as the high end.
        t[c.control] = {c.kind, 0, c.index};
        char text[VX_INPUT_TEXT_SIZE];
        EXPECT_EQ(VxInputControlName(c.device, c.control, text, t), c.glyph) << c.text;
        EXPECT_STREQ(text, c.text);
    }
    // Word order belongs to the language as well as the words: this one puts the axis number last,
    // and language 4 puts it in the middle.
    VxInputSelectTexts(11);
    t[8] = {VXCK_PADANALOGUEPOS, 0, 9};
    char text[VX_INPUT_TEXT_SIZE];
    VxInputControlName(4, 8, text, t);
    EXPECT_STREQ(text, "Analogowy High 9");
    VxInputSelectTexts(4);
    VxInputControlName(4, 8, text, t);
    EXPECT_STREQ(text, "Analog 9 High");
    VxInputSelectTexts(1);
    // Through a pad's port; no port, or a negative control, gives nothing.
    EXPECT_EQ(VxInputPortControlName(0, 0, text), 0);
    EXPECT_STREQ(text, "");
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN, 10);
    VxPadSetPort(0, 10);
    // Runs a frame after the port change, before the port's names and keyboard state are read.
    Frame();
    VxInputPortControlName(0, 2, text);
    EXPECT_STREQ(text, "W");
    EXPECT_EQ(VxInputPortIsKeyboard(0), 1);
    VxInputPortControlName(0, -1, text);
    EXPECT_STREQ(text, "");
    (void)sys;
    // Removes the test's key names so that they do not stay installed after it.
    VxInputSetKeyNameTable(nullptr);
}

}  // namespace
