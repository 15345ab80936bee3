/*
 * Builds eight messages in memory, then writes them as seed0 to seed7. The first six come straight
 * from the message builders; the last two are state messages with a packed payload behind the
 * header.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/DeltaStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"

#include <cstdio>
#include <string>

// Writes the datagram fuzzer's seeds, one of each engine message as the builders make it, into the
// folder given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RakNet::BitStream seeds[8];
    // The count passed with this array in the next call must match its length, 2.
    const int32_t batches[] = {1, 2};
    WritePlayerSetup(seeds[0], 0, 1, 50, batches, 2);
    WriteBufferedRPCRemove(seeds[1], 3, NetworkViewID{0, 17, 0}, 1);
    WritePlayerSetupRequest(seeds[2]);
    WriteProxyClientHello(seeds[3], 0x0100007F, 25000, core::string("pw"), true);
    WriteProxyServerHello(seeds[4]);
    WriteTesterRequest(seeds[5], 25000);
    for (int i = 6; i < 8; ++i)
    {
        // The two flags are opposite in seeds 6 and 7, so both kinds of state message are
        // produced.
        WriteStateMessageHeader(seeds[i], i == 7, 1234, i == 6, NetworkViewID{1, 5, 1});
        DeltaStatePacker packer(seeds[i], false);
        Vector3f position(1, 2, 3);
        Quaternionf rotation(0, 0, 0, 1);
        core::string name("seed");
        NetworkViewID view{0, 20000, 0};
        // Position, rotation, name, view: the fuzzer reads the payload in this same order, so a
        // change here needs one there.
        packer.Serialize(position, 0.0f);
        packer.Serialize(rotation, 0.0f);
        packer.Serialize(name);
        packer.Serialize(view);
    }
    for (int i = 0; i < 8; ++i)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        FILE* file = std::fopen(path.c_str(), "wb");
        // The folder must already exist, since fopen does not create it. Seeds written before a
        // failure stay on disk.
        if (file == nullptr)
            return 1;
        std::fwrite(seeds[i].GetData(), 1, seeds[i].GetNumberOfBytesUsed(), file);
        std::fclose(file);
    }
    return 0;
}
