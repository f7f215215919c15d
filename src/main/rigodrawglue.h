#pragma once
// The physics kit's debug drawing reaches the renderer through a sink; the
// glue installs the one that draws with the renderer's immediate primitives,
// its current camera and its default font.
void RigoDrawGlueInstall();
