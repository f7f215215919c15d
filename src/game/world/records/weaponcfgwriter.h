#pragma once
// The writer beside the IMPACT, Explosion and Projectile block readers: each
// block written with every field its record holds, so that a text read back
// fills the record as it was. The tests, the fuzz seeds and the sample data
// build their blocks with it.
#include <string>

#include "game/shell/configwriter.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/projectiledefs.h"

void ImpactBlockWrite(ConfigTextWriter* w, u32 type, const ImpactDef& def);
void ExplosionBlockWrite(ConfigTextWriter* w, u32 type, const ExplosionDef& def);
// The model name goes out as Model; the spin as it is stored when the block
// carries ProcessPhysics (degrees), else as whole degrees of its angle units.
void ProjectileBlockWrite(ConfigTextWriter* w, u32 type, const ProjectileDef& def);
