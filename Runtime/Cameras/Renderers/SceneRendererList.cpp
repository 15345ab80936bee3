#include "Runtime/Cameras/Renderers/SceneRendererList.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Logging/LogMessage.h"

namespace
{
// The arrays' memory goes back at runtime clean-up, before the memory manager does.
RegisterRuntimeInitializeAndCleanup s_SceneListCleanup(nullptr,
                                                       [](void*) { GetSceneRendererList().ReleaseMemory(); });
} // namespace

SceneRendererList::SceneRendererList() : m_Nodes(kMemRenderer), m_Bounds(kMemRenderer)
{
}

int32_t SceneRendererList::Add(Renderer& renderer)
{
    const int32_t handle = int32_t(m_Nodes.size());
    RendererCullNode node;
    node.renderer = &renderer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldAABB());
    return handle;
}

void SceneRendererList::Remove(int32_t handle)
{
    if (handle < 0 || uint32_t(handle) >= m_Nodes.size())
    {
        LogReport(kLogModeError, 0, "Invalid SceneHandle");
        return;
    }
    const size_t last = m_Nodes.size() - 1;
    if (size_t(handle) != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        m_Nodes[size_t(handle)].renderer->m_SceneHandle = handle;
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
}

void SceneRendererList::UpdatePreviousFrameMatrices(int32_t stamp)
{
    for (RendererCullNode& node : m_Nodes)
        if (node.renderer->GetTransformInfo().frameStamp == stamp)
            node.renderer->UpdatePreviousFrameMatrix();
}

void SceneRendererList::ReleaseMemory()
{
    // Renderers still registered forget their place, so that their destruction later leaves the list alone.
    for (RendererCullNode& node : m_Nodes)
        node.renderer->m_SceneHandle = -1;
    m_Nodes.clear_dealloc();
    m_Bounds.clear_dealloc();
}

SceneRendererList& GetSceneRendererList()
{
    static SceneRendererList s_List;
    return s_List;
}
