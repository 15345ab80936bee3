#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/ConstantString.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"

#include <cstdint>

class PostLoadQueue;

// One entry of a game object's component list. The stored index always equals the component's
// runtime type index, so class lookups never touch the component itself.
struct ComponentPair
{
    uint32_t typeIndex;
    Component* component;

    static ComponentPair FromComponent(Component* component)
    {
        if (component == nullptr)
            return {static_cast<uint32_t>(-1), nullptr};
        return {component->GetRuntimeTypeIndex(), component};
    }
};

// Link of a game object in one of the two active lists.
struct GameObjectListNode
{
    GameObjectListNode* previous;
    GameObjectListNode* next;
    GameObject* owner;
};

// Activation state bits.
enum : uint32_t
{
    kActivatingCheck = 1u << 0,
    kActivatingComponents = 1u << 1,
    kDeactivatingCheck = 1u << 2,
    kDeactivatingComponents = 1u << 3,
    kBeingDestroyed = 1u << 4,
};

// The scene entity: a named list of components with a layer, a tag and an active flag.
class GameObject : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
public:
    typedef dynamic_array<ComponentPair> Container;

    GameObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GameObject() override;

    static void InitializeClass();
    static void CleanupClass();

    // Component list.
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].component; }
    uint32_t GetComponentTypeIndexAtIndex(int index) const { return m_Component[index].typeIndex; }
    int GetComponentIndex(const Component* component) const;
    Component* FindComponentOfType(const TypeRecord* type) const
    {
        const ComponentPair* pair = FindComponentPairOfType(type);
        return pair != nullptr ? pair->component : nullptr;
    }
    // The first entry whose class is the type or derives from it, else null. A found entry's component
    // is never null (its index is the component's own), so callers that go on to the component skip the
    // test FindComponentOfType's null answer needs.
    const ComponentPair* FindComponentPairOfType(const TypeRecord* type) const
    {
        for (const ComponentPair& pair : m_Component)
        {
            if (IsRuntimeTypeIndexInRange(pair.typeIndex, type))
                return &pair;
        }
        return nullptr;
    }
    Component* FindComponentOfExactType(const TypeRecord* type) const;
    template <typename T>
    T* QueryComponent() const
    {
        return static_cast<T*>(FindComponentOfType(T::GetClassTypeRecord()));
    }
    // The first component in the transform range, once the transform classes are installed.
    Component* GetTransformComponent() const;

    void AddComponentInternal(Component* component);
    void AddComponentAtFront(Component* component);
    void AppendComponentNoNotify(Component* component);
    void AttachComponent(Component& component);
    void RemoveComponentAtIndex(int index);
    void ReplaceTransform(Component* newTransform);
    const Container& GetComponentContainer() const { return m_Component; }

    // Active state.
    bool IsActive() const { return m_IsActive != 0; }
    bool IsActiveInHierarchy() const;
    void SetActive(bool active);
    void Activate();
    void Deactivate(int mode);
    void RefreshActivation();
    void ActivateRecursively(int deactivateMode, PostLoadQueue& queue);
    void ActivateTreeAndAwake(int deactivateMode);
    void WillDestroyGameObject();
    bool IsDestroying() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    uint32_t GetActivationState() const { return m_ActivationState; }

    // Layers, tags, names, masks.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint32_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    uint64_t GetSceneCullingMask() const;
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    // Adds one component's messages to the mask, telling the components only if it grew.
    void AddSupportedMessages(uint32_t mask);
    void UpdateActiveList();
    void CopyBasicsFrom(const GameObject& source);

    void SendMessageToComponents(const MessageDef& message, MessageData& data);
    bool WillHandleMessage(const MessageDef& message, MessageData& data);
    void VisitComponentReferences(void (*mark)(void* user, int32_t instanceID), void* user) const;

    // Active game objects with a tag (list 0) and untagged (list 1); each list's sentinel, or null
    // outside the class's initialise and clean-up.
    static const GameObjectListNode* GetActiveList(int list);
    bool IsInActiveList() const { return m_ActiveListNode.next != nullptr; }

    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t hideFlags) override;
    void ResetDefaults() override;
    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Keeps one transform at index 0, merging surplus ones; true when several were found.
    bool EnsureUniqueTransform(bool preferLater, bool allowInAsset);
    // Cloning sizes a new list and fills it without attaching.
    void SetComponentListForClone(const Container& components);

private:
    void UnlinkFromActiveList();

    Container m_Component;
    uint64_t m_Reserved;
    uint32_t m_Layer;
    uint16_t m_Tag;
    uint8_t m_IsActive;
    mutable uint8_t m_ActiveCache;
    uint32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    GameObjectListNode m_ActiveListNode;
};
