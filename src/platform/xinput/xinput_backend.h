#pragma once
// What an XInput backend provides; indexes are checked by xinput.cpp.
#include "platform/xinput/xinput.h"

struct XiBackendOps {
    uint32_t (*getState)(uint32_t userIndex, XINPUT_STATE* state);
    uint32_t (*getCapabilities)(uint32_t userIndex, XINPUT_CAPABILITIES* caps);
    int (*isProduct)(uint32_t productId);
};

extern const XiBackendOps XiHeadlessOps;
extern const XiBackendOps XiSdlOps;

// The capabilities of a complete pad: every button, full triggers and sticks.
void XiStandardCaps(XINPUT_CAPABILITIES* caps, uint16_t leftMotor, uint16_t rightMotor);
