#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
TransferCommandTable* s_Tables[kTransferCommandTableCount] = {};

void ReleaseTransferCommandTables(void*)
{
    for (TransferCommandTable*& table : s_Tables)
    {
        if (table != nullptr)
            PLIMO_DELETE(table, kMemSerialization);
        table = nullptr;
    }
}

RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, &ReleaseTransferCommandTables);
} // namespace

void InitializeTransferCommandTables()
{
    static const int kBuiltinKeys[] = {1, 2, 3, 6, 7, 5};
    for (int key : kBuiltinKeys)
    {
        if (s_Tables[key] != nullptr)
            continue;
        SetTransferCommandTable(key, PLIMO_NEW(TransferCommandTable, kMemSerialization){key});
    }
}

TransferCommandTable* GetTransferCommandTable(int key)
{
    return key >= 0 && key < kTransferCommandTableCount ? s_Tables[key] : nullptr;
}

void SetTransferCommandTable(int key, TransferCommandTable* table)
{
    if (key >= 0 && key < kTransferCommandTableCount)
        s_Tables[key] = table;
}
