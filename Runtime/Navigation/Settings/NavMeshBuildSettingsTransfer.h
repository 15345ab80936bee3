/*
 * Moves one settings record through a transfer, field by field, in the order the struct declares
 * them. One template body serves whichever transfer type it is instantiated with. Values pass as
 * they are, without the range corrections of ValidateNavMeshBuildSettings.
 */
#pragma once

#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// The stored form of one agent type's build settings, as navigation data and the project settings keep it.
template <>
struct SerializeTraits<NavMeshBuildSettings>
{
    static const char* GetTypeString() { return "NavMeshBuildSettings"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    // Thirteen fields of four bytes each: 13 * 4 = 52. A field added to the struct and to Transfer
    // changes this sum.
    static constexpr uint64_t kMinStreamedSize = 52;
    template <class TransferFunction>
    static void Transfer(NavMeshBuildSettings& data, TransferFunction& transfer);
};
template <>
struct MightContainObjectReference<NavMeshBuildSettings>
{
    // The fields are all plain numbers, so there is no object reference to look for.
    static constexpr bool value = false;
};
template <class TransferFunction>
void SerializeTraits<NavMeshBuildSettings>::Transfer(NavMeshBuildSettings& data, TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.agentTypeID, "agentTypeID");
    transfer.Transfer(data.agentRadius, "agentRadius");
    transfer.Transfer(data.agentHeight, "agentHeight");
    transfer.Transfer(data.agentSlope, "agentSlope");
    transfer.Transfer(data.agentClimb, "agentClimb");
    transfer.Transfer(data.ledgeDropHeight, "ledgeDropHeight");
    transfer.Transfer(data.maxJumpAcrossDistance, "maxJumpAcrossDistance");
    transfer.Transfer(data.minRegionArea, "minRegionArea");
    transfer.Transfer(data.manualCellSize, "manualCellSize");
    transfer.Transfer(data.cellSize, "cellSize");
    transfer.Transfer(data.manualTileSize, "manualTileSize");
    transfer.Transfer(data.tileSize, "tileSize");
    transfer.Transfer(data.accuratePlacement, "accuratePlacement");
}
