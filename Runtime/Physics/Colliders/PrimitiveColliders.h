#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Colliders/Collider.h"

// Colliders of primitive shapes. Each setter stores the value and, when the collider has a shape,
// updates the shape's geometry.

class BoxCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(BoxCollider, Collider)
public:
    BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BoxCollider() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    Vector3f m_Size;
    Vector3f m_Center;
};

class SphereCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(SphereCollider, Collider)
public:
    SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SphereCollider() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }

private:
    float m_Radius;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
    PLIMO_DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
public:
    CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CapsuleCollider() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; }
    // 0 X, 1 Y, 2 Z.
    int32_t GetDirection() const { return m_Direction; }
    void SetDirection(int32_t direction) { m_Direction = direction; }

private:
    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};
