/*
 * Drives the ping requests, the local address fallback and the connection tester against peers on
 * the loopback interface, so the results don't depend on an outside network. For pings, a
 * replaceable socket opener redirects the packets to a UDP peer that runs on its own thread; the
 * opener finds it through a global port, which has to be set before the ping runs. In the
 * connection tests one loop polls the service and steps the tester in turn. Opener, clock, probe
 * address and interface list are process-wide settings, which the tests put back.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/ConnectionTester.h"
#include "Runtime/Networking/Legacy/LocalAddress.h"
#include "Runtime/Networking/Legacy/NetworkPing.h"
#include "Runtime/Networking/Testing/LegacyTestServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace LegacyPingAndTesterTests
{
using Clock = std::chrono::steady_clock;

// A UDP peer on 127.0.0.1 that echoes what it gets, answers with an empty datagram, or stays silent;
// pings are sent to it instead of over ICMP.
enum class EchoMode
{
    kEcho,
    kEmpty,
    kSilent
};

// The constructor's thread runs Serve until the destructor stops it. Meanwhile the test thread may
// read the count, which is atomic, and the last datagram, which is copied under a lock; the mode,
// socket and port are fixed before the thread starts.
class UdpEchoPeer
{
public:
    explicit UdpEchoPeer(EchoMode mode) : m_Mode(mode)
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the zeroed address lets the system pick a free port; getsockname then tells
        // which one, so two peers can live side by side.
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        // A 50 ms receive limit makes Serve come back to its loop condition, so the destructor
        // waits only about that long for the join.
        timeval timeout = {0, 50000};
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        m_Thread = std::thread([this] { Serve(); });
    }
    ~UdpEchoPeer()
    {
        // The order matters: the thread must have left its loop before the socket closes, or it
        // would go on receiving on a closed descriptor number.
        m_Quit = true;
        m_Thread.join();
        close(m_Socket);
    }
    uint16_t Port() const { return m_Port; }
    int Received() const { return m_Received; }
    std::vector<uint8_t> LastDatagram()
    {
        std::lock_guard<std::mutex> lock(m_LastLock);
        return std::vector<uint8_t>(m_Last, m_Last + 64);
    }

private:
    void Serve()
    {
        // Bounded: at most 20 s, whatever the case does.
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!m_Quit && Clock::now() < end)
        {
            uint8_t buffer[128];
            sockaddr_in from = {};
            socklen_t length = sizeof(from);
            const ssize_t size =
                recvfrom(m_Socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // A receive limit that runs out gives -1 and an empty datagram gives 0; neither is
            // counted or answered.
            if (size <= 0)
                continue;
            // 64 bytes is the size of a ping here: 8 of header and 56 of filling. Other sizes
            // still count and are handled by mode, but are not kept.
            if (size == 64)
            {
                std::lock_guard<std::mutex> lock(m_LastLock);
                std::memcpy(m_Last, buffer, 64);
            }
            // Recorded and counted before the answer goes out: once RunPing has its echo,
            // LastDatagram and Received already include that ping.
            ++m_Received;
            if (m_Mode != EchoMode::kSilent)
                sendto(m_Socket, buffer, m_Mode == EchoMode::kEcho ? size_t(size) : 0, 0,
                       reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    EchoMode m_Mode;
    int m_Socket = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Quit{false};
    std::atomic<int> m_Received{0};
    std::mutex m_LastLock;
    uint8_t m_Last[64] = {};
    std::thread m_Thread;
};

// The opener's signature has no place for a port, so it travels through this global. It is atomic
// because a PingQueue runs its requests on another thread.
std::atomic<uint16_t> s_EchoPort{0};
// Stands in for the system's ICMP socket: keeps the IP address already parsed into address,
// replaces the port by the echo peer's and hands back a UDP socket. Families other than IPv4 get
// -1, the same answer as a socket that failed to open.
int OpenUdpToEcho(int family, sockaddr_storage& address, socklen_t& length)
{
    if (family != AF_INET)
        return -1;
    reinterpret_cast<sockaddr_in*>(&address)->sin_port = htons(s_EchoPort);
    length = sizeof(sockaddr_in);
    return socket(AF_INET, SOCK_DGRAM, 0);
}
int RefuseSocket(int, sockaddr_storage&, socklen_t&)
{
    return -1;
}

class LegacyPingTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so the next test starts with the built-in opener; the
    // real loopback ping depends on that.
    void TearDown() override { SetPingSocketOpener(nullptr); }
    LogCapture log;
};

TEST_F(LegacyPingTest, AnEchoedPingIsTimedAndCarriesTheEchoRequest)
{
    UdpEchoPeer echo(EchoMode::kEcho);
    s_EchoPort = echo.Port();
    SetPingSocketOpener(&OpenUdpToEcho);
    PingRequest* request = PingRequest::Create("127.0.0.1");
    RunPing(*request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_GE(request->GetTime(), 0);
    EXPECT_LT(request->GetTime(), 1000);
    // Type 8, code 0, the Internet checksum, identifier and sequence 0, then 56 'X'.
    const std::vector<uint8_t> sent = echo.LastDatagram();
    EXPECT_EQ(sent[0], 8);
    EXPECT_EQ(sent[1], 0);
    // The checksum adds the message as 16-bit words with its own field zero: 0x0800 plus 28 times
    // 0x5858 is 0x9B1A0. Folding the carry gives 0xB1A0 + 9 = 0xB1A9, and its complement is
    // 0x4E56.
    EXPECT_EQ(sent[2], 0x4E);
    EXPECT_EQ(sent[3], 0x56);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(sent[i], 0);
    for (int i = 8; i < 64; ++i)
        EXPECT_EQ(sent[i], 'X') << i;
    request->Release();
}

TEST_F(LegacyPingTest, EveryFailureEndsDoneWithMinusOne)
{
    UdpEchoPeer silent(EchoMode::kSilent);
    UdpEchoPeer empty(EchoMode::kEmpty);
    // A row names the address and opener to use, the peer behind the port and the line that must
    // be logged. Five rows name the silent peer, but only the last gets as far as sending to it,
    // which the counts at the end confirm.
    struct Case
    {
        const char* address;
        PingSocketOpener opener;
        UdpEchoPeer* peer;
        const char* line;
    } cases[] = {
        {"", &OpenUdpToEcho, &silent, "No IP present in PingTime structure."},
        {"not an address at all", &OpenUdpToEcho, &silent, "Incorrectly formatted IP address."},
        {"::ffff:127.0.0.1", &OpenUdpToEcho, &silent,
         "Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses."},
        {"127.0.0.1", &RefuseSocket, &silent, "Cannot open socket"},
        // An empty answer is no measurement: done all the same.
        {"127.0.0.1", &OpenUdpToEcho, &empty, "Ping: Nothing to receive"},
        {"127.0.0.1", &OpenUdpToEcho, &silent, "Ping: Error receiving ICMP packet response. Possibly a timeout."},
    };
    for (const Case& entry : cases)
    {
        log.Clear();
        s_EchoPort = entry.peer->Port();
        SetPingSocketOpener(entry.opener);
        PingRequest* request = PingRequest::Create(entry.address);
        const auto start = Clock::now();
        RunPing(*request);
        const auto took = Clock::now() - start;
        EXPECT_TRUE(request->IsDone()) << entry.line;
        EXPECT_EQ(request->GetTime(), -1) << entry.line;
        EXPECT_TRUE(log.Contains(entry.line)) << entry.line;
        // Only the silent peer makes it wait, for the one-second receive limit.
        if (entry.peer == &silent && entry.opener == &OpenUdpToEcho && std::strcmp(entry.address, "127.0.0.1") == 0)
        {
            EXPECT_GE(took, std::chrono::milliseconds(900));
            EXPECT_LT(took, std::chrono::milliseconds(3000));
        }
        request->Release();
    }
    EXPECT_EQ(silent.Received(), 1);
    EXPECT_EQ(empty.Received(), 1);
}

TEST_F(LegacyPingTest, TheQueueRunsOneRequestAtATimeOnItsThread)
{
    UdpEchoPeer echo(EchoMode::kEcho);
    s_EchoPort = echo.Port();
    SetPingSocketOpener(&OpenUdpToEcho);
    PingRequest* first = PingRequest::Create("127.0.0.1");
    PingRequest* second = PingRequest::Create("127.0.0.1");
    {
        // The inner block ends the queue's life before the two Release calls, so the test's own
        // references outlive those of the queue.
        PingQueue queue;
        queue.Add(first);
        queue.Add(second);
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!(first->IsDone() && second->IsDone()) && Clock::now() < end)
        {
            queue.Update();
            // The second waits while the first runs.
            if (!first->IsDone())
                EXPECT_EQ(queue.GetPendingCount(), 1u);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(first->GetTime(), 0);
        EXPECT_GE(second->GetTime(), 0);
    }
    // The queue dropped its references; ours are the last.
    first->Release();
    second->Release();
    EXPECT_EQ(echo.Received(), 2);
}

TEST_F(LegacyPingTest, ARealPingOfTheLoopbackAddressAnswersWhereTheSystemAllowsIt)
{
    // Asks for the kind of datagram ICMP socket that an unprivileged process may be refused, to
    // learn which outcome to expect. No opener is set, so the request uses the real one.
    const int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (probe < 0)
    {
        // The machine's ping_group_range leaves this process's group out: the request says so.
        PingRequest* request = PingRequest::Create("127.0.0.1");
        RunPing(*request);
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->GetTime(), -1);
        EXPECT_TRUE(log.Contains("Cannot open socket"));
        request->Release();
        GTEST_SKIP() << "datagram ICMP sockets are refused here";
    }
    close(probe);
    PingRequest* request = PingRequest::Create("127.0.0.1");
    RunPing(*request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_GE(request->GetTime(), 0);
    request->Release();
}

TEST(LegacyLocalAddress, AFailedProbeFallsBackToTheFirstInterfaceOrToNoAddress)
{
    LogCapture log;
    SetLocalIPProbeAddress("not an address");
    // The override's count picks the case: 2 gives these addresses, 0 an empty list, and -1 with a
    // null list at the end turns the override off.
    const char* const interfaces[] = {"10.1.2.3", "192.168.7.9"};
    SetInterfaceAddressesOverride(interfaces, 2);
    EXPECT_STREQ(GetLocalIP().c_str(), "10.1.2.3");
    // Only the loopback interface is up: it is left out, and nothing is found.
    SetInterfaceAddressesOverride(nullptr, 0);
    EXPECT_STREQ(GetLocalIP().c_str(), "0.0.0.0");
    EXPECT_EQ(log.Count("GetLocalIP: Error during connect"), 2);
    // A probe of the loopback address itself finds it through the route.
    SetLocalIPProbeAddress("127.0.0.1");
    EXPECT_STREQ(GetLocalIP().c_str(), "127.0.0.1");
    // No fixture restores these settings, so the test does it by hand; left in place they would
    // change what later address tests see.
    SetInterfaceAddressesOverride(nullptr, -1);
    SetLocalIPProbeAddress(nullptr);
}

// Seconds on a fake clock. It moves only when a test changes it, so the tester's own time limit
// cannot pass by accident during the real sleeps.
double s_TesterNow = 5000.0;
double TesterNow()
{
    return s_TesterNow;
}

class ConnectionTesterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_TesterNow = 5000.0;
        ConnectionTester::SetClockForTests(&TesterNow);
    }
    void TearDown() override { ConnectionTester::SetClockForTests(nullptr); }

    RakNet::SystemAddress Loopback(uint16_t port)
    {
        RakNet::SystemAddress address;
        inet_pton(AF_INET, "127.0.0.1", &address.binaryAddress);
        address.port = port;
        return address;
    }
    // Steps the tester, and the service, until a result or the deadline.
    int RunTest(ConnectionTester& tester, LegacyTestService& service)
    {
        // The service is polled on this same thread, so it can only answer between two updates.
        // The deadline uses the real clock, not the fake one; when it passes, the undetermined
        // status is returned and the caller's comparison fails.
        const auto end = Clock::now() + std::chrono::seconds(8);
        int status = tester.Update();
        while (status == kConnectionTestUndetermined && Clock::now() < end)
        {
            service.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            status = tester.Update();
        }
        return status;
    }
    LogCapture log;
};

TEST_F(ConnectionTesterTest, TheNATTypeAnswerGivesItsStatus)
{
    // Pairs the type the service reports with the status the tester must return: type 3, for
    // example, gives 5. Type 7 is the one unknown type and gives -2, together with the logged
    // complaint checked below.
    const struct
    {
        uint8_t natType;
        int status;
    } cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {7, -2}};
    for (const auto& entry : cases)
    {
        log.Clear();
        LegacyServiceLimits limits;
        LegacyConnectionTesterServer service(limits, entry.natType);
        ASSERT_TRUE(service.Start(0));
        ConnectionTester tester(Loopback(service.GetPort()), ConnectionTester::kNATTypeTest, 0);
        ASSERT_TRUE(tester.Begin());
        EXPECT_EQ(RunTest(tester, service), entry.status) << int(entry.natType);
        EXPECT_TRUE(log.Contains("Starting NAT connection test."));
        EXPECT_EQ(log.Contains("Connection Tester returned invalid NAT type."), entry.status == -2);
        // The test is over and its peer shut down.
        EXPECT_EQ(tester.GetTest(), 0);
        EXPECT_FALSE(tester.GetPeer().IsActive());
    }
}

TEST_F(ConnectionTesterTest, ANATTypeAnswerWithoutItsTypeIsNoResult)
{
    LegacyServiceLimits limits;
    LegacyConnectionTesterServer service(limits, 1);
    // Makes the service leave the type off its answer; the tester must log the message as invalid,
    // not read a type that is not there.
    service.SetCutNatAnswer(true);
    ASSERT_TRUE(service.Start(0));
    ConnectionTester tester(Loopback(service.GetPort()), ConnectionTester::kNATTypeTest, 0);
    ASSERT_TRUE(tester.Begin());
    const std::string line =
        "Received invalid message type 108 from connection tester at 127.0.0.1|" + std::to_string(service.GetPort());
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!log.Contains(line) && Clock::now() < end)
    {
        service.Poll();
        EXPECT_EQ(tester.Update(), kConnectionTestUndetermined);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(log.Contains(line));
    // The test still runs, waiting for a real answer.
    EXPECT_EQ(tester.GetTest(), ConnectionTester::kNATTypeTest);
    EXPECT_TRUE(tester.GetPeer().IsActive());
}

TEST_F(ConnectionTesterTest, APublicAddressTestIsAnsweredOrConnectedBack)
{
    LegacyServiceLimits limits;
    LegacyConnectionTesterServer service(limits, 0);
    ASSERT_TRUE(service.Start(0));

    // Nothing listens at the port asked for: the tester answers 254.
    RakNet::RakPeer closed;
    // Opening and closing a peer on port 0 yields a port number that was in use by nobody else a
    // moment ago, so the service's attempt to reach it finds no listener.
    ASSERT_TRUE(closed.Startup(1, 0, "127.0.0.1"));
    const uint16_t closedPort = closed.GetLocalPort();
    closed.Shutdown();
    ConnectionTester blocked(Loopback(service.GetPort()), ConnectionTester::kPublicAddressTest, closedPort);
    ASSERT_TRUE(blocked.Begin());
    EXPECT_EQ(RunTest(blocked, service), kConnectionTestPublicIPPortBlocked);
    EXPECT_TRUE(log.Contains("Connection Tester requesting test on external IP and port " +
                             std::to_string(closedPort)));

    // The manager's own peer listens: the tester connects back (17 there) and the manager calls it done.
    RakNet::RakPeer own;
    ASSERT_TRUE(own.Startup(4, 0, "127.0.0.1"));
    own.SetMaximumIncomingConnections(4);
    ConnectionTester reachable(Loopback(service.GetPort()), ConnectionTester::kPublicAddressTest, own.GetLocalPort());
    ASSERT_TRUE(reachable.Begin());
    const auto end = Clock::now() + std::chrono::seconds(8);
    bool connectedBack = false;
    while (!connectedBack && Clock::now() < end)
    {
        // The connection back arrives at the manager's peer, not at the tester, so the loop
        // watches own for it while it keeps the service and the tester moving.
        service.Poll();
        reachable.Update();
        while (RakNet::Packet* packet = own.Receive())
        {
            connectedBack = connectedBack || (packet->length > 0 && packet->data[0] == 17);
            own.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(connectedBack);
    // The tester can't see that connection itself and has to be told; after this call it holds the
    // final status and its peer is shut down.
    reachable.ConnectedBack();
    EXPECT_EQ(reachable.GetStatus(), kConnectionTestPublicIPIsConnectable);
    EXPECT_FALSE(reachable.GetPeer().IsActive());
    own.Shutdown();
}

TEST_F(ConnectionTesterTest, AnAlreadyConnectedTesterIsAskedAgain)
{
    LegacyServiceLimits limits;
    LegacyConnectionTesterServer service(limits, 3);
    ASSERT_TRUE(service.Start(0));
    ConnectionTester tester(Loopback(service.GetPort()), ConnectionTester::kNATTypeTest, 0);
    // Connected once, without the tester's steps reading the acceptance.
    ASSERT_TRUE(tester.GetPeer().Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(tester.GetPeer().IsActive());
    const auto end = Clock::now() + std::chrono::seconds(8);
    // Connects around Begin, so the peer already holds a connection to the service when the test
    // starts.
    ASSERT_TRUE(tester.GetPeer().Connect("127.0.0.1", service.GetPort(), "", 0));
    while (!tester.GetPeer().IsConnected(Loopback(service.GetPort())) && Clock::now() < end)
    {
        service.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Drop the first acceptance, then connect again: 16, and the test starts all the same.
    while (RakNet::Packet* packet = tester.GetPeer().Receive())
        tester.GetPeer().DeallocatePacket(packet);
    ASSERT_TRUE(tester.Begin());
    EXPECT_EQ(RunTest(tester, service), kConnectionTestLimitedNATPunchthroughPortRestricted);
    EXPECT_TRUE(log.Contains("Already connected to connection tester, attempting to trigger new test."));
}

TEST_F(ConnectionTesterTest, ATestRunningPastSixtySecondsEndsOnceAndReadsNoMore)
{
    // A tester that never answers: a peer that accepts and says nothing.
    RakNet::RakPeer mute;
    ASSERT_TRUE(mute.Startup(4, 0, "127.0.0.1"));
    mute.SetMaximumIncomingConnections(4);
    ConnectionTester tester(Loopback(mute.GetLocalPort()), ConnectionTester::kNATTypeTest, 0);
    ASSERT_TRUE(tester.Begin());
    s_TesterNow += 61;
    EXPECT_EQ(tester.Update(), kConnectionTestError);
    EXPECT_EQ(log.Count("Timeout during connection test"), 1);
    EXPECT_EQ(tester.GetTest(), 0);
    // Later steps answer the stored status and read nothing: the acceptance stays queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The error came back once, from the step that noticed the timeout; the stored status is still
    // undetermined.
    EXPECT_EQ(tester.Update(), kConnectionTestUndetermined);
    EXPECT_EQ(log.Count("Timeout during connection test"), 1);
    EXPECT_FALSE(log.Contains("Starting NAT connection test."));
    mute.Shutdown();
}

TEST_F(ConnectionTesterTest, TheTestersRefusalsEndTheTest)
{
    // A port where nothing answers: the connect fails.
    RakNet::RakPeer closed;
    ASSERT_TRUE(closed.Startup(1, 0, "127.0.0.1"));
    const uint16_t port = closed.GetLocalPort();
    closed.Shutdown();
    ConnectionTester tester(Loopback(port), ConnectionTester::kNATTypeTest, 0);
    // Half a second, so the failed connect is reported well inside RunTest's eight-second
    // deadline.
    tester.GetPeer().SetTimeoutTime(500);
    ASSERT_TRUE(tester.Begin());
    LegacyServiceLimits limits;
    // RunTest needs a service to poll; this one is never started and takes no part.
    LegacyProxyServer idle(limits, false);
    EXPECT_EQ(RunTest(tester, idle), kConnectionTestError);
    EXPECT_TRUE(log.Contains("Failed to connect to connection tester at 127.0.0.1|" + std::to_string(port)));
    EXPECT_FALSE(tester.GetPeer().IsActive());
}
} // namespace LegacyPingAndTesterTests
