// The display-list dump: well-formed HTML naming every item it walks,
// headings only at request 1, the walk's jumps, ends and filter, and the
// buffer's flushes.
#include "vx2api/vx3d/vxdldump.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxdisplay.h"

namespace {

// Whether text is well-formed markup: one root, every tag closed in order,
// every attribute quoted, every "&" an entity. why says what is wrong.
bool WellFormed(const std::string& t, std::string* why) {
    // The names of the tags still open, innermost last. A closing tag must match the last one,
    // which is how wrong nesting is caught.
    std::vector<std::string> open;
    int roots = 0;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '&') {
            const size_t semi = t.find(';', i);
            const std::string e = semi == std::string::npos ? "" : t.substr(i + 1, semi - i - 1);
            // Without a semicolon the name is empty and is refused here, so the step past semi
            // below never starts from npos. The comma operator stores the reason and then returns
            // false.
            if (e != "lt" && e != "gt" && e != "amp" && e != "quot") return *why = "bad entity at " + std::to_string(i), false;
            i = semi + 1;
            continue;
        }
        if (t[i] != '<') {
            if (open.empty() && !std::isspace((unsigned char)t[i])) return *why = "text outside the root", false;
            ++i;
            continue;
        }
        const size_t end = t.find('>', i);
        if (end == std::string::npos) return *why = "unclosed tag", false;
        std::string tag = t.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return *why = "</" + tag.substr(1) + "> out of order", false;
            open.pop_back();
            continue;
        }
        // A tag such as "br/" closes itself: the slash is dropped before the attributes are read,
        // and the name is not pushed below.
        const bool empty = tag.back() == '/';
        if (empty) tag.pop_back();
        size_t k = 0;
        while (k < tag.size() && std::isalnum((unsigned char)tag[k])) ++k;
        const std::string name = tag.substr(0, k);
        if (name.empty()) return *why = "tag without a name", false;
        while (k < tag.size()) {
            while (k < tag.size() && tag[k] == ' ') ++k;
            if (k == tag.size()) break;
            // For font color="#00a000" the name ends at 4, the equals sign is at 10, the value
            // starts at 12 and its closing quote is at 19, so k becomes 20, the tag's length, and
            // the loop ends.
            const size_t eq = tag.find('=', k);
            if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"')
                return *why = "unquoted attribute in <" + tag + ">", false;
            const size_t close = tag.find('"', eq + 2);
            if (close == std::string::npos) return *why = "open quote in <" + tag + ">", false;
            k = close + 1;
        }
        // A tag opened while nothing else is open starts a new root, so a second top-level element
        // is caught at the end.
        if (open.empty()) ++roots;
        if (!empty) open.push_back(name);
    }
    if (!open.empty()) return *why = "<" + open.back() + "> never closed", false;
    if (roots != 1) return *why = std::to_string(roots) + " roots", false;
    return true;
}

// Moves on one character after each hit, so overlapping matches would count separately; the
// markers searched for here cannot overlap themselves.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Gives each test a freshly reset dump and an array of list items in its own arena. The dump state
// is global, so it is reset on both sides of a test.
class DumpTest : public VxSceneTest {
protected:
    void SetUp() override {
        VxSceneTest::SetUp();
        VxDumpInit();
        // Rounds the arena base up to a 16-byte boundary: a base ending in 8 moves up by 8, one
        // already aligned stays.
        items_ = (VxDListItem*)(((uintptr_t)arena_.Base() + 15) & ~(uintptr_t)15);
    }
    void TearDown() override {
        // Closes a dump that a failed assertion left open, before the base fixture is torn down.
        VxDumpInit();
        VxSceneTest::TearDown();
    }
    // The data of an item that does not jump may be any number: the dump prints it in hex and
    // never follows it. A JUMP item needs the real address of an item.
    VxDListItem* Item(int i, u8 opcode, u8 kind, uintptr_t data) {
        VxDListItemSet(&items_[i], opcode, kind, (void*)data);
        return &items_[i];
    }
    // List A at 0: MTL, a skipped DUMMY, an unnamed opcode, a NEXT to list B
    // at 10, the item behind it in memory, END ITEM. List B: GEOMCALL2D,
    // TERMINATE.
    void BuildLists() {
        Item(0, VX_OP_MTL, VX_DLIST_CALL, 0x100);
        Item(1, VX_OP_DUMMY, VX_DLIST_SKIP, 0);
        // Opcode 137 is inside the named range but its name is empty, so its line goes straight
        // from the number to the data.
        Item(2, 137, VX_DLIST_CALL, 0x1000);
        // The walk follows the JUMP kind, not the NEXT opcode.
        Item(3, VX_OP_NEXT, VX_DLIST_JUMP, (uintptr_t)&items_[10]);
        Item(4, VX_OP_TRANSFORM_REF, VX_DLIST_CALL, 0x2000);
        Item(5, VX_OP_END_ITEM, VX_DLIST_END, 0);
        Item(10, VX_OP_GEOMCALL2D, VX_DLIST_CALL, 0xABC0);
        Item(11, VX_OP_TERMINATE, VX_DLIST_END, 0);
    }
    std::string Dumped() {
        const testsupport::Bytes b = Get("dlist.htm");
        return std::string(b.begin(), b.end());
    }
    VxLowArena arena_{64 * 1024};
    VxDListItem* items_;
};

TEST_F(DumpTest, NamesEveryItemInWellFormedHtml) {
    BuildLists();
    VxDumpRequest(2);
    VxDumpOpen();
    ASSERT_TRUE(VxDumpIsActive());
    // The title holds all three characters the heading escapes, so an unescaped one would break
    // the markup check.
    VxDumpHeading("Display Scene : %s (sort: %d)", "<hud> & menus", 7);
    VxDumpList(VX_DUMP_FOLLOW_JUMPS | VX_DUMP_TO_TERMINATE, items_, 0, nullptr, VxDumpFile());
    VxDumpClose();
    EXPECT_FALSE(VxDumpIsActive());
    const std::string html = Dumped();
    std::string why;
    EXPECT_TRUE(WellFormed(html, &why)) << why << "\n" << html;
    EXPECT_NE(html.find("&lt;hud&gt; &amp; menus (sort: 7)"), std::string::npos);
    // The walk: A's first four, then B through its TERMINATE.
    const char* lines[] = {
        "<font color=\"#0000a0\">0: MTL              (100)</font><br/>",
        "<font color=\"#00a000\">1: DUMMY            (0)</font><br/>",
        "<font color=\"#0000a0\">2: (1000)</font><br/>",
        "<font color=\"#0000a0\">4: GEOMCALL2D       (abc0)</font><br/>",
        "<font color=\"#0000a0\">5: TERMINATE        (0)</font><br/>",
    };
    for (const char* l : lines) EXPECT_NE(html.find(l), std::string::npos) << l;
    // The target's address is known only at run time, so the expected text is built from the
    // item's own data word.
    const std::string next = "3: NEXT             (" + [&] {
        char b[16];
        std::snprintf(b, sizeof b, "%x", items_[3].data.Word());
        return std::string(b);
    }() + ")";
    EXPECT_NE(html.find(next), std::string::npos);
    // Four items of list A and two of list B. Numbering runs on across the jump, which is why
    // GEOMCALL2D is number 4.
    EXPECT_EQ(Count(html, "<br/>"), 6);
    EXPECT_EQ(html.find("TRANSFORM_REF"), std::string::npos);  // behind the jump, not walked
    EXPECT_EQ(Count(html, "bgcolor=\"#FF0000\""), 1);
    // The closing tag and its newline are 8 characters, so this proves that nothing follows them.
    EXPECT_EQ(html.rfind("</html>\n"), html.size() - 8);
}

TEST_F(DumpTest, WalkWithoutJumpsStopsAtEndItem) {
    BuildLists();
    // Any request of 2 or more writes the items, so 3 acts like 2 here.
    VxDumpRequest(3);
    VxDumpOpen();
    // With no flags the NEXT is stepped over like any other item and the walk ends at END ITEM.
    // Numbers count from the item passed in, so items_[3] is number 0.
    VxDumpList(0, &items_[3], 0, nullptr, VxDumpFile());
    VxDumpClose();
    const std::string html = Dumped();
    // From the NEXT on in memory: NEXT, TRANSFORM_REF, END ITEM.
    EXPECT_NE(html.find("0: NEXT"), std::string::npos);
    EXPECT_NE(html.find("1: TRANSFORM_REF    (2000)"), std::string::npos);
    EXPECT_NE(html.find("2: END ITEM         (0)"), std::string::npos);
    EXPECT_EQ(Count(html, "<br/>"), 3);
}

TEST_F(DumpTest, RequestOneWritesHeadingsOnly) {
    BuildLists();
    VxDumpOpen();  // nothing requested: nothing opened
    EXPECT_FALSE(VxDumpIsActive());
    EXPECT_FALSE(Exists("dlist.htm"));
    VxDumpRequest(1);
    VxDumpOpen();
    // A null format is replaced by the word "unknown", checked below.
    VxDumpHeading(nullptr);
    // The value 3 is both walk flags together. The list is still walked, but at request 1 the
    // detail is 0 and each line is dropped before it is written.
    VxDumpList(3, items_, 0, nullptr, VxDumpFile());
    VxDumpClose();
    const std::string html = Dumped();
    std::string why;
    EXPECT_TRUE(WellFormed(html, &why)) << why;
    EXPECT_NE(html.find("> unknown</font>"), std::string::npos);
    EXPECT_EQ(Count(html, "<br/>"), 0);
    // A dump covers one frame: the next frame needs a new request.
    VxDumpOpen();
    // Opening the first dump cleared the request, so this open did nothing.
    EXPECT_FALSE(VxDumpIsActive());
}

TEST_F(DumpTest, FilterAndLoops) {
    BuildLists();
    const u8 filter[] = {VX_OP_MTL, VX_OP_TERMINATE};
    VxDumpRequest(2);
    VxDumpOpen();
    VxDumpList(3, items_, 2, filter, VxDumpFile());
    VxDumpList(3, items_, 0, nullptr, 0);  // no file: nothing written
    // A jump to itself is a loop: the walk gives up.
    Item(20, VX_OP_NEXT, VX_DLIST_JUMP, (uintptr_t)&items_[20]);
    // The filter count of 1 lets only MTL through, so the looping NEXT adds no lines while the
    // walk runs up to its 65536-item limit.
    VxDumpList(3, &items_[20], 1, filter, VxDumpFile());
    VxDumpClose();
    EXPECT_TRUE(Reported("the list loops"));
    const std::string html = Dumped();
    // Both lines come from the first walk: the one without a file and the looping one add none.
    EXPECT_EQ(Count(html, "<br/>"), 2);
    EXPECT_NE(html.find("0: MTL"), std::string::npos);
    // The filter drops lines but not numbers: TERMINATE is the sixth item walked and keeps number
    // 5.
    EXPECT_NE(html.find("5: TERMINATE"), std::string::npos);
}

TEST_F(DumpTest, LongDumpsFlushInOrder) {
    // Lists of 500 items: far more than the 4096-byte buffer holds.
    for (int i = 0; i < 500; ++i) Item(i, VX_OP_GEOMCALL, VX_DLIST_CALL, 0x10000 + (uintptr_t)i);
    // Each GEOMCALL line takes at least 62 bytes, so one list is over 31000 bytes and the buffer
    // is flushed many times within it.
    Item(500, VX_OP_TERMINATE, VX_DLIST_END, 0);
    VxDumpRequest(2);
    VxDumpOpen();
    for (int scene = 0; scene < 3; ++scene) {
        VxDumpHeading("scene %d", scene);
        VxDumpList(3, items_, 0, nullptr, VxDumpFile());
    }
    EXPECT_FALSE(Exists("dlist.htm"));  // appears whole, at the close
    VxDumpClose();
    const std::string html = Dumped();
    std::string why;
    EXPECT_TRUE(WellFormed(html, &why)) << why;
    // Each scene has 500 GEOMCALL items and one TERMINATE.
    EXPECT_EQ(Count(html, "<br/>"), 3 * 501);
    // Carried from one search to the next, so each text must come at or after the previous hit; a
    // flush written out of order would fail.
    size_t at = 0;
    for (int scene = 0; scene < 3; ++scene) {
        at = html.find("scene " + std::to_string(scene), at);
        ASSERT_NE(at, std::string::npos);
        // Samples items 0, 97, 194, 291, 388 and 485 of each scene. Item 97 must show 10061, since
        // 0x61 is 97, so a line with the wrong data cannot match.
        for (int i = 0; i < 500; i += 97) {
            char want[64];
            std::snprintf(want, sizeof want, "%d: GEOMCALL         (%x)", i, 0x10000 + i);
            at = html.find(want, at);
            ASSERT_NE(at, std::string::npos) << want;
        }
    }
    // Both ends of the lookup: 139 and 160 have names, 171 is the last table entry and is empty,
    // and 12 lies below the first opcode.
    EXPECT_STREQ(VxDumpOpcodeName(139), "DYNAMIC GEOMETRY");
    EXPECT_STREQ(VxDumpOpcodeName(160), "GEOM CLIPPED");
    EXPECT_STREQ(VxDumpOpcodeName(171), "");
    EXPECT_STREQ(VxDumpOpcodeName(12), "");
}

// The display-scene run of a stage writes each display scene's heading and
// list through the hooks the dump registers.
class DumpRunTest : public VxDrawTest {};

TEST_F(DumpRunTest, TheDisplaySceneRunWritesThroughTheHooks) {
    // The list lock and the device lock are created only where missing, so the test runs alone or
    // after others that made them.
    if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
    if (!d3dLockId()) d3dLockCreate();
    VxDisplayShutdown();
    VxDisplayRegisterHooks();
    VxDisplayScenesInit(nullptr, nullptr);
    VxDumpInit();
    VxSceneDisplay* d = (VxSceneDisplay*)(((uintptr_t)draw_.cursor + 15) & ~(uintptr_t)15);
    // The cursor moves past the display before the build takes its tables from the same memory.
    draw_.cursor = (u8*)(d + 1);
    std::memset((void*)d, 0, sizeof *d);
    ASSERT_EQ(VxSceneDisplayBuild(d, &draw_.cursor, draw_.End(), 1, 1, 1, 1), 1);
    d->name = "street";
    VxDListItem* list = (VxDListItem*)(((uintptr_t)draw_.cursor + 15) & ~(uintptr_t)15);
    draw_.cursor = (u8*)(list + 2);
    VxDListItemSet(&list[0], VX_OP_MTL, VX_DLIST_CALL, plain2D_);
    VxDListItemSet(&list[1], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    d->scenes[0].list = list;
    // This key is the number the heading prints as "sort".
    d->scenes[0].key = 40;
    ASSERT_EQ(VxSceneDisplayRegister(d), 1);
    VxDisplayFrameFlip();
    d->flags |= VX_DISPLAY_CLIPPED;
    const s32 stage = VxDisplayStageSnapshot();
    ASSERT_EQ(stage, 0);

    VxDumpRegisterHooks();
    // Registering copies the renderer's current hooks and replaces only this entry.
    EXPECT_EQ(VxRndrGetHooks()->dlistDumpInit, &VxDumpInit);
    VxDumpRequest(2);
    VxDumpOpen();
    VxDisplayScenesRun(stage);
    VxDumpClose();
    // The file is read after this second run, so the count of two lines below also shows that a
    // closed dump ignores the hooks.
    VxDisplayScenesRun(stage);  // closed: writes nothing more
    const testsupport::Bytes b = Get("dlist.htm");
    const std::string html(b.begin(), b.end());
    EXPECT_NE(html.find("Display Scene : street (sort: 40)"), std::string::npos) << html;
    char mtl[64];
    // The dump prints the 32-bit data word, so the material's address is cut to 32 bits in the
    // same way.
    std::snprintf(mtl, sizeof mtl, "0: MTL              (%x)", (u32)(uintptr_t)plain2D_);
    EXPECT_NE(html.find(mtl), std::string::npos) << html;
    EXPECT_NE(html.find("1: TERMINATE        (0)"), std::string::npos) << html;
    EXPECT_EQ(Count(html, "<br/>"), 2);
    // The display lives in the fixture's memory, so it leaves the registered list before that
    // goes. The hooks are global and are dropped too, so later tests do not run through the dump.
    VxSceneDisplayUnregister(d);
    VxDisplaySetDumpHooks(nullptr);
    VxRndrSetHooks(nullptr);
    VxDisplayShutdown();
}

}  // namespace
