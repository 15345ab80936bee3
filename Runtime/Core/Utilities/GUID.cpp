#include "Runtime/Core/Utilities/GUID.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

core::string GUIDToString(const GUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[32];
    for (int word = 0; word < 4; ++word)
        for (int nibble = 0; nibble < 8; ++nibble)
            text[word * 8 + nibble] = kDigits[(guid.data[word] >> (nibble * 4)) & 0xF];
    return core::string(text, sizeof(text), kMemString);
}

GUID GenerateGUID()
{
    GUID guid = {};
    unsigned char* bytes = reinterpret_cast<unsigned char*>(guid.data);
    size_t filled = 0;
    while (filled < sizeof(guid.data))
    {
        const ssize_t got = getrandom(bytes + filled, sizeof(guid.data) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            LogMessage("Failed to generate a GUID: no system random source", errno, "", 0, kLogModeError, 0);
            return GUID{};
        }
        filled += static_cast<size_t>(got);
    }
    return guid;
}

uint32_t HashGUID(const GUID& guid)
{
    return guid.data[0] ^ guid.data[1] ^ guid.data[2] ^ guid.data[3];
}

core::string HashBytesToString(const void* bytes16)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(bytes16);
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02hhx", bytes[i]);
    return core::string(text, size_t(32), kMemString);
}

uint32_t HashBytesXorWords(const void* bytes16)
{
    uint32_t words[4];
    std::memcpy(words, bytes16, sizeof(words));
    return words[0] ^ words[1] ^ words[2] ^ words[3];
}
