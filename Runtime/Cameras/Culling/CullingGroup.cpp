#include "Runtime/Cameras/Culling/CullingGroup.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"

namespace
{
struct CullingGroupRegistry
{
    dynamic_array<CullingGroup*> groups{kMemCulling};
};
RuntimeRegisteredGlobal<CullingGroupRegistry> s_Registry("CullingGroupRegistry", "Culling",
                                                         kRuntimeGlobalCreateOnDemand, 0, kMemCulling);
} // namespace

CullingGroup::CullingGroup()
    : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_BandThresholds(kMemCulling)
{
}

CullingGroup::~CullingGroup()
{
    Teardown();
}

void CullingGroup::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    dynamic_array<CullingGroup*>& groups = s_Registry.Get().groups;
    if (enabled)
    {
        m_RegistryIndex = int32_t(groups.size());
        groups.push_back(this);
        return;
    }
    // The last group takes this one's place.
    CullingGroup* last = groups.back();
    groups[size_t(m_RegistryIndex)] = last;
    last->m_RegistryIndex = m_RegistryIndex;
    groups.pop_back();
    m_RegistryIndex = -1;
}

void CullingGroup::SetSpheres(const Vector4f* spheres, int32_t count)
{
    m_Spheres = spheres;
    m_SphereCount = count < 0 ? 0 : count;
    m_States.resize_initialized(size_t(m_SphereCount), 0);
    m_PreviousStates.resize_initialized(size_t(m_SphereCount), 0);
}

void CullingGroup::Teardown()
{
    if (IsEnabled() && s_Registry.GetIfExists() != nullptr)
        SetEnabled(false);
    m_RegistryIndex = -1;
    m_Spheres = nullptr;
    m_SphereCount = 0;
    m_States.clear_dealloc();
    m_PreviousStates.clear_dealloc();
    m_BandThresholds.clear_dealloc();
}

const dynamic_array<CullingGroup*>& GetCullingGroupRegistry()
{
    return s_Registry.Get().groups;
}
