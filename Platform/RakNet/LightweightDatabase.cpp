/*
 * Keeps tables of typed cells in memory and turns them, and the messages that change or query
 * them, into bit streams and back. A reader mirrors its writer field by field, so a change of
 * order or width on one side needs the same change on the other. Whole tables and single-cell
 * messages share the name and value helpers, which keeps a cell's encoding the same in both.
 * Readers answer false at the first bad field and may leave their output partly filled. The client
 * composes a message in a local stream and hands it to the attached peer.
 */
#include "Platform/RakNet/LightweightDatabase.h"

#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

namespace RakNet
{
namespace
{
const size_t kMaxTableName = 32;

// A 70-byte name goes out as length 63 and its first 63 bytes. The cut comes before the length is
// written, since ReadShortName refuses a longer one.
void WriteShortName(BitStream& output, const char* name, size_t length)
{
    if (length > DatabaseTable::kMaxNameLength)
        length = DatabaseTable::kMaxNameLength;
    output.Write(uint8_t(length));
    output.WriteBytes(name, length);
}

// The length byte can claim up to 255, so it is held to the 63 bytes of the local buffer before
// anything is copied. A length of 10 also needs 80 unread bits. An empty name passes.
bool ReadShortName(BitStream& input, core::string& name)
{
    uint8_t length = 0;
    if (!input.Read(length) || length > DatabaseTable::kMaxNameLength ||
        input.GetNumberOfUnreadBits() < size_t(length) * 8)
        return false;
    char text[DatabaseTable::kMaxNameLength];
    if (!input.ReadBytes(text, length))
        return false;
    name.assign(text, length);
    return true;
}

void WriteCellValue(BitStream& output, CellType type, const DatabaseCell& cell)
{
    if (type == kCellNumeric)
    {
        // memcpy moves the double's bit pattern into an integer, so the stream's integer writer
        // carries it without loss.
        uint64_t bits;
        std::memcpy(&bits, &cell.number, sizeof(bits));
        output.Write(bits);
        return;
    }
    output.Write(uint32_t(cell.bytes.size()));
    output.WriteBytes(cell.bytes.data(), cell.bytes.size());
}

// Sets the member the type uses and clears isEmpty; the other member keeps what it had.
// ReadRowUpdate and Deserialize pass fresh cells.
bool ReadCellValue(BitStream& input, CellType type, DatabaseCell& cell)
{
    if (type == kCellNumeric)
    {
        uint64_t bits = 0;
        if (!input.Read(bits))
            return false;
        std::memcpy(&cell.number, &bits, sizeof(bits));
        cell.isEmpty = false;
        return true;
    }
    uint32_t size = 0;
    // The bits left are divided rather than the size multiplied, so a size near the 32-bit limit
    // cannot overflow the check. It runs before the resize, so a short message cannot claim a
    // large allocation.
    if (!input.Read(size) || input.GetNumberOfUnreadBits() / 8 < size)
        return false;
    cell.bytes.resize_uninitialized(size);
    if (size > 0 && !input.ReadBytes(cell.bytes.data(), size))
        return false;
    cell.isEmpty = false;
    return true;
}

bool ValidType(uint8_t type)
{
    return type <= kCellBinary;
}

void WritePasswordBit(BitStream& output)
{
    output.Write(false);
}

// A password is accepted and ignored: the tables here are not protected.
bool SkipPassword(BitStream& input)
{
    bool hasPassword = false;
    if (!input.Read(hasPassword))
        return false;
    if (!hasPassword)
        return true;
    char password[kMaxTableName + 1];
    return StringCompressor::DecodeString(password, sizeof(password), input) >= 0;
}
} // namespace

void DatabaseCell::SetNumber(double value)
{
    isEmpty = false;
    number = value;
    bytes.clear();
}

void DatabaseCell::SetText(const char* text)
{
    SetBinary(text, std::strlen(text));
}

void DatabaseCell::SetBinary(const void* data, size_t size)
{
    isEmpty = false;
    // Resetting the unused member matters to operator==, which compares both whatever the type.
    // SetNumber clears the bytes for the same reason.
    number = 0.0;
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
}

// memcmp is skipped for empty contents, whose data pointer may be null. Numbers compare as
// doubles, so two NaN cells are unequal.
bool DatabaseCell::operator==(const DatabaseCell& other) const
{
    return isEmpty == other.isEmpty && number == other.number && bytes.size() == other.bytes.size() &&
           (bytes.empty() || std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) == 0);
}

void WriteDatabaseCell(BitStream& output, const DatabaseCellUpdate& update)
{
    WriteShortName(output, update.columnName.c_str(), update.columnName.size());
    output.Write(uint8_t(update.type));
    WriteCellValue(output, update.type, update.cell);
}

bool ReadDatabaseCell(BitStream& input, DatabaseCellUpdate& update)
{
    uint8_t type = 0;
    if (!ReadShortName(input, update.columnName) || !input.Read(type) || !ValidType(type))
        return false;
    update.type = CellType(type);
    return ReadCellValue(input, update.type, update.cell);
}

void WriteTableName(BitStream& output, const char* name)
{
    const size_t length = std::strlen(name);
    StringCompressor::EncodeString(name, length < kMaxTableName ? length : kMaxTableName, output);
}

bool ReadTableName(BitStream& input, core::string& name)
{
    char text[kMaxTableName + 1];
    const long length = StringCompressor::DecodeString(text, sizeof(text), input);
    if (length < 0 || size_t(length) > kMaxTableName)
        return false;
    name.assign(text, size_t(length));
    return true;
}

// An existing column is returned with the type it already has. The lookup comes before the limit
// checks, so a full table still finds its own columns.
int DatabaseTable::AddColumn(const char* name, CellType type)
{
    const int existing = ColumnIndex(name);
    if (existing >= 0)
        return existing;
    if (m_Columns.size() >= kMaxColumns || std::strlen(name) > kMaxNameLength)
        return -1;
    DatabaseColumn column;
    column.name.assign(name);
    column.type = type;
    m_Columns.push_back(column);
    // Each row gets a cell for the new column, because Serialize indexes a row's cells by column.
    // The resize may move them, so pointers to cells do not survive it.
    for (DatabaseRow* row : m_Rows)
        row->cells.resize_initialized(m_Columns.size());
    return int(m_Columns.size() - 1);
}

int DatabaseTable::ColumnIndex(const char* name) const
{
    for (size_t i = 0; i < m_Columns.size(); ++i)
        if (std::strcmp(m_Columns[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

// Walks to the first id not below rowId and inserts there: with rows 2, 5 and 9, id 7 stops at
// index 2 and lands before 9. An id already present returns its row unchanged. The table holds
// pointers, so the reference stays valid while other rows come and go.
DatabaseRow& DatabaseTable::AddRow(uint32_t rowId)
{
    size_t at = 0;
    while (at < m_Rows.size() && m_Rows[at]->rowId < rowId)
        ++at;
    if (at < m_Rows.size() && m_Rows[at]->rowId == rowId)
        return *m_Rows[at];
    DatabaseRow* row = PLIMO_NEW(DatabaseRow, kMemNetwork);
    row->rowId = rowId;
    row->cells.resize_initialized(m_Columns.size());
    m_Rows.insert(m_Rows.begin() + at, row);
    return *row;
}

DatabaseRow* DatabaseTable::GetRow(uint32_t rowId)
{
    for (DatabaseRow* row : m_Rows)
        if (row->rowId == rowId)
            return row;
    return nullptr;
}

bool DatabaseTable::RemoveRow(uint32_t rowId)
{
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i]->rowId == rowId)
        {
            PLIMO_DELETE(m_Rows[i], kMemNetwork);
            m_Rows.erase(m_Rows.begin() + i);
            return true;
        }
    return false;
}

void DatabaseTable::Clear()
{
    for (DatabaseRow* row : m_Rows)
        PLIMO_DELETE(row, kMemNetwork);
    m_Rows.clear();
    m_Columns.clear();
}

DatabaseTable::~DatabaseTable()
{
    Clear();
}

// Each row is built in `one` and joined to `rows` if the whole output would still fit, so a row is
// sent whole or not at all. The first row that does not fit ends the list, even if a later one is
// smaller.
void DatabaseTable::Serialize(BitStream& output, size_t maxBytes) const
{
    output.Write(uint8_t(m_Columns.size()));
    for (const DatabaseColumn& column : m_Columns)
    {
        WriteShortName(output, column.name.c_str(), column.name.size());
        output.Write(uint8_t(column.type));
    }
    // The count comes first, so the rows that fit are gathered before it is written.
    BitStream rows;
    BitStream one;
    uint32_t count = 0;
    // The 32 bits stand for the row count not yet written. maxBytes covers the whole stream,
    // including what the caller wrote before the table.
    const size_t headerBits = output.GetNumberOfBitsUsed() + 32;
    for (const DatabaseRow* row : m_Rows)
    {
        one.Reset();
        one.Write(row->rowId);
        for (size_t i = 0; i < m_Columns.size(); ++i)
        {
            const DatabaseCell& cell = row->cells[i];
            one.Write(uint8_t(cell.isEmpty ? 0 : 1));
            if (!cell.isEmpty)
                WriteCellValue(one, m_Columns[i].type, cell);
        }
        // With one numeric column of a one-letter name and an output that began empty, the header
        // takes 64 bits and a filled row 104. One row gives 168 bits, or 21 bytes, and two give
        // 272, or 34, so a limit of 33 sends one row.
        const size_t bits = headerBits + rows.GetNumberOfBitsUsed() + one.GetNumberOfBitsUsed();
        if ((bits + 7) / 8 > maxBytes)
            break;
        rows.WriteBits(one.GetData(), one.GetNumberOfBitsUsed(), false);
        ++count;
    }
    output.Write(count);
    output.WriteBits(rows.GetData(), rows.GetNumberOfBitsUsed(), false);
}

bool DatabaseTable::Deserialize(BitStream& input)
{
    Clear();
    uint8_t columns = 0;
    if (!input.Read(columns) || columns > kMaxColumns)
        return false;
    for (uint8_t i = 0; i < columns; ++i)
    {
        DatabaseColumn column;
        uint8_t type = 0;
        if (!ReadShortName(input, column.name) || !input.Read(type) || !ValidType(type))
        {
            Clear();
            return false;
        }
        column.type = CellType(type);
        m_Columns.push_back(column);
    }
    // With 2 columns a row takes at least 6 bytes, so 60 bytes left allow a count of at most 10; a
    // larger one is refused before a row is made.
    uint32_t rows = 0;
    // Every row holds at least its id and one presence byte per column.
    if (!input.Read(rows) || input.GetNumberOfUnreadBits() / 8 / (4 + size_t(columns)) < rows)
    {
        Clear();
        return false;
    }
    for (uint32_t r = 0; r < rows; ++r)
    {
        uint32_t rowId = 0;
        // A repeated id is refused here, because AddRow would return the earlier row and its cells
        // would be overwritten.
        if (!input.Read(rowId) || GetRow(rowId) != nullptr)
        {
            Clear();
            return false;
        }
        DatabaseRow& row = AddRow(rowId);
        for (uint8_t c = 0; c < columns; ++c)
        {
            uint8_t present = 0;
            if (!input.Read(present) || present > 1 ||
                (present == 1 && !ReadCellValue(input, m_Columns[c].type, row.cells[c])))
            {
                Clear();
                return false;
            }
        }
    }
    return true;
}

// Without a row id in the message rowId is 0, which could also be a real id, so hasRowId has to be
// tested first.
bool ReadRowUpdate(BitStream& input, DatabaseRowUpdate& update)
{
    uint8_t mode = 0;
    bool hasRowId = false;
    if (!ReadTableName(input, update.tableName) || !SkipPassword(input) || !input.Read(mode) || mode != 1 ||
        !input.Read(hasRowId))
        return false;
    update.hasRowId = hasRowId;
    update.rowId = 0;
    if (hasRowId && !input.Read(update.rowId))
        return false;
    uint8_t count = 0;
    if (!input.Read(count))
        return false;
    update.cells.clear();
    for (uint8_t i = 0; i < count; ++i)
    {
        DatabaseCellUpdate cell;
        if (!ReadDatabaseCell(input, cell))
            return false;
        update.cells.push_back(cell);
    }
    return true;
}

// Only the table name reaches the caller. Column names are decoded one by one, since their
// compressed length is not known beforehand, while row ids take 32 bits each and are skipped
// together: 3 ids skip 96 bits.
bool ReadTableQuery(BitStream& input, DatabaseQuery& query)
{
    uint8_t columns = 0, filters = 0, rowIds = 0;
    if (!ReadTableName(input, query.tableName) || !SkipPassword(input) || !input.Read(columns))
        return false;
    for (uint8_t i = 0; i < columns; ++i)
    {
        core::string column(kMemNetwork);
        if (!ReadTableName(input, column))
            return false;
    }
    if (!input.Read(filters) || filters != 0 || !input.Read(rowIds) ||
        input.GetNumberOfUnreadBits() / 32 < rowIds)
        return false;
    input.IgnoreBits(size_t(rowIds) * 32);
    return true;
}

bool ReadRowRemoval(BitStream& input, DatabaseRemoval& removal)
{
    return ReadTableName(input, removal.tableName) && SkipPassword(input) && input.Read(removal.rowId);
}

// The identifier and prefix go first, and ReadRowUpdate starts after them. cells must hold at
// least count entries.
void LightweightDatabaseClient::WriteRowUpdate(BitStream& output, const uint8_t* prefix, size_t prefixSize,
                                               const char* table, bool hasRowId, uint32_t rowId,
                                               const DatabaseCellUpdate* cells, uint8_t count)
{
    output.Write(uint8_t(ID_DATABASE_UPDATE_ROW));
    output.WriteBytes(prefix, prefixSize);
    WriteTableName(output, table);
    WritePasswordBit(output);
    output.Write(uint8_t(1));
    output.Write(hasRowId);
    if (hasRowId)
        output.Write(rowId);
    output.Write(count);
    for (uint8_t i = 0; i < count; ++i)
        WriteDatabaseCell(output, cells[i]);
}

void LightweightDatabaseClient::WriteTableQuery(BitStream& output, const uint8_t* prefix, size_t prefixSize,
                                                const char* table)
{
    output.Write(uint8_t(ID_DATABASE_QUERY_REQUEST));
    output.WriteBytes(prefix, prefixSize);
    WriteTableName(output, table);
    WritePasswordBit(output);
    // The three zeros ask for no column subset, no filter and no row ids, in the order
    // ReadTableQuery reads them.
    output.Write(uint8_t(0));
    output.Write(uint8_t(0));
    output.Write(uint8_t(0));
}

void LightweightDatabaseClient::WriteRowRemoval(BitStream& output, const char* table, uint32_t rowId)
{
    output.Write(uint8_t(ID_DATABASE_REMOVE_ROW));
    WriteTableName(output, table);
    WritePasswordBit(output);
    output.Write(rowId);
}

// False before Attach and after Detach. True says that the peer took the message, not that the
// server has it.
bool LightweightDatabaseClient::SendToServer(const BitStream& stream, const SystemAddress& target)
{
    return m_Peer != nullptr && m_Peer->Send(stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

bool LightweightDatabaseClient::UpdateRow(const uint8_t* prefix, size_t prefixSize, const char* table,
                                          bool hasRowId, uint32_t rowId, const DatabaseCellUpdate* cells,
                                          uint8_t count, const SystemAddress& target)
{
    BitStream stream;
    WriteRowUpdate(stream, prefix, prefixSize, table, hasRowId, rowId, cells, count);
    return SendToServer(stream, target);
}

bool LightweightDatabaseClient::QueryTable(const uint8_t* prefix, size_t prefixSize, const char* table,
                                           const SystemAddress& target)
{
    BitStream stream;
    WriteTableQuery(stream, prefix, prefixSize, table);
    return SendToServer(stream, target);
}

bool LightweightDatabaseClient::RemoveRow(const char* table, uint32_t rowId, const SystemAddress& target)
{
    BitStream stream;
    WriteRowRemoval(stream, table, rowId);
    return SendToServer(stream, target);
}
} // namespace RakNet
