/*
 * Checks the window calls on the headless and the sdl backend by comparing the messages a window
 * procedure receives with the ones expected. The procedure appends what it gets to one shared
 * list, g_seen, and then passes it to the default handler, so closing and destroying run their
 * real course. Most cases post or inject something, pump the queue and read the list; showing and
 * placing need no pump, because they call the procedure directly. The list, the message queue, the
 * forced backend and the environment variables belong to the whole process, so they are set up
 * before the step under test.
 */
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Seen {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};
// Global because a window procedure is a plain function pointer with no room for a context. It has
// to be cleared just before the step whose messages are counted.
std::vector<Seen> g_seen;

// Records before it forwards: the default handling of WM_CLOSE destroys the window, which enters
// this procedure again with WM_DESTROY, and the list must show the close first.
intptr_t RecordProc(OsWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
    g_seen.push_back(Seen{m, wp, lp});
    // This quit message is what ends Pump and the loop in the SDL event test.
    if (m == OS_WM_DESTROY) OsPostQuitMessage(0);
    return OsDefWindowProc(w, m, wp, lp);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the class is registered, since registering starts the backend in use
        // and fails when it has no display.
        OsBackendForce(OS_BACKEND_HEADLESS);
        // A frame count left in the environment would queue a close of its own and add messages to
        // the list.
        unsetenv("BRINDLEMARK_HEADLESS_FRAMES");
        OsMessageQueueClear();
        OsMessageBoxClearPresets();
        OsMessageBoxClearLog();
        g_seen.clear();
        // A name already registered is refused, so this relies on TearDown having emptied the
        // class table. A failure here skips the test body.
        ASSERT_EQ(OsWindowClassRegister("TestClass", RecordProc), 1);
    }
    void TearDown() override {
        OsWindowClassUnregisterAll();
        // The placing test destroys its window without pumping; the quit posted by that must not
        // end the first pump of a later test.
        OsMessageQueueClear();
        OsBackendForce(-1);
    }
    // Empties the queue; returns 0 once the quit message came through.
    int Pump() {
        OsMsg m;
        while (OsPeekMessage(&m)) {
            // A quit belongs to no window, so it is caught here and not dispatched. Whatever is
            // queued behind it stays there.
            if (m.message == OS_WM_QUIT) return 0;
            OsDispatchMessage(&m);
        }
        return 1;
    }
};

TEST_F(WindowTest, ClassesAreCheckedAndShowingSendsSizeAndActivate) {
    EXPECT_EQ(OsWindowClassRegister("TestClass", RecordProc), 0);  // twice
    EXPECT_EQ(OsWindowClassRegister("", RecordProc), 0);
    EXPECT_EQ(OsWindowCreate("NoSuchClass", "x", 800, 600), nullptr);
    OsWindow* w = OsWindowCreate("TestClass", "caption", 800, 600);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(OsWindowIsVisible(w), 0);
    OsWindowShow(w, OS_SW_SHOWNORMAL);
    // No pump has run, so both messages were sent straight to the procedure. The assert also
    // guards the indexing below.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, OS_WM_SIZE);
    // Height sits in the high 16 bits and width in the low 16: 600 is 0x258 and 800 is 0x320,
    // which gives 0x02580320.
    EXPECT_EQ(g_seen[0].lparam, (600 << 16) | 800);
    EXPECT_EQ(g_seen[1].message, OS_WM_ACTIVATE);
    EXPECT_EQ(g_seen[1].wparam, OS_WA_ACTIVE);
}

// Placing a window moves it and, when the client size changes, tells the
// procedure at once; nothing is left in the queue.
TEST_F(WindowTest, PlacingMovesAndSendsTheNewClientSize) {
    OsWindow* w = OsWindowCreate("TestClass", "caption", 640, 480);
    ASSERT_NE(w, nullptr);
    // The rows build on each other, so their order matters: the second expects no WM_SIZE because
    // the first already made the client area 1024x768, and the two refused rows expect the 0, 0
    // and 800x600 that the third left behind.
    struct {
        int x, y, width, height;
        int result;
        int wantX, wantY, wantWidth, wantHeight;
        int sizeMessages;
    } cases[] = {
        {30, 20, 1024, 768, 1, 30, 20, 1024, 768, 1},
        {0, 0, 1024, 768, 1, 0, 0, 1024, 768, 0},  // moved only: no WM_SIZE
        {0, 0, 800, 600, 1, 0, 0, 800, 600, 1},
        {5, 5, 0, 600, 0, 0, 0, 800, 600, 0},      // refused, nothing changes
        {5, 5, 800, -1, 0, 0, 0, 800, 600, 0},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        EXPECT_EQ(OsWindowPlace(w, c.x, c.y, c.width, c.height), c.result) << c.width << "x" << c.height;
        // No row expects -1, so a getter that leaves its outputs untouched is noticed.
        int x = -1, y = -1, width = -1, height = -1;
        OsWindowGetPosition(w, &x, &y);
        OsWindowGetClientSize(w, &width, &height);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
        EXPECT_EQ(width, c.wantWidth);
        EXPECT_EQ(height, c.wantHeight);
        ASSERT_EQ(g_seen.size(), (size_t)c.sizeMessages) << c.width << "x" << c.height;
        if (c.sizeMessages) {
            EXPECT_EQ(g_seen[0].message, OS_WM_SIZE);
            EXPECT_EQ(g_seen[0].lparam, (intptr_t)((c.height << 16) | c.width));
        }
        EXPECT_EQ(OsMessageQueueCount(), 0u);
    }
    EXPECT_EQ(OsWindowPlace(nullptr, 0, 0, 640, 480), 0);
    OsWindowDestroy(w);
    EXPECT_EQ(OsWindowPlace(w, 0, 0, 640, 480), 0) << "a destroyed window is refused";
}

// The close leads to the default handler, which destroys the window; WM_DESTROY then posts the
// quit. The mouse move queued behind the close never reaches the procedure, so two messages are
// recorded, not three.
TEST_F(WindowTest, CloseDestroysAndQuitEndsThePump) {
    OsWindow* w = OsWindowCreate("TestClass", "caption", 640, 480);
    ASSERT_NE(w, nullptr);
    OsPostMessage(w, OS_WM_CLOSE, 0, 0);
    OsPostMessage(w, OS_WM_MOUSEMOVE, 0, 0);  // dropped with the window
    EXPECT_EQ(Pump(), 0);
    EXPECT_FALSE(OsWindowIsValid(w));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, OS_WM_CLOSE);
    EXPECT_EQ(g_seen[1].message, OS_WM_DESTROY);
    EXPECT_EQ(OsMessageQueueCount(), 0u);
}

TEST_F(WindowTest, HeadlessFramesQueueACloseAfterNPumps) {
    // Set before the window is made, so that the limit is in place for it.
    setenv("BRINDLEMARK_HEADLESS_FRAMES", "3", 1);
    OsWindow* w = OsWindowCreate("TestClass", "caption", 640, 480);
    ASSERT_NE(w, nullptr);
    int pumps = 0;
    while (Pump() && pumps < 100) ++pumps;
    // Pump returns 1 three times and raises the count to 3; the run that returns 0 is not counted.
    // The bound of 100 keeps the loop from hanging if no close comes.
    EXPECT_EQ(pumps, 3);  // the fourth pump delivers the close and the quit
    unsetenv("BRINDLEMARK_HEADLESS_FRAMES");
}

TEST_F(WindowTest, InjectedKeysCarryScanCodeAndExtendedBit) {
    OsWindow* w = OsWindowCreate("TestClass", "caption", 640, 480);
    OsHeadlessInjectKey(w, OS_KEY_EXTENDED | 0x1D, 1);
    OsHeadlessInjectKey(w, 0x1D, 0);
    Pump();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].message, OS_WM_KEYDOWN);
    // Shifting by 16 and keeping nine bits leaves the scan code with the extended flag on top:
    // 0x100 | 0x1D = 0x11D. The plain key below gives 0x1D.
    EXPECT_EQ(((uint32_t)g_seen[0].lparam >> 16) & 0x1FF, 0x11Du);
    EXPECT_EQ(g_seen[1].message, OS_WM_KEYUP);
    EXPECT_EQ(((uint32_t)g_seen[1].lparam >> 16) & 0x1FF, 0x1Du);
    // Bit 31 is the transition bit, set on key up.
    EXPECT_NE((uint32_t)g_seen[1].lparam & 0x80000000u, 0u);
}

TEST_F(WindowTest, HeadlessBoxesAnswerPresetsThenTheFirstButton) {
    OsMessageBoxPresetAnswer(OS_IDIGNORE);
    EXPECT_EQ(OsMessageBox(nullptr, "one", "Cap", OS_MB_ABORTRETRYIGNORE), OS_IDIGNORE);
    // The one preset was used up by the first box, so this box answers with its first button,
    // Abort.
    EXPECT_EQ(OsMessageBox(nullptr, "two", "Cap", OS_MB_ABORTRETRYIGNORE), OS_IDABORT);
    EXPECT_EQ(OsMessageBox(nullptr, "three", "Cap", OS_MB_OK | OS_MB_ICONERROR), OS_IDOK);
    ASSERT_EQ(OsMessageBoxCount(), 3);
    EXPECT_STREQ(OsMessageBoxText(0), "one");
    EXPECT_STREQ(OsMessageBoxCaption(2), "Cap");
    // OS_MB_OK is 0, so the icon bit is all that remains of the flags.
    EXPECT_EQ(OsMessageBoxFlags(2), OS_MB_ICONERROR);
    EXPECT_EQ(OsMessageBoxText(3), nullptr);
}

// One table serves key messages and the keyboard state: set-1 scan codes,
// bit 7 for the extended keys, nothing for keys the PC keyboard lacks.
TEST(KeyTableTest, SdlScancodesBecomeKeyCodes) {
    // The code is an int so that values outside the SDL enumeration fit: -1 and SDL_NUM_SCANCODES
    // stop at the range check, while F24 is in range but has no entry and reads the table's zero
    // fill.
    struct { int sc; uint32_t key; } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B},
        {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F15, 0x66},
        {SDL_SCANCODE_APPLICATION, 0xDD},
        {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_F24, 0}, {SDL_SCANCODE_AUDIOPLAY, 0},
        {-1, 0}, {SDL_NUM_SCANCODES, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(OsSdlScancodeToKey(c.sc), c.key) << c.sc;
}

// The real backend under SDL's offscreen (or dummy) video driver.
bool RegisterSdlClass(const char* name) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Start-up takes a driver that shows nothing only when this variable names it, so offscreen
    // has to be set even where SDL would have fallen back to it.
    setenv("SDL_VIDEODRIVER", driver ? driver : "offscreen", 1);
    OsBackendForce(OS_BACKEND_SDL);
    unsetenv("BRINDLEMARK_HEADLESS_FRAMES");
    g_seen.clear();
    OsMessageQueueClear();
    // Registering starts SDL video, so a failure here can mean the driver did not start; dummy is
    // then tried, in place of a driver the environment named as well.
    if (OsWindowClassRegister(name, RecordProc)) return true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return OsWindowClassRegister(name, RecordProc) == 1;
}

TEST(OsEnvironment, MistypedSettingsAreRefusedWithTheirName) {
    // A refused row must name the variable and its value in the error line. The rows show that
    // case counts, that trailing letters, zero and negatives are refused, and that 99999999999,
    // beyond a 32-bit int, is too.
    struct Case {
        const char* backend;
        const char* frames;
        bool ok;
        const char* named;
    } const cases[] = {
        {nullptr, nullptr, true, ""},          {"headless", "30", true, ""},
        {"sdl", nullptr, true, ""},            {"Headless", nullptr, false, "BRINDLEMARK_BACKEND=Headless"},
        {"gl", nullptr, false, "BRINDLEMARK_BACKEND=gl"},
        {nullptr, "abc", false, "BRINDLEMARK_HEADLESS_FRAMES=abc"},
        {nullptr, "0", false, "BRINDLEMARK_HEADLESS_FRAMES=0"},
        {nullptr, "-1", false, "BRINDLEMARK_HEADLESS_FRAMES=-1"},
        {nullptr, "12x", false, "BRINDLEMARK_HEADLESS_FRAMES=12x"},
        {nullptr, "99999999999", false, "BRINDLEMARK_HEADLESS_FRAMES=99999999999"},
    };
    // Copied into a string because a later setenv may invalidate the pointer getenv returned. An
    // unset and an empty variable both become "" and are both put back as unset.
    std::string savedBackend = std::getenv("BRINDLEMARK_BACKEND") ? std::getenv("BRINDLEMARK_BACKEND") : "";
    for (const Case& c : cases) {
        // Both variables are set or removed for each row, so nothing carries over from the row
        // before.
        if (c.backend) setenv("BRINDLEMARK_BACKEND", c.backend, 1); else unsetenv("BRINDLEMARK_BACKEND");
        if (c.frames) setenv("BRINDLEMARK_HEADLESS_FRAMES", c.frames, 1); else unsetenv("BRINDLEMARK_HEADLESS_FRAMES");
        testing::internal::CaptureStderr();
        int ok = OsEnvironmentCheck();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok != 0, c.ok) << c.named;
        if (!c.ok) {
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
            EXPECT_NE(said.find("it accepts"), std::string::npos) << said;
        } else {
            EXPECT_TRUE(said.empty()) << said;
        }
    }
    unsetenv("BRINDLEMARK_HEADLESS_FRAMES");
    if (savedBackend.empty()) unsetenv("BRINDLEMARK_BACKEND"); else setenv("BRINDLEMARK_BACKEND", savedBackend.c_str(), 1);
}

// Without a display SDL would fall back to a driver that shows nothing; the
// start-up takes such a driver only when it is asked for by name and
// otherwise fails with a line that says how to run headless.
TEST(SdlWindowTest, NoDisplayFailsInsteadOfRunningInvisibly) {
    const char* keep[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* k : keep)
        if (const char* v = std::getenv(k)) saved.emplace_back(k, v);
    // Without these variables SDL has no named driver and the X11 and Wayland drivers lack their
    // usual way to find a display.
    for (const char* k : keep) unsetenv(k);
    OsBackendForce(OS_BACKEND_SDL);
    testing::internal::CaptureStderr();
    int registered = OsWindowClassRegister("NoDisplayClass", RecordProc);
    std::string said = testing::internal::GetCapturedStderr();
    std::string driver = OsWindowVideoDriver();
    // Either outcome is accepted, depending on the machine; what must not happen is a start on a
    // driver that shows nothing.
    if (registered) {
        // A machine with a real display reachable without one of the usual variables.
        EXPECT_NE(driver, "offscreen");
        EXPECT_NE(driver, "dummy");
    } else {
        EXPECT_NE(said.find("no display could be opened"), std::string::npos) << said;
        EXPECT_NE(said.find("BRINDLEMARK_BACKEND=headless"), std::string::npos) << said;
        size_t first = said.find("brindlemark:");
        EXPECT_EQ(said.find("brindlemark:", first + 1), std::string::npos) << said;  // one line of ours
    }
    OsWindowClassUnregisterAll();
    // Asked for by name, the offscreen driver is taken.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // A failed start leaves the backend marked as not up, so registering again starts video
    // afresh, and the driver now matches the name asked for.
    EXPECT_EQ(OsWindowClassRegister("OffscreenClass", RecordProc), 1);
    EXPECT_EQ(std::string(OsWindowVideoDriver()), "offscreen");
    OsWindowClassUnregisterAll();
    unsetenv("SDL_VIDEODRIVER");
    for (auto& kv : saved) setenv(kv.first.c_str(), kv.second.c_str(), 1);
    OsBackendForce(-1);
}

// SDL key and window events arrive as the same messages.
TEST(SdlWindowTest, SdlEventsBecomeMessages) {
    ASSERT_TRUE(RegisterSdlClass("SdlClass"));
    OsWindow* w = OsWindowCreate("SdlClass", "sdl test", 320, 200);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(OsWindowNativeHandle(w), nullptr);
    OsWindowShow(w, OS_SW_SHOWNORMAL);
    // Drops the size and activate messages that showing the window sent.
    g_seen.clear();
    SDL_Window* s = static_cast<SDL_Window*>(OsWindowNativeHandle(w));

    // The codes are in key table form, with bit 7 for extended keys. F10 is the one system key
    // here: the events carry no Alt modifier, and F10 counts as one without it.
    struct { SDL_Scancode sc; uint32_t code; uint32_t message; } keys[] = {
        {SDL_SCANCODE_LCTRL, 0x1D, OS_WM_KEYDOWN},
        {SDL_SCANCODE_RCTRL, 0x9D, OS_WM_KEYDOWN},
        {SDL_SCANCODE_END, 0xCF, OS_WM_KEYDOWN},
        {SDL_SCANCODE_A, 0x1E, OS_WM_KEYDOWN},
        {SDL_SCANCODE_F10, 0x44, OS_WM_SYSKEYDOWN},
        {SDL_SCANCODE_KP_ENTER, 0x9C, OS_WM_KEYDOWN},
        {SDL_SCANCODE_F13, 0x64, OS_WM_KEYDOWN},
    };
    const size_t keyCount = sizeof keys / sizeof keys[0];
    for (auto& k : keys) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(s);
        e.key.keysym.scancode = k.sc;
        SDL_PushEvent(&e);
    }
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    // A window event whose id matches no window is dropped, so without this the close would never
    // arrive.
    close.window.windowID = SDL_GetWindowID(s);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);

    OsMsg m;
    int quit = 0;
    // Each peek also turns pending SDL events into messages, so an empty result is no reason to
    // stop; the bound ends the loop if the quit never comes.
    for (int i = 0; i < 1000 && !quit; ++i) {
        if (!OsPeekMessage(&m)) continue;
        if (m.message == OS_WM_QUIT) quit = 1; else OsDispatchMessage(&m);
    }
    EXPECT_EQ(quit, 1);
    // Focus, size or cursor messages may be mixed in, so the key presses are picked out; their
    // order is the order they were pushed.
    std::vector<Seen> keysSeen;
    for (const Seen& s2 : g_seen)
        if (s2.message == OS_WM_KEYDOWN || s2.message == OS_WM_SYSKEYDOWN) keysSeen.push_back(s2);
    ASSERT_EQ(keysSeen.size(), keyCount);
    for (size_t i = 0; i < keyCount; ++i) {
        uint32_t l = (uint32_t)keysSeen[i].lparam;
        // Rebuilds the table code from lparam: right Control, 0x9D, travels as scan code 0x1D with
        // bit 24 set, and 0x1D | 0x80 is 0x9D again.
        uint32_t code = ((l >> 16) & 0xFF) | (((l >> 24) & 1) << 7);
        EXPECT_EQ(code, keys[i].code) << i;
        EXPECT_EQ(keysSeen[i].message, keys[i].message) << i;
    }
    EXPECT_FALSE(OsWindowIsValid(w));
    OsWindowClassUnregisterAll();
    OsBackendForce(-1);
}

// Placing an SDL window sizes the SDL window itself.
TEST(SdlWindowTest, PlacingSizesTheSdlWindow) {
    ASSERT_TRUE(RegisterSdlClass("SdlPlaceClass"));
    OsWindow* w = OsWindowCreate("SdlPlaceClass", "sdl place", 320, 200);
    ASSERT_NE(w, nullptr);
    SDL_Window* s = static_cast<SDL_Window*>(OsWindowNativeHandle(w));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(OsWindowPlace(w, 0, 0, 800, 600), 1);
    int width = 0, height = 0;
    // Asks SDL itself, since the size kept in the window record would match even if the SDL window
    // had not changed.
    SDL_GetWindowSize(s, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    ASSERT_FALSE(g_seen.empty());
    // The list was emptied when the class was registered, and the window was never shown, so the
    // first entry comes from the placing.
    EXPECT_EQ(g_seen[0].message, OS_WM_SIZE);
    EXPECT_EQ(g_seen[0].lparam, (600 << 16) | 800);
    OsWindowClassUnregisterAll();
    OsMessageQueueClear();
    OsBackendForce(-1);
}

}  // namespace
