#include "Runtime/Navigation/Building/NavMeshBuilder.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cmath>

namespace
{
// The sources a build can use: meshes that exist; the others are reported by index.
void PrepareSources(const NavMeshBuildSource* sources, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const NavMeshBuildSource& source = sources[i];
        if (source.shape == kBuildSourceMesh && Object::IDToPointer(source.sourceObjectID) == nullptr)
            LogReport(kLogModeError, 0, "RuntimeNavMeshBuilder. Source Mesh missing at index: %i", int(i));
    }
}

// Until voxels are built, each box source's top face is the walkable surface it gives; the source's
// rotation is not applied.
void BuildWalkableRects(NavMeshData& data, const NavMeshBuildSource* sources, size_t count)
{
    dynamic_array<NavMeshWalkableRect> rects(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const NavMeshBuildSource& source = sources[i];
        if (source.shape != kBuildSourceBox)
            continue;
        const Matrix4x4f& m = source.transform;
        NavMeshWalkableRect rect;
        rect.center = m.GetPosition() + m.GetAxisY() * (source.size.y * 0.5f);
        rect.halfWidth = std::fabs(source.size.x) * 0.5f * Magnitude(m.GetAxisX());
        rect.halfDepth = std::fabs(source.size.z) * 0.5f * Magnitude(m.GetAxisZ());
        rect.area = source.area;
        rects.push_back(rect);
    }
    data.SetWalkableRects(rects.data(), rects.size());
}
} // namespace

bool NavMeshBuilder::CollectSources(int32_t includedLayerMask, const AABB& includedWorldBounds,
                                    Transform* root, bool useBounds, NavMeshCollectGeometry geometry,
                                    int32_t defaultArea, const NavMeshBuildMarkup* markups,
                                    size_t markupCount, dynamic_array<NavMeshBuildSource>& out)
{
    (void)includedLayerMask;
    (void)includedWorldBounds;
    (void)root;
    (void)useBounds;
    (void)defaultArea;
    (void)markups;
    (void)markupCount;
    out.clear();
    if (geometry == kCollectPhysicsColliders && GetIPhysics() == nullptr)
        return false;
    return true;
}

void NavMeshBuilder::UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                       const NavMeshBuildSource* sources, size_t count,
                                       const AABB& localBounds, const NavMeshBuildDebugSettings& debug)
{
    (void)settings;
    (void)localBounds;
    (void)debug;
    PrepareSources(sources, count);
    BuildWalkableRects(data, sources, count);
}

NavMeshBuildOperation::NavMeshBuildOperation(NavMeshData& target, const NavMeshBuildSettings& settings,
                                             const AABB& localBounds)
    : AsyncOperation(kMemAI), m_Target(&target), m_Settings(settings), m_LocalBounds(localBounds),
      m_Prepared(false)
{
}

NavMeshBuildOperation* NavMeshBuildOperation::Create(NavMeshData& data, const NavMeshBuildSettings& settings,
                                                     const NavMeshBuildSource* sources, size_t count,
                                                     const AABB& localBounds,
                                                     const NavMeshBuildDebugSettings& debug)
{
    (void)debug;
    NavMeshBuildOperation* operation =
        PLIMO_NEW_ASYNC_OPERATION(NavMeshBuildOperation, kMemAI)(data, settings, localBounds);
    PrepareSources(sources, count);
    BuildWalkableRects(data, sources, count);
    operation->m_Prepared = true;
    return operation;
}
