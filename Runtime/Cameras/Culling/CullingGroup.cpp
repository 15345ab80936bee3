/*
 * Holds the native state of script culling groups and the process-wide list of enabled ones.
 * Enabling appends a group to that list and records its slot in the group; disabling swaps the
 * last group into the slot, so neither searches the list. The sphere array is only pointed to,
 * while states and squared band thresholds are copies the group owns. Teardown also runs from the
 * destructor and may run twice.
 */
#include "Runtime/Cameras/Culling/CullingGroup.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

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
    // With four groups, disabling slot 1 moves the group in slot 3 there and updates its index.
    // When this group is itself the last one, both writes change nothing.
    groups[size_t(m_RegistryIndex)] = last;
    last->m_RegistryIndex = m_RegistryIndex;
    groups.pop_back();
    // Must come after the move, which would otherwise overwrite it with the old slot when this
    // group is last.
    m_RegistryIndex = -1;
}

void CullingGroup::SetSpheres(const Vector4f* spheres, int32_t count)
{
    m_Spheres = spheres;
    m_SphereCount = count < 0 || spheres == nullptr ? 0 : count;
    m_States.resize_initialized(size_t(m_SphereCount), 0);
    m_PreviousStates.resize_initialized(size_t(m_SphereCount), 0);
}

void CullingGroup::SetBandDistances(const float* distances, int32_t count)
{
    // A band has seven bits of the state byte.
    count = count < 0 ? 0 : count > kBandMask ? kBandMask : count;
    m_BandThresholds.resize_uninitialized(size_t(count));
    for (size_t i = 0; i < m_BandThresholds.size(); ++i)
    {
        // Squared once here, so the jobs can compare squared distances without a square root.
        const float squared = distances[i] * distances[i];
        m_BandThresholds[i] = Vector4f(squared, squared, squared, squared);
    }
}

Vector3f CullingGroup::ResolveReferencePoint() const
{
    const Transform* transform = m_ReferenceTransform != 0
                                     ? ObjectCast<Transform>(Object::IDToPointer(m_ReferenceTransform))
                                     : nullptr;
    return transform != nullptr ? transform->GetPosition() : m_ReferencePoint;
}

void CullingGroup::Teardown()
{
    // Looks the registry up without creating it, so a late teardown does not bring it into being
    // just to leave it.
    if (IsEnabled() && s_Registry.GetIfExists() != nullptr)
        SetEnabled(false);
    m_RegistryIndex = -1;
    m_ManagedObject.ReleaseAndClear();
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
