#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Colliders/Collider.h"

// The analytic collider kinds: a centre and size parameters in the game object's local space, turned
// into kit geometry under the transform's lossy world scale. Setters store the value and, with a shape,
// rewrite its geometry or place its actor again.

class BoxCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(BoxCollider, Collider)
public:
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BoxCollider() override;

    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void ResetToDefaults() override;
    // Sized and centred on the renderer's local bounds, or the defaults without them.
    void FitToRendererBounds() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    // Half extents under the lossy scale, forced positive and at least the float epsilon; a negative one
    // queues the negative-scale warning while the collider has a shape.
    Vector3f ComputeHalfExtents();
    Vector3f GetWorldCenter() const;
    void GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const override;

    static const char* const kNegativeScaleWarning;
    static const char* const kStaticBatchWarning;

protected:
    void CreateShape() override;
    void ApplyScale() override;
    void ReleaseShape() override;
    void UpdateStaticActorPose() override;

private:
    void UnlinkDiagnostics();

    Vector3f m_Size;
    Vector3f m_Center;
};

class SphereCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(SphereCollider, Collider)
public:
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SphereCollider() override;

    void PostLoad(PostLoadMode mode) override;
    void ResetToDefaults() override;
    // Sized and centred on the renderer's local bounds, or the defaults without them.
    void FitToRendererBounds() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    // The radius under the largest scale component, at least 1e-5.
    float ComputeScaledRadius() const;
    AABB GetWorldBounds() const override;
    void GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const override;

protected:
    void CreateShape() override;
    void ApplyScale() override;
    void UpdateStaticActorPose() override;

private:
    float m_Radius;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
public:
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    void PostLoad(PostLoadMode mode) override;
    void ResetToDefaults() override;
    // Sized and centred on the renderer's local bounds, or the defaults without them.
    void FitToRendererBounds() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    // 0 X, 1 Y, 2 Z; any other value is kept and counts as X.
    int32_t GetDirection() const { return m_Direction; }
    void SetDirection(int32_t direction);
    // The kit capsule's radius and half the straight part under the lossy scale.
    void ComputeScaledRadiusAndHeight(float& radius, float& halfHeight) const;
    // Turns the kit's x-axis capsule onto the collider's direction.
    static Quaternionf DirectionRotation(int32_t direction);
    Vector3f GetWorldCenter() const;
    void GetShapeWorldPose(Vector3f& position, Quaternionf& rotation) const override;

protected:
    void CreateShape() override;
    void ApplyScale() override;
    void UpdateStaticActorPose() override;

private:
    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};
