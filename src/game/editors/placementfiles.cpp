// The placement editors' files: their names from the data paths and their
// writes through the atomic writer (see placementobjects.h).
#include <cstdio>

#include "game/editors/placementobjects.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

// Builds a placement file's path from its parts and puts new contents in a file's place. In the
// path a null or empty part takes its default, so a null folder with name "a" and extension "b"
// gives ".\a.b". A write goes through an atomic handle and counts only once VxFileCommit succeeds.
int PlacementFilePath(char* out, int size, const char* folder, const char* name, const char* extension,
                      const char* defaultName, const char* defaultExtension) {
    if (!out || size < 1) return 0;
    auto part = [](const char* given, const char* fallback) { return given && *given ? given : fallback; };
    const int n = std::snprintf(out, (size_t)size, "%s\\%s.%s", part(folder, "."), part(name, defaultName),
                                part(extension, defaultExtension));
    // snprintf returns the length it wanted, without the terminator, so n equal to size already
    // means a cut path.
    return n >= 0 && n < size ? 1 : 0;
}

int PlacementFileWrite(const char* path, const void* bytes, int count, const char* what) {
    if (!path) return 0;
    VxFileHandle h = VxFileBeginAtomic(path);
    if (!h) {
        VX_WARNING("%s: %s cannot be written", what, path);
        return 0;
    }
    if (VxFileWrite(h, bytes, count) != count) {
        // Closing without a commit is what leaves the old file in place.
        VxFileClose(h);
        VX_WARNING("%s: %s could not be written whole; the old file stays", what, path);
        return 0;
    }
    if (!VxFileCommit(h)) {
        VX_WARNING("%s: %s could not be put in place; the old file stays", what, path);
        return 0;
    }
    return 1;
}
