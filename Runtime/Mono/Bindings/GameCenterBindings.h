#pragma once

// The game centre's internal calls; the delivery of its results, one per frame, is in
// Runtime/Mono/GameCenter/GameCenterDelivery.h.
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
