/*
 * Decides whether an object may be destroyed at once and, if so, takes it apart in a fixed order.
 * Requests enter at DestroyObjectImmediateChecked, which sorts them into components, game objects
 * and the rest; the first two pass a chain of refusals that log and return. A single component is
 * deactivated, told, unlinked and freed, while a game object goes with its subtree: deactivate,
 * mark and count, set aside what cannot go, leave the parent, then commit a batch delete. The
 * refusals rest on two shared states, the disallowed-calls mask and the activation bits of the
 * game objects.
 */
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/Destruction/BatchDelete.h"
#include "Runtime/SceneGraph/GameObjects/ComponentRequirements.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/ScriptComponentAccess.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

namespace
{
const char kDestroyedMultipleTimes[] = "Destroying object multiple times. Don't use DestroyImmediate on the "
                                       "same object in OnDisable or OnDestroy.";
const char kGameObjectInActivation[] =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// The low four bits, 15 together. kBeingDestroyed (16) stays out, so an object that is marked for
// destruction but not switching does not count as in activation: 16 & 15 is 0.
constexpr uint32_t kActivationBits =
    kActivatingCheck | kActivatingComponents | kDeactivatingCheck | kDeactivatingComponents;

void LogDestroyError(const char* message, int32_t instanceID)
{
    LogReport(kLogModeError, instanceID, "%s", message);
}

bool IsInActivation(const GameObject& gameObject)
{
    return (gameObject.GetActivationState() & kActivationBits) != 0;
}

bool IsScriptComponent(const Component& component)
{
    const TypeRecord* scriptType = GetScriptComponentAccess().scriptComponentType;
    return scriptType != nullptr && component.GetTypeRecord() == scriptType;
}

template <typename Visit>
void ForEachChildGameObject(GameObject& gameObject, Visit visit)
{
    Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent());
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            visit(*child);
    }
}

GameObject* ParentGameObject(GameObject& gameObject)
{
    Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent());
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// Counts what will be batched; game objects in the middle of an activation are left out with their subtree.
uint32_t MarkTree(GameObject& gameObject, dynamic_array<GameObject*>& skipped)
{
    if (IsInActivation(gameObject))
    {
        LogDestroyError(kGameObjectInActivation, gameObject.GetInstanceID());
        // Only noted here and detached later by DestroyGameObjectHierarchy, because detaching now
        // would change the child list the caller is walking.
        skipped.push_back(&gameObject);
        return 0;
    }
    // Marks the parent before its children. From here on IsDestroying holds, so a component that
    // asks for this object's immediate destruction from its callback is refused instead of
    // starting a second teardown.
    gameObject.WillDestroyGameObject();
    // Read after the callbacks above, which may have changed the list. The 1 is the game object
    // itself: a root with 3 components and one child with 2 gives 4 + 3 = 7.
    uint32_t count = static_cast<uint32_t>(gameObject.GetComponentCount()) + 1;
    ForEachChildGameObject(gameObject, [&](GameObject& child) { count += MarkTree(child, skipped); });
    return count;
}

void CollectIntoBatch(GameObject& gameObject, BatchDelete*& batch)
{
    // Descends before anything of this object is added. A root with two components and a child
    // with one is added as the child's component, the child, the root's two components, the root.
    ForEachChildGameObject(gameObject, [&](GameObject& child) { CollectIntoBatch(child, batch); });
    if (IsInActivation(gameObject))
    {
        LogDestroyError(kGameObjectInActivation, gameObject.GetInstanceID());
        return;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        AddToBatchDelete(batch, &gameObject.GetComponentAtIndex(i));
    AddToBatchDelete(batch, &gameObject);
}

void RemoveComponent(Component& component)
{
    // Kept because the callbacks below may free the component; the map can then be asked by ID
    // without touching the old pointer.
    const int32_t instanceID = component.GetInstanceID();
    GameObject& gameObject = component.GetGameObject();
    if (gameObject.IsActiveInHierarchy())
    {
        component.Deactivate(1);
        if (Object::FindInstanceIDInMap(instanceID) == nullptr)
            return;
    }
    component.WillDestroyGameObject();
    if (Object::FindInstanceIDInMap(instanceID) == nullptr)
        return;
    // Looked up only now, since the callbacks may have shifted the list. The entry must go before
    // the free: RemoveComponentAtIndex clears the back pointer and passes the component to
    // kOnDidRemoveComponent handlers.
    const int index = gameObject.GetComponentIndex(&component);
    if (index < 0)
        LogDestroyError("Component Removing internal failure", 0);
    else
        gameObject.RemoveComponentAtIndex(index);
    Object::DestroyAndFree(&component);
}

void DestroyComponentChecked(Component& component, bool force)
{
    const ScriptComponentAccess& scripts = GetScriptComponentAccess();
    if (IsScriptComponent(component) && scripts.isBeingDestroyed != nullptr &&
        scripts.isBeingDestroyed(&component))
    {
        LogDestroyError(kDestroyedMultipleTimes, 0);
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no list to leave and no activation state to respect,
    // so it is told and freed directly, even while immediate destruction is disallowed.
    if (gameObject == nullptr)
    {
        component.WillDestroyGameObject();
        Object::DestroyAndFree(&component);
        return;
    }
    if ((GetDisallowedCallsMask() & kDisallowImmediateDestruction) != 0)
    {
        LogDestroyError("Destroying components immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead.",
                        component.GetInstanceID());
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogDestroyError(kDestroyedMultipleTimes, 0);
        return;
    }
    if (IsInActivation(*gameObject))
    {
        LogDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.",
                        gameObject->GetInstanceID());
        return;
    }
    if (!force)
    {
        core::string error(kMemTempAlloc);
        if (!CheckRemovable(component, &error))
        {
            LogDestroyError(error.c_str(), component.GetInstanceID());
            return;
        }
    }
    // Still needed after CheckRemovable: that one matches the Transform class exactly and is
    // skipped under force, while this also stops derived transform classes. Without its transform
    // a game object could not be traced to its parent or children.
    if (component.IsDerivedFrom(Transform::GetClassTypeRecord()))
    {
        const char* className = component.GetClassName();
        LogDestroyError(
            Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please "
                   "call 'Destroy' on the game object instead. Destroying the %s component is not "
                   "allowed.",
                   className, gameObject->GetName(), className)
                .c_str(),
            component.GetInstanceID());
        return;
    }
    RemoveComponent(component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if ((GetDisallowedCallsMask() & kDisallowImmediateDestruction) != 0)
    {
        LogDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                        "animation event callbacks or OnValidate. You must use Destroy instead.",
                        gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogDestroyError(kDestroyedMultipleTimes, 0);
        return;
    }
    if (IsInActivation(gameObject))
    {
        LogDestroyError(kGameObjectInActivation, gameObject.GetInstanceID());
        return;
    }
    GameObject* parent = ParentGameObject(gameObject);
    // Only the check phases matter: in them the parent's ActivateRecursively is walking its
    // children by index, and removing this one would shift the list under it. Once the parent has
    // moved on to its own components, that walk is over and the child may go.
    if (parent != nullptr && (parent->GetActivationState() & (kActivatingCheck | kDeactivatingCheck)) != 0)
    {
        LogDestroyError("Cannot destroy GameObject while it's parent is being activated or deactivated.",
                        gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

ScopedDisallowedCalls::ScopedDisallowedCalls() : m_Saved(GetDisallowedCallsMask())
{
    // Adds one bit and keeps the others, so scopes nest: an inner scope saves a mask that already
    // holds the bit, and its end leaves the bit set for the outer one.
    SetDisallowedCallsMask(m_Saved | kDisallowImmediateDestruction);
}

ScopedDisallowedCalls::~ScopedDisallowedCalls()
{
    SetDisallowedCallsMask(m_Saved);
}

bool CheckDestroyAllowed(Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & 64) == 0)
        return true;
    LogDestroyError(
        Format("Destroying object \"%s\" is not allowed at this time.", object->GetName()).c_str(),
        object->GetInstanceID());
    return false;
}

bool CheckRemovable(Component& component, core::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // Refused without writing to error, so callers cannot count on a text with every refusal.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetTypeRecord() == Transform::GetClassTypeRecord())
    {
        if (error != nullptr)
            *error =
                Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                       "please call 'Destroy' on the game object instead. Destroying the transform component "
                       "is not allowed.",
                       gameObject->GetName());
        return false;
    }

    const ScriptComponentAccess& scripts = GetScriptComponentAccess();
    const bool isScript = IsScriptComponent(component);
    void* scriptClass = isScript && scripts.getComponentScriptClass != nullptr
                            ? scripts.getComponentScriptClass(&component)
                            : nullptr;
    const TypeRecord* removedType = component.GetTypeRecord();
    core::string dependants(kMemTempAlloc);
    bool hasDependant = false;
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component& other = gameObject->GetComponentAtIndex(i);
        for (const TypeRecord* required : ComponentRequirements::GetRequired(other.GetTypeRecord()))
        {
            if (required != removedType)
                continue;
            if (error != nullptr)
            {
                if (hasDependant)
                    dependants += ", ";
                dependants += other.GetClassName();
            }
            hasDependant = true;
            break;
        }
        // Script components share one type record, so they are told apart by their script class.
        if (isScript)
        {
            if (IsScriptComponent(other) && scripts.getComponentScriptClass != nullptr &&
                scripts.getComponentScriptClass(&other) == scriptClass)
                ++sameKind;
        }
        else if (other.GetTypeRecord() == removedType)
        {
            ++sameKind;
        }
    }
    // The component counts itself, so 1 means it is the last of its kind. With two of a kind and
    // one dependant, sameKind is 2 and either may go; the one left then gives 1 and is refused.
    if (sameKind < 2 && hasDependant)
    {
        if (error != nullptr)
        {
            core::string name(kMemTempAlloc);
            if (isScript && scripts.getDisplayName != nullptr)
            {
                name = scripts.getDisplayName(&component);
                name += " (Script)";
            }
            else
            {
                name = component.GetClassName();
            }
            *error = Format("Can't remove %s because %s depends on it", name.c_str(), dependants.c_str());
        }
        return false;
    }
    if (error != nullptr)
        *error = core::string();
    return true;
}

void DestroyObjectImmediateChecked(Object* object, bool force)
{
    if (object == nullptr)
        return;
    if (Component* component = ObjectCast<Component>(object))
        DestroyComponentChecked(*component, force);
    else if (GameObject* gameObject = ObjectCast<GameObject>(object))
        DestroyGameObjectChecked(*gameObject);
    else
        Object::DestroyAndFree(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject, BatchDeleteObserver* observer)
{
    // Must come before MarkTree: ActivateRecursively ends by setting the activation state to 0,
    // which would wipe kBeingDestroyed again. It also lets the components switch off while the
    // tree is still whole.
    gameObject.Deactivate(2);

    dynamic_array<GameObject*> skipped(kMemTempAlloc);
    // MarkTree stops at once if the root is in activation, so a skipped root is the first and only
    // entry, and testing skipped[0] is enough.
    const uint32_t count = MarkTree(gameObject, skipped);
    // Caught in an activation itself: it stays where it is, as a refused destruction does.
    if (!skipped.empty() && skipped[0] == &gameObject)
        return;

    // A game object caught in an activation cannot go now, but it must not stay under a parent that is
    // about to be freed, nor be forgotten: it becomes a root before the tree leaves its parent (so it is
    // not announced as destroyed with it) and its destruction is scheduled for later.
    for (GameObject* left : skipped)
    {
        if (Transform* leftTransform = static_cast<Transform*>(left->GetTransformComponent()))
            leftTransform->DetachAsRoot();
        ScheduleDestroy(left, 0.0f);
    }

    if (Transform* transform = static_cast<Transform*>(gameObject.GetTransformComponent()))
        transform->RemoveFromParent();

    if (count == 0)
        return;
    BatchDelete* batch = CreateBatchDelete(count, observer);
    CollectIntoBatch(gameObject, batch);
    CommitBatchDelete(batch);
}
