#include "Runtime/Core/Utilities/DataUtilities.h"

#include <cstring>

void BitArrayClear(uint32_t* words, size_t bits)
{
    std::memset(words, 0, BitArrayWordCount(bits) * sizeof(uint32_t));
}

void BitArrayCopy(const uint32_t* source, size_t bits, uint32_t* destination)
{
    std::memcpy(destination, source, BitArrayWordCount(bits) * sizeof(uint32_t));
}

void BitArrayRemove(const uint32_t* source, size_t bits, uint32_t* destination)
{
    const size_t count = BitArrayWordCount(bits);
    for (size_t i = 0; i < count; ++i)
        destination[i] &= ~source[i];
}
