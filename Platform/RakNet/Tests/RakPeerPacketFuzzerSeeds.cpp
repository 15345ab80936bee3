/*
 * Builds three framed calls in bit streams, then writes the used bytes of each stream to its own
 * file, seed0 to seed2.
 */
#include "Platform/RakNet/RakPeer.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <string>

// Writes the packet fuzzer's seeds, calls framed as the peer frames them, into the folder given as the
// one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    RakNet::BitStream seeds[3];
    const char* names[3] = {"__RPCNetworkInstantiate", "__RPCRequestViewIDBatch", "Fire"};
    for (int i = 0; i < 3; ++i)
    {
        // Only the last seed puts a time stamp ahead of the call, so the plain and the stamped
        // forms both occur.
        if (i == 2)
        {
            seeds[i].Write(uint8_t(RakNet::ID_TIMESTAMP));
            seeds[i].Write(uint64_t(123456));
        }
        seeds[i].Write(uint8_t(RakNet::ID_RPC));
        RakNet::StringCompressor::EncodeString(names[i], std::strlen(names[i]), seeds[i]);
        // The count of argument bits goes before the bits themselves: 0, 13 and 26. Neither 13 nor
        // 26 is a whole number of bytes.
        seeds[i].Write(uint32_t(i * 13));
        for (int bit = 0; bit < i * 13; ++bit)
            seeds[i].Write(bool(bit & 1));
    }
    for (int i = 0; i < 3; ++i)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        // The folder must exist already, since fopen creates the file but not its parent.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fwrite(seeds[i].GetData(), 1, seeds[i].GetNumberOfBytesUsed(), file);
        std::fclose(file);
    }
    return 0;
}
