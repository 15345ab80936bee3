/*
 * Connects the typed transfer back ends to the untyped command runner. Each TransferScriptObject
 * overload pairs its transfer type with the command list key of that back end, and
 * RunScriptCommandList finds or builds the list and executes it. InstallScriptLayerTransfers hands
 * the overloads to the script layer as function pointers.
 */
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"

#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Mono/Behaviours/ScriptLayerTransfer.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

// The commands cast the void pointer back to the type their key stands for, so key and transfer
// must belong together; the compiler cannot check it here.
void RunScriptCommandList(CommandListKey key, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    CommandContext context = MakeObjectContext(instance, klass, transfer);
    if (const TransferCommandList* cached = GetCachedCommandList(scriptCache, key))
    {
        ExecuteTransferCommands(*cached, transfer, context);
        return;
    }
    // Lives until the run is over, because the cursors point into its commands. If no list can be
    // built, no field is transferred.
    TransferCommandList temporary;
    if (BuildCommandListOfClass(key, klass, temporary))
        ExecuteTransferCommands(temporary, transfer, context);
}

void TransferScriptObject(BlockReadTransfer<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kBackEndBlockRead, &transfer, instance, klass, scriptCache);
}

// The swapped reader is a type of its own, so it needs its own key: the commands of the native
// reader would cast it wrongly.
void TransferScriptObject(BlockReadTransfer<true>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kBackEndBlockReadSwapped, &transfer, instance, klass, scriptCache);
}

void TransferScriptObject(BlockWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kBackEndBlockWrite, &transfer, instance, klass, scriptCache);
}

void TransferScriptObject(TypeTreeReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kBackEndTypeTreeRead, &transfer, instance, klass, scriptCache);
}

void TransferScriptObject(TypeTreeBuildTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kBackEndTypeTreeBuild, &transfer, instance, klass, scriptCache);
}

// The key selects a list limited to references, so the remap does not walk plain data.
void TransferScriptObject(ReferenceRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kCommandListKeyReferencesOnlyRemap, &transfer, instance, klass, scriptCache);
}

void InstallScriptLayerTransfers()
{
    // All assignments name the same function; the type of each member picks the overload.
    ScriptLayerTransfers transfers;
    transfers.blockRead = &TransferScriptObject;
    transfers.blockReadSwapped = &TransferScriptObject;
    transfers.blockWrite = &TransferScriptObject;
    transfers.typeTreeRead = &TransferScriptObject;
    transfers.typeTreeBuild = &TransferScriptObject;
    transfers.referenceRemap = &TransferScriptObject;
    SetScriptLayerTransfers(transfers);
}
