#include "Runtime/Animation/Animator/StringToHash.h"

#include "Runtime/Animation/Playables/Crc32.h"

#include <cstring>

int32_t StringToHash(const char* name)
{
    return name != nullptr ? static_cast<int32_t>(ComputeCrc32(name, std::strlen(name))) : 0;
}
