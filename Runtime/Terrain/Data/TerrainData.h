#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Terrain/Data/Heightmap.h"
#include "Runtime/Terrain/Data/SplatDatabase.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"

// What changed in a terrain data, for the terrains that use it (the argument of "OnTerrainChanged").
enum TerrainChangedFlags : int32_t
{
    kTerrainChangedHeights = 1,
    kTerrainChangedTrees = 2,
    kTerrainChangedHeightsDeferred = 4,
    kTerrainChangedFlushAll = 8,
    kTerrainChangedDetailsNow = 16,
    kTerrainChangedDestroyed = 256,
};

// The asset terrains are made from: heightmap, texture layers, detail layers and trees, and the game
// objects whose terrains use it, told when it changes.
class TerrainData : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(TerrainData, NamedObject)
public:
    // Limits scripts ask for.
    static const int32_t kMaximumResolution = 34816;
    static const int32_t kMinimumDetailResolutionPerPatch = 8;
    static const int32_t kMaximumDetailResolutionPerPatch = 1000;
    static const int32_t kMaximumDetailPatchCount = 10000;
    static const int32_t kMinimumAlphamapResolution = 16;
    static const int32_t kMaximumAlphamapResolution = 2048;
    static const int32_t kMinimumBaseMapResolution = 16;
    static const int32_t kMaximumBaseMapResolution = 2048;

    TerrainData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TerrainData() override;
    static void InitializeClass();
    static void CleanupClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void PostLoadThreaded() override;
    void CheckConsistency() override;

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    const DetailDatabase& GetDetailDatabase() const { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }
    int32_t GetAlphamapResolution() const { return m_SplatDatabase.GetAlphamapResolution(); }
    void SetAlphamapResolution(int32_t resolution) { m_SplatDatabase.SetAlphamapResolution(resolution); }
    const Vector3f& GetBoundsScale() const { return m_BoundsScale; }

    // Game objects by instance ID, sorted and each once; true when the list changed.
    bool AddUser(int32_t gameObjectInstanceID);
    bool RemoveUser(int32_t gameObjectInstanceID);
    const dynamic_array<int32_t>& GetUsers() const { return m_Users; }
    // Every user still alive, in ascending order: its terrain first, then its components' handlers of
    // "OnTerrainChanged".
    void NotifyUsers(int32_t flags);

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<int32_t> m_Users;
    Vector3f m_BoundsScale;
};
