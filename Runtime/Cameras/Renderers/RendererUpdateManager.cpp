/*
 * Keeps renderers' world bounds up to date by watching their transforms. Each renderer type has a
 * slot with its bounds job, the functions that make and free the job's data, and a change system
 * of the transform dispatch, which types with equal functions share. WatchRenderer ties a
 * transform to that system, UpdateAllBounds runs the jobs over what changed, and
 * UpdateRendererBounds does the work at once for a single renderer. A second system reports
 * reparenting, after which the affected renderers' groups are looked up again. Types must be
 * registered before their renderers are watched.
 */
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/Cameras/Renderers/RendererGroupRegistry.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

namespace
{
RendererUpdateManager* s_Manager = nullptr;
const uint32_t kAllChangeKinds = kTransformInterestPosition | kTransformInterestRotation |
                                 kTransformInterestScale | kTransformInterestGroup;

// After the transform change dispatch, before the renderer classes register their types.
RegisterRuntimeInitializeAndCleanup s_ManagerRegistration([](void*) { CreateRendererUpdateManager(); },
                                                          [](void*) { DestroyRendererUpdateManager(); });

Transform* TransformOf(const Renderer& renderer)
{
    return renderer.IsAttached() ? renderer.GetGameObject().QueryComponent<Transform>() : nullptr;
}
} // namespace

RendererUpdateManager::RendererUpdateManager()
{
    if (TransformHierarchyChangeDispatch* hierarchies = TransformHierarchyChangeDispatch::Get())
        m_HierarchySystem = hierarchies->RegisterSystem(kHierarchyChangeReparentedInPlace, &OnHierarchyChanged);
}

RendererUpdateManager::~RendererUpdateManager()
{
    if (TransformHierarchyChangeDispatch* hierarchies = TransformHierarchyChangeDispatch::Get())
        hierarchies->UnregisterSystem(m_HierarchySystem);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    // A shared system is unregistered through its owner's slot alone, so it does not go twice.
    for (Slot& slot : m_Slots)
        if (slot.ownsSystem && dispatch != nullptr)
            dispatch->UnregisterSystem(slot.system);
}

void RendererUpdateManager::RegisterRendererType(int type, RendererBoundsJob boundsJob,
                                                 RendererCreateBatchData createBatchData,
                                                 RendererCreateSingleData createSingleData,
                                                 RendererFreeData freeData)
{
    if (type < 0 || type >= kTypeCount)
        return;
    Slot& slot = m_Slots[type];
    // A class initialised again registers again: the type keeps its system, which watches its renderers.
    if (slot.system != -1)
        return;
    slot.boundsJob = boundsJob;
    slot.createBatchData = createBatchData;
    slot.createSingleData = createSingleData;
    slot.freeData = freeData;
    // Types with the same job, batch and free functions share one system. If type 1 is registered
    // first and type 5 follows with the same three, slot 5 takes slot 1's system with ownsSystem
    // false, and one run under type 1 serves both. createSingleData is not compared, as it is
    // called through each type's own slot.
    for (int other = 0; other < kTypeCount; ++other)
    {
        const Slot& existing = m_Slots[other];
        if (other != type && existing.system != -1 && existing.boundsJob == boundsJob &&
            existing.createBatchData == createBatchData && existing.freeData == freeData)
        {
            slot.system = existing.system;
            slot.ownsSystem = false;
            return;
        }
    }
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    // Without a dispatch the system stays -1, so a later registration of the type gets past the
    // test above.
    slot.system = dispatch != nullptr ? dispatch->RegisterSystem(kAllChangeKinds) : -1;
    slot.ownsSystem = slot.system != -1;
}

void RendererUpdateManager::SetFrameCallback(int type, RendererFrameCallback callback)
{
    if (type >= 0 && type < kTypeCount)
        m_Slots[type].frameCallback = callback;
}

void RendererUpdateManager::RunFrameCallbacks()
{
    for (const Slot& slot : m_Slots)
        if (slot.frameCallback != nullptr)
            slot.frameCallback(m_Frame);
}

void RendererUpdateManager::UpdateAllBounds(AABB* sceneBounds)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    // An entry left null marks a type without a run of its own; the two later loops skip it.
    void* data[kTypeCount] = {};
    for (int type = 0; type < kTypeCount; ++type)
    {
        const Slot& slot = m_Slots[type];
        // The owner's run takes and clears the changes of a shared system, so the types that
        // borrow it are passed over.
        if (!slot.ownsSystem || slot.createBatchData == nullptr)
            continue;
        data[type] = slot.createBatchData(sceneBounds);
        // The cast needs createBatchData to return a RendererBoundsJobData or a structure that
        // begins with one.
        static_cast<RendererBoundsJobData*>(data[type])->frame = m_Frame;
    }
    for (int type = 0; type < kTypeCount; ++type)
        if (data[type] != nullptr)
            dispatch->GetAndClearChangedAsBatchedJobs(m_Slots[type].system, m_Slots[type].boundsJob,
                                                      data[type]);
    // The data is freed here without a further wait, so the jobs must be finished with it when the
    // dispatch call returns.
    for (int type = 0; type < kTypeCount; ++type)
        if (data[type] != nullptr)
            m_Slots[type].freeData(data[type], kMemRenderer);
}

void RendererUpdateManager::UpdateAllBounds(SceneRendererList& scene)
{
    UpdateAllBounds(scene.GetBounds());
    // The matrices move on once per frame however often the bounds are updated. With
    // m_PreviousFrame 6 and m_Frame 7 the first call passes 6 and stores 7; a second call in frame
    // 7 updates only the bounds.
    if (m_PreviousFrame < m_Frame)
    {
        scene.UpdatePreviousFrameMatrices(m_PreviousFrame);
        m_PreviousFrame = m_Frame;
    }
}

const RendererUpdateManager::Slot* RendererUpdateManager::SlotOf(const Renderer& renderer) const
{
    const int type = int(renderer.GetRendererType());
    return type < kTypeCount ? &m_Slots[type] : nullptr;
}

void RendererUpdateManager::UpdateRendererBounds(Renderer& renderer, AABB* sceneBounds)
{
    const Slot* slot = SlotOf(renderer);
    Transform* transform = TransformOf(renderer);
    if (slot == nullptr || transform == nullptr || slot->createSingleData == nullptr ||
        slot->boundsJob == nullptr)
        return;
    TransformRef ref = transform->GetTransformAccess();
    // A watched transform whose change bit is clear has current bounds, so there is nothing to do;
    // for system 3 the bit is 8. A transform that is not watched cannot tell, so its bounds are
    // computed each time. The bit is not cleared here, which leaves the change for the frame's own
    // update.
    if (slot->system != -1 &&
        TransformChangeDispatch::IsSystemInterested(*ref.hierarchy, ref.index, slot->system) &&
        (ref.hierarchy->changedMask[ref.index] & (1u << slot->system)) == 0)
        return;
    // A renderer outside the scene writes no scene box.
    void* data = slot->createSingleData(renderer.GetSceneHandle() != -1 ? sceneBounds : nullptr, renderer);
    static_cast<RendererBoundsJobData*>(data)->frame = m_Frame;
    // The job is called directly, as a batch of one transform, so the bounds are ready on return
    // and the data can be freed at once.
    slot->boundsJob(data, 0, &ref, 1);
    slot->freeData(data, kMemRenderer);
}

// The renderer type's change system and the renderer's Transform, with the dispatch that watches it; null
// when the type has no change system or the renderer no Transform.
TransformChangeDispatch* RendererUpdateManager::WatchedTransform(const Renderer& renderer, int32_t& system,
                                                                 TransformRef& ref) const
{
    const Slot* slot = SlotOf(renderer);
    Transform* transform = TransformOf(renderer);
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (slot == nullptr || slot->system == -1 || transform == nullptr || dispatch == nullptr)
        return nullptr;
    // The outputs are written only on success; callers leave theirs uninitialised and must not
    // read them after a null result.
    system = slot->system;
    ref = transform->GetTransformAccess();
    return dispatch;
}

void RendererUpdateManager::WatchRenderer(Renderer& renderer)
{
    int32_t system;
    TransformRef ref;
    TransformChangeDispatch* dispatch = WatchedTransform(renderer, system, ref);
    if (dispatch == nullptr)
        return;
    dispatch->SetSystemInterested(*ref.hierarchy, ref.index, system, true);
    // The transform may not have moved since it was last handled, so it is marked as changed to
    // have the next update compute the new renderer's bounds.
    MarkTransformChanged(renderer);
}

void RendererUpdateManager::MarkTransformChanged(Renderer& renderer)
{
    int32_t system;
    TransformRef ref;
    TransformChangeDispatch* dispatch = WatchedTransform(renderer, system, ref);
    if (dispatch == nullptr)
        return;
    TransformHierarchy::FlagSubtree(*ref.hierarchy, ref.index, 1u << system);
    dispatch->QueueHierarchy(ref.hierarchy);
}

// Has to run while the renderer is still attached to its game object: without a Transform to
// reach, the interest is not taken back.
void RendererUpdateManager::UnwatchRenderer(Renderer& renderer)
{
    int32_t system;
    TransformRef ref;
    TransformChangeDispatch* dispatch = WatchedTransform(renderer, system, ref);
    if (dispatch == nullptr)
        return;
    dispatch->SetSystemInterested(*ref.hierarchy, ref.index, system, false);
}

void* CreateRendererBoundsJobData(AABB* sceneBounds)
{
    // The frame stays -1 until the manager writes its own before the job runs.
    return PLIMO_NEW(RendererBoundsJobData, kMemRenderer){sceneBounds, -1};
}

void* CreateSingleRendererBoundsJobData(AABB* sceneBounds, Renderer&)
{
    return CreateRendererBoundsJobData(sceneBounds);
}

void FreeRendererBoundsJobData(void* jobData, MemLabelIdentifier label)
{
    PLIMO_DELETE(static_cast<RendererBoundsJobData*>(jobData), label);
}

RendererUpdateManager* GetRendererUpdateManager()
{
    return s_Manager;
}

namespace
{
// Whether another renderer of the game object is in the scene.
bool HasOtherRegisteredRenderer(const Renderer& renderer)
{
    const GameObject& gameObject = renderer.GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The renderer itself is left out, so the answer is the same before and after its own
        // scene handle changes.
        const Renderer* other = ObjectCast<Renderer>(&gameObject.GetComponentAtIndex(i));
        if (other != nullptr && other != &renderer && other->GetSceneHandle() != -1)
            return true;
    }
    return false;
}

void SetHierarchyInterest(Renderer& renderer, int32_t system, bool interested)
{
    Transform* transform = renderer.IsAttached() ? renderer.GetGameObject().QueryComponent<Transform>() : nullptr;
    // The interest belongs to the transform, and its registered renderers share it: the first one
    // in sets it, the last one out clears it. With A and B on one game object, removing A changes
    // nothing while B is registered. The null test must precede the search, which needs an
    // attached renderer.
    if (system == -1 || transform == nullptr || HasOtherRegisteredRenderer(renderer))
        return;
    const TransformRef ref = transform->GetTransformAccess();
    TransformHierarchyChangeDispatch::SetSystemInterested(*ref.hierarchy, ref.index, system, interested);
}
} // namespace

void RendererUpdateManager::WatchHierarchy(Renderer& renderer)
{
    SetHierarchyInterest(renderer, m_HierarchySystem, true);
}

void RendererUpdateManager::UnwatchHierarchy(Renderer& renderer)
{
    SetHierarchyInterest(renderer, m_HierarchySystem, false);
}

void RendererUpdateManager::OnHierarchyChanged(const TransformRef* nodes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        Transform* transform = nodes[i].hierarchy->transforms[nodes[i].index];
        // A node may have no Transform object, and the game object may be asked for only when the
        // Transform is attached to one.
        if (transform == nullptr || !transform->IsAttached())
            continue;
        GameObject& gameObject = transform->GetGameObject();
        for (int c = 0; c < gameObject.GetComponentCount(); ++c)
            if (Renderer* renderer = ObjectCast<Renderer>(&gameObject.GetComponentAtIndex(c)))
                RendererGroupRegistryInstance().UpdateRendererGroup(*renderer);
    }
}

void CreateRendererUpdateManager()
{
    // A second call keeps the existing manager with its registered types.
    if (s_Manager == nullptr)
        s_Manager = PLIMO_NEW(RendererUpdateManager, kMemRenderer)();
}

void DestroyRendererUpdateManager()
{
    PLIMO_DELETE(s_Manager, kMemRenderer);
    // Cleared so that GetRendererUpdateManager returns null from here on and a later creation
    // makes a new manager.
    s_Manager = nullptr;
}
