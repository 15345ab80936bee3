#pragma once

#include <cstdint>

// The permutation of 0..255 that improved gradient noise is defined with (the 2002 reference table);
// every noise user in the engine indexes this one copy.
extern const uint8_t kNoisePermutation[256];
