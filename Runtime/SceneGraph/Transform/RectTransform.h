#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

// A transform for 2-D layout: its local x and y follow from anchors in the parent's rectangle, an
// anchored position, a size delta and a pivot. Its own rectangle is cached and recomputed lazily.
class RectTransform : public Transform
{
    PLIMO_DECLARE_OBJECT_CLASS(RectTransform, Transform)
public:
    RectTransform(MemLabelIdentifier label, ObjectCreationMode mode);
    ~RectTransform() override;

    static void InitializeClass();

    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;
    void ResetFromContext() override {}
    void Deactivate(int mode) override;
    void ResetLayout() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }
    // The cached rectangle in local space, recomputed first when dirty.
    const Rectf& GetRect();
    bool IsRectDirty() const { return m_RectDirty != 0; }

    Rectf GetRectInParentSpace();
    Vector3f GetLocalPositionFromAnchors();
    uint32_t RecalculateRect();
    void UpdateRect(bool notify, const Rectf* rect = nullptr);
    void GetWorldPositionAndSize(Vector3f& position, float& width, float& height);
    void RestoreWorldPositionAndSize(const Vector3f& position, float width, float height, bool notify);
    void HandleTransformChanged(uint32_t flags);
    // Asks scripts to reapply the values they drive; the managed call joins with the scripting bindings.
    void SendReapplyDrivenProperties() {}

private:
    Rectf ParentRect();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_RectDirty;
};

// Per component: equal sign bits and bit patterns at most maxDistance apart; opposite signs only when
// the values compare equal (+0 and -0).
bool ApproximatelyEqualULP(const Vector2f& a, const Vector2f& b, int32_t maxDistance);

// Animates the one local-position component that layout leaves free; the animation module registers it
// as custom binding kRectTransformCustomBindingType when it arrives.
class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    float ReadValue(const BoundCurve& bound) const override;
    void WriteValue(const BoundCurve& bound, float value) const override;
    void WriteReference(const BoundCurve&, int32_t) const override {}
    int32_t ReadReference(const BoundCurve&) const override { return 0; }
    bool MatchAttribute(const core::string& attribute, bool isReferenceCurve,
                        GenericBinding& out) const override;
    const TypeRecord* ResolveValueType(Object* target, const GenericBinding& binding) const override;
    core::string PathForAttributeName(const char* attribute) const override;
    core::string BoundPropertyPath() const override;
};

enum
{
    kRectTransformCustomBindingType = 28
};
