/*
 * Builds four sample packets in bit streams, each opening with a one-byte message number, and
 * saves them as seed-0 to seed-3. The memory manager and the runtime initializers are started
 * before the first stream is made. The host table goes through DatabaseTable's own Serialize,
 * while the other three packets are written field by field.
 */
#include "Platform/RakNet/LightweightDatabase.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>
#include <string>

// Writes the master-server packet fuzzer's seeds into the folder given as the one argument: a host-list
// reply with one full row, a row identifier, a redirect and a notice.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RakNet::BitStream seeds[4];
    {
        RakNet::DatabaseTable table;
        // Names and types are parallel lists of 13 entries, and the row below is filled by
        // position, so moving a column means moving its type and its cell index too. Cell 9, for
        // instance, is the IP address.
        const char* const names[] = {"Row id", "System address", "System GUID", "Last update", "NAT",
                                     "Game name", "Connected players", "Player limit", "Password protected",
                                     "IP address", "Port", "Comment", "GUID"};
        const RakNet::CellType types[] = {RakNet::kCellNumeric, RakNet::kCellString, RakNet::kCellString,
                                          RakNet::kCellNumeric, RakNet::kCellNumeric, RakNet::kCellString,
                                          RakNet::kCellNumeric, RakNet::kCellNumeric, RakNet::kCellNumeric,
                                          RakNet::kCellBinary,  RakNet::kCellNumeric, RakNet::kCellString,
                                          RakNet::kCellString};
        for (int i = 0; i < 13; ++i)
            table.AddColumn(names[i], types[i]);
        RakNet::DatabaseRow& row = table.AddRow(1);
        row.cells[5].SetText("Sample");
        row.cells[6].SetNumber(1);
        row.cells[7].SetNumber(4);
        // Exactly 16 bytes: nine characters, six written zeros and the literal's own terminator.
        row.cells[9].SetBinary("127.0.0.1\0\0\0\0\0\0", 16);
        row.cells[10].SetNumber(25000);
        row.cells[12].SetText("42");
        seeds[0].Write(uint8_t(78));
        table.Serialize(seeds[0]);
    }
    seeds[1].Write(uint8_t(200));
    seeds[1].Write(uint32_t(7));
    seeds[2].Write(uint8_t(201));
    seeds[2].WriteSystemAddress(0x0100007F, 23467);
    seeds[2].WriteSystemAddress(0x0100007F, 50005);
    seeds[3].Write(uint8_t(202));
    // The length goes ahead of the text, which is written without a terminator, so 5 must match
    // the letters in "hello".
    seeds[3].Write(uint32_t(5));
    seeds[3].WriteBytes("hello", 5);
    for (int i = 0; i < 4; ++i)
    {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
        // The folder must already exist, since fopen creates no directories. A failure stops here
        // and leaves the earlier seeds on disk.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fwrite(seeds[i].GetData(), 1, seeds[i].GetNumberOfBytesUsed(), file);
        std::fclose(file);
    }
    return 0;
}
