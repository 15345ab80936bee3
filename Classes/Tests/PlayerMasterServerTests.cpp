/*
 * Starts the master server as a child process, registers one host row with it from this process,
 * then runs the player with a script that asks for the hosts of the same game type. The port the
 * server prints links the three: the host connects to it and the script gets it as a field. The
 * row must be in place before the player starts, and the host must disconnect before the test
 * waits for the server to end.
 */
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/RakPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

// The master server interface in the real player: a client's test script asks the master server
// program on 127.0.0.1 for a game type's hosts and logs what came back.

namespace
{
// The interface's object in slot 14's place; it stores nothing.
const char* const kMasterServerInterfaceObject = R"(,
  {"localIdentifier": 15, "classID": 155, "className": "MasterServerInterface", "version": 1, "fields": []}
)";

std::string MasterServerManagersText()
{
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    // The last bracket closes the object list, so the text goes in behind the existing objects;
    // that is why it begins with a comma.
    managers.insert(managers.rfind(']'), kMasterServerInterfaceObject);
    return managers;
}

// The next packet whose identifier is id, waiting at most 5 s.
bool WaitForPacket(RakNet::RakPeer& peer, uint8_t id)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
        // Empties the queue before sleeping again. Packets with another identifier are dropped, so
        // two waits on one peer must follow the order in which their packets arrive.
        while (RakNet::Packet* packet = peer.Receive())
        {
            // The identifier is read before the packet is given back, and an empty packet never
            // matches.
            const bool found = packet->length > 0 && packet->data[0] == id;
            peer.DeallocatePacket(packet);
            if (found)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// A host row as a registering server sends it: 3 players of 8 on port 25001.
bool RegisterHostRow(RakNet::RakPeer& host, uint16_t masterPort)
{
    if (!host.Startup(1, 0, "127.0.0.1") || !host.Connect("127.0.0.1", masterPort, "", 0) ||
        !WaitForPacket(host, RakNet::ID_CONNECTION_REQUEST_ACCEPTED))
        return false;
    // The names, the types and the cells filled below go together by position: index 6 is "Port",
    // numeric, 25001.
    const char* const names[] = {"NAT",         "Game name",  "Connected players", "Player limit",
                                 "Password protected", "IP address", "Port", "Comment"};
    const RakNet::CellType types[] = {RakNet::kCellNumeric, RakNet::kCellString, RakNet::kCellNumeric,
                                      RakNet::kCellNumeric, RakNet::kCellNumeric, RakNet::kCellBinary,
                                      RakNet::kCellNumeric, RakNet::kCellString};
    RakNet::DatabaseCellUpdate cells[8];
    for (int i = 0; i < 8; ++i)
    {
        cells[i].columnName.assign(names[i]);
        cells[i].type = types[i];
    }
    cells[0].cell.SetNumber(0);
    cells[1].cell.SetText("Sample");
    cells[2].cell.SetNumber(3);
    cells[3].cell.SetNumber(8);
    cells[4].cell.SetNumber(0);
    char address[16] = "127.0.0.1";
    // The whole 16-byte array is sent, the 9 characters of the address and 7 zero bytes.
    cells[5].cell.SetBinary(address, sizeof(address));
    cells[6].cell.SetNumber(25001);
    cells[7].cell.SetText("");
    const uint8_t version[3] = {2, 0, 0};
    RakNet::LightweightDatabaseClient client;
    // The database client works through the host's existing connection, so its answer arrives in
    // the host's own packet queue.
    client.Attach(&host);
    RakNet::SystemAddress master;
    inet_pton(AF_INET, "127.0.0.1", &master.binaryAddress);
    master.port = masterPort;
    // The game type here must match the script's gameType field in the test. The row counts as
    // registered only once packet 200 has come back.
    return client.UpdateRow(version, 3, "plimo-test", false, 0, cells, 8, master) && WaitForPacket(host, 200);
}
} // namespace

TEST(PlayerMasterServer, AClientsScriptReceivesTheHostListOfItsGameType)
{
    // The master server ends once the host and the player came and went, or after a minute.
    FILE* server = popen((std::string(PLIMO_MASTER_SERVER) + " --deadline-ms 60000 --connections 2").c_str(), "r");
    ASSERT_NE(server, nullptr);
    unsigned port = 0;
    // Blocks until the server has printed its port, which also shows that it is running.
    ASSERT_EQ(std::fscanf(server, "port %u", &port), 1);
    RakNet::RakPeer host;
    ASSERT_TRUE(RegisterHostRow(host, uint16_t(port)));

    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(MasterServerManagersText());
    files["level0"] = Serialize(SampleLevelWithTestScript("MasterServerClientScript", R"(,
    {"name": "masterServerPort", "type": "int", "value": )" + std::to_string(port) + R"(},
    {"name": "gameType", "type": "string", "value": "plimo-test"})"));
    const PlayerRun run = RunPlayer(MakeBundle("MasterServerClient", files, false), "-batchmode -frames 4000");
    // The server counts two connections, the host's and the player's. Without this shutdown pclose
    // would wait for the server's one-minute deadline.
    host.Shutdown();
    EXPECT_EQ(pclose(server), 0);

    // Checked only after the server has been waited for, so a failed player run does not leave the
    // child process behind.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("MasterServerClientScript: OnMasterServerEvent 4"), std::string::npos) << run.output;
    // These are the values of RegisterHostRow after their way through the server and the script:
    // name, players, limit, port and address.
    EXPECT_NE(run.output.find("MasterServerClientScript: row \"Sample\" 3/8 port 25001 address 127.0.0.1"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("out of frames"), std::string::npos) << run.output;
}
