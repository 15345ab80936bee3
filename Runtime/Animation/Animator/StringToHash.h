#pragma once

#include <cstdint>

// The identifier of a parameter or state name: the CRC-32 of its UTF-8 bytes as a signed value; 0 for
// null.
int32_t StringToHash(const char* name);
