/*
 * Runs one connectivity test over a RakPeer of its own and keeps the outcome as a status number.
 * Begin starts the peer and connects; after that Update has to be polled, because it receives the
 * packets, launches the actual test once the connection stands and turns the reply into a status.
 * Replies that settle the test go through Finish, which stores the status, clears m_Test and shuts
 * the peer down.
 */
#include "Runtime/Networking/Legacy/ConnectionTester.h"

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <arpa/inet.h>
#include <chrono>

namespace
{
double TesterSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
ConnectionTester::Clock s_TesterClock = &TesterSeconds;

// RakNet's NAT types 0-4 as test results.
int TesterStatusOfNATType(uint8_t type)
{
    // The index is RakNet's type number: 0 gives status 2, 3 gives 5 and 4 gives 6. The number
    // arrives in a packet, so 5 and above are stopped before the lookup and become -2.
    static const int kStatus[] = {kConnectionTestPublicIPIsConnectable, kConnectionTestNATPunchthroughFullCone,
                                  kConnectionTestNATPunchthroughAddressRestrictedCone,
                                  kConnectionTestLimitedNATPunchthroughPortRestricted,
                                  kConnectionTestLimitedNATPunchthroughSymmetric};
    return type < 5 ? kStatus[type] : kConnectionTestError;
}
} // namespace

void ConnectionTester::SetClockForTests(Clock clock)
{
    s_TesterClock = clock != nullptr ? clock : &TesterSeconds;
}

// The detection client is a plugin of the peer, so the peer has to exist first. Nothing is sent
// yet: the peer is started in Begin.
ConnectionTester::ConnectionTester(const RakNet::SystemAddress& tester, int test, uint16_t localPort)
    : m_Test(test), m_Address(tester), m_LocalPort(localPort)
{
    m_Peer = PLIMO_NEW(RakNet::RakPeer, kMemNetwork);
    m_Detection = PLIMO_NEW(RakNet::NatTypeDetectionClient, kMemNetwork);
    m_Detection->Attach(m_Peer);
    m_StartTime = s_TesterClock();
}

// The detection client leaves the peer while both still exist; deleting either one first would
// leave the other with a dangling pointer.
ConnectionTester::~ConnectionTester()
{
    m_Detection->Detach();
    PLIMO_DELETE(m_Detection, kMemNetwork);
    m_Peer->Shutdown();
    PLIMO_DELETE(m_Peer, kMemNetwork);
}

bool ConnectionTester::Begin()
{
    char host[32];
    m_Address.ToString(host, sizeof(host), false);
    // A tester on this machine is reached from the loopback address only.
    const bool loopback = (ntohl(m_Address.binaryAddress) >> 24) == 127;
    // A peer that is already active skips Startup, so a repeated Begin reuses it. If Startup
    // fails, Connect is not tried, and both failures end in Finish with -2.
    if ((!m_Peer->IsActive() && !m_Peer->Startup(1, 0, loopback ? "127.0.0.1" : nullptr)) ||
        !m_Peer->Connect(host, m_Address.port, "", 0))
    {
        Finish(kConnectionTestError);
        return false;
    }
    // Restarts the time limit, so that it counts from the connection attempt and not from
    // construction.
    m_StartTime = s_TesterClock();
    m_Status = kConnectionTestUndetermined;
    return true;
}

// The shutdown is what ends the receive loop in Update, and kNoTest makes later Updates repeat the
// stored status. The peer object itself must stay, because Update still hands its current packet
// back to it.
void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_Test = kNoTest;
    m_Peer->Shutdown();
}

void ConnectionTester::ConnectedBack()
{
    Finish(kConnectionTestPublicIPIsConnectable);
}

// Needs an established connection to the tester. The NAT test is left to the detection client,
// whose outcome comes back to Update as a packet; the other test sends the request id followed by
// the port widened to 32 bits.
void ConnectionTester::StartTest()
{
    if (m_Test == kNATTypeTest)
    {
        LogReport(kLogModeLog, 0, "Starting NAT connection test.");
        m_Detection->DetectNATType(m_Address);
        return;
    }
    RakNet::BitStream request;
    request.Write(ID_TESTER_REQUEST);
    request.Write(uint32_t(m_LocalPort));
    m_Peer->Send(request, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, m_Address, false);
    LogReport(kLogModeLog, 0, "Connection Tester requesting test on external IP and port %d", int(m_LocalPort));
}

int ConnectionTester::Update()
{
    if (m_Test != kNoTest && s_TesterClock() - m_StartTime > 60.0)
    {
        LogReport(kLogModeLog, 0, "Timeout during connection test");
        m_Test = kNoTest;
        return kConnectionTestError;
    }
    if (!m_Peer->IsActive() || m_Test == kNoTest)
        return m_Status;
    char sender[32];
    m_Address.ToString(sender, sizeof(sender));
    while (m_Peer->IsActive())
    {
        RakNet::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        // An empty packet has no id byte to read; -1 matches no case and ends in the default
        // branch.
        const int id = packet->length > 0 ? packet->data[0] : -1;
        switch (id)
        {
        case RakNet::ID_CONNECTION_ATTEMPT_FAILED:
            LogReport(kLogModeLog, 0, "Failed to connect to connection tester at %s", sender);
            Finish(kConnectionTestError);
            break;
        case RakNet::ID_ALREADY_CONNECTED:
            LogReport(kLogModeLog, 0, "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            break;
        case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
            StartTest();
            break;
        case RakNet::ID_NO_FREE_INCOMING_CONNECTIONS:
            LogReport(kLogModeError, 0, "The connection tester is not accepting new connections, test finished.");
            Finish(kConnectionTestError);
            break;
        case RakNet::ID_DISCONNECTION_NOTIFICATION:
            LogReport(kLogModeLog, 0, "Disconnected from connection tester.");
            Finish(kConnectionTestError);
            break;
        case RakNet::ID_CONNECTION_LOST:
            LogReport(kLogModeError, 0, "Lost connection to connection tester.");
            Finish(kConnectionTestError);
            break;
        case RakNet::ID_CONNECTION_BANNED:
            LogReport(kLogModeLog, 0, "The connection tester has banned this connection.");
            Finish(kConnectionTestError);
            break;
        case RakNet::ID_NAT_TYPE_DETECTION_RESULT:
        {
            // A result without its type byte is no result.
            if (packet->length < 2)
            {
                LogReport(kLogModeLog, 0, "Received invalid message type %d from connection tester at %s", id,
                          sender);
                break;
            }
            // A type byte of 1, for example, finishes the test with status 7, full cone.
            const int status = TesterStatusOfNATType(packet->data[1]);
            if (status == kConnectionTestError)
                LogReport(kLogModeError, 0, "Connection Tester returned invalid NAT type.");
            Finish(status);
            break;
        }
        // An answer over this connection means the port was not reached; the good outcome arrives
        // through ConnectedBack instead.
        case ID_TESTER_ANSWER:
            Finish(kConnectionTestPublicIPPortBlocked);
            break;
        default:
            LogReport(kLogModeLog, 0, "Received invalid message type %d from connection tester at %s", id, sender);
            break;
        }
        // The breaks above leave the switch, not the loop, so the packet is returned here even
        // after Finish has shut the peer down.
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}
