#pragma once

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"

#include <cstdint>

class Renderer;

// The renderers that take part in culling: one culling record and one world box per registered renderer,
// both indexed by the renderer's scene handle. Removal moves the last renderer into the freed place, so
// the arrays stay dense and a renderer's handle can change when another leaves.
class SceneRendererList
{
public:
    SceneRendererList();
    SceneRendererList(const SceneRendererList&) = delete;
    SceneRendererList& operator=(const SceneRendererList&) = delete;

    // The new handle; the renderer's box is taken as it stands.
    int32_t Add(Renderer& renderer);
    // A handle that names no record is reported as "Invalid SceneHandle" and changes nothing.
    void Remove(int32_t handle);
    // Renderers whose last bounds update belongs to the given stamp take their world matrix as the
    // previous one: they did not move since.
    void UpdatePreviousFrameMatrices(int32_t stamp);

    uint32_t GetCount() const { return uint32_t(m_Nodes.size()); }
    RendererCullNode* GetNodes() { return m_Nodes.data(); }
    const RendererCullNode* GetNodes() const { return m_Nodes.data(); }
    AABB* GetBounds() { return m_Bounds.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    // Gives the arrays' memory back (runtime clean-up); renderers still in the list are let go.
    void ReleaseMemory();

private:
    dynamic_array<RendererCullNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
};

SceneRendererList& GetSceneRendererList();
