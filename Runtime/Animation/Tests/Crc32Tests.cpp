/*
 * Checks ComputeCRC32 against a table of fixed checksums; strlen gives the length, so the
 * terminating zero is not hashed, and a failing case prints its text.
 */
#include "Runtime/Core/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc32, KnownValues)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {"Speed", 0xCEE7D1F2u},
        // Bytes above 0x7F (UTF-8 of an accented letter).
        {"\xC3\xA9", 0x0E048D3Eu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeCRC32(c.text, std::strlen(c.text)), c.crc) << c.text;
}
