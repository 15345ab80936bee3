#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include <cstdint>

// The base of every HUD piece. The HUD camera renders layer 30 only, so an element is shown by putting
// its game object there and hidden on 31; its order key for touches comes from its local z.

namespace Marrowtide
{
class UiElement : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(UiElement, PlimoEngine::MonoBehaviour)
public:
    static constexpr int32_t kShownLayer = 30;
    static constexpr int32_t kHiddenLayer = 31;
    static const char* const kDiagnosticLine;

    virtual void SetShown(bool shown);
    virtual bool IsShown();
    virtual int32_t GetOrder();

    brenic::Ref<PlimoEngine::Transform> get_CachedTransform();
    brenic::Ref<PlimoEngine::Transform> GetParent() { return get_CachedTransform()->get_parent(); }
    void SetParent(brenic::Ref<PlimoEngine::Transform> parent);

    PlimoEngine::Vector3 GetLocalPosition() { return get_CachedTransform()->get_localPosition(); }
    void SetLocalPosition(float x, float y, float z);
    PlimoEngine::Quaternion GetLocalRotation() { return get_CachedTransform()->get_localRotation(); }
    void SetLocalRotation(PlimoEngine::Quaternion value) { get_CachedTransform()->set_localRotation(value); }
    PlimoEngine::Vector3 GetPosition() { return get_CachedTransform()->get_position(); }
    void SetPosition(float x, float y, float z);
    PlimoEngine::Quaternion GetRotation() { return get_CachedTransform()->get_rotation(); }
    void SetRotation(PlimoEngine::Quaternion value) { get_CachedTransform()->set_rotation(value); }
    PlimoEngine::Vector3 GetLocalScale() { return get_CachedTransform()->get_localScale(); }
    void SetLocalScale(float x, float y, float z);

    void SetOrder(int32_t order);
    void RegisterWithParent();
    void UnregisterFromParent();
    void Show() { SetShown(true); }
    void Hide() { SetShown(false); }
    // At the end of the frame, so that a dispatch using the element never sees it freed.
    void DestroySelf();
    void SnapToWholeUnits();
    static void LogDiagnostic();

    template <typename T>
    static brenic::Ref<T> Spawn(brenic::Ref<T> prefab, PlimoEngine::Vector3 position,
                                PlimoEngine::Quaternion rotation)
    {
        return brenic::CastClass<T>(PlimoEngine::Object::Instantiate(prefab, position, rotation));
    }

protected:
    void OnEnable() { RegisterWithParent(); }
    void OnDisable() { UnregisterFromParent(); }

    brenic::Ref<PlimoEngine::Transform> cachedTransform;

    friend struct brenic::Describe<UiElement>;
};
} // namespace Marrowtide
