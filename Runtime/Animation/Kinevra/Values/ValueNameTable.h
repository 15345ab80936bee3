#pragma once

#include <cstdint>

namespace kinevra
{
struct ValueName
{
    uint32_t id;
    const char* name;
};

constexpr int kValueNameCount = 103;
// Indices callers use by name.
enum ValueNameIndex : int
{
    kValueNameT = 0,
    kValueNameGravityWeight = 43,
    kValueNameDynamicCurve = 102,
};

struct ValueNameTable
{
    ValueName entries[kValueNameCount];
};

// The names the evaluation knows, each with its ID (the CRC-32 of the name); built on the first call,
// safe to call from several threads at once.
const ValueNameTable& GetValueNameTable();
// The index is not checked: callers pass constants.
uint32_t GetValueNameID(int index);
} // namespace kinevra
