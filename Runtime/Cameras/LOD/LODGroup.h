#pragma once

#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class Renderer;

// One level of a group: drawn while the group covers at least its share of the screen's height.
struct LODLevel
{
    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_ScreenRelativeHeight = 1.0f;
    float m_FadeTransitionWidth = 0.0f;
    // Instance IDs of the level's renderers (stored as PPtr<Renderer>).
    dynamic_array<int32_t> m_Renderers;
};

// The least level-of-detail group: its stored levels, its record in the global registry while its game
// object is active, and the renderers of its levels, which culling draws only at their level.
//
// Stored form (version 1), after the component's own fields:
//   m_LocalReferencePoint  Vector3f   the group's centre in its transform's space
//   m_Size                 float      its size there
//   m_FadeMode             int        0 none, 1 cross-fade, 2 tree-style fade inside the levels
//   m_AnimateCrossFading   bool       then aligned
//   m_LODs                 LOD[]      each {m_ScreenRelativeHeight float, m_FadeTransitionWidth float,
//                                     m_Renderers PPtr<Renderer>[]}
class LODGroup : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(LODGroup, Component)
public:
    LODGroup(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LODGroup() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The group's fields after the component's, for the tools that write groups.
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    // After load or activation: added to the registry and linked with its levels' renderers.
    void PostLoad(PostLoadMode mode) override;
    void Deactivate(int mode) override;
    void OnWillDestroy() override;

    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    float GetSize() const { return m_Size; }
    int32_t GetFadeMode() const { return m_FadeMode; }
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    const dynamic_array<LODLevel>& GetLODs() const { return m_LODs; }
    // While not registered, the levels and settings may change; the next activation takes them.
    void SetLODs(const LODLevel* levels, size_t count);
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    void SetSize(float size) { m_Size = size; }

    // What the registry reads; its record index is 0 while the group is not registered.
    const LODGroupDescription& GetDescription() const { return m_Description; }
    // The same with its levels made from the stored ones when the group is not registered (a prefab's
    // group, which the tree code reads without placing it in the world).
    const LODGroupDescription& GetDescriptionWithLevels();
    uint32_t GetLODGroupIndex() const { return m_Description.lodGroupIndex; }
    // The live renderers of its levels, each once.
    const dynamic_array<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

private:
    friend void RemoveRendererFromLODGroup(LODGroup& group, Renderer& renderer);
    void Register();
    void Unregister();
    void BuildDescription();

    Vector3f m_LocalReferencePoint = Vector3f(0, 0, 0);
    float m_Size = 1.0f;
    int32_t m_FadeMode = 0;
    bool m_AnimateCrossFading = false;
    dynamic_array<LODLevel> m_LODs;

    LODGroupDescription m_Description;
    dynamic_array<LODGroupLevel> m_Levels;
    // Every level's renderer IDs one after another; each level points at its run.
    dynamic_array<int32_t> m_LevelRenderers;
    dynamic_array<Renderer*> m_CachedRenderers;
};

// The renderer leaves the group's cached renderers (the last one takes its place) and forgets the group;
// its levels still name it.
void RemoveRendererFromLODGroup(LODGroup& group, Renderer& renderer);
