#pragma once

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Networking/Legacy/NetworkViewID.h"

#include <cstddef>
#include <cstdint>

// The engine's own messages on top of the peer's: builders write the identifier byte and the layout
// after it; the parser takes a whole datagram and checks every length and count against what is there.
enum NetworkMessageID : uint8_t
{
    kIDTimestamp = 27,
    kIDViewStateUpdate = 127,
    kIDViewStateFull = 128,
    kIDPlayerSetup = 129,
    kIDBufferedRPCRemove = 130,
    kIDPlayerSetupRequest = 131,
    kIDProxyClientHello = 132,
    kIDProxyClientState = 133,
    kIDProxyForward = 134,
    kIDProxyForwarded = 135,
    kIDProxyServerHello = 136,
    kIDTesterRequest = 253,
};

enum
{
    kNetworkProtocolVersion = 1
};

void WritePlayerSetup(RakNet::BitStream& stream, int32_t serverPlayer, int32_t clientPlayer,
                      int32_t batchSize, const int32_t* batches, uint32_t batchCount);
// player -1 is any player, the unassigned view ID any view.
void WriteBufferedRPCRemove(RakNet::BitStream& stream, int32_t player, const NetworkViewID& viewID,
                            uint32_t groupMask);
void WritePlayerSetupRequest(RakNet::BitStream& stream);
void WriteProxyClientHello(RakNet::BitStream& stream, uint32_t serverAddress, uint16_t serverPort,
                           const core::string& password, bool natPunchThrough);
void WriteProxyServerHello(RakNet::BitStream& stream);
// The whole message to forward follows the receiver's address.
void WriteProxyForward(RakNet::BitStream& stream, uint32_t receiverAddress, uint16_t receiverPort,
                       const uint8_t* message, size_t size);
void WriteTesterRequest(RakNet::BitStream& stream, uint32_t localPort);
// Everything of a state message before the observed component's state.
void WriteStateMessageHeader(RakNet::BitStream& stream, bool viaProxy, uint64_t sendTimeMilliseconds,
                             bool full, const NetworkViewID& viewID);

struct ParsedNetworkMessage
{
    uint8_t id = 0;
    // Seconds of the sender's time stamp, -1 without one.
    double time = -1.0;
    bool viaProxy = false;
    int32_t playerIndex = 0;
    int32_t otherPlayerIndex = 0;
    int32_t batchSize = 0;
    uint32_t value = 0;
    NetworkViewID viewID;
    dynamic_array<int32_t> batches{kMemNetwork};
    uint32_t address = 0;
    uint16_t port = 0;
    bool hasPassword = false;
    core::string password{kMemNetwork};
    bool natPunchThrough = false;
    // Forwarded messages: where the wrapped message starts and its identifier; state messages: where
    // the observed state starts, in bits.
    size_t payloadOffset = 0;
    uint8_t innerID = 0;
};

// False for a datagram that is empty, truncated, or carries a count or length beyond its bytes.
bool ParseNetworkMessage(const uint8_t* data, size_t size, ParsedNetworkMessage& message);
