/*
 * Hands each registered renderer a dense index and turns culling results into one visible or
 * invisible message per change. OnCullingResults marks what the cameras saw and UpdateVisibility
 * ages those marks once a frame, so a mark lives through exactly two frames. Both send messages
 * into renderer code that may add or remove renderers, so the walks run inside an IterationScope
 * and ApplyPendingChanges settles the queues afterwards. The node, box and visibility arrays must
 * grow, shrink and swap together, because one handle indexes all three.
 */
#include "Runtime/Cameras/Renderers/SceneRendererList.h"

#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>

namespace
{
// The arrays' memory goes back at runtime clean-up, before the memory manager does.
RegisterRuntimeInitializeAndCleanup s_SceneListCleanup([](void*) { GetSceneRendererList().RegisterForCullingResults(); },
                                                       [](void*) { GetSceneRendererList().ReleaseMemory(); });

// The hub stores a plain function and a user pointer; ReleaseMemory has to unregister with this
// same pair.
void CullingResultsReceived(void* list, const VisibleIndexList* visibleLists, const CullingRendererSource* sources)
{
    static_cast<SceneRendererList*>(list)->OnCullingResults(visibleLists, sources);
}

// Walks the arrays: additions queue and removals wait until it ends.
// A renderer marked for removal may be gone already; only the slot is left until the walk ends.
// The scene's records only ever hold components.
Renderer* AsSceneRenderer(const RendererCullNode& node)
{
    return static_cast<Renderer*>(node.renderer);
}

// Null for a slot marked for removal: its renderer pointer may dangle and may be compared, but not
// followed.
Renderer* LiveRenderer(const RendererCullNode& node)
{
    return (node.flags & RendererCullNode::kPendingRemoval) == 0 ? AsSceneRenderer(node) : nullptr;
}

// Depth is counted, not flagged, so walks can nest: the inner scope's end leaves the outer one
// still deferring changes. A copy would decrement twice, hence no copying.
class IterationScope
{
public:
    explicit IterationScope(SceneRendererList& list) : m_List(list) { m_List.SetIterating(true); }
    ~IterationScope() { m_List.SetIterating(false); }
    IterationScope(const IterationScope&) = delete;
    IterationScope& operator=(const IterationScope&) = delete;

private:
    SceneRendererList& m_List;
};
} // namespace

SceneRendererList::SceneRendererList()
    : m_Nodes(kMemRenderer), m_Bounds(kMemRenderer), m_PendingAdds(kMemRenderer), m_PendingRemovals(kMemRenderer),
      m_Visibility(kMemRenderer), m_Intermediate(kMemRenderer)
{
    RegisterForCullingResults();
}

void SceneRendererList::RegisterForCullingResults()
{
    // At the first start the constructor has registered already and this call does nothing. After
    // a clean-up the static list is not constructed again, so the start-up callback has to
    // register it.
    if (m_RegisteredForCullingResults)
        return;
    m_RegisteredForCullingResults = EngineCallbackHub::Get().postCulling.Register(&CullingResultsReceived, this);
}

// Does not write the renderer's m_SceneHandle; that is left to the caller, who gets the index or
// -1. Outside a walk duplicates are not looked for.
int32_t SceneRendererList::Add(Renderer& renderer)
{
    if (IsIterating())
    {
        PendingAdd* entry = nullptr;
        for (PendingAdd& pending : m_PendingAdds)
            if (pending.renderer == &renderer)
                entry = &pending;
        if (entry == nullptr)
        {
            m_PendingAdds.push_back(PendingAdd{&renderer, true});
            entry = &m_PendingAdds.back();
        }
        // Decided afresh on each call, since a removal may have been queued after the first
        // addition. A renderer that was removed and added again in the same walk must wait until
        // its old slot is gone.
        entry->beforeRemovals = true;
        for (int32_t handle : m_PendingRemovals)
            if (m_Nodes[size_t(handle)].renderer == &renderer)
                entry->beforeRemovals = false;
        return -1;
    }
    const int32_t handle = int32_t(m_Nodes.size());
    RendererCullNode node;
    node.renderer = &renderer;
    node.layer = uint32_t(renderer.GetLayer());
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldAABB());
    // Starting from 0 makes the first sighting read as exactly kSeenThisFrame, which triggers the
    // visible message.
    m_Visibility.push_back(0);
    return handle;
}

void SceneRendererList::Remove(int32_t handle)
{
    if (handle < 0 || uint32_t(handle) >= m_Nodes.size())
    {
        LogReport(kLogModeError, 0, "Invalid SceneHandle");
        return;
    }
    if (!IsIterating())
    {
        RemoveNow(handle);
        return;
    }
    // The slot stays in place so the running walk's indices hold, and its renderer pointer stays
    // so Add can recognise the same renderer. The search keeps a handle from being queued, and
    // later removed, twice.
    RendererCullNode& node = m_Nodes[size_t(handle)];
    if (node.renderer != nullptr)
        CancelPendingAdd(*AsSceneRenderer(node));
    node.flags |= RendererCullNode::kPendingRemoval;
    if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
        m_PendingRemovals.push_back(handle);
}

// Needs a valid handle. With five records, removing 1 copies record 4 into slot 1, tells that
// renderer its handle is now 1 and drops the last slot; removing 4 only drops it.
void SceneRendererList::RemoveNow(int32_t handle)
{
    const size_t last = m_Nodes.size() - 1;
    if (size_t(handle) != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        m_Visibility[size_t(handle)] = m_Visibility[last];
        if (m_Nodes[size_t(handle)].renderer != nullptr)
            AsSceneRenderer(m_Nodes[size_t(handle)])->m_SceneHandle = handle;
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void SceneRendererList::CancelPendingAdd(Renderer& renderer)
{
    // The entry is emptied, not erased; ApplyPendingChanges skips null ones.
    for (PendingAdd& pending : m_PendingAdds)
        if (pending.renderer == &renderer)
            pending.renderer = nullptr;
}

void SceneRendererList::OnCullingResults(const VisibleIndexList* visibleLists, const CullingRendererSource*)
{
    if (visibleLists == nullptr)
        return;
    const uint32_t staticPart = GetStaticCount();
    const VisibleIndexList& staticVisible = visibleLists[kStaticSceneSource];
    // The unsigned comparison also rejects negative indices.
    for (int32_t i = 0; i < staticVisible.size; ++i)
        if (uint32_t(staticVisible.indices[i]) < staticPart)
            m_Visibility[size_t(staticVisible.indices[i])] |= kSeenThisFrame;
    const VisibleIndexList& dynamicVisible = visibleLists[kDynamicSceneSource];
    for (int32_t i = 0; i < dynamicVisible.size; ++i)
        if (uint32_t(dynamicVisible.indices[i]) < GetDynamicCount())
            m_Visibility[staticPart + size_t(dynamicVisible.indices[i])] |= kSeenThisFrame;

    IterationScope walk(*this);
    // A byte of exactly 1 means newly seen and becomes 5, so a second camera in the same frame
    // sends nothing. A renderer seen last frame holds 2, becomes 3 and is skipped too.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kSeenThisFrame)
        {
            m_Visibility[i] |= kBecameVisibleSent;
            if (Renderer* renderer = LiveRenderer(m_Nodes[i]))
                renderer->RendererBecameVisible();
        }
}

void SceneRendererList::UpdateVisibility()
{
    {
        IterationScope walk(*this);
        for (size_t i = 0; i < m_Nodes.size(); ++i)
            if (m_Visibility[i] == kSeenLastFrame)
                if (Renderer* renderer = LiveRenderer(m_Nodes[i]))
                    renderer->RendererBecameInvisible();
        // This frame's bit moves to last frame's place and the rest is dropped: 5 or 3 becomes 2,
        // while 2 or 0 becomes 0.
        for (uint8_t& visibility : m_Visibility)
            visibility = uint8_t((visibility & kSeenThisFrame) * kSeenLastFrame);
    }
    // Has to follow the closed scope, or the call would find the list still iterating and return.
    ApplyPendingChanges();
}

void SceneRendererList::ApplyPendingChanges()
{
    if (IsIterating())
        return;
    // By index: an addition can grow the node arrays it reads.
    for (size_t i = 0; i < m_PendingAdds.size(); ++i)
        if (m_PendingAdds[i].beforeRemovals && m_PendingAdds[i].renderer != nullptr)
            m_PendingAdds[i].renderer->AfterPendingAdd();
    // Highest handle first, so the record moved into a gap is never itself waiting for removal.
    // With five records and handles 1 and 4 queued, 4 is dropped and then record 3 fills slot 1;
    // the other order would move record 4 away and leave its handle past the end.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
        RemoveNow(m_PendingRemovals[i]);
    m_PendingRemovals.clear();
    for (size_t i = 0; i < m_PendingAdds.size(); ++i)
        if (!m_PendingAdds[i].beforeRemovals && m_PendingAdds[i].renderer != nullptr)
            m_PendingAdds[i].renderer->AfterPendingAdd();
    m_PendingAdds.clear();
}

void SceneRendererList::UpdatePreviousFrameMatrices(int32_t stamp)
{
    for (RendererCullNode& node : m_Nodes)
        if (Renderer* renderer = LiveRenderer(node))
            if (renderer->GetTransformInfo().frameStamp == stamp)
                renderer->UpdatePreviousFrameMatrix();
}

void SceneRendererList::UpdatePreviousTransforms(uint32_t rendererType)
{
    for (RendererCullNode& node : m_Nodes)
        if (Renderer* renderer = LiveRenderer(node))
            if (renderer->BaseRenderer::GetRendererType() == rendererType)
                renderer->UpdatePreviousFrameMatrix();
}

void SceneRendererList::RebuildStaticRenderers()
{
    m_StaticRenderersDirty = false;
    // No occlusion service can hand out baked data, so there is nothing to number the static part by and
    // it stays empty: the mapping is cleared and not built again.
}

void SceneRendererList::ReleaseMemory()
{
    if (m_RegisteredForCullingResults)
        EngineCallbackHub::Get().postCulling.Unregister(&CullingResultsReceived, this);
    m_RegisteredForCullingResults = false;
    // Renderers still registered forget their place, so that their destruction later leaves the list alone.
    for (RendererCullNode& node : m_Nodes)
        if (Renderer* renderer = LiveRenderer(node))
            renderer->m_SceneHandle = -1;
    m_Nodes.clear_dealloc();
    m_Bounds.clear_dealloc();
    m_PendingAdds.clear_dealloc();
    m_PendingRemovals.clear_dealloc();
    m_Visibility.clear_dealloc();
    // The intermediate renderers are ended while their nodes still exist; only then is the memory
    // freed.
    ClearIntermediateRendererList(m_Intermediate);
    m_Intermediate.nodes.clear_dealloc();
    m_Intermediate.bounds.clear_dealloc();
}

SceneRendererList& GetSceneRendererList()
{
    static SceneRendererList s_List;
    return s_List;
}
