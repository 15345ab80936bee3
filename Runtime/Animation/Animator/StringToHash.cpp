#include "Runtime/Animation/Animator/StringToHash.h"

#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>

int32_t StringToHash(const char* name)
{
    return name != nullptr ? static_cast<int32_t>(ComputeCRC32(name, std::strlen(name))) : 0;
}
