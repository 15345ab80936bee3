#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <cstdint>

class Renderer;
class SceneRendererList;
struct AABB;

// What every bounds job receives first: where the scene keeps one box per registered renderer (by scene
// handle; null for none) and the frame the update belongs to, set by the manager.
struct RendererBoundsJobData
{
    AABB* sceneBounds;
    int32_t frame;
};

// Runs on job workers over a batch of changed transforms of the type's change system: (job data, worker
// index, changed transforms, count).
typedef TransformChangeDispatch::BatchCallback RendererBoundsJob;
// Job data for a batched update, and for the update of one renderer; both start with
// RendererBoundsJobData.
typedef void* (*RendererCreateBatchData)(AABB* sceneBounds);
typedef void* (*RendererCreateSingleData)(AABB* sceneBounds, Renderer& renderer);
typedef void (*RendererFreeData)(void* jobData, MemLabelIdentifier label);
typedef void (*RendererFrameCallback)(int32_t frame);

// Keeps renderers' world matrices and bounds current: each renderer type has a change system of the
// transform change dispatch, and the transforms it reports changed get their renderers' bounds recomputed
// in batched jobs. Types with identical functions share one system; a type's first registration with a
// system stands.
class RendererUpdateManager
{
public:
    static constexpr int kTypeCount = 11;

    RendererUpdateManager();
    ~RendererUpdateManager();
    RendererUpdateManager(const RendererUpdateManager&) = delete;
    RendererUpdateManager& operator=(const RendererUpdateManager&) = delete;

    void RegisterRendererType(int type, RendererBoundsJob boundsJob, RendererCreateBatchData createBatchData,
                              RendererCreateSingleData createSingleData, RendererFreeData freeData);
    void SetFrameCallback(int type, RendererFrameCallback callback);
    // Once a frame, before the batched update.
    void RunFrameCallbacks();
    // The bounds of every renderer whose transform changed since the last update.
    void UpdateAllBounds(AABB* sceneBounds);
    // The same into the scene's boxes; once the frame has advanced, renderers that did not move in the
    // last frame get their previous matrix caught up with their current one.
    void UpdateAllBounds(SceneRendererList& scene);
    // One renderer now, when its transform changed or its type's system does not watch it.
    void UpdateRendererBounds(Renderer& renderer, AABB* sceneBounds);
    // The renderer's transform is watched by its type's system and counts as changed.
    void WatchRenderer(Renderer& renderer);
    void UnwatchRenderer(Renderer& renderer);
    // The renderer's transform counts as changed for the next update (its local box or batch changed).
    void MarkTransformChanged(Renderer& renderer);

    // The game object's transform is watched for hierarchy changes while any of its renderers is in the
    // scene: moved under another parent, its renderers look for their sorting group again.
    void WatchHierarchy(Renderer& renderer);
    // When the leaving renderer was the game object's last one in the scene.
    void UnwatchHierarchy(Renderer& renderer);
    int32_t GetHierarchySystem() const { return m_HierarchySystem; }

    int32_t GetFrame() const { return m_Frame; }
    void AdvanceFrame() { ++m_Frame; }
    int32_t GetChangeSystem(int type) const { return m_Slots[type].system; }

private:
    struct Slot
    {
        RendererFrameCallback frameCallback = nullptr;
        int32_t system = -1;
        RendererCreateBatchData createBatchData = nullptr;
        RendererCreateSingleData createSingleData = nullptr;
        RendererFreeData freeData = nullptr;
        RendererBoundsJob boundsJob = nullptr;
        bool ownsSystem = false;
    };

    const Slot* SlotOf(const Renderer& renderer) const;
    TransformChangeDispatch* WatchedTransform(const Renderer& renderer, int32_t& system,
                                              TransformRef& ref) const;

    static void OnHierarchyChanged(const TransformRef* nodes, int32_t count);

    Slot m_Slots[kTypeCount];
    int32_t m_HierarchySystem = -1;
    int32_t m_Frame = 0;
    int32_t m_PreviousFrame = 0;
};

// The plain job data, for types that need nothing more.
void* CreateRendererBoundsJobData(AABB* sceneBounds);
void* CreateSingleRendererBoundsJobData(AABB* sceneBounds, Renderer& renderer);
void FreeRendererBoundsJobData(void* jobData, MemLabelIdentifier label);

// Null outside the runtime's life.
RendererUpdateManager* GetRendererUpdateManager();
void CreateRendererUpdateManager();
void DestroyRendererUpdateManager();
