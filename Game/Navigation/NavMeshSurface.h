#pragma once

#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Bounds.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

// One piece of baked navigation data for one agent type. While enabled, the data is registered at the
// object's position and rotation and registered again once the object has moved; it can also be built
// from the sources its settings and the build modifiers select. Runs before links and default-order
// scripts, so their enable messages find the surface registered.

namespace PlimoEngine
{
class AsyncOperation;
}

namespace Marrowtide::Navigation
{
enum class SourceScope : int32_t
{
    Everything = 0,
    InsideBox = 1,
    Children = 2,
};

class NavMeshSurface : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(NavMeshSurface, PlimoEngine::MonoBehaviour)
public:
    typedef System::Collections::Generic::List<brenic::Ref<NavMeshSurface>> SurfaceList;
    typedef PlimoEngine::AI::NavMeshBuilder::SourceList SourceList;

    void Ctor();
    static void Cctor();
    static brenic::Ref<SurfaceList> get_activeSurfaces() { return ActiveSurfaces; }

    // Setting a field only stores it; the data in particular is neither registered nor removed.
    brenic::Ref<PlimoEngine::AI::NavMeshData> get_navMeshData() const { return bakedData; }
    void set_navMeshData(brenic::Ref<PlimoEngine::AI::NavMeshData> value) { bakedData = value; }
    PlimoEngine::AI::NavMeshDataInstance get_dataHandle() const { return dataHandle; }
    PlimoEngine::Vector3 get_lastPosition() const { return lastPosition; }

    void RegisterData();
    void UnregisterData();
    PlimoEngine::AI::NavMeshBuildSettings MakeBuildSettings();
    brenic::Ref<SourceList> GatherSources();
    // Removes, as asked, the sources whose object carries a navigation agent or obstacle.
    void SkipAgentsAndObstacles(brenic::Ref<SourceList> sources);
    // The build bounds: the local box (its size made positive), or the sources' bounds for the scopes
    // that have no box.
    PlimoEngine::Bounds BuildBounds(brenic::Ref<SourceList> sources);
    // In this surface's local space; always holds its origin.
    PlimoEngine::Bounds SourcesBounds(brenic::Ref<SourceList> sources);
    void Bake();
    brenic::Ref<PlimoEngine::AsyncOperation> BakeAsync(brenic::Ref<PlimoEngine::AI::NavMeshData> data);

    // Bounds of the box b moved by m, each axis spread by the absolute transformed axes.
    static PlimoEngine::Bounds TransformBounds(PlimoEngine::Matrix4x4 m, PlimoEngine::Bounds b);

    int32_t agentType;
    SourceScope collectScope;
    PlimoEngine::Vector3 boxSize;
    PlimoEngine::Vector3 boxCenter;
    PlimoEngine::LayerMask includedLayers;
    int32_t geometrySource;
    int32_t defaultAreaType;
    bool skipAgents;
    bool skipObstacles;
    bool customTileSize;
    int32_t tileSize;
    bool customVoxelSize;
    float voxelSize;
    bool heightMesh;
    brenic::Ref<PlimoEngine::AI::NavMeshData> bakedData;

    static brenic::Ref<SurfaceList> ActiveSurfaces;

private:
    void OnEnable();
    void OnDisable();
    static void Register(brenic::Ref<NavMeshSurface> surface);
    static void Unregister(brenic::Ref<NavMeshSurface> surface);
    static void RefreshMovedSurfaces();
    void RefreshIfMoved();
    bool HasMoved();
    void AddVolumeSources(brenic::Ref<SourceList> sources);

    PlimoEngine::AI::NavMeshDataInstance dataHandle;
    PlimoEngine::Vector3 lastPosition;
    PlimoEngine::Quaternion lastRotation;
    friend struct brenic::Describe<NavMeshSurface>;
};
} // namespace Marrowtide::Navigation

PLIMO_DECLARE_ENUM(Marrowtide::Navigation::SourceScope)
