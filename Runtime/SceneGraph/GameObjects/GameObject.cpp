/*
 * Keeps a game object's components, its active state in the hierarchy and its place in two
 * circular lists of active objects. Activity is worked out on demand from the object's own flag
 * and its parents and held in m_ActiveCache; a change of flag walks the subtree in
 * ActivateRecursively, which compares old and new answers and deactivates components on the spot
 * or queues them, and ActivateTreeAndAwake runs the queue afterwards. Attaching and removing
 * components keeps the back pointers and the combined message mask in step. InitializeClass must
 * have made the list sentinels before an object can be linked.
 */
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

PLIMO_REGISTER_CLASS(GameObject, 1, .initializer = &GameObject::InitializeClass,
                     .cleanup = &GameObject::CleanupClass);

namespace
{
enum : uint8_t
{
    kActiveCacheNotComputed = 255,
};
constexpr uint64_t kReservedWordDefault = 0x8000000000000000ull;

// Sentinels of the two circular active lists, allocated together.
GameObjectListNode* s_ActiveLists = nullptr;

void LogGameObjectError(const char* message, const GameObject& gameObject)
{
    LogReport(kLogModeError, gameObject.GetInstanceID(), "%s", message);
}
} // namespace

void GameObject::InitializeClass()
{
    if (s_ActiveLists != nullptr)
        return;
    s_ActiveLists = static_cast<GameObjectListNode*>(
        AllocateWithLabel(2 * sizeof(GameObjectListNode), 16, kMemBaseObject));
    for (int i = 0; i < 2; ++i)
        s_ActiveLists[i] = {&s_ActiveLists[i], &s_ActiveLists[i], nullptr};
}

void GameObject::CleanupClass()
{
    if (s_ActiveLists == nullptr)
        return;
    // Members left behind must not point into freed sentinels.
    for (int i = 0; i < 2; ++i)
    {
        GameObjectListNode* node = s_ActiveLists[i].next;
        while (node != &s_ActiveLists[i])
        {
            GameObjectListNode* next = node->next;
            // A null next is what IsInActiveList and UnlinkFromActiveList take for unlinked, so a
            // destructor that runs after this clean-up touches no freed sentinel.
            node->previous = node->next = nullptr;
            node = next;
        }
    }
    FreeWithLabel(s_ActiveLists, kMemBaseObject);
    s_ActiveLists = nullptr;
}

const GameObjectListNode* GameObject::GetActiveList(int list)
{
    return s_ActiveLists != nullptr ? &s_ActiveLists[list] : nullptr;
}

GameObject::GameObject(MemLabelIdentifier label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Reserved(kReservedWordDefault), m_Layer(0),
      m_Tag(0), m_IsActive(0), m_ActiveCache(kActiveCacheNotComputed), m_ActivationState(0),
      m_SupportedMessages(0), m_ActiveListNode{nullptr, nullptr, this}
{
    m_Name.assign("", label);
}

GameObject::~GameObject()
{
    // Without this the neighbours in the list would keep pointing into freed memory.
    UnlinkFromActiveList();
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    }
    return -1;
}

Component* GameObject::FindComponentOfExactType(const TypeRecord* type) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.typeIndex == type->runtimeTypeIndex)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::GetTransformComponent() const
{
    return FindComponentOfType(Transform::GetClassTypeRecord());
}

void GameObject::AddComponentInternal(Component* component)
{
    // Listed before it is attached, because AttachComponent may recompute the message mask from
    // the list and must find the new entry there.
    m_Component.push_back(ComponentPair::FromComponent(component));
    AttachComponent(*component);
}

void GameObject::AddComponentAtFront(Component* component)
{
    const ComponentPair pair = ComponentPair::FromComponent(component);
    m_Component.insert(m_Component.begin(), pair);
    AttachComponent(*component);
}

// Sets only the entry and the back pointer. Hide flags, message mask and the component's PostLoad
// are left undone; GameObject::PostLoad can rebuild the mask later.
void GameObject::AppendComponentNoNotify(Component* component)
{
    m_Component.push_back(ComponentPair::FromComponent(component));
    component->m_GameObject = this;
}

void GameObject::AttachComponent(Component& component)
{
    component.m_GameObject = this;
    component.SetHideFlags(GetHideFlags());
    // A new component adds its own messages, and changes another's part only by taking transform
    // changes, which the Transform reports for the whole object. Asking every component again for each
    // one added made building an object quadratic in its components.
    MessageData data;
    data.SetInt(0);
    const ComponentPair pair = ComponentPair::FromComponent(&component);
    if (GetMessageHandler().WillHandleMessage(pair.component, pair.typeIndex, kOnTransformChanged, data))
        UpdateSupportedMessages();
    else
        AddSupportedMessages(component.GetSupportedMessagesMask());
    component.PostLoad(IsActiveInHierarchy() ? kPostLoadOnActivation : kPostLoadDefault);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* removed = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    // Cleared before the message goes out, so handlers find the component already detached. They
    // still receive its pointer, so the caller must free it only after this method returns.
    removed->m_GameObject = nullptr;

    MessageData data(Component::GetClassTypeRecord(), removed);
    SendMessageToComponents(kOnDidRemoveComponent, data);
    // Recomputed in full, as another component may share a bit: masks 3 and 6 give 7, and taking
    // out 6 must leave 3, whereas clearing its bits would leave 1.
    UpdateSupportedMessages();
}

void GameObject::ReplaceTransform(Component* newTransform)
{
    // Entry 0 is taken to be the transform and is cast without a test, so callers must keep it
    // there.
    Component* oldTransform = m_Component.empty() ? nullptr : m_Component[0].component;
    if (oldTransform != nullptr)
        Transform::HandOverHierarchy(static_cast<Transform&>(*oldTransform),
                                     static_cast<Transform&>(*newTransform));
    const ComponentPair pair = ComponentPair::FromComponent(newTransform);
    if (m_Component.empty())
        m_Component.push_back(pair);
    else
        m_Component[0] = pair;
    if (oldTransform != nullptr)
        oldTransform->m_GameObject = nullptr;
    AttachComponent(*newTransform);
    Object::DestroyAndFree(oldTransform);
}

bool GameObject::IsActiveInHierarchy() const
{
    // Nothing here notices a changed flag or parent: the cached answer stands until something
    // resets it, as ActivateRecursively does.
    if (m_ActiveCache != kActiveCacheNotComputed)
        return m_ActiveCache != 0;

    // A game object of an asset file is never part of a live hierarchy.
    bool active = m_IsActive != 0 && !IsPersistent();
    m_ActiveCache = active ? 1 : 0;
    if (active)
    {
        Transform* transform = static_cast<Transform*>(GetTransformComponent());
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent != nullptr && parent->GetGameObjectPtr() != nullptr)
        {
            // The climb also fills the caches of the parents it asks. A set flag under an inactive
            // parent is stored as 1 first and then corrected to 0.
            active = parent->GetGameObjectPtr()->IsActiveInHierarchy();
            m_ActiveCache = active ? 1 : 0;
        }
    }
    return active;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    // The walk would set the activation state to 0 at its end and so lose kBeingDestroyed.
    if (IsDestroying())
    {
        LogGameObjectError("GameObjects can not be made active when they are being destroyed.", *this);
        return;
    }
    m_IsActive = 1;
    ActivateTreeAndAwake(0);
}

void GameObject::Deactivate(int mode)
{
    // Read before the flag is cleared. This also fills the cache with the old answer, so the walk
    // sees 1 turn to 0; read afterwards, an uncomputed cache would give false and the components
    // would not be deactivated.
    const bool wasActive = IsActiveInHierarchy();
    m_IsActive = 0;
    if (wasActive)
        ActivateTreeAndAwake(mode);
}

void GameObject::RefreshActivation()
{
    if (m_ActiveCache != kActiveCacheNotComputed)
        ActivateTreeAndAwake(0);
}

void GameObject::ActivateTreeAndAwake(int deactivateMode)
{
    PostLoadQueue queue(kMemTempAlloc);
    ActivateRecursively(deactivateMode, queue);
    // Runs once the walk is over and the activation states it set are back at 0, so PostLoad calls
    // are not refused as coming from the middle of an activation. Deactivation has no such delay:
    // Component::Deactivate is called during the walk.
    queue.PostLoadInOrder(kPostLoadOnActivation);
}

void GameObject::ActivateRecursively(int deactivateMode, PostLoadQueue& queue)
{
    if ((m_ActivationState &
         (kActivatingCheck | kActivatingComponents | kDeactivatingCheck | kDeactivatingComponents)) != 0)
    {
        LogGameObjectError("GameObject is already being activated or deactivated.", *this);
        return;
    }

    // Stays true when nothing was cached, so components are told even if the object turns out
    // inactive. With a cached answer only a difference counts: 0 before and 0 now, as for a child
    // whose own flag is off, leaves them alone.
    bool changed = true;
    bool active;
    if (m_ActiveCache == kActiveCacheNotComputed)
    {
        active = IsActiveInHierarchy();
    }
    else
    {
        const bool old = m_ActiveCache != 0;
        m_ActiveCache = kActiveCacheNotComputed;
        // Must come before the children are visited, since they read this object's fresh cache
        // when they work out their own answer.
        active = IsActiveInHierarchy();
        changed = active != old;
    }
    m_ActivationState = active ? kActivatingCheck : kDeactivatingCheck;

    // Children first, so that their components are queued before this game object's.
    if (Transform* transform = static_cast<Transform*>(GetTransformComponent()))
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateRecursively(deactivateMode, queue);
        }
    }

    if (changed)
    {
        m_ActivationState = active ? kActivatingComponents : kDeactivatingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (active)
            {
                component->m_GameObject = this;
                queue.Add(component);
            }
            else
            {
                component->Deactivate(deactivateMode);
            }
        }
        if (active)
            UpdateActiveList();
        else
            UnlinkFromActiveList();
    }
    m_ActivationState = 0;
}

void GameObject::WillDestroyGameObject()
{
    // Set first, so the components already see IsDestroying in their callback. Only this object is
    // marked; MarkTree goes through the descendants.
    m_ActivationState |= kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->WillDestroyGameObject();
}

void GameObject::SetLayer(uint32_t layer)
{
    if (layer > 31)
    {
        LogGameObjectError(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]", *this);
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = static_cast<uint16_t>(tag);
    // Whether the tag is 0 picks the list, so a linked object is linked anew; an unlinked one is
    // left out of both.
    if (IsInActiveList())
        UpdateActiveList();
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

uint64_t GameObject::GetSceneCullingMask() const
{
    Transform* transform = static_cast<Transform*>(GetTransformComponent());
    return transform != nullptr ? transform->GetSceneCullingMask() : ~0ull;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsDestroying())
        return;
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
        mask |= pair.component->GetSupportedMessagesMask();
    m_SupportedMessages = mask;
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->SupportedMessagesChanged(mask);
}

void GameObject::AddSupportedMessages(uint32_t mask)
{
    // A mask already covered changes nothing: 5 with 4 is still 5, and no component is called, not
    // even the new one. 5 with 2 grows to 7, and each is told.
    const uint32_t grown = m_SupportedMessages | mask;
    if (IsDestroying() || grown == m_SupportedMessages)
        return;
    m_SupportedMessages = grown;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->SupportedMessagesChanged(grown);
}

void GameObject::UnlinkFromActiveList()
{
    GameObjectListNode& node = m_ActiveListNode;
    if (node.next == nullptr)
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    node.previous = node.next = nullptr;
}

void GameObject::UpdateActiveList()
{
    UnlinkFromActiveList();
    if (s_ActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    GameObjectListNode& list = s_ActiveLists[m_Tag != 0 ? 0 : 1];
    m_ActiveListNode.previous = &list;
    // Takes over the old first entry before list.next is overwritten; the other way round, that
    // part of the chain would be lost. Newly linked objects go to the front.
    m_ActiveListNode.next = list.next;
    list.next->previous = &m_ActiveListNode;
    list.next = &m_ActiveListNode;
}

void GameObject::CopyBasicsFrom(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    // The copy may sit under another parent, so the source's answer cannot be carried over.
    m_ActiveCache = kActiveCacheNotComputed;
    m_Name.assign(source.m_Name.c_str(), GetMemoryLabel());
}

void GameObject::SendMessageToComponents(const MessageDef& message, MessageData& data)
{
    if ((GetDisallowedCallsMask() & kDisallowSendMessageToGameObject) != 0)
        LogReport(kLogModeWarning, GetInstanceID(),
                  "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");

    const MessageDispatchTable& table = GetMessageHandler();
    const int messageIndex = message.messageIndex;
    // Handlers may add or remove components: the length is read again after each one.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // A copy, not a reference: a handler that adds a component may make the array move while
        // HandleMessage is still running.
        const ComponentPair pair = m_Component[i];
        if (table.HasMessageCallback(pair.typeIndex, messageIndex))
            table.HandleMessage(pair.component, pair.typeIndex, messageIndex, data);
    }
}

bool GameObject::WillHandleMessage(const MessageDef& message, MessageData& data)
{
    const MessageDispatchTable& table = GetMessageHandler();
    for (const ComponentPair& pair : m_Component)
    {
        if (table.WillHandleMessage(pair.component, pair.typeIndex, message, data))
            return true;
    }
    return false;
}

void GameObject::VisitComponentReferences(void (*mark)(void* user, int32_t instanceID), void* user) const
{
    for (const ComponentPair& pair : m_Component)
        mark(user, pair.component->GetInstanceID());
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t hideFlags)
{
    SetHideFlagsBits(hideFlags);
    for (const ComponentPair& pair : m_Component)
        pair.component->SetHideFlags(hideFlags);
}

void GameObject::ResetDefaults()
{
    m_Layer = 0;
    m_Tag = 0;
    m_Reserved = kReservedWordDefault;
}

void GameObject::PostLoad(PostLoadMode mode)
{
    // Comes before UpdateActiveList, which asks IsActiveInHierarchy and would otherwise link by an
    // answer older than the loaded flag.
    if (mode == kPostLoadFromFile)
        m_ActiveCache = kActiveCacheNotComputed;
    UpdateSupportedMessages();
    UpdateActiveList();
}
