#pragma once

// Stands in for RakNet's NAT punch-through client. The facilitator pairs the two systems by GUID and
// tells each where the other is; the client turns that into the success message, so the application sees
// it as coming from the system it can now reach.
//
// Wire layout (identifier byte first):
//   70 request, client to facilitator: big-endian u64 target GUID.
//   72 connect-at, facilitator to both: u64 GUID of the other system; its system address; u8 1 for the
//      system that asked.
//   69 target not connected, 71 connection to target lost: u64 target GUID.
//   73 failed: one bit, set for the system that asked; u64 target GUID.
//   74 succeeded: u8 non-zero for the system that asked.

#include "Platform/RakNet/RakPeer.h"

#include <cstdint>

namespace RakNet
{
enum NatPunchthroughMessageID : uint8_t
{
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_PUNCHTHROUGH_REQUEST = 70,
    ID_NAT_TARGET_CONNECTION_LOST = 71,
    ID_NAT_CONNECT_AT = 72,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
};

class NatPunchthroughClient
{
public:
    void Attach(RakPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    RakPeer* GetPeer() const { return m_Peer; }

    static void WriteOpenNATRequest(BitStream& output, uint64_t targetGuid);
    bool OpenNAT(uint64_t targetGuid, const SystemAddress& facilitator);

    // A connect-at from the facilitator becomes, in place, the 74 the application handles; its sender is
    // the other system. Answers false for a connect-at cut short (left alone) and for other packets.
    static bool TranslatePacket(Packet& packet);

private:
    RakPeer* m_Peer = nullptr;
};
} // namespace RakNet
