#pragma once
// UWM_RADIO_STATE_CHANGED: posted by the radio state monitor's worker to the main dialog each time the
// stack comes up or goes down. wParam: non-zero when the radio is on; lParam: 0, not read.
#include "platform/window.h"

// Every source file that includes this holds a copy of its own, registered during static construction.
// The platform gives the same number for every registration of one name, so all copies agree.
static const UINT UWM_RADIO_STATE_CHANGED = RegisterWindowMessageW(u"UWM_RADIO_STATE_CHANGED");
