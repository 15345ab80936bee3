/*
 * Turns the loaded scene into a list of navigation build sources. CollectSources loads the markups
 * into lookup maps, gathers either colliders or mesh renderers, and then adds terrains. The passes
 * share those maps, which also cache answers as they go, and append to the same output. In
 * collider mode the gathered collider list is passed on to the terrain pass, so the collider pass
 * has to run first.
 */
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/Building/NavMeshBuilder.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Markup answers by Transform instance ID, grown as a cache while one collection runs.
template <typename Value>
class MarkupMap
{
public:
    // Marks must be entered before the first Lookup. A later one would not reach descendants whose
    // answers are already cached.
    void Set(int32_t id, Value value) { m_Entries[id] = value; }

    // The answer of the nearest marked transform from t up, or fallback; every transform passed on the
    // way is entered with it.
    Value Lookup(const Transform& t, Value fallback)
    {
        // The fallback is cached like a real mark, so a map must be asked with the same fallback
        // throughout. Here that is false for ignored and defaultArea for areas.
        Value answer = fallback;
        const Transform* hit = nullptr;
        for (const Transform* at = &t; at != nullptr; at = at->GetParent())
        {
            const auto found = m_Entries.find(at->GetInstanceID());
            if (found != m_Entries.end())
            {
                answer = found->second;
                hit = at;
                break;
            }
        }
        // Enters the answer from t up to, but not including, the transform that had it. If C lies
        // under B under A and A is marked 3, a lookup of C stores 3 for B and C, and the next one
        // stops at its first step. With no hit the walk goes on past the topmost parent, so the
        // whole chain gets the fallback.
        for (const Transform* at = &t; at != hit; at = at->GetParent())
            m_Entries[at->GetInstanceID()] = answer;
        return answer;
    }

private:
    std::map<int32_t, Value> m_Entries;
};

struct SourceMarkups
{
    MarkupMap<bool> ignored;
    MarkupMap<int32_t> areas;
    int32_t defaultArea;

    SourceMarkups(const NavMeshBuildMarkup* markups, size_t count, int32_t fallbackArea)
        : defaultArea(fallbackArea)
    {
        // Both flags of a markup are handled independently. If two markups name the same root, the
        // later area wins. A markup can switch a hierarchy off but not back on, as false is never
        // entered.
        for (size_t i = 0; i < count; ++i)
        {
            if (markups[i].ignoreFromBuild != 0)
                ignored.Set(markups[i].rootInstanceID, true);
            if (markups[i].overrideArea != 0)
                areas.Set(markups[i].rootInstanceID, markups[i].area);
        }
    }
};

// Adapter that lets the physics overlap query append its hits to a caller's array. It holds a
// reference, so the array must outlive it.
class ColliderCollector : public IPhysics::IUserCollect
{
public:
    explicit ColliderCollector(dynamic_array<Object*>& colliders) : m_Colliders(colliders) {}
    void Collect(Object* collider) override { m_Colliders.push_back(collider); }

private:
    dynamic_array<Object*>& m_Colliders;
};

const Transform* OwnerTransform(const Component& component)
{
    // Null when the component has no game object, a case the collectors skip.
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransformComponent())
                                 : nullptr;
}

bool InLayerMask(const GameObject& gameObject, int32_t mask)
{
    // The mask is made unsigned so that -1 selects all 32 layers, and the & 31 keeps the shift in
    // range, as shifting by 32 or more is undefined. Layer 8 tests bit 0x100.
    return (uint32_t(mask) & (1u << (gameObject.GetLayer() & 31))) != 0;
}

void CollectColliderSources(IPhysics& physics, int32_t layerMask, const AABB& bounds, Transform* root,
                            bool useBounds, SourceMarkups& markups, dynamic_array<Object*>& colliders,
                            dynamic_array<NavMeshBuildSource>& out)
{
    if (root != nullptr)
    {
        // With a root the hierarchy alone decides what is gathered: the bounds are not consulted,
        // and the layer mask is applied in the loop below.
        if (GameObject* gameObject = root->GetGameObjectPtr())
            physics.CollectCollidersInHierarchy(*gameObject, false, false, colliders);
    }
    else
    {
        const Vector3f center = useBounds ? bounds.m_Center : Vector3f(0, 0, 0);
        // Without bounds, a box reaching 1e10 from the origin on every axis stands in for the
        // whole scene.
        const Vector3f extents = useBounds ? bounds.m_Extent : Vector3f(1e10f, 1e10f, 1e10f);
        ColliderCollector collector(colliders);
        physics.OverlapBoxCollect(center, Quaternionf::Identity(), extents, uint32_t(layerMask), 0,
                                  collector);
    }

    for (Object* object : colliders)
    {
        ColliderShapeInfo info;
        // Skipped entries remain in colliders, where the terrain pass still looks them up.
        if (object == nullptr || !physics.GetColliderShapeInfo(object, info))
            continue;
        const Component& collider = *static_cast<Component*>(object);
        const GameObject* gameObject = collider.GetGameObjectPtr();
        const Transform* transform = OwnerTransform(collider);
        if (gameObject == nullptr || transform == nullptr || !InLayerMask(*gameObject, layerMask) ||
            markups.ignored.Lookup(*transform, false))
            continue;
        // Zeroed first, so fields that a shape does not set, such as the size of a mesh, go out as
        // 0.
        NavMeshBuildSource source{};
        source.area = markups.areas.Lookup(*transform, markups.defaultArea);
        source.componentID = collider.GetInstanceID();
        switch (info.kind)
        {
        case 0:
            // The mesh carries no scale of its own: the transform takes the collider's world scale.
            source.shape = kBuildSourceMesh;
            source.transform.SetTRS(info.position, info.rotation, info.size);
            source.sourceObjectID = info.mesh != nullptr ? info.mesh->GetInstanceID() : 0;
            break;
        case 1:
        case 2:
        case 3:
            source.shape = info.kind == 1   ? kBuildSourceBox
                           : info.kind == 2 ? kBuildSourceSphere
                                            : kBuildSourceCapsule;
            // Primitives keep their size apart from the matrix, which holds position and rotation
            // alone, unlike the mesh case above.
            source.transform.SetTR(info.position, info.rotation);
            source.size = info.size;
            break;
        default:
            // Continues the for loop, not the switch, so a collider of another kind never reaches
            // the push_back.
            continue;
        }
        out.push_back(source);
    }
}
bool Overlaps(const AABB& a, const AABB& b)
{
    // Boxes overlap when their centres are closer than the sum of their extents on all three axes.
    // With centres 0 and 3 and extents 1 and 2, 3 < 3 fails, so boxes that merely touch are apart.
    // The negated comparison also turns NaN into no overlap.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs((&a.m_Center.x)[axis] - (&b.m_Center.x)[axis]) <
              (&a.m_Extent.x)[axis] + (&b.m_Extent.x)[axis]))
            return false;
    return true;
}

void CollectRendererSources(int32_t layerMask, const AABB& bounds, Transform* root, bool useBounds,
                            SourceMarkups& markups, dynamic_array<NavMeshBuildSource>& out)
{
    const NavMeshGeometryHooks& hooks = GetNavMeshGeometryHooks();
    // Without the hook there are simply no renderer sources. Collection still succeeds and moves
    // on to the terrains.
    if (hooks.collectMeshRenderers == nullptr)
        return;
    dynamic_array<NavMeshRendererCandidate> candidates(kMemTempAlloc);
    hooks.collectMeshRenderers(root, candidates);
    for (const NavMeshRendererCandidate& candidate : candidates)
    {
        if (candidate.renderer == nullptr || !candidate.enabled || candidate.meshID == 0)
            continue;
        const GameObject* gameObject = candidate.renderer->GetGameObjectPtr();
        const Transform* transform = OwnerTransform(*candidate.renderer);
        if (gameObject == nullptr || transform == nullptr || !InLayerMask(*gameObject, layerMask) ||
            markups.ignored.Lookup(*transform, false))
            continue;
        // The bounds test applies with or without a root here, unlike in the collider pass.
        if (useBounds && !Overlaps(candidate.worldBounds, bounds))
            continue;
        NavMeshBuildSource source{};
        transform->GetLocalToWorldMatrix(source.transform);
        source.shape = kBuildSourceMesh;
        source.area = markups.areas.Lookup(*transform, markups.defaultArea);
        source.sourceObjectID = candidate.meshID;
        source.componentID = candidate.renderer->GetInstanceID();
        out.push_back(source);
    }
}
bool IsAtOrBelow(const Transform& t, const Transform& root)
{
    // Starts at t itself, so the root counts as part of its own hierarchy.
    for (const Transform* at = &t; at != nullptr; at = at->GetParent())
        if (at == &root)
            return true;
    return false;
}

// With colliders (collider mode) a terrain counts only when its terrain collider was gathered.
void CollectTerrainSources(int32_t layerMask, const AABB& bounds, const Transform* root, bool useBounds,
                           const dynamic_array<Object*>* colliders, SourceMarkups& markups,
                           dynamic_array<NavMeshBuildSource>& out)
{
    const NavMeshGeometryHooks& hooks = GetNavMeshGeometryHooks();
    if (hooks.collectTerrains == nullptr)
        return;
    dynamic_array<NavMeshTerrainCandidate> terrains(kMemTempAlloc);
    hooks.collectTerrains(terrains);
    for (const NavMeshTerrainCandidate& terrain : terrains)
    {
        if (terrain.terrain == nullptr || terrain.terrainDataID == 0)
            continue;
        // A null list means renderer mode, where no collider is required. In collider mode a
        // terrain without a collider, or with one that was not gathered, is left out.
        if (colliders != nullptr &&
            (terrain.collider == nullptr ||
             std::find(colliders->begin(), colliders->end(), terrain.collider) == colliders->end()))
            continue;
        const GameObject* gameObject = terrain.terrain->GetGameObjectPtr();
        const Transform* transform = OwnerTransform(*terrain.terrain);
        if (gameObject == nullptr || transform == nullptr || !InLayerMask(*gameObject, layerMask))
            continue;
        // The terrain hook takes no root, unlike the renderer hook, so the hierarchy is checked
        // here.
        if ((root != nullptr && !IsAtOrBelow(*transform, *root)) || markups.ignored.Lookup(*transform, false))
            continue;
        if (useBounds && !Overlaps(terrain.worldBounds, bounds))
            continue;
        NavMeshBuildSource source{};
        // Terrain sources carry a translation only: rotation and scale of the transform do not
        // enter the matrix.
        source.transform.SetTranslate(terrain.position);
        source.shape = kBuildSourceTerrain;
        source.area = markups.areas.Lookup(*transform, markups.defaultArea);
        source.sourceObjectID = terrain.terrainDataID;
        source.componentID = terrain.terrain->GetInstanceID();
        out.push_back(source);
    }
}
} // namespace

bool NavMeshBuilder::CollectSources(int32_t includedLayerMask, const AABB& includedWorldBounds,
                                    Transform* root, bool useBounds, NavMeshCollectGeometry geometry,
                                    int32_t defaultArea, const NavMeshBuildMarkup* markups,
                                    size_t markupCount, dynamic_array<NavMeshBuildSource>& out)
{
    // Cleared before anything can fail, so a false result leaves the output empty and not filled
    // with sources from an earlier call.
    out.clear();
    SourceMarkups lookups(markups, markupCount, defaultArea);
    // Declared outside the collider branch because the terrain pass needs the list after that
    // branch has ended.
    dynamic_array<Object*> colliders(kMemTempAlloc);
    const bool colliderMode = geometry == kCollectPhysicsColliders;
    if (colliderMode)
    {
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr)
            return false;
        CollectColliderSources(*physics, includedLayerMask, includedWorldBounds, root, useBounds, lookups,
                               colliders, out);
    }
    else
        CollectRendererSources(includedLayerMask, includedWorldBounds, root, useBounds, lookups, out);
    CollectTerrainSources(includedLayerMask, includedWorldBounds, root, useBounds,
                          colliderMode ? &colliders : nullptr, lookups, out);
    return true;
}
