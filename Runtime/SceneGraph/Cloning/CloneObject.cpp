/*
 * Clones objects in stages that must run in order. ProduceCloneSet creates the empty clones and a
 * table of source and clone IDs, copying transform nodes and game object basics on the way;
 * CloneCore then streams the remaining state across and remaps references through that table. The
 * public entry points add the name suffix and place the clone, and only then does WakeClones
 * post-load the whole set. The pair table is the state the stages share, and it must be sorted
 * before anything looks up an ID in it.
 */
#include "Runtime/SceneGraph/Cloning/CloneObject.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Cloning/BlockMemoryCacheWriter.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <cstring>

namespace
{
CloneScriptHook s_CloneScriptHook = nullptr;

// Scratch arrays of the tree copy stay on the stack while they are small.
constexpr size_t kStackScratchBytes = 2000;

void AddPair(ClonePairTable& pairs, const Object& source, const Object& clone)
{
    pairs.push_back(ClonePair{source.GetInstanceID(), clone.GetInstanceID()});
}

// Returns 0 for an ID outside the set. With sources 10, 20 and 30, a search for 20 finds its
// clone, while 25 stops at 30, fails the equality test and gives 0.
int32_t FindCloneID(const ClonePairTable& pairs, int32_t sourceID)
{
    const ClonePair* end = pairs.data() + pairs.size();
    const ClonePair* found = std::lower_bound(
        pairs.data(), end, sourceID, [](const ClonePair& pair, int32_t id) { return pair.source < id; });
    return found != end && found->source == sourceID ? found->clone : 0;
}

// The caller holds the instance-ID map lock.
Object* ProduceEmptyClone(Object& source)
{
    Object* clone =
        Object::CreateObjectOfType(source.GetTypeRecord(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    if (clone != nullptr && s_CloneScriptHook != nullptr)
        s_CloneScriptHook(source, *clone);
    return clone;
}

// Uses the caller's buffer, which must outlive it, or its own heap array. The contents start
// uninitialized, so an entry must be written before it is read. The test is strict: with 2000
// bytes, 499 int32_t values (1996 bytes) stay on the stack and 500 go to the heap.
template <typename T>
struct ScratchArray
{
    ScratchArray(size_t count, void* stackBuffer, size_t stackBytes) : heap(kMemTempAlloc)
    {
        if (count * sizeof(T) < stackBytes)
            data = static_cast<T*>(stackBuffer);
        else
        {
            heap.resize_uninitialized(count);
            data = heap.data();
        }
    }
    T* data;
    dynamic_array<T> heap;
};

// Copies the node data of the subtree in one go, then walks the new nodes to create the objects
// behind them, and finally rewires parents and links the result under parent. It runs under the
// instance-ID map lock taken by ProduceCloneSet.
void CloneTransformTree(Transform& root, Transform* parent, ClonePairTable& pairs)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const uint32_t systemMask = dispatch != nullptr ? dispatch->GetTransformSystemMask() : 0;

    // Growing the parent's storage first: the source may live in the same storage.
    if (parent != nullptr)
        parent->EnsureHierarchyCapacity(static_cast<uint32_t>(root.CountTransformsInTree()));
    // Taken only after the growth above, which may have replaced the storage that an earlier
    // reference would point into.
    const TransformRef sourceRef = root.GetTransformAccess();
    const TransformHierarchy& source = *sourceRef.hierarchy;
    // The count includes the node itself, so a transform without children gives 1.
    const uint32_t n = source.deepChildCount[sourceRef.index];

    TransformHierarchy* target;
    // These defaults suit a new hierarchy, where the subtree fills nodes 0 to n - 1: three
    // transforms give first 0 and last 2.
    int32_t first = 0;
    int32_t last = static_cast<int32_t>(n) - 1;
    int32_t parentNode = -1;
    int32_t after = -1;
    if (parent != nullptr)
    {
        const TransformRef parentRef = parent->GetTransformAccess();
        target = parentRef.hierarchy;
        parentNode = static_cast<int32_t>(parentRef.index);
        // Read before the clones are linked, so it names the last descendant the parent already
        // had; the new nodes go behind it.
        after = parent->GetLastDescendantIndex();
        TransformHierarchy::MoveSubtree(source, sourceRef.index, *target, first, last, systemMask, true);
    }
    else
    {
        target = TransformHierarchy::Create(n, source.memoryLabel);
        TransformHierarchy::CopySubtreeToNew(source, sourceRef.index, *target, systemMask, true);
    }
    target->combinedChangedMask |= systemMask;

    alignas(16) uint8_t sourcesBuffer[kStackScratchBytes];
    alignas(16) uint8_t mapBuffer[kStackScratchBytes];
    // The two arrays are indexed by different hierarchies: sources by target node, map by source
    // node. Each is therefore sized by the capacity of its own side.
    ScratchArray<Transform*> sources(target->capacity, sourcesBuffer, sizeof(sourcesBuffer));
    ScratchArray<int32_t> map(source.capacity, mapBuffer, sizeof(mapBuffer));

    GameObject::Container components(kMemTempAlloc);
    for (int32_t u = first; u != -1; u = target->next[u])
    {
        // The copied node still points at the source's transform. It is saved in sources before
        // the end of this pass overwrites the slot with the clone.
        Transform* sourceTransform = target->transforms[u];
        sources.data[u] = sourceTransform;
        map.data[sourceTransform->GetNodeIndex()] = u;

        GameObject* sourceObject = sourceTransform->GetGameObjectPtr();
        Transform* cloneTransform = nullptr;
        if (sourceObject == nullptr)
        {
            cloneTransform = static_cast<Transform*>(ProduceEmptyClone(*sourceTransform));
            AddPair(pairs, *sourceTransform, *cloneTransform);
        }
        else
        {
            GameObject* cloneObject = static_cast<GameObject*>(Object::CreateObjectOfType(
                GameObject::GetClassTypeRecord(), 0, kMemBaseObject, kCreateObjectDefaultNoLock));
            AddPair(pairs, *sourceObject, *cloneObject);
            cloneObject->CopyBasicsFrom(*sourceObject);
            components.clear();
            for (int i = 0; i < sourceObject->GetComponentCount(); ++i)
            {
                Component& sourceComponent = sourceObject->GetComponentAtIndex(i);
                Component* cloneComponent = static_cast<Component*>(ProduceEmptyClone(sourceComponent));
                // A component whose clone could not be created is left out of both the list and
                // the table, so references to it keep pointing at the source.
                if (cloneComponent == nullptr)
                    continue;
                components.push_back(ComponentPair::FromComponent(cloneComponent));
                cloneComponent->SetGameObjectInternal(cloneObject);
                AddPair(pairs, sourceComponent, *cloneComponent);
                // The transform is cloned as one of the components, and is picked out here for the
                // node's slot.
                if (&sourceComponent == sourceTransform)
                    cloneTransform = static_cast<Transform*>(cloneComponent);
            }
            cloneObject->SetComponentListForClone(components);
        }
        target->transforms[u] = cloneTransform;
    }

    // A second pass, because it looks up fathers in the map that the first one filled. The
    // subtree's root takes parentNode instead, as its own father lies outside the copied set and
    // has no entry in map; parentNode is -1 without a parent.
    for (int32_t u = first; u != -1; u = target->next[u])
    {
        Transform* father = sources.data[u]->GetParent();
        target->parentIndices[u] = u == first ? parentNode : map.data[father->GetNodeIndex()];
    }
    TransformHierarchy::FixUpClonedTransforms(*target, sources.data, map.data, static_cast<uint32_t>(first));

    if (parent != nullptr)
    {
        parent->AppendChildForClone(target->transforms[first]);
        // Linking waits until both walks are over: they stop at a next of -1, and once linked the
        // chain could run on into the parent's other nodes.
        TransformHierarchy::LinkAfter(*target, after, first, last);
        TransformHierarchy::AddToDeepCounts(*target, parentNode, static_cast<int32_t>(n));
    }
    if (dispatch != nullptr)
        dispatch->QueueHierarchy(target);
}

// A component stands for its game object here. A source with no game object, or whose game object
// has no transform, is cloned alone, and parent is then ignored.
void ProduceCloneSet(Object& source, Transform* parent, ClonePairTable& pairs)
{
    pairs.reserve(64);
    GameObject* root = ObjectCast<GameObject>(&source);
    if (root == nullptr)
    {
        if (Component* component = ObjectCast<Component>(&source))
            root = component->GetGameObjectPtr();
    }
    Transform* rootTransform =
        root != nullptr ? ObjectCast<Transform>(root->GetTransformComponent()) : nullptr;
    // Held over the whole production, because the objects are created in a mode that does not take
    // the lock itself.
    Object::LockInstanceIDMap();
    if (rootTransform != nullptr)
        CloneTransformTree(*rootTransform, parent, pairs);
    else if (Object* clone = ProduceEmptyClone(source))
        AddPair(pairs, source, *clone);
    Object::UnlockInstanceIDMap();
    // FindCloneID bisects on the source ID, so no lookup may come before this sort.
    std::sort(pairs.begin(), pairs.end(),
              [](const ClonePair& a, const ClonePair& b) { return a.source < b.source; });
}

void AppendCloneSuffix(Object& clone)
{
    // The suffix is added without looking for an earlier one: a clone of "Lamp(Clone)" becomes
    // "Lamp(Clone)(Clone)".
    core::string name(clone.GetName(), kMemTempAlloc);
    name += "(Clone)";
    clone.SetName(name.c_str());
}

void SendChildrenChanged(Transform& parent)
{
    if (!parent.IsAttached())
        return;
    MessageData data;
    parent.SendMessageToGameObject(kOnTransformChildrenChanged, data);
}
} // namespace

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t oldInstanceID, uint32_t)
{
    // An ID outside the set comes back unchanged, so the clone shares that object with its source.
    const int32_t clone = FindCloneID(*m_Table, oldInstanceID);
    return clone != 0 ? clone : oldInstanceID;
}

void SetCloneScriptHook(CloneScriptHook hook)
{
    s_CloneScriptHook = hook;
}

Object* CloneCore(Object& source, Transform* parent, ClonePairTable& pairs)
{
    // The whole set exists before any state is copied, so a reference can be remapped whichever
    // object is filled first.
    ProduceCloneSet(source, parent, pairs);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(pairs);
    ReferenceRemapTransfer remap(kInMemoryObjectCopy | (1u << 7), &functor, true);
    const TypeRecord* transformType = Transform::GetClassTypeRecord();
    const TypeRecord* gameObjectType = GameObject::GetClassTypeRecord();

    for (const ClonePair& pair : pairs)
    {
        Object* sourceObject = Object::IDToPointer(pair.source);
        Object* clone = Object::IDToPointer(pair.clone);
        if (sourceObject == nullptr || clone == nullptr)
            continue;
        // The tree copy already carried their state.
        const TypeRecord* type = sourceObject->GetTypeRecord();
        // The types are compared exactly, so a RectTransform does not match Transform and still
        // goes through the stream.
        if (type == transformType || type == gameObjectType)
            continue;

        BlockWriteTransfer write(kInMemoryObjectCopy);
        write.m_CopyReferenceID = -2;
        write.SetCacheWriter(writer);
        sourceObject->VirtualRedirectTransfer(write);
        write.CompleteWriting();

        // Blocks and size are fetched anew for each object, since a write can resize the list and
        // move its pointer array.
        MemoryCacherReadBlocks reader(writer.GetBlocks(), writer.GetWrittenSize(),
                                      BlockMemoryCacheWriter::kBlockSize);
        BlockReadTransferNative read(0x10004080u, clone->GetMemoryLabel());
        read.SetCacheReader(reader, 0, writer.GetWrittenSize());
        clone->VirtualRedirectTransfer(read);
        read.EndReading();

        // After the read the clone holds the source's references; this pass turns those that point
        // into the set towards the clones.
        clone->VirtualRedirectTransfer(remap);
    }
    // The result matches the source itself: cloning a component copies its whole game object but
    // returns the component's clone. It is null if that clone was not created.
    const int32_t cloneID = FindCloneID(pairs, source.GetInstanceID());
    return cloneID != 0 ? Object::IDToPointer(cloneID) : nullptr;
}

// Gathers the whole set first and post-loads it afterwards in the queue's order. If the result is
// a transform on a game object, it is fetched again from there at the end, in case post-loading
// put another transform in its place; this is why result is passed by reference.
void WakeClones(Object*& result, ClonePairTable& pairs)
{
    PostLoadQueue queue(kMemTempAlloc);
    queue.Reserve(pairs.size());
    Transform* resultTransform = ObjectCast<Transform>(result);
    GameObject* remembered = resultTransform != nullptr ? resultTransform->GetGameObjectPtr() : nullptr;
    for (const ClonePair& pair : pairs)
    {
        if (Object* clone = Object::IDToPointer(pair.clone))
        {
            clone->SetHideFlags(0);
            queue.Add(clone);
        }
    }
    queue.PostLoadInOrder(kPostLoadCloned);
    if (remembered != nullptr)
        result = remembered->GetTransformComponent();
}

// Does nothing if either object has no transform. It writes world values, so the clone lands on
// its source even under a different parent.
void CopyWorldPose(Object& source, Object& clone)
{
    Transform* from = static_cast<Transform*>(GetTransformOf(&source));
    Transform* to = static_cast<Transform*>(GetTransformOf(&clone));
    if (from == nullptr || to == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetPositionAndRotation(position, rotation);
    const Matrix3x3f scale = from->GetWorldScaleMatrix();
    const TransformRef node = to->GetTransformAccess();
    if (from->GetTypeRecord() == RectTransform::GetClassTypeRecord() &&
        to->GetTypeRecord() == RectTransform::GetClassTypeRecord())
    {
        Vector3f worldPosition;
        float width, height;
        static_cast<RectTransform*>(from)->GetWorldPositionAndSize(worldPosition, width, height);
        TransformHierarchy::SetWorldTRSPreservingScale(*node.hierarchy, node.index, position, rotation,
                                                       scale);
        // Size and position are restored after the pose is set, from values read off the source
        // before the clone was touched.
        static_cast<RectTransform*>(to)->RestoreWorldPositionAndSize(worldPosition, width, height, false);
        return;
    }
    TransformHierarchy::SetWorldTRSPreservingScale(*node.hierarchy, node.index, position, rotation, scale);
}

Object* CloneSingle(Object& source)
{
    ClonePairTable pairs(kMemTempAlloc);
    Object* clone = CloneCore(source, nullptr, pairs);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    WakeClones(clone, pairs);
    return clone;
}

Object* CloneSingleWithParent(Object& source, Transform& parent, bool worldPositionStays)
{
    ClonePairTable pairs(kMemTempAlloc);
    Object* clone = CloneCore(source, &parent, pairs);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    // The pose is set before waking, so post-loading already sees the final placement.
    if (worldPositionStays)
        CopyWorldPose(source, *clone);
    WakeClones(clone, pairs);
    SendChildrenChanged(parent);
    return clone;
}

// Leaves the clone unwoken, so the caller must pass the same pairs to WakeClones. Position and
// rotation are ignored for an object without a transform.
Object* InstantiateCore(Object& source, Transform* parent, const Vector3f& position,
                        const Quaternionf& rotation, ClonePairTable& pairs)
{
    Object* clone = CloneCore(source, parent, pairs);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    if (Transform* transform = static_cast<Transform*>(GetTransformOf(clone)))
    {
        // A RectTransform is post-loaded here, ahead of the queue in WakeClones, so that the
        // position and rotation set next come after that step.
        if (transform->GetTypeRecord() == RectTransform::GetClassTypeRecord())
            transform->PostLoad(kPostLoadDefault);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}

Object* InstantiateSingle(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    ClonePairTable pairs(kMemTempAlloc);
    Object* clone = InstantiateCore(source, nullptr, position, rotation, pairs);
    if (clone == nullptr)
        return nullptr;
    WakeClones(clone, pairs);
    return clone;
}

Object* InstantiateSingleWithParent(Object& source, Transform& parent, const Vector3f& position,
                                    const Quaternionf& rotation)
{
    GameObject* parentObject = parent.GetGameObjectPtr();
    // A parent on its way out is reported and then dropped: the clone is still made with the same
    // position and rotation, but at the top level, and the parent gets no children-changed
    // message.
    if (parentObject != nullptr && parentObject->IsDestroying())
    {
        LogReport(
            kLogModeError, parentObject->GetInstanceID(),
            "Cannot instantiate objects with a parent which is being destroyed. New object will be created "
            "without a parent.");
        return InstantiateSingle(source, position, rotation);
    }
    ClonePairTable pairs(kMemTempAlloc);
    Object* clone = InstantiateCore(source, &parent, position, rotation, pairs);
    if (clone == nullptr)
        return nullptr;
    WakeClones(clone, pairs);
    // Sent last, so that receivers find the new child already post-loaded.
    SendChildrenChanged(parent);
    return clone;
}
