#pragma once

#include "Runtime/Cameras/Renderers/IntermediateRendererList.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

#include <cstdint>

class Renderer;
struct CullingRendererSource;
struct VisibleIndexList;

// The renderers that take part in culling: one culling record, one world box and one visibility byte per
// registered renderer, all indexed by the renderer's scene handle. Removal moves the last renderer into
// the freed place, so the arrays stay dense and a renderer's handle can change when another leaves.
// While the arrays are walked (culling, visibility messages), additions are queued and removals only
// marked; both are applied once the walk is over.
class SceneRendererList
{
public:
    enum : uint8_t
    {
        kSeenThisFrame = 1,
        kSeenLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    SceneRendererList();
    SceneRendererList(const SceneRendererList&) = delete;
    SceneRendererList& operator=(const SceneRendererList&) = delete;

    // The new handle, or -1 while the list is walked: the renderer is added when the walk is over.
    int32_t Add(Renderer& renderer);
    // A handle that names no record is reported as "Invalid SceneHandle" and changes nothing.
    void Remove(int32_t handle);
    // A queued addition of the renderer is dropped.
    void CancelPendingAdd(Renderer& renderer);
    // Culling and rendering walk the arrays inside a true/false pair.
    void SetIterating(bool iterating) { m_IterationDepth += iterating ? 1 : -1; }
    bool IsIterating() const { return m_IterationDepth > 0; }

    // What a camera saw, as the visible lists of its renderer sources: the static part's indices in the
    // first, the dynamic part's (counted from its start) in the second. Renderers newly seen this frame
    // become visible, once however many cameras see them. The list hears every culling through the
    // engine's post-culling callbacks while the runtime lives.
    void OnCullingResults(const VisibleIndexList* visibleLists, const CullingRendererSource* sources);
    // Once a frame: renderers seen last frame and not in this one become invisible, this frame becomes
    // the last one, and queued changes are applied.
    void UpdateVisibility();
    void ApplyPendingChanges();

    // Renderers whose last bounds update belongs to the given stamp take their world matrix as the
    // previous one: they did not move since.
    void UpdatePreviousFrameMatrices(int32_t stamp);
    // Every renderer of the type takes its world matrix as the previous one.
    void UpdatePreviousTransforms(uint32_t rendererType);

    uint32_t GetCount() const { return uint32_t(m_Nodes.size()); }
    RendererCullNode* GetNodes() { return m_Nodes.data(); }
    const RendererCullNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    // The part that baked occlusion data numbers; there is no occlusion service, so it stays empty.
    uint32_t GetStaticCount() const { return 0; }
    uint32_t GetDynamicCount() const { return GetCount() - GetStaticCount(); }
    RendererCullNode* GetDynamicNodes() { return m_Nodes.data() + GetStaticCount(); }
    AABB* GetDynamicBounds() { return m_Bounds.data() + GetStaticCount(); }
    const RendererCullNode* GetDynamicNodes() const { return m_Nodes.data() + GetStaticCount(); }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + GetStaticCount(); }
    // The renderers drawn by every camera for one frame without a component; cleared, ending them, at
    // the end of the frame's rendering.
    IntermediateRendererList& GetIntermediateRenderers() { return m_Intermediate; }
    const dynamic_array<RendererCullNode>& GetIntermediateNodes() const { return m_Intermediate.nodes; }
    const dynamic_array<AABB>& GetIntermediateBounds() const { return m_Intermediate.bounds; }

    // Set when renderers' static state changes: the static part is built again before the next render.
    void SetStaticRenderersDirty() { m_StaticRenderersDirty = true; }
    bool AreStaticRenderersDirty() const { return m_StaticRenderersDirty; }
    // Numbers the static part after the scene's baked occlusion data. There is no occlusion service, so
    // the part is only emptied: every renderer is dynamic.
    void RebuildStaticRenderers();

    // Listens to the engine's culling results (runtime start; the first use does it too).
    void RegisterForCullingResults();
    // Stops listening and gives the arrays' memory back (runtime clean-up); renderers still in the list
    // are let go.
    void ReleaseMemory();

private:
    struct PendingAdd
    {
        Renderer* renderer;
        // Cleared when the renderer's own slot is pending removal: it is added after the removals.
        bool beforeRemovals;
    };

    void RemoveNow(int32_t handle);

    dynamic_array<RendererCullNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<PendingAdd> m_PendingAdds;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<uint8_t> m_Visibility;
    IntermediateRendererList m_Intermediate;
    int32_t m_IterationDepth = 0;
    bool m_StaticRenderersDirty = false;
    bool m_RegisteredForCullingResults = false;
};

SceneRendererList& GetSceneRendererList();
