#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"

template <bool kSwap>
class BlockReadTransfer;
class BlockWriteTransfer;
class ReferenceRemapTransfer;
class TypeTreeBuildTransfer;
class TypeTreeReadTransfer;
class MonoScriptCache;

// Moves the serialized fields of a script instance through a transfer back end, by the class's command
// list for that back end (cached in the script cache, or built for this transfer when it has none).
void TransferScriptObject(BlockReadTransfer<false>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);
void TransferScriptObject(BlockReadTransfer<true>& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);
void TransferScriptObject(BlockWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);
void TransferScriptObject(TypeTreeReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);
void TransferScriptObject(TypeTreeBuildTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);
// Only the fields that can hold references are visited.
void TransferScriptObject(ReferenceRemapTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);

// Lets script components move their managed fields through these functions.
void InstallScriptLayerTransfers();

// Runs the list of the key over the instance; the transfer is the back end's own object.
void RunScriptCommandList(CommandListKey key, void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* scriptCache);
