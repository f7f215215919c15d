#pragma once
// The editors' buffered binary file stream: one for the whole program, main
// thread only (see eduifile.cpp).
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int EDUI_FILE_BUFFER_SIZE = 4096;
constexpr int EDUI_FILE_DEVICE_NATIVE = 1;
constexpr int EDUI_FILE_READ = 0;
constexpr int EDUI_FILE_WRITE = 1;

void eduiFileSetMode(int mode);
void eduiFileSetPakFile(VxPakFile* bundle);
int eduiFileOpen(const char* name, int mode);
// Writing into a caller's memory instead of a file (an image another writer
// embeds); the close answers 1 only when every byte fitted.
int eduiFileOpenMemory(void* buffer, int capacity);
// The bytes written into the memory target: so far, or by the last close.
s64 eduiFileMemoryWritten();
int eduiFileClose();

void eduiFileRead(void* buffer, int count);
void eduiFileWrite(const void* buffer, int count);
// While reading: the bytes of the file not read yet, and whether a read went
// past its end (those bytes read as zero).
s64 eduiFileReadLeft();
int eduiFileReadPastEnd();

void eduiFileWriteU8(u8 value);
void eduiFileWriteU16(u16 value);
void eduiFileWriteI32(s32 value);
void eduiFileWriteF32(f32 value);
void eduiFileWriteVec3(const f32* xyz);
u8 eduiFileReadU8();
u16 eduiFileReadU16();
s32 eduiFileReadI32();
f32 eduiFileReadF32();
void eduiFileReadVec3(f32* xyz);

int eduiFileCopy(const char* source, const char* destination);
