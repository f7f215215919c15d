#pragma once
// The PC tests' fixture moved to pc/pc_testkit.h (test-kit headers end in
// _testkit.h); this name stays while tests written against it are merged.
#include "pc/pc_testkit.h"
