#pragma once

#include <cstddef>
#include <cstdint>

// The identifier of a parameter or state name: the CRC-32 of its UTF-8 bytes as a signed value; 0 for
// null.
int32_t StringToHash(const char* name);
// The same hash of a name held as UTF-16 code units (as scripts pass names), converted on the stack for
// names of usual length; text that does not convert hashes as the empty name.
int32_t StringToHashUTF16(const uint16_t* units, size_t count);
