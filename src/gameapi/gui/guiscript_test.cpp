// The ".GUI" reader: a whole script with nested blocks, includes, Define,
// languages and platform blocks; the value syntax; the names it refuses.
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guievent.h"

#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

std::vector<std::string> g_created;

void NoteCreate(GuiWindow* w, const GuiArg&) { g_created.push_back(w->GetName()); }

// The fixture gives these tests a NoteCreate action that scripts can name in OnCreate lines. It
// records window names in g_created, so a test can check both which windows were completed and in
// what order.
class GuiScriptTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The list is global, so names left by an earlier test would break the exact comparisons
        // below. Tests that load more than one counted script clear it again themselves.
        g_created.clear();
        GuiRegisterAction("NoteCreate", NoteCreate);
    }
    void TearDown() override {
        // Some tests switch to language 2, and the setting lives outside the fixture. Putting 1
        // back keeps a later test from expanding #LAN or choosing a string table by a leftover
        // language.
        VxSetLanguage(1);
        GuiTest::TearDown();
    }
};

// The frontend's kind of script: resources, styles, a page with nested
// windows, a fragment and an include.
std::string MenuScript() {
    GuiScriptWriter w;
    // Path gui makes the later Include piece and Include extra resolve to gui/piece.gui and
    // gui/extra.gui. The two Define lines must come before the Size lines that use WIDE and ZERO.
    w.Comment("menu").Path("gui").Display(640, 480).Define("WIDE", 320).Define("ZERO", 0);
    w.Begin("Font").Name("Main").File("gui\\fonts\\Main").Values("Scale", {1.5, 2}).End();
    w.Begin("Image").Name("Sheet").File("gui\\gfx\\sheet").Line("Alpha", {"ADD"}).Line("Clamped").End();
    w.Begin("Image").Name("Again").File("gui\\gfx\\sheet").End();
    // The icon asks for "sheet" while the image was named "Sheet", and the next one asks for
    // "SHEET": references between resources ignore case. Coords are in texels and NCoords are
    // already fractions of the texture.
    w.Begin("Icon").Name("Empty").Line("Image", {"sheet"}).Values("Coords", {0, 0, 64, 32}).Colour("Colour", 0x7F7F7F7F).End();
    w.Begin("Icon").Name("Invis").Line("Image", {"SHEET"}).Values("NCoords", {0.5, 0.5, 0.25, 0.25}).End();
    // The last two numbers, 16 and 10, are multiplied by the font's own Scale of 1.5 and 2, so the
    // style ends with 24 and 20. The font is named "main" here and "Main" in its block.
    w.Begin("Style").Name("Plain").Line("Font", {"main", "128", "128", "128", "128", "16", "10"})
        .Colour("BackgroundColour", 0x80112233).Line("BackgroundIcon", {"invis"}).End();
    w.Begin("Style").Name("Lit").Colour("BackgroundColour", 0x80FFFFFF).End();
    // Page gets z order 0.7 and the included window Second gets 0.2, so Second must come first in
    // the window list although Page is read earlier.
    w.Begin("Window").Name("Page").Line("Size", {"WIDE", "200"}).Values("ZOrder", {0.7}).Line("Style", {"plain", "lit"})
        .Event("OnCreate", "NoteCreate");
    w.Begin("Button").Name("Child").Position(10, 20).Size(100, 30).Event("OnCreate", "NoteCreate");
    w.Begin("Text").Name("Grandchild").Line("Size", {"ZERO", "5"}).Event("OnCreate", "notecreate").End();
    w.End();
    // This Include stands inside Page's open block, so its file is read as window keywords applied
    // to Page. The Include after the End below stands at top level and reads a script of whole
    // blocks.
    w.Line("Include", {"piece"});
    w.End();
    w.Include("extra");
    return w.Text();
}

TEST_F(GuiScriptTest, AScriptLoadsWithNestedBlocksIncludesAndDefines) {
    // The recorder reports this size for the texture. The icon's 64 by 32 texel rectangle then
    // becomes 64/256 = 0.25 wide and 32/128 = 0.25 high.
    Recorder().sizesByName["gui\\gfx\\sheet"] = {256, 128};
    Put("gui/gfx/sheet", "texture");
    // The fragment's Alpha line follows the End of its own window, so the current element is Page
    // again and Page takes the 0.5. The window Fragment becomes a child of Page.
    Put("gui/piece.gui", "Begin Window\r\nName Fragment\r\nEnd\r\nAlpha 0.5\r\n");
    Put("gui/extra.gui", GuiScriptWriter().Begin("Window").Name("Second").Values("ZOrder", {0.2}).End().Text());
    ASSERT_EQ(LoadScript(1, MenuScript()), 1);

    GuiWindow* page = m_->FindWindow("PAGE", 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 320.0f);  // a defined name
    EXPECT_EQ(page->alphaValues.open, 0.5f);  // from the fragment
    GuiWindow* child = page->FindChild("child");
    GuiWindow* grandchild = page->FindChild("Grandchild");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(child->parent, page);
    EXPECT_EQ(grandchild->parent, child);
    EXPECT_EQ(grandchild->width, 0.0f);  // a name defined as 0 is read as the number 0
    EXPECT_EQ(page->FindChild("Fragment")->parent, page);
    EXPECT_EQ(child->x, 10.0f);
    EXPECT_EQ(child->yValues.from, 20.0f);
    // Top-level windows by z order; OnCreate at each End, innermost first.
    GuiDatabank* d = m_->Databank(1);
    EXPECT_STREQ(d->lists[GUI_LIST_WINDOWS].first->GetName(), "Second");
    // Fragment and Second have no OnCreate line and so are absent. Grandchild wrote the action as
    // "notecreate", which shows that action names are matched without case.
    EXPECT_EQ(g_created, (std::vector<std::string>{"Grandchild", "Child", "Page"}));

    // Two styles: the first for enabled, the second for the other states.
    GuiStyle* plain = m_->FindStyle("Plain");
    GuiStyle* lit = m_->FindStyle("lit");
    EXPECT_EQ(page->styles[0], plain);
    EXPECT_EQ(page->styles[1], lit);
    EXPECT_EQ(page->styles[3], lit);
    ASSERT_NE(plain->font, nullptr);
    EXPECT_EQ(plain->font, m_->FindFont("MAIN"));
    // The script wrote "Main" with a capital; the stored file name is in lower case.
    EXPECT_STREQ(plain->font->fileName, "gui\\fonts\\main");
    EXPECT_EQ(plain->fontScaleX, 24.0f);
    EXPECT_EQ(plain->fontScaleY, 20.0f);
    EXPECT_EQ(plain->backgroundColour, 0x80112233u);
    EXPECT_EQ(plain->font->loaded, 1);

    // One texture for the two images of one file; the icon's texel
    // rectangle becomes 0..1 coordinates.
    GuiImage* sheet = m_->FindImage("sheet");
    GuiImage* again = m_->FindImage("again");
    EXPECT_EQ(sheet->blend, GUI_BLEND_ADD);
    EXPECT_TRUE(sheet->flags & kGuiImageClamped);
    EXPECT_EQ(again->texture, sheet->texture);
    EXPECT_TRUE(again->flags & kGuiImageShared);
    // Two images name the file, but exactly one load is allowed. A second load would mean that the
    // sharing flagged on "Again" had not worked.
    EXPECT_EQ(std::count(Recorder().texLoads.begin(), Recorder().texLoads.end(), "gui\\gfx\\sheet"), 1);
    GuiIcon* empty = m_->FindIcon("empty");
    EXPECT_EQ(empty->resolved, 1);
    EXPECT_EQ(empty->u, 0.0f);
    EXPECT_EQ(empty->width, 0.25f);
    EXPECT_EQ(empty->height, 0.25f);
    // With "Empty" and "Invis" both present the default icon is "Invis".
    EXPECT_EQ(m_->defaultIcon, m_->FindIcon("invis"));
    EXPECT_EQ(m_->FindIcon("NoSuchIcon"), m_->defaultIcon);
    EXPECT_EQ(d->hidden, 0);
    EXPECT_TRUE(m_->flags & kGuiLoaded);
}

TEST_F(GuiScriptTest, DefaultIconFollowsEmptyAndInvis) {
    struct Case {
        const char* icons;
        const char* expected;
    };
    // Invis counts only together with Empty: alone it leaves no default, and beside Empty it takes
    // Empty's place.
    const Case cases[] = {{"Other", nullptr}, {"Empty", "Empty"}, {"Empty Invis", "Invis"}, {"Invis", nullptr}};
    for (const Case& c : cases) {
        m_->Clear();
        GuiScriptWriter w;
        std::string names = c.icons;
        size_t at = 0;
        // Splits the names at spaces. For "Empty Invis" the first pass takes "Empty" and moves to
        // 6; the second finds no space, takes "Invis" and sets the position to the length 11,
        // which ends the loop.
        while (at < names.size()) {
            size_t sp = names.find(' ', at);
            std::string n = names.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
            w.Begin("Icon").Name(n).End();
            at = sp == std::string::npos ? names.size() : sp + 1;
        }
        // Cleared by hand so that a null expected below is the result of this load and not
        // affected by the icon an earlier case chose.
        m_->defaultIcon = nullptr;
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        if (c.expected) {
            ASSERT_NE(m_->defaultIcon, nullptr) << c.icons;
            EXPECT_STREQ(m_->defaultIcon->GetName(), c.expected) << c.icons;
        } else {
            EXPECT_EQ(m_->defaultIcon, nullptr) << c.icons;
        }
    }
}

TEST_F(GuiScriptTest, PlatformBlocksApplyOrSkip) {
    struct Case {
        const char* begin;
        bool applies;
    };
    // A block applies when it names no platform or when WIN_PC is among those it names, in either
    // letter case. A list without WIN_PC skips the block.
    const Case cases[] = {
        {"Begin Window PS2", false},       {"Begin Window WIN_PC PS2", true}, {"Begin Window", true},
        {"begin window xbox360", false},   {"Begin Window Wii", false},       {"Begin Window win_pc", true},
    };
    for (const Case& c : cases) {
        m_->Clear();
        // The skipped block holds a nested block and a text naming End; the
        // skip ends at the first word End.
        std::string text = std::string(c.begin) +
                           "\r\nName Target\r\nBegin Window\r\nName Inner\r\nEnd\r\nSize 5 5\r\nEnd\r\n";
        // In a skipped case the skip ends at Inner's End, so "Size 5 5" and the last End are then
        // read at top level with no block open. The load must still succeed.
        ASSERT_EQ(LoadScript(0, text), 1);
        if (c.applies) {
            EXPECT_NE(m_->FindWindow("Target", 0), nullptr) << c.begin;
            EXPECT_NE(Window("Inner"), nullptr) << c.begin;
        } else {
            EXPECT_EQ(Window("Target"), nullptr) << c.begin;
            EXPECT_EQ(Window("Inner"), nullptr) << c.begin;
        }
    }
    m_->Clear();
    // The skipped block carries the word End inside a text as well as on its own line. Wherever
    // the skip stops, the following Begin must still open a normal window.
    ASSERT_EQ(LoadScript(0, "Begin Window PS2\r\nText \"the End\" of it\r\nEnd\r\nBegin Window\r\nName Kept\r\nEnd\r\n"), 1);
    EXPECT_NE(m_->FindWindow("Kept", 0), nullptr);
}

TEST_F(GuiScriptTest, WindowValuesFromTheirKeywords) {
    GuiScriptWriter w;
    w.Begin("Window").Name("Parent").Size(400, 300);
    // Values come in the order open, from, to, and Position and Size take them in pairs. Position
    // 1 to 6 gives x 1, 3, 5 and y 2, 4, 6. Size stops after two pairs, 50 by 60 and 70 by 80, so
    // its missing "to" repeats "from".
    w.Begin("Window").Name("W").Values("Position", {1, 2, 3, 4, 5, 6}).Values("Size", {50, 60, 70, 80})
        .Values("Alpha", {0.5, 0.25}).Values("Scale", {2}).Values("Angle", {100, 200, 300}).Values("Pivot", {7, 8})
        .Line("Animation", {"decelerate", "0"}).Values("Timeout", {2}).Line("Hold").Line("NoBlockInput")
        .Line("State", {"SELECTED"}).Line("Widescreen", {"left"}).Line("AnimPivot").End();
    // Alignment is worked out inside the 400 by 300 parent: right gives x = 400 - 100 = 300 and
    // centre gives y = (300 - 50) / 2 = 125. Size is written before the Align lines here.
    w.Begin("Window").Name("Placed").Size(100, 50).Line("Align", {"right"}).Line("VAlign", {"centre"})
        .Line("Animation", {"none", "3"}).Line("Depends", {"previous"}).End();
    w.End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    GuiWindow* p = Window("W");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->xValues.open, 1.0f);
    EXPECT_EQ(p->xValues.from, 3.0f);
    EXPECT_EQ(p->xValues.to, 5.0f);
    EXPECT_EQ(p->yValues.to, 6.0f);
    EXPECT_EQ(p->widthValues.from, 70.0f);
    EXPECT_EQ(p->widthValues.to, 70.0f);  // to defaults to from
    EXPECT_EQ(p->alphaValues.from, 0.25f);
    EXPECT_EQ(p->alphaValues.to, 0.25f);
    EXPECT_EQ(p->scaleValues.from, 2.0f);
    EXPECT_EQ(p->angleValues.to, 300.0f);
    EXPECT_EQ(p->pivotY, 8.0f);
    EXPECT_EQ(p->animation, GUI_ANIM_DECELERATE);
    EXPECT_EQ(p->duration, kGuiDefaultDuration);  // 0 seconds becomes 0.1
    EXPECT_EQ(p->timeout, 2.0f);
    EXPECT_EQ(p->state, GUI_STATE_SELECTED);
    // Compared as a whole and not bit by bit, so a flag set by mistake fails the test too.
    EXPECT_EQ(p->windowFlags, kGuiWindowHold | kGuiWindowNoBlockInput | kGuiWindowWideLeft | kGuiWindowAnimPivot);
    // The parent waits for its animated child.
    GuiWindow* parent = Window("Parent");
    // Parent has no Animation line of its own; the animation and duration come from its child W.
    EXPECT_EQ(parent->animation, GUI_ANIM_CHILDREN);
    EXPECT_EQ(parent->duration, kGuiDefaultDuration);

    GuiWindow* placed = Window("Placed");
    EXPECT_EQ(placed->xValues.open, 300.0f);
    EXPECT_EQ(placed->xValues.to, 300.0f);
    EXPECT_EQ(placed->yValues.open, 125.0f);
    EXPECT_EQ(placed->animation, GUI_ANIM_NONE);  // "none" changes nothing
    // "previous" picks the sibling begun just before Placed, which is W.
    EXPECT_EQ(placed->dependsOn, p);
}

TEST_F(GuiScriptTest, QueryWordsBindQueries) {
    GuiRegisterQuery("GetX", [](GuiWindow*, void* v, s32) { *static_cast<f32*>(v) = 42.0f; });
    GuiScriptWriter w;
    // After "?" comes the query's name. In Position the query takes the place of x alone, so the 9
    // that follows is the y value; in Alpha the word after the name is the query's argument, 3.
    w.Begin("Window").Name("Q").Line("Position", {"?", "GetX", "9"}).Line("Alpha", {"?", "Fade", "3"})
        .Line("State", {"?", "IsOn"}).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    GuiWindow* q = Window("Q");
    s32 arg = 0;
    GuiQuery* x = q->FindQuery(GUI_QUERY_X, &arg);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->GetName(), "GetX");
    EXPECT_EQ(q->yValues.open, 9.0f);
    GuiQuery* fade = q->FindQuery(GUI_QUERY_ALPHA, &arg);
    ASSERT_NE(fade, nullptr);
    // An unregistered name still binds a query, so the window has something to call and the
    // argument is kept. The load does not fail over it.
    EXPECT_STREQ(fade->GetName(), "Dummy");  // a name nobody registered
    EXPECT_EQ(arg, 3);
    EXPECT_EQ(q->alphaValues.open, 0.0f);
    EXPECT_NE(q->FindQuery(GUI_QUERY_STATE, &arg), nullptr);
}

TEST_F(GuiScriptTest, EventArgumentsByPreference) {
    std::vector<GuiArg> seen;
    // The action is a lambda without captures, so it reaches the test's vector through a static
    // pointer. The pointer is set on each run and refers to a local, so it is valid only while
    // this test body runs.
    static std::vector<GuiArg>* sink;
    sink = &seen;
    GuiRegisterAction("Take", [](GuiWindow*, const GuiArg& a) { sink->push_back(a); });
    GuiScriptWriter w;
    w.Begin("Icon").Name("3").End().Begin("Icon").Name("Both").End().Begin("Icon").Name("Pic").End();
    w.Begin("Window").Name("Both").End();
    w.Begin("Window").Name("E").EventInt("OnActivate", "Take", 3).Event("OnActivate", "take", "Both")
        .Event("OnActivate", "Take", "Pic").Event("OnActivate", "Take", "plainword").Event("OnActivate", "Take")
        .Event("OnActivate", "Missing", "x").End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    Window("E")->Open(1);
    // Six events are written but five calls arrive, in script order: the one naming the
    // unregistered action "Missing" adds nothing. ASSERT stops the test here because the lines
    // below index the vector.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(GuiArgIntValue(seen[0]), 3);  // int and 3, although an icon is named 3
    EXPECT_EQ(GuiArgWindow(seen[1]), Window("Both"));  // a window before an icon
    EXPECT_EQ(GuiArgIcon(seen[2]), m_->FindIcon("pic"));
    EXPECT_STREQ(GuiArgText(seen[3]), "plainword");
    EXPECT_EQ(seen[4].kind, GUI_ARG_NONE);
}

TEST_F(GuiScriptTest, LanguageLinesFillTheTableAndLoadTheCurrentOne) {
    // Set before the load, because the load reads the string table of the language current at that
    // moment.
    VxSetLanguage(2);
    Put("gui/strings_fr.txt", "1 GUI_HELLO Bonjour\r\n");
    Put("gui/words.csv", "LABEL TEXT\r\nGUI_HELLO Hello\r\n");
    GuiScriptWriter w;
    // The English line names two columns of its file, LABEL and TEXT, matching the header row
    // above; the French line names none. An unknown language such as klingon must not fail the
    // load.
    w.Language("english", "gui\\words.csv", "LABEL", "TEXT").Language("french", "gui\\strings_fr.txt")
        .Language("klingon", "gui\\k.txt");
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    EXPECT_EQ(m_->language, 2);
    ASSERT_NE(m_->languages[1].file, nullptr);
    EXPECT_STREQ(m_->languages[1].file, "gui\\words.csv");
    EXPECT_STREQ(m_->languages[1].word2, "LABEL");
    EXPECT_STREQ(m_->languages[2].file, "gui\\strings_fr.txt");
    EXPECT_STREQ(static_cast<const char*>(VxTextGet("GUI_HELLO")), "Bonjour");
    EXPECT_EQ(m_->SetLanguage(1), 1);
    // A refused language returns 0 and leaves the current one in place, which is why the next line
    // still finds 1.
    EXPECT_EQ(m_->SetLanguage(20), 0);
    EXPECT_EQ(m_->language, 1);
    EXPECT_EQ(m_->SetLanguage(5), 0);  // no table for Italian
    EXPECT_STREQ(GuiManager::LanguageName(13), "korean");
    EXPECT_EQ(GuiManager::LanguageName(9), nullptr);
}

TEST_F(GuiScriptTest, LanguageTagOfImageAndPakNames) {
    VxSetLanguage(2);
    GuiScriptWriter w;
    // With language 2, #LAN becomes FRE and #SKU becomes PC. Pak names keep their letter case,
    // whereas the image name below is lowered after the tags are replaced.
    w.PakFile(1, "gui\\#SKU\\menu_#LAN.pak", 1).PakFile(1, "gui\\extra.pak", 0);
    w.Begin("Image").Name("Flag").File("GUI\\Gfx\\#LAN\\Flag_#SKU").End();
    ASSERT_EQ(LoadScript(1, w.Text()), 1);
    EXPECT_STREQ(m_->FindImage("flag")->fileName, "gui\\gfx\\fre\\flag_pc");
    GuiDatabank* d = m_->Databank(1);
    ASSERT_EQ(d->pakCount, 2);
    EXPECT_STREQ(d->paks[0].fileName, "gui\\PC\\menu_FRE.pak");
    EXPECT_EQ(d->paks[0].keep, 1);
    EXPECT_EQ(d->paks[1].keep, 0);
    // The pak files were not put in place, so opening fails and is noted with the expanded name.
    // The entry still counts among the databank's paks.
    EXPECT_TRUE(ConsoleHas(0, "Failed to load gui\\PC\\menu_FRE.pak"));
}

TEST_F(GuiScriptTest, NamesThatLeaveTheDataFolderOrOverflowAreRefused) {
    std::string longName(300, 'a');
    // Ten characters of folder and thirty of name make 40, which is too long for a font's file
    // name; the 300 characters above are too long for an image's.
    std::string tooLongForAFont = "gui\\fonts\\" + std::string(30, 'f');
    GuiScriptWriter w;
    w.Path("..\\..\\etc").Databank(7, "gui\\other").Databank(2, "gui\\..\\..\\escape").PakFile(9, "gui\\p.pak", 1)
        .PakFile(0, "/etc/passwd", 1).PakFile(0, "c:\\windows\\x.pak", 1).Language("english", "..\\..\\x.csv");
    w.Begin("Font").Name("F").File(tooLongForAFont).End();
    w.Begin("Image").Name("I").File(longName).End();
    w.Include("..\\..\\..\\outside");
    // Refusing a line is reported but does not stop the reading: the load returns 1, and the
    // blocks after a refused line still make their font and image, with empty file names.
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    EXPECT_STREQ(GuiScriptIncludeFolder(), "");
    EXPECT_EQ(m_->Databank(2)->name[0], 0);
    EXPECT_EQ(m_->Databank(0)->pakCount, 0);
    EXPECT_EQ(m_->languages[1].file, nullptr);
    EXPECT_EQ(m_->FindFont("F")->fileName[0], 0);
    EXPECT_EQ(m_->FindImage("I")->fileName[0], 0);
    EXPECT_TRUE(Reported("databank 7 refused"));
    EXPECT_TRUE(Reported("databank 9 refused"));
    EXPECT_TRUE(Reported("leaves the data folder"));
    EXPECT_TRUE(Reported("stay inside the data folder"));
    EXPECT_TRUE(Reported("font file name too long"));
    EXPECT_TRUE(Reported("image file name too long"));

    // A databank index at or beyond the count is refused by the calls too.
    EXPECT_EQ(m_->Load(3, &cursor_, arena_ + kArenaBytes, "gui/test.gui", 0), 0);
    m_->UnloadDatabank(3);
    EXPECT_TRUE(Reported("databank 3 refused"));
}

// An include of a file already being read is refused, and one load reads a
// bounded number of includes: a few lines never make a load read a file
// thousands of times.
TEST_F(GuiScriptTest, IncludesOfAFileBeingReadAreRefusedAndBounded) {
    auto window = [](const std::string& name) {
        return "Begin Window\r\nName " + name + "\r\nOnCreate NoteCreate\r\nEnd\r\n";
    };
    std::string self = "Path gui\r\n" + window("Self");
    // The script includes itself as "TEST" in capitals, so the comparison with the files being
    // read must ignore case. Each of the hundred attempts is refused and the window Self is made
    // once.
    for (int i = 0; i < 100; ++i) self += "Include TEST\r\n";
    ASSERT_EQ(LoadScript(0, self), 1);
    EXPECT_EQ(g_created.size(), 1u);
    EXPECT_TRUE(Reported("already being read"));

    // Two scripts that include each other: each is read once.
    g_created.clear();
    Put("gui/other.gui", window("Other") + "Include test\r\n");
    ASSERT_EQ(LoadScript(0, "Path gui\r\n" + window("First") + "Include other\r\nInclude other\r\n"), 1);
    // Other appears twice because a file is refused only while it is being read. By the second
    // Include the first reading has finished, while the "Include test" inside it is refused both
    // times.
    EXPECT_EQ(g_created, (std::vector<std::string>{"First", "Other", "Other"}));

    // A leaf included three times over three floors is read 256 times at most.
    g_created.clear();
    reports_.clear();
    Put("gui/leaf.gui", window("Leaf"));
    std::string middle, upper;
    // Unbounded, this would read the leaf 10 * 10 * 10 = 1000 times. Each middle costs 11 includes
    // and each upper 111. With 256 includes to spend, two uppers use 222 and give 200 leaves; the
    // remaining 34 pay for a third upper and three middles, 30 leaves more, 230 in all.
    for (int i = 0; i < 10; ++i) middle += "Include leaf\r\n", upper += "Include middle\r\n";
    Put("gui/middle.gui", middle);
    Put("gui/upper.gui", upper);
    std::string top = "Path gui\r\n";
    for (int i = 0; i < 10; ++i) top += "Include upper\r\n";
    ASSERT_EQ(LoadScript(0, top), 1);
    EXPECT_LT(g_created.size(), 256u);
    // The lower bound shows that the load goes on until the limit and keeps what it has read,
    // instead of giving up at the first sign of repetition.
    EXPECT_GT(g_created.size(), 200u);
    EXPECT_TRUE(Reported("includes in one load"));
}

TEST_F(GuiScriptTest, MissingFilesAreNotedAndCompanionsPreferred) {
    EXPECT_EQ(m_->Load(0, &cursor_, arena_ + kArenaBytes, "gui\\none.gui", 0), 0);
    EXPECT_TRUE(ConsoleHas(0, "GUI: Failed to open gui\\none.gui for parsing"));
    EXPECT_EQ(m_->Databank(0)->hidden, 0);

    Put("gui/both.gui", "Begin Window\r\nName Source\r\nEnd\r\n");
    Put("gui/both.guic", "Begin Window\r\nName Companion\r\nEnd\r\n");
    ASSERT_EQ(m_->Load(0, &cursor_, arena_ + kArenaBytes, "gui/both.gui", 0), 1);
    EXPECT_NE(Window("Companion"), nullptr);
    EXPECT_EQ(Window("Source"), nullptr);
    m_->scriptMode = kGuiScriptSource;
    // Loading into databank 0 again replaces its contents, so Companion must be gone afterwards.
    // In source mode the file with the added "c" is passed over although it exists.
    ASSERT_EQ(m_->Load(0, &cursor_, arena_ + kArenaBytes, "gui/both.gui", 0), 1);
    EXPECT_NE(Window("Source"), nullptr);
    EXPECT_EQ(Window("Companion"), nullptr);

    // A databank named by its script loads with no file name.
    Put("gui/named.gui", "Begin Window\r\nName FromName\r\nEnd\r\n");
    // This script is loaded into databank 0 but only gives databank 2 its file name. The next call
    // passes a null name and so reads the file stored there.
    ASSERT_EQ(LoadScript(0, "Databank 2 gui\\named.gui\r\n"), 1);
    ASSERT_EQ(m_->Load(2, &cursor_, arena_ + kArenaBytes, nullptr, 0), 1);
    EXPECT_NE(Window("FromName"), nullptr);
}

TEST_F(GuiScriptTest, DeepAndUnbalancedBlocksKeepTheTreeSound) {
    // Twenty nested windows: those past sixteen are read but not remembered,
    // and every End closes its own block.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "Begin Window\r\nName D" + std::to_string(i) + "\r\n";
    for (int i = 0; i < 20; ++i) text += "End\r\n";
    // The last two Ends have no block to close. They must be ignored, so that the window after
    // them still opens at top level.
    text += "Begin Window\r\nName AfterDeep\r\nEnd\r\nEnd\r\nEnd\r\n";
    text += "Begin Window\r\nName Open\r\n";  // never closed
    ASSERT_EQ(LoadScript(0, text), 1);
    EXPECT_NE(m_->FindWindow("AfterDeep", 0), nullptr);
    EXPECT_NE(m_->FindWindow("Open", 0), nullptr);
    // The sixteenth window takes the lines of the blocks below it, and the
    // four windows past it become its children.
    GuiWindow* sixteenth = Window("D14")->FirstChild();
    ASSERT_NE(sixteenth, nullptr);
    // D15 is the last window remembered. D16 to D19 are created under it, but their Name lines
    // apply to it as the current element, so it is renamed four times and ends as D19.
    EXPECT_STREQ(sixteenth->GetName(), "D19");
    EXPECT_EQ(sixteenth->children.count, 4);
    // A kind that makes nothing pushes nothing: its End ends the window.
    m_->Clear();
    ASSERT_EQ(LoadScript(0, "Begin Window\r\nName Outer\r\nBegin Action\r\nEnd\r\nBegin Window\r\nName Next\r\nEnd\r\n"), 1);
    EXPECT_NE(m_->FindWindow("Next", 0), nullptr);
}

}  // namespace
