/*
 * Checks which keys have a command table after initialization and that a second initialization
 * keeps the same tables.
 */
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"

#include <gtest/gtest.h>

TEST(TransferCommandTables, ScriptingStartMakesTheBuiltinBackEndsTablesOnce)
{
    InitializeTransferCommandTables();
    // Indexed by key: 1, 2, 3, 5, 6 and 7 have a table.
    const bool expected[kTransferCommandTableCount] = {false, true, true, true,  false,
                                                       true,  true, true, false, false};
    TransferCommandTable* first[kTransferCommandTableCount];
    for (int key = 0; key < kTransferCommandTableCount; ++key)
    {
        first[key] = GetTransferCommandTable(key);
        EXPECT_EQ(first[key] != nullptr, expected[key]) << key;
        if (first[key] != nullptr)
        {
            EXPECT_EQ(first[key]->key, key);
        }
    }
    InitializeTransferCommandTables();
    for (int key = 0; key < kTransferCommandTableCount; ++key)
        EXPECT_EQ(GetTransferCommandTable(key), first[key]) << "made again: " << key;
    // Keys just outside the range, one below and one past the end, give null.
    EXPECT_EQ(GetTransferCommandTable(-1), nullptr);
    EXPECT_EQ(GetTransferCommandTable(kTransferCommandTableCount), nullptr);
}
