// PROVISIONAL: stand-ins for the window state and the user folder until the
// PC layer's window and folders exist on this branch. The active flag is
// always 1; the user folder is $BRINDLEMARK_USER_DIR or none.
#include "pc/vxinput_pc.h"

#include <cstdio>
#include <cstdlib>

#include "platform/os/osfile.h"

int VxInputAppActive() { return 1; }

int VxInputUserFolder(char* out, int size) {
    const char* dir = std::getenv("BRINDLEMARK_USER_DIR");
    if (!out || size <= 0 || !dir || !dir[0]) return 0;
    if (std::snprintf(out, (size_t)size, "%s/", dir) >= size) return 0;
    OsDirCreateChain(out);
    return 1;
}
