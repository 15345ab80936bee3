/*
 * Runs real NetworkManager objects against a proxy, a connection tester and a facilitator inside
 * the same process, and also feeds them hand-made packets through DispatchPacket. The tests with
 * live services start the service first, then the managers, and step both from one thread with
 * PumpUntil until a state or log line appears. The dispatch tests plant the service addresses
 * straight into the manager and its m_Nat, dispatch one packet and compare log and state. Two
 * process-wide hooks, the NAT clock and the ping socket opener, are replaced for a test and set
 * back at its end.
 */
#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkManagerNat.h"
#include "Runtime/Networking/Legacy/NetworkPing.h"
#include "Runtime/Networking/Testing/LegacyTestServices.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Tools/MasterServer/MasterServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The manager with the outside services it reaches: the proxy relay and the connection tester on
// loopback, and the NAT messages it hands to its NAT part.

namespace
{
// Owns the managers it creates and destroys them with itself. Tests declare it after the service
// it talks to, so at the end of the scope the managers go first, while the service still exists.
struct ServiceManagers
{
    explicit ServiceManagers(int count, int debugLevel)
    {
        for (int i = 0; i < count; ++i)
        {
            NetworkManager* manager = static_cast<NetworkManager*>(
                Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
            manager->m_DebugLevel = debugLevel;
            managers.push_back(manager);
        }
    }
    ~ServiceManagers()
    {
        for (NetworkManager* manager : managers)
            Object::DestroyAndFree(manager);
    }
    // The index is not checked; it must be below the count given to the constructor.
    NetworkManager& operator[](size_t i) { return *managers[i]; }
    // Steps the managers and services until the condition holds; false at the deadline.
    bool PumpUntil(const std::vector<LegacyTestService*>& services, const std::function<bool()>& done)
    {
        // The steady clock keeps the limit at five seconds even if the system time is changed
        // meanwhile.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            // Services go before managers in each round, and the condition is tested after both,
            // so at least one full round runs even if it already holds. All of it happens on the
            // calling thread, which lets the condition read manager state directly.
            for (LegacyTestService* service : services)
                service->Poll();
            for (NetworkManager* manager : managers)
                manager->NetworkUpdate();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::vector<NetworkManager*> managers;
};

// The address is in network byte order but the port is in host order, as the log texts show: port
// 50005 is printed as 50005.
RakNet::SystemAddress ServiceLoopback(uint16_t port)
{
    return RakNet::SystemAddress{htonl(INADDR_LOOPBACK), port};
}

// The packet only points at the caller's bytes, so the vector must outlive the dispatch and must
// not be resized before it. Taking a non-const reference keeps a temporary from being passed.
// Tests with a const case table therefore copy the bytes into a local first.
RakNet::Packet ServicePacket(std::vector<uint8_t>& bytes, const RakNet::SystemAddress& from)
{
    RakNet::Packet packet;
    packet.systemAddress = from;
    packet.guid = 7;
    packet.data = bytes.data();
    packet.length = bytes.size();
    return packet;
}

// A UDP socket on 127.0.0.1 that never answers: pings to it wait out their receive time-out.
std::atomic<uint16_t> s_SilentPingPort{0};
// Stands in for the ping code's socket opener: whatever IPv4 address was asked for, the port is
// replaced by the silent socket's. Other families get -1, the same value socket() returns on
// failure.
int OpenUdpToSilentPeer(int family, sockaddr_storage& address, socklen_t& length)
{
    if (family != AF_INET)
        return -1;
    // Only the port is written; the family and the host address stay as they came in. The stored
    // port is in host order, hence htons.
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(s_SilentPingPort);
    length = sizeof(sockaddr_in);
    return socket(AF_INET, SOCK_DGRAM, 0);
}

// A clock in seconds that moves only when a test assigns it, so a five-second wait can be tested
// without waiting.
double s_ServiceNatNow = 0.0;
double ServiceNatClock()
{
    return s_ServiceNatNow;
}
} // namespace

// Follows one relayed client through its whole life: the server gets a relay port from the proxy,
// the client connects through the same proxy, and its disconnect travels back the same way. Each
// stage needs the one before it, so the waits are ASSERTs.
TEST(LegacyManagerServices, AClientBehindTheProxyIsSetUpThroughItAndItsLeavingReachesTheServer)
{
    LegacyServiceLimits limits;
    // Twice the five seconds that a single PumpUntil call may wait.
    limits.deadlineMs = 10000;
    LegacyProxyServer proxy(limits, false);
    // Port 0 lets the system pick a free port, so GetPort gives a usable number only after Start.
    ASSERT_TRUE(proxy.Start(0));
    ServiceManagers net(2, 2);
    NetworkManager& server = net[0];
    NetworkManager& client = net[1];
    LogCapture log;

    // The server must be told of the proxy before it is initialized, because the start is what
    // makes it connect there.
    server.UseProxy(true, "127.0.0.1", proxy.GetPort(), "");
    ASSERT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
    // The relay port comes with the proxy's answer, which needs several rounds; zero means it has
    // not arrived.
    ASSERT_TRUE(
        net.PumpUntil({&proxy}, [&] { return server.GetPlayerPort(kNetworkPlayerSelfAsServer) != 0; }));
    EXPECT_TRUE(log.Contains("Successfully initialized relay service from proxy server. Using port " +
                             std::to_string(proxy.GetPort()) + "."));
    EXPECT_EQ(server.GetPlayerAddress(kNetworkPlayerSelfAsServer), "127.0.0.1");

    client.UseProxy(true, "127.0.0.1", proxy.GetPort(), "");
    // The client names the server's own port, not the proxy's. The relay shows in the log line
    // checked below, which has the server's address followed by "relayed through proxy".
    ASSERT_EQ(client.Connect("127.0.0.1", server.GetLocalPort(), "", "127.0.0.1"), 0);
    ASSERT_TRUE(net.PumpUntil({&proxy}, [&] { return client.IsClient(); }));
    // Taken while the client is connected, since the text expected after the disconnect needs it
    // too.
    const RakNet::SystemAddress clientAddress = client.GetOwnAddress();
    ASSERT_EQ(server.GetPlayerCount(), 1);
    // The server lists a relayed player under the client's own address and marks it with a flag,
    // so the proxy's address does not appear as the player's.
    EXPECT_TRUE(server.GetPlayers()[0].relayed);
    EXPECT_EQ(server.GetPlayers()[0].address, clientAddress);
    EXPECT_TRUE(log.Contains(std::string("Registering new proxied client ") +
                             NetworkManager::AddressText(clientAddress).c_str()));
    EXPECT_TRUE(log.Contains(
        "Sending init req. to " +
        std::string(NetworkManager::AddressText(ServiceLoopback(server.GetLocalPort())).c_str()) +
        ", relayed through proxy"));
    EXPECT_TRUE(log.Contains("Set player ID to 1\n"));
    // From now on the client speaks to the server through the proxy.
    EXPECT_EQ(client.GetServerAddress(), ServiceLoopback(proxy.GetPort()));

    client.Disconnect(200);
    // The disconnect is a message passed on by the proxy, so the server loses the player only
    // after more rounds with the proxy polled.
    ASSERT_TRUE(net.PumpUntil({&proxy}, [&] { return server.GetPlayerCount() == 0; }));
    EXPECT_TRUE(log.Contains("A proxied client has disconnected from this server. Player ID 1, IP " +
                             std::string(NetworkManager::AddressText(clientAddress).c_str())));
}

// Runs one connection test per case against a local tester that answers with the given NAT type,
// then checks that the quit hook drops the tester object.
TEST(LegacyManagerServices, TheConnectionTesterIsOwnedAndSteppedByTheManager)
{
    const struct
    {
        int test;
        uint8_t natType;
        int status;
    } cases[] = {
        // The tester reaches the manager's own port: the 17 from its address settles it.
        {ConnectionTester::kPublicAddressTest, 0, kConnectionTestPublicIPIsConnectable},
        {ConnectionTester::kNATTypeTest, 1, kConnectionTestNATPunchthroughFullCone},
        {ConnectionTester::kNATTypeTest, 7, kConnectionTestError},
    };
    for (const auto& entry : cases)
    {
        // One number for both fields, unique while natType is below 10: test t with type 7 is
        // traced as t * 10 + 7.
        SCOPED_TRACE(entry.test * 10 + entry.natType);
        LegacyServiceLimits limits;
        limits.deadlineMs = 10000;
        LegacyConnectionTesterServer tester(limits, entry.natType);
        ASSERT_TRUE(tester.Start(0));
        ServiceManagers net(1, 1);
        NetworkManager& server = net[0];
        ASSERT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
        // The call only starts the test. The result needs network rounds, so the immediate answer
        // is undetermined.
        EXPECT_EQ(server.TestConnection("127.0.0.1", tester.GetPort(), entry.test),
                  kConnectionTestUndetermined);
        // Asked again while it runs, the same test is not started over.
        ConnectionTester* running = server.m_ConnTester;
        EXPECT_EQ(server.TestConnection("127.0.0.1", tester.GetPort(), entry.test),
                  kConnectionTestUndetermined);
        // The same pointer means that the running object was kept, not replaced by a new one.
        EXPECT_EQ(server.m_ConnTester, running);
        // -1 is the status both before a result is in and after the tester is gone, so the result
        // has to be read before the quit hook runs.
        ASSERT_TRUE(net.PumpUntil({&tester}, [&] { return server.GetConnectionTesterStatus() != -1; }));
        EXPECT_EQ(server.GetConnectionTesterStatus(), entry.status);
        // The tester's own connection is no player.
        EXPECT_EQ(server.GetPlayerCount(), 0);
        server.NetworkOnApplicationQuit();
        EXPECT_EQ(server.m_ConnTester, nullptr);
        EXPECT_EQ(server.GetConnectionTesterStatus(), -1);
    }
}

// Covers both ends of the internal attempt: first a server that answers with a pong, then an
// address where nothing answers, timed with the hand-set clock.
TEST(LegacyManagerServices, TheInternalFallbackConnectsOnAPongOrGivesUpAfterFiveSeconds)
{
    ServiceManagers net(2, 1);
    NetworkManager& server = net[0];
    NetworkManager& client = net[1];
    ASSERT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
    // Captures both halves of the test, so the count at the end also shows that the successful
    // attempt never logged the give-up line.
    LogCapture log;
    dynamic_array<core::string> addresses(kMemNetwork);
    addresses.push_back(core::string("127.0.0.1", kMemNetwork));
    // The target "0" together with a list of addresses takes the internal route, without a
    // facilitator. The punch-through test passes a real GUID and an empty list instead.
    ASSERT_EQ(client.ConnectWithNat("0", addresses, server.GetLocalPort(), ""), 0);
    // No services are needed here; stepping the two managers is enough for ping, pong and connect.
    ASSERT_TRUE(net.PumpUntil({}, [&] { return client.IsClient(); }));
    EXPECT_TRUE(log.Contains(
        "Received pong from " +
        std::string(NetworkManager::AddressText(ServiceLoopback(server.GetLocalPort())).c_str())));
    EXPECT_FALSE(client.m_Nat.m_NatConnectPending);

    // No answer: the manager's step gives up once five seconds have passed, once.
    NetworkManagerNat::SetClockForTests(&ServiceNatClock);
    ServiceManagers silent(1, 1);
    // Set before the connect, so that the attempt starts at 100.
    s_ServiceNatNow = 100.0;
    dynamic_array<core::string> nobody(kMemNetwork);
    nobody.push_back(core::string("127.0.0.1", kMemNetwork));
    ASSERT_EQ(silent[0].ConnectWithNat("0", nobody, 9, ""), 0);
    // Exactly five seconds, 105.0 - 100.0, is not yet too long: the attempt is still pending after
    // this step. At 105.5 it is over.
    s_ServiceNatNow = 105.0;
    silent[0].NetworkUpdate();
    EXPECT_TRUE(silent[0].m_Nat.m_NatConnectPending);
    s_ServiceNatNow = 105.5;
    silent[0].NetworkUpdate();
    // A second step past the limit; the count of one below fails if the give-up were repeated.
    silent[0].NetworkUpdate();
    // The clock is shared by all managers, so later tests must find the default one again.
    NetworkManagerNat::SetClockForTests(nullptr);
    EXPECT_FALSE(silent[0].m_Nat.m_NatConnectPending);
    int giveUps = 0;
    // Counts whole messages, since a Contains check could not tell one give-up from two.
    for (const LogCapture::Entry& line : log.Entries())
        giveUps += line.message == "Unable to connect internally to NAT target(s), no response." ? 1 : 0;
    EXPECT_EQ(giveUps, 1);
}

// Sends single packets straight into the dispatcher and checks the log line each one leaves. No
// case may stop the server or add a player.
TEST(LegacyManagerServices, TheDispatcherHandsNatAndProxyMessagesToTheirPart)
{
    const RakNet::SystemAddress facilitator = ServiceLoopback(50005);
    const RakNet::SystemAddress proxy = ServiceLoopback(10746);
    const struct
    {
        // The message id, then its fields. The NAT target is eight bytes with the highest first,
        // so seven zeros and 77 read as target 77.
        std::vector<uint8_t> bytes;
        RakNet::SystemAddress from;
        // The server uses the proxy (it is not told so before it starts, so it connects nowhere).
        bool useProxy;
        const char* line;
    } cases[] = {
        {{RakNet::ID_NAT_TARGET_NOT_CONNECTED, 0, 0, 0, 0, 0, 0, 0, 77},
         facilitator,
         false,
         "NAT target 77 not connected to NAT facilitator 127.0.0.1|50005\n"},
        {{RakNet::ID_NAT_TARGET_CONNECTION_LOST, 0, 0, 0, 0, 0, 0, 0, 77},
         facilitator,
         false,
         "Connection to target 77 lost\n"},
        // Too short for their fields.
        {{RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED},
         facilitator,
         false,
         "Unhandled message 74 from 127.0.0.1|50005"},
        {{RakNet::ID_NAT_TARGET_NOT_CONNECTED, 1},
         facilitator,
         false,
         "Unhandled message 69 from 127.0.0.1|50005"},
        {{135, 1, 2}, proxy, true, "Unhandled message 135 from 127.0.0.1|10746"},
        {{136, 1, 0, 0, 0, 0, 0},
         proxy,
         true,
         "Failed to initialize relay service from proxy server. No available ports reported."},
        // Accepted by the proxy while this server does not use it.
        {{RakNet::ID_CONNECTION_REQUEST_ACCEPTED},
         proxy,
         false,
         "Connected to proxy server but proxy support not enabled."},
        // A pong without a NAT connect only logs.
        {{RakNet::ID_PONG}, facilitator, false, "Received pong from 127.0.0.1|50005"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.line);
        // A new manager for each case, so pending flags and addresses from one case cannot affect
        // the next.
        ServiceManagers net(1, 2);
        NetworkManager& server = net[0];
        ASSERT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
        // Planted directly, without any connection; the dispatcher tells the services apart by
        // comparing the sender with these addresses.
        server.m_Nat.m_Facilitator = facilitator;
        server.m_Nat.m_ProxyAddress = proxy;
        server.m_Nat.m_UseProxy = entry.useProxy;
        // The NAT answers are to a punch-through asked for.
        server.m_Nat.m_PunchthroughPending = true;
        LogCapture log;
        std::vector<uint8_t> bytes = entry.bytes;
        server.DispatchPacket(ServicePacket(bytes, entry.from));
        EXPECT_TRUE(log.Contains(entry.line));
        EXPECT_TRUE(server.IsServer());
        EXPECT_EQ(server.GetPlayerCount(), 0);
    }
}

// A punch-through this client asked for makes the punched system the manager's server at once, before its
// accept; one the other side asked for leaves the server address alone. A connect-at that does not come
// from the facilitator, or that answers for this side when it asked for nothing, is not taken.
TEST(LegacyManagerServices, APunchThroughThisClientAskedForMakesTheTargetItsServer)
{
    const RakNet::SystemAddress facilitator = ServiceLoopback(50005);
    const RakNet::SystemAddress stranger = ServiceLoopback(50007);
    const RakNet::SystemAddress target = ServiceLoopback(9);
    const struct
    {
        // The last byte of the connect-at message: 1 when it answers the side that asked for the
        // punch-through, 0 when it goes to the side that was asked for.
        uint8_t asked;
        RakNet::SystemAddress from;
        bool pending;
        // The server address expected after the dispatch; unassigned when it must not change.
        RakNet::SystemAddress server;
    } cases[] = {
        {1, facilitator, true, target},
        {0, facilitator, false, RakNet::UNASSIGNED_SYSTEM_ADDRESS},
        {1, stranger, true, RakNet::UNASSIGNED_SYSTEM_ADDRESS},
        {1, facilitator, false, RakNet::UNASSIGNED_SYSTEM_ADDRESS},
    };
    for (const auto& entry : cases)
    {
        // Packs the case into one number: asked 1 from port 50007 while pending is 100000 + 500070
        // + 1 = 600071.
        SCOPED_TRACE(int(entry.asked) * 100000 + entry.from.port * 10 + int(entry.pending));
        ServiceManagers net(1, 1);
        NetworkManager& client = net[0];
        // A started peer, waiting on an internal address that never answers.
        dynamic_array<core::string> nobody(kMemNetwork);
        nobody.push_back(core::string("127.0.0.1", kMemNetwork));
        ASSERT_EQ(client.ConnectWithNat("0", nobody, 9, ""), 0);
        client.m_Nat.m_Facilitator = facilitator;
        // Set after ConnectWithNat, so the case decides whether a request is pending, whatever
        // that call left behind.
        client.m_Nat.m_PunchthroughPending = entry.pending;
        LogCapture log;
        RakNet::BitStream connectAt;
        // The fields must be written in this order: id, 64-bit number, address with port, asked
        // byte.
        connectAt.Write(uint8_t(RakNet::ID_NAT_CONNECT_AT));
        connectAt.Write(uint64_t(5));
        connectAt.WriteSystemAddress(target.binaryAddress, target.port);
        connectAt.Write(entry.asked);
        std::vector<uint8_t> bytes(connectAt.GetData(),
                                   connectAt.GetData() + connectAt.GetNumberOfBytesUsed());
        client.DispatchPacket(ServicePacket(bytes, entry.from));
        EXPECT_EQ(client.GetServerAddress(), entry.server);
        // Asked 0 needs only the right sender; asked 1 also needs a pending request. The second
        // case is thus taken although its server address stays unassigned, and the log check is
        // what tells it from a refused one.
        const bool taken = entry.from == facilitator && (entry.pending || entry.asked == 0);
        EXPECT_EQ(log.Contains(std::string("Unhandled message 72 from ") +
                               NetworkManager::AddressText(entry.from).c_str()),
                  !taken);
        // A message that was taken must log no error at all, not just lack the unhandled-message
        // line.
        if (taken)
            for (const LogCapture::Entry& line : log.Entries())
                EXPECT_EQ(line.mode & kLogModeError, 0) << line.message;
        // The answer ends what was asked for.
        EXPECT_FALSE(client.m_Nat.m_PunchthroughPending && entry.asked == 1 && taken);
    }
}

// The facilitator's failures of a punch-through: one for the side that asked counts only from the
// facilitator while this side's request is pending, and ends it; one for the side that was asked to, only
// from the facilitator. Anything else is the unhandled-message error and leaves what was asked for.
TEST(LegacyManagerServices, PunchThroughFailuresCountOnlyFromTheFacilitatorForARequestPending)
{
    const RakNet::SystemAddress facilitator = ServiceLoopback(50005);
    const RakNet::SystemAddress stranger = ServiceLoopback(50007);
    const struct
    {
        // Also written as the first byte of the message and expected as the number in the
        // unhandled-message text.
        uint8_t id;
        // 73 only: the failure is of the side that asked.
        bool asked;
        RakNet::SystemAddress from;
        bool pending;
        // Empty: not taken.
        const char* line;
    } cases[] = {
        {RakNet::ID_NAT_TARGET_NOT_CONNECTED, true, facilitator, true,
         "NAT target 77 not connected to NAT facilitator 127.0.0.1|50005\n"},
        {RakNet::ID_NAT_TARGET_NOT_CONNECTED, true, facilitator, false, ""},
        {RakNet::ID_NAT_TARGET_NOT_CONNECTED, true, stranger, true, ""},
        {RakNet::ID_NAT_TARGET_CONNECTION_LOST, true, facilitator, true, "Connection to target 77 lost\n"},
        {RakNet::ID_NAT_TARGET_CONNECTION_LOST, true, facilitator, false, ""},
        {RakNet::ID_NAT_TARGET_CONNECTION_LOST, true, stranger, true, ""},
        {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, true, facilitator, true,
         "Initiating NAT punchthrough attempt to target 77 failed\n"},
        {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, true, facilitator, false, ""},
        {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, true, stranger, true, ""},
        {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, false, facilitator, false,
         "Receiving NAT punchthrough attempt from target 77 failed\n"},
        {RakNet::ID_NAT_PUNCHTHROUGH_FAILED, false, stranger, false, ""},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.id) + (entry.asked ? " asked " : " ") +
                     NetworkManager::AddressText(entry.from).c_str() + (entry.pending ? " pending" : ""));
        // The manager is never started as server or client here; these messages are judged by
        // sender and pending flag alone.
        ServiceManagers net(1, 2);
        NetworkManager& manager = net[0];
        manager.m_Nat.m_Facilitator = facilitator;
        manager.m_Nat.m_PunchthroughPending = entry.pending;
        RakNet::BitStream message;
        message.Write(entry.id);
        // Only this message has the asked flag, between id and target. RakNet writes a bool as one
        // bit, so the target is not byte-aligned: 8 + 1 + 64 = 73 bits, sent as 10 bytes.
        if (entry.id == RakNet::ID_NAT_PUNCHTHROUGH_FAILED)
            message.Write(entry.asked);
        message.Write(uint64_t(77));
        std::vector<uint8_t> bytes(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
        LogCapture log;
        manager.DispatchPacket(ServicePacket(bytes, entry.from));
        const bool taken = entry.line[0] != '\0';
        // Each packet must either be taken or give the unhandled-message error; with both sides
        // compared, neither outcome can be missed.
        EXPECT_EQ(log.Contains("Unhandled message " + std::to_string(entry.id) + " from " +
                               NetworkManager::AddressText(entry.from).c_str()),
                  !taken);
        EXPECT_TRUE(!taken || log.Contains(entry.line)) << entry.line;
        // The request ends only through a failure that was taken and was for the asking side. The
        // same message from the stranger leaves it pending.
        EXPECT_EQ(manager.m_Nat.m_PunchthroughPending, entry.pending && !(taken && entry.asked));
    }
}

// A lost connection, a disconnect or a refused password can come from a service as well as from a
// player. Each case sends one such notice from a known service address and checks that the server
// does not treat it as a leaving player.
TEST(LegacyManagerServices, NoticesFromTheFacilitatorProxyAndTesterAreTheirsNotAPlayers)
{
    const RakNet::SystemAddress facilitator = ServiceLoopback(50005);
    const RakNet::SystemAddress previous = ServiceLoopback(50006);
    const RakNet::SystemAddress proxy = ServiceLoopback(10746);
    const RakNet::SystemAddress tester = ServiceLoopback(10737);
    const struct
    {
        uint8_t id;
        RakNet::SystemAddress from;
        // Empty: nothing is logged.
        const char* line;
    } cases[] = {
        // A lost facilitator is connected to again; nothing listens there, but the connect starts.
        {RakNet::ID_CONNECTION_LOST, facilitator, "Connection lost to NAT facilitator, reconnecting.\n"},
        {RakNet::ID_DISCONNECTION_NOTIFICATION, previous, ""},
        {RakNet::ID_CONNECTION_LOST, tester, ""},
        {RakNet::ID_DISCONNECTION_NOTIFICATION, proxy, "Lost connection to proxy server at 127.0.0.1|10746"},
        {RakNet::ID_INVALID_PASSWORD, proxy,
         "The proxy server is using a password and has refused our connection because we did not set it "
         "correctly."},
        {RakNet::ID_INVALID_PASSWORD, facilitator,
         "The remote system is using a password and has refused our connection because we did not set the "
         "correct "
         "password."},
    };
    for (const auto& entry : cases)
    {
        // The port stays below 100000, so id and port can both be read from the number.
        SCOPED_TRACE(int(entry.id) * 100000 + entry.from.port);
        ServiceManagers net(1, 2);
        NetworkManager& server = net[0];
        ASSERT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
        // All four addresses are set after the start and before the capture begins, so the log
        // holds only what the dispatched notice causes.
        server.m_Nat.m_Facilitator = facilitator;
        server.m_Nat.m_PreviousFacilitator = previous;
        server.m_Nat.m_ProxyAddress = proxy;
        server.m_ConnTesterAddress = tester;
        LogCapture log;
        std::vector<uint8_t> bytes = {entry.id};
        server.DispatchPacket(ServicePacket(bytes, entry.from));
        // These cases ask for complete silence, which is stricter than the absence of one
        // particular line.
        if (entry.line[0] == '\0')
            EXPECT_TRUE(log.Entries().empty());
        else
            EXPECT_TRUE(log.Contains(entry.line));
        // None of them is a player leaving.
        EXPECT_FALSE(log.Contains("A client which was not in the connected player list disconnected. ???"));
        EXPECT_TRUE(server.IsServer());
    }
}

// Points every ping at a bound socket that nobody reads. A ping then lasts until its time-out,
// long enough to see one running while another waits.
TEST(LegacyManagerServices, QueuedPingsRunOneAtATimeFromTheFrameStepAndTheQuitHookWaitsForTheCurrentOne)
{
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(bound);
    // The port in the structure is still zero, so bind picks a free one and getsockname reads back
    // which.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    // Kept in host order because the opener applies htons itself.
    s_SilentPingPort = ntohs(bound.sin_port);
    // Installed before the first ping is queued, since the opener is what redirects it to the
    // silent port.
    SetPingSocketOpener(&OpenUdpToSilentPeer);
    {
        // The inner scope destroys the manager and its ping queue before the opener is reset and
        // the silent socket is closed.
        ServiceManagers net(1, 1);
        NetworkManager& manager = net[0];
        PingRequest* first = manager.QueuePing("127.0.0.1");
        PingRequest* second = manager.QueuePing("127.0.0.1");
        // One step starts the first ping only. The pending count of 1 is the second request; the
        // running one is not counted.
        manager.NetworkUpdate();
        EXPECT_FALSE(manager.GetPingQueue().IsIdle());
        EXPECT_EQ(manager.GetPingQueue().GetPendingCount(), 1u);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Stepping goes on because the second ping starts from a later NetworkUpdate, after the
        // first has finished. Both time-outs together must fit into the five seconds.
        while (!(first->IsDone() && second->IsDone()) && std::chrono::steady_clock::now() < end)
        {
            manager.NetworkUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(first->IsDone());
        EXPECT_TRUE(second->IsDone());
        // -1 is the time of a ping that was finished without an answer.
        EXPECT_EQ(first->GetTime(), -1);
        EXPECT_EQ(second->GetTime(), -1);
        // The test holds a reference to each request it got from QueuePing and gives it back only
        // after the last read.
        first->Release();
        second->Release();

        PingRequest* third = manager.QueuePing("127.0.0.1");
        manager.NetworkUpdate();
        // Called right after the third ping has started. No loop follows, so the checks below pass
        // only if the hook itself waits until the ping is done.
        manager.NetworkOnApplicationQuit();
        EXPECT_TRUE(manager.GetPingQueue().IsIdle());
        EXPECT_TRUE(third->IsDone());
        third->Release();
    }
    SetPingSocketOpener(nullptr);
    close(silent);
}

// The whole punch-through with live peers: the server registers with the facilitator, the client
// asks for it by GUID, and the two end up connected directly.
TEST(LegacyManagerServices, AClientPunchesThroughTheFacilitatorToTheServerAndIsSetUp)
{
    LegacyServiceLimits limits;
    limits.deadlineMs = 10000;
    LegacyMasterServer facilitator(limits);
    // Chosen before the start, so the facilitator has its mode by the time a peer connects.
    facilitator.SetFacilitatorMode(LegacyMasterServer::kPunchthroughSucceeds);
    ASSERT_TRUE(facilitator.Start(0));
    ServiceManagers net(2, 1);
    NetworkManager& server = net[0];
    NetworkManager& client = net[1];
    LogCapture log;
    const RakNet::SystemAddress facilitatorAddress = ServiceLoopback(facilitator.GetPort());
    const std::string facilitatorText = NetworkManager::AddressText(facilitatorAddress).c_str();
    ASSERT_EQ(server.InitializeServer(4, 0, "127.0.0.1"), 0);
    // Planted before the connect, so that the accept is recognized as the facilitator's and logs
    // the line waited for below.
    server.m_Nat.m_Facilitator = facilitatorAddress;
    ASSERT_TRUE(server.GetPeer().Connect("127.0.0.1", facilitator.GetPort(), "", 0));
    // The server must be connected to the facilitator before the client asks for it, or the target
    // would be unknown there.
    ASSERT_TRUE(
        net.PumpUntil({&facilitator},
                      [&] { return log.Contains("Connected to facilitator at " + facilitatorText + "\n"); }));

    client.m_Nat.m_Facilitator = facilitatorAddress;
    // The target is passed as the peer's GUID in decimal text.
    const std::string target = std::to_string(server.GetPeer().GetGuid());
    // With no internal addresses and port 0, the GUID is all the client has to find the server. It
    // was given the facilitator's address but no connection, so the call has to lead to one
    // itself.
    ASSERT_EQ(client.ConnectWithNat(target.c_str(), dynamic_array<core::string>(kMemNetwork), 0, ""), 0);
    ASSERT_TRUE(net.PumpUntil({&facilitator}, [&] { return client.IsClient(); }));
    EXPECT_TRUE(log.Contains("Doing NAT punch through to " + target + " using " + facilitatorText + "\n"));
    EXPECT_TRUE(log.Contains(
        "Successfully performed NAT punchthrough to " +
        std::string(NetworkManager::AddressText(ServiceLoopback(server.GetLocalPort())).c_str()) + "\n"));
    // The client now talks to the server's own port, not to the facilitator's; on loopback the
    // punched address is the local one.
    EXPECT_EQ(client.GetServerAddress(), ServiceLoopback(server.GetLocalPort()));
    // The client can be set up before the server counts it, so the player is waited for, not
    // checked at once.
    ASSERT_TRUE(net.PumpUntil({&facilitator}, [&] { return server.GetPlayerCount() == 1; }));
}
