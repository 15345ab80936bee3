#pragma once

// Stands in for RakNet's lightweight database: tables of rows with typed cells kept by a server, and the
// client that updates rows, removes them and queries tables by message.
//
// Wire layout, after the identifier byte and any prefix bytes the caller hands over:
//   row update (76): table name through the string compressor (at most 32 characters); bit: password
//     follows (then the password as a compressed string); u8 1 (update or add); bit: row id follows (then
//     big-endian u32 row id); u8 cell count n; n cells.
//   table query (75): table name; password bit (and password); u8 column-subset count (then that many
//     compressed column names); u8 filter count (must be 0 here); u8 row-id count (then that many u32).
//   row removal (77): table name; password bit (and password); u32 row id.
//   query reply (78): one serialised table.
//   unknown table (79) and incorrect password (80): the table name.
// A cell: the column name as u8 length and bytes (at most 63); u8 type (0 numeric, 1 string, 2 binary);
//   numeric: the double's bits as a big-endian u64; string and binary: big-endian u32 length, the bytes.
// A serialised table: u8 column count (at most 64); per column its name as u8 length and bytes and its u8
//   type; u32 row count; per row its u32 row id and one u8 per column, 1 when the cell has a value, which
//   follows as in a cell (numeric u64, or u32 length and bytes).
// Readers check every count and length against the bits left before they read or allocate.

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

namespace RakNet
{
enum DatabaseMessageID : uint8_t
{
    ID_DATABASE_QUERY_REQUEST = 75,
    ID_DATABASE_UPDATE_ROW = 76,
    ID_DATABASE_REMOVE_ROW = 77,
    ID_DATABASE_QUERY_REPLY = 78,
    ID_DATABASE_UNKNOWN_TABLE = 79,
    ID_DATABASE_INCORRECT_PASSWORD = 80,
};

enum CellType : uint8_t
{
    kCellNumeric = 0,
    kCellString = 1,
    kCellBinary = 2,
};

struct DatabaseCell
{
    bool isEmpty = true;
    double number = 0.0;
    // The text of a string cell or the bytes of a binary one.
    dynamic_array<uint8_t> bytes{kMemNetwork};

    void SetNumber(double value);
    void SetText(const char* text);
    void SetBinary(const void* data, size_t size);
    bool operator==(const DatabaseCell& other) const;
};

struct DatabaseCellUpdate
{
    core::string columnName{kMemNetwork};
    CellType type = kCellNumeric;
    DatabaseCell cell;
};

struct DatabaseColumn
{
    core::string name{kMemNetwork};
    CellType type = kCellNumeric;
};

struct DatabaseRow
{
    uint32_t rowId = 0;
    dynamic_array<DatabaseCell> cells{kMemNetwork};
};

class DatabaseTable
{
public:
    static constexpr size_t kMaxColumns = 64;
    static constexpr size_t kMaxNameLength = 63;

    // The column's index, an added one when it is new; -1 when the table is full or the name too long.
    int AddColumn(const char* name, CellType type);
    int ColumnIndex(const char* name) const;
    const dynamic_array<DatabaseColumn>& GetColumns() const { return m_Columns; }

    // Rows stay ordered by row id.
    DatabaseRow& AddRow(uint32_t rowId);
    DatabaseRow* GetRow(uint32_t rowId);
    bool RemoveRow(uint32_t rowId);
    const dynamic_array<DatabaseRow*>& GetRows() const { return m_Rows; }
    void Clear();

    // Rows in order while the output stays within maxBytes; the row count says how many were written.
    void Serialize(BitStream& output, size_t maxBytes = ~size_t(0)) const;
    // False, with the table left empty, for a table that is cut short or claims more than it holds.
    bool Deserialize(BitStream& input);

    DatabaseTable() = default;
    ~DatabaseTable();
    DatabaseTable(const DatabaseTable&) = delete;
    DatabaseTable& operator=(const DatabaseTable&) = delete;

private:
    dynamic_array<DatabaseColumn> m_Columns{kMemNetwork};
    dynamic_array<DatabaseRow*> m_Rows{kMemNetwork};
};

// Cells and names on the wire, shared by the client and the server.
void WriteDatabaseCell(BitStream& output, const DatabaseCellUpdate& update);
bool ReadDatabaseCell(BitStream& input, DatabaseCellUpdate& update);
// The table name of a message, at most 32 characters.
void WriteTableName(BitStream& output, const char* name);
bool ReadTableName(BitStream& input, core::string& name);

struct DatabaseRowUpdate
{
    core::string tableName{kMemNetwork};
    bool hasRowId = false;
    uint32_t rowId = 0;
    dynamic_array<DatabaseCellUpdate> cells{kMemNetwork};
};
struct DatabaseQuery
{
    core::string tableName{kMemNetwork};
};
struct DatabaseRemoval
{
    core::string tableName{kMemNetwork};
    uint32_t rowId = 0;
};

// The server's readers; each starts after the identifier and any prefix bytes.
bool ReadRowUpdate(BitStream& input, DatabaseRowUpdate& update);
bool ReadTableQuery(BitStream& input, DatabaseQuery& query);
bool ReadRowRemoval(BitStream& input, DatabaseRemoval& removal);

// The client side: it writes the messages and sends them through the peer it is attached to.
class LightweightDatabaseClient
{
public:
    void Attach(RakPeer* peer) { m_Peer = peer; }
    void Detach() { m_Peer = nullptr; }
    RakPeer* GetPeer() const { return m_Peer; }

    // prefix bytes follow the identifier (the master server's version).
    static void WriteRowUpdate(BitStream& output, const uint8_t* prefix, size_t prefixSize, const char* table,
                               bool hasRowId, uint32_t rowId, const DatabaseCellUpdate* cells, uint8_t count);
    static void WriteTableQuery(BitStream& output, const uint8_t* prefix, size_t prefixSize, const char* table);
    static void WriteRowRemoval(BitStream& output, const char* table, uint32_t rowId);

    bool UpdateRow(const uint8_t* prefix, size_t prefixSize, const char* table, bool hasRowId, uint32_t rowId,
                   const DatabaseCellUpdate* cells, uint8_t count, const SystemAddress& target);
    bool QueryTable(const uint8_t* prefix, size_t prefixSize, const char* table, const SystemAddress& target);
    bool RemoveRow(const char* table, uint32_t rowId, const SystemAddress& target);

private:
    bool SendToServer(const BitStream& stream, const SystemAddress& target);
    RakPeer* m_Peer = nullptr;
};
} // namespace RakNet
