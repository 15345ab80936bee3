#pragma once

// The master server the tests play against: hosts register rows in a table per game type, clients query
// those tables, and a facilitator pairs systems for NAT punch-through. Binds 127.0.0.1 only.
//
// Rows are returned with four cells of the server's own in front of the host's cells: "Row id"
// (numeric), "System address" (string, "a.b.c.d|port"), "System GUID" (string, decimal), "Last update"
// (numeric, seconds since the server started); the host's cells follow in the order of its first update,
// and the "GUID" cell (string, the host's GUID in decimal) comes last.
//
// A row update without identifier adds a row and answers 200 with it; one with an identifier the sender
// owns changes that row. A query of an unknown table answers 79 with the table's name.
//
// What one host can store is bounded: a few rows per connection, a few kilobytes per row and a few hundred
// rows per game type; an update past a bound is dropped. A reply holds the rows that fit one message, in
// row order. A host's rows go when its connection ends or is found gone.

#include "Platform/RakNet/LightweightDatabase.h"
#include "Runtime/Networking/Testing/LegacyTestServices.h"

#include <map>
#include <string>
#include <vector>

class LegacyMasterServer : public LegacyTestService
{
public:
    enum FacilitatorMode
    {
        kPunchthroughSucceeds,
        // Answers as if the target had gone (71), or the attempt failed (73 to both sides).
        kPunchthroughLosesTarget,
        kPunchthroughFails
    };

    struct RowLimits
    {
        size_t rowsPerHost = 4;
        // The bytes of a row's cells: names, texts and binary data.
        size_t rowBytes = 4096;
        size_t rowsPerTable = 200;
    };

    explicit LegacyMasterServer(const LegacyServiceLimits& limits) : LegacyTestService(limits) {}
    ~LegacyMasterServer() override;

    // Sent to every new connection (202).
    void SetNotice(const char* text) { m_Notice = text; }
    // Every new connection is told to use another update server and facilitator (201) instead.
    void SetRedirect(uint16_t updateServerPort, uint16_t facilitatorPort)
    {
        m_RedirectPort = updateServerPort;
        m_RedirectFacilitatorPort = facilitatorPort;
    }
    void SetFacilitatorMode(FacilitatorMode mode) { m_FacilitatorMode = mode; }
    void SetRowLimits(const RowLimits& limits) { m_RowLimits = limits; }

    // What was stored, for the tests and the log the program writes.
    size_t GetRowCount(const char* table) const;
    int GetUpdatesReceived() const { return m_UpdatesReceived; }
    int GetQueriesReceived() const { return m_QueriesReceived; }

protected:
    void Handle(RakNet::Packet& packet) override;
    void OnIdle() override;

private:
    void DropRowsOf(const RakNet::SystemAddress& host);
    void DropRow(uint32_t rowId);
    void HandleUpdate(RakNet::Packet& packet, RakNet::BitStream& input);
    void HandleQuery(RakNet::Packet& packet, RakNet::BitStream& input);
    void HandleRemoval(RakNet::Packet& packet, RakNet::BitStream& input);
    void HandlePunchthrough(RakNet::Packet& packet, RakNet::BitStream& input);
    RakNet::DatabaseTable& TableFor(const std::string& name);

    struct Owner
    {
        RakNet::SystemAddress address;
        uint64_t guid;
        std::string table;
    };
    std::map<std::string, RakNet::DatabaseTable*> m_Tables;
    std::map<uint32_t, Owner> m_RowOwners;
    std::map<uint64_t, RakNet::SystemAddress> m_Systems;
    uint32_t m_NextRowId = 1;
    std::string m_Notice;
    uint16_t m_RedirectPort = 0;
    uint16_t m_RedirectFacilitatorPort = 0;
    FacilitatorMode m_FacilitatorMode = kPunchthroughSucceeds;
    RowLimits m_RowLimits;
    int m_UpdatesReceived = 0;
    int m_QueriesReceived = 0;
    std::chrono::steady_clock::time_point m_Started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_LastOwnerCheck = m_Started;
};
