#pragma once
// Test hooks of the headless pads: connect, disconnect and set states per
// user index. A connected pad also answers the plug-and-play question for
// its product id.
#include "platform/xinput/xinput.h"

void XiHeadlessReset();
// caps null: a standard pad (all buttons, both motors 65535).
void XiHeadlessConnect(uint32_t userIndex, uint32_t productId, const XINPUT_CAPABILITIES* caps);
void XiHeadlessDisconnect(uint32_t userIndex);
void XiHeadlessSetState(uint32_t userIndex, const XINPUT_GAMEPAD* pad);
// The plug-and-play query fails (answers no) while this is set.
void XiHeadlessFailQuery(int fail);
// How many plug-and-play queries ran since the reset.
int XiHeadlessQueryCount();
