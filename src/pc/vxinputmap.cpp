// Control mappings.
//
// A mapping says, for one kind of device (found by its product id and a
// mapping version), which physical control drives each of the eight analogue
// slots and the sixteen digital bits of the virtual pad. Applying it fills a
// device's control table (or an edit table of the controls menu) through the
// virtual control list; deriving goes the other way. Lookups search the
// extra mappings, then the user's (from "Mappings.dat", most recent first),
// then eighteen built-in rows, which hold version 0.
//
// Every mapping is checked before it is applied and every record read from
// the file when it is loaded: an entry whose index does not fit the table it
// would read (132 pad buttons and hats, 32 pad axes, 8 mouse buttons, 3 mouse
// axes) is dropped with a warning, so no binding ever reads outside a state.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "pc/pcapi.h"
#include "pc/vxinputmap.h"
#include "pc/vxpad.h"
#include "platform/dinput/dikeys.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr u32 kMappingsMagic = 0x4D415056u;  // "VPAM" as the file's first four bytes
// The reader accepts this version alone. A file with another number, or without the magic, yields
// no mappings and a warning.
constexpr u32 kMappingsVersion = 11;
// Records go to disk as the raw bytes of the struct, so a change to the layout of VxControlMapping
// changes the file format and needs a new kMappingsVersion.
constexpr int kMappingSize = (int)sizeof(VxControlMapping);
// Marks a half of an analogue slot that no control has filled while VxInputMakeMapping gathers
// bindings.
constexpr u8 kUnsetIndex = 255;
// The texts are picked by literal numbers in VxInputControlName, such as 43 for the first mouse
// button, so entries can't be inserted or reordered without changing those numbers too.
constexpr int kTextCount = 52;

// Export switches: on, "Mappings.dat" is followed by one record copy and one
// text dump per named mapping. Nothing turns them on.
bool g_exportRecords = false;
bool g_exportTexts = false;

// Borrowed from the caller, not copied: the array and its strings must outlive their use here.
const char* const* g_keyNames = nullptr;
int g_keyNameCount = 0;  // entries of g_keyNames

// Indexed by the VXCK value, so the order must follow that enumeration.
const char* const kKindNames[VXCK_COUNT] = {
    "NOTSET", "PADDIGITAL", "PADANALOGUEPOS", "PADANALOGUENEG", "MOUSEDIGITAL",
    "MOUSEMOVEPOS", "MOUSEMOVENEG", "KEYDIGITAL", "KEYDIGITALPOS", "KEYDIGITALNEG",
    "KEYANALOGUEPAIR", "PADANALOGUEPAIR", "FORCEDMOUSEX", "FORCEDMOUSEY",
};

// Runs that are addressed by base plus offset: 0 to 3 hat directions, 8 to 13 axes, 37 to 39 and
// 40 to 42 the two directions of each mouse axis, 43 to 45 mouse buttons. Entries 7 and 46 are
// printf formats.
const char* const kEnglish[kTextCount] = {
    "Hat Up", "Hat Right", "Hat Down", "Hat Left", "Button", "Low", "High", "Analogue %d %s",
    "X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation",
    "Left Stick Left", "Left Stick Right", "Left Stick Up", "Left Stick Down",
    "Right Stick Left", "Right Stick Right", "Right Stick Up", "Right Stick Down",
    "Button Y", "Button B", "Button A", "Button X", "Left Shoulder", "Right Shoulder",
    "Left Trigger", "Right Trigger", "Left Thumb Stick", "Right Thumb Stick", "Start", "Back",
    "Mouse X", "Mouse Y", "Mouse Z", "Mouse Left", "Mouse Up", "Mouse Wheel Down",
    "Mouse Right", "Mouse Down", "Mouse Wheel Up", "Mouse Left Button", "Mouse Right Button",
    "Mouse Middle Button", "Mouse Button %d", "No Input", "Controller Not Supported",
    "Not Enough Buttons", "You must configure these items", "You must configure all items",
};

constexpr int kLanguageGerman = 4;
constexpr int kLanguagePolish = 11;
// Stays null until a language is selected; VxInputText tests the first entry for that and falls
// back to the English set.
const char* g_texts[kTextCount];
// Set when text 7 takes the word before the number. It must change together with that text, or
// snprintf would read an int as a string pointer.
bool g_polishOrder = false;

// Null means there is no input system, so the callers test the result before touching any table.
VxInputSystem* Sys() { return VxInputGetSystem(); }
bool DeviceInRange(int d) { return d >= 0 && d < VX_INPUT_DEVICES; }

// ---- built-in rows -------------------------------------------------------------

VxControlMapping g_builtin[VX_INPUT_BUILTIN_MAPPINGS];
bool g_builtinReady = false;

constexpr int kNo = -1;  // no binding in a built-in row

// Fills one built-in row for a pad. slots is indexed by analogue slot and bits by digital bit; the
// values are physical axis and button numbers, with kNo leaving an entry empty.
void PadRow(int row, const char* name, u16 vendor, u16 product, int buttons, int hats, int axes,
            int padSetting, const int (&slots)[8], const int (&bits)[16]) {
    VxControlMapping& m = g_builtin[row];
    // Clearing the row first sets its version to 0, which VxInputFindMapping relies on, and
    // guarantees a terminator after the strncpy below.
    std::memset(&m, 0, sizeof m);
    std::strncpy(m.name, name, VX_INPUT_NAME_SIZE - 1);
    // Product in the high half, vendor in the low: 0x045E and 0x028E give 0x028E045E, the form
    // device product ids are compared in.
    m.productId = ((u32)product << 16) | vendor;
    const u8 tail[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    std::memcpy(m.guidTail, tail, 8);
    m.buttonCount = (s16)buttons;
    m.hatCount = (u16)hats;
    m.axisCount = (u16)axes;
    m.padSetting = (u16)padSetting;
    // One axis serves both directions of a slot, so both halves hold the same number.
    for (int s = 0; s < 8; s++)
        if (slots[s] != kNo) m.analogue[s] = {VXCK_PADANALOGUEPOS, (u8)slots[s], (u8)slots[s]};
    for (int b = 0; b < 16; b++)
        if (bits[b] != kNo) m.digital[b] = {VXCK_PADDIGITAL, (u8)bits[b]};
}

// Fills a row for the keyboard, with or without a mouse. These rows are found by the small product
// ids 1 and 2 instead of a vendor and product pair.
void KeyboardRow(int row, const char* name, u32 productId, int keyMouseSetting, bool mouse) {
    VxControlMapping& m = g_builtin[row];
    std::memset(&m, 0, sizeof m);
    std::strncpy(m.name, name, VX_INPUT_NAME_SIZE - 1);
    m.productId = productId;
    m.buttonCount = 255;
    m.keyMouseSetting = (u16)keyMouseSetting;
    // In a key pair the first key drives the slot's negative control and the second its positive
    // one: A is negative and D positive on slot 0.
    m.analogue[0] = {VXCK_KEYANALOGUEPAIR, DIK_A, DIK_D};
    m.analogue[1] = {VXCK_KEYANALOGUEPAIR, DIK_W, DIK_S};
    m.analogue[2] = {VXCK_KEYANALOGUEPAIR, DIK_LEFT, DIK_RIGHT};
    // The vertical order differs between the sticks: on slot 1 the upper key, W, is the negative
    // half, while here the up arrow is the positive half.
    m.analogue[3] = {VXCK_KEYANALOGUEPAIR, DIK_DOWN, DIK_UP};
    // The position in this list is the bit number. The arrow keys appear on bits 12 to 15 as well
    // as on slots 2 and 3.
    const VxDigitalEntry bits[16] = {
        {VXCK_KEYDIGITAL, DIK_Q}, {VXCK_KEYDIGITAL, DIK_NUMPAD9}, {VXCK_KEYDIGITAL, DIK_1},
        {VXCK_KEYDIGITAL, DIK_MULTIPLY}, {VXCK_MOUSEDIGITAL, 2}, {VXCK_MOUSEDIGITAL, 1},
        {VXCK_MOUSEDIGITAL, 0}, {VXCK_KEYDIGITAL, DIK_NUMPAD0}, {VXCK_KEYDIGITAL, DIK_F1},
        {VXCK_KEYDIGITAL, DIK_LCONTROL}, {VXCK_KEYDIGITAL, DIK_RCONTROL}, {VXCK_KEYDIGITAL, DIK_F2},
        {VXCK_KEYDIGITAL, DIK_UP}, {VXCK_KEYDIGITAL, DIK_RIGHT}, {VXCK_KEYDIGITAL, DIK_DOWN},
        {VXCK_KEYDIGITAL, DIK_LEFT},
    };
    std::memcpy(m.digital, bits, sizeof bits);
    if (!mouse) {
        // Without a mouse its three buttons move to keys beside the movement keys.
        m.digital[4] = {VXCK_KEYDIGITAL, DIK_R};
        m.digital[5] = {VXCK_KEYDIGITAL, DIK_E};
        m.digital[6] = {VXCK_KEYDIGITAL, DIK_SPACE};
    }
}

// Fills the table on first use. Each function that reads g_builtin calls this beforehand, since
// the rows are empty until then.
void BuildBuiltins() {
    if (g_builtinReady) return;
    // Read by position: bit 0 is button 4, bit 8 is button 8. Values 128 to 131 are the hat's up,
    // right, down and left, which follow the plain buttons in the numbering.
    const int cross[16] = {4, 5, 6, 7, 0, 1, 2, 3, 8, 10, 11, 9, 128, 129, 130, 131};
    PadRow(0, "USB Joystick     ", 0x0E8F, 0x0003, 12, 1, 4, 32, {0, 1, 5, 2, kNo, kNo, kNo, kNo}, cross);
    // Slots 5 and 7 read axes 6 and 7, so bits 0 and 1, which share virtual controls with those
    // slots by default, are left empty. Slots 4 and 6 are empty instead, and their controls fall
    // back to bits 2 and 3, buttons 4 and 5.
    const int x360Slots[8] = {0, 1, 3, 4, kNo, 6, kNo, 7};
    const int x360Bits[16] = {kNo, kNo, 4, 5, 3, 1, 0, 2, 6, 8, 9, 7, 128, 129, 130, 131};
    PadRow(1, "XBOX 360 For Windows (Controller)", 0x045E, 0x028E, 10, 1, 5, 16, x360Slots, x360Bits);
    PadRow(2, "Controller (Xbox 360 Wireless Receiver for Windows)", 0x045E, 0x0719, 10, 1, 5, 16,
           x360Slots, x360Bits);
    PadRow(3, "PS Vibration Feedback Converter ", 0x0C12, 0x0005, 12, 1, 4, 32,
           {0, 1, 5, 2, kNo, kNo, kNo, kNo}, {4, 5, 6, 7, 0, 1, 2, 3, 11, 9, 10, 8, 128, 129, 130, 131});
    PadRow(4, "Rockfire PSX\\USB Bridge", 0x0583, 0x2050, 12, 1, 4, 32,
           {0, 1, 5, 6, kNo, kNo, kNo, kNo}, {6, 7, 4, 5, 3, 1, 0, 2, 10, 8, 9, 11, 128, 129, 130, 131});
    const int logic3[16] = {5, 7, 4, 6, 1, 3, 2, 0, 8, 10, 11, 9, 128, 129, 130, 131};
    PadRow(5, "Logic3 12 button vibration", 0x07B5, 0x0312, 12, 1, 4, 32, {0, 1, 5, 2, kNo, kNo, kNo, kNo}, logic3);
    PadRow(6, "Interact Gaming Device", 0x05FD, 0x262A, 10, 1, 4, 32,
           {0, 1, 2, 5, kNo, kNo, kNo, kNo}, {8, 9, 6, 7, 1, 4, 3, 0, 10, 2, 5, 11, 128, 129, 130, 131});
    KeyboardRow(7, "KeyboardMouse", 1, 5, true);
    KeyboardRow(8, "Keyboard", 2, 0, false);
    // This row has no hat bindings: the directions on bits 12 to 15 are ordinary buttons 4 to 7,
    // and slots 2 and 3 stay unbound.
    PadRow(9, "PLAYSTATION(R)3 Controller", 0x054C, 0x0268, 12, 1, 2, 32,
           {0, 1, kNo, kNo, kNo, kNo, kNo, kNo}, {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7});
    PadRow(10, "Saitek P2900 Wireless Pad", 0x06A3, 0x040C, 14, 1, 4, 32,
           {0, 1, 5, 2, kNo, kNo, kNo, kNo}, {6, 7, 4, 5, 3, 2, 1, 0, 9, 10, 11, 8, 128, 129, 130, 131});
    PadRow(11, "4 axis 16 button joystick", 0x6666, 0x0667, 16, 0, 4, 32,
           {0, 1, 2, 5, kNo, kNo, kNo, kNo}, {4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15});
    PadRow(12, "MP-8888 USB Joypad", 0x0925, 0x8888, 12, 1, 4, 32,
           {0, 1, 2, 5, kNo, kNo, kNo, kNo}, {4, 5, 6, 7, 0, 1, 2, 3, 9, 10, 11, 8, 128, 129, 130, 131});
    const int thrust[16] = {5, 7, 4, 6, 3, 2, 0, 1, 8, 10, 11, 9, 128, 129, 130, 131};
    PadRow(13, "2 in 1 DT", 0x044F, 0xB320, 12, 1, 4, 32, {0, 1, 5, 6, kNo, kNo, kNo, kNo}, thrust);
    const int logitech[16] = {6, 7, 4, 5, 3, 2, 1, 0, 8, 10, 11, 9, 128, 129, 130, 131};
    PadRow(14, "Logitech RumblePad 2 USB", 0x046D, 0xC218, 12, 1, 4, 32, {0, 1, 2, 5, kNo, kNo, kNo, kNo}, logitech);
    PadRow(15, "Logitech Dual Action", 0x046D, 0xC216, 12, 1, 4, 32, {0, 1, 2, 5, kNo, kNo, kNo, kNo}, logitech);
    PadRow(16, "Dual Analog Rumble Pad", 0x0F30, 0x0110, 12, 1, 4, 32, {0, 1, 5, 2, kNo, kNo, kNo, kNo}, logic3);
    PadRow(17, "Thrustmaster vibrating gamepad", 0x044F, 0xB312, 12, 1, 4, 32, {0, 1, 5, 6, kNo, kNo, kNo, kNo}, thrust);
    // Set last, once every row is filled.
    g_builtinReady = true;
}

// An index fits when it names an entry of the table its kind reads.
bool IndexFits(int kind, int index) {
    switch (kind) {
    case VXCK_PADDIGITAL:
    case VXCK_PADANALOGUEPAIR:
        // A pad pair holds two button numbers, not axes, and so has the range of buttons and hats.
        return index >= 0 && index < VX_INPUT_HAT_BUTTON + VX_INPUT_HATS;
    case VXCK_PADANALOGUEPOS:
    case VXCK_PADANALOGUENEG:
        return index >= 0 && index < VX_INPUT_AXES;
    case VXCK_MOUSEDIGITAL:
        return index >= 0 && index < VX_INPUT_MOUSE_BUTTONS;
    case VXCK_MOUSEMOVEPOS:
    case VXCK_MOUSEMOVENEG:
        return index >= 0 && index < VX_INPUT_MOUSE_AXES;
    case VXCK_KEYDIGITAL:
    case VXCK_KEYANALOGUEPAIR:
        return index >= 0 && index < VX_INPUT_KEYS;
    default:
        // Kind numbers outside the enumeration end up here too. VxInputAssignControl therefore
        // tests the kind as well, and VxInputApplyMapping passes over kinds it does not know.
        return true;  // kinds that read nothing
    }
}

void ClearEntry(VxDeviceControl* e) {
    e->kind = VXCK_NOTSET;
    e->spare = 0;
    e->index = 0;
}

// The destination must hold VX_INPUT_TEXT_SIZE bytes. Longer text is cut with its terminator kept,
// and a null source gives an empty string.
void CopyText(char* text, const char* s) {
    std::snprintf(text, VX_INPUT_TEXT_SIZE, "%s", s ? s : "");
}

// Asks the installed hook for a glyph and takes any non-empty text as success. The caller empties
// the text first, so a hook that writes nothing counts as having no glyph.
int Glyph(int code, char* text) {
    VxInputGlyphFunc(code, text);
    return text[0] != 0;
}

// Through the atomic writer: the old file stays unless every byte went out.
struct TempFile {
    OsFile* file;
};

bool TempOpen(TempFile* t, const char* path) {
    t->file = OsFileBeginAtomic(path);
    return t->file != nullptr;
}

// Ends the file in both cases, by giving it up or by committing it, so the caller must not use or
// close it afterwards.
bool TempCommit(TempFile* t, bool ok) {
    if (!ok) {
        OsFileClose(t->file);  // gives the temporary up
        return false;
    }
    return OsFileCommit(t->file) == 1;
}

// A short write counts as failure, which keeps an incomplete file from being committed.
bool WriteAll(OsFile* f, const void* data, size_t n) { return OsFileWrite(f, data, (int64_t)n) == (int64_t)n; }

}  // namespace

// Replaceable. The hook gets a button code and a text buffer, and leaves the text empty where it
// has no glyph, so that the name is spelled out in words.
VxInputGlyphHook VxInputGlyphFunc = VxInputPadGlyphName;

// ---- virtual controls -------------------------------------------------------------

void VxInputClearControls() {
    VxInputSystem* sys = Sys();
    if (!sys) return;
    // Slot and bit are cleared to -1 because 0 is a real slot and a real bit; the code tests them
    // with >= 0.
    for (VxVirtualControl& c : sys->controls) c = {VXVC_NONE, -1, -1, 0};
    sys->controlCount = 0;
}

// Places a virtual control at a fixed position. That position also indexes the device control
// tables and the edit tables, so moving a control changes which binding it owns.
void VxInputSetControl(int index, int kind, int slot, int bit, int value) {
    VxInputSystem* sys = Sys();
    if (!sys || index < 0 || index >= VX_INPUT_CONTROLS) return;
    // Negative numbers pass, since they mean the control has no slot or no bit.
    if (slot > 7 || bit > 15) {
        VX_WARNING("Input: virtual control with slot %d bit %d refused", slot, bit);
        return;
    }
    // A control of the same kind on the same slot or bit is ignored without a warning. Negative
    // and positive on slot 0 can coexist because their kinds differ. The entry at index itself is
    // scanned too, so the list must be cleared before a control is redefined with another value.
    for (const VxVirtualControl& c : sys->controls) {
        if (c.kind != kind) continue;
        if ((slot >= 0 && c.slot == slot) || (bit >= 0 && c.bit == bit)) return;
    }
    sys->controls[index] = {(u8)kind, (s8)slot, (s8)bit, (u16)value};
}

// Appends at controlCount, which advances even if VxInputSetControl turns the control down; the
// positions of later controls therefore depend only on the number of pushes.
void VxInputPushControl(int kind, int slot, int bit, int value) {
    VxInputSystem* sys = Sys();
    if (!sys || sys->controlCount >= VX_INPUT_CONTROLS) return;
    VxInputSetControl(sys->controlCount, kind, slot, bit, value);
    sys->controlCount++;
}

// Each output pointer may be null. On a bad index the result is 0 and the outputs are untouched;
// an empty entry still returns 1, with kind VXVC_NONE.
int VxInputGetControl(int index, int* kind, int* slot, int* bit, int* value) {
    VxInputSystem* sys = Sys();
    if (!sys || index < 0 || index >= VX_INPUT_CONTROLS) return 0;
    const VxVirtualControl& c = sys->controls[index];
    if (kind) *kind = c.kind;
    if (slot) *slot = c.slot;
    if (bit) *bit = c.bit;
    if (value) *value = c.value;
    return 1;
}

// The push order fixes the indices: 0 to 7 are the stick halves, negative before positive, 8 to 15
// buttons, 16 to 19 the controls with both a slot and a bit, 20 to 23 the last buttons.
void VxInputDefaultControls() {
    VxInputClearControls();
    for (int s = 0; s < 4; s++) {
        VxInputPushControl(VXVC_NEGATIVE, s, -1, 0);
        VxInputPushControl(VXVC_POSITIVE, s, -1, 0);
    }
    for (int b : {12, 13, 14, 15, 4, 5, 6, 7}) VxInputPushControl(VXVC_BUTTON, -1, b, 0);
    // These four carry a slot and a bit. VxInputApplyMapping tries the slot first and uses the bit
    // only if the slot gives no binding, so one control suits pads with analogue or digital
    // shoulders.
    VxInputPushControl(VXVC_POSITIVE, 4, 2, 0);
    VxInputPushControl(VXVC_POSITIVE, 5, 0, 0);
    VxInputPushControl(VXVC_POSITIVE, 6, 3, 0);
    VxInputPushControl(VXVC_POSITIVE, 7, 1, 0);
    for (int b : {9, 10, 8, 11}) VxInputPushControl(VXVC_BUTTON, -1, b, 0);
}

// ---- mapping tables ------------------------------------------------------------------

const VxControlMapping* VxInputBuiltinMapping(int row) {
    if (row < 0 || row >= VX_INPUT_BUILTIN_MAPPINGS) return nullptr;
    BuildBuiltins();
    return &g_builtin[row];
}

// Selects the version VxInputApplyDeviceMapping looks up. Tables already filled keep their
// bindings until a mapping is applied again.
void VxInputSetMappingVersion(int version) {
    if (Sys()) Sys()->mappingVersion = (u16)version;
}

// Zeroed rows fill the unused part of the user and extra tables. Without this test a device with
// product id 0 would match one at version 0.
static bool EmptyMapping(const VxControlMapping& m) { return m.productId == 0 && m.name[0] == 0; }

// The first match wins, so among user mappings the most recent one is found. The result points
// into a live table: VxInputAddUserMapping shifts the user rows, after which the pointer may show
// another mapping.
const VxControlMapping* VxInputFindMapping(int flags, int device, int version) {
    VxInputSystem* sys = Sys();
    if (!sys || !DeviceInRange(device)) return nullptr;
    u32 p = sys->devices[device].productId;
    // Empty table entries are not mappings, whatever a device's product id.
    if (flags & VX_MAP_EXTRA)
        for (const VxControlMapping& m : sys->extraMappings)
            if (!EmptyMapping(m) && m.productId == p && m.version == version) return &m;
    if (flags & VX_MAP_USER)
        for (const VxControlMapping& m : sys->userMappings)
            if (!EmptyMapping(m) && m.productId == p && m.version == version) return &m;
    // The built-in rows are no fallback for other versions: asking for version 1 with no extra or
    // user match gives null.
    if ((flags & VX_MAP_BUILTIN) && version == 0) {
        BuildBuiltins();
        for (const VxControlMapping& m : g_builtin)
            if (m.productId == p) return &m;
    }
    return nullptr;
}

// Product id and version alone identify a mapping; the name is not compared. Returns the row, or
// -1.
int VxInputFindUserMapping(const VxControlMapping* mapping) {
    VxInputSystem* sys = Sys();
    if (!sys || !mapping) return -1;
    for (int j = 0; j < VX_INPUT_MAPPINGS; j++) {
        const VxControlMapping& m = sys->userMappings[j];
        if (m.productId == mapping->productId && m.version == mapping->version) return j;
    }
    return -1;
}

// Moves the mapping to the front, replacing one with the same product id and version.
void VxInputAddUserMapping(const VxControlMapping* mapping) {
    VxInputSystem* sys = Sys();
    if (!sys || !mapping) return;
    VxControlMapping copy = *mapping;  // may live in the table itself
    int j = VxInputFindUserMapping(&copy);
    // For a new mapping the last row is the one given up, so a full table loses its oldest entry.
    if (j < 0) j = VX_INPUT_MAPPINGS - 1;
    // Rows 0 to j-1 move down one and overwrite row j. With a match at j = 3, rows 0 to 2 become 1
    // to 3; with j = 0 nothing moves. The ranges overlap, hence memmove.
    std::memmove(&sys->userMappings[1], &sys->userMappings[0], (size_t)j * sizeof(VxControlMapping));
    sys->userMappings[0] = copy;
}

VxDeviceControl* VxInputEditTable(int k) {
    VxInputSystem* sys = Sys();
    if (!sys || k < 0 || k >= VX_INPUT_EDIT_TABLES) return nullptr;
    return sys->editTables[k];
}

// Drops bad entries in place and returns how many there were. A pad axis of 40, for instance,
// clears its slot because there are 32 axes; the rest of the mapping stays usable.
int VxInputMendMapping(VxControlMapping* m) {
    if (!m) return 0;
    int dropped = 0;
    for (int s = 0; s < 8; s++) {
        VxAnalogueEntry& e = m->analogue[s];
        // Both halves are tested even for a single axis, and one bad half drops the whole slot.
        if (IndexFits(e.kind, e.first) && IndexFits(e.kind, e.second)) continue;
        // The precision bounds the read, since a name loaded from a file may have no terminator.
        VX_WARNING("Input: mapping \"%.63s\" slot %d (%d: %d, %d) dropped", m->name, s, e.kind, e.first, e.second);
        e = {0, 0, 0};
        dropped++;
    }
    for (int b = 0; b < 16; b++) {
        VxDigitalEntry& e = m->digital[b];
        if (IndexFits(e.kind, e.index)) continue;
        VX_WARNING("Input: mapping \"%.63s\" bit %d (%d: %d) dropped", m->name, b, e.kind, e.index);
        e = {0, 0};
        dropped++;
    }
    return dropped;
}

// Translates a mapping into one entry per virtual control, in t, which may be the device's own
// table or an edit table. The device's flags and settings are updated in either case.
void VxInputApplyMapping(const VxControlMapping* mapping, int device, int version, VxDeviceControl* t) {
    (void)version;
    VxInputSystem* sys = Sys();
    if (!sys || !DeviceInRange(device) || !t) return;
    VxInputDevice* dev = &sys->devices[device];
    dev->mappingPending = 0;
    // A null mapping ends here: the device is marked as having none and is no longer pending, and
    // t keeps its old bindings.
    dev->hasMapping = mapping != nullptr;
    if (!mapping) return;
    // Mending works on a copy, because the source is const and may be a shared table row.
    VxControlMapping m = *mapping;
    VxInputMendMapping(&m);
    dev->mappingApplied = 1;
    dev->padSetting = (u8)(m.padSetting & 0xFF);
    dev->keyMouseSetting = (u8)(m.keyMouseSetting & 0xFF);
    // The whole table must be empty before the loop, as the fallback to the bit below depends on
    // finding VXCK_NOTSET.
    for (int v = 0; v < VX_INPUT_CONTROLS; v++) ClearEntry(&t[v]);
    for (int v = 0; v < VX_INPUT_CONTROLS; v++) {
        const VxVirtualControl& vc = sys->controls[v];
        if (vc.kind == VXVC_NONE) continue;
        if (vc.slot >= 0 && vc.slot < 8) {
            const VxAnalogueEntry& e = m.analogue[(int)vc.slot];
            switch (e.kind) {
            case VXCK_PADANALOGUEPOS: case VXCK_PADANALOGUENEG: case VXCK_MOUSEMOVEPOS:
            case VXCK_MOUSEMOVENEG: case VXCK_FORCEDMOUSEX: case VXCK_FORCEDMOUSEY:
                // Both directions of the slot receive the same kind and axis; which end of the
                // axis counts is told by the virtual control's own kind.
                t[v] = {e.kind, 0, e.second};
                break;
            case VXCK_KEYANALOGUEPAIR:
                // A pair is split over its two controls. With A and D on slot 0, the negative
                // control gets A and the positive one D.
                t[v] = {VXCK_KEYDIGITAL, 0, vc.kind == VXVC_POSITIVE ? e.second : e.first};
                break;
            case VXCK_PADANALOGUEPAIR:
                t[v] = {VXCK_PADDIGITAL, 0, vc.kind == VXVC_POSITIVE ? e.second : e.first};
                break;
            default:
                break;
            }
        }
        // Reached with a binding already set when the slot supplied one, and then the bit is
        // ignored. On the Xbox 360 row, the control with slot 5 and bit 0 keeps axis 6, while the
        // one with slot 4 and bit 2 finds slot 4 empty and takes button 4.
        if (vc.bit >= 0 && vc.bit < 16 && t[v].kind == VXCK_NOTSET) {
            const VxDigitalEntry& e = m.digital[(int)vc.bit];
            // This range relies on the order of the enumeration. It leaves out the pair kinds,
            // which name two inputs and cannot drive one bit.
            if (e.kind >= VXCK_PADDIGITAL && e.kind <= VXCK_KEYDIGITAL) t[v] = {e.kind, 0, e.index};
        }
    }
}

// Looks up the system's current version and fills the device's live table. If nothing is found,
// the null is passed on so that VxInputApplyMapping updates the device's flags.
void VxInputApplyDeviceMapping(int flags, int device) {
    VxInputSystem* sys = Sys();
    if (!sys || !DeviceInRange(device)) return;
    VxInputApplyMapping(VxInputFindMapping(flags, device, sys->mappingVersion), device, sys->mappingVersion,
                        sys->devices[device].controls);
}

// As VxInputApplyDeviceMapping, but for a version and table of the caller's choice, such as an
// edit table.
void VxInputApplyMappingEx(int flags, int device, int version, VxDeviceControl* table) {
    VxInputApplyMapping(VxInputFindMapping(flags, device, version), device, version, table);
}

// Only meant for the four axis kinds; the default branch stands for VXCK_MOUSEMOVENEG.
static u8 Opposite(u8 k) {
    switch (k) {
    case VXCK_PADANALOGUEPOS: return VXCK_PADANALOGUENEG;
    case VXCK_PADANALOGUENEG: return VXCK_PADANALOGUEPOS;
    case VXCK_MOUSEMOVEPOS: return VXCK_MOUSEMOVENEG;
    default: return VXCK_MOUSEMOVEPOS;
    }
}

// The reverse of VxInputApplyMapping: gathers the bindings of all virtual controls back into slots
// and bits, then stamps the record with the device's identity.
void VxInputMakeMapping(VxControlMapping* out, int device, const VxDeviceControl* t, int version) {
    VxInputSystem* sys = Sys();
    if (!out || !sys || !DeviceInRange(device) || !t) return;
    std::memset(out, 0, sizeof *out);
    // Both halves start as unset so that the pass at the end can tell a half nobody filled from a
    // real index 0.
    for (VxAnalogueEntry& e : out->analogue) e = {0, kUnsetIndex, kUnsetIndex};
    int count = sys->controlCount > VX_INPUT_CONTROLS ? VX_INPUT_CONTROLS : sys->controlCount;
    for (int v = 0; v < count; v++) {
        u8 k = t[v].kind;
        if (k == VXCK_NOTSET) continue;
        // Mapping entries store indices in one byte, so the table's wider index is narrowed here.
        u8 i = (u8)t[v].index;
        const VxVirtualControl& vc = sys->controls[v];
        if (vc.slot >= 0 && vc.slot < 8) {
            VxAnalogueEntry& e = out->analogue[(int)vc.slot];
            switch (k) {
            case VXCK_FORCEDMOUSEX: case VXCK_FORCEDMOUSEY:
                e = {k, i, i};
                break;
            case VXCK_PADANALOGUEPOS: case VXCK_PADANALOGUENEG:
            case VXCK_MOUSEMOVEPOS: case VXCK_MOUSEMOVENEG:
                e.first = e.second = i;
                // The kind is recorded as seen from the positive control, so a negative control
                // contributes its opposite. When both are bound the later one decides, which in
                // the default list is the positive control.
                e.kind = vc.kind == VXVC_NEGATIVE ? Opposite(k) : k;
                break;
            case VXCK_PADDIGITAL: case VXCK_KEYDIGITAL:
                // Each direction fills its own half of the pair, and the pair is complete only
                // after both controls have been visited.
                e.kind = k == VXCK_PADDIGITAL ? VXCK_PADANALOGUEPAIR : VXCK_KEYANALOGUEPAIR;
                if (vc.kind == VXVC_NEGATIVE)
                    e.first = i;
                else
                    e.second = i;
                break;
            default:
                break;
            }
        }
        // A control with both a slot and a bit writes to both. Button 4 on slot 4 and bit 2 fills
        // only half of the slot's pair, which is dropped below, and survives as the digital entry.
        if (vc.bit >= 0 && vc.bit < 16 && ((k >= VXCK_PADDIGITAL && k <= VXCK_KEYDIGITAL) || k == VXCK_FORCEDMOUSEX ||
                                            k == VXCK_FORCEDMOUSEY))
            out->digital[(int)vc.bit] = {k, i};
    }
    // A slot needs both halves. If only A is bound to slot 0 and nothing to its other direction,
    // the slot is stored as empty.
    for (VxAnalogueEntry& e : out->analogue)
        if (e.first == kUnsetIndex || e.second == kUnsetIndex) e = {0, 0, 0};
    // Copying the product id is what lets VxInputFindMapping match the new mapping to this device
    // later.
    const VxInputDevice& d = sys->devices[device];
    std::memcpy(out->name, d.name, VX_INPUT_NAME_SIZE);
    out->name[VX_INPUT_NAME_SIZE - 1] = 0;
    out->productId = d.productId;
    out->guid2 = d.guid2;
    out->guid3 = d.guid3;
    std::memcpy(out->guidTail, d.guidTail, 8);
    out->buttonCount = d.buttonCount;
    out->hatCount = d.hatCount;
    out->axisCount = d.axisCount;
    out->padSetting = d.padSetting;
    out->keyMouseSetting = d.keyMouseSetting;
    out->version = (u16)version;
}

// ---- editing -----------------------------------------------------------------------

void VxInputCopyEditTable(int device, int toEditTable, int k) {
    VxInputSystem* sys = Sys();
    if (!sys || !DeviceInRange(device) || k < 0 || k >= VX_INPUT_EDIT_TABLES) return;
    VxDeviceControl* dev = sys->devices[device].controls;
    // A nonzero toEditTable loads the device's bindings into edit table k; zero puts the edited
    // bindings back. The whole table is replaced either way.
    if (toEditTable)
        std::memcpy(sys->editTables[k], dev, sizeof sys->editTables[k]);
    else
        std::memcpy(dev, sys->editTables[k], sizeof sys->editTables[k]);
}

void VxInputClearTable(int device, VxDeviceControl* table) {
    (void)device;
    if (!table) return;
    for (int v = 0; v < VX_INPUT_CONTROLS; v++) ClearEntry(&table[v]);
}

int VxInputIsControlSet(int device, int control, const VxDeviceControl* table) {
    (void)device;
    if (!table || control < 0 || control >= VX_INPUT_CONTROLS) return 0;
    return table[control].kind != VXCK_NOTSET;
}

// Binds a physical input to one virtual control and removes bindings that would conflict with it.
// Half-axes need the extra work below, because a stick slot is shared by two controls while a
// button can use one half alone.
void VxInputAssignControl(int control, int device, int kind, int index, VxDeviceControl* t) {
    VxInputSystem* sys = Sys();
    if (!sys || !t || control < 0 || control >= VX_INPUT_CONTROLS) return;
    // IndexFits lets unknown kinds through, so the kind is range-checked here as well before it is
    // stored as a byte.
    if (!IndexFits(kind, index) || kind < 0 || kind >= VXCK_COUNT) {
        VX_WARNING("Input: control %d: %d out of range, not assigned", kind, index);
        return;
    }
    const VxVirtualControl& vc = sys->controls[control];
    bool mouseAxis = kind == VXCK_MOUSEMOVEPOS || kind == VXCK_MOUSEMOVENEG;
    // For a kind that is no axis at all these become the pad axis kinds, and the test below then
    // sends it to the simple case.
    int pos = mouseAxis ? VXCK_MOUSEMOVEPOS : VXCK_PADANALOGUEPOS;
    int neg = mouseAxis ? VXCK_MOUSEMOVENEG : VXCK_PADANALOGUENEG;
    auto bindsAxis = [&](const VxDeviceControl& e) { return (e.kind == pos || e.kind == neg) && e.index == index; };
    if (kind != pos && kind != neg) {
        // A button or key drives one control at a time, so it is taken away from any other control
        // first.
        for (int u = 0; u < VX_INPUT_CONTROLS; u++)
            if (t[u].kind == kind && t[u].index == index) ClearEntry(&t[u]);
        t[control] = {(u8)kind, 0, (s16)index};
        return;
    }
    // A button control takes the half that was moved. Stick controls on the same axis lose it, as
    // do buttons on the same half: with axis 2 positive assigned here, another button on axis 2
    // negative stays.
    if (vc.kind == VXVC_BUTTON) {
        t[control] = {(u8)kind, 0, (s16)index};
        for (int u = 0; u < VX_INPUT_CONTROLS; u++) {
            if (u == control || !bindsAxis(t[u])) continue;
            // A button on the other half of the same axis may stay.
            if (sys->controls[u].kind == VXVC_BUTTON && t[u].kind != kind) continue;
            ClearEntry(&t[u]);
        }
        return;
    }
    // Finds whether the stick runs the normal way. Moving the axis to its negative end for a
    // negative control is normal and stores pos; moving it to the positive end for that control
    // stores neg, an inverted axis.
    bool positive = (kind == pos && vc.kind == VXVC_POSITIVE) || (kind == neg && vc.kind == VXVC_NEGATIVE);
    u8 stored = (u8)(positive ? pos : neg);
    for (int u = 0; u < VX_INPUT_CONTROLS; u++)
        if (bindsAxis(t[u])) ClearEntry(&t[u]);
    // The axis has already been taken from its former controls here, even if this control has no
    // slot to receive it.
    if (vc.slot < 0) return;
    // On XInput devices, axes 6 and 7 are the triggers, which are bound to the one control asked
    // for and not to both directions of a slot.
    if (device >= VX_INPUT_FIRST_XINPUT && device < VX_INPUT_FIRST_XINPUT + VX_INPUT_XINPUT_COUNT &&
        (index == 6 || index == 7)) {
        t[control] = {stored, 0, (s16)index};
        return;
    }
    // Both directions of the slot get the same entry, so assigning one end of a stick binds the
    // other end as well.
    for (int u = 0; u < VX_INPUT_CONTROLS; u++) {
        const VxVirtualControl& other = sys->controls[u];
        if ((other.kind == VXVC_NEGATIVE || other.kind == VXVC_POSITIVE) && other.slot == vc.slot)
            t[u] = {stored, 0, (s16)index};
    }
}

// Uses the first virtual control that carries the bit; if there is none, nothing is assigned.
void VxInputAssignToBit(int bit, int device, int kind, int index, VxDeviceControl* table) {
    VxInputSystem* sys = Sys();
    if (!sys) return;
    for (int v = 0; v < VX_INPUT_CONTROLS; v++) {
        if (sys->controls[v].bit == bit) {
            VxInputAssignControl(v, device, kind, index, table);
            return;
        }
    }
}

// A slot usually has two controls, so the virtual kind is needed to choose the direction.
void VxInputAssignToSlot(int slot, int virtualKind, int device, int kind, int index, VxDeviceControl* table) {
    VxInputSystem* sys = Sys();
    if (!sys) return;
    for (int v = 0; v < VX_INPUT_CONTROLS; v++) {
        if (sys->controls[v].slot == slot && sys->controls[v].kind == virtualKind) {
            VxInputAssignControl(v, device, kind, index, table);
            return;
        }
    }
}

// Rotates left by one, then mixes in x and a constant. The constant makes zero entries count too:
// from 0, two zero inputs give 0x12345678 and then 0x365CFA88.
u32 VxInputChecksumStep(u32 h, u32 x) { return ((h << 1) | (h >> 31)) ^ x ^ 0x12345678u; }

// Covers index and kind of every entry in table order, so exchanging two different bindings alters
// the input sequence. The spare field is left out.
u32 VxInputEditTablesChecksum() {
    VxInputSystem* sys = Sys();
    if (!sys) return 0;
    u32 h = 0;
    for (int k = 0; k < VX_INPUT_EDIT_TABLES; k++) {
        for (const VxDeviceControl& e : sys->editTables[k]) {
            h = VxInputChecksumStep(h, (u32)(s32)e.index);
            h = VxInputChecksumStep(h, e.kind);
        }
    }
    return h;
}

// ---- names -------------------------------------------------------------------------

void VxInputSelectTexts(int language) {
    // Starts from the full English set each time, so texts of a language chosen earlier do not
    // linger.
    for (int n = 0; n < kTextCount; n++) g_texts[n] = kEnglish[n];
    g_polishOrder = false;
    if (language == kLanguagePolish) {
        g_texts[7] = "Analogowy %s %d";
        g_polishOrder = true;
    } else if (language == kLanguageGerman) {
        g_texts[7] = "Analog %d %s";
    }
}

// Never returns null: a number out of range gives an empty string, and the first use without a
// selected language loads the English texts.
const char* VxInputText(int n) {
    if (n < 0 || n >= kTextCount) return "";
    if (!g_texts[0]) VxInputSelectTexts(0);
    return g_texts[n];
}

// Takes a table without a stated length, so a non-null one must have VX_INPUT_KEYS entries.
void VxInputSetKeyNameTable(const char* const* names) { VxInputSetKeyNames(names, names ? VX_INPUT_KEYS : 0); }

void VxInputSetKeyNames(const char* const* names, int count) {
    g_keyNames = names;
    g_keyNameCount = names && count > 0 ? count : 0;
}

// Writes a two-byte glyph character and a terminator, so text needs at least three bytes. Codes
// without a glyph, such as 8 and 9, leave it empty.
void VxInputPadGlyphName(int code, char* text) {
    if (!text) return;
    text[0] = 0;
    u8 second = 0;
    switch (code) {
    case 0: second = 0xB1; break;
    case 1: second = 0xB2; break;
    case 2: second = 0xB3; break;
    case 3: second = 0xB4; break;
    case 4: second = 0xB5; break;
    case 5: second = 0xB6; break;
    case 6: second = 0xBD; break;
    case 7: second = 0xBE; break;
    case 10: second = 0xB8; break;
    case 11: second = 0xB7; break;
    case 128: second = 0xBC; break;
    case 129: second = 0xBA; break;
    case 130: second = 0xB9; break;
    case 131: second = 0xBB; break;
    default: return;
    }
    text[0] = (char)0xD4;
    text[1] = (char)second;
    text[2] = 0;
}

// Returns 1 only if a glyph was written. A result of 0 is not an error: the text then holds the
// name in words, or is empty where none applies.
int VxInputControlName(int device, int control, char* text, const VxDeviceControl* table) {
    if (!text) return 0;
    text[0] = 0;
    VxInputSystem* sys = Sys();
    if (!sys || !table || control < 0 || control >= VX_INPUT_CONTROLS) return 0;
    int c = sys->controls[control].kind;
    int k = table[control].kind, i = table[control].index;
    bool xinput = device >= 0 && device < VX_INPUT_FIRST_DINPUT;
    switch (k) {
    case VXCK_PADDIGITAL: {
        // Maps buttons 0 to 10 to text numbers, so button 0 reads "Button A" and button 7 "Start".
        // Used only where the glyph hook had nothing to offer.
        static const int kPadText[11] = {24, 23, 25, 22, 26, 27, 33, 32, 30, 31, 0};
        if (xinput) {
            if (Glyph(i, text)) return 1;
            if (i >= 0 && i < 11) {
                CopyText(text, VxInputText(kPadText[i]));
                return 0;
            }
        }
        if (i >= VX_INPUT_HAT_BUTTON && i < VX_INPUT_HAT_BUTTON + VX_INPUT_HATS)
            CopyText(text, VxInputText(i - VX_INPUT_HAT_BUTTON));
        else
            std::snprintf(text, VX_INPUT_TEXT_SIZE, "%s %d", VxInputText(4), i + 1);
        return 0;
    }
    case VXCK_PADANALOGUEPOS:
    case VXCK_PADANALOGUENEG: {
        if (i < 0) return 0;
        // h is the control kind, as a plain number, for which this binding reads as the high end
        // of the axis. The numbers must stay in step with the VXVC values.
        int h = k == VXCK_PADANALOGUEPOS ? (c == VXVC_BUTTON ? 3 : 2) : 1;
        const char* half = VxInputText(c == h ? 6 : 5);
        if (xinput && i < 8) {
            static const int kAxisText[16] = {14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0, 0, 29, 29, 28, 28};
            // The table has two texts per axis, low then high: axis 0 gives n = 0, "Left Stick
            // Left", or n = 1, "Left Stick Right".
            int n = 2 * i + (c == h ? 1 : 0);
            // Axes 6 and 7 try a glyph before words, and which code they ask for depends on the
            // half: n of 13 or 14 asks for 11, n of 12 or 15 for 10.
            if ((n == 13 || n == 14) && Glyph(11, text)) return 1;
            if ((n == 12 || n == 15) && Glyph(10, text)) return 1;
            text[0] = 0;
            CopyText(text, VxInputText(kAxisText[n]));
            return 0;
        }
        // Axes 0 to 5 have names, as in "X Axis High"; from 6 on the number is shown, as in
        // "Analogue 6 High". The argument order has to match the selected format.
        if (i >= 6) {
            if (g_polishOrder)
                std::snprintf(text, VX_INPUT_TEXT_SIZE, VxInputText(7), half, i);
            else
                std::snprintf(text, VX_INPUT_TEXT_SIZE, VxInputText(7), i, half);
        } else {
            std::snprintf(text, VX_INPUT_TEXT_SIZE, "%s %s", VxInputText(8 + i), half);
        }
        return 0;
    }
    case VXCK_MOUSEDIGITAL:
        // The first three buttons have names; further ones are counted from 1, so index 3 reads
        // "Mouse Button 4".
        if (i >= 0 && i <= 2)
            CopyText(text, VxInputText(43 + i));
        else
            std::snprintf(text, VX_INPUT_TEXT_SIZE, VxInputText(46), i + 1);
        return 0;
    case VXCK_MOUSEMOVEPOS:
    case VXCK_MOUSEMOVENEG:
        if (i >= 0 && i <= 2) {
            // An inverted axis swaps the two groups of names. A negative control on a positive
            // axis and a positive control on a negative axis both read as left, up or wheel down,
            // by axis number.
            bool left = (c == VXVC_NEGATIVE) == (k == VXCK_MOUSEMOVEPOS);
            CopyText(text, VxInputText((left ? 37 : 40) + i));
        }
        return 0;
    case VXCK_KEYDIGITAL:
    case VXCK_KEYDIGITALPOS:
    case VXCK_KEYDIGITALNEG:
        // Code 0 names no key, so its text stays empty, as it does when no name table is set.
        if (i >= 1 && g_keyNames) {
            // A code from a mapping file may lie past the names the table has.
            if (i < g_keyNameCount) {
                if (g_keyNames[i]) CopyText(text, g_keyNames[i]);
            } else {
                VX_WARNING("Input: key code %d has no name (%d names)", i, g_keyNameCount);
            }
        }
        return 0;
    case VXCK_FORCEDMOUSEX:
        CopyText(text, VxInputText(c == VXVC_NEGATIVE ? 37 : 40));
        return 0;
    case VXCK_FORCEDMOUSEY:
        CopyText(text, VxInputText(c == VXVC_NEGATIVE ? 38 : 41));
        return 0;
    default:
        CopyText(text, VxInputText(47));
        return 0;
    }
}

// Writes the same text as VxInputPortControlName, but the result means something else: 1 if the
// control is bound to a keyboard key that has a name. A glyph or a pad button gives 0.
int VxInputGetControlName(int player, int control, char* text) {
    if (!text) return 0;
    text[0] = 0;
    VxInputSystem* sys = Sys();
    if (!sys || control < 0 || control >= VX_INPUT_CONTROLS) return 0;
    VxInputPortControlName(player, control, text);
    int port = VxPadGetPort(player);
    if (!DeviceInRange(port)) return 0;
    int k = sys->devices[port].controls[control].kind;
    return (k == VXCK_KEYDIGITAL || k == VXCK_KEYDIGITALPOS || k == VXCK_KEYDIGITALNEG) && text[0] ? 1 : 0;
}

// Goes from the pad number to the device behind it and names the control from that device's live
// table. The upper bound of control is checked by VxInputControlName.
int VxInputPortControlName(int pad, int control, char* text) {
    if (!text) return 0;
    text[0] = 0;
    VxInputSystem* sys = Sys();
    if (!sys || control < 0) return 0;
    int port = VxPadGetPort(pad);
    if (!DeviceInRange(port)) return 0;  // no device behind the pad
    return VxInputControlName(port, control, text, sys->devices[port].controls);
}

// ---- files ---------------------------------------------------------------------------

int VxInputReadMappings(VxControlMapping* table, const char* path) {
    // The table must have room for VX_INPUT_MAPPINGS records, as up to that many are read. Returns
    // the number of whole records, with 0 for any file that can't be used.
    if (!table || !path) return 0;
    OsFile* f = OsFileOpen(path, OS_FILE_READ);
    if (!f) return 0;
    int64_t size = OsFileLength(f);
    u32 head[2] = {0, 0};
    u32 version = 0;
    int count = 0;
    if (size >= 4 && OsFileRead(f, head, 4) == 4 && head[0] == kMappingsMagic) {
        if (size >= 8 && OsFileRead(f, &head[1], 4) == 4) version = head[1];
        // From here on size counts the bytes after the header.
        size -= 8;
    } else {
        OsFileSeek(f, 0, OS_SEEK_SET);
    }
    if (version == kMappingsVersion && size > 0) {
        // Only whole records are read, and no more than the table holds; a leftover tail is
        // reported and ignored.
        int64_t whole = size / kMappingSize;
        if (whole > VX_INPUT_MAPPINGS) whole = VX_INPUT_MAPPINGS;
        else if (size % kMappingSize) VX_WARNING("Input: \"%s\" ends in a partial mapping, ignored", path);
        int64_t got = OsFileRead(f, table, whole * kMappingSize);
        count = got < 0 ? 0 : (int)(got / kMappingSize);
        // A read that stops inside a record leaves part of it in the table. Clearing that row
        // makes it an empty mapping instead of a damaged one: after two and a half records, count
        // is 2 and row 2 is cleared.
        if (got >= 0 && got % kMappingSize) std::memset(&table[count], 0, kMappingSize);
        // Mending right after loading keeps bad indices from the file out of the table before
        // anything looks a mapping up.
        for (int j = 0; j < count; j++) VxInputMendMapping(&table[j]);
    } else if (version != kMappingsVersion) {
        VX_WARNING("Input: \"%s\" is not a mapping file of version %u", path, kMappingsVersion);
    }
    OsFileClose(f);
    return count;
}

int VxInputWriteMappings(const VxControlMapping* table, int count, const char* folder) {
    if (!table || !folder || count < 0 || count > VX_INPUT_MAPPINGS) return 0;
    char path[OS_PATH_MAX];
    // The file name is appended directly, so folder must end with a separator. A path that would
    // be cut is refused, as it would name another file.
    if (std::snprintf(path, sizeof path, "%sMappings.dat", folder) >= (int)sizeof path) return 0;
    TempFile t;
    if (!TempOpen(&t, path)) return 0;
    const u32 head[2] = {kMappingsMagic, kMappingsVersion};
    // The first failed write stops the rest, and TempCommit then leaves the old file in place.
    bool ok = WriteAll(t.file, head, sizeof head) && WriteAll(t.file, table, (size_t)count * kMappingSize);
    if (!TempCommit(&t, ok)) return 0;
    // Reached after the main file is committed; a failed export does not change the result.
    for (int j = 0; j < count; j++) {
        if (!table[j].name[0]) continue;
        if (g_exportTexts) VxInputExportMappingText(&table[j], folder);
        if (g_exportRecords) VxInputExportMapping(&table[j], folder);
    }
    return 1;
}

void VxInputLoadMappings() {
    VxInputSystem* sys = Sys();
    if (!sys) return;
    // Cleared before anything can fail, so a missing folder or file leaves an empty table and not
    // the previous one.
    std::memset(sys->userMappings, 0, sizeof sys->userMappings);
    char folder[VX_PC_USER_PATH_SIZE];
    if (!VxPcGetUserFolder(folder)) return;
    char path[OS_PATH_MAX];
    if (std::snprintf(path, sizeof path, "%sMappings.dat", folder) >= (int)sizeof path) return;
    VxInputReadMappings(sys->userMappings, path);
}

// Writes the full table, empty rows included. Row order is kept, so the most recent mapping is
// still first after loading.
int VxInputSaveMappings() {
    VxInputSystem* sys = Sys();
    if (!sys) return 0;
    char folder[VX_PC_USER_PATH_SIZE];
    if (!VxPcGetUserFolder(folder)) return 0;
    return VxInputWriteMappings(sys->userMappings, VX_INPUT_MAPPINGS, folder);
}

// Keeps ASCII letters, digits and underscores, so "Logitech Dual Action" becomes
// "LogitechDualAction". The output needs VX_INPUT_NAME_SIZE bytes and may end up empty.
void VxInputExportBaseName(char* out, const char* name) {
    if (!out) return;
    int n = 0;
    for (int i = 0; name && name[i] && i < VX_INPUT_NAME_SIZE - 1; i++) {
        char ch = name[i];
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')
            out[n++] = ch;
    }
    out[n] = 0;
}

// Writes one bare record, without the header VxInputReadMappings looks for. Mappings whose names
// reduce to the same base and share a version use the same file, and the later one replaces the
// earlier.
int VxInputExportMapping(const VxControlMapping* m, const char* folder) {
    if (!m || !folder) return 0;
    char base[VX_INPUT_NAME_SIZE], path[OS_PATH_MAX];
    VxInputExportBaseName(base, m->name);
    if (std::snprintf(path, sizeof path, "%s%s_v%d.dat", folder, base, m->version) >= (int)sizeof path) return 0;
    TempFile t;
    if (!TempOpen(&t, path)) return 0;
    return TempCommit(&t, WriteAll(t.file, m, sizeof *m)) ? 1 : 0;
}

// Kinds come from stored bytes and may lie outside the enumeration, so the table is not indexed
// unchecked.
static const char* KindName(int k) { return k >= 0 && k < VXCK_COUNT ? kKindNames[k] : "NOTSET"; }

int VxInputExportMappingText(const VxControlMapping* m, const char* folder) {
    if (!m || !folder) return 0;
    char base[VX_INPUT_NAME_SIZE], path[OS_PATH_MAX];
    VxInputExportBaseName(base, m->name);
    if (std::snprintf(path, sizeof path, "%s%s_v%d.txt", folder, base, m->version) >= (int)sizeof path) return 0;
    char text[2048];
    int n = 0;
    auto put = [&](const char* fmt, auto... args) {
        // snprintf returns the length it needed, so n passes the buffer size once something is
        // cut. Later calls then do nothing, and the check before writing refuses the incomplete
        // text.
        if (n < (int)sizeof text) n += std::snprintf(text + n, sizeof text - (size_t)n, fmt, args...);
    };
    char name[VX_INPUT_NAME_SIZE];
    // A stored name may fill the whole field, so the copy is terminated before it is printed with
    // %s.
    std::memcpy(name, m->name, sizeof name);
    name[VX_INPUT_NAME_SIZE - 1] = 0;
    put("\t\"%s\",\t0x%x,%d,%d, {", name, m->productId, (int)m->guid2, (int)m->guid3);
    for (int b = 0; b < 8; b++) {
        if (b) put(",");
        // Control bytes are printed as numbers and the rest as characters, so a built-in pad row
        // gives 0,0,'P','I','D','V','I','D'.
        if (m->guidTail[b] < 32)
            put("%d", m->guidTail[b]);
        else
            put("'%c'", (char)m->guidTail[b]);
    }
    put("}, //Guid stuff\n");
    put("\t%d,%d,%d,%d,%d,%d,0,0,\t//NumButtons etc.\n", m->buttonCount, m->hatCount, m->axisCount,
        m->padSetting, m->keyMouseSetting, m->version);
    for (int row = 0; row < 2; row++) {
        put("\t");
        for (int s = row * 4; s < row * 4 + 4; s++)
            put("%s,%d,%d, ", KindName(m->analogue[s].kind), m->analogue[s].first, m->analogue[s].second);
        put(row == 0 ? "//analogue thumb sticks\n" : "//analogue shoulder buttons\n");
    }
    // Labels for the sixteen bits in groups of four: bits 0 to 3 are l2, r2, l1 and r1, and bits
    // 12 to 15 the left directions.
    static const char* const kRows[4] = {"//l2,r2,l1,r1\n", "//rup,rright,rdown,rleft\n",
                                         "//select,l3,r3,start\n", "//lup,lright,ldown,lleft\n"};
    for (int row = 0; row < 4; row++) {
        put("\t");
        for (int b = row * 4; b < row * 4 + 4; b++) put("%s,%d, ", KindName(m->digital[b].kind), m->digital[b].index);
        put("%s", kRows[row]);
    }
    // A text that did not fit is not written at all; the test comes before the file is opened.
    if (n >= (int)sizeof text) return 0;
    TempFile t;
    if (!TempOpen(&t, path)) return 0;
    return TempCommit(&t, WriteAll(t.file, text, (size_t)n)) ? 1 : 0;
}
