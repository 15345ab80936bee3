#pragma once

#include <cstddef>
#include <cstdint>

// CityHash64 version 1.1, unseeded: the hash of fixed-size binary keys of hash tables. Matches the
// published reference bit for bit; CityHash64 of no bytes is 0x9ae16a3b2f90404f.
uint64_t CityHash64(const void* data, size_t length);
