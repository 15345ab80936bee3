/*
 * Builds twelve sample messages as bit streams and packs all of them into each of twenty files,
 * which differ only in their flag byte and sender number. A file is the flag byte followed by 24
 * records, each a target byte, a length byte and that many message bytes. The message list is
 * filled once; the nested loops then append every message twice per file through Record. The
 * memory manager and the runtime initializers run before the first stream or peer is made.
 */
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/Legacy/NetworkMessages.h"
#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

#include <arpa/inet.h>
#include <cstdio>
#include <string>
#include <vector>

// Writes the dispatcher fuzzer's seeds into the folder given as the one argument: each set-up with one
// record of every kind of message, from each kind of sender.
namespace
{
void Record(std::vector<uint8_t>& input, uint8_t target, const RakNet::BitStream& message)
{
    input.push_back(target);
    // The length has a single byte, so a longer message is cut to its first 255 bytes. The insert
    // reads this same byte back, which keeps the stated length and the copied bytes equal.
    input.push_back(uint8_t(message.GetNumberOfBytesUsed() < 255 ? message.GetNumberOfBytesUsed() : 255));
    input.insert(input.end(), message.GetData(), message.GetData() + input.back());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    // The size has to cover the indices filled below, 0 to 11.
    std::vector<RakNet::BitStream> messages(12);
    RakNet::RakPeer peer;
    RakNet::BitStream arguments;
    WritePackedViewID(arguments, NetworkViewID{0, 1, 1});
    arguments.WriteField(uint32_t(3), 3);
    arguments.Write(true);
    arguments.Write(uint32_t(0));
    peer.WriteRPC(messages[0], "Hello", &arguments, true);
    RakNet::BitStream batch;
    peer.WriteRPC(messages[1], "__RPCRequestViewIDBatch", &batch, false);
    WriteStateMessageHeader(messages[2], false, 1234, true, NetworkViewID{0, 1, 1});
    messages[2].Write(uint32_t(0));
    WriteBufferedRPCRemove(messages[3], -1, NetworkViewID(), ~0u);
    messages[4].Write(uint8_t(kIDProxyForwarded));
    messages[4].WriteSystemAddress(loopback, 40001);
    messages[4].Write(uint8_t(RakNet::ID_DISCONNECTION_NOTIFICATION));
    messages[5].Write(uint8_t(kIDProxyServerHello));
    messages[5].Write(uint32_t(1));
    messages[5].Write(uint16_t(9001));
    messages[6].Write(uint8_t(RakNet::ID_NAT_CONNECT_AT));
    messages[6].Write(uint64_t(5));
    messages[6].WriteSystemAddress(loopback, 9);
    messages[6].Write(uint8_t(1));
    messages[7].Write(uint8_t(RakNet::ID_NAT_TARGET_NOT_CONNECTED));
    messages[7].Write(uint64_t(5));
    messages[8].Write(uint8_t(RakNet::ID_NAT_PUNCHTHROUGH_FAILED));
    messages[8].Write(true);
    messages[8].Write(uint64_t(5));
    messages[9].Write(uint8_t(RakNet::ID_DISCONNECTION_NOTIFICATION));
    messages[10].Write(uint8_t(RakNet::ID_PONG));
    messages[10].Write(uint64_t(1));
    WritePlayerSetupRequest(messages[11]);
    int written = 0;
    for (uint8_t flags : {0, 1, 2, 4, 7})
        for (uint8_t sender = 0; sender < 4; ++sender)
        {
            std::vector<uint8_t> input = {flags};
            for (const RakNet::BitStream& message : messages)
            {
                // The sender sits above the low bit, so sender 3 gives the targets 6 and 7.
                Record(input, uint8_t(sender << 1), message);
                Record(input, uint8_t(sender << 1 | 1), message);
            }
            // The number runs on across both loops: flags 2, the third value, with sender 1 is 2 *
            // 4 + 1, so seed9.
            const std::string path = std::string(argv[1]) + "/seed" + std::to_string(written++);
            FILE* file = std::fopen(path.c_str(), "wb");
            // fopen creates no folders, so the target folder must exist. Files written before a
            // failure stay.
            if (file == nullptr)
                return 1;
            std::fwrite(input.data(), 1, input.size(), file);
            std::fclose(file);
        }
    return 0;
}
