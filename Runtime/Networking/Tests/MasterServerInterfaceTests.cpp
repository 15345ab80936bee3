#include "Platform/RakNet/LightweightDatabase.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Legacy/LocalAddress.h"
#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Tools/MasterServer/MasterServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace MasterServerInterfaceTests
{
double s_Now = 1000.0;
double Now()
{
    return s_Now;
}

std::vector<std::pair<std::string, int>> s_Events;
void RecordEvent(const MessageDef& message, int value)
{
    s_Events.emplace_back(message.name, value);
}

MasterServerHostState s_Host;
bool s_HasHost = false;
bool ProvideHost(MasterServerHostState& state)
{
    state = s_Host;
    return s_HasHost;
}
std::vector<std::pair<RakNet::SystemAddress, RakNet::SystemAddress>> s_Redirects;
void RecordRedirect(const RakNet::SystemAddress& facilitator, const RakNet::SystemAddress& old)
{
    s_Redirects.emplace_back(facilitator, old);
}

RakNet::SystemAddress Loopback(uint16_t port)
{
    RakNet::SystemAddress address;
    inet_pton(AF_INET, "127.0.0.1", &address.binaryAddress);
    address.port = port;
    return address;
}

bool HasEvent(const char* name, int value)
{
    for (const auto& event : s_Events)
        if (event.first == name && event.second == value)
            return true;
    return false;
}

class MasterServerInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 1000.0;
        s_Events.clear();
        s_Redirects.clear();
        s_Host = MasterServerHostState();
        s_HasHost = false;
        MasterServerInterface::SetClockForTests(&Now);
        MasterServerInterface::SetEventSenderForTests(&RecordEvent);
        SetMasterServerHostProvider(&ProvideHost, &RecordRedirect);
        const char* const addresses[] = {"127.0.0.1", "127.0.0.2"};
        SetInterfaceAddressesOverride(addresses, 2);
        master = Make();
    }
    void TearDown() override
    {
        for (MasterServerInterface* made : interfaces)
            Object::DestroyAndFree(made);
        hostPeer.Shutdown();
        SetInterfaceAddressesOverride(nullptr, -1);
        SetMasterServerHostProvider(nullptr, nullptr);
        MasterServerInterface::SetEventSenderForTests(nullptr);
        MasterServerInterface::SetClockForTests(nullptr);
    }
    MasterServerInterface* Make()
    {
        interfaces.push_back(static_cast<MasterServerInterface*>(
            Object::CreateObjectOfType(MasterServerInterface::GetClassTypeRecord(), 0, kMemBaseObject)));
        return interfaces.back();
    }

    // A running server peer standing for the network manager's.
    void StartHost(int connected = 3, int limit = 8)
    {
        ASSERT_TRUE(hostPeer.Startup(8, 0, "127.0.0.1"));
        hostPeer.SetMaximumIncomingConnections(8);
        s_Host.peer = &hostPeer;
        s_Host.isServer = true;
        s_Host.connectedPlayers = connected;
        s_Host.maxConnections = limit;
        s_Host.debugLevel = 2;
        s_HasHost = true;
    }

    // Runs the services, the interfaces' updates and the host peer's packets (which the manager hands to
    // the interface) until done answers true; false at the deadline.
    bool Pump(const std::function<bool()>& done, std::vector<LegacyTestService*> services,
              std::chrono::milliseconds limit = std::chrono::milliseconds(5000))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            for (LegacyTestService* service : services)
                service->Poll();
            for (MasterServerInterface* each : interfaces)
                each->NetworkUpdate();
            while (hostPeer.IsActive())
            {
                RakNet::Packet* packet = hostPeer.Receive();
                if (packet == nullptr)
                    break;
                master->ProcessPacket(*packet);
                hostPeer.DeallocatePacket(packet);
            }
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Lets what is in flight arrive.
    void Settle(std::vector<LegacyTestService*> services)
    {
        Pump([] { return false; }, services, std::chrono::milliseconds(200));
    }

    std::vector<MasterServerInterface*> interfaces;
    MasterServerInterface* master = nullptr;
    RakNet::RakPeer hostPeer;
    LogCapture log;
};

RakNet::Packet PacketOf(std::vector<uint8_t>& bytes)
{
    RakNet::Packet packet;
    packet.systemAddress = Loopback(1234);
    packet.data = bytes.data();
    packet.length = bytes.size();
    return packet;
}

TEST_F(MasterServerInterfaceTest, EveryPacketOfTheMasterServerHasItsLineAndEvent)
{
    s_HasHost = true;
    s_Host.debugLevel = 1;
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* line;
        const char* event;
        int value;
    } cases[] = {
        {{15}, "Failed to connect to master server at 127.0.0.1|1234", "OnFailedToConnectToMasterServer", 15},
        {{16},
         "Already connected to the master server, the server probably hasn't cleaned up because of an abrupt "
         "disconnection.",
         "OnFailedToConnectToMasterServer", 16},
        {{19}, "Disconnected from master server", "OnDisconnectedFromMasterServer", 19},
        {{20}, "Connection with master server lost", "OnDisconnectedFromMasterServer", 20},
        {{22}, "Temporarily banned from the master server", "OnFailedToConnectToMasterServer", 22},
        {{79}, "Unkown game type", nullptr, 0},
        {{80}, "Incorrect master server password", nullptr, 0},
        {{200, 0, 0, 1, 2}, "Received identifier 258 from master server", "OnMasterServerEvent", 3},
        {{202, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 'X'}, "Message from master server: hello", nullptr, 0},
        // Cut short or claiming more than they hold: unknown messages, nothing read past the end.
        {{200, 0, 0}, "Unknown message from master server (127.0.0.1|1234) 200", nullptr, 0},
        {{201, 1, 2, 3, 4, 5, 6, 7}, "Unknown message from master server (127.0.0.1|1234) 201", nullptr, 0},
        {{202, 0, 0, 0, 50, 'h'}, "Unknown message from master server (127.0.0.1|1234) 202", nullptr, 0},
        {{202, 0xFF, 0xFF, 0xFF, 0xFF}, "Unknown message from master server (127.0.0.1|1234) 202", nullptr, 0},
        {{202, 0}, "Unknown message from master server (127.0.0.1|1234) 202", nullptr, 0},
        {{99}, "Unknown message from master server (127.0.0.1|1234) 99", nullptr, 0},
    };
    for (Case& entry : cases)
    {
        log.Clear();
        s_Events.clear();
        master->ProcessPacket(PacketOf(entry.bytes));
        EXPECT_TRUE(log.Contains(entry.line)) << entry.line;
        if (entry.event != nullptr)
        {
            ASSERT_EQ(s_Events.size(), 1u) << entry.line;
            EXPECT_EQ(s_Events[0].first, entry.event);
            EXPECT_EQ(s_Events[0].second, entry.value);
        }
        else
            EXPECT_TRUE(s_Events.empty()) << entry.line;
    }
    EXPECT_EQ(master->GetRowId(), 258);

    // A notice of length 0 says nothing.
    log.Clear();
    std::vector<uint8_t> empty = {202, 0, 0, 0, 0};
    master->ProcessPacket(PacketOf(empty));
    EXPECT_TRUE(log.Entries().empty());
}

// Thirteen columns as the master server returns them; each row from its cells 4 to 12.
void AddHostColumns(RakNet::DatabaseTable& table)
{
    const std::pair<const char*, RakNet::CellType> columns[] = {
        {"Row id", RakNet::kCellNumeric},      {"System address", RakNet::kCellString},
        {"System GUID", RakNet::kCellString},  {"Last update", RakNet::kCellNumeric},
        {"NAT", RakNet::kCellNumeric},         {"Game name", RakNet::kCellString},
        {"Connected players", RakNet::kCellNumeric}, {"Player limit", RakNet::kCellNumeric},
        {"Password protected", RakNet::kCellNumeric}, {"IP address", RakNet::kCellBinary},
        {"Port", RakNet::kCellNumeric},        {"Comment", RakNet::kCellString},
        {"GUID", RakNet::kCellString}};
    for (const auto& column : columns)
        table.AddColumn(column.first, column.second);
}

void FillRow(RakNet::DatabaseRow& row, const char* name, const void* addresses, size_t addressSize, double port)
{
    row.cells[4].SetNumber(1);
    if (name != nullptr)
        row.cells[5].SetText(name);
    row.cells[6].SetNumber(2);
    row.cells[7].SetNumber(9);
    row.cells[8].SetNumber(1);
    row.cells[9].SetBinary(addresses, addressSize);
    row.cells[10].SetNumber(port);
    row.cells[11].SetText("a comment");
    row.cells[12].SetText("12345");
}

TEST_F(MasterServerInterfaceTest, AHostListReplyFillsTheListRowByRow)
{
    RakNet::DatabaseTable table;
    AddHostColumns(table);
    char twoAddresses[32] = "10.0.0.1";
    std::memcpy(twoAddresses + 16, "192.168.1.20", 13);
    FillRow(table.AddRow(1), "first", twoAddresses, 32, 25000);
    // 20 bytes are no whole number of addresses: kept, without addresses.
    FillRow(table.AddRow(2), "twenty", twoAddresses, 20, 25001);
    // An address slot left empty ends the list.
    const char oneAddress[32] = "10.0.0.3";
    FillRow(table.AddRow(3), "one", oneAddress, 32, 25002);
    // No name, or no port: malformed, left out.
    FillRow(table.AddRow(4), nullptr, twoAddresses, 16, 25003);
    FillRow(table.AddRow(5), "portless", twoAddresses, 16, 0);

    RakNet::BitStream reply;
    reply.Write(uint8_t(78));
    table.Serialize(reply);
    std::vector<uint8_t> bytes(reply.GetData(), reply.GetData() + reply.GetNumberOfBytesUsed());
    master->QueryHostList("");
    master->ProcessPacket(PacketOf(bytes));

    const dynamic_array<HostData>& hosts = master->GetHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_STREQ(hosts[0].gameName.c_str(), "first");
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[0].connectedPlayers, 2);
    EXPECT_EQ(hosts[0].playerLimit, 9);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_STREQ(hosts[0].comment.c_str(), "a comment");
    EXPECT_STREQ(hosts[0].guid.c_str(), "12345");
    ASSERT_EQ(hosts[0].m_IP.size(), 2u);
    EXPECT_STREQ(hosts[0].m_IP[0].c_str(), "10.0.0.1");
    EXPECT_STREQ(hosts[0].m_IP[1].c_str(), "192.168.1.20");
    EXPECT_STREQ(hosts[1].gameName.c_str(), "twenty");
    EXPECT_TRUE(hosts[1].m_IP.empty());
    ASSERT_EQ(hosts[2].m_IP.size(), 1u);
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 20.000000"));
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server\n"), 2);
    EXPECT_TRUE(HasEvent("OnMasterServerEvent", 4));

    // A reply that cannot be read empties the list and still reports its arrival.
    s_Events.clear();
    std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + 40);
    master->ProcessPacket(PacketOf(damaged));
    EXPECT_TRUE(master->GetHostList().empty());
    EXPECT_TRUE(HasEvent("OnMasterServerEvent", 4));
}

TEST_F(MasterServerInterfaceTest, RegistrationsAreRefusedWithTheirReasons)
{
    master->RegisterHost("", "name", "");
    master->RegisterHost("Sample", "", "");
    master->RegisterHost("Sample", "name", "");
    EXPECT_TRUE(log.Contains("Empty game type given during host registration, aborting"));
    EXPECT_TRUE(log.Contains("Empty game name given during host registration, aborting"));
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));
    const std::vector<std::pair<std::string, int>> expected = {
        {"OnMasterServerEvent", 0}, {"OnMasterServerEvent", 1}, {"OnMasterServerEvent", 2}};
    EXPECT_EQ(s_Events, expected);

    // Nothing is configured: no address is resolved and nothing goes out.
    master->QueryHostList("");
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query."));
    master->QueryHostList("Sample");
    EXPECT_TRUE(log.Contains("Cannot resolve master server address, you must be connected to the internet before "
                             "using it or set the address to something accessible to you."));
    EXPECT_FALSE(master->GetOwnPeer().IsActive());
}

TEST_F(MasterServerInterfaceTest, AHostRegistersOnceAndUpdatesOnlyWhatChanged)
{
    LegacyServiceLimits limits;
    limits.deadlineMs = 20000;
    LegacyMasterServer server(limits);
    ASSERT_TRUE(server.Start(0));
    StartHost();
    master->SetAddress("127.0.0.1");
    master->SetPort(server.GetPort());

    master->RegisterHost("plimo-test", "Sample", "first game");
    ASSERT_TRUE(Pump([&] { return master->GetRowId() != -1; }, {&server}));
    EXPECT_TRUE(master->IsRegistered());
    EXPECT_TRUE(HasEvent("OnMasterServerEvent", 3));
    EXPECT_EQ(server.GetRowCount("plimo-test"), 1u);
    EXPECT_TRUE(log.Contains("Sent host registration to master server, registering a non-NAT assisted game as\n "
                             "\"Sample\", 4, 9, not password protected, \"first game\""));
    const std::string at = "127.0.0.1:" + std::to_string(server.GetPort());
    EXPECT_TRUE(log.Contains("Attempting to connect to master server at " + at));
    EXPECT_TRUE(log.Contains("Connected to master server at 127.0.0.1|" + std::to_string(server.GetPort())));

    // A second registration within 2 seconds sends nothing.
    s_Now += 1.5;
    master->RegisterHost("plimo-test", "Sample", "first game");
    Settle({&server});
    EXPECT_EQ(server.GetUpdatesReceived(), 1);

    // Unchanged values send no periodic update; a changed player count does, under the row's identifier.
    s_Now += 11;
    Settle({&server});
    EXPECT_EQ(server.GetUpdatesReceived(), 1);
    s_Host.connectedPlayers = 5;
    s_Now += 11;
    ASSERT_TRUE(Pump([&] { return server.GetUpdatesReceived() == 2; }, {&server}));
    EXPECT_TRUE(log.Contains("Sent host update to master server with identifier 1"));
    EXPECT_EQ(server.GetRowCount("plimo-test"), 1u);

    // A client finds the row through its own peer.
    MasterServerInterface* client = Make();
    client->SetAddress("127.0.0.1");
    client->SetPort(server.GetPort());
    client->QueryHostList("plimo-test");
    ASSERT_TRUE(Pump([&] { return !client->GetHostList().empty(); }, {&server}));
    EXPECT_TRUE(log.Contains("Incoming host list query response from master server."));
    EXPECT_EQ(log.Count("Attempting to connect to master server at " + at), 1);
    const HostData& host = client->GetHostList()[0];
    EXPECT_STREQ(host.gameType.c_str(), "plimo-test");
    EXPECT_STREQ(host.gameName.c_str(), "Sample");
    EXPECT_EQ(host.connectedPlayers, 6);
    EXPECT_EQ(host.playerLimit, 9);
    EXPECT_EQ(host.port, hostPeer.GetLocalPort());
    ASSERT_EQ(host.m_IP.size(), 2u);
    EXPECT_STREQ(host.m_IP[0].c_str(), "127.0.0.1");
    EXPECT_STREQ(host.comment.c_str(), "first game");
    EXPECT_STREQ(host.guid.c_str(), std::to_string(hostPeer.GetGuid()).c_str());

    // The query connection closes 20 seconds after the last query.
    s_Now += 19;
    client->NetworkUpdate();
    EXPECT_TRUE(client->GetOwnPeer().IsActive());
    s_Now += 2;
    client->NetworkUpdate();
    EXPECT_FALSE(client->GetOwnPeer().IsActive());

    // Unregistering removes the row.
    master->UnregisterHost();
    ASSERT_TRUE(Pump([&] { return server.GetRowCount("plimo-test") == 0; }, {&server}));
    EXPECT_EQ(master->GetRowId(), -1);
    EXPECT_FALSE(master->IsRegistered());
}

TEST_F(MasterServerInterfaceTest, AOneCharacterNameIsRegisteredButNeverUpdated)
{
    LegacyServiceLimits limits;
    LegacyMasterServer server(limits);
    ASSERT_TRUE(server.Start(0));
    StartHost();
    master->SetAddress("127.0.0.1");
    master->SetPort(server.GetPort());
    master->RegisterHost("plimo-test", "S", "");
    ASSERT_TRUE(Pump([&] { return master->GetRowId() != -1; }, {&server}));
    s_Host.connectedPlayers = 7;
    s_Now += 30;
    Settle({&server});
    EXPECT_EQ(server.GetUpdatesReceived(), 1);
}

TEST_F(MasterServerInterfaceTest, ARedirectedClientQueriesTheNewServerWithTheSameType)
{
    LegacyServiceLimits limits;
    LegacyMasterServer moved(limits);
    ASSERT_TRUE(moved.Start(0));
    LegacyMasterServer first(limits);
    first.SetRedirect(moved.GetPort(), moved.GetPort());
    ASSERT_TRUE(first.Start(0));
    s_HasHost = true;
    s_Host.debugLevel = 1;
    master->SetAddress("127.0.0.1");
    master->SetPort(first.GetPort());
    master->QueryHostList("Sample");
    ASSERT_TRUE(Pump([&] { return moved.GetQueriesReceived() == 1; }, {&first, &moved}));
    EXPECT_EQ(master->GetPort(), moved.GetPort());
    const std::string to = "127.0.0.1|" + std::to_string(moved.GetPort());
    EXPECT_TRUE(log.Contains("Redirecting master server host list queries to " + to));
    EXPECT_TRUE(log.Contains("Changing facilitator location to " + to));
    ASSERT_EQ(s_Redirects.size(), 1u);
    EXPECT_EQ(s_Redirects[0].first.port, moved.GetPort());
    EXPECT_EQ(s_Redirects[0].second.port, first.GetPort());
    // The new server has no such table.
    ASSERT_TRUE(Pump([&] { return log.Contains("Unkown game type"); }, {&first, &moved}));
}

TEST_F(MasterServerInterfaceTest, AServerReconnectsWhenLostAndFollowsARedirect)
{
    LegacyServiceLimits limits;
    LegacyMasterServer moved(limits), first(limits);
    ASSERT_TRUE(moved.Start(0));
    ASSERT_TRUE(first.Start(0));
    StartHost();
    s_Host.debugLevel = 1;
    master->SetAddress("127.0.0.1");
    master->SetPort(first.GetPort());
    master->RegisterHost("plimo-test", "Sample", "");
    ASSERT_TRUE(Pump([&] { return master->GetRowId() != -1; }, {&first}));

    // A lost master server is reconnected and told the host again, though nothing changed.
    std::vector<uint8_t> lost = {20};
    RakNet::Packet packet = PacketOf(lost);
    master->ProcessPacket(packet);
    EXPECT_TRUE(log.Contains("Lost connection to master server, reconnecting and resending host info"));
    EXPECT_FALSE(HasEvent("OnDisconnectedFromMasterServer", 20));
    ASSERT_TRUE(Pump([&] { return first.GetUpdatesReceived() == 2; }, {&first}));

    // Redirected: the old connection closes and the row goes to the new server.
    RakNet::BitStream redirect;
    redirect.Write(uint8_t(201));
    const RakNet::SystemAddress to = Loopback(moved.GetPort());
    redirect.WriteSystemAddress(to.binaryAddress, to.port);
    redirect.WriteSystemAddress(to.binaryAddress, 50005);
    std::vector<uint8_t> bytes(redirect.GetData(), redirect.GetData() + redirect.GetNumberOfBytesUsed());
    master->ProcessPacket(PacketOf(bytes));
    EXPECT_TRUE(log.Contains("Redirecting master server host updates to " + std::string("127.0.0.1|") +
                             std::to_string(moved.GetPort())));
    EXPECT_TRUE(log.Contains("Changing facilitator location to 127.0.0.1|50005"));
    ASSERT_EQ(s_Redirects.size(), 1u);
    EXPECT_EQ(s_Redirects[0].first.port, 50005);
    // The new connection's registration falls within 2 s of the last update; the next periodic update
    // takes the row there.
    ASSERT_TRUE(Pump([&] { return hostPeer.IsConnected(to); }, {&first, &moved}));
    s_Now += 11;
    ASSERT_TRUE(Pump([&] { return moved.GetRowCount("plimo-test") == 1; }, {&first, &moved}));
    EXPECT_TRUE(Pump([&] { return !hostPeer.IsConnected(Loopback(first.GetPort())); }, {&first, &moved}));
}

TEST_F(MasterServerInterfaceTest, TheQuitHookRestoresTheDefaults)
{
    LegacyServiceLimits limits;
    LegacyMasterServer server(limits);
    ASSERT_TRUE(server.Start(0));
    master->SetAddress("127.0.0.1");
    master->SetPort(server.GetPort());
    master->SetUpdateRate(3);
    master->SetDedicatedServer(true);
    master->QueryHostList("Sample");
    EXPECT_TRUE(master->GetOwnPeer().IsActive());
    master->NetworkOnQuit();
    EXPECT_FALSE(master->GetOwnPeer().IsActive());
    EXPECT_STREQ(master->GetAddress().c_str(), "");
    EXPECT_EQ(master->GetPort(), 23466);
    EXPECT_EQ(master->GetUpdateRate(), 10);
    EXPECT_FALSE(master->GetDedicatedServer());
    EXPECT_EQ(master->GetRowId(), -1);
    EXPECT_FALSE(master->IsRegistered());
    EXPECT_TRUE(master->GetHostList().empty());
    // No query is left pending: a new one starts a connection again.
    master->SetAddress("127.0.0.1");
    master->SetPort(server.GetPort());
    master->QueryHostList("Sample");
    ASSERT_TRUE(Pump([&] { return server.GetQueriesReceived() == 1; }, {&server}));
}
// The network manager's disconnect closes the interface's query connection with its own peer; a later
// query connects again.
TEST_F(MasterServerInterfaceTest, TheNetworkManagersDisconnectClosesTheQueryConnection)
{
    LegacyServiceLimits limits;
    LegacyMasterServer server(limits);
    ASSERT_TRUE(server.Start(0));
    master->SetAddress("127.0.0.1");
    master->SetPort(server.GetPort());
    master->QueryHostList("Sample");
    ASSERT_TRUE(Pump([&] { return server.GetQueriesReceived() == 1; }, {&server}));
    ASSERT_TRUE(master->GetOwnPeer().IsActive());

    NetworkManager* manager = static_cast<NetworkManager*>(
        Object::CreateObjectOfType(NetworkManager::GetClassTypeRecord(), 0, kMemBaseObject));
    Object* const previous = GetGameManager(kMasterServerInterface);
    SetGameManager(kMasterServerInterface, master);
    manager->Disconnect(200, true);
    EXPECT_FALSE(master->GetOwnPeer().IsActive());
    Object::DestroyAndFree(manager);
    SetGameManager(kMasterServerInterface, previous);

    master->QueryHostList("Sample");
    EXPECT_TRUE(Pump([&] { return server.GetQueriesReceived() == 2; }, {&server}));
}
} // namespace MasterServerInterfaceTests

namespace MasterServerInterfaceTests
{
// The program as the player's cases start it: its ports on the first lines, its services behind them,
// and its end once its connections came and went.
TEST(MasterServerProgram, PrintsItsPortsServesAndEndsAfterItsConnections)
{
    FILE* program = popen((std::string(PLIMO_MASTER_SERVER) +
                           " --deadline-ms 20000 --connections 1 --notice welcome --tester --nat-type 3")
                              .c_str(),
                          "r");
    ASSERT_NE(program, nullptr);
    unsigned port = 0, testerPort = 0;
    ASSERT_EQ(std::fscanf(program, "port %u", &port), 1);
    ASSERT_EQ(std::fscanf(program, " tester-port %u", &testerPort), 1);

    // The notice arrives on connecting, its text exactly.
    RakNet::RakPeer peer;
    ASSERT_TRUE(peer.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(peer.Connect("127.0.0.1", uint16_t(port), "", 0));
    std::string notice;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (notice.empty() && std::chrono::steady_clock::now() < end)
    {
        while (RakNet::Packet* packet = peer.Receive())
        {
            if (packet->length > 5 && packet->data[0] == 202)
                notice.assign(reinterpret_cast<const char*>(packet->data + 5), packet->length - 5);
            peer.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(notice, "welcome");

    // The tester beside it answers with the NAT type it was given.
    RakNet::RakPeer tester;
    ASSERT_TRUE(tester.Startup(1, 0, "127.0.0.1"));
    ASSERT_TRUE(tester.Connect("127.0.0.1", uint16_t(testerPort), "", 0));
    int natType = -1;
    const auto testerEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (natType < 0 && std::chrono::steady_clock::now() < testerEnd)
    {
        while (RakNet::Packet* packet = tester.Receive())
        {
            if (packet->length > 0 && packet->data[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED)
            {
                const uint8_t request = 107;
                tester.Send(&request, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet->systemAddress,
                            false);
            }
            if (packet->length == 2 && packet->data[0] == 108)
                natType = packet->data[1];
            tester.DeallocatePacket(packet);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(natType, 3);

    // Its one connection ends: so does the program, well before its deadline.
    const auto closing = std::chrono::steady_clock::now();
    peer.Shutdown();
    EXPECT_EQ(pclose(program), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(10));
    tester.Shutdown();

    // An option it does not know is refused.
    EXPECT_NE(std::system((std::string(PLIMO_MASTER_SERVER) + " --no-such-option 2>/dev/null").c_str()), 0);
}
} // namespace MasterServerInterfaceTests
