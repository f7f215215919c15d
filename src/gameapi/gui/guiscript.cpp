// The reader of ".GUI" scripts.
//
// A script describes what one databank holds: fonts, images, movies, icons
// and styles, trees of windows with their positions, animations and event
// bindings, the languages with their text tables, and the pak files images
// come from. It is read through the engine's keyword-table parser: one
// command per line, words separated by blanks or commas, double quotes
// grouping words, a semicolon starting a comment; the first word selects the
// handler in the table on top of the parser's stack, without regard to
// case. Numbers are decimal; a name given by Define stands for its value.
//
// Blocks: "Begin kind" ... "End". The kinds font, image, movie, icon and
// style make one element each; window, text, button and list all make a
// window. A window made while a window is open becomes its child. Each block
// pushes its kind's keyword table, which its End pops. A Begin line that
// names another platform (NGC, PSP, PS2, PS3, XBOX, 360, WII, as substrings,
// unless WIN_PC is named too) skips the block word by word up to the next
// word End. A Begin of a kind that makes nothing pushes nothing: its lines
// and its End belong to the block around it, as the scripts expect.
//
// Limits: 16 open elements are remembered (deeper blocks are read, their
// elements not remembered); 100 Define names of up to 15 characters; the
// include folder of up to 63 characters. Includes read "folder\name.GUI"
// with a second parser context, nested at most kIncludeDepthMax deep; a
// file already being read (a script that includes itself, or two that
// include each other) is refused, and one load reads at most
// kIncludesPerLoadMax includes, so that a few lines cannot make it read a
// file thousands of times.
//
// File names that scripts give (Path, Include, PakFile, a font's or image's
// File, a Language's file, a Databank's name) are copied into their bounded
// fields and checked to stay inside the data folder the way the file layer
// resolves them; a name that does not fit or would leave the folder is
// refused with a warning, never cut to a different name.
//
// One load runs at a time, on the main thread: the load state is the
// module's.
#include "gameapi/gui/guiscript.h"

#include <cstdio>
#include <cstring>

#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/guiwords.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// ParseOpen refuses a file once parseDepth is above this. The script itself is read at depth 0 and
// its includes at 1, 2 and 3, so three levels of include pass and a fourth is refused.
constexpr int kIncludeDepthMax = 3;
constexpr int kIncludesPerLoadMax = 256;
// A window holds this many styles. One Style line fills all of them, repeating the last name given
// when the line has fewer.
constexpr int kStyleSlots = 4;

// What one Begin really pushed, so that its End undoes exactly that. The two pushes can fail
// independently: the element stack may be full, or the parser may refuse another table.
struct Block {
    u8 element;  // an element was pushed on the element stack
    u8 table;    // a keyword table was pushed on parser
    // Compared with the running parser before a table is popped, so that a block never pops a
    // table from another file's parser. UnwindBlocks clears it.
    VxFPar* parser;
};

// The state shared by the keyword handlers. A handler gets only the parser and an argument it
// ignores, so the element it should change has to be found here. ResetLoad zeroes the counts but
// not the arrays: entries at or past a count are stale and must not be read.
struct LoadState {
    GuiManager* manager;
    GuiElement* stack[kGuiElementStackDepth];
    // Number of valid entries in stack; the innermost open element is stack[depth - 1].
    int depth;
    Block blocks[kGuiBlockDepthMax];
    // Can rise above kGuiBlockDepthMax. Blocks past the limit have no record in blocks and are
    // only counted, so check the depth before indexing.
    int blockDepth;
    // Files now open one inside another, counted by ParseOpen.
    int parseDepth;
    // The files being read, outermost first, and the includes read so far.
    char reading[kIncludeDepthMax + 2][VX_FILE_NAME_MAX];
    // Rises and falls with the nesting, unlike includeCount, which only grows during a load.
    int readingCount;
    int includeCount;
};

LoadState g_load;
// Not part of LoadState and not cleared by ResetLoad: a folder set by a Path line or by
// GuiScriptSetIncludeFolder still holds in the next load.
char g_includeFolder[kGuiIncludeFolderMax];

// The position of a word is the case number used in OnBegin: "font" is 2, "style" is 6, and
// "window" to "list" are 7 to 10. Inserting or reordering words means renumbering that switch.
const char* const kKinds[] = {"done",      "action",   "font",      "image",      "movie",      "icon",
                              "style",     "window",   "text",      "button",     "list",       "query",
                              "namedlist", "named",    "windowlist", "actionlist", "querylist", "input",
                              "display",   "interaction", "databank"};
constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);
// Catches a word added or removed without a look at OnBegin, but not two words that changed
// places.
static_assert(kKindCount == 21, "the element kinds of Begin");

// Searched for in the whole text of the Begin line, not just in the word after the kind.
const char* const kOtherPlatforms[] = {"NGC", "PSP", "PS2", "PS3", "XBOX", "360", "WII"};

// Null outside any remembered block. The handlers reach their target through this or through the
// typed forms below, and drop the line when the result is null.
GuiElement* Current() { return g_load.depth > 0 ? g_load.stack[g_load.depth - 1] : nullptr; }

// The kind test is what makes the cast valid. A font or style on top of the stack gives null even
// if a window is open further down.
GuiWindow* CurrentWindow() {
    GuiElement* e = Current();
    return (e && e->kind == GUI_KIND_WINDOW) ? static_cast<GuiWindow*>(e) : nullptr;
}

// The caller must pass the kind constant that belongs to T; nothing here ties the two together,
// and a mismatch would cast to the wrong type.
template <typename T>
T* CurrentAs(u8 kind) {
    GuiElement* e = Current();
    return (e && e->kind == kind) ? static_cast<T*>(e) : nullptr;
}

// The line as 8-bit text (16-bit units above 255 become '?').
void LineAnsi(VxFPar* p, char* out, int size) {
    // Both loops stop at size - 1, which leaves room for the terminator, so a longer line is cut
    // and still ends properly.
    int n = 0;
    if (p->wide) {
        const VxWChar* w = VxFParLineW(p);
        for (; w[n] && n < size - 1; ++n) out[n] = w[n] < 256 ? (char)w[n] : '?';
    } else {
        for (; p->line[n] && n < size - 1; ++n) out[n] = p->line[n];
    }
    out[n] = 0;
}

// Replaces the first occurrence of tag in text by replacement, in place
// (size bytes); 0 when the result would not fit (text unchanged).
int ReplaceFirst(char* text, int size, const char* tag, const char* replacement) {
    // A text without the tag counts as success, so plain file names pass through untouched.
    char* at = VxStrStr(text, tag);
    if (!at) return 1;
    char result[kGuiFileNameMax * 2];
    // Built in a second buffer because the replacement may be longer or shorter than the tag. With
    // "#SKU" replaced by "PC", "menu#SKU.dds" becomes "menuPC.dds".
    int n = std::snprintf(result, sizeof result, "%.*s%s%s", (int)(at - text), text, replacement,
                          at + VxStrLen(tag));
    // snprintf returns the length the whole result needs, so this also catches a result that was
    // cut in the local buffer. Only a complete one is copied back.
    if (n < 0 || n >= size || n >= (int)sizeof result) return 0;
    // n + 1 takes the terminator along.
    std::memcpy(text, result, n + 1);
    return 1;
}

// The index is the language id that the Language keyword assigns and the manager keeps. Ids 1
// (english) and 18 (american) share "ENG"; an id outside the table gives null.
const char* LanguageCode(int id) {
    static const char* const kCodes[] = {"JPN", "ENG", "FRE", "SPA", "GER", "ITA", "DUT", "POR", "DAN", "GRE",
                                         "CZE", "POL", "RUS", "KOR", "SWE", "NOR", "BRA", "FIN", "ENG"};
    return (id >= 0 && id < (int)(sizeof kCodes / sizeof kCodes[0])) ? kCodes[id] : nullptr;
}

// A script file name with its platform and language tags filled in, copied
// into its field; 0 when refused.
int TaggedName(char* field, int size, const char* word, bool language, const char* what) {
    char name[kGuiFileNameMax * 2];
    // Must come before the copy below, which is given no size.
    if (VxStrLen(word) >= (int)sizeof name) {
        VX_WARNING("GUI: %s name too long: %.64s...", what, word);
        // A refused name leaves the field empty instead of keeping an older name there.
        field[0] = 0;
        return 0;
    }
    VxStrCpy(name, word);
    // Each tag is replaced once, at its first occurrence. A second "#SKU" in the same name would
    // stay as it is.
    bool ok = ReplaceFirst(name, sizeof name, "#SKU", "PC") != 0;
    if (ok && language && g_load.manager) {
        const char* code = LanguageCode(g_load.manager->language);
        // A language id without a code leaves "#LAN" in the name and is not treated as an error.
        if (code) ok = ReplaceFirst(name, sizeof name, "#LAN", code) != 0;
    }
    if (!ok) {
        VX_WARNING("GUI: %s name too long: %.64s...", what, word);
        field[0] = 0;
        return 0;
    }
    // The working buffer is twice kGuiFileNameMax, so a name can still be too long for its field
    // at this point. This last step applies the field's own size and the data folder check.
    return GuiCopyDataName(field, size, name, what);
}

// ---------------------------------------------------------------- blocks

void PushBlock(VxFPar* p, GuiElement* element, const VxFParCmd* table) {
    // Opens a block: pushes the element and the table where possible and records which of the two
    // took effect. Either may be null. Each call needs one PopBlock, from End or from
    // UnwindBlocks.
    bool pushedElement = false;
    if (element && g_load.depth < kGuiElementStackDepth) {
        g_load.stack[g_load.depth++] = element;
        pushedElement = true;
    }
    // A negative result means the table was not pushed, and PopBlock must then not pop one.
    bool pushedTable = table && VxFParPushCommands(p, table) >= 0;
    if (g_load.blockDepth < kGuiBlockDepthMax)
        g_load.blocks[g_load.blockDepth] = Block{(u8)pushedElement, (u8)pushedTable, p};
    // Counted even when no record was written, so that Begin and End stay paired beyond the limit.
    ++g_load.blockDepth;
}

// Undoes the latest PushBlock. fireCreate is true for a real End and false when a file stops with
// blocks still open, so a window that was cut short gets no create event.
void PopBlock(VxFPar* p, bool fireCreate) {
    // An End with no block open is ignored.
    if (g_load.blockDepth <= 0) return;
    --g_load.blockDepth;
    if (g_load.blockDepth >= kGuiBlockDepthMax) return;  // counted only
    Block b = g_load.blocks[g_load.blockDepth];
    if (b.element) {
        // Fired before the element is popped, because CurrentWindow reads the top of the stack. By
        // now the window's own lines and its nested blocks have been read, so the children that
        // ended normally had their create events first.
        if (fireCreate)
            if (GuiWindow* w = CurrentWindow()) w->FireEvent(GUI_EVENT_CREATE);
        if (g_load.depth > 0) --g_load.depth;
    }
    if (b.table && b.parser == p) VxFParPopCommands(p);
}

// Blocks a file left open end with it (their tables went with its parser).
void UnwindBlocks(int base, VxFPar* p) {
    // base is the block count when the file was opened, so blocks of the including file survive.
    // With base 2 and a count of 4, two blocks are closed.
    while (g_load.blockDepth > base) {
        // Clearing the parser makes PopBlock leave the tables alone. The depth test keeps the
        // index inside blocks, since deeper ones have no record.
        if (g_load.blockDepth <= kGuiBlockDepthMax) g_load.blocks[g_load.blockDepth - 1].parser = nullptr;
        PopBlock(p, false);
    }
}

// Searches the rest of the Begin line first, then line after line. Reaching the end of the file
// also ends the skip; there is nothing to undo, because OnBegin calls this before it has pushed a
// block.
void SkipBlock(VxFPar* p) {
    char word[kGuiWordSize];
    for (;;) {
        while (GuiReadWord(p, word, sizeof word) > 0)
            if (VxStrICmp(word, "End") == 0) return;
        if (!VxFParGetLine(p)) return;
    }
}

// A resource element appended to its databank list.
template <typename T>
T* MakeResource(GuiDatabank* d, int pool, int list, const char* what) {
    // The element comes from the databank's own pool. When creation fails nothing is appended, and
    // null goes back to OnBegin.
    T* e = GuiElementCreate<T>(&d->pools[pool], what);
    if (e) GuiListAppend(&d->lists[list], e);
    return e;
}

// The same for the kinds that keep the databank they were made in.
template <typename T>
T* MakeBanked(GuiDatabank* d, int pool, int list, const char* what, s32 bank) {
    T* e = MakeResource<T>(d, pool, list, what);
    if (e) e->databank = bank;
    return e;
}

// Declared ahead of their contents because OnBegin chooses among these tables while two of them
// name OnBegin. extern is what allows a const array to be declared without its initialiser.
extern const VxFParCmd kTopTable[];
extern const VxFParCmd kFontTable[];
extern const VxFParCmd kImageTable[];
extern const VxFParCmd kMovieTable[];
extern const VxFParCmd kIconTable[];
extern const VxFParCmd kStyleTable[];
extern const VxFParCmd kWindowTable[];

// Creates the element a Begin line names, links it into the current databank and opens its block.
// The steps run in a fixed order: read the kind, test the platform, create and link, then push. A
// block for another platform is therefore skipped before anything is allocated.
void OnBegin(VxFPar* p, void*) {
    GuiManager* m = g_load.manager;
    char kindWord[kGuiWordSize];
    GuiReadWord(p, kindWord, sizeof kindWord);
    int kind = -1;
    // A word that is not in the table leaves kind at -1, which ends in the default case like a
    // known kind that makes nothing.
    for (int i = 0; i < kKindCount; ++i)
        if (VxStrICmp(kindWord, kKinds[i]) == 0) kind = i;

    char line[VX_FPAR_LINE_SIZE];
    LineAnsi(p, line, sizeof line);
    // WIN_PC wins over the other names: a line with both WIN_PC and XBOX is read, one with XBOX
    // alone is skipped.
    if (!VxStrIStr(line, "WIN_PC")) {
        for (const char* other : kOtherPlatforms)
            if (VxStrIStr(line, other)) {
                SkipBlock(p);
                return;
            }
    }
    if (!m) return;
    GuiDatabank* d = m->CurrentDatabank();
    if (!d) return;
    // Narrowed to the width elements store. The banked kinds get it twice, as databank from
    // MakeBanked and as bank below.
    s8 bank = (s8)m->currentDatabank;
    GuiElement* element = nullptr;
    const VxFParCmd* table = nullptr;
    switch (kind) {
    case 2:
        element = MakeBanked<GuiFont>(d, GUI_POOL_FONTS, GUI_LIST_FONTS, "font", bank);
        table = kFontTable;
        break;
    case 3:
        element = MakeBanked<GuiImage>(d, GUI_POOL_IMAGES, GUI_LIST_IMAGES, "image", bank);
        table = kImageTable;
        break;
    case 4:
        element = MakeBanked<GuiMovie>(d, GUI_POOL_MOVIES, GUI_LIST_MOVIES, "movie", bank);
        table = kMovieTable;
        break;
    case 5:
        element = MakeResource<GuiIcon>(d, GUI_POOL_ICONS, GUI_LIST_ICONS, "icon");
        table = kIconTable;
        break;
    case 6:
        element = MakeResource<GuiStyle>(d, GUI_POOL_STYLES, GUI_LIST_STYLES, "style");
        table = kStyleTable;
        break;
    case 7:
    case 8:
    case 9:
    case 10: {
        GuiWindow* w = GuiElementCreate<GuiWindow>(&d->pools[GUI_POOL_WINDOWS], "window");
        table = kWindowTable;
        element = w;
        // Leaves element null, so the block is pushed with neither element nor table.
        if (!w) break;
        w->bank = bank;
        // The new window is not on the stack yet, so the current window is still the enclosing
        // one. Pushing first would make the window its own parent.
        if (GuiWindow* parent = CurrentWindow()) {
            w->parent = parent;
            // The parts module may take the child itself through this optional hook. Only when the
            // hook is missing or returns 0 does the window join the ordinary children. parent is
            // already set in both cases.
            if (!(GuiParts().adoptTemplate && GuiParts().adoptTemplate(parent, w))) parent->AddChild(w);
        } else {
            // A window without an enclosing one goes into the databank's top-level list.
            GuiListInsertByZ(&d->lists[GUI_LIST_WINDOWS], w);
        }
        break;
    }
    // Returns without PushBlock, unlike a failed creation, so no End is expected for it in the
    // block count.
    default:
        return;  // kinds that make nothing
    }
    if (element) element->bank = bank;
    // A failed creation still opens an empty block. Inside a window, its End arrives through the
    // surrounding window's table and closes this empty record instead of the outer window.
    PushBlock(p, element, element ? table : nullptr);
}

void OnEnd(VxFPar* p, void*) { PopBlock(p, true); }

void OnName(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    if (GuiElement* e = Current()) e->SetName(word);
}

// ---------------------------------------------------------------- top level

void OnPath(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    // Applies to Include lines read from here on; files already included are not affected.
    GuiCopyDataName(g_includeFolder, sizeof g_includeFolder, word, "include folder");
}

void OnDisplay(VxFPar* p, void*) {
    s32 w = GuiReadInt(p);
    s32 h = GuiReadInt(p);
    if (g_load.manager) g_load.manager->SetVirtualSize((f32)w, (f32)h);
}

// "folder\name.GUI" into out; 0 when refused.
int IncludeName(char* out, int size, const char* name) {
    char joined[VX_FILE_NAME_MAX];
    // With the folder "gui" and the word "main" the result is "gui\main.GUI"; with no folder it is
    // "main.GUI".
    int n = g_includeFolder[0] ? std::snprintf(joined, sizeof joined, "%s\\%s.GUI", g_includeFolder, name)
                               : std::snprintf(joined, sizeof joined, "%s.GUI", name);
    if (n < 0 || n >= (int)sizeof joined) {
        VX_WARNING("GUI: include name too long: %.64s...", name);
        return 0;
    }
    return GuiCopyDataName(out, size, joined, "include");
}

// Reads the named include with the parser's file closed around it.
void ReadInclude(VxFPar* p, int (*parse)(const char*)) {
    char word[kGuiWordSize];
    char name[VX_FILE_NAME_MAX];
    GuiReadWord(p, word, sizeof word);
    if (!word[0] || !IncludeName(name, sizeof name, word)) return;
    // Only the chain of files now open is compared. The same file may be included twice in a row,
    // but not from inside itself.
    for (int i = 0; i < g_load.readingCount; ++i)
        if (VxStrSameFileName(g_load.reading[i], name)) {
            VX_WARNING("GUI: %s includes %s, which is already being read; refused", p->name, name);
            return;
        }
    if (g_load.includeCount >= kIncludesPerLoadMax) {
        VX_WARNING("GUI: more than %d includes in one load; %s refused", kIncludesPerLoadMax, name);
        return;
    }
    // Counted before the file is opened, so an include that turns out to be missing uses up one of
    // the allowed number too.
    ++g_load.includeCount;
    // Suspend and Resume must stay paired around the nested read; an early return between them
    // would leave the outer parser suspended.
    VxFParSuspend(p);
    parse(name);
    VxFParResume(p);
}

void OnInclude(VxFPar* p, void*) { ReadInclude(p, GuiScriptParse); }
// The file is read with the window table and the element stack is left as it is, so its lines act
// on the window open in the including script.
void OnWindowInclude(VxFPar* p, void*) { ReadInclude(p, GuiScriptParseWindowFragment); }

// The name lasts for the whole load, includes and later lines of the outer file among them, until
// ResetLoad clears the list.
void OnDefine(VxFPar* p, void*) {
    char name[kGuiWordSize];
    GuiReadWord(p, name, sizeof name);
    f32 value = GuiReadFloat(p);
    GuiDefineSet(name, value);
}

void OnLanguage(VxFPar* p, void*) {
    // The ids index the codes in LanguageCode, so the two tables must agree. A language missing
    // here cannot be declared by a script, even if it has a code there.
    static const struct {
        const char* name;
        int id;
    } kLanguages[] = {{"english", 1}, {"japanese", 0}, {"french", 2},  {"spanish", 3},    {"german", 4},
                      {"italian", 5}, {"dutch", 6},    {"portuguese", 7}, {"norwegian", 15}, {"finnish", 17},
                      {"danish", 8},  {"polish", 11},  {"russian", 12}, {"american", 18}};
    GuiManager* m = g_load.manager;
    char name[kGuiWordSize], fileWord[kGuiWordSize], word2[kGuiWordSize], word3[kGuiWordSize];
    GuiReadWord(p, name, sizeof name);
    GuiReadWord(p, fileWord, sizeof fileWord);
    GuiReadWord(p, word2, sizeof word2);
    GuiReadWord(p, word3, sizeof word3);
    int id = -1;
    for (const auto& l : kLanguages)
        if (VxStrICmp(name, l.name) == 0) id = l.id;
    if (id < 0 || !m) return;
    char file[kGuiFileNameMax];
    // Passes false for language: "#SKU" is filled in, but "#LAN" is not, since the file belongs to
    // the language named on this line and not to the current one.
    if (!TaggedName(file, sizeof file, fileWord, false, "language file")) return;
    m->DefineLanguage(id, file, word2, word3);
    // Only the language in use has its text table loaded now; the others are just registered.
    if (id == m->language) m->LoadTextTable(id);
}

// The index comes from the script and may name a databank other than the one being loaded.
void OnDatabank(VxFPar* p, void*) {
    GuiManager* m = g_load.manager;
    s32 index = GuiReadInt(p);
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    if (!m) return;
    GuiDatabank* d = m->Databank(index);
    if (!d) {
        VX_WARNING("GUI: databank %d refused (%d databanks)", index, m->databankCount);
        return;
    }
    // GuiManager::Load falls back on this name when it is called without a file name.
    GuiCopyDataName(d->name, sizeof d->name, word, "databank");
}

void OnPakFile(VxFPar* p, void*) {
    GuiManager* m = g_load.manager;
    s32 index = GuiReadInt(p);
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    s32 flag = GuiReadInt(p);
    if (!m) return;
    GuiDatabank* d = m->Databank(index);
    if (!d) {
        VX_WARNING("GUI: databank %d refused (%d databanks)", index, m->databankCount);
        return;
    }
    // Further PakFile lines are dropped without a warning once the databank's list is full.
    if (d->pakCount >= kGuiPakFilesMax) return;
    GuiPakFile& pak = d->paks[d->pakCount];
    // The entry is prepared in place but belongs to the list only when pakCount rises at the end.
    // A refused name therefore leaves the slot free for the next PakFile line.
    pak = GuiPakFile{};
    if (!TaggedName(pak.fileName, sizeof pak.fileName, word, true, "pak file")) return;
    pak.keep = flag != 0 ? 1 : 0;
    ++d->pakCount;
}

// ---------------------------------------------------------------- resources

void OnFontFile(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    GuiFont* f = CurrentAs<GuiFont>(GUI_KIND_FONT);
    if (!f) return;
    VxStrLwrInPlace(word);
    // The word is used as it stands, only lower-cased: font files get no platform or language tag
    // filled in.
    GuiCopyDataName(f->fileName, sizeof f->fileName, word, "font file");
}

void OnFontScale(VxFPar* p, void*) {
    // Declarators in one declaration are evaluated from left to right, so x gets the first number
    // and y the second. Moving the two reads into the arguments of one call would lose that order.
    // Other handlers here read their numbers the same way.
    f32 x = GuiReadFloat(p), y = GuiReadFloat(p);
    if (GuiFont* f = CurrentAs<GuiFont>(GUI_KIND_FONT)) {
        f->scaleX = x;
        f->scaleY = y;
    }
}

void OnImageFile(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    GuiImage* img = CurrentAs<GuiImage>(GUI_KIND_IMAGE);
    if (!img) return;
    // Lower-casing comes after the tags, which are written in capitals, are replaced. With English
    // in use "title#LAN" becomes "titleENG" and then "titleeng".
    if (TaggedName(img->fileName, sizeof img->fileName, word, true, "image file")) VxStrLwrInPlace(img->fileName);
}

void OnImageAlpha(VxFPar* p, void*) {
    static const struct {
        const char* word;
        s32 mode;
    } kModes[] = {{"0", GUI_BLEND_NONE},        {"OFF", GUI_BLEND_NONE},    {"ADD", GUI_BLEND_ADD},
                  {"SUB", GUI_BLEND_SUBTRACT},  {"LIGHTEN", GUI_BLEND_LIGHTEN}, {"DARKEN", GUI_BLEND_DARKEN},
                  {"SCALE", GUI_BLEND_SCALE}};
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    GuiImage* img = CurrentAs<GuiImage>(GUI_KIND_IMAGE);
    if (!img) return;
    // The default for a word not in the table. "0" and "OFF" are the way to ask for no blending.
    img->blend = GUI_BLEND_NORMAL;
    for (const auto& m : kModes)
        if (VxStrICmp(word, m.word) == 0) img->blend = m.mode;
}

void OnImageClamped(VxFPar*, void*) {
    if (GuiImage* img = CurrentAs<GuiImage>(GUI_KIND_IMAGE)) img->flags |= kGuiImageClamped;
}

void OnImageUnfiltered(VxFPar*, void*) {
    if (GuiImage* img = CurrentAs<GuiImage>(GUI_KIND_IMAGE)) img->flags |= kGuiImageUnfiltered;
}

void OnMovieFile(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);  // read and not used
}

void OnIconImage(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    GuiIcon* icon = CurrentAs<GuiIcon>(GUI_KIND_ICON);
    if (!icon || !g_load.manager) return;
    VxStrLwrInPlace(word);
    // The lookup runs while the line is read and only the pointer is kept, not the word, so the
    // image has to be defined before the icon that uses it.
    icon->image = g_load.manager->FindImage(word);
}

void OnIconMovie(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    GuiIcon* icon = CurrentAs<GuiIcon>(GUI_KIND_ICON);
    if (!icon || !g_load.manager) return;
    VxStrLwrInPlace(word);
    icon->movie = g_load.manager->FindMovie(word);
}

// Both keywords take u, v, width and height and differ only in the flag. The flag is cleared as
// well as set, so when an icon has both lines the later one decides how all four numbers are
// taken.
void ReadRect(VxFPar* p, bool normalised) {
    f32 u = GuiReadFloat(p), v = GuiReadFloat(p), w = GuiReadFloat(p), h = GuiReadFloat(p);
    GuiIcon* icon = CurrentAs<GuiIcon>(GUI_KIND_ICON);
    if (!icon) return;
    icon->u = u;
    icon->v = v;
    icon->width = w;
    icon->height = h;
    if (normalised) icon->flags |= kGuiIconNormalised;
    else icon->flags &= ~kGuiIconNormalised;
}

void OnIconCoords(VxFPar* p, void*) { ReadRect(p, false); }
void OnIconNCoords(VxFPar* p, void*) { ReadRect(p, true); }

void OnIconColour(VxFPar* p, void*) {
    u32 c = GuiReadColour(p);
    if (GuiIcon* icon = CurrentAs<GuiIcon>(GUI_KIND_ICON)) icon->colour = c;
}

void OnIconScroll(VxFPar* p, void*) {
    f32 u = GuiReadFloat(p), v = GuiReadFloat(p);
    if (GuiIcon* icon = CurrentAs<GuiIcon>(GUI_KIND_ICON)) {
        icon->scrollU = u;
        icon->scrollV = v;
    }
}

void OnIconSolid(VxFPar*, void*) {
    if (GuiIcon* icon = CurrentAs<GuiIcon>(GUI_KIND_ICON)) icon->flags |= kGuiIconSolid;
}

// Consumes one word even when there is no manager, so a caller reading several icons keeps its
// place in the line.
GuiIcon* ReadIconName(VxFPar* p) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    VxStrLwrInPlace(word);
    return g_load.manager ? g_load.manager->FindIcon(word) : nullptr;
}

// Takes a font name, a colour and two whole-number scales. The line is read to its end before the
// style is checked.
void OnStyleFont(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    VxStrLwrInPlace(word);
    u32 colour = GuiReadColour(p);
    s32 sx = GuiReadInt(p), sy = GuiReadInt(p);
    GuiStyle* s = CurrentAs<GuiStyle>(GUI_KIND_STYLE);
    if (!s || !g_load.manager) return;
    s->font = g_load.manager->FindFont(word);
    s->fontColour = colour;
    // The style's scale is multiplied by the font's own, so a font with Scale 0.5 and a style
    // asking for 2 gives 1.0. The product is taken now: the font's Scale line must have been read
    // earlier, and a later change to the font does not reach the style. With no font the factor is
    // 1.
    f32 fx = s->font ? s->font->scaleX : 1.0f, fy = s->font ? s->font->scaleY : 1.0f;
    s->fontScaleX = (f32)sx * fx;
    s->fontScaleY = (f32)sy * fy;
}

void OnStyleBackgroundIcon(VxFPar* p, void*) {
    GuiIcon* icon = ReadIconName(p);
    if (GuiStyle* s = CurrentAs<GuiStyle>(GUI_KIND_STYLE)) s->backgroundIcon = icon;
}

void OnStyleBorderIcon(VxFPar* p, void*) {
    GuiStyle* s = CurrentAs<GuiStyle>(GUI_KIND_STYLE);
    // Reads a name for every border slot even without a style, in the fixed order of borderIcons.
    for (int i = 0; i < kGuiBorderIcons; ++i) {
        GuiIcon* icon = ReadIconName(p);
        if (s) s->borderIcons[i] = icon;
    }
}

// A table entry holds a plain function with no room for a field, so the field is a template
// argument and each colour keyword gets its own instance. StyleFloat works the same way.
template <u32 GuiStyle::*Field>
void StyleColour(VxFPar* p, void*) {
    u32 c = GuiReadColour(p);
    if (GuiStyle* s = CurrentAs<GuiStyle>(GUI_KIND_STYLE)) s->*Field = c;
}

template <f32 GuiStyle::*Field>
void StyleFloat(VxFPar* p, void*) {
    f32 v = GuiReadFloat(p);
    if (GuiStyle* s = CurrentAs<GuiStyle>(GUI_KIND_STYLE)) s->*Field = v;
}

// ---------------------------------------------------------------- windows

// An x/y pair of open, from and to values; "?" for a value binds its query.
void ReadPair(VxFPar* p, GuiAnimValue* a, GuiAnimValue* b, s32 queryA, s32 queryB) {
    // Fills both values from up to three pairs. "10 20" sets open, from and to alike; "10 20 30
    // 40" gives open 10,20 and both from and to 30,40. A third pair sets to on its own.
    GuiWindow* w = CurrentWindow();
    GuiManager* m = g_load.manager;
    char word[kGuiWordSize];
    GuiAnimValue* values[2] = {a, b};
    const s32 ids[2] = {queryA, queryB};
    for (int i = 0; i < 2; ++i) {
        GuiReadWord(p, word, sizeof word);
        // The bound value's open number is left as it was, and from and to are then copied from
        // it. The callers have already made sure there is a window.
        if (word[0] == '?') GuiBindQuery(m, w, p, ids[i], 0);
        else values[i]->open = GuiValueFloat(word);
    }
    for (GuiAnimValue* v : values) v->from = v->open;
    if (GuiReadWord(p, word, sizeof word) > 0) {
        a->from = GuiValueFloat(word);
        b->from = GuiReadFloat(p);
    }
    // Must follow the reading of from, so that a missing third pair repeats the second pair and
    // not the first.
    for (GuiAnimValue* v : values) v->to = v->from;
    if (GuiReadWord(p, word, sizeof word) > 0) {
        a->to = GuiValueFloat(word);
        b->to = GuiReadFloat(p);
    }
}

void OnPosition(VxFPar* p, void*) {
    GuiWindow* w = CurrentWindow();
    if (!w) return;
    ReadPair(p, &w->xValues, &w->yValues, GUI_QUERY_X, GUI_QUERY_Y);
    // The live position starts at the open values, not at from.
    w->x = w->xValues.open;
    w->y = w->yValues.open;
}

void OnSize(VxFPar* p, void*) {
    GuiWindow* w = CurrentWindow();
    if (!w) return;
    ReadPair(p, &w->widthValues, &w->heightValues, GUI_QUERY_WIDTH, GUI_QUERY_HEIGHT);
    w->width = w->widthValues.open;
    w->height = w->heightValues.open;
}

// One value with optional from and to; "?" binds the query (with an
// integer argument when asked) and the three values become the fallback.
void ReadSingle(VxFPar* p, GuiAnimValue* v, f32* current, s32 queryId, int queryArgument, f32 fallback) {
    // "1 0" gives open 1, from 0 and to 0, while "1 0 1" gives open 1, from 0 and to 1. The live
    // value starts at open.
    GuiWindow* w = CurrentWindow();
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    if (word[0] == '?') {
        GuiBindQuery(g_load.manager, w, p, queryId, queryArgument);
        // The line is finished after a query: no from and to numbers are read for it, so all three
        // values and the live one take the fallback.
        v->open = v->from = v->to = fallback;
        *current = fallback;
        return;
    }
    v->open = GuiValueFloat(word);
    v->from = v->open;
    if (GuiReadWord(p, word, sizeof word) > 0) v->from = GuiValueFloat(word);
    v->to = v->from;
    if (GuiReadWord(p, word, sizeof word) > 0) v->to = GuiValueFloat(word);
    *current = v->open;
}

void OnAngle(VxFPar* p, void*) {
    if (GuiWindow* w = CurrentWindow()) ReadSingle(p, &w->angleValues, &w->angle, GUI_QUERY_ANGLE, 0, 0.0f);
}

void OnAlpha(VxFPar* p, void*) {
    if (GuiWindow* w = CurrentWindow()) ReadSingle(p, &w->alphaValues, &w->alpha, GUI_QUERY_ALPHA, 1, 0.0f);
}

// The fallback is 1 here, where angle and alpha use 0, so a scale bound to a query starts out
// neutral.
void OnScale(VxFPar* p, void*) {
    if (GuiWindow* w = CurrentWindow()) ReadSingle(p, &w->scaleValues, &w->scale, GUI_QUERY_SCALE, 1, 1.0f);
}

void OnPivot(VxFPar* p, void*) {
    f32 x = GuiReadFloat(p), y = GuiReadFloat(p);
    if (GuiWindow* w = CurrentWindow()) {
        w->pivotX = x;
        w->pivotY = y;
    }
}

void SetWindowFlag(u8 flag) {
    if (GuiWindow* w = CurrentWindow()) w->windowFlags |= flag;
}

void OnAnimPivot(VxFPar*, void*) { SetWindowFlag(kGuiWindowAnimPivot); }
void OnHold(VxFPar*, void*) { SetWindowFlag(kGuiWindowHold); }
void OnNoBlockInput(VxFPar*, void*) { SetWindowFlag(kGuiWindowNoBlockInput); }
// Undoes NoBlockInput. When a window has both lines, the later one holds. The cast is needed
// because ~ works on an int.
void OnBlockInput(VxFPar*, void*) {
    if (GuiWindow* w = CurrentWindow()) w->windowFlags &= (u8)~kGuiWindowNoBlockInput;
}

void OnZOrder(VxFPar* p, void*) {
    f32 z = GuiReadFloat(p);
    if (GuiWindow* w = CurrentWindow()) w->zOrder = z;
}

// Reads the first name of a window keyword, lower-cased; a "?" word binds
// the query instead. The window when a name was read, else null.
GuiWindow* ReadNameOrBind(VxFPar* p, char* word, int size, s32 queryId) {
    // Null means either that there is no window to change or that a query was bound; the caller
    // has nothing left to do in both cases.
    GuiWindow* w = CurrentWindow();
    GuiReadWord(p, word, size);
    if (!w || !g_load.manager) return nullptr;
    if (word[0] == '?') {
        GuiBindQuery(g_load.manager, w, p, queryId, 1);
        return nullptr;
    }
    VxStrLwrInPlace(word);
    return w;
}

void OnStyle(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiWindow* w = ReadNameOrBind(p, word, sizeof word, GUI_QUERY_STYLE);
    if (!w) return;
    GuiManager* m = g_load.manager;
    GuiStyle* previous = nullptr;
    // The first name was read by ReadNameOrBind; the loop reads the others. "a b" fills the slots
    // with a, b, b, b.
    for (int i = 0; i < kStyleSlots; ++i) {
        if (i > 0 && GuiReadWord(p, word, sizeof word) == 0) {
            w->styles[i] = previous;
            continue;
        }
        VxStrLwrInPlace(word);
        // Whatever the lookup gives becomes the value to repeat, so a last name that is not found
        // also decides the slots after it.
        previous = m->FindStyle(word);
        w->styles[i] = previous;
    }
}

void OnIcon(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiWindow* w = ReadNameOrBind(p, word, sizeof word, GUI_QUERY_ICON);
    if (!w) return;
    w->icon = g_load.manager->FindIcon(word);
    // Both start out equal, so a freshly read window shows no difference between its present and
    // its previous icon.
    w->previousIcon = w->icon;
}

// Turns an alignment word into an offset inside the parent, or inside the virtual screen for a
// top-level window. Of 640 units, a window 200 wide gets 440 for "right" and 220 for "centre". The
// sizes are read now, so the Size lines of this window and of its parent have to come before Align
// or VAlign.
void Place(VxFPar* p, bool vertical) {
    GuiWindow* w = CurrentWindow();
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    if (!w) return;
    // "scroll" is the one word followed by a number. It means something only to the text part: if
    // that does not take it, the word matches nothing below and the line has no effect.
    bool scroll = VxStrICmp(word, "scroll") == 0;
    f32 value = scroll ? GuiReadFloat(p) : 0.0f;
    // A window with text offers the word to its text part first. A nonzero result means it was
    // used there, and the window itself stays where it is.
    if (w->text && GuiParts().textAlign && GuiParts().textAlign(w, vertical ? 1 : 0, word, value)) return;
    f32 outer;
    if (w->parent) outer = vertical ? w->parent->heightValues.open : w->parent->widthValues.open;
    else outer = g_load.manager ? (vertical ? g_load.manager->virtualHeight : g_load.manager->virtualWidth) : 0.0f;
    f32 own = vertical ? w->heightValues.open : w->widthValues.open;
    const char* first = vertical ? "top" : "left";
    const char* last = vertical ? "bottom" : "right";
    f32 offset;
    if (VxStrICmp(word, first) == 0) offset = 0.0f;
    else if (VxStrICmp(word, last) == 0) offset = outer - own;
    else if (VxStrICmp(word, "center") == 0 || VxStrICmp(word, "centre") == 0) offset = (outer - own) * 0.5f;
    else return;
    GuiAnimValue& v = vertical ? w->yValues : w->xValues;
    // All three values are replaced, which ends any movement an earlier Position line gave this
    // axis. A Position line that comes later overwrites the alignment in turn.
    v.open = v.from = v.to = offset;
    if (vertical) w->y = offset;
    else w->x = offset;
}

void OnAlign(VxFPar* p, void*) { Place(p, false); }
void OnVAlign(VxFPar* p, void*) { Place(p, true); }

void OnState(VxFPar* p, void*) {
    GuiWindow* w = CurrentWindow();
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    if (!w) return;
    if (word[0] == '?') {
        GuiBindQuery(g_load.manager, w, p, GUI_QUERY_STATE, 0);
        // The state held until the query has been asked. A word that matches none of the cases
        // below leaves the state unchanged.
        w->state = GUI_STATE_ENABLED;
    } else if (VxStrICmp(word, "ENABLED") == 0) {
        w->state = GUI_STATE_ENABLED;
    } else if (VxStrICmp(word, "DISABLED") == 0) {
        w->state = GUI_STATE_DISABLED;
    } else if (VxStrICmp(word, "SELECTED") == 0) {
        w->state = GUI_STATE_SELECTED;
    }
}

void OnWidescreen(VxFPar* p, void*) {
    GuiWindow* w = CurrentWindow();
    char word[kGuiWordSize];
    // Takes as many words as the line has, and the flags add up: "LEFT RIGHT" sets both.
    while (GuiReadWord(p, word, sizeof word) > 0) {
        if (!w) continue;
        if (VxStrICmp(word, "LEFT") == 0) w->windowFlags |= kGuiWindowWideLeft;
        else if (VxStrICmp(word, "RIGHT") == 0) w->windowFlags |= kGuiWindowWideRight;
        else if (VxStrICmp(word, "CENTRE") == 0 || VxStrICmp(word, "CENTER") == 0)
            w->windowFlags |= kGuiWindowWideCentre;
    }
}

void OnAnimation(VxFPar* p, void*) {
    static const struct {
        const char* word;
        s32 kind;
    } kKindsOfAnimation[] = {{"children", GUI_ANIM_CHILDREN},
                             {"linear", GUI_ANIM_LINEAR},
                             {"accelerate", GUI_ANIM_ACCELERATE},
                             {"decelerate", GUI_ANIM_DECELERATE},
                             {"judder", GUI_ANIM_JUDDER}};
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    f32 seconds = GuiReadFloat(p);
    GuiWindow* w = CurrentWindow();
    if (!w) return;
    // Each line sets one kind of animation; a window may have several Animation lines. An unknown
    // word changes nothing.
    for (const auto& k : kKindsOfAnimation)
        if (VxStrICmp(word, k.word) == 0) w->SetAnimation(k.kind, seconds);
}

void OnDepends(VxFPar* p, void*) {
    char word[kGuiWordSize];
    GuiReadWord(p, word, sizeof word);
    GuiWindow* w = CurrentWindow();
    if (!w || !g_load.manager) return;
    // The window was linked into its list at Begin, so its neighbour is already known here. The
    // first window of a list has none and ends up depending on nothing.
    if (VxStrICmp(word, "previous") == 0) w->dependsOn = static_cast<GuiWindow*>(w->prev);
    else w->dependsOn = g_load.manager->FindWindowInBanks(word);
    // A lookup by name can find the window itself; depending on itself is dropped.
    if (w->dependsOn == w) w->dependsOn = nullptr;
}

void OnTimeout(VxFPar* p, void*) {
    f32 t = GuiReadFloat(p);
    if (GuiWindow* w = CurrentWindow()) w->timeout = t;
}

// One instance per event, because a handler is not told which keyword called it. What follows the
// keyword on the line is left for GuiBindEvent, which is given the parser.
template <s32 Event>
void OnEvent(VxFPar* p, void*) {
    if (GuiWindow* w = CurrentWindow()) GuiBindEvent(g_load.manager, w, p, Event);
}

// Keywords that belong to the window's parts go through an optional hook. When no parts module has
// set it, these lines have no effect.
template <int Keyword>
void OnPart(VxFPar* p, void*) {
    GuiWindow* w = CurrentWindow();
    if (w && GuiParts().keyword) GuiParts().keyword(g_load.manager, w, p, Keyword);
}

// For a keyword that scripts may contain but that sets nothing here.
void Ignore(VxFPar*, void*) {}

// A null pair ends this and every table below. There is no End entry: a block opened from here
// finds End in its own kind's table.
const VxFParCmd kTopTable[] = {
    {"Path", OnPath},         {"Display", OnDisplay},   {"Begin", OnBegin},       {"Include", OnInclude},
    {"Define", OnDefine},     {"Language", OnLanguage}, {"Databank", OnDatabank}, {"PakFile", OnPakFile},
    {nullptr, nullptr},
};

const VxFParCmd kFontTable[] = {
    {"Name", OnName}, {"End", OnEnd}, {"File", OnFontFile}, {"Scale", OnFontScale}, {nullptr, nullptr},
};

const VxFParCmd kImageTable[] = {
    {"Name", OnName},           {"End", OnEnd},
    {"File", OnImageFile},      {"Alpha", OnImageAlpha},
    {"Clamped", OnImageClamped}, {"Unfiltered", OnImageUnfiltered},
    {nullptr, nullptr},
};

const VxFParCmd kMovieTable[] = {
    {"Name", OnName}, {"End", OnEnd}, {"File", OnMovieFile}, {nullptr, nullptr},
};

const VxFParCmd kIconTable[] = {
    {"Name", OnName},          {"End", OnEnd},           {"Image", OnIconImage},     {"Movie", OnIconMovie},
    {"Coords", OnIconCoords},  {"NCoords", OnIconNCoords}, {"Colour", OnIconColour}, {"UVScroll", OnIconScroll},
    {"Solid", OnIconSolid},    {nullptr, nullptr},
};

const VxFParCmd kStyleTable[] = {
    {"Name", OnName},
    {"End", OnEnd},
    {"Font", OnStyleFont},
    {"BackgroundIcon", OnStyleBackgroundIcon},
    {"BackgroundColour", StyleColour<&GuiStyle::backgroundColour>},
    {"BorderIcon", OnStyleBorderIcon},
    {"BorderColour", StyleColour<&GuiStyle::borderColour>},
    {"BorderThickness", StyleFloat<&GuiStyle::borderThickness>},
    {"Outline", StyleFloat<&GuiStyle::outlineWidth>},
    {"OutlineColour", StyleColour<&GuiStyle::outlineColour>},
    {"DropShadow", StyleFloat<&GuiStyle::dropShadow>},
    {"DropShadowColour", StyleColour<&GuiStyle::dropShadowColour>},
    {nullptr, nullptr},
};

// The only table besides the top one with a Begin, so windows are the only blocks that can hold
// others. Include differs from the top-level keyword: it reads a fragment of window lines.
const VxFParCmd kWindowTable[] = {
    {"Name", OnName},
    {"End", OnEnd},
    {"Begin", OnBegin},
    {"Position", OnPosition},
    {"Size", OnSize},
    {"Pivot", OnPivot},
    {"AnimPivot", OnAnimPivot},
    {"Angle", OnAngle},
    {"ZOrder", OnZOrder},
    {"Alpha", OnAlpha},
    {"Scale", OnScale},
    {"Style", OnStyle},
    {"Icon", OnIcon},
    {"Align", OnAlign},
    {"VAlign", OnVAlign},
    {"State", OnState},
    {"Hold", OnHold},
    {"Widescreen", OnWidescreen},
    {"Animation", OnAnimation},
    {"Depends", OnDepends},
    {"Timeout", OnTimeout},
    {"Looping", Ignore},
    {"BlockInput", OnBlockInput},
    {"NoBlockInput", OnNoBlockInput},
    {"OnActivate", OnEvent<GUI_EVENT_ACTIVATE>},
    {"OnDeActivate", OnEvent<GUI_EVENT_DEACTIVATE>},
    {"OnOpened", OnEvent<GUI_EVENT_OPENED>},
    {"OnClosing", OnEvent<GUI_EVENT_CLOSING>},
    {"OnDraw", OnEvent<GUI_EVENT_DRAW>},
    {"OnDrawOverride", OnEvent<GUI_EVENT_DRAW_OVERRIDE>},
    {"OnDraw3d", OnEvent<GUI_EVENT_DRAW3D>},
    {"OnProcess", OnEvent<GUI_EVENT_PROCESS>},
    {"OnBackout", OnEvent<GUI_EVENT_BACKOUT>},
    {"OnCreate", OnEvent<GUI_EVENT_CREATE>},
    {"OnSelected", OnEvent<GUI_EVENT_SELECTED>},
    {"OnDeselected", OnEvent<GUI_EVENT_DESELECTED>},
    {"OnInfo", OnEvent<GUI_EVENT_INFO>},
    {"OnUnselected", OnEvent<GUI_EVENT_UNSELECTED>},
    {"Include", OnWindowInclude},
    {"Text", OnPart<GUI_PART_TEXT>},
    {"Margin", OnPart<GUI_PART_MARGIN>},
    {"MaxLines", OnPart<GUI_PART_MAX_LINES>},
    {"Action", OnPart<GUI_PART_ACTION>},
    {"Slider", OnPart<GUI_PART_SLIDER>},
    {"Tooltip", OnPart<GUI_PART_TOOLTIP>},
    {"Obj", OnPart<GUI_PART_OBJECT>},
    {"3dObj", OnPart<GUI_PART_OBJECT>},
    {"ConstrainX", OnPart<GUI_PART_CONSTRAIN_X>},
    {"ConstrainY", OnPart<GUI_PART_CONSTRAIN_Y>},
    {"Wrap", OnPart<GUI_PART_WRAP>},
    {"Loop", OnPart<GUI_PART_LOOP>},
    {"Space", OnPart<GUI_PART_SPACE>},
    {"Dynamic", OnPart<GUI_PART_DYNAMIC>},
    {"Horizontal", OnPart<GUI_PART_HORIZONTAL>},
    {"PageScroll", OnPart<GUI_PART_PAGE_SCROLL>},
    {"SkipDeadButtons", OnPart<GUI_PART_SKIP_DEAD>},
    {"3dFrame", OnPart<GUI_PART_3D_FRAME>},
    {"3dButton", OnPart<GUI_PART_3D_BUTTON>},
    {nullptr, nullptr},
};
// The 59th entry is the null pair. Adding or removing a keyword means changing this number.
static_assert(sizeof(kWindowTable) / sizeof(kWindowTable[0]) == 59, "the 58 window keywords");

// Reads an opened file to its end with the given table and closes the parser on both paths, so
// callers must not use or close p afterwards. The depth, the reading list and the block count are
// put back as they were, which lets an include run in the middle of another file.
int ParseOpen(VxFPar* p, const VxFParCmd* table) {
    if (g_load.parseDepth > kIncludeDepthMax) {
        VX_WARNING("GUI: includes nested deeper than %d in %s", kIncludeDepthMax, p->name);
        VxFParClose(p);
        return 0;
    }
    ++g_load.parseDepth;
    // Kept so that the list can be cut back to this length at the end, whatever happened during
    // the read.
    const int reading = g_load.readingCount;
    if (reading < kIncludeDepthMax + 2) {
        VxStrNCpy(g_load.reading[reading], p->name, VX_FILE_NAME_MAX);
        g_load.readingCount = reading + 1;
    }
    VxFParPushCommands(p, table);
    // Taken before any line is read, so that only blocks opened by this file are counted as left
    // open and closed below.
    int base = g_load.blockDepth;
    const int known = VxFParCommandLines(p);
    // Random bytes or other text give no command; a file cut short leaves
    // blocks open. Either way the page is not what its author wrote.
    const int open = g_load.blockDepth - base;
    // Both cases only warn. The function still returns 1, and what was read stays in the databank.
    if (known == 0)
        VX_WARNING("GUI page %s: no line of it is a GUI command; nothing is read from it", p->name);
    else if (open > 0)
        VX_WARNING("GUI page %s: ends inside %d open Begin block%s: it is cut short", p->name, open,
                   open == 1 ? "" : "s");
    // Done before the parser is closed, so that no block record is left pointing at it.
    UnwindBlocks(base, p);
    VxFParClose(p);
    g_load.readingCount = reading;
    --g_load.parseDepth;
    return 1;
}

// Belongs at the start of a load and nowhere else. GuiScriptParse does not call it, because an
// include read that way must keep the open blocks, the names and the counts of the script around
// it.
void ResetLoad(GuiManager* manager) {
    g_load.manager = manager;
    g_load.depth = 0;
    g_load.blockDepth = 0;
    GuiDefinesClear();
    g_load.parseDepth = 0;
    g_load.readingCount = 0;
    g_load.includeCount = 0;
}

}  // namespace

// ---------------------------------------------------------------- parsing

const char* GuiScriptIncludeFolder() { return g_includeFolder; }

// Null or an empty string clears the folder, and includes are then named without one.
void GuiScriptSetIncludeFolder(const char* folder) {
    if (!folder || !folder[0]) g_includeFolder[0] = 0;
    else GuiCopyDataName(g_includeFolder, sizeof g_includeFolder, folder, "include folder");
}

// Also the reader behind the top-level Include, so it continues the load in progress instead of
// starting a new one.
int GuiScriptParse(const char* fileName) {
    VxFPar* p = fileName ? VxFParOpen(fileName) : nullptr;
    if (!p) {
        GuiConsoleNote("GUI: Failed to open %s for parsing", fileName ? fileName : "");
        return 0;
    }
    return ParseOpen(p, kTopTable);
}

int GuiScriptParseWindowFragment(const char* fileName) {
    VxFPar* p = fileName ? VxFParOpen(fileName) : nullptr;
    // A missing fragment returns 0 without the console note that GuiScriptParse gives.
    if (!p) return 0;
    return ParseOpen(p, kWindowTable);
}

const char* GuiLanguageCode(int id) { return LanguageCode(id); }

// Starts a fresh load. In the default script mode a companion with "c" added to the name is
// preferred: for "menu.gui" that is "menu.guic". It is read with the same table, and if it is
// absent or cannot be opened the named script is read instead.
int GuiScriptLoad(GuiManager* manager, const char* fileName) {
    ResetLoad(manager);
    if (!fileName) return 0;
    if (manager && manager->scriptMode == kGuiScriptDefault) {
        char companion[VX_FILE_NAME_MAX];
        int n = std::snprintf(companion, sizeof companion, "%sc", fileName);
        // A companion name that did not fit was cut, so it is not tried.
        if (n > 0 && n < (int)sizeof companion && VxFileExists(companion)) {
            if (VxFPar* p = VxFParOpen(companion)) return ParseOpen(p, kTopTable);
        }
    }
    return GuiScriptParse(fileName);
}

int GuiScriptLoadHandle(GuiManager* manager, VxFileHandle handle) {
    ResetLoad(manager);
    VxFPar* p = VxFParOpenHandle(handle);
    if (!p) {
        // A handle the parser could not be opened on is closed here, so the caller is not left
        // holding it after a failure.
        VxFileClose(handle);
        return 0;
    }
    return ParseOpen(p, kTopTable);
}

// A databank filled from a script: emptied, read, linked, then its fonts,
// pak files, images and icons loaded (the manager's steps).
int GuiManager::Load(int databank, u8** cursor, u8* end, const char* fileName, int loadPaks) {
    // The load state belongs to the main thread, so a worker hands the whole call over and returns
    // its result. The lambda captures by reference, which relies on VxBGOnMainThread returning
    // only after it has run.
    if (VxBGIsWorkerThread()) {
        int ok = 0;
        VxBGOnMainThread([&] { ok = Load(databank, cursor, end, fileName, loadPaks); });
        return ok;
    }
    GuiDatabank* d = Databank(databank);
    if (!d) {
        VX_WARNING("GUI: databank %d refused (%d databanks)", databank, databankCount);
        return 0;
    }
    const GuiRenderOps* r = GuiRender();
    // Set before the script is read, because OnBegin creates its elements in the current databank.
    // It is not put back afterwards.
    currentDatabank = databank;
    d->hidden = 1;
    if (r->materialSetClass) r->materialSetClass(0);
    // Must precede the reading: the language picks the "#LAN" code in file names and decides which
    // text table a Language line loads.
    RefreshLanguage();
    EmptyDatabank(databank);
    // Valid only during this call. Both are cleared at the end, so that nothing later allocates
    // through the caller's cursor.
    loadCursor = cursor;
    loadEnd = end;

    // A file name passed in wins over the databank's own. With neither, nothing is read and the
    // result is 0.
    const char* name = fileName ? fileName : (d->name[0] ? d->name : nullptr);
    int ok = name ? GuiScriptLoad(this, name) : 0;
    // Linking needs a script that was read and comes before the resources are loaded. FinishLoad
    // runs even after a failed read, so its steps must cope with an empty databank.
    if (ok) LinkDatabank(databank);
    FinishLoad(databank, cursor, end, loadPaks);
    loadCursor = nullptr;
    loadEnd = nullptr;
    return ok;
}
