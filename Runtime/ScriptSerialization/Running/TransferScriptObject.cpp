#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"

#include "Runtime/ScriptSerialization/Running/CommandContext.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"

void RunScriptCommandList(CommandListKey key, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    CommandContext context = MakeObjectContext(instance, klass, transfer);
    if (const TransferCommandList* cached = GetCachedCommandList(scriptCache, key))
    {
        ExecuteTransferCommands(*cached, transfer, context);
        return;
    }
    TransferCommandList temporary;
    if (BuildCommandListOfClass(key, klass, temporary))
        ExecuteTransferCommands(temporary, transfer, context);
}

void TransferScriptObject(BlockReadTransfer<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache)
{
    RunScriptCommandList(kBackEndBlockRead, &transfer, instance, klass, scriptCache);
}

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
