#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"

class GameObject;
struct MessageDef;
struct MessageData;

// Anything attached to exactly one game object.
class Component : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(Component, EditorExtension)
public:
    Component(MemLabelIdentifier label, ObjectCreationMode mode);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    bool IsAttached() const { return m_GameObject != nullptr; }

    // Bits of the fast messages this component wants (see GameObject::UpdateSupportedMessages).
    virtual uint32_t GetSupportedMessagesMask() const { return 0; }
    virtual void SupportedMessagesChanged(uint32_t mask) { (void)mask; }
    virtual void WillDestroyGameObject() {}
    virtual void Deactivate(int mode) { (void)mode; }
    virtual bool HasEnabledFlag() const { return false; }
    virtual bool GetEnabled() const { return true; }
    virtual void SetEnabled(bool enabled);

    const char* GetName() const override;
    void SetName(const char* name) override;
    void PostLoad(PostLoadMode mode) override { (void)mode; }
    void CheckConsistency() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in ComponentTransfer.h for the classes that serialize a component's fields.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void SendMessageToGameObject(const MessageDef& message, MessageData& data);
    // The reference the unused-asset collection follows: the game object's ID, or 0.
    int32_t VisitGameObjectReference() const;

    // Sets the owner without attaching (cloning fills new component lists this way).
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

private:
    friend class GameObject;
    GameObject* m_GameObject;
};
