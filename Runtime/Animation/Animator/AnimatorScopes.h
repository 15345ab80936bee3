#pragma once

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cstdint>

// Script callbacks of the batch steps may not destroy objects at once; the mask comes back on every path.
class ImmediateDestructionForbidden
{
public:
    ImmediateDestructionForbidden() : m_Previous(SetDisallowedCallsMask(GetDisallowedCallsMask() | 1u)) {}
    ~ImmediateDestructionForbidden() { SetDisallowedCallsMask(m_Previous); }
    ImmediateDestructionForbidden(const ImmediateDestructionForbidden&) = delete;
    ImmediateDestructionForbidden& operator=(const ImmediateDestructionForbidden&) = delete;

private:
    uint32_t m_Previous;
};

// One of the Animator's re-entrancy bits, set for the scope.
class AnimatorBusyScope
{
public:
    AnimatorBusyScope(Animator& animator, uint32_t bit) : m_Animator(animator), m_Bit(bit)
    {
        m_Animator.SetBusyFlags(m_Animator.GetBusyFlags() | m_Bit);
    }
    ~AnimatorBusyScope() { m_Animator.SetBusyFlags(m_Animator.GetBusyFlags() & ~m_Bit); }
    AnimatorBusyScope(const AnimatorBusyScope&) = delete;
    AnimatorBusyScope& operator=(const AnimatorBusyScope&) = delete;

private:
    Animator& m_Animator;
    uint32_t m_Bit;
};

// Whether a script on the component's game object implements the message.
bool GameObjectHandlesMessage(const Component& component, const MessageDef& message);
