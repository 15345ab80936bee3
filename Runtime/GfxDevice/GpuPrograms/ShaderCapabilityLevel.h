#pragma once

#include <cstdint>

// The shader level 20, 25, 30, 35, 40, 45, 46 or 50 of a capability record's shader-feature bits, and
// its index 0 to 7; the analytics report the running device's level.
int GetShaderCapabilityLevelIndex(uint32_t features);
int GetShaderCapabilityLevel(uint32_t features);
