/*
 * Asks a tester for this system's NAT type with a one-byte message sent through the attached peer.
 */
#include "Platform/RakNet/NatTypeDetectionClient.h"

namespace RakNet
{
bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    if (m_Peer == nullptr)
        return false;
    const uint8_t request = ID_NAT_TYPE_DETECTION_REQUEST;
    return m_Peer->Send(&request, 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, tester, false);
}
} // namespace RakNet
