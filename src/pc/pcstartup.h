#pragma once
// The PC layer's own start-up decisions: whether the graphics card can run
// the game at all (the capability level), the language from the value store,
// whether the high-resolution texture pak is used, and which pak is current.
// The start-up call that runs them in order with the renderer's modules is
// VxPcInit (frame/vxpcinit.h), which sits above both layers.
#include "vx2api/vxcore/vxtypes.h"

struct VxPak;

// Set for four Intel integrated adapters that report no pixel shaders; the
// shader builder reads it.
extern int VxPcIntelLowEnd;

// The capability level for a card: vs and ps are the capability words'
// shader versions (0xFFFEmmnn and 0xFFFFmmnn; only the low 16 bits count).
// Sets *intelLowEnd (when given) for the low-end Intel adapters.
int VxPcShaderLevelFor(u32 vertexShaderVersion, u32 pixelShaderVersion, u32 vendor, u32 device,
                       int* intelLowEnd);
// Reads the adapter (creating Direct3D), fixes VxPcShaderLevel and returns 1;
// a card below the minimum gets the refusal in the current engine language
// and the program ends with exit code 3. Runs once.
int VxPcCheckShaders();
// The refusal text for an engine language.
const char* VxPcShaderRefusalText(int language);

// Whether US English stays US English (else it is read as UK English).
void VxPcSetKeepUsEnglish(int keep);
// The engine language for a desktop language id (with the keep-US switch).
int VxPcLanguageFromId(u32 languageId, int keepUsEnglish);
// Reads "LanguageVal" from the value store named after the key (the user's
// default language when the store or the value is missing), selects the
// engine language and returns it.
int VxPcSetLanguageFromRegistry(const char* keyName);
// The value store file of a key: the documents folder, then key + ".values".
// 0 when the key is not a plain name or the path does not fit.
int VxPcLanguageStorePath(const char* keyName, char* out, u32 size);

// The high-resolution texture decision of the start-up, on VxPcConfig:
// saves the settings whenever a step changes them.
void VxPcDecideHires(const char* mainPak, const char* hiresPak, int hiresWanted);

// Opens the main pak (made current, and the sound layer's pak) and, when the
// high-resolution textures are in use, the high-resolution pak.
void VxPcOpenPaks(const char* mainName, const char* hiresName, u8** cursor, const u8* limit = nullptr);
// Makes the main or the high-resolution pak current; nothing unless the
// high-resolution textures are in use.
void VxPcSelectMainPak();
void VxPcSelectHiresPak();
VxPak* VxPcMainPak();
VxPak* VxPcHiresPak();
// Forgets the paks and the shader check (tests; the program keeps them).
void VxPcStartupReset();
