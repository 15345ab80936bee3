#pragma once

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class LODGroup;
class Material;
class SceneRendererList;
class Transform;

// The base of every component that draws: its materials, its stored settings and its place in the world.
// The renderer type says which render-node builders and bounds updates serve it.
class Renderer : public Component, public BaseRenderer
{
    PLIMO_DECLARE_OBJECT_CLASS(Renderer, Component)
public:
    enum RendererType : uint8_t
    {
        kRendererUnknown = 0,
        kRendererMesh = 1,
        kRendererSkinnedMesh = 2,
        kRendererTrail = 5,
        kRendererParticleSystem = 7,
    };

    Renderer(MemLabelIdentifier label, ObjectCreationMode mode, RendererType type = kRendererUnknown);
    ~Renderer() override;
    static void InitializeClass();
    // Makes the identity transform that statically batched renderers draw with when their root is not
    // loaded; it stays for the whole run.
    static void PostInitializeClass();
    static void CleanupClass();
    // Null before the class's post-initialisation and after its clean-up.
    static Transform* GetIdentityTransform();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The renderer's fields after the component's, for the tools that write renderers.
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;
    void PostLoad(PostLoadMode mode) override;
    void Deactivate(int mode) override;
    void OnWillDestroy() override;
    // The culling record learns whether the game object now wants "OnWillRenderObject".
    void SupportedMessagesChanged(uint32_t mask) override;
    void CheckConsistency() override;
    void ResetDefaults() override
    {
        Super::ResetDefaults();
        SetMaterialCount(1);
    }

    RendererType GetRendererType() const { return RendererType(m_RendererFlags & kTypeMask); }
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    int32_t GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int32_t GetMaterialInstanceID(int index) const { return m_Materials[size_t(index)]; }
    void SetMaterialInstanceIDs(const int32_t* ids, size_t count) { m_Materials.assign(ids, ids + count); }
    // Inside a static batch the material's sub-mesh is found in the batch's range (its last for slots
    // past the range).
    int GetSubsetIndex(int materialIndex) const override;
    // The slot's material, null for an empty slot or one whose material is gone.
    Material* GetMaterialPointer(int slot) const;
    // New slots are empty; the same count changes nothing. A static-batch range is cut to the count, and
    // the bounds are brought up to date with the next update.
    void SetMaterialCount(int count);
    // Into an existing slot.
    void SetMaterial(int32_t materialInstanceID, int slot);
    // The slot's material made this renderer's own: a copy named with " (Instance)" unless it already is
    // one (an empty slot copies the default material). The slots grow to hold the slot.
    Material* GetInstantiatedMaterial(int slot, int flags);

    void SetStaticBatchInfo(const StaticBatchInfo& info) { m_StaticBatchInfo = info; }
    bool IsStaticallyBatched() const { return m_StaticBatchInfo.subMeshCount != 0; }
    // Back to no static-batch range; the bounds follow.
    void ClearStaticBatchRange();
    // The transform whose matrix the renderer draws with: the game object's own; when batched, the static
    // batch's root if it is already loaded, else the identity transform (a batch's vertices are in world
    // space). Nothing is loaded, so jobs may ask too.
    Transform* GetRenderTransform() const;


    int32_t GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(int32_t transformInstanceID) { m_StaticBatchRoot = transformInstanceID; }
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    // The layer's value and the order within it; the sorting key follows.
    void SetSortingLayerAndOrder(int32_t layerID, int16_t layer, int16_t order);
    // Recomputes the sorting key and, for a member of a sorting group, tells the group.
    void SortingDataChanged();

    // The renderer's own override sheet (a shared one is cloned first, none is created); a render node
    // that copied the old sheet keeps it.
    ShaderPropertySheet& GetWritableCustomProperties() { return WritableCustomProperties(kMemShader); }
    void ClearCustomProperties() { ReleaseCustomProperties(); }

    // Sent by the scene after culling: the flag, the event callbacks and the game object's message.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    const AABB& GetLocalAABB() const { return m_TransformInfo.localAABB; }
    void SetLocalAABB(const AABB& bounds) { m_TransformInfo.localAABB = bounds; }
    const RendererTransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    const AABB& GetWorldAABB() const { return m_TransformInfo.worldAABB; }
    // The same brought up to date for this renderer alone first, for callers outside the frame's update
    // (the bounds jobs read the plain ones). A renderer outside the scene writes no scene box.
    const AABB& GetUpdatedWorldAABB();
    const AABB& GetUpdatedLocalAABB();
    const Matrix4x4f& GetUpdatedWorldMatrix();
    // Index in the scene's renderer list, -1 when not in it.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    // The level-of-detail group whose levels hold the renderer, null for none.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    // Set by the group; the culling record takes the group's index and the renderer's levels at once.
    void SetLODGroup(LODGroup* group);
    // In the scene's renderer list while enabled on an active game object, out of it otherwise.
    void UpdateSceneRegistration();
    // Asks for the world bounds to be recomputed; only a renderer in the scene is updated by the frame.
    void MarkBoundsDirty();
    // New world matrix for the frame: the previous matrix is the one of the last frame (or this one on the
    // first update), and the world box follows the local box.
    void UpdateTransformInfo(const Matrix4x4f& world, uint32_t transformType, int32_t frame);

protected:
    // Hooks for types that keep scene state of their own.
    virtual void OnAddedToScene() {}
    virtual void OnRemovedFromScene() {}

    int32_t GetLogContext() const override { return GetInstanceID(); }

public:
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }
    int32_t GetGameObjectInstanceID() const override;

protected:

    dynamic_array<int32_t> m_Materials;
    int32_t m_SceneHandle = -1;
    int32_t m_StaticBatchRoot = 0;
    LODGroup* m_LODGroup = nullptr;
    uint8_t m_Enabled = 1;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;

private:
    friend class SceneRendererList;
    void AddToScene();
    void RemoveFromScene();
    void StoreLODData();
    // A queued addition was applied by the scene (or cancelled when the renderer is no longer wanted).
    void AfterPendingAdd();
};

// The bounds of the game object's renderer in the space of its render transform; false (and a zero box)
// without a renderer or with bounds of no size.
bool CalculateLocalRendererBounds(const GameObject& gameObject, AABB& out);
