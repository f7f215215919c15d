#pragma once
// The game's command-line options and the command file.
#include <cstdio>

#include "vx2api/vxcore/vxtypes.h"

constexpr int COMMAND_FILE_WORDS = 64;
constexpr int COMMAND_FILE_TEXT = 1024;
constexpr int COMMAND_LINE_TEXT = 256;
constexpr int OPTION_NAME_MAX = 255;       // load-game and font-tool names
constexpr u32 STREAM_BUFFER_DEFAULT = 996144;

// Option values that live outside the level state.
extern int g_fileDeviceMode;         // 2 with CDROM / DVDROM
extern int g_optionRebootIop;
extern int g_optionProfile;
extern u32 g_streamBufferSize;
extern int g_backgroundLoading;      // 0 with NOBGLOAD
extern f32 g_soundListenerOffset;
extern int g_languageFlag;
extern int g_padRecordMode;          // 1 PADRECORD, 2 PADPLAY
extern char g_padRecordFile[OPTION_NAME_MAX + 1];
extern const char* g_dataMarkerLo;
extern const char* g_dataMarkerHi;

// The soak level lists: 13 names, and the same each three times in a row.
constexpr int SOAK_LEVELS = 13;
extern const char* const g_soakLevelList[SOAK_LEVELS + 1];
extern const char* const g_soakLevelListRepeated[SOAK_LEVELS * 3 + 1];
extern s32 g_soakStartIndex;
// The list the start index was found in; the soak test walks that one.
extern const char* const* g_soakLevelListInUse;

void ParseOptions(int argc, char** argv);
// What the last parse could not take: a word that no option knows, or a
// value option with nothing behind it. 0 when it took every word; otherwise
// 1 and, in message, one line that says which.
int OptionsRefusal(char* message, int size);
// The options, one a line: the word (a prefix option with "..."), its value
// and what it does.
void OptionsPrintHelp(std::FILE* out);
// Appends a text file's words to the command-file store and hands back the
// store (its words and their total count).
void ReadCommandFile(const char* name, int* count, char*** words);
void BuildCommandLineText(char** words, int count);
const char* GetCommandLineText();
// Puts the option state back as the program starts (tests).
void OptionsReset();
