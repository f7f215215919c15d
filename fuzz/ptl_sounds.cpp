// The sound table the particle fuzz target names sounds from: three entries,
// in place of the sound layer that reads them from its configuration.
#include "pc/audio.h"

namespace {
const char* const kNames[] = {"SFX_FIRE", "SFX_SMOKE_LOOP_LONG_NAME", "SFX_SPLASH"};
}

const char* AudioGetSoundName(s32 index) { return index >= 0 && index < 3 ? kNames[index] : nullptr; }
s32 AudioGetSoundCount() { return 3; }
