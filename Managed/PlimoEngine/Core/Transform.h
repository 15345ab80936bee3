#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Transforms and rectangle transforms. Positions, rotations and scales live in the engine and cross by
// address; the directions and Rotate are computed here from them.

namespace PlimoEngine
{
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

class Transform : public Component
{
    PLIMO_CLASS(Transform, Component)
public:
    // Walks the children by index; the count is read again on every step.
    class Enumerator : public System::Object, public System::Collections::IEnumerator
    {
        PLIMO_CLASS(Enumerator, System::Object)
    public:
        void CtorOuter(brenic::Ref<Transform> outer_);
        bool MoveNext() override;
        brenic::Ref<System::Object> get_Current() override;
        void Reset() override { currentIndex = -1; }

        brenic::Ref<Transform> outer;
        int32_t currentIndex;
    };

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Vector3 get_right();
    void set_right(Vector3 value);
    Vector3 get_up();
    void set_up(Vector3 value);
    Vector3 get_forward();
    void set_forward(Vector3 value);

    brenic::Ref<Transform> get_parent();
    // A rectangle transform is warned that it keeps its world placement, then reparented all the same.
    void set_parent(brenic::Ref<Transform> value);
    brenic::Ref<Transform> get_parentInternal();
    void set_parentInternal(brenic::Ref<Transform> value);
    int32_t get_childCount();
    brenic::Ref<Transform> GetChild(int32_t index);
    brenic::Ref<System::Collections::IEnumerator> GetEnumerator();

    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
    Vector3 TransformVector(Vector3 vector);
    void LookAt(Vector3 worldPosition);
    void Rotate(Vector3 eulerAngles, Space relativeTo);
    void Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, Space::Self); }
};

class RectTransform : public Transform
{
    PLIMO_CLASS(RectTransform, Transform)
public:
    class ReapplyDrivenProperties;
    // Engine entry point (EngineNotifications.cpp): calls the handler, when there is one.
    static void SendReapplyDrivenProperties(brenic::Ref<RectTransform> driven);
    static brenic::Ref<ReapplyDrivenProperties> reapplyDrivenProperties;
};
} // namespace PlimoEngine
PLIMO_DECLARE_ENUM(PlimoEngine::Space)
