/*
 * Implements the base behaviour of components, whose name and messages go through the owning game
 * object; while there is no owner, the name falls back to the class name, and renames and messages
 * are dropped.
 */
#include "Runtime/SceneGraph/GameObjects/Component.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstdio>

PLIMO_REGISTER_CLASS(Component, 2, .classNamespace = "Plimo");

Component::Component(MemLabelIdentifier label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

// Only warns, since the base class keeps no enabled flag: GetEnabled goes on returning true unless
// a subclass overrides it.
void Component::SetEnabled(bool)
{
    char message[512];
    std::snprintf(
        message, sizeof(message),
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetClassName());
    LogReport(kLogModeWarning, GetInstanceID(), "%s", message);
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SendMessageToGameObject(const MessageDef& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageToComponents(message, data);
}

int32_t Component::VisitGameObjectReference() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}
