#pragma once
// The objects of the placement editors' scene (the scene the level names for
// them at entry): how many, their names, and a name looked up the way the
// placement files store them (the first 19 characters, any case).
#include <cstring>

constexpr int PLACEMENT_NAME_SIZE = 20;  // 19 characters and the terminator

// A stand-in list for tests and tools: while set, it serves instead of the
// level's scene (null goes back to the scene).
struct PlacementObjectList {
    int count;
    const char* const* names;
};
void PlacementObjectsOverride(const PlacementObjectList* list);

int PlacementObjectCount();
const char* PlacementObjectName(int index);  // "" for none or out of range
int PlacementObjectFind(const char* name);   // -1 for none or an empty name
// "%s\%s.%s" from a folder, name and extension, each empty one replaced by
// its default ("." for the folder); 0 when it does not fit.
int PlacementFilePath(char* out, int size, const char* folder, const char* name, const char* extension,
                      const char* defaultName, const char* defaultExtension);
// The bytes written whole in the file's place through the atomic writer, or
// the old file left and a warning naming the file (what names the writer).
int PlacementFileWrite(const char* path, const void* bytes, int count, const char* what);

// The name cut to the stored 19 characters, zero-padded.
inline void PlacementNameStore(char out[PLACEMENT_NAME_SIZE], const char* name) {
    std::memset(out, 0, PLACEMENT_NAME_SIZE);
    if (name) std::memcpy(out, name, strnlen(name, PLACEMENT_NAME_SIZE - 1));
}
