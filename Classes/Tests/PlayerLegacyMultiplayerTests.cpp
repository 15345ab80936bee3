#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Classes/Tests/TestChildProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Two real players in one session over UDP on 127.0.0.1: one runs as server, the other connects. Each
// runs under a frame limit, and the test ends both by their ids at its deadline.

namespace
{
using MultiplayerClock = std::chrono::steady_clock;
constexpr std::chrono::seconds kMultiplayerDeadline(90);

// A UDP port on 127.0.0.1 that nothing holds right now.
unsigned FreeLoopbackUDPPort()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    unsigned port = 0;
    if (probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (probe >= 0)
        close(probe);
    return port;
}

// One player process, its output going to a file the test reads while it runs.
class MultiplayerPlayer
{
public:
    MultiplayerPlayer(const fs::path& bundle, const fs::path& log)
        : MultiplayerPlayer({PLIMO_PLAYER_PROGRAM, "-bundle", bundle.string(), "-batchmode", "-frames", "200000"}, log)
    {
    }
    // Any program, as the master server.
    MultiplayerPlayer(const std::vector<std::string>& args, const fs::path& log) : m_Log(log)
    {
        m_Process.StartWithLog(args, log);
    }
    bool Running() const { return m_Process.Running(); }
    std::string Output() const { return fs::exists(m_Log) ? ReadText(m_Log) : std::string(); }
    // Waits until the output holds the text, the process ends or the deadline passes.
    bool WaitFor(const std::string& text, MultiplayerClock::time_point deadline)
    {
        while (MultiplayerClock::now() < deadline)
        {
            if (Output().find(text) != std::string::npos)
                return true;
            if (Exited())
                return Output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Exited() { return m_Process.Exited(); }
    bool WaitForExit(MultiplayerClock::time_point deadline) { return m_Process.WaitForExit(deadline); }
    void Kill() { m_Process.Stop(SIGKILL); }
    int Status() const { return m_Process.Status(); }

private:
    fs::path m_Log;
    TestChildProcess m_Process;
};

// The client script's "received" positions in order.
std::vector<double> ReceivedPositions(const std::string& output)
{
    std::vector<double> positions;
    const std::string mark = "NetworkTestScript: received ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
        positions.push_back(std::stod(output.substr(at + mark.size(), 8)));
    return positions;
}

// The managers with the network manager at debug level 1 in slot 13's place.
std::string MultiplayerManagers(bool withMasterServer)
{
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    if (withMasterServer)
        managers.insert(managers.rfind(']'), R"(,
  {"localIdentifier": 15, "classID": 155, "className": "MasterServerInterface", "version": 1, "fields": []}
)");
    managers.insert(managers.rfind(']'), R"(,
  {"localIdentifier": 14, "classID": 149, "className": "NetworkManager", "version": 1, "fields": [
    {"name": "m_DebugLevel", "type": "int", "value": 1},
    {"name": "m_Sendrate", "type": "float", "value": 15.0},
    {"name": "m_AssetToPrefab", "type": "map", "element": {"type": "pair", "fields": [
       {"name": "first", "type": "GUID", "fields": [
         {"name": "data[0]", "type": "unsigned int"}, {"name": "data[1]", "type": "unsigned int"},
         {"name": "data[2]", "type": "unsigned int"}, {"name": "data[3]", "type": "unsigned int"}]},
       {"name": "second", "type": "PPtr<GameObject>"}]}, "value": []}]}
)");
    return managers;
}

// A network view observing the transform of its game object under a scene view ID, reliable
// delta-compressed.
std::string MultiplayerViewDescription(int viewID, int gameObjectID, int sceneViewID)
{
    return R"(,
  {"localIdentifier": )" + std::to_string(viewID) +
           R"(, "classID": 148, "className": "NetworkView", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(gameObjectID) + R"(}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_StateSynchronization", "type": "int", "value": 1},
    {"name": "m_Observed", "type": "PPtr<Component>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(gameObjectID + 1) + R"(}},
    {"name": "m_ViewID", "type": "NetworkViewID", "flags": 16, "fields": [
       {"name": "m_ID", "type": "unsigned int"}, {"name": "m_Type", "type": "unsigned int"}],
     "value": {"m_ID": )" + std::to_string(sceneViewID) + R"(, "m_Type": 1}}]}
)";
}

// Master server and proxy ports of 0 leave them out; with client moves the client takes the second object
// and moves it that many steps.
struct MultiplayerServices
{
    unsigned masterServerPort = 0;
    unsigned proxyPort = 0;
    int clientMoves = 0;
    int timeoutMs = 2000;
};

fs::path MultiplayerBundle(const std::string& name, const std::string& role, unsigned port, float quitAt = -1.0f,
                           const MultiplayerServices& services = MultiplayerServices())
{
    const std::string fields = R"(,
    {"name": "role", "type": "string", "value": ")" + role + R"("},
    {"name": "address", "type": "string", "value": "127.0.0.1"},
    {"name": "port", "type": "int", "value": )" + std::to_string(port) + R"(},
    {"name": "password", "type": "string", "value": ""},
    {"name": "timeoutMs", "type": "int", "value": )" + std::to_string(services.timeoutMs) + R"(},
    {"name": "moves", "type": "int", "value": 20},
    {"name": "quitAt", "type": "float", "value": )" + std::to_string(quitAt) + R"(},
    {"name": "masterServerPort", "type": "int", "value": )" + std::to_string(services.masterServerPort) + R"(},
    {"name": "gameType", "type": "string", "value": "plimo-test"},
    {"name": "gameName", "type": "string", "value": "Sample"},
    {"name": "proxyPort", "type": "int", "value": )" + std::to_string(services.proxyPort) + R"(},
    {"name": "clientMoves", "type": "int", "value": )" + std::to_string(services.clientMoves) + "}";
    // The test script's object (20, transform 21) with its view (24) under scene view ID 1, and a second
    // object (30, transform 31) with its view (32) under scene view ID 2.
    std::string level = WithComponentOn(SampleLevelWithTestScript("NetworkTestScript", fields), 20, 24);
    level.insert(level.rfind(']'), MultiplayerViewDescription(24, 20, 1) + ScriptedGameObjectDescription(30, "Taken") +
                                       MultiplayerViewDescription(32, 30, 2));
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(MultiplayerManagers(services.masterServerPort != 0));
    files["level0"] = Serialize(level);
    return MakeBundle(name, files, false);
}
// The value after "<name> " in the program's output, 0 until it is there.
unsigned PrintedPort(const std::string& output, const std::string& name)
{
    const size_t at = output.find(name + " ");
    return at == std::string::npos ? 0u : unsigned(std::stoul(output.substr(at + name.size() + 1)));
}
} // namespace

// The server registers its game with the master server program; the client finds it in the host list and
// connects at the listed port.
TEST(PlayerLegacyMultiplayer, AClientFindsTheRegisteredServerInTheHostListAndConnects)
{
    const MultiplayerClock::time_point deadline = MultiplayerClock::now() + kMultiplayerDeadline;
    const fs::path scratch = fs::path(PLIMO_TEST_SCRATCH);
    fs::create_directories(scratch);
    MultiplayerPlayer master({PLIMO_MASTER_SERVER, "--deadline-ms", "80000"}, scratch / "MultiplayerMaster.log");
    ASSERT_TRUE(master.WaitFor("\n", deadline)) << master.Output();
    MultiplayerServices services;
    services.masterServerPort = PrintedPort(master.Output(), "port");
    ASSERT_NE(services.masterServerPort, 0u) << master.Output();
    const unsigned port = FreeLoopbackUDPPort();
    ASSERT_NE(port, 0u);
    const fs::path serverBundle = MultiplayerBundle("MultiplayerListedServer", "server", port, 0.0f, services);
    const fs::path clientBundle = MultiplayerBundle("MultiplayerListedClient", "client", 0, 1.0f, services);

    MultiplayerPlayer server(serverBundle, serverBundle.parent_path() / "MultiplayerListedServer.log");
    ASSERT_TRUE(server.WaitFor("NetworkTestScript: OnMasterServerEvent 3", deadline)) << server.Output();
    MultiplayerPlayer client(clientBundle, clientBundle.parent_path() / "MultiplayerListedClient.log");
    EXPECT_TRUE(client.WaitFor("NetworkTestScript: OnConnectedToServer", deadline)) << client.Output();
    EXPECT_TRUE(client.WaitForExit(deadline)) << client.Output();
    EXPECT_TRUE(server.WaitForExit(deadline)) << server.Output();
    master.Kill();
    const std::string clientOutput = client.Output();
    EXPECT_NE(clientOutput.find("NetworkTestScript: OnMasterServerEvent 4"), std::string::npos) << clientOutput;
    // A server that also plays counts itself among its players and its limit.
    EXPECT_NE(clientOutput.find("NetworkTestScript: row \"Sample\" 1/5 port " + std::to_string(port)),
              std::string::npos)
        << clientOutput;
    EXPECT_NE(clientOutput.find("NetworkTestScript: Connect 0"), std::string::npos) << clientOutput;
    EXPECT_NE(server.Output().find("NetworkTestScript: OnPlayerConnected 1"), std::string::npos) << server.Output();
    for (const std::string& output : {server.Output(), clientOutput})
        EXPECT_FALSE(MentionsAnyOf(output, {"rror", "xception", "UNREGISTERED"})) << output;
}

// Both players reach each other only through the test proxy: the server asks it for a relay, the client
// connects through it, and the server registers the client as proxied. The way back works too: the client
// takes an object, and its call and the object's state reach the server, as does the view-ID batch the
// client asked for on the way there.
TEST(PlayerLegacyMultiplayer, AClientConnectsThroughTheProxy)
{
    const MultiplayerClock::time_point deadline = MultiplayerClock::now() + kMultiplayerDeadline;
    const fs::path scratch = fs::path(PLIMO_TEST_SCRATCH);
    fs::create_directories(scratch);
    MultiplayerPlayer master({PLIMO_MASTER_SERVER, "--deadline-ms", "80000", "--proxy"},
                             scratch / "MultiplayerProxy.log");
    ASSERT_TRUE(master.WaitFor("proxy-port ", deadline)) << master.Output();
    ASSERT_TRUE(master.WaitFor("\n", deadline));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MultiplayerServices services;
    services.proxyPort = PrintedPort(master.Output(), "proxy-port");
    ASSERT_NE(services.proxyPort, 0u) << master.Output();
    services.clientMoves = 8;
    const unsigned port = FreeLoopbackUDPPort();
    ASSERT_NE(port, 0u);
    const fs::path serverBundle = MultiplayerBundle("MultiplayerProxiedServer", "server", port, 0.0f, services);
    const fs::path clientBundle = MultiplayerBundle("MultiplayerProxiedClient", "client", port, 1.0f, services);

    MultiplayerPlayer server(serverBundle, serverBundle.parent_path() / "MultiplayerProxiedServer.log");
    ASSERT_TRUE(server.WaitFor("Sending init req. to proxy server at 127.0.0.1|", deadline)) << server.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    MultiplayerPlayer client(clientBundle, clientBundle.parent_path() / "MultiplayerProxiedClient.log");
    EXPECT_TRUE(client.WaitFor("NetworkTestScript: OnConnectedToServer", deadline)) << client.Output();
    EXPECT_TRUE(server.WaitFor("Registering new proxied client 127.0.0.1|", deadline)) << server.Output();
    // The buffered call and the moving object's state reach the client wrapped for the proxy.
    EXPECT_TRUE(client.WaitFor("NetworkTestScript: received 1.00", deadline)) << client.Output();
    // The client's first ID is the first of its two batches after the server's two, 50 each; taking it
    // leaves fewer than 100, so it asks for one more, which comes back through the proxy.
    EXPECT_TRUE(server.WaitFor("NetworkTestScript: TakeView 100 from 1", deadline)) << server.Output();
    EXPECT_TRUE(client.WaitFor("NetworkTestScript: view ID batches 3", deadline)) << client.Output();
    EXPECT_TRUE(server.WaitFor("NetworkTestScript: client object at 4.00", deadline)) << server.Output();
    EXPECT_TRUE(client.WaitForExit(deadline)) << client.Output();
    EXPECT_TRUE(server.WaitForExit(deadline)) << server.Output();
    master.Kill();
    const std::string clientOutput = client.Output();
    const std::string serverOutput = server.Output();
    for (const std::string* output : {&serverOutput, &clientOutput})
        EXPECT_FALSE(MentionsAnyOf(*output, {"rror", "xception", "UNREGISTERED"})) << *output;
    EXPECT_NE(clientOutput.find("Sending init req. to 127.0.0.1|" + std::to_string(port) + ", relayed through proxy"),
              std::string::npos)
        << clientOutput;
    EXPECT_NE(clientOutput.find("NetworkTestScript: Greet 42 hello from 0"), std::string::npos) << clientOutput;
    EXPECT_NE(server.Output().find("NetworkTestScript: OnPlayerConnected 1"), std::string::npos) << server.Output();
}

TEST(PlayerLegacyMultiplayer, TwoPlayersConnectCallAndSynchroniseThenTheClientSeesTheServerGo)
{
    const unsigned port = FreeLoopbackUDPPort();
    ASSERT_NE(port, 0u);
    const fs::path serverBundle = MultiplayerBundle("MultiplayerServer", "server", port);
    const fs::path clientBundle = MultiplayerBundle("MultiplayerClient", "client", port);
    const MultiplayerClock::time_point deadline = MultiplayerClock::now() + kMultiplayerDeadline;

    MultiplayerPlayer server(serverBundle, serverBundle.parent_path() / "MultiplayerServer.log");
    ASSERT_TRUE(server.Running());
    ASSERT_TRUE(server.WaitFor("NetworkTestScript: InitializeServer 0", deadline)) << server.Output();
    MultiplayerPlayer client(clientBundle, clientBundle.parent_path() / "MultiplayerClient.log");
    ASSERT_TRUE(client.Running());

    // The server moves its object 20 times, 0.25 each, once the client is there.
    EXPECT_TRUE(server.WaitFor("NetworkTestScript: moved to 5.00", deadline)) << server.Output();
    EXPECT_TRUE(client.WaitFor("NetworkTestScript: received 5.00", deadline)) << client.Output();
    const std::string serverOutput = server.Output();
    const auto killed = MultiplayerClock::now();
    server.Kill();
    // The peer time-out is 2 s; the frame that notices it comes soon after.
    EXPECT_TRUE(client.WaitFor("NetworkTestScript: OnDisconnectedFromServer 20", deadline)) << client.Output();
    EXPECT_LT(MultiplayerClock::now() - killed, std::chrono::seconds(6));
    EXPECT_TRUE(client.WaitForExit(deadline));
    const std::string clientOutput = client.Output();

    EXPECT_NE(serverOutput.find("New connection established (127.0.0.1|"), std::string::npos) << serverOutput;
    EXPECT_NE(serverOutput.find("NetworkTestScript: OnPlayerConnected 1"), std::string::npos) << serverOutput;
    EXPECT_NE(serverOutput.find("NetworkTestScript: Greet 42 hello from 0"), std::string::npos) << serverOutput;
    EXPECT_NE(clientOutput.find("NetworkTestScript: Connect 0"), std::string::npos) << clientOutput;
    EXPECT_NE(clientOutput.find("Set player ID to 1"), std::string::npos) << clientOutput;
    EXPECT_NE(clientOutput.find("NetworkTestScript: OnConnectedToServer"), std::string::npos) << clientOutput;
    // The call buffered before the client came is run there, from the server (player 0).
    EXPECT_NE(clientOutput.find("NetworkTestScript: Greet 42 hello from 0"), std::string::npos) << clientOutput;
    // Positions arrive in order, most steps among them, and the last is the server's last.
    const std::vector<double> received = ReceivedPositions(clientOutput);
    ASSERT_FALSE(received.empty()) << clientOutput;
    EXPECT_GE(received.size(), 10u) << clientOutput;
    for (size_t i = 1; i < received.size(); ++i)
        EXPECT_GT(received[i], received[i - 1]) << clientOutput;
    EXPECT_EQ(received.back(), 5.0) << clientOutput;
    for (const std::string* output : {&serverOutput, &clientOutput})
        EXPECT_FALSE(MentionsAnyOf(*output, {"rror", "xception", "UNREGISTERED"})) << *output;
}

// A client that quits while connected says goodbye on its way out: its scripts hear the disconnect (19)
// after "OnApplicationQuit", and the server sees the player leave at once rather than after the time-out.
TEST(PlayerLegacyMultiplayer, AClientThatQuitsDisconnectsOnItsWayOut)
{
    const unsigned port = FreeLoopbackUDPPort();
    ASSERT_NE(port, 0u);
    // The server's time-out is long, so that a leave it sees soon can only be the client's goodbye, however
    // slowly a loaded machine runs the players.
    MultiplayerServices longTimeout;
    longTimeout.timeoutMs = 30000;
    const fs::path serverBundle = MultiplayerBundle("MultiplayerQuitServer", "server", port, 0.0f, longTimeout);
    const fs::path clientBundle = MultiplayerBundle("MultiplayerQuitClient", "client", port, 1.0f);
    const MultiplayerClock::time_point deadline = MultiplayerClock::now() + kMultiplayerDeadline;
    MultiplayerPlayer server(serverBundle, serverBundle.parent_path() / "MultiplayerQuitServer.log");
    ASSERT_TRUE(server.WaitFor("NetworkTestScript: InitializeServer 0", deadline)) << server.Output();
    MultiplayerPlayer client(clientBundle, clientBundle.parent_path() / "MultiplayerQuitClient.log");
    ASSERT_TRUE(client.WaitForExit(deadline)) << client.Output();
    const auto quit = MultiplayerClock::now();
    EXPECT_EQ(client.Status(), 0);
    const std::string clientOutput = client.Output();
    EXPECT_NE(clientOutput.find("NetworkTestScript: received 1.00"), std::string::npos) << clientOutput;
    EXPECT_NE(clientOutput.find("NetworkTestScript: OnDisconnectedFromServer 19"), std::string::npos) << clientOutput;
    EXPECT_TRUE(server.WaitFor("NetworkTestScript: OnPlayerDisconnected 1", deadline)) << server.Output();
    EXPECT_LT(MultiplayerClock::now() - quit, std::chrono::seconds(15));
    EXPECT_NE(server.Output().find("A client has disconnected from this server. Player ID 1, IP 127.0.0.1|"),
              std::string::npos)
        << server.Output();
    // The server quits when its player left.
    EXPECT_TRUE(server.WaitForExit(deadline));
    EXPECT_EQ(server.Status(), 0);
}
