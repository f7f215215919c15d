// Program entry. For now the engine core comes up and goes down again: the
// platform layer and the game are not built yet.
#include <cstdio>

#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxtime.h"

int main(int argc, char** argv) {
    VxTimeInit();
    VxSysStateInit();
    VxSetCommandLine(&argc, &argv);
    VxBGStart();
    std::printf("Brindlemark: engine core started; the game itself is not built yet.\n");
    return 0;
}
