#pragma once
// The main window and its message pump, the cursor and mouse position, the
// user folders and the hooks the device, input and sound halves register.
#include "pc/pcapi.h"

// Main window and pump.
int VxPcCreateWindow(void* instance, int showCommand);
intptr_t VxPcWindowProc(OsWindow* window, u32 message, uintptr_t wparam, intptr_t lparam);
int VxPcPumpMessages();  // 0 when the quit message was taken
void VxPcTestDevice();
void VxPcSetCursorMode(int mode);
void VxPcGetMousePosition(f32* x, f32* y);
void VxPcSetMousePosition(f32 x, f32 y);

// User folders. Paths use backslashes like every engine name.
const char* VxPcGetDocumentsFolder();
// Writes documents\publisher\product\ into buffer (VX_PC_USER_PATH_SIZE
// bytes) and creates the folder. Returns 1, or 0 without a documents folder
// or when the path does not fit.
int VxPcGetUserFolder(char* buffer);
// Opens folder + name with an fopen mode. Null when the file cannot be
// opened or the path is longer than the buffers.
FILE* VxPcOpenUserFile(const char* fileName, const char* subFolder, int useUserFolder,
                       const char* mode);
// The program cache's folder, a host path: cache/publisher/product/programs
// in the user's cache folder. Returns 1, or 0 without a cache folder or when
// the path does not fit in size bytes.
int VxPcGetProgramCacheFolder(char* buffer, size_t size);
// Points the shader compiler's program cache at that folder, or at none when
// BRINDLEMARK_PROGRAM_CACHE=off or there is no cache folder.
void VxPcProgramCacheStart();
void VxPcSetTitle(const char* title);
void VxPcSetUserFolderNames(const char* publisher, const char* product);
void VxPcSetSaveId(const void* id);

void VxPcSetDeviceHooks(const VxPcDeviceHooks* hooks);  // null clears
void VxPcSetInputHooks(const VxPcInputHooks* hooks);    // null clears
void VxPcSetSoundHooks(const VxPcSoundHooks* hooks);    // null clears
