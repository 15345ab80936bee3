#pragma once

// Stands in for RakNet's NAT type detection client: it asks a tester to classify this system's address
// translation; the answer is 108 with the type in byte 1.
//
// Wire layout: 107 request, client to tester, nothing after the identifier; 108 result: u8 NAT type.

#include "Platform/RakNet/RakPeer.h"

#include <cstdint>

namespace RakNet
{
enum NatTypeDetectionMessageID : uint8_t
{
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
};

enum NATTypeDetectionResult : uint8_t
{
    NAT_TYPE_NONE = 0,
    NAT_TYPE_FULL_CONE = 1,
    NAT_TYPE_ADDRESS_RESTRICTED = 2,
    NAT_TYPE_PORT_RESTRICTED = 3,
    NAT_TYPE_SYMMETRIC = 4,
};

class NatTypeDetectionClient
{
public:
    void Attach(RakPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    RakPeer* GetPeer() const { return m_Peer; }

    bool DetectNATType(const SystemAddress& tester);

private:
    RakPeer* m_Peer = nullptr;
};
} // namespace RakNet
