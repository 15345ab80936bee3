/*
 * Sends the facilitator a request naming the target's GUID, and turns its connect-at packet into
 * the success message the application handles.
 */
#include "Platform/RakNet/NatPunchthroughClient.h"

namespace RakNet
{
void NatPunchthroughClient::WriteOpenNATRequest(BitStream& output, uint64_t targetGuid)
{
    output.Write(uint8_t(ID_NAT_PUNCHTHROUGH_REQUEST));
    output.Write(targetGuid);
}

bool NatPunchthroughClient::OpenNAT(uint64_t targetGuid, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    BitStream stream;
    WriteOpenNATRequest(stream, targetGuid);
    return m_Peer->Send(stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

bool NatPunchthroughClient::TranslatePacket(Packet& packet)
{
    if (packet.length == 0 || packet.data[0] != ID_NAT_CONNECT_AT)
        return false;
    BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    uint64_t guid = 0;
    SystemAddress other;
    uint8_t asked = 0;
    // The reads finish before the packet is touched, so a short one is left as it was. They also
    // prove that more than two bytes are present, which the writes to data[0] and data[1] need.
    if (!stream.Read(guid) || !stream.ReadSystemAddress(other.binaryAddress, other.port) || !stream.Read(asked))
        return false;
    packet.data[0] = ID_NAT_PUNCHTHROUGH_SUCCEEDED;
    packet.data[1] = asked;
    packet.length = 2;
    packet.systemAddress = other;
    packet.guid = guid;
    return true;
}
} // namespace RakNet
