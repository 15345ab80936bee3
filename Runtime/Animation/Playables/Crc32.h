#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, initial value all ones, final inversion) that
// names parameters, states and outputs by their text.
uint32_t ComputeCrc32(const void* data, size_t size);
