#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/RakPeer.h"
#include "Platform/RakNet/Tests/HandshakeFlood.h"
#include "Tools/MasterServer/MasterServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The master server fed more than it keeps: rows past its bounds are dropped, a reply always fits one
// message, and a host's rows go with its connection. Waits are counted in service turns, 2 ms apart.

namespace MasterServerBoundsTests
{
const uint8_t kVersion[3] = {2, 0, 0};
const int kTurns = 5000;

struct Host
{
    RakNet::RakPeer peer;
    RakNet::SystemAddress master;
};

class MasterServerBounds : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(master.Start(0)); }

    bool PollUntil(const std::function<bool()>& done, int turns = kTurns)
    {
        for (int turn = 0; turn < turns; ++turn)
        {
            master.Poll();
            for (auto& host : hosts)
                while (RakNet::Packet* packet = host->peer.Receive())
                {
                    if (packet->length > 0 && packet->data[0] == RakNet::ID_DATABASE_QUERY_REPLY)
                        reply.assign(packet->data, packet->data + packet->length);
                    host->peer.DeallocatePacket(packet);
                }
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // A host connected to the master server within the turns.
    Host& Connect(int turns = kTurns)
    {
        hosts.push_back(std::make_unique<Host>());
        Host& host = *hosts.back();
        host.master = RakNet::SystemAddress{htonl(INADDR_LOOPBACK), master.GetPort()};
        EXPECT_TRUE(host.peer.Startup(1, 0, "127.0.0.1"));
        EXPECT_TRUE(host.peer.Connect("127.0.0.1", master.GetPort(), "", 0));
        const int seen = master.GetConnectionsSeen();
        EXPECT_TRUE(PollUntil([&] { return master.GetConnectionsSeen() > seen; }, turns));
        return host;
    }

    // New rows of the game type, each with a comment of the given size; waits until the server has them.
    void Register(Host& host, int rows, size_t commentBytes)
    {
        const std::string comment(commentBytes, 'c');
        RakNet::DatabaseCellUpdate cells[2];
        cells[0].columnName = core::string("Game name", kMemNetwork);
        cells[0].type = RakNet::kCellString;
        cells[0].cell.SetText("bounded");
        cells[1].columnName = core::string("Comment", kMemNetwork);
        cells[1].type = RakNet::kCellString;
        cells[1].cell.SetText(comment.c_str());
        const int before = master.GetUpdatesReceived();
        for (int i = 0; i < rows; ++i)
        {
            RakNet::BitStream update;
            RakNet::LightweightDatabaseClient::WriteRowUpdate(update, kVersion, 3, "Bounds", false, 0, cells,
                                                              2);
            ASSERT_TRUE(host.peer.Send(update, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                                       host.master, false));
        }
        ASSERT_TRUE(PollUntil([&] { return master.GetUpdatesReceived() == before + rows; }));
    }

    LegacyServiceLimits limits;
    LegacyMasterServer master{limits};
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<uint8_t> reply;
};

TEST_F(MasterServerBounds, RowsPastTheBoundsOfAHostARowOrAGameTypeAreDropped)
{
    // Four rows per host by default, however many it sends.
    Host& first = Connect();
    Register(first, 6, 10);
    EXPECT_EQ(master.GetRowCount("Bounds"), 4u);
    // A row larger than a row may be is not stored at all (a 10 MB comment would not even be sent).
    Host& second = Connect();
    Register(second, 1, LegacyMasterServer::RowLimits().rowBytes);
    EXPECT_EQ(master.GetRowCount("Bounds"), 4u);

    // A game type holds at most its share of rows, whoever sends them.
    LegacyMasterServer::RowLimits small;
    small.rowsPerHost = 10;
    small.rowsPerTable = 6;
    master.SetRowLimits(small);
    Register(second, 5, 10);
    EXPECT_EQ(master.GetRowCount("Bounds"), 6u);
}

TEST_F(MasterServerBounds, AReplyHoldsTheRowsThatFitOneMessage)
{
    LegacyMasterServer::RowLimits roomy;
    roomy.rowsPerHost = 100;
    roomy.rowBytes = 64 * 1024;
    master.SetRowLimits(roomy);
    Host& host = Connect();
    // 40 rows of 60 kB: more than one message may hold.
    Register(host, 40, 60 * 1024);
    ASSERT_EQ(master.GetRowCount("Bounds"), 40u);

    RakNet::BitStream query;
    RakNet::LightweightDatabaseClient::WriteTableQuery(query, kVersion, 3, "Bounds");
    ASSERT_TRUE(
        host.peer.Send(query, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, host.master, false));
    ASSERT_TRUE(PollUntil([&] { return !reply.empty(); }));
    EXPECT_LE(reply.size(), RakNet::kMaximumMessageSize);
    RakNet::BitStream input(reply.data(), reply.size());
    input.IgnoreBits(8);
    RakNet::DatabaseTable table;
    ASSERT_TRUE(table.Deserialize(input));
    // The first rows in order, as many as fit.
    const size_t rows = table.GetRows().size();
    EXPECT_GT(rows, 10u);
    EXPECT_LT(rows, 40u);
    for (size_t i = 1; i < rows; ++i)
        EXPECT_LT(table.GetRows()[i - 1]->rowId, table.GetRows()[i]->rowId);
}

TEST_F(MasterServerBounds, AHostsRowsGoWhenItDisconnectsOrIsLost)
{
    // A host that falls silent is given up after two seconds.
    master.SetTimeoutTime(2000);
    Host& leaving = Connect();
    Register(leaving, 3, 10);
    Host& silent = Connect();
    Register(silent, 2, 10);
    Host& staying = Connect();
    Register(staying, 1, 10);
    ASSERT_EQ(master.GetRowCount("Bounds"), 6u);
    leaving.peer.CloseConnection(leaving.master, true);
    EXPECT_TRUE(PollUntil([&] { return master.GetRowCount("Bounds") == 3u; }));

    // One that forgets the connection without a word stops refreshing it: its rows go with the time-out.
    silent.peer.CloseConnection(silent.master, false);
    EXPECT_TRUE(PollUntil([&] { return master.GetRowCount("Bounds") == 1u; }));

    // One that shuts its peer down goes too.
    staying.peer.Shutdown();
    EXPECT_TRUE(PollUntil([&] { return master.GetRowCount("Bounds") == 0u; }));
}
// 300 handshakes from one socket at 127.0.0.2 that never go on: a host that comes right after them is let
// in and registered as quickly as without them.
TEST_F(MasterServerBounds, AConnectFloodFromOneAddressDoesNotHoldAHostOut)
{
    HandshakeFlood flood;
    ASSERT_TRUE(flood.Start(master.GetPort()));
    // About a second of turns on an idle machine; without room kept free the host would wait out the flood.
    Host& host = Connect(500);
    Register(host, 1, 10);
    EXPECT_EQ(master.GetRowCount("Bounds"), 1u);
}
} // namespace MasterServerBoundsTests
