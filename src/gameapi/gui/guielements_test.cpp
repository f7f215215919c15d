// Databank elements: images from pak files and from files, the memory
// reserve, textures given back, icon scrolling, fonts loaded once for their
// own databank, and the 3D event pass.
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guievent.h"

#include "testsupport/pakwriter.h"

namespace {

class GuiElementsTest : public GuiTest {
protected:
    // Writes a pak file holding a single item of 48 bytes. The recorder reports that size as the
    // texture's width, which shows that the texture came from the pak.
    void PutPak(const std::string& rel, const std::string& item) {
        testsupport::BundleItem b{item, testsupport::Bytes(48, 1), 0, 0};
        testsupport::Bytes bytes = testsupport::BuildBundle({b});
        Put(rel, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(GuiElementsTest, ImagesComeFromPakFilesFirstInScriptModeZero) {
    // The item of "gui\logo": its name with ".pnt", the platform suffix
    // rewritten to the PC one.
    PutPak("gui/menu.pak", "gui\\logo_pc.dds");
    // The loose file exists as well, so the empty list of texture loads below proves a preference
    // and not merely a fallback.
    Put("gui/logo", "file");
    GuiScriptWriter s;
    s.PakFile(0, "gui\\menu.pak", 1).PakFile(0, "gui\\unused.pak", 0);
    s.Begin("Image").Name("Logo").File("gui\\logo").End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiImage* logo = m_->FindImage("logo");
    ASSERT_TRUE(logo->flags & kGuiImageLoaded);
    EXPECT_TRUE(logo->flags & kGuiImageShared);
    EXPECT_EQ(logo->pakIndex, 0);
    EXPECT_EQ(logo->texWidth, 48.0f);  // the recorder's texture of a 48-byte item
    EXPECT_TRUE(Recorder().texLoads.empty());
    EXPECT_FALSE(ConsoleHas(0, "Failed to load gui\\unused.pak"));  // listed, not loaded

    // In the source mode the pak files are not searched.
    m_->scriptMode = kGuiScriptSource;
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    // Looked up again, since loading the databank a second time replaces its elements and the
    // earlier pointer no longer counts.
    logo = m_->FindImage("logo");
    EXPECT_EQ(logo->pakIndex, -1);
    EXPECT_EQ(Recorder().texLoads, (std::vector<std::string>{"gui\\logo"}));
    EXPECT_TRUE(ConsoleHas(0, "Can't find gui\\logo in pakfiles"));
}

TEST_F(GuiElementsTest, AnImageNeedsTheMemoryReserveAndGivesItsTextureBack) {
    Put("gui/big", "file");
    std::string script = GuiScriptWriter().Begin("Image").Name("Big").File("gui\\big").End().Text();
    Put("gui/test.gui", script);
    // Leaves 262143 bytes up to the end, one fewer than the reserve, to pin down the exact limit.
    u8* nearEnd = arena_ + kArenaBytes - (kGuiImageMemoryReserve - 1);
    // Called directly to choose the cursor. The load still returns 1: an image that can't be
    // loaded is reported and left unloaded, but doesn't fail its databank.
    ASSERT_EQ(m_->Load(0, &nearEnd, arena_ + kArenaBytes, "gui/test.gui", 0), 1);
    EXPECT_FALSE(m_->FindImage("big")->flags & kGuiImageLoaded);
    EXPECT_TRUE(ConsoleHas(0, "Can't find gui\\big in pakfiles"));
    EXPECT_TRUE(ConsoleHas(0, "Not enough memory to load gui\\big"));
    EXPECT_TRUE(Recorder().texLoads.empty());

    ASSERT_EQ(LoadScript(0, script), 1);
    GuiImage* big = m_->FindImage("big");
    ASSERT_TRUE(big->flags & kGuiImageLoaded);
    EXPECT_EQ(big->memoryUsed, 1024u);
    // Copied out first, because the image may not be read once its databank is unloaded.
    s32 texture = big->texture;
    m_->UnloadDatabank(0);
    // Exactly one release: ReleaseTexture clears ownsTexture, so a further call, such as the one
    // from the destructor, gives nothing back twice.
    EXPECT_EQ(Recorder().texReleased, (std::vector<s32>{texture}));

    ASSERT_EQ(LoadScript(0, GuiScriptWriter().Begin("Image").Name("None").File("gui\\none").End().Text()), 1);
    EXPECT_TRUE(ConsoleHas(0, "Failed to load gui\\none"));
}

TEST_F(GuiElementsTest, IconScrollingWrapsWithinTwo) {
    Recorder().sizesByName["gui\\strip"] = {100, 100};
    Put("gui/strip", "file");
    GuiScriptWriter s;
    s.Begin("Image").Name("Strip").File("gui\\strip").End();
    s.Begin("Icon").Name("Belt").Line("Image", {"strip"}).Values("Coords", {190, 0, 10, 10}).Values("UVScroll", {50, 0}).End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    GuiIcon* belt = m_->FindIcon("belt");
    // Resolving needs the texture's size; without it the coordinates would still be in texels and
    // the values below would be 190 and 50.
    ASSERT_EQ(belt->resolved, 1);
    EXPECT_FLOAT_EQ(belt->u, 1.9f);
    EXPECT_FLOAT_EQ(belt->scrollU, 0.5f);  // texels per second become 0..1 per second
    belt->Scroll(0.4f);
    // 1.9 + 0.4 x 0.5 = 2.1, which passes 2 and wraps to 0.1. Scrolling back gives 0.1 - 0.2 =
    // -0.1, which wraps up to 1.9.
    EXPECT_NEAR(belt->u, 0.1f, 1e-5f);
    belt->scrollU = -0.5f;
    belt->Scroll(0.4f);
    EXPECT_NEAR(belt->u, 1.9f, 1e-5f);
}

TEST_F(GuiElementsTest, FontsLoadOnceForTheirOwnDatabank) {
    std::string script = GuiScriptWriter().Begin("Font").Name("F").File("gui\\f").End().Text();
    ASSERT_EQ(LoadScript(1, script, "gui/fonts.gui"), 1);
    GuiFont* f = m_->FindFont("f");
    EXPECT_EQ(f->databank, 1);
    EXPECT_EQ(Recorder().fontLoads.size(), 1u);
    f->Load(0, &cursor_, arena_ + kArenaBytes);  // another databank's load passes it by
    f->Load(1, &cursor_, arena_ + kArenaBytes);  // loaded already
    EXPECT_EQ(Recorder().fontLoads.size(), 1u);
    EXPECT_NE(f->clone, nullptr);
    // Unload forgets both pointers and clears the loaded mark, so a later Load for databank 1
    // would read the file again.
    f->Unload(1);
    EXPECT_EQ(f->loaded, 0);
    EXPECT_EQ(f->font, nullptr);
}

TEST_F(GuiElementsTest, TheThreeDPassReachesEveryOpenWindowAndItsDescendants) {
    static std::vector<std::string> seen;
    // The list is static so that the capture-free action can reach it, and so it outlives a run; a
    // repeated run must start empty.
    seen.clear();
    GuiRegisterAction("Seen", [](GuiWindow* w, const GuiArg&) { seen.push_back(w->GetName()); });
    GuiScriptWriter s;
    s.Begin("Window").Name("Page").Event("OnDraw3d", "Seen");
    s.Begin("Window").Name("Model").Event("OnDraw3d", "Seen").End();
    s.End();
    s.Begin("Window").Name("Closed").Event("OnDraw3d", "Seen").End();
    ASSERT_EQ(LoadScript(0, s.Text()), 1);
    // Only Page is opened. Model is reached as its child, after it, while Closed has the same
    // event but must not appear.
    m_->FindWindow("Page", 0)->Open(1);
    m_->FireDraw3D();
    EXPECT_EQ(seen, (std::vector<std::string>{"Page", "Model"}));
}

}  // namespace
