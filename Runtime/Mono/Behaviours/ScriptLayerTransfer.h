#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

class MonoScriptCache;
template <bool kSwap>
class BlockReadTransfer;

// How a script component's managed fields travel through each transfer back end. Script data
// serialization sits above this layer and fills these in at start-up; until then script components move
// only their engine fields.
template <class TransferFunction>
using ScriptLayerTransferFunction = void (*)(TransferFunction& transfer, ScriptingObjectPtr instance,
                                             ScriptingClassPtr klass, MonoScriptCache* scriptCache);

struct ScriptLayerTransfers
{
    ScriptLayerTransferFunction<BlockReadTransfer<false>> blockRead = nullptr;
    ScriptLayerTransferFunction<BlockReadTransfer<true>> blockReadSwapped = nullptr;
    ScriptLayerTransferFunction<BlockWriteTransfer> blockWrite = nullptr;
    ScriptLayerTransferFunction<TypeTreeReadTransfer> typeTreeRead = nullptr;
    ScriptLayerTransferFunction<TypeTreeBuildTransfer> typeTreeBuild = nullptr;
    ScriptLayerTransferFunction<ReferenceRemapTransfer> referenceRemap = nullptr;
};

void SetScriptLayerTransfers(const ScriptLayerTransfers& transfers);
const ScriptLayerTransfers& GetScriptLayerTransfers();
