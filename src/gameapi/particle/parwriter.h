#pragma once
// The particle file writer, beside the reader (parfile.h).
#include "vx2api/vxcore/vxtypes.h"

struct VxParticleType;
struct VxParticlePlacement;

// Writes the types of one list kind and, for the level kind, every placement
// that is not free. 1 on success, 0 when the file cannot be written.
int ParFileWrite(const char* path, u8 kind);
// The same file as an image in memory; the bytes it took in *size. 0 when it
// does not fit the capacity.
int ParFileWriteImage(u8 kind, u8* buffer, u32 capacity, u32* size);
// One record of each, in the version-37 layout, to the open stream.
void ParFileWriteType(const VxParticleType* type);
void ParFileWritePlacement(const VxParticlePlacement* placement);
