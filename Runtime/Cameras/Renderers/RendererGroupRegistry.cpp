/*
 * Keeps the arrays of the renderer groups and, as its lookup finds no group, resets the
 * sorting-group slots of a renderer that asks.
 */
#include "Runtime/Cameras/Renderers/RendererGroupRegistry.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"

namespace
{
// Only a clean-up is registered, because the registry itself is made by the first call of
// RendererGroupRegistryInstance.
RegisterRuntimeInitializeAndCleanup s_GroupRegistryCleanup(nullptr,
                                                           [](void*) { RendererGroupRegistryInstance().ReleaseMemory(); });
} // namespace

RendererGroupRegistry::RendererGroupRegistry()
    : m_Groups(kMemDynamicArray), m_SortRecords(kMemDynamicArray), m_UpdateList(kMemDynamicArray)
{
}

Behaviour* RendererGroupRegistry::FindRendererGroup(const Renderer&) const
{
    // Only registered groups qualify, and no group component can exist to register.
    return nullptr;
}

void RendererGroupRegistry::UpdateRendererGroup(Renderer& renderer)
{
    if (FindRendererGroup(renderer) != nullptr)
        return;
    // A renderer can have several slots, and one left out would keep the index of an earlier
    // group.
    for (uint32_t slot = 0, count = renderer.GetSortingGroupSlotCount(); slot < count; ++slot)
        renderer.SetSortingGroupIndex(BaseRenderer::kNoSortingGroup, slot);
}

void RendererGroupRegistry::UpdateRendererGroups()
{
    // With no groups both arrays are left as they are.
    if (m_Groups.empty())
        return;
    m_UpdateList.clear();
    m_SortRecords.resize_initialized(m_Groups.size(), RendererGroupSortRecord());
}

void RendererGroupRegistry::ReleaseMemory()
{
    m_Groups.clear_dealloc();
    m_SortRecords.clear_dealloc();
    m_UpdateList.clear_dealloc();
}

RendererGroupRegistry& RendererGroupRegistryInstance()
{
    static RendererGroupRegistry s_Registry;
    return s_Registry;
}
