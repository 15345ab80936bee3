/*
 * Writes the engine's messages field by field and parses received datagrams into a
 * ParsedNetworkMessage. Each builder appends to the caller's stream, and the parser reads the
 * fields back in the same order, so a layout change has to be made on both sides. State messages
 * are only partly handled: the header is written and parsed here, while the parser merely notes
 * where the state begins.
 */
#include "Runtime/Networking/Legacy/NetworkMessages.h"

#include "Runtime/Networking/Legacy/NetworkViewIDPacking.h"

void WritePlayerSetup(RakNet::BitStream& stream, int32_t serverPlayer, int32_t clientPlayer,
                      int32_t batchSize, const int32_t* batches, uint32_t batchCount)
{
    // The parser returns the version in value, serverPlayer in playerIndex and clientPlayer in
    // otherPlayerIndex.
    stream.Write(uint8_t(kIDPlayerSetup));
    stream.Write(uint32_t(kNetworkProtocolVersion));
    stream.Write(serverPlayer);
    stream.Write(clientPlayer);
    stream.Write(batchSize);
    // The count precedes the entries so that the parser can check it against the remaining bits
    // before it allocates.
    stream.Write(batchCount);
    for (uint32_t i = 0; i < batchCount; ++i)
        stream.Write(batches[i]);
}

void WriteBufferedRPCRemove(RakNet::BitStream& stream, int32_t player, const NetworkViewID& viewID,
                            uint32_t groupMask)
{
    stream.Write(uint8_t(kIDBufferedRPCRemove));
    stream.Write(player);
    WritePackedViewID(stream, viewID);
    stream.Write(groupMask);
}

void WritePlayerSetupRequest(RakNet::BitStream& stream)
{
    stream.Write(uint8_t(kIDPlayerSetupRequest));
    stream.Write(uint32_t(kNetworkProtocolVersion));
}

void WriteProxyClientHello(RakNet::BitStream& stream, uint32_t serverAddress, uint16_t serverPort,
                           const core::string& password, bool natPunchThrough)
{
    stream.Write(uint8_t(kIDProxyClientHello));
    stream.Write(uint32_t(1));
    stream.WriteSystemAddress(serverAddress, serverPort);
    // The flag tells the parser whether a length and password bytes follow; an empty password
    // writes neither.
    stream.Write(!password.empty());
    if (!password.empty())
    {
        stream.Write(uint64_t(password.size()));
        stream.WriteBytes(password.c_str(), password.size());
    }
    stream.Write(natPunchThrough);
    stream.Write(uint32_t(1));
}

void WriteProxyServerHello(RakNet::BitStream& stream)
{
    stream.Write(uint8_t(kIDProxyServerHello));
    stream.Write(uint32_t(1));
}

void WriteProxyForward(RakNet::BitStream& stream, uint32_t receiverAddress, uint16_t receiverPort,
                       const uint8_t* message, size_t size)
{
    // One identifier byte, four address bytes and two port bytes put the wrapped message at byte
    // 7. The parser has that offset fixed, so no field can be added here alone.
    stream.Write(uint8_t(kIDProxyForward));
    stream.WriteSystemAddress(receiverAddress, receiverPort);
    stream.WriteBytes(message, size);
}

void WriteTesterRequest(RakNet::BitStream& stream, uint32_t localPort)
{
    stream.Write(uint8_t(kIDTesterRequest));
    stream.Write(localPort);
}

void WriteStateMessageHeader(RakNet::BitStream& stream, bool viaProxy, uint64_t sendTimeMilliseconds,
                             bool full, const NetworkViewID& viewID)
{
    // The proxy byte must come first and the time stamp second, as the parser strips them in that
    // order before it reads the real identifier.
    if (viaProxy)
        stream.Write(uint8_t(kIDProxyClientState));
    stream.Write(uint8_t(kIDTimestamp));
    stream.Write(sendTimeMilliseconds);
    stream.Write(uint8_t(full ? kIDViewStateFull : kIDViewStateUpdate));
    WritePackedViewID(stream, viewID);
}

// Resets message, strips the optional proxy and time stamp prefixes, then reads the fields that
// belong to the identifier. On false, message may be partly filled and shouldn't be used.
bool ParseNetworkMessage(const uint8_t* data, size_t size, ParsedNetworkMessage& message)
{
    message = ParsedNetworkMessage();
    RakNet::BitStream stream(data, size);
    uint8_t id;
    if (!stream.Read(id))
        return false;
    if (id == kIDProxyClientState)
    {
        message.viaProxy = true;
        if (!stream.Read(id))
            return false;
    }
    if (id == kIDTimestamp)
    {
        uint64_t milliseconds;
        if (!stream.Read(milliseconds) || !stream.Read(id))
            return false;
        message.time = double(milliseconds) / 1000.0;
    }
    // Set after the prefixes are gone, so callers see the actual message type and not
    // kIDTimestamp.
    message.id = id;
    switch (id)
    {
    case kIDViewStateUpdate:
    case kIDViewStateFull:
        if (!ReadPackedViewID(stream, message.viewID))
            return false;
        // The observed state isn't parsed here; the caller continues reading at this bit.
        message.payloadOffset = stream.GetReadOffset();
        return true;
    case kIDPlayerSetup:
    {
        uint32_t count;
        if (!stream.Read(message.value) || !stream.Read(message.playerIndex) ||
            !stream.Read(message.otherPlayerIndex) || !stream.Read(message.batchSize) || !stream.Read(count))
            return false;
        // The count is the sender's: nothing beyond the bits really there is reserved.
        if (count > stream.GetNumberOfUnreadBits() / 32)
            return false;
        // The entries may start uninitialised since the loop fills each one. The count was checked
        // before, so those reads can't run out: with 96 bits left, at most 3 entries are accepted.
        message.batches.resize_uninitialized(count);
        for (uint32_t i = 0; i < count; ++i)
            stream.Read(message.batches[i]);
        return true;
    }
    case kIDBufferedRPCRemove:
        return stream.Read(message.playerIndex) && ReadPackedViewID(stream, message.viewID) &&
               stream.Read(message.value);
    case kIDPlayerSetupRequest:
    case kIDProxyServerHello:
        if (!stream.Read(message.value))
            return false;
        // The proxy's answer carries its relay port after its version.
        if (id == kIDProxyServerHello && stream.GetNumberOfUnreadBits() >= 16)
            stream.Read(message.port);
        // An answer without the 16 extra bits is still valid, and port then stays 0.
        return true;
    case kIDTesterRequest:
        return stream.Read(message.value);
    case kIDProxyClientHello:
    {
        if (!stream.Read(message.value) || !stream.ReadSystemAddress(message.address, message.port) ||
            !stream.Read(message.hasPassword))
            return false;
        if (message.hasPassword)
        {
            uint64_t length;
            // Compared as 64 bits before the cast to size_t, so a huge length can't be cut down to
            // a small one. With 40 bits unread, the limit is 5 bytes.
            if (!stream.Read(length) || length > stream.GetNumberOfUnreadBits() / 8)
                return false;
            message.password.resize(size_t(length));
            stream.ReadBytes(&message.password[0], size_t(length));
        }
        // Must be present for the message to count as complete, but its value is dropped.
        uint32_t trailer;
        return stream.Read(message.natPunchThrough) && stream.Read(trailer);
    }
    case kIDProxyForward:
    case kIDProxyForwarded:
    {
        // A size of at least 8 guarantees that byte 7, the wrapped message's identifier, exists.
        if (!stream.ReadSystemAddress(message.address, message.port) || size < 8)
            return false;
        // In bytes, unlike the bit offset of state messages.
        message.payloadOffset = 7;
        message.innerID = data[7];
        if (message.innerID == kIDTimestamp)
        {
            // A wrapped time stamp has its identifier at byte 7 and its value in bytes 8 to 15, so
            // the real identifier is byte 16 and 17 bytes are needed.
            if (size < 17)
                return false;
            message.innerID = data[16];
        }
        return true;
    }
    default:
        // Identifiers without a case still succeed, with just the identifier and prefix fields
        // filled in.
        return true;
    }
}
