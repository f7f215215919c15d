#pragma once
// The tyre marks' draw in the vehicle manager's draw pass: every strip with
// segments as white triangles on the "tyretracks" ground decal, the fade
// bytes as alpha (base/tyremarks.h builds the triangles).
#include "game/vehicles/base/tyremarks.h"

void TyreMarkStripsDraw(const TyreMarkStrips& strips);
