#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Data kept outside the serialized file, in a resource file read later.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;
};
