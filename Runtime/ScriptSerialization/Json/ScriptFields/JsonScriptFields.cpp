/*
 * Connects script fields to the JSON reader and writer. Initialization registers two hooks: one
 * refills the read and write command tables when script assemblies have loaded, the other builds
 * both command lists for a class. Writing or reading an instance then runs the class's list for
 * the matching back end against a transfer object that lives for that one call.
 */
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonScriptFields.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"

namespace
{
void BuildJsonCommandLists(ScriptingClassPtr klass, CommandListCache& cache, bool* depthReported)
{
    BuildCommandListForKey(kBackEndJsonRead, klass, cache, depthReported);
    BuildCommandListForKey(kBackEndJsonWrite, klass, cache, depthReported);
}

// Returns the table registered under the index, allocating and registering one when there is none,
// so a later rebuild refills the same table instead of replacing it.
TransferCommandTable* TableOf(int index)
{
    TransferCommandTable* table = GetTransferCommandTable(static_cast<CommandListKey>(index));
    if (table == nullptr)
    {
        table = PLIMO_NEW(TransferCommandTable, kMemSerialization);
        SetTransferCommandTable(index, table);
    }
    return table;
}
} // namespace

void BuildJsonCommandTables()
{
    FillJsonReadCommandTable(*TableOf(kBackEndJsonRead));
    FillJsonWriteCommandTable(*TableOf(kBackEndJsonWrite));
}

void InitializeJsonSerializationModule()
{
    EngineCallbackHub::Get().didLoadScriptAssemblies.Register(&BuildJsonCommandTables);
    RegisterCommandListBuilder(&BuildJsonCommandLists);
}

// Has to name the same two functions as initialization, since a registration is undone by its
// function pointer.
void CleanupJsonSerializationModule()
{
    EngineCallbackHub::Get().didLoadScriptAssemblies.Unregister(&BuildJsonCommandTables);
    UnregisterCommandListBuilder(&BuildJsonCommandLists);
}

void WriteScriptObjectToJson(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache,
                             core::string& text, uint32_t options, int textOptions)
{
    JsonWriteTransfer writer(options);
    RunScriptCommandList(kBackEndJsonWrite, &writer, instance, klass, cache);
    writer.WriteText(text, textOptions);
}

bool ReadScriptObjectFromJson(const char* text, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                              MonoScriptCache* cache, uint32_t options)
{
    // Unparsable text reads as an empty document, as every JSON read does: null class fields still get
    // their default instances.
    JsonReadTransfer reader(text, options);
    RunScriptCommandList(kBackEndJsonRead, &reader, instance, klass, cache);
    // False speaks only of the text: the command list has already run by then, so the instance may
    // have changed.
    return !reader.HasParseError();
}
