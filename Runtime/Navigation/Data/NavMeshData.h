#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshData.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// A level walkable rectangle in the data's space: centre (its height included), half-sizes along x and z
// and its navigation area. Until the tile store arrives, a build makes these from box sources and a
// loaded tile from its polygons.
struct NavMeshWalkableRect
{
    Vector3f center;
    float halfWidth;
    float halfDepth;
    int32_t area;
};

// One tile blob (see Store/NavMeshTileFormat.h; empty means no tile) with the hash of the inputs the
// run-time builder made it from.
struct NavMeshTileData
{
    static const char* GetTypeString() { return "NavMeshTileData"; }
    static constexpr uint64_t kMinStreamedSize = 20;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    dynamic_array<uint8_t> m_MeshData{kMemAI};
    Hash128 m_Hash;
};

// A link between two points found when baking; placed as an off-mesh connection with the data.
struct AutoOffMeshLinkData
{
    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    static constexpr uint64_t kMinStreamedSize = 32;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius;
    uint16_t m_LinkType;
    uint8_t m_Area;
    uint8_t m_LinkDirection;
};

// The navigation-mesh tiles of one agent type with the settings they were built with, the height data
// and links baked with them, and where a scene places them.
class NavMeshData : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshData, NamedObject)
public:
    DECLARE_SERIALIZE_TYPE("NavMeshData")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NavMeshData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshData() override;

    void ResetDefaults() override;
    // Its instances leave the navigation world before its tiles are freed.
    void OnWillDestroy() override;

    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const Quaternionf& GetRotation() const { return m_Rotation; }
    void SetRotation(const Quaternionf& rotation) { m_Rotation = rotation; }
    const NavMeshBuildSettings& GetBuildSettings() const { return m_NavMeshBuildSettings; }
    void SetBuildSettings(const NavMeshBuildSettings& settings) { m_NavMeshBuildSettings = settings; }
    const AABB& GetSourceBounds() const { return m_SourceBounds; }
    void SetSourceBounds(const AABB& bounds) { m_SourceBounds = bounds; }

    const dynamic_array<NavMeshTileData>& GetNavMeshTiles() const { return m_NavMeshTiles; }
    // A finished run-time build: the removed tiles go, the survivors close up in order keeping their
    // blobs where they are, the new tiles follow; added receives the new tiles' indices.
    void UpdateTiles(const dynamic_array<int32_t>& removed, dynamic_array<NavMeshTileData>& newTiles,
                     dynamic_array<int32_t>& added);
    // Adds a copy of the blob (not checked here) and gives its polygons walkable rectangles.
    void AddTile(const uint8_t* bytes, size_t size, const Hash128& hash);
    const HeightMeshList& GetHeightMeshes() const { return m_HeightMeshes; }
    const HeightmapList& GetHeightmaps() const { return m_Heightmaps; }
    const dynamic_array<AutoOffMeshLinkData>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    void AddOffMeshLink(const AutoOffMeshLinkData& link) { m_OffMeshLinks.push_back(link); }
    void AddHeightMesh(const HeightMeshData& mesh) { m_HeightMeshes.push_back(mesh); }

    const dynamic_array<NavMeshWalkableRect>& GetWalkableRects() const { return m_WalkableRects; }
    void SetWalkableRects(const NavMeshWalkableRect* rects, size_t count);

private:
    // The rectangles of every tile that passes its checks; a tile that fails is reported and skipped.
    void RebuildWalkableRects();

    NavMeshBuildSettings m_NavMeshBuildSettings;
    dynamic_array<NavMeshTileData> m_NavMeshTiles;
    HeightmapList m_Heightmaps;
    HeightMeshList m_HeightMeshes;
    dynamic_array<AutoOffMeshLinkData> m_OffMeshLinks;
    AABB m_SourceBounds;
    Quaternionf m_Rotation;
    Vector3f m_Position;
    int32_t m_AgentTypeID;
    dynamic_array<NavMeshWalkableRect> m_WalkableRects;
};
