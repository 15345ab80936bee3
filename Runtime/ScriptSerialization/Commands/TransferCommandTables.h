#pragma once

#include <cstdint>

// The command tables of the script serialization, one per transfer back end, found by back-end key.
// The built-in back ends' tables are made as scripting comes up; the JSON module adds its own.

enum
{
    kTransferCommandTableCount = 10
};

// One back end's table; its rows arrive with the field commands.
struct TransferCommandTable
{
    int32_t key;
};

// Made in the order 1, 2, 3, 6, 7, 5; they live until engine clean-up.
void InitializeTransferCommandTables();
// Null for a key without a table or out of range.
TransferCommandTable* GetTransferCommandTable(int key);
void SetTransferCommandTable(int key, TransferCommandTable* table);
