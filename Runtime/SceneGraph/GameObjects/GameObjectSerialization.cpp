// Serialized form of game objects and components, and the repair that runs after they were loaded.
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstdio>
#include <utility>

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Component)
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(GameObject)

namespace
{
// One element of the stored component list.
struct SerializedComponentPair
{
    // Only the reference is stored. The type index of a ComponentPair is taken from the component
    // again after reading.
    PPtr<Component> component;

    static const char* GetTypeString() { return "ComponentPair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(component, "component");
    }
};

void LogError(const char* message, int32_t instanceID)
{
    LogReport(kLogModeError, instanceID, "%s", message);
}

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The class an entry was stored with; its component may be gone.
const char* StoredClassName(const ComponentPair& pair)
{
    // Works from the type index in the pair alone, so it can still name a class when the component
    // pointer is null. An index without a registered class gives an empty string.
    const TypeRecord* type = GetTypeRegistry().GetRuntimeType(pair.typeIndex);
    return type != nullptr ? type->className : "";
}
} // namespace

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    using namespace scenegraph_transfer;
    // Version 5 stores the component list as bare references; data of version 4 or lower is
    // converted while it is read. The sequence of Transfer calls below is the stored field order,
    // so moving a call changes the format.
    transfer.SetVersion(5);
    // An in-memory copy leaves m_Component alone, because the references would name the source's
    // components and not the copy's. SetComponentListForClone fills the list in as a whole.
    if (!transfer.IsInMemoryObjectCopy())
    {
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // Old lists store a class ID beside each component; only the components count.
            dynamic_array<std::pair<int32_t, PPtr<Component>>> oldPairs(kMemTempAlloc);
            transfer.Transfer(oldPairs, "m_Component", kMetaHideInEditor | kMetaStrongReference);
            // When the field is absent from the data, the present list is kept instead of being
            // cleared.
            if (transfer.DidReadLastField())
            {
                m_Component.clear();
                m_Component.reserve(oldPairs.size());
                for (const auto& pair : oldPairs)
                {
                    // Unlike the current format below, an old entry that resolves to nothing is
                    // dropped at once and leaves no null pair behind.
                    if (Component* component =
                            ResolveReference<Component>(pair.second.GetInstanceID(), transfer))
                        m_Component.push_back(ComponentPair::FromComponent(component));
                }
            }
        }
        else
        {
            dynamic_array<SerializedComponentPair> pairs(kMemTempAlloc);
            if (!transfer.IsReading())
            {
                // The elements start uninitialised, which is fine only because the loop assigns
                // each one before the transfer reads it.
                pairs.resize_uninitialized(m_Component.size());
                for (size_t i = 0; i < m_Component.size(); ++i)
                    pairs[i].component = PPtr<Component>(m_Component[i].component);
            }
            transfer.Transfer(pairs, "m_Component", kMetaHideInEditor | kMetaStrongReference);
            // The list is rebuilt only for transfers that store references into the object. When
            // writing, pairs is just a temporary copy of m_Component.
            if (StoresReferences(transfer))
            {
                m_Component.resize_uninitialized(pairs.size());
                for (size_t i = 0; i < pairs.size(); ++i)
                {
                    Component* component =
                        ResolveReference<Component>(pairs[i].component.GetInstanceID(), transfer);
                    // A reference that resolves to nothing stays as a null pair until the consistency
                    // check removes it; its index lies in no class's range, so no search by type finds it.
                    m_Component[i] = ComponentPair::FromComponent(component);
                }
            }
        }
        transfer.Align();
    }

    transfer.Transfer(m_Layer, "m_Layer");

    // The name travels through a temporary string because m_Name is assigned from a character
    // pointer with its own memory label. It is written back only if the field was really read, so
    // data without it keeps the current name.
    core::string name(kMemTempAlloc);
    if (!transfer.IsReading())
        name.assign(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading() && transfer.DidReadLastField())
        m_Name.assign(name.c_str(), kMemString);

    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Old asset data has no meaningful active flag.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
        m_IsActive = 1;
}

// Replaces the whole list and neither notifies nor touches the components' back links, so the
// caller has to pass components that belong to this object.
void GameObject::SetComponentListForClone(const Container& components)
{
    m_Component.assign(components.begin(), components.end());
}

// Repairs one direction of the link: the component knows its owner, but the owner's list lacks it.
// The component is appended first and then attached. GameObject::CheckConsistency handles the
// opposite case, a listed component with a wrong or missing owner.
void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) != -1)
        return;
    char message[256];
    std::snprintf(message, sizeof(message),
                  "CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName());
    LogError(message, gameObject->GetInstanceID());
    gameObject->AppendComponentNoNotify(this);
    gameObject->AttachComponent(*this);
}

// The passes build on each other. Duplicates and unavailable components go first, then type
// indices are refreshed from the survivors, then back links are checked, and only then are
// transforms counted, since that step selects entries by type index and dereferences them.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const int32_t id = GetInstanceID();
    char message[512];

    // Duplicates: the first entry of each component stays.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Entries are compared by instance ID. With IDs 7, 9, 7 the third entry is erased and 7, 9
        // remain. Null entries all have ID 0, so several of them shrink to one here.
        const int32_t componentID = InstanceIDOf(m_Component[i].component);
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (InstanceIDOf(m_Component[j].component) != componentID)
            {
                ++j;
                continue;
            }
            std::snprintf(
                message, sizeof(message),
                "Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                GetClassName(), GetName(), StoredClassName(m_Component[i]));
            LogError(message, id);
            // The index j is not advanced after an erase, because the next entry has moved into
            // its place.
            m_Component.erase(m_Component.begin() + j);
        }
    }

    // Components that could not be loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (Object::IsInstanceIDAvailable(InstanceIDOf(m_Component[i].component)))
        {
            ++i;
            continue;
        }
        LogError("Component could not be loaded when loading game object. Cleaning up!", id);
        m_Component.erase(m_Component.begin() + i);
    }

    // A stored index can differ from the component's real class, and searches by type trust the
    // index, so it is taken from the live object again.
    for (ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.typeIndex = pair.component->GetRuntimeTypeIndex();
    }

    // Back links.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (component != nullptr && owner == this)
        {
            ++i;
            continue;
        }
        // A component without an owner is adopted: only its back pointer was lost, and this list
        // still names it.
        if (component != nullptr && owner == nullptr)
        {
            std::snprintf(message, sizeof(message),
                          "Component (%s) has a broken GameObject reference. Fixing!",
                          component->GetClassName());
            LogError(message, id);
            component->m_GameObject = this;
            ++i;
            continue;
        }
        // What gets here is a null entry or a component owned by another game object. The latter
        // is taken off this list but not destroyed, as its owner may still use it.
        if (component != nullptr)
            component->SetHideFlags(61);
        std::snprintf(message, sizeof(message), "Failed to load component (%s)! Removing it!",
                      component != nullptr ? component->GetClassName() : StoredClassName(m_Component[i]));
        LogError(message, id);
        m_Component.erase(m_Component.begin() + i);
    }

    // A true result means more than one transform was found. In asset data they are all still
    // there, elsewhere they have been merged, hence the two messages.
    if (EnsureUniqueTransform(false, false))
    {
        LogError(IsPersistent()
                     ? "Prefab has multiple Transform components! Removing them automatically would not "
                       "be safe."
                     : "GameObject has multiple Transform components! Merged into single one.",
                 id);
    }
}

namespace
{
bool IsRectTransform(const Component* component)
{
    return component->GetTypeRecord() == RectTransform::GetClassTypeRecord();
}

void CopyLocalValues(Transform& from, Transform& to)
{
    // The serialized values are written in any case. The live ones are set as well only when the
    // target already has hierarchy storage to hold them.
    to.SetSerializedTRS(from.GetSerializedLocalPosition(), from.GetSerializedLocalRotation(),
                        from.GetSerializedLocalScale());
    if (to.GetHierarchy() != nullptr)
    {
        to.SetLocalPositionWithoutNotification(from.GetLocalPosition());
        to.SetLocalRotationWithoutNotification(from.GetLocalRotation());
        to.SetLocalScaleWithoutNotification(from.GetLocalScale());
    }
    // A RectTransform also gets its anchored position from the local x and y, so a local position
    // of (10, 20, 5) gives an anchored position of (10, 20).
    if (IsRectTransform(&to))
    {
        const Vector3f p =
            from.GetHierarchy() != nullptr ? from.GetLocalPosition() : from.GetSerializedLocalPosition();
        static_cast<RectTransform&>(to).SetAnchoredPositionWithoutNotification(Vector2f(p.x, p.y));
    }
}
} // namespace

// Leaves the game object with one transform in slot 0, merging extras and adding one if there is
// none. Returns true when several were found, whether or not they were merged; adding a missing
// one returns false.
bool GameObject::EnsureUniqueTransform(bool preferLater, bool allowInAsset)
{
    const TypeRecord* transformType = Transform::GetClassTypeRecord();
    // The pointers are collected up front because the loop below removes entries from m_Component,
    // which would shift the indices.
    dynamic_array<Transform*> found(kMemTempAlloc);
    for (const ComponentPair& pair : m_Component)
    {
        if (IsRuntimeTypeIndexInRange(pair.typeIndex, transformType))
            found.push_back(static_cast<Transform*>(pair.component));
    }

    Transform* kept = found.empty() ? nullptr : found[0];
    bool mixedMerged = false;
    for (size_t i = 1; i < found.size(); ++i)
    {
        // Nothing is merged in asset data.
        if (!allowInAsset && IsPersistent())
            return true;
        Transform* surplus = found[i];
        bool copyValues = false;
        // Only the first pair of differing classes chooses a winner and copies values. For
        // Transform, RectTransform, Transform the second entry replaces the first and takes over
        // its values; the third is then merged into it without another swap or copy. With a
        // RectTransform first, preferLater decides whether the later one wins.
        if (surplus->GetTypeRecord() != kept->GetTypeRecord() && !mixedMerged)
        {
            mixedMerged = true;
            copyValues = true;
            if (!IsRectTransform(kept) || preferLater)
                std::swap(kept, surplus);
        }

        // The object is taken out of the active state while its transform changes, and activated
        // again only if it was active before.
        const bool wasActive = IsActiveInHierarchy();
        if (wasActive)
            Deactivate(0);
        if (copyValues)
            CopyLocalValues(*surplus, *kept);
        // The merge has to come before the removal, because it still needs the surplus transform
        // alive. Its entry leaves the list before the memory is freed, so the list never holds a
        // dangling pointer.
        Transform::MergeInto(*surplus, *kept);
        RemoveComponentAtIndex(GetComponentIndex(surplus));
        Object::DestroyAndFree(surplus);
        if (wasActive)
            Activate();
    }

    if (kept == nullptr)
    {
        LogError("Transform component could not be found on game object. Adding one!", GetInstanceID());
        kept = static_cast<Transform*>(AttachComponentDirect(*this, transformType));
        if (kept == nullptr)
            return false;
    }
    const int index = GetComponentIndex(kept);
    if (index > 0)
    {
        // The pair is copied before the erase, which would otherwise overwrite it. The other
        // components keep their relative order.
        const ComponentPair pair = m_Component[index];
        m_Component.erase(m_Component.begin() + index);
        m_Component.insert(m_Component.begin(), pair);
    }
    return found.size() > 1;
}
