#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// The wrappers of the navigation system's engine objects, the native-backed path and the build source
// record. Their members come with the scripts that use them; the engine calls reach them through the
// internal calls.

namespace PlimoEngine::AI
{
class NavMeshAgent : public Behaviour
{
    PLIMO_CLASS(NavMeshAgent, Behaviour)
};

class NavMeshObstacle : public Behaviour
{
    PLIMO_CLASS(NavMeshObstacle, Behaviour)
};

class NavMeshData : public Object
{
    PLIMO_CLASS(NavMeshData, Object)
};

// The navigation world's queries; the engine calls in before each navigation update.
class NavMesh : public System::Object
{
    PLIMO_CLASS(NavMesh, System::Object)
public:
    static void Internal_CallOnNavMeshPreUpdate() {} // nothing subscribes yet
};

// A computed path: the native record's address, then the corners last asked for.
class NavMeshPath : public System::Object
{
    PLIMO_CLASS(NavMeshPath, System::Object)
public:
    void Ctor();
    void Finalize() override;
    // Gives the native record back now rather than at collection.
    void ClearCorners();

    void* m_Ptr;
    brenic::Ref<brenic::Array<Vector3>> m_corners;
};

// One input of a navigation build, as the engine's record of the same name.
struct NavMeshBuildSource
{
    PLIMO_VALUE_TYPE(NavMeshBuildSource)
public:
    Matrix4x4 m_Transform;
    Vector3 m_Size;
    int32_t m_Shape;
    int32_t m_Area;
    int32_t m_InstanceID;
    int32_t m_ComponentID;
};

// A script's override for a sub-hierarchy of a build, as the engine's record of the same name.
struct NavMeshBuildMarkup
{
    PLIMO_VALUE_TYPE(NavMeshBuildMarkup)
public:
    int32_t m_OverrideArea;
    int32_t m_Area;
    int32_t m_IgnoreFromBuild;
    int32_t m_InstanceID;
};
} // namespace PlimoEngine::AI
