/*
 * Ties a group's stored levels to its record in the global registry and to the renderers that
 * belong to it. Register flattens the levels into a description, adds it to the registry and links
 * each live renderer back to the group; Unregister undoes the links and the record. A nonzero
 * lodGroupIndex is the sign of being registered. The registry keeps the address of m_Description,
 * whose pointers lead into m_Levels and m_LevelRenderers, so these must stay in place while the
 * group is registered.
 */
#include "Runtime/Cameras/LOD/LODGroup.h"

#include "Runtime/Cameras/LOD/LODGroupRenderers.h"
#include "Runtime/Cameras/LOD/LODGroupTransfer.h"
#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(LODGroup, 205);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

LODGroup::LODGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_LODs(label), m_Levels(label), m_LevelRenderers(label), m_CachedRenderers(label)
{
}

LODGroup::~LODGroup()
{
    // Harmless after Deactivate or OnWillDestroy has already done it: the cached list is then
    // empty and the index 0.
    Unregister();
}

void LODGroup::SetLODs(const LODLevel* levels, size_t count)
{
    m_LODs.assign(levels, levels + count);
}

void LODGroup::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // What was read may differ from what was registered: the record is made again from it.
    Unregister();
    Register();
}

void LODGroup::Deactivate(int mode)
{
    Unregister();
    Super::Deactivate(mode);
}

void LODGroup::OnWillDestroy()
{
    Unregister();
    Super::OnWillDestroy();
}

void LODGroup::BuildDescription()
{
    m_LevelRenderers.clear();
    for (const LODLevel& lod : m_LODs)
        for (const int32_t renderer : lod.m_Renderers)
            m_LevelRenderers.push_back(renderer);
    // The levels point into the filled array, so it does not move under them.
    m_Levels.clear();
    // Start of the current level's run: levels with 2, 0 and 3 renderers begin at 0, 2 and 2.
    size_t first = 0;
    for (const LODLevel& lod : m_LODs)
    {
        LODGroupLevel level;
        level.screenRelativeHeight = lod.m_ScreenRelativeHeight;
        level.fadeTransitionWidth = lod.m_FadeTransitionWidth;
        level.rendererCount = int32_t(lod.m_Renderers.size());
        level.renderers = m_LevelRenderers.data() + first;
        first += lod.m_Renderers.size();
        m_Levels.push_back(level);
    }
    LODGroupDescription& d = m_Description;
    d.instanceID = GetInstanceID();
    // The stored mode is a plain integer, so it is clamped before the cast: 7 becomes 2 and -1
    // becomes 0.
    d.fadeMode = LODGroupDescription::FadeMode(std::clamp(m_FadeMode, 0, 2));
    d.animateCrossFading = m_AnimateCrossFading;
    d.levels = m_Levels.data();
    d.levelCount = uint32_t(m_Levels.size());
    d.transform = IsAttached() ? GetGameObject().QueryComponent<Transform>() : nullptr;
    d.localReferencePoint = m_LocalReferencePoint;
    d.size = m_Size;
}

const LODGroupDescription& LODGroup::GetDescriptionWithLevels()
{
    // A registered group's description is returned as it stands; otherwise it is rebuilt on every
    // call, so changed settings show at once.
    if (m_Description.lodGroupIndex == 0)
        BuildDescription();
    return m_Description;
}

void LODGroup::Register()
{
    if (m_Description.lodGroupIndex != 0 || !IsAttached() || !GetGameObject().IsActiveInHierarchy())
        return;
    BuildDescription();
    const Vector3f worldPoint = m_Description.transform != nullptr
                                    ? m_Description.transform->TransformPoint(m_LocalReferencePoint)
                                    : m_LocalReferencePoint;
    // The description must be complete before this call, which reads its levels to work out the
    // switching distances.
    m_Description.lodGroupIndex = GetLODGroupRegistry().AddLODGroup(
        m_Description, worldPoint, true, GetLODGroupWorldScale(m_Description) * m_Size);
    // Refused: its renderers are culled as renderers of no group.
    if (m_Description.lodGroupIndex == 0)
        return;
    m_CachedRenderers.clear();
    for (const int32_t id : m_LevelRenderers)
    {
        // An ID with no live renderer behind it is skipped, as is a renderer already listed by an
        // earlier level.
        Renderer* renderer = ObjectCast<Renderer>(Object::IDToPointer(id));
        if (renderer == nullptr ||
            std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), renderer) != m_CachedRenderers.end())
            continue;
        // A renderer is in one group: the last one to list it.
        if (LODGroup* other = renderer->GetLODGroup(); other != nullptr && other != this)
            RemoveRendererFromLODGroup(*other, *renderer);
        m_CachedRenderers.push_back(renderer);
        renderer->SetLODGroup(this);
    }
}

void LODGroup::Unregister()
{
    // A renderer since claimed by another group was taken out of this list by
    // RemoveRendererFromLODGroup, so its new link is not cleared here.
    for (Renderer* renderer : m_CachedRenderers)
        renderer->SetLODGroup(nullptr);
    m_CachedRenderers.clear();
    if (m_Description.lodGroupIndex != 0)
        GetLODGroupRegistry().DetachLODGroup(m_Description.lodGroupIndex);
    // Zero lets Register run again and makes GetDescriptionWithLevels rebuild.
    m_Description.lodGroupIndex = 0;
}

void RemoveRendererFromLODGroup(LODGroup& group, Renderer& renderer)
{
    dynamic_array<Renderer*>& cached = group.m_CachedRenderers;
    auto found = std::find(cached.begin(), cached.end(), &renderer);
    if (found != cached.end())
    {
        *found = cached.back();
        cached.pop_back();
    }
    // The link is cleared only if it still names this group, so one to another group survives.
    if (renderer.GetLODGroup() == &group)
        renderer.SetLODGroup(nullptr);
}
