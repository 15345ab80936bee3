#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class GameObject;
class Material;
class TerrainData;
struct LODGroupDescription;

// A tree kind: its prefab and how strongly wind bends it.
struct TreePrototype
{
    DECLARE_SERIALIZE_TYPE("TreePrototype")
    static constexpr uint64_t kMinStreamedSize = 16;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    PPtr<GameObject> prefab;
    float bendFactor = 1;
};

// One placed tree, its position normalised to the terrain's size.
struct TreeInstance
{
    DECLARE_SERIALIZE_TYPE("TreeInstance")
    static constexpr uint64_t kMinStreamedSize = 36;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f position = Vector3f(0, 0, 0);
    float widthScale = 0;
    float heightScale = 0;
    // About the vertical axis, in radians; read by level-of-detail trees only.
    float rotation = 0;
    ColorRGBA8 color = ColorRGBA8(0, 0, 0, 0);
    ColorRGBA8 lightmapColor = ColorRGBA8(0, 0, 0, 0);
    int32_t index = 0;
    // Squared horizontal distance to the camera culling last saw; never stored.
    float temporaryDistance = 0;
};

// What a prototype's prefab was found to be after load, for the tree renderers.
struct PreparedTreePrototype
{
    enum Kind : int32_t
    {
        kUnusable = 0,
        kMeshTree = 1,
        kLODTree = 2,
    };

    PreparedTreePrototype();

    int32_t prefab = 0;
    int32_t kind = kUnusable;
    int32_t lodGroup = 0;
    int32_t billboardRenderer = 0;
    int32_t mesh = 0;
    // Multiplied by the prefab scale.
    Vector3f boundsCenter = Vector3f(0, 0, 0);
    Vector3f boundsExtents = Vector3f(0, 0, 0);
    Vector3f prefabScale = Vector3f(1, 1, 1);
    // Per material of the prefab's renderer.
    dynamic_array<float> halfOverCutoff;
    dynamic_array<Material*> meshMaterials;
    dynamic_array<ColorRGBA> colors;
    dynamic_array<Material*> billboardMaterials;
    // Unscaled, for billboards.
    float height = 0;
    float top = 0;
    float billboardWidth = 0;
    float aspect = 0;
    float bendFactor = 0;
};

// The terrain's tree prototypes and placed trees, and the prepared record of each prototype.
class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData* owner);
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // The two stored fields, inside the detail database's record.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // After load: every prototype prepared anew, then the users told (flag 8).
    void RebuildPrototypes();
    // Positions clamped to the terrain and trees of prototypes that do not exist removed, each index
    // said once.
    void RemoveInvalidTrees();
    // Every material copy of every prepared record destroyed.
    void ReleaseAllPrototypeMaterials();

    // Data placed before prefab scales counted (an old detail record) keeps unit scale.
    void SetIgnorePrefabScale(bool ignore) { m_IgnorePrefabScale = ignore; }
    bool GetIgnorePrefabScale() const { return m_IgnorePrefabScale; }

    TerrainData* GetOwner() const { return m_Owner; }
    dynamic_array<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const dynamic_array<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    dynamic_array<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const dynamic_array<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    const dynamic_array<PreparedTreePrototype>& GetPrototypes() const { return m_PreparedPrototypes; }

    // Level-of-detail groups are no engine component yet: whoever provides them tells trees where a
    // prefab's group is (null for none).
    typedef const LODGroupDescription* (*LODGroupLookup)(GameObject& prefab);
    static void SetLODGroupLookup(LODGroupLookup lookup);
    static const LODGroupDescription* FindLODGroup(GameObject& prefab);

private:
    void PreparePrototype(PreparedTreePrototype& record, GameObject& prefab, float bendFactor);
    bool PrepareLODTree(PreparedTreePrototype& record, GameObject& prefab, const LODGroupDescription& group);
    bool PrepareMeshTree(PreparedTreePrototype& record, GameObject& prefab, float bendFactor);
    bool CreateBillboardMaterial(PreparedTreePrototype& record, int32_t index, Material& material);
    static void DestroyMaterials(PreparedTreePrototype& record);

    TerrainData* m_Owner;
    dynamic_array<TreePrototype> m_TreePrototypes;
    dynamic_array<TreeInstance> m_TreeInstances;
    dynamic_array<PreparedTreePrototype> m_PreparedPrototypes;
    bool m_IgnorePrefabScale = false;
};
