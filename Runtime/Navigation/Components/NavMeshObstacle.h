#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

// A moving or carving shape that agents avoid. So far its carving switch and dirty state.
class NavMeshObstacle : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
public:
    enum StatusFlags : uint32_t
    {
        kCarvingChanged = 1u << 0,
    };

    NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    bool GetCarving() const { return m_Carve != 0; }
    // A change is stored and marks the carving state dirty.
    void SetCarving(bool carve);
    uint32_t GetStatus() const { return m_Status; }

private:
    uint8_t m_Carve;
    uint32_t m_Status;
};
