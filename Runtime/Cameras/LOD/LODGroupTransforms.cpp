/*
 * Keeps the registry's group records in step with their transforms. Following a transform marks it
 * for two change systems and notes its instance ID beside the group's record index; each update
 * sorts those notes if needed, then looks up every changed transform by binary search. Moves only
 * refresh the reference point and run as batched jobs, while rescales recompute the whole record
 * on the calling thread. The systems must be registered before a group is followed, as following
 * does nothing without them.
 */
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/LOD/LODGroupRenderers.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>

void LODGroupRegistry::RegisterTransformSystems()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    // Both handles are set and reset together, so testing the move system covers the scale system
    // as well.
    if (dispatch == nullptr || m_MoveSystem != -1)
        return;
    m_MoveSystem = dispatch->RegisterSystem(kTransformInterestPosition | kTransformInterestRotation);
    m_ScaleSystem = dispatch->RegisterSystem(kTransformInterestScale);
}

void LODGroupRegistry::UnregisterTransformSystems()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch != nullptr && m_MoveSystem != -1)
    {
        dispatch->UnregisterSystem(m_MoveSystem);
        dispatch->UnregisterSystem(m_ScaleSystem);
    }
    // The handles are reset even when the dispatch is already gone, so a later registration is not
    // mistaken for a repeat.
    m_MoveSystem = -1;
    m_ScaleSystem = -1;
}

void LODGroupRegistry::FollowTransform(const LODGroupDescription& group, uint32_t index)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (group.transform == nullptr || dispatch == nullptr || m_MoveSystem == -1)
        return;
    TransformRef ref = group.transform->GetTransformAccess();
    dispatch->SetSystemInterested(*ref.hierarchy, ref.index, m_MoveSystem, true);
    dispatch->SetSystemInterested(*ref.hierarchy, ref.index, m_ScaleSystem, true);
    m_TransformRecords.push_back(FollowedTransform{group.transform->GetInstanceID(), index});
    // Appending may break the order the binary search relies on; sorting once before the next
    // update is cheaper than sorting on each add.
    m_TransformRecordsSorted = false;
}

uint32_t LODGroupRegistry::FindTransformRecord(const TransformRef& ref) const
{
    const Transform* transform = ref.hierarchy->transforms[ref.index];
    if (transform == nullptr)
        return 0;
    const FollowedTransform key{transform->GetInstanceID(), 0};
    // lower_bound gives the first entry not below the key, so the ID must still be compared. With
    // IDs 10, 14 and 20, a key of 14 finds its entry, while 15 lands on 20 and yields 0, the "no
    // group" record.
    const FollowedTransform* found =
        std::lower_bound(m_TransformRecords.begin(), m_TransformRecords.end(), key);
    return found != m_TransformRecords.end() && found->transformInstanceID == key.transformInstanceID
               ? found->record
               : 0;
}

void LODGroupRegistry::UpdateMovedReferencePoints(void* userData, int32_t, const TransformRef* batch,
                                                  uint32_t count)
{
    // Each transform holds at most one group, so the jobs write distinct records.
    LODGroupRegistry& registry = *static_cast<LODGroupRegistry*>(userData);
    // Jobs only read the followed list and write one field of a record, so the list must not
    // change while they run.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = registry.FindTransformRecord(batch[i]);
        if (index == 0 || index >= registry.m_Records.size())
            continue;
        Record& record = registry.m_Records[index];
        if (record.group != nullptr && record.group->transform != nullptr)
            record.worldReferencePoint =
                record.group->transform->TransformPoint(record.group->localReferencePoint);
    }
}

void LODGroupRegistry::UpdateForTransformChanges()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || m_MoveSystem == -1)
        return;
    // Must come before the jobs start: they search this list and cannot sort it themselves.
    if (!m_TransformRecordsSorted)
    {
        std::sort(m_TransformRecords.begin(), m_TransformRecords.end());
        m_TransformRecordsSorted = true;
    }
    dispatch->GetAndClearChangedAsBatchedJobs(m_MoveSystem, &UpdateMovedReferencePoints, this);
    // A new size changes every distance and fade band, and may warn: on this thread.
    m_Rescaled.clear();
    dispatch->GetAndClearChanged(m_ScaleSystem, m_Rescaled);
    for (const TransformRef& ref : m_Rescaled)
    {
        const uint32_t index = FindTransformRecord(ref);
        if (index == 0 || index >= m_Records.size() || m_Records[index].group == nullptr)
            continue;
        const LODGroupDescription& group = *m_Records[index].group;
        if (group.transform == nullptr)
            continue;
        // World size is the largest scale component times the local size: a scale of (2, 3, 1) and
        // a size of 1.5 give 4.5. The reference point is passed again because scale moves it too
        // when it is off the transform's origin.
        UpdateLODGroupParameters(index, group, group.transform->TransformPoint(group.localReferencePoint),
                                 GetLODGroupWorldScale(group) * group.size);
    }
}

void UpdateLODGroupsForTransformChanges()
{
    GetLODGroupRegistry().UpdateForTransformChanges();
}

void LODGroupRegistry::DetachLODGroup(uint32_t index)
{
    if (index == 0 || index >= m_Records.size())
        return;
    // The record is emptied in place rather than erased, so the indices of other groups stay
    // valid. Dropping its followed entries means a later change of that transform finds record 0
    // and is skipped.
    m_Records[index] = Record();
    // Erasing keeps the order, sorted or not.
    m_TransformRecords.erase(std::remove_if(m_TransformRecords.begin(), m_TransformRecords.end(),
                                            [index](const FollowedTransform& followed)
                                            { return followed.record == index; }),
                             m_TransformRecords.end());
}
