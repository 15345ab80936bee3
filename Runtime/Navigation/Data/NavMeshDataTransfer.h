/*
 * Defines how navigation data is read, written and remapped, with one Transfer routine per type
 * serving each direction. NavMeshData::Transfer drives the others field by field, so the order of
 * the calls, the names and the alignments together make up the stored format. Where the kept form
 * differs from the stored one, a temporary stands between them. After a read, the tiles are in
 * machine byte order, the oldest layout's measures are folded into the build settings, and the
 * walkable rectangles, which are not stored, are rebuilt.
 */
#pragma once

#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettingsTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// The stored form of navigation data. The data writer writes it through these same routines.

template <>
struct SerializeTraits<HeightMeshBVNode>
{
    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 32;
    template <class TransferFunction>
    static void Transfer(HeightMeshBVNode& data, TransferFunction& transfer);
};
// States that a node holds no object references. HeightmapData gets no such statement here, since
// its terrain is one.
template <>
struct MightContainObjectReference<HeightMeshBVNode>
{
    static constexpr bool value = false;
};
// The stored names "i" and "n" differ from the members' names and belong to the format, so
// renaming a member must not change them.
template <class TransferFunction>
void SerializeTraits<HeightMeshBVNode>::Transfer(HeightMeshBVNode& data, TransferFunction& transfer)
{
    transfer.Transfer(data.min, "min");
    transfer.Transfer(data.max, "max");
    transfer.Transfer(data.index, "i");
    transfer.Transfer(data.count, "n");
}

// Stored in another order than kept: vertices, indices (as "int"), bounds, nodes.
template <>
struct SerializeTraits<HeightMeshData>
{
    static const char* GetTypeString() { return "HeightMeshData"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 40;
    template <class TransferFunction>
    static void Transfer(HeightMeshData& data, TransferFunction& transfer);
};
template <>
struct MightContainObjectReference<HeightMeshData>
{
    static constexpr bool value = false;
};
template <class TransferFunction>
void SerializeTraits<HeightMeshData>::Transfer(HeightMeshData& data, TransferFunction& transfer)
{
    transfer.Transfer(data.vertices, "m_Vertices");
    transfer.Align();
    // A field missing from a stored layout keeps what it had, so the copy starts from the current indices.
    dynamic_array<int32_t> indices(kMemTempAlloc);
    indices.assign(reinterpret_cast<const int32_t*>(data.indices.begin()),
                   reinterpret_cast<const int32_t*>(data.indices.end()));
    transfer.Transfer(indices, "m_Indices");
    transfer.Align();
    // Only a read changes the mesh; when writing, the copy is just the source. The casts keep the
    // bits: an index of 0xFFFFFFFF travels as -1 and comes back unchanged.
    if (transfer.IsReading())
        data.indices.assign(reinterpret_cast<const uint32_t*>(indices.begin()),
                            reinterpret_cast<const uint32_t*>(indices.end()));
    transfer.Transfer(data.bounds, "m_Bounds");
    transfer.Transfer(data.nodes, "m_Nodes");
    transfer.Align();
}

template <>
struct SerializeTraits<HeightmapData>
{
    static const char* GetTypeString() { return "HeightmapData"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 24;
    template <class TransferFunction>
    static void Transfer(HeightmapData& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.position, "position");
        // The mesh data keeps a bare instance ID, while the stored form is a reference. The
        // temporary is built from the ID and read back into it, so a load or a remap can both
        // change the ID through the same lines.
        PPtr<Object> terrain(data.terrainInstanceID);
        transfer.Transfer(terrain, "terrainData");
        data.terrainInstanceID = terrain.GetInstanceID();
    }
};

// A tile read from a file of the other byte order is brought into this machine's order in place,
// header first: the arrays' conversion reads the counts from it. A failure is reported and the tile kept.
void SwapNavMeshTileBlob(dynamic_array<uint8_t>& blob);

template <class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_MeshData, "m_MeshData");
    // The blob can have any number of bytes, so the stream is realigned before the hash.
    transfer.Align();
    // The blob travels as single bytes, so the transfer itself leaves its multi-byte values in the
    // file's order. Writing does not swap, and an empty blob, which means no tile, is passed over
    // because the swap would report it as an error.
    if (transfer.IsReading() && transfer.ConvertEndianess() && !m_MeshData.empty())
        SwapNavMeshTileBlob(m_MeshData);
    transfer.Transfer(m_Hash, "m_Hash");
}

// The agent measures of the oldest layout, which kept no build settings.
struct NavMeshParamsVersion1
{
    // The stored type name, which lacks the version suffix of the C++ type.
    static const char* GetTypeString() { return "NavMeshParams"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(walkableHeight, "walkableHeight");
        transfer.Transfer(walkableRadius, "walkableRadius");
        transfer.Transfer(walkableClimb, "walkableClimb");
        transfer.Transfer(cellSize, "cellSize");
    }

    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cellSize;
};
template <>
struct MightContainObjectReference<NavMeshParamsVersion1>
{
    static constexpr bool value = false;
};

template <>
struct MightContainObjectReference<NavMeshTileData>
{
    static constexpr bool value = false;
};

// Two points of 12 bytes, a 4-byte radius, a 2-byte link type and two single bytes add up to 32,
// the declared kMinStreamedSize; a change of the fields has to keep that number right.
template <class TransferFunction>
void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}

template <>
struct MightContainObjectReference<AutoOffMeshLinkData>
{
    static constexpr bool value = false;
};

template <class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Only the terrains are references: the remap pass visits the name and them.
    if (transfer.IsRemapPPtrTransfer())
    {
        // The return keeps this pass away from the tiles, and from the rebuild at the end.
        transfer.Transfer(m_Heightmaps, "m_Heightmaps");
        return;
    }
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Align();
    transfer.Transfer(m_NavMeshBuildSettings, "m_NavMeshBuildSettings");
    if (transfer.IsReading() && transfer.IsVersionEqual(1))
    {
        // Starts from the settings as they are, and copies back only if the field was found. A
        // stored walkableHeight of 2 becomes agentHeight 2, while settings outside these four keep
        // their values. This runs on reading only, so the old field is never written.
        NavMeshParamsVersion1 params{m_NavMeshBuildSettings.agentHeight, m_NavMeshBuildSettings.agentRadius,
                                     m_NavMeshBuildSettings.agentClimb, m_NavMeshBuildSettings.cellSize};
        transfer.Transfer(params, "m_NavMeshParams");
        if (transfer.DidReadLastField())
        {
            m_NavMeshBuildSettings.agentHeight = params.walkableHeight;
            m_NavMeshBuildSettings.agentRadius = params.walkableRadius;
            m_NavMeshBuildSettings.agentClimb = params.walkableClimb;
            m_NavMeshBuildSettings.cellSize = params.cellSize;
        }
    }
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Align();
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Align();
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
    transfer.Align();
    transfer.Transfer(m_SourceBounds, "m_SourceBounds");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
    // Has to come after the tiles, whose blobs are in machine order by now, as the tile check
    // reads their headers. A write leaves the tiles unchanged and needs no rebuild.
    if (transfer.IsReading())
        RebuildWalkableRects();
}
