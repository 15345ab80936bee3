#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

class NavMeshData;
class Transform;

// Run-time building of navigation data from script-given sources: the tiles whose inputs changed are
// voxelised and swapped into the data and its loaded instances.
namespace NavMeshBuilder
{
// Gathers build sources from the loaded scene into out (cleared first); false only when colliders are
// asked for and there is no physics module. Markups leave sub-hierarchies out or give them an area. So
// far only colliders are collected: render meshes and terrains give none.
bool CollectSources(int32_t includedLayerMask, const AABB& includedWorldBounds, Transform* root,
                    bool useBounds, NavMeshCollectGeometry geometry, int32_t defaultArea,
                    const NavMeshBuildMarkup* markups, size_t markupCount,
                    dynamic_array<NavMeshBuildSource>& out);

// Rebuilds data from the sources on the calling thread. A mesh source whose mesh is gone is reported
// by index and skipped. False, nothing built, without data.
bool UpdateNavMeshData(NavMeshData* data, const NavMeshBuildSettings& settings,
                       const NavMeshBuildSource* sources, size_t count, const AABB& localBounds,
                       const NavMeshBuildDebugSettings& debug);
} // namespace NavMeshBuilder

// The asynchronous form of UpdateNavMeshData. The creator holds the first reference. With no tiles to
// build the rectangles are made at once, and the operation is done when it is made.
class NavMeshBuildOperation : public AsyncOperation
{
public:
    static NavMeshBuildOperation* Create(NavMeshData& data, const NavMeshBuildSettings& settings,
                                         const NavMeshBuildSource* sources, size_t count,
                                         const AABB& localBounds, const NavMeshBuildDebugSettings& debug);

    bool IsDone() const override { return m_Prepared; }
    float GetProgress() const override { return m_Prepared ? 1.0f : 0.0f; }
    NavMeshData* GetTarget() const { return m_Target; }
    const AABB& GetLocalBounds() const { return m_LocalBounds; }
    const NavMeshBuildSettings& GetSettings() const { return m_Settings; }

private:
    NavMeshBuildOperation(NavMeshData& target, const NavMeshBuildSettings& settings, const AABB& localBounds);

    NavMeshData* m_Target;
    NavMeshBuildSettings m_Settings;
    AABB m_LocalBounds;
    bool m_Prepared;
};
