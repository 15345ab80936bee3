#pragma once

#include "Platform/RakNet/NatTypeDetectionClient.h"
#include "Platform/RakNet/RakPeer.h"

#include <cstdint>

enum ConnectionTesterStatus
{
    kConnectionTestError = -2,
    kConnectionTestUndetermined = -1,
    kConnectionTestPublicIPIsConnectable = 2,
    kConnectionTestPublicIPPortBlocked = 3,
    kConnectionTestLimitedNATPunchthroughPortRestricted = 5,
    kConnectionTestLimitedNATPunchthroughSymmetric = 6,
    kConnectionTestNATPunchthroughFullCone = 7,
    kConnectionTestNATPunchthroughAddressRestrictedCone = 8,
};

const uint16_t kDefaultConnectionTesterPort = 10737;
const uint8_t ID_TESTER_REQUEST = 253;
const uint8_t ID_TESTER_ANSWER = 254;

// One connectivity test against a connection tester: the NAT type (test 1), or whether the tester can
// connect back to the manager's port (any other test). Its peer lives until the tester is destroyed.
class ConnectionTester
{
public:
    enum
    {
        kNoTest = 0,
        kNATTypeTest = 1,
        kPublicAddressTest = 2
    };

    // localPort: the manager peer's port, which the public-address test asks the tester to reach.
    ConnectionTester(const RakNet::SystemAddress& tester, int test, uint16_t localPort);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Starts the peer and connects to the tester; false (status -2) when neither starts.
    bool Begin();
    // Handles the tester's packets and answers the status; the manager copies it every frame.
    int Update();
    // The tester reached the manager's own peer: the address is reachable.
    void ConnectedBack();

    int GetStatus() const { return m_Status; }
    int GetTest() const { return m_Test; }
    const RakNet::SystemAddress& GetAddress() const { return m_Address; }
    RakNet::RakPeer& GetPeer() { return *m_Peer; }

    // Seconds of the wall clock; tests drive it. Null restores the system clock.
    typedef double (*Clock)();
    static void SetClockForTests(Clock clock);

private:
    void StartTest();
    void Finish(int status);

    int m_Status = kConnectionTestUndetermined;
    int m_Test = kNoTest;
    RakNet::RakPeer* m_Peer = nullptr;
    RakNet::NatTypeDetectionClient* m_Detection = nullptr;
    RakNet::SystemAddress m_Address;
    double m_StartTime = 0.0;
    uint16_t m_LocalPort = 0;
};
