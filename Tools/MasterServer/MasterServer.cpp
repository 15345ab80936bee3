/*
 * Answers the packets of game hosts and clients, choosing a handler by the first byte of the
 * packet. m_Tables holds the rows by table name, while m_RowOwners ties a row id to the address
 * and table it was registered with. Updates and removals check the sender against m_RowOwners, and
 * rows leave both maps together through DropRow. m_Systems maps a connection's GUID to its
 * address, which is how a punch-through request finds its target. Updates and queries that cannot
 * be read get no answer.
 */
#include "Tools/MasterServer/MasterServer.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/NatPunchthroughClient.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <arpa/inet.h>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// First bytes of three messages: the id given to a new row, the redirect to other ports, and the
// notice text.
const uint8_t kMasterRowId = 200;
const uint8_t kMasterRedirect = 201;
const uint8_t kMasterNotice = 202;
// The version bytes every row update and query carries after its identifier.
const uint8_t kClientVersion[3] = {2, 0, 0};

bool Send(RakNet::RakPeer& peer, const RakNet::BitStream& stream, const RakNet::SystemAddress& to)
{
    // Everything goes out reliably on ordering channel 0, so a new connection receives its notice
    // before its redirect.
    return peer.Send(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
}

// Must run before the rest of an update or query is read, since it moves the stream past the three
// bytes. A packet that ends early fails as well.
bool ReadVersion(RakNet::BitStream& input)
{
    uint8_t version[3];
    return input.ReadBytes(version, sizeof(version)) && std::memcmp(version, kClientVersion, 3) == 0;
}

void WriteTableNameAnswer(RakNet::BitStream& output, uint8_t id, const std::string& table)
{
    output.Write(id);
    RakNet::WriteTableName(output, table.c_str());
}
} // namespace

LegacyMasterServer::~LegacyMasterServer()
{
    // The map holds raw pointers, so tables still present are freed here; DropRow erases the entry
    // of a table it frees, so none is freed twice.
    for (auto& entry : m_Tables)
        PLIMO_DELETE(entry.second, kMemNetwork);
}

RakNet::DatabaseTable& LegacyMasterServer::TableFor(const std::string& name)
{
    auto found = m_Tables.find(name);
    if (found != m_Tables.end())
        return *found->second;
    RakNet::DatabaseTable* table = PLIMO_NEW(RakNet::DatabaseTable, kMemNetwork);
    // HandleUpdate writes these four cells by index 0 to 3, so they must be added first and in
    // this order.
    table->AddColumn("Row id", RakNet::kCellNumeric);
    table->AddColumn("System address", RakNet::kCellString);
    table->AddColumn("System GUID", RakNet::kCellString);
    table->AddColumn("Last update", RakNet::kCellNumeric);
    m_Tables[name] = table;
    return *table;
}

size_t LegacyMasterServer::GetRowCount(const char* table) const
{
    auto found = m_Tables.find(table);
    return found == m_Tables.end() ? 0 : found->second->GetRows().size();
}

void LegacyMasterServer::Handle(RakNet::Packet& packet)
{
    RakNet::BitStream input(packet.data, packet.length);
    // Skips the identifier byte that the switch looks at, so that handlers start reading at the
    // payload.
    input.IgnoreBits(8);
    switch (packet.data[0])
    {
    case RakNet::ID_NEW_INCOMING_CONNECTION:
    {
        m_Systems[packet.guid] = packet.systemAddress;
        if (!m_Notice.empty())
        {
            RakNet::BitStream notice;
            notice.Write(kMasterNotice);
            // The length goes first as 32 bits, as the text is sent without a terminator.
            notice.Write(uint32_t(m_Notice.size()));
            notice.WriteBytes(m_Notice.data(), m_Notice.size());
            Send(m_Peer, notice, packet.systemAddress);
        }
        // Port 0, the default, means no redirect is sent.
        if (m_RedirectPort != 0)
        {
            uint32_t loopback = 0;
            inet_pton(AF_INET, "127.0.0.1", &loopback);
            RakNet::BitStream redirect;
            redirect.Write(kMasterRedirect);
            redirect.WriteSystemAddress(loopback, m_RedirectPort);
            redirect.WriteSystemAddress(loopback, m_RedirectFacilitatorPort);
            Send(m_Peer, redirect, packet.systemAddress);
        }
        return;
    }
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
    case RakNet::ID_CONNECTION_LOST:
        // The map is keyed by GUID, so the address has to be searched for. The loop stops at the
        // erase because the iterator is no longer valid after it.
        for (auto it = m_Systems.begin(); it != m_Systems.end(); ++it)
            if (it->second == packet.systemAddress)
            {
                m_Systems.erase(it);
                break;
            }
        DropRowsOf(packet.systemAddress);
        return;
    case RakNet::ID_DATABASE_UPDATE_ROW:
        HandleUpdate(packet, input);
        return;
    case RakNet::ID_DATABASE_QUERY_REQUEST:
        HandleQuery(packet, input);
        return;
    case RakNet::ID_DATABASE_REMOVE_ROW:
        HandleRemoval(packet, input);
        return;
    case RakNet::ID_NAT_PUNCHTHROUGH_REQUEST:
        HandlePunchthrough(packet, input);
        return;
    default:
        return;
    }
}

void LegacyMasterServer::HandleUpdate(RakNet::Packet& packet, RakNet::BitStream& input)
{
    RakNet::DatabaseRowUpdate update;
    if (!ReadVersion(input) || !RakNet::ReadRowUpdate(input, update))
        return;
    ++m_UpdatesReceived;
    // Column names count along with cell contents: a 4-byte name with a 10-byte value adds 14. A
    // row of exactly the limit still passes.
    size_t rowBytes = 0;
    for (const RakNet::DatabaseCellUpdate& cell : update.cells)
        rowBytes += cell.columnName.size() + cell.cell.bytes.size();
    if (rowBytes > m_RowLimits.rowBytes)
        return;
    uint32_t rowId = update.rowId;
    auto owner = update.hasRowId ? m_RowOwners.find(rowId) : m_RowOwners.end();
    // An id counts as known only if the same address registered it in the same table. Otherwise
    // the update is treated as a new row with a new id, so no host can change another's row.
    const bool known = owner != m_RowOwners.end() && owner->second.address == packet.systemAddress &&
                       owner->second.table == update.tableName.c_str();
    if (!known)
    {
        // The limits on row counts apply to new rows only, so a host at its limit can still
        // refresh what it has. With the default of 4 rows per host, a fifth is dropped. This runs
        // before TableFor, so a refused update creates no table and uses up no id.
        size_t owned = 0;
        for (const auto& entry : m_RowOwners)
            owned += entry.second.address == packet.systemAddress ? 1 : 0;
        auto found = m_Tables.find(update.tableName.c_str());
        if (owned >= m_RowLimits.rowsPerHost ||
            (found != m_Tables.end() && found->second->GetRows().size() >= m_RowLimits.rowsPerTable))
            return;
        rowId = m_NextRowId++;
    }
    RakNet::DatabaseTable& table = TableFor(update.tableName.c_str());
    RakNet::DatabaseRow& row = table.AddRow(rowId);
    m_RowOwners[rowId] = Owner{packet.systemAddress, packet.guid, update.tableName.c_str()};
    char address[32], guid[24];
    packet.systemAddress.ToString(address, sizeof(address));
    // The largest 64-bit value has 20 digits, which fits in 24 bytes with the terminator.
    std::snprintf(guid, sizeof(guid), "%" PRIu64, packet.guid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Started).count();
    row.cells[0].SetNumber(rowId);
    row.cells[1].SetText(address);
    row.cells[2].SetText(guid);
    row.cells[3].SetNumber(seconds);
    for (const RakNet::DatabaseCellUpdate& cell : update.cells)
    {
        // A cell is skipped if it gets no column or its column already has another type; the other
        // cells of the update are still stored.
        const int column = table.AddColumn(cell.columnName.c_str(), cell.type);
        if (column < 0 || table.GetColumns()[column].type != cell.type)
            continue;
        table.GetRow(rowId)->cells[column] = cell.cell;
    }
    // Written after the host's cells, so the GUID of the connection replaces any text the host
    // sent under this name.
    const int guidColumn = table.AddColumn("GUID", RakNet::kCellString);
    if (guidColumn >= 0)
        table.GetRow(rowId)->cells[guidColumn].SetText(guid);
    // Only a new row is answered, because the host needs the id to address that row in later
    // updates.
    if (!known)
    {
        RakNet::BitStream answer;
        answer.Write(kMasterRowId);
        answer.Write(rowId);
        Send(m_Peer, answer, packet.systemAddress);
    }
}

void LegacyMasterServer::HandleQuery(RakNet::Packet& packet, RakNet::BitStream& input)
{
    RakNet::DatabaseQuery query;
    if (!ReadVersion(input) || !RakNet::ReadTableQuery(input, query))
        return;
    ++m_QueriesReceived;
    RakNet::BitStream answer;
    auto found = m_Tables.find(query.tableName.c_str());
    if (found == m_Tables.end())
        WriteTableNameAnswer(answer, RakNet::ID_DATABASE_UNKNOWN_TABLE, query.tableName.c_str());
    else
    {
        answer.Write(uint8_t(RakNet::ID_DATABASE_QUERY_REPLY));
        // The byte taken off the limit is the identifier already written in front of the table.
        found->second->Serialize(answer, RakNet::kMaximumMessageSize - 1);
    }
    Send(m_Peer, answer, packet.systemAddress);
}

void LegacyMasterServer::HandleRemoval(RakNet::Packet& packet, RakNet::BitStream& input)
{
    RakNet::DatabaseRemoval removal;
    if (!RakNet::ReadRowRemoval(input, removal))
        return;
    auto owner = m_RowOwners.find(removal.rowId);
    auto table = m_Tables.find(removal.tableName.c_str());
    // A removal needs the same match of address and table as an update; anything else is ignored
    // without an answer.
    if (owner == m_RowOwners.end() || !(owner->second.address == packet.systemAddress) ||
        table == m_Tables.end() || owner->second.table != removal.tableName.c_str())
        return;
    DropRow(removal.rowId);
}

// Removes the row from its table and from m_RowOwners; an unknown id changes nothing. The owner
// entry goes last because its table name is needed for the lookup.
void LegacyMasterServer::DropRow(uint32_t rowId)
{
    auto owner = m_RowOwners.find(rowId);
    if (owner == m_RowOwners.end())
        return;
    auto table = m_Tables.find(owner->second.table);
    if (table != m_Tables.end())
    {
        table->second->RemoveRow(rowId);
        // A game type nobody hosts any more is forgotten, so names that come and go take no room.
        if (table->second->GetRows().empty())
        {
            PLIMO_DELETE(table->second, kMemNetwork);
            m_Tables.erase(table);
        }
    }
    m_RowOwners.erase(owner);
}

void LegacyMasterServer::DropRowsOf(const RakNet::SystemAddress& host)
{
    // Ids are collected first because DropRow erases from m_RowOwners, which would invalidate the
    // iterator of this loop.
    std::vector<uint32_t> rows;
    for (const auto& entry : m_RowOwners)
        if (entry.second.address == host)
            rows.push_back(entry.first);
    for (uint32_t rowId : rows)
        DropRow(rowId);
}

void LegacyMasterServer::OnIdle()
{
    // A host whose connection went without a notice here stops refreshing its rows: they go with it.
    const auto now = std::chrono::steady_clock::now();
    // Limits the walk over all rows to about once a second, however often this is called.
    if (now - m_LastOwnerCheck < std::chrono::seconds(1))
        return;
    m_LastOwnerCheck = now;
    // A host with three rows is listed three times; the first pass drops them all and the later
    // ones find nothing.
    std::vector<RakNet::SystemAddress> gone;
    for (const auto& entry : m_RowOwners)
        if (!m_Peer.IsConnected(entry.second.address))
            gone.push_back(entry.second.address);
    for (const RakNet::SystemAddress& host : gone)
        DropRowsOf(host);
}

void LegacyMasterServer::HandlePunchthrough(RakNet::Packet& packet, RakNet::BitStream& input)
{
    uint64_t target = 0;
    if (!input.Read(target))
        return;
    auto found = m_Systems.find(target);
    RakNet::BitStream answer;
    if (found == m_Systems.end())
    {
        answer.Write(uint8_t(RakNet::ID_NAT_TARGET_NOT_CONNECTED));
        answer.Write(target);
        Send(m_Peer, answer, packet.systemAddress);
        return;
    }
    // The failure modes come after the lookup, so they affect only requests whose target is
    // registered.
    if (m_FacilitatorMode == kPunchthroughLosesTarget)
    {
        answer.Write(uint8_t(RakNet::ID_NAT_TARGET_CONNECTION_LOST));
        answer.Write(target);
        Send(m_Peer, answer, packet.systemAddress);
        return;
    }
    // Both sides hear of the failure, each with the other's GUID. The flag is true for the side
    // that asked and false for the target.
    if (m_FacilitatorMode == kPunchthroughFails)
    {
        answer.Write(uint8_t(RakNet::ID_NAT_PUNCHTHROUGH_FAILED));
        answer.Write(true);
        answer.Write(target);
        Send(m_Peer, answer, packet.systemAddress);
        RakNet::BitStream other;
        other.Write(uint8_t(RakNet::ID_NAT_PUNCHTHROUGH_FAILED));
        other.Write(false);
        other.Write(packet.guid);
        Send(m_Peer, other, found->second);
        return;
    }
    // On one machine nothing stands between the two: each is told the other's address as seen here.
    answer.Write(uint8_t(RakNet::ID_NAT_CONNECT_AT));
    answer.Write(target);
    answer.WriteSystemAddress(found->second.binaryAddress, found->second.port);
    // The last byte tells the two sides apart: 1 goes to the system that asked, 0 to its target.
    answer.Write(uint8_t(1));
    Send(m_Peer, answer, packet.systemAddress);
    RakNet::BitStream other;
    other.Write(uint8_t(RakNet::ID_NAT_CONNECT_AT));
    other.Write(packet.guid);
    other.WriteSystemAddress(packet.systemAddress.binaryAddress, packet.systemAddress.port);
    other.Write(uint8_t(0));
    Send(m_Peer, other, found->second);
}
