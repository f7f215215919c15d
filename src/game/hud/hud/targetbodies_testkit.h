#pragma once
// Target bodies for tests that also see the HUD's headers (which cannot sit
// beside the physics kit's): physics objects at world points with ids, on a
// kit heap of the test's own (targetbodies_test.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct PhysObj;

void TargetBodiesBegin();
void TargetBodiesEnd();
// A body at the point carrying the id, alive until TargetBodiesEnd.
PhysObj* TargetBody(const VuVec& at, u32 id);
