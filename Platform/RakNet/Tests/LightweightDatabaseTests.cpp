#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Platform/RakNet/StringCompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace LightweightDatabaseTests
{
// The bytes of a stream from its read position on, read whole bytes at a time across any bit offset.
std::vector<uint8_t> RestOf(RakNet::BitStream& stream)
{
    std::vector<uint8_t> bytes(stream.GetNumberOfUnreadBits() / 8);
    if (!bytes.empty())
        EXPECT_TRUE(stream.ReadBytes(bytes.data(), bytes.size()));
    return bytes;
}

// Skips the identifier, the prefix and a compressed table name, checking each.
void ExpectHead(RakNet::BitStream& stream, uint8_t id, const std::vector<uint8_t>& prefix, const char* table)
{
    uint8_t read = 0;
    ASSERT_TRUE(stream.Read(read));
    EXPECT_EQ(read, id);
    for (uint8_t expected : prefix)
    {
        ASSERT_TRUE(stream.Read(read));
        EXPECT_EQ(read, expected);
    }
    char name[64];
    const long length = RakNet::StringCompressor::DecodeString(name, sizeof(name), stream);
    ASSERT_GE(length, 0);
    EXPECT_EQ(std::string(name, size_t(length)), table);
}

RakNet::DatabaseCellUpdate Cell(const char* column, RakNet::CellType type)
{
    RakNet::DatabaseCellUpdate cell;
    cell.columnName.assign(column);
    cell.type = type;
    return cell;
}

const uint8_t kVersionBytes[3] = {2, 0, 0};

TEST(LightweightDatabase, RowUpdateQueryAndRemovalMatchHandMadeBytes)
{
    RakNet::DatabaseCellUpdate cells[3] = {Cell("NAT", RakNet::kCellNumeric), Cell("Game name", RakNet::kCellString),
                                           Cell("IP address", RakNet::kCellBinary)};
    cells[0].cell.SetNumber(1.0);
    cells[1].cell.SetText("Sample");
    const uint8_t address[4] = {'1', '2', '7', 0};
    cells[2].cell.SetBinary(address, sizeof(address));

    // A row update with its identifier: password bit 0, mode 1, identifier bit 1, then whole bytes.
    RakNet::BitStream update;
    RakNet::LightweightDatabaseClient::WriteRowUpdate(update, kVersionBytes, 3, "plimo-test", true, 42, cells, 3);
    ExpectHead(update, 76, {2, 0, 0}, "plimo-test");
    bool bit = true;
    uint8_t mode = 0;
    ASSERT_TRUE(update.Read(bit));
    EXPECT_FALSE(bit);
    ASSERT_TRUE(update.Read(mode));
    EXPECT_EQ(mode, 1);
    ASSERT_TRUE(update.Read(bit));
    EXPECT_TRUE(bit);
    const std::vector<uint8_t> expected = {
        0, 0, 0, 42, 3,                                                  // row id, cell count
        3, 'N', 'A', 'T', 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,               // numeric 1.0
        9, 'G', 'a', 'm', 'e', ' ', 'n', 'a', 'm', 'e', 1, 0, 0, 0, 6,   // string, length 6
        'S', 'a', 'm', 'p', 'l', 'e',                                    //
        10, 'I', 'P', ' ', 'a', 'd', 'd', 'r', 'e', 's', 's', 2, 0, 0, 0, 4, '1', '2', '7', 0};
    EXPECT_EQ(RestOf(update), expected);

    // Without an identifier the bit is 0 and the cell count follows at once.
    RakNet::BitStream fresh;
    RakNet::LightweightDatabaseClient::WriteRowUpdate(fresh, kVersionBytes, 3, "plimo-test", false, 42, cells, 1);
    ExpectHead(fresh, 76, {2, 0, 0}, "plimo-test");
    ASSERT_TRUE(fresh.Read(bit));
    ASSERT_TRUE(fresh.Read(mode));
    ASSERT_TRUE(fresh.Read(bit));
    EXPECT_FALSE(bit);
    EXPECT_EQ(RestOf(fresh), std::vector<uint8_t>({1, 3, 'N', 'A', 'T', 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));

    // The query: password bit 0, then no column subset, no filters, no row identifiers.
    RakNet::BitStream query;
    RakNet::LightweightDatabaseClient::WriteTableQuery(query, kVersionBytes, 3, "plimo-test");
    ExpectHead(query, 75, {2, 0, 0}, "plimo-test");
    ASSERT_TRUE(query.Read(bit));
    EXPECT_FALSE(bit);
    EXPECT_EQ(RestOf(query), std::vector<uint8_t>({0, 0, 0}));

    // The removal carries no version.
    RakNet::BitStream removal;
    RakNet::LightweightDatabaseClient::WriteRowRemoval(removal, "plimo-test", 7);
    ExpectHead(removal, 77, {}, "plimo-test");
    ASSERT_TRUE(removal.Read(bit));
    EXPECT_FALSE(bit);
    EXPECT_EQ(RestOf(removal), std::vector<uint8_t>({0, 0, 0, 7}));
}

TEST(LightweightDatabase, TheServerReadsWhatTheClientWrites)
{
    RakNet::DatabaseCellUpdate cells[2] = {Cell("Port", RakNet::kCellNumeric), Cell("Comment", RakNet::kCellString)};
    cells[0].cell.SetNumber(25000);
    cells[1].cell.SetText("");
    RakNet::BitStream update;
    RakNet::LightweightDatabaseClient::WriteRowUpdate(update, kVersionBytes, 3, "a-very-long-game-type-name-beyond-32",
                                                      false, 0, cells, 2);
    update.IgnoreBits(32);
    RakNet::DatabaseRowUpdate read;
    ASSERT_TRUE(RakNet::ReadRowUpdate(update, read));
    // Table names are cut to 32 characters.
    EXPECT_STREQ(read.tableName.c_str(), "a-very-long-game-type-name-beyon");
    EXPECT_FALSE(read.hasRowId);
    ASSERT_EQ(read.cells.size(), 2u);
    EXPECT_STREQ(read.cells[0].columnName.c_str(), "Port");
    EXPECT_EQ(read.cells[0].cell.number, 25000);
    EXPECT_FALSE(read.cells[1].cell.isEmpty);
    EXPECT_TRUE(read.cells[1].cell.bytes.empty());

    RakNet::BitStream query;
    RakNet::LightweightDatabaseClient::WriteTableQuery(query, kVersionBytes, 3, "Sample");
    query.IgnoreBits(32);
    RakNet::DatabaseQuery readQuery;
    ASSERT_TRUE(RakNet::ReadTableQuery(query, readQuery));
    EXPECT_STREQ(readQuery.tableName.c_str(), "Sample");

    // Every shorter copy of each message is refused.
    RakNet::BitStream full;
    RakNet::LightweightDatabaseClient::WriteRowUpdate(full, kVersionBytes, 3, "Sample", true, 5, cells, 2);
    for (size_t size = 4; size < full.GetNumberOfBytesUsed(); ++size)
    {
        RakNet::BitStream cut(full.GetData(), size);
        cut.IgnoreBits(32);
        RakNet::DatabaseRowUpdate partial;
        EXPECT_FALSE(RakNet::ReadRowUpdate(cut, partial)) << size;
    }
}

TEST(LightweightDatabase, TablesSurviveTheirRoundTripAndDamagedOnesAreRefused)
{
    RakNet::DatabaseTable table;
    EXPECT_EQ(table.AddColumn("Game name", RakNet::kCellString), 0);
    EXPECT_EQ(table.AddColumn("Port", RakNet::kCellNumeric), 1);
    EXPECT_EQ(table.AddColumn("IP address", RakNet::kCellBinary), 2);
    EXPECT_EQ(table.AddColumn("Port", RakNet::kCellNumeric), 1);
    table.AddRow(9).cells[0].SetText("second");
    RakNet::DatabaseRow& first = table.AddRow(3);
    first.cells[0].SetText("first");
    first.cells[1].SetNumber(25000);
    first.cells[2].SetBinary("127.0.0.1\0\0\0\0\0\0\0", 16);

    RakNet::BitStream stream;
    table.Serialize(stream);
    RakNet::BitStream copy(stream.GetData(), stream.GetNumberOfBytesUsed());
    RakNet::DatabaseTable read;
    ASSERT_TRUE(read.Deserialize(copy));
    ASSERT_EQ(read.GetRows().size(), 2u);
    // Rows in identifier order, an empty cell stays empty.
    EXPECT_EQ(read.GetRows()[0]->rowId, 3u);
    EXPECT_EQ(read.GetRows()[0]->cells[1].number, 25000);
    EXPECT_EQ(read.GetRows()[0]->cells[2].bytes.size(), 16u);
    EXPECT_EQ(read.GetRows()[1]->rowId, 9u);
    EXPECT_TRUE(read.GetRows()[1]->cells[1].isEmpty);

    // Every shorter copy is refused and leaves the table empty.
    for (size_t size = 0; size < stream.GetNumberOfBytesUsed(); ++size)
    {
        RakNet::BitStream cut(stream.GetData(), size);
        RakNet::DatabaseTable partial;
        EXPECT_FALSE(partial.Deserialize(cut)) << size;
        EXPECT_TRUE(partial.GetRows().empty());
        EXPECT_TRUE(partial.GetColumns().empty());
    }

    // Counts and sizes that claim more than the bytes hold.
    struct Damage
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } damages[] = {
        {"65 columns", {65}},
        {"a name longer than its bytes", {1, 20, 'a'}},
        {"an unknown cell type", {1, 1, 'a', 7, 0, 0, 0, 0}},
        {"a billion rows", {0, 0x40, 0, 0, 0}},
        {"a cell longer than the table", {1, 1, 'a', 2, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0xFF, 0xFF, 0xFF, 0xF0, 1}},
        {"a presence byte of 2", {1, 1, 'a', 2, 0, 0, 0, 1, 0, 0, 0, 1, 2}},
        {"a row id twice", {0, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 5}},
    };
    for (const Damage& damage : damages)
    {
        RakNet::BitStream bad(damage.bytes.data(), damage.bytes.size());
        RakNet::DatabaseTable refused;
        EXPECT_FALSE(refused.Deserialize(bad)) << damage.what;
        EXPECT_TRUE(refused.GetRows().empty()) << damage.what;
    }
}

TEST(NatPunchthroughClient, AConnectAtBecomesSuccessFromTheOtherSystem)
{
    RakNet::BitStream request;
    RakNet::NatPunchthroughClient::WriteOpenNATRequest(request, 0x0102030405060708ull);
    const std::vector<uint8_t> expectedRequest = {70, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::vector<uint8_t>(request.GetData(), request.GetData() + request.GetNumberOfBytesUsed()),
              expectedRequest);

    // GUID 9, address 127.0.0.1 complemented, port 25000, asked.
    std::vector<uint8_t> bytes = {72, 0, 0, 0, 0, 0, 0, 0, 9, 0x80, 0xFF, 0xFF, 0xFE, 0x61, 0xA8, 1};
    RakNet::Packet packet;
    packet.data = bytes.data();
    packet.length = bytes.size();
    ASSERT_TRUE(RakNet::NatPunchthroughClient::TranslatePacket(packet));
    EXPECT_EQ(packet.length, 2u);
    EXPECT_EQ(packet.data[0], 74);
    EXPECT_EQ(packet.data[1], 1);
    EXPECT_EQ(packet.guid, 9u);
    char text[32];
    packet.systemAddress.ToString(text, sizeof(text));
    EXPECT_STREQ(text, "127.0.0.1|25000");

    // Cut short, or any other message: left alone.
    for (size_t size : {size_t(1), size_t(9), size_t(15)})
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(size));
        cut[0] = 72;
        RakNet::Packet shorter;
        shorter.data = cut.data();
        shorter.length = cut.size();
        EXPECT_FALSE(RakNet::NatPunchthroughClient::TranslatePacket(shorter)) << size;
        EXPECT_EQ(shorter.data[0], 72);
    }
    uint8_t other[] = {69, 0, 0, 0, 0, 0, 0, 0, 9};
    RakNet::Packet unrelated;
    unrelated.data = other;
    unrelated.length = sizeof(other);
    EXPECT_FALSE(RakNet::NatPunchthroughClient::TranslatePacket(unrelated));
}
} // namespace LightweightDatabaseTests
