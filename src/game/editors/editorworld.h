#pragma once
// The static collision world the editors cast rays against to place and
// snap objects: the level's terrain, handed over by the scene manager
// whenever the level's physics world changes (see editorworld.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Geom;
class StaticWorld;

// The world (null: none); the word is kept and not used.
void EditorSetCollisionWorld(StaticWorld* world, u32 word);
// Any geom (tests give a box).
void EditorSetCollisionGeom(Geom* world);
Geom* EditorCollisionWorld();
// The first hit of the segment from .. from + delta against the world;
// false without a world, a length or a hit.
bool EditorCastRay(const VuVec& from, const VuVec& delta, VuVec* hit);
