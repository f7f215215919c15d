// Writes the seeds of the GUI target into a folder: scripts that use every
// top-level keyword, every element block and the window keywords, with
// includes, fragments, languages, platform blocks, query bindings and pak
// files.
#include <cstdio>
#include <string>

#include "gameapi/gui/guiscriptwriter.h"

namespace {

// A file that cannot be opened is skipped without a report, and main goes on to the next seed. An
// existing file of the same name is replaced.
void Write(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    // Binary mode keeps the line ends just as the text holds them, which matters for the
    // hand-written scripts with their own CR LF pairs.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Definitions come before their uses: the icons name the images and the movie above them, and the
// style names the font and two of the icons. The uses are in lower case ("main", "img", "empty")
// where the definitions have capitals, so the names differ in case.
std::string Resources() {
    GuiScriptWriter w;
    // W and H are the names that the Size line of Page uses in place of numbers, here 200 and 120.
    w.Path("gui").Display(640, 480).Define("W", 200).Define("H", 120);
    w.PakFile(0, "gui\\menu.pak", 1).PakFile(0, "gui\\#SKU_#LAN.pak", 0).Databank(1, "gui\\front");
    w.Language("english", "gui\\strings.csv", "LABEL", "TEXT").Language("french", "gui\\strings_#SKU.txt");
    w.Begin("Font").Name("Main").File("gui\\fonts\\main").Values("Scale", {1, 1.5}).End();
    w.Begin("Image").Name("Img").File("gui\\img").Line("Alpha", {"LIGHTEN"}).Line("Unfiltered").Line("Clamped").End();
    w.Begin("Image").Name("InPak").File("gui\\inpak").End();
    w.Begin("Movie").Name("Intro").File("intro.pss").End();
    w.Begin("Icon").Name("Empty").Line("Image", {"img"}).Values("Coords", {0, 0, 32, 16})
        .Colour("Colour", 0x7F7F7F7F).Values("UVScroll", {0.5, 0}).End();
    w.Begin("Icon").Name("Invis").Line("Image", {"inpak"}).Values("NCoords", {0, 0, 1, 1}).Line("Solid").End();
    w.Begin("Icon").Name("Film").Line("Movie", {"intro"}).End();
    w.Begin("Style").Name("Plain").Line("Font", {"main", "128", "128", "128", "128", "16", "16"})
        .Colour("BackgroundColour", 0x80404040).Line("BackgroundIcon", {"empty"})
        .Line("BorderIcon", {"empty", "empty", "invis", "invis", "empty", "empty", "invis", "invis"})
        .Colour("BorderColour", 0x80FFFFFF).Values("BorderThickness", {2}).Values("Outline", {1})
        .Colour("OutlineColour", 0x80000000).Values("DropShadow", {2}).Colour("DropShadowColour", 0x40000000).End();
    return w.Text();
}

// The nesting spans several statements. The Page window opened first stays open to the last End,
// so the button, the list and the Turn window all lie inside it. Moving one End changes the parent
// of what follows.
std::string Page() {
    GuiScriptWriter w;
    w.Begin("Window").Name("Page").Line("Size", {"W", "H"}).Values("ZOrder", {0.4}).Line("Style", {"plain"})
        .Line("Animation", {"decelerate", "0.25"}).Values("Position", {10, 10, -200, 10, 800, 10})
        .Line("Widescreen", {"CENTRE"}).Event("OnActivate", "Dummy").Event("OnClosing", "Dummy", "Page")
        .EventInt("OnOpened", "Dummy", 4).Values("Timeout", {0.2});
    w.Begin("Button").Name("Ok").Position(5, 5).Size(50, 20).Line("State", {"SELECTED"}).Line("Icon", {"empty"})
        .Values("Alpha", {1, 0, 0}).Values("Scale", {1, 2}).Values("Angle", {0, 8192}).Values("Pivot", {25, 10})
        .Line("AnimPivot").Line("Animation", {"judder", "0.1"}).Line("Depends", {"previous"})
        .Line("Text", {"GUI_OK"}).Line("Action", {"Dummy"}).Line("Tooltip", {"GUI_TIP"}).Line("Slider", {"0", "200", "5"})
        .Line("Obj", {"button3d"}).End();
    // No End here: the list is still open, so that the Text block below becomes its child.
    w.Begin("List").Name("Items").Position(0, 40).Size(100, 60).Line("Space", {"2"}).Line("Loop").Line("Horizontal")
        .Line("Dynamic", {"?", "Count", "1"}).Line("3dFrame", {"frame"}).Line("ConstrainY").Line("PageScroll");
    w.Begin("Text").Name("Item").Size(100, 20).Line("Align", {"left"}).Line("VAlign", {"bottom"}).End();
    // Closes the Items list, not the Page window.
    w.End();
    // A "?" as the first argument marks a value bound to a query, followed by the query's name
    // and, on some lines, a number.
    w.Begin("Window").Name("Turn").Line("Angle", {"?", "Spin"}).Line("Position", {"?", "PosX", "0"})
        .Line("Style", {"?", "PickStyle", "2"}).Line("Icon", {"?", "PickIcon", "1"}).Line("State", {"?", "Live"})
        .Line("Hold").Line("NoBlockInput").Line("Include", {"piece"}).End();
    // Closes the Page window opened at the top.
    w.End();
    return w.Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    std::string dir = argv[1];
    Write(dir, "seed-resources.gui", Resources());
    Write(dir, "seed-page.gui", Page());
    // Resources go first, so W, H, the style and the icons are defined before the page uses them.
    // The seed of the page alone has those uses without the definitions.
    Write(dir, "seed-both.gui", Resources() + Page());
    Write(dir, "seed-include.gui", GuiScriptWriter().Path("gui").Include("piece").Begin("Window").Name("Outer")
                                      .Include("piece").End().Text());
    // Raw text with platform names after the block kind: one name on the first window, two on the
    // Kept window and none on Plain, which also holds an icon.
    Write(dir, "seed-platforms.gui",
          "Begin Window PS2\r\nName Skipped\r\nBegin Window\r\nEnd\r\nBegin Window WIN_PC XBOX\r\nName Kept\r\n"
          "Size 10 10\r\nEnd\r\nBegin Window\r\nName Plain\r\nBegin Icon\r\nName Inner\r\nEnd\r\nEnd\r\n");
    std::string deep;
    // Each pass opens a window inside the one before and never closes it, giving 24 levels of
    // nesting.
    for (int i = 0; i < 24; ++i) deep += "Begin Window\r\nSize 10 10\r\nAnimation linear 0.1\r\n";
    // Closes 26 times for 24 windows, so the last two End lines have no open block to match.
    for (int i = 0; i < 26; ++i) deep += "End\r\n";
    Write(dir, "seed-deep.gui", deep);
    std::printf("gui seeds written to %s\n", dir.c_str());
    return 0;
}
