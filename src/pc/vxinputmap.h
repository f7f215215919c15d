#pragma once
// The input map: the game's virtual control list, the control mappings that
// fill each device's table of bindings (built-in rows, the user's and extra
// ones), the names of controls, and the user's mapping file.
#include "pc/vxinput.h"

// ---- virtual controls --------------------------------------------------------
void VxInputClearControls();
void VxInputSetControl(int index, int kind, int slot, int bit, int value);
void VxInputPushControl(int kind, int slot, int bit, int value);
int VxInputGetControl(int index, int* kind, int* slot, int* bit, int* value);
void VxInputDefaultControls();

// ---- mappings ---------------------------------------------------------------
// Lookup flags: 4 extra mappings, 2 user mappings, 1 built-in rows.
constexpr int VX_MAP_BUILTIN = 1, VX_MAP_USER = 2, VX_MAP_EXTRA = 4;
const VxControlMapping* VxInputBuiltinMapping(int row);
void VxInputSetMappingVersion(int version);
const VxControlMapping* VxInputFindMapping(int flags, int device, int version);
int VxInputFindUserMapping(const VxControlMapping* mapping);
void VxInputAddUserMapping(const VxControlMapping* mapping);
// table: a device's control table or an edit table (VxInputEditTable).
VxDeviceControl* VxInputEditTable(int k);
void VxInputApplyMapping(const VxControlMapping* mapping, int device, int version, VxDeviceControl* table);
void VxInputApplyDeviceMapping(int flags, int device);
void VxInputApplyMappingEx(int flags, int device, int version, VxDeviceControl* table);
void VxInputMakeMapping(VxControlMapping* out, int device, const VxDeviceControl* table, int version);
// Drops, with a warning, every entry whose index does not fit the table its
// kind reads (pad buttons and hats, pad axes, mouse buttons, mouse axes);
// returns the number dropped.
int VxInputMendMapping(VxControlMapping* mapping);

void VxInputCopyEditTable(int device, int toEditTable, int k);
void VxInputClearTable(int device, VxDeviceControl* table);
int VxInputIsControlSet(int device, int control, const VxDeviceControl* table);
void VxInputAssignControl(int control, int device, int kind, int index, VxDeviceControl* table);
void VxInputAssignToBit(int bit, int device, int kind, int index, VxDeviceControl* table);
void VxInputAssignToSlot(int slot, int virtualKind, int device, int kind, int index, VxDeviceControl* table);
u32 VxInputChecksumStep(u32 h, u32 x);
u32 VxInputEditTablesChecksum();

// Names; text holds at least VX_INPUT_TEXT_SIZE bytes.
constexpr int VX_INPUT_TEXT_SIZE = 128;
int VxInputControlName(int device, int control, char* text, const VxDeviceControl* table);
int VxInputPortControlName(int pad, int control, char* text);
// The name of the control the player's mapping binds to a virtual control
// (the pad button numbers of the button prompts); 1 when it is a keyboard
// key's name, 0 for other controls and numbers outside the list (the text is
// then empty or a pad, mouse or joystick name).
int VxInputGetControlName(int player, int control, char* text);
void VxInputPadGlyphName(int code, char* text);
typedef void (*VxInputGlyphHook)(int code, char* text);
extern VxInputGlyphHook VxInputGlyphFunc;
const char* VxInputText(int n);  // the current language's control-name text n
void VxInputSelectTexts(int language);
// The GUI's key names of the current language (256 entries by key code).
void VxInputSetKeyNameTable(const char* const* names);
// The same with the table's own length: a key code at or past count has no
// name (with a warning).
void VxInputSetKeyNames(const char* const* names, int count);

// ---- files ----------------------------------------------------------------
void VxInputLoadMappings();
int VxInputSaveMappings();
// Reads a mapping file into table (64 entries); returns the count kept.
int VxInputReadMappings(VxControlMapping* table, const char* path);
// Writes count entries to path through a temporary file; 1 on success.
int VxInputWriteMappings(const VxControlMapping* table, int count, const char* folder);
void VxInputExportBaseName(char* out, const char* name);
int VxInputExportMapping(const VxControlMapping* mapping, const char* folder);
int VxInputExportMappingText(const VxControlMapping* mapping, const char* folder);
