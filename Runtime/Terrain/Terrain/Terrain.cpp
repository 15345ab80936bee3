/*
 * Links a terrain component to its terrain data, its splat materials and one set of renderers per
 * camera. Registration adds the terrain as a user of the data and creates the materials;
 * unregistration undoes both and drops the renderers. Change flags from the data gather in
 * m_PendingChanges until ApplyPendingChanges turns them into rebuilds of the per-camera renderers.
 * Those renderers are built with the data's ID and the terrain's position, so a change of either
 * destroys them all, and GetCameraRenderers makes them again when next asked to create. Entries
 * that go unused for long enough are expired.
 */
#include "Runtime/Terrain/Terrain/Terrain.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailPatchRenderer.h"
#include "Runtime/Terrain/Materials/TerrainSplatMaterials.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(Terrain, 218);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Terrain)

template <class TransferFunction>
void TerrainColor32::Transfer(TransferFunction& transfer)
{
    // Each byte is widened to uint32_t before its shift, because uint8_t would promote to int and
    // 255 << 24 does not fit in one. Bytes 1, 2, 3, 4 for r, g, b, a pack to 0x04030201.
    uint32_t rgba = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    transfer.Transfer(rgba, "rgba");
    if (transfer.IsReading())
    {
        // The casts keep the low eight bits, so each shift needs no mask: 0x04030201 >> 8 is
        // 0x040302, which is cut to 2 for g.
        r = uint8_t(rgba);
        g = uint8_t(rgba >> 8);
        b = uint8_t(rgba >> 16);
        a = uint8_t(rgba >> 24);
    }
}

Terrain::Terrain(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_CachedPosition(0, 0, 0), m_CameraRenderers(kMemTerrain)
{
    SetDefaults();
}

Terrain::~Terrain()
{
    // The per-camera renderers are plain allocations, so the destructor can free them. The quad
    // mesh is an engine object and is released earlier, in OnWillDestroy.
    DestroyCameraRenderers();
}

// Gives first values to the settings that the class declares without an initializer, so a new one
// must be added here as well. The terrain data, the material template and existing renderers are
// left as they are.
void Terrain::SetDefaults()
{
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = TerrainColor32();
    m_LegacyShininess = 0.078125f;
    // A scale of (1, 1) with an offset of (0, 0) leaves coordinates unchanged. The dynamic
    // transform and the two UV transforms below start from the same identity.
    m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_LightmapIndex = 0xFFFF;
    m_LightmapIndexDynamic = 0xFFFF;
    m_DynamicUVST = Vector4f(1, 1, 0, 0);
    m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    m_TreeLODFactor = 1.0f;
    m_DetailPatchRelease = true;
    m_DrawFlags = kTerrainDrawAll;
    for (PPtr<Terrain>& neighbour : m_Neighbours)
        neighbour = PPtr<Terrain>();
}

void Terrain::ResetDefaults()
{
    Super::ResetDefaults();
    SetDefaults();
    DestroyQuadMesh();
}

void Terrain::OnWillDestroy()
{
    // Must come before the base class tears down, while this object can still release the mesh it
    // owns.
    DestroyQuadMesh();
    m_CustomProperties = nullptr;
    Super::OnWillDestroy();
}

// Reads and writes the serialized fields. Their order and the Align calls form the stream layout,
// so a field moved or added here changes the format for reader and writer alike.
template <class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsReading())
    {
        // Read into a local so that AssignTerrainData still sees the old reference in the member.
        // It needs that one to remove this terrain from the old data's users and to notice that
        // nothing changed.
        PPtr<TerrainData> data = m_TerrainData;
        transfer.Transfer(data, "m_TerrainData");
        if (transfer.DidReadLastField())
            AssignTerrainData(data);
    }
    else
        TRANSFER(m_TerrainData);
    TRANSFER(m_TreeDistance);
    TRANSFER(m_TreeBillboardDistance);
    TRANSFER(m_TreeCrossFadeLength);
    TRANSFER(m_TreeMaximumFullLODCount);
    TRANSFER(m_DetailObjectDistance);
    TRANSFER(m_DetailObjectDensity);
    TRANSFER(m_HeightmapPixelError);
    TRANSFER(m_SplatMapDistance);
    TRANSFER(m_HeightmapMaximumLOD);
    TRANSFER(m_CastShadows);
    TRANSFER(m_DrawHeightmap);
    TRANSFER(m_DrawTreesAndFoliage);
    // The three bools just before take a byte each; the padding lets the following 32-bit field
    // start on an aligned offset.
    transfer.Align();
    TRANSFER(m_ReflectionProbeUsage);
    TRANSFER(m_MaterialType);
    TRANSFER(m_LegacySpecular);
    TRANSFER(m_LegacyShininess);
    if (transfer.IsReading())
    {
        // Starts from the current template, so if nothing is read into it, SetMaterialTemplate
        // finds no difference and returns. A new template goes through the setter to refresh the
        // splat materials too.
        PPtr<Material> material = m_MaterialTemplate;
        transfer.Transfer(material, "m_MaterialTemplate");
        SetMaterialTemplate(material);
    }
    else
        TRANSFER(m_MaterialTemplate);
    TRANSFER(m_LightmapIndex);
    TRANSFER(m_LightmapIndexDynamic);
    TRANSFER(m_LightmapTilingOffset);
    TRANSFER(m_LightmapTilingOffsetDynamic);
    TRANSFER(m_BakeLightProbesForTrees);
    transfer.Align();
    TRANSFER(m_DynamicUVST);
    TRANSFER(m_ChunkDynamicUVST);
    // Data of version 2 or lower gets its material type from the template: 3 when one is
    // referenced, otherwise 1. It has to follow the read of m_MaterialTemplate, and it replaces
    // whatever m_MaterialType held.
    if (transfer.IsTypeTreeReading() && transfer.IsVersionSmallerOrEqual(2))
        m_MaterialType = m_MaterialTemplate.GetInstanceID() != 0 ? 3 : 1;
}

void Terrain::SetMaterialTemplate(PPtr<Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    RefreshMaterial();
}

TerrainData* Terrain::GetTerrainData() const
{
    return ObjectCast<TerrainData>(Object::IDToPointer(m_TerrainData.GetInstanceID()));
}

// Swaps the data and moves this terrain's user entry along with it. The entry is touched only
// while the terrain is added, which matches RegisterWithManager and UnregisterFromManager;
// otherwise a later registration adds it.
void Terrain::AssignTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    if (m_Added)
    {
        const int32_t user = GetGameObjectPtr() != nullptr ? GetGameObject().GetInstanceID() : 0;
        // GetTerrainData resolves m_TerrainData, so the old data has to be told before the member
        // is overwritten.
        if (TerrainData* old = GetTerrainData())
            old->RemoveUser(user);
        if (TerrainData* next = ObjectCast<TerrainData>(Object::IDToPointer(data.GetInstanceID())))
            next->AddUser(user);
    }
    m_TerrainData = data;
    // Existing patch trees and detail renderers were constructed with the old data's ID and cannot
    // be pointed at the new one.
    DestroyCameraRenderers();
}

void Terrain::RegisterWithManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RegisterTerrain(this);
    m_Added = true;
    // The splat materials must exist before RefreshMaterial, which returns at once without them.
    // Template changes made before registration therefore take effect here.
    if (m_SplatMaterials == nullptr)
        m_SplatMaterials = PLIMO_NEW(TerrainSplatMaterials, kMemTerrain)();
    RefreshMaterial();
    if (TerrainData* data = GetTerrainData())
        data->AddUser(GetGameObject().GetInstanceID());
}

void Terrain::UnregisterFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->UnregisterTerrain(this);
    m_Added = false;
    // Removes the user entry that RegisterWithManager or AssignTerrainData added, under the same
    // game object ID.
    if (TerrainData* data = GetTerrainData())
        data->RemoveUser(GetGameObject().GetInstanceID());
    if (m_SplatMaterials != nullptr)
    {
        m_SplatMaterials->Clear();
        PLIMO_DELETE(m_SplatMaterials, kMemTerrain);
        m_SplatMaterials = nullptr;
    }
    DestroyCameraRenderers();
}

void Terrain::OnTerrainDataChanged(int32_t flags)
{
    // A full flush acts immediately and ignores the other bits, since renderers made afterwards
    // start from the current data. DestroyCameraRenderers also clears changes that were already
    // pending.
    if ((flags & kTerrainChangedFlushAll) != 0)
    {
        DestroyCameraRenderers();
        return;
    }
    // Bits accumulate over several notifications: heights (1) followed by trees (2) leaves 3, and
    // one ApplyPendingChanges call handles both.
    m_PendingChanges |= flags;
}

// Brings the existing renderers up to date with the collected changes, then clears them. Without
// data the entries are destroyed first, so the loops below run over an empty list.
void Terrain::ApplyPendingChanges()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        DestroyCameraRenderers();
    if ((m_PendingChanges & kTerrainChangedDetailsNow) != 0)
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            if (entry.detailRenderer != nullptr)
                entry.detailRenderer->DropDirtyPatches();
    if ((m_PendingChanges & kTerrainChangedHeightsDeferred) != 0)
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            entry.patchTree->RefreshErrors();
    // New heights invalidate both the cached detail patches and the patch tree. patchTree needs no
    // null test, because GetCameraRenderers sets it before an entry is stored.
    if ((m_PendingChanges & kTerrainChangedHeights) != 0)
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
        {
            if (entry.detailRenderer != nullptr)
                entry.detailRenderer->ClearCache();
            entry.patchTree->Rebuild();
        }
    // Heights or trees (1 | 2): the trees' split is made anew.
    if ((m_PendingChanges & (kTerrainChangedHeights | kTerrainChangedTrees)) != 0)
        for (TerrainCameraRenderers& entry : m_CameraRenderers)
            if (entry.treeRenderer != nullptr)
                entry.treeRenderer->RebuildSpatialTree();
    m_PendingChanges = 0;
}

TerrainCameraRenderers* Terrain::GetCameraRenderers(Camera* camera, bool create)
{
    // The layer test comes before the lookup, so a camera that stops seeing the layer gets null
    // even if it has an entry. lastUsedFrame is then not renewed and the entry ages towards
    // expiry.
    if (camera == nullptr || (camera->GetCullingMask() & (1u << GetGameObject().GetLayer())) == 0)
        return nullptr;
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
    {
        if (entry.camera == camera)
        {
            entry.lastUsedFrame = GetGameFrameCount();
            return &entry;
        }
    }
    if (!create || GetTerrainData() == nullptr)
        return nullptr;
    TerrainCameraRenderers entry;
    entry.camera = camera;
    entry.patchTree =
        PLIMO_NEW(TerrainPatchTree, kMemTerrain)(m_TerrainData.GetInstanceID(), GetTerrainPosition());
    // Later lighting changes are copied only into entries already stored, so a new tree has to be
    // given the current values here.
    CopyLightingInto(*entry.patchTree);
    entry.detailRenderer =
        PLIMO_NEW(DetailPatchRenderer, kMemTerrain)(m_TerrainData.GetInstanceID(), GetTerrainPosition());
    entry.detailRenderer->SetLightmap(0, uint16_t(m_LightmapIndex), GetLightmapScaleOffset(0));
    entry.detailRenderer->SetLightmap(1, uint16_t(m_LightmapIndexDynamic), GetLightmapScaleOffset(1));
    entry.lastUsedFrame = GetGameFrameCount();
    m_CameraRenderers.push_back(entry);
    // The pointer leads into m_CameraRenderers. Adding another entry, expiring or destroying the
    // renderers can invalidate it, so it should not be kept across those calls.
    return &m_CameraRenderers.back();
}

void Terrain::CopyLightingInto(TerrainPatchTree& tree) const
{
    tree.lightmapIndex = m_LightmapIndex;
    tree.lightmapIndexDynamic = m_LightmapIndexDynamic;
    tree.lightmapScaleOffset = GetLightmapScaleOffset(0);
    tree.lightmapScaleOffsetDynamic = GetLightmapScaleOffset(1);
}

// Frees what the entry owns and nulls its pointers, but leaves the slot in the array; the caller
// removes it.
void Terrain::DestroyEntry(TerrainCameraRenderers& entry)
{
    PLIMO_DELETE(entry.patchTree, kMemTerrain);
    entry.patchTree = nullptr;
    if (entry.treeRenderer != nullptr)
        PLIMO_DELETE(entry.treeRenderer, kMemTerrain);
    entry.treeRenderer = nullptr;
    if (entry.detailRenderer != nullptr)
        PLIMO_DELETE(entry.detailRenderer, kMemTerrain);
    entry.detailRenderer = nullptr;
}

// Makes the tree renderer on first request and stores it in the entry, which owns it from then on.
// The entry has to be the stored one, not a copy, or DestroyEntry would never see the renderer.
TerrainTreeRenderer* Terrain::GetTreeRenderer(TerrainCameraRenderers& entry)
{
    if (entry.treeRenderer != nullptr)
        return entry.treeRenderer;
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return nullptr;
    entry.treeRenderer = PLIMO_NEW(TerrainTreeRenderer, kMemTerrain)(
        data->GetTreeDatabase(), data->GetHeightmap().GetSize(), GetTerrainPosition());
    // SetTreeLODFactor reaches only renderers that exist when it is called, so one made later
    // picks up the stored factor here.
    entry.treeRenderer->SetLODBiasMultiplier(m_TreeLODFactor);
    return entry.treeRenderer;
}

void Terrain::SetTreeLODFactor(float factor)
{
    m_TreeLODFactor = factor;
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
        if (entry.treeRenderer != nullptr)
            entry.treeRenderer->SetLODBiasMultiplier(factor);
}

std::pair<int32_t, int32_t> Terrain::GetTreeLightProbeRange() const
{
    const std::pair<int32_t, int32_t> none(-1, 0);
    const LightmapSettings* settings = TryGetLightmapSettings();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (!m_BakeLightProbesForTrees || probes == nullptr || GetTerrainData() == nullptr)
        return none;
    // The terrain's scene identifier is the hash its baked record carries; its trees' probes are the
    // probe set of that hash.
    const EnlightenSceneMapping& mapping = settings->m_EnlightenSceneMapping;
    const int32_t id = GetInstanceID();
    // The search relies on m_RendererLookup being sorted by its first member. lower_bound gives
    // the first entry not below the key: with IDs 10, 20 and 30, a search for 15 lands on 20,
    // which is why the ID is compared again below.
    const auto found = std::lower_bound(mapping.m_RendererLookup.begin(), mapping.m_RendererLookup.end(), id,
                                        [](const std::pair<int32_t, int32_t>& entry, int32_t key)
                                        { return entry.first < key; });
    // The end test must come first, since the others dereference found. A negative index is
    // rejected before the cast to size_t would turn it into a huge one.
    if (found == mapping.m_RendererLookup.end() || found->first != id || found->second < 0 ||
        size_t(found->second) >= mapping.m_Renderers.size())
        return none;
    return probes->FindNonTetrahedralizedProbeSet(mapping.m_Renderers[size_t(found->second)].instanceHash);
}

void Terrain::DestroyCameraRenderers()
{
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
        DestroyEntry(entry);
    m_CameraRenderers.clear_dealloc();
    // Nothing is left to update, and new renderers are built from the current data, so pending
    // flags would only cause needless rebuilds.
    m_PendingChanges = 0;
}

// Compacts the array in place: expired entries are freed and the others slide down over the gaps
// in their old order. Ownership moves with the copied pointers, so the leftover slots past kept
// are cut off without being destroyed.
void Terrain::ExpireCameraRenderers()
{
    const int32_t frame = GetGameFrameCount();
    size_t kept = 0;
    for (size_t i = 0; i < m_CameraRenderers.size(); ++i)
    {
        TerrainCameraRenderers& entry = m_CameraRenderers[i];
        // An entry last used at frame 50 survives frame 150, where the difference is exactly 100,
        // and goes at frame 151.
        if (entry.camera == nullptr || frame - entry.lastUsedFrame > kExpireFrames)
            DestroyEntry(entry);
        else
            m_CameraRenderers[kept++] = entry;
    }
    m_CameraRenderers.resize_uninitialized(kept);
}

bool Terrain::UpdateCachedPosition()
{
    const Vector3f position = GetTerrainPosition();
    // The flag makes the first call count as a move even when the terrain stands at the origin,
    // which is also the initial cached value. The comparison is exact, so the slightest movement
    // drops the renderers.
    if (m_HasCachedPosition && position.x == m_CachedPosition.x && position.y == m_CachedPosition.y &&
        position.z == m_CachedPosition.z)
        return false;
    m_HasCachedPosition = true;
    m_CachedPosition = position;
    DestroyCameraRenderers();
    return true;
}

void Terrain::RefreshMaterial()
{
    if (m_SplatMaterials == nullptr)
        return;
    TerrainData* data = GetTerrainData();
    if (data != nullptr)
    {
        const uint32_t flags = m_SplatMaterials->GetPropertyFlags();
        // Each requirement is switched on as soon as one bit of its mask is set. This happens
        // before the material type is checked, so it also applies when the type is out of range.
        data->GetSplatDatabase().SetMaterialRequirements((flags & 0x11110u) != 0, (flags & 0x8888u) != 0);
    }
    if (m_MaterialType < 0 || m_MaterialType > 3)
        return;
    // Only type 3 uses the template. Types 0 to 2 pass a null material and are told apart by their
    // shader names.
    Material* material = m_MaterialType == 3
                             ? ObjectCast<Material>(Object::IDToPointer(m_MaterialTemplate.GetInstanceID()))
                             : nullptr;
    m_SplatMaterials->Update(data, material, TerrainSplatMaterials::GetShaderNames(m_MaterialType),
                             m_LegacySpecular, m_LegacyShininess);
}

// For the dynamic lightmap, the result applies m_DynamicUVST first and the tiling offset second.
// With s = (0.5, 0.5, 0.25, 0) and d = (2, 2, 0.5, 0), the x scale is 0.5 * 2 = 1 and the x offset
// is 0.25 + 0.5 * 0.5 = 0.5.
Vector4f Terrain::GetLightmapScaleOffset(int32_t which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& s = m_LightmapTilingOffsetDynamic;
    const Vector4f& d = m_DynamicUVST;
    return Vector4f(s.x * d.x, s.y * d.y, s.z + s.x * d.z, s.w + s.y * d.w);
}

void Terrain::SetLightmapScaleOffset(const Vector4f& value, int32_t which)
{
    // Stores the plain tiling offset, and a which other than 0 means the dynamic one.
    // GetLightmapScaleOffset(1) returns it combined with m_DynamicUVST, so it gives back the same
    // value only while that transform is the identity.
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored == value)
        return;
    stored = value;
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
        CopyLightingInto(*entry.patchTree);
}

void Terrain::SetLightmapIndices(uint32_t indices)
{
    if (indices == GetLightmapIndices())
        return;
    // The low half is the static index and the high half the dynamic one, as GetLightmapIndices
    // packs them: 0x00020005 gives static 5 and dynamic 2.
    m_LightmapIndex = uint16_t(indices);
    m_LightmapIndexDynamic = uint16_t(indices >> 16);
    for (TerrainCameraRenderers& entry : m_CameraRenderers)
        CopyLightingInto(*entry.patchTree);
}

// Sets this terrain's side only; the neighbours' own references are not changed. The order must
// match the side numbers of GetNeighbour.
void Terrain::SetNeighbours(PPtr<Terrain> left, PPtr<Terrain> right, PPtr<Terrain> bottom, PPtr<Terrain> top)
{
    m_Neighbours[0] = left;
    m_Neighbours[1] = right;
    m_Neighbours[2] = bottom;
    m_Neighbours[3] = top;
}

// Makes a unit square in the xz plane on first use and keeps it. The terrain owns the mesh and
// frees it in ResetDefaults and OnWillDestroy, so a pointer held beyond those is dangling.
Mesh* Terrain::GetQuadMesh()
{
    if (m_QuadMesh != nullptr)
        return m_QuadMesh;
    m_QuadMesh = Mesh::CreateFromCode();
    m_QuadMesh->SetHideFlags(61);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                                   Vector3f(1, 0, 1)};
    // Each pair repeats its vertex's x and z. The two triangles below share the diagonal between
    // vertices 1 and 2.
    const float coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    m_QuadMesh->SetPositions(positions, 4);
    m_QuadMesh->SetTexCoords(0, coordinates, 2, 4);
    m_QuadMesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    return m_QuadMesh;
}

void Terrain::DestroyQuadMesh()
{
    if (m_QuadMesh != nullptr)
        Object::DestroyAndFree(m_QuadMesh);
    m_QuadMesh = nullptr;
}

AABB Terrain::GetWorldBounds() const
{
    const Vector3f position = GetTerrainPosition();
    const TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return AABB(position, Vector3f(0, 0, 0));
    const Heightmap& map = data->GetHeightmap();
    // Asks for patch (0, 0) at the top level, a single patch that stands for the whole terrain.
    // Its bounds are relative to the terrain, so the centre is shifted by the position while the
    // extents stay, as no rotation or scale applies.
    AABB bounds = map.GetPatchBounds(0, 0, map.GetLevels());
    bounds.m_Center = bounds.m_Center + position;
    return bounds;
}

// Falls back to the origin when there is no game object or no transform, so callers need no check
// of their own.
Vector3f Terrain::GetTerrainPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform =
        gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransformComponent()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}
