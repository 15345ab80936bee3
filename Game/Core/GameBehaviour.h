#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"

#include <cstdint>

// The base of the game's scene components: its own transform, fetched once and refetched only when the
// cached one was destroyed, with shorthand accessors; an active flag over the game object's own state;
// and a call counter that spreads expensive per-frame work over frames.

namespace Marrowtide
{
class GameBehaviour : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(GameBehaviour, PlimoEngine::MonoBehaviour)
public:
    virtual void set_Active(bool value);
    virtual bool get_Active();

    // Raises NullReferenceException when the component has lost its game object.
    brenic::Ref<PlimoEngine::Transform> get_CachedTransform();

    void set_Position(PlimoEngine::Vector3 value) { get_CachedTransform()->set_position(value); }
    PlimoEngine::Vector3 get_Position() { return get_CachedTransform()->get_position(); }
    void set_LocalPosition(PlimoEngine::Vector3 value) { get_CachedTransform()->set_localPosition(value); }
    PlimoEngine::Vector3 get_LocalPosition() { return get_CachedTransform()->get_localPosition(); }
    void set_Rotation(PlimoEngine::Quaternion value) { get_CachedTransform()->set_rotation(value); }
    PlimoEngine::Quaternion get_Rotation() { return get_CachedTransform()->get_rotation(); }
    void set_LocalRotation(PlimoEngine::Quaternion value) { get_CachedTransform()->set_localRotation(value); }
    PlimoEngine::Quaternion get_LocalRotation() { return get_CachedTransform()->get_localRotation(); }
    void set_LocalScale(PlimoEngine::Vector3 value) { get_CachedTransform()->set_localScale(value); }
    PlimoEngine::Vector3 get_LocalScale() { return get_CachedTransform()->get_localScale(); }
    void set_Parent(brenic::Ref<PlimoEngine::Transform> value) { get_CachedTransform()->set_parent(value); }
    brenic::Ref<PlimoEngine::Transform> get_Parent() { return get_CachedTransform()->get_parent(); }
    void set_Forward(PlimoEngine::Vector3 value) { get_CachedTransform()->set_forward(value); }
    PlimoEngine::Vector3 get_Forward() { return get_CachedTransform()->get_forward(); }
    void set_Right(PlimoEngine::Vector3 value) { get_CachedTransform()->set_right(value); }
    PlimoEngine::Vector3 get_Right() { return get_CachedTransform()->get_right(); }
    void set_Up(PlimoEngine::Vector3 value) { get_CachedTransform()->set_up(value); }
    PlimoEngine::Vector3 get_Up() { return get_CachedTransform()->get_up(); }
    void LookAt(PlimoEngine::Vector3 point) { get_CachedTransform()->LookAt(point); }
    void Rotate(PlimoEngine::Vector3 eulerAngles, PlimoEngine::Space space)
    {
        get_CachedTransform()->Rotate(eulerAngles, space);
    }

    // True on the first call and on every n-th after it; n is positive.
    bool EveryNthCall(int32_t n);

protected:
    brenic::Ref<PlimoEngine::Transform> cachedTransform;
    int32_t callCounter;
};
} // namespace Marrowtide
