#pragma once

#include <cstddef>
#include <cstdint>

// xxHash's 32-bit function (libxxhash) over a block of bytes.
uint32_t ComputeXXHash32(const void* bytes, size_t length, uint32_t seed);
