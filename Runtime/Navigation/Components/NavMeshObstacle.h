#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

#include <cstdint>

// What carving cuts out of the mesh for one obstacle, in world space.
struct CarveShape
{
    int32_t shape; // 0 capsule, 1 box; anything else carves nothing
    Vector3f center;
    Vector3f extents;
    Vector3f axisX;
    Vector3f axisY;
    Vector3f axisZ;
    Vector3f boundsMin;
    Vector3f boundsMax;
};

// A box or capsule in its transform's space that agents avoid while it moves and, with carving on,
// that is cut out of the mesh while it rests. It notices moves against a snapshot of its last pose and
// counts shape versions, so carving knows when to cut again.
class NavMeshObstacle : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
public:
    enum Shape : int32_t
    {
        kShapeCapsule = 0,
        kShapeBox = 1,
    };
    enum ChangeFlags : uint32_t
    {
        kChangedPosition = 1u << 0,
        kChangedRotation = 1u << 1,
        kChangedScale = 1u << 2,
        kChangedParameters = 1u << 3,
        kChangedTransform = kChangedPosition | kChangedRotation | kChangedScale,
    };

    NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    static void InitializeClass();
    static void CleanupClass();
    // The transform-change system told of obstacles' moves, turns and scale changes.
    static int32_t GetTransformSystem();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    void ResetFromContext() override;
    // Sizes the shape after renderer bounds in the transform's space; without bounds, the defaults.
    void FitToRendererBounds(const AABB* localRendererBounds = nullptr);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    int32_t GetShape() const { return m_Shape; }
    void SetShape(int32_t shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetExtents() const { return m_Extents; }
    void SetExtents(const Vector3f& extents);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    float GetTimeToStationary() const { return m_TimeToStationary; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }

    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    void AddChangeFlags(uint32_t flags) { m_ChangeFlags |= flags; }
    bool IsMoving() const { return m_Moving != 0; }
    float GetStationaryTimer() const { return m_StationaryTimer; }
    int32_t GetShapeVersion() const { return m_ShapeVersion; }

    Vector3f ComputeWorldExtents() const;
    void ComputeWorldCenterAndAxes(Vector3f& center, Vector3f& axisX, Vector3f& axisY, Vector3f& axisZ) const;
    void ComputeCarveShape(CarveShape& shape) const;
    bool HasMovedBeyond(float threshold) const;
    void SnapshotTransform();
    // Once a frame, with the frame's delta time.
    void UpdateMovementState(float deltaTime);

private:
    int32_t m_ManagerIndex;
    int32_t m_Shape;
    Vector3f m_Center;
    Vector3f m_Extents;
    bool m_Carve;
    bool m_CarveOnlyStationary;
    float m_MoveThreshold;
    float m_TimeToStationary;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    Quaternionf m_LastRotation;
    Vector3f m_LastScale;
    float m_LastExtentLengthSq;
    uint32_t m_ChangeFlags;
    int32_t m_Moving;
    float m_StationaryTimer;
    int32_t m_ShapeVersion;
};
