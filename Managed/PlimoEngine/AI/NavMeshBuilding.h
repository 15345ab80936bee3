#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Bounds.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Building navigation data at run time: the records the engine reads and writes as raw memory (their
// layouts are the engine's), the data asset, and the builder that collects sources and builds from them.

namespace PlimoEngine
{
class AsyncOperation;
}

namespace PlimoEngine::AI
{
// ArgumentNullException naming the parameter, with the class library's default message.
[[noreturn]] void RaiseArgumentNull(const char* parameter);

enum class NavMeshCollectGeometry : int32_t
{
    RenderMeshes = 0,
    PhysicsColliders = 1,
};

// How one agent type's mesh is built.
struct NavMeshBuildSettings
{
    PLIMO_VALUE_TYPE(NavMeshBuildSettings)
public:
    int32_t get_agentTypeID() const { return m_AgentTypeID; }
    void set_agentTypeID(int32_t value) { m_AgentTypeID = value; }
    void set_manualCellSize(bool value) { m_ManualCellSize = value ? 1 : 0; }
    void set_cellSize(float value) { m_CellSize = value; }
    void set_manualTileSize(bool value) { m_ManualTileSize = value ? 1 : 0; }
    void set_tileSize(int32_t value) { m_TileSize = value; }

    int32_t m_AgentTypeID;
    float m_AgentRadius;
    float m_AgentHeight;
    float m_AgentSlope;
    float m_AgentClimb;
    float m_LedgeDropHeight;
    float m_MaxJumpAcrossDistance;
    float m_MinRegionArea;
    int32_t m_ManualCellSize;
    float m_CellSize;
    int32_t m_ManualTileSize;
    int32_t m_TileSize;
    int32_t m_AccuratePlacement;
};

// One input of a build.
struct NavMeshBuildSource
{
    PLIMO_VALUE_TYPE(NavMeshBuildSource)
public:
    Matrix4x4 get_transform() const { return m_Transform; }
    void set_transform(Matrix4x4 value) { m_Transform = value; }
    Vector3 get_size() const { return m_Size; }
    void set_size(Vector3 value) { m_Size = value; }
    int32_t get_shape() const { return m_Shape; }
    void set_shape(int32_t value) { m_Shape = value; }
    void set_area(int32_t value) { m_Area = value; }
    // Null when no live object of the kind has the ID.
    brenic::Ref<Object> get_sourceObject() const;
    brenic::Ref<Component> get_component() const;

    Matrix4x4 m_Transform;
    Vector3 m_Size;
    int32_t m_Shape;
    int32_t m_Area;
    int32_t m_InstanceID;
    int32_t m_ComponentID;
};

// A script's override for a sub-hierarchy of a build.
struct NavMeshBuildMarkup
{
    PLIMO_VALUE_TYPE(NavMeshBuildMarkup)
public:
    void set_overrideArea(bool value) { m_OverrideArea = value ? 1 : 0; }
    void set_area(int32_t value) { m_Area = value; }
    void set_ignoreFromBuild(bool value) { m_IgnoreFromBuild = value ? 1 : 0; }
    // 0 for a null or destroyed root.
    void set_root(brenic::Ref<Transform> value);

    int32_t m_OverrideArea;
    int32_t m_Area;
    int32_t m_IgnoreFromBuild;
    int32_t m_InstanceID;
};

// What a build should draw for debugging; always passed zero-filled.
struct NavMeshBuildDebugSettings
{
    PLIMO_VALUE_TYPE(NavMeshBuildDebugSettings)
public:
    uint8_t m_Flags;
};

// A free-standing link between meshes.
struct NavMeshLinkData
{
    PLIMO_VALUE_TYPE(NavMeshLinkData)
public:
    Vector3 get_startPosition() const { return m_StartPosition; }
    void set_startPosition(Vector3 value) { m_StartPosition = value; }
    void set_endPosition(Vector3 value) { m_EndPosition = value; }
    void set_costModifier(float value) { m_CostModifier = value; }
    void set_bidirectional(bool value) { m_Bidirectional = value ? 1 : 0; }
    void set_width(float value) { m_Width = value; }
    void set_area(int32_t value) { m_Area = value; }
    void set_agentTypeID(int32_t value) { m_AgentTypeID = value; }

    Vector3 m_StartPosition;
    Vector3 m_EndPosition;
    float m_CostModifier;
    int32_t m_Bidirectional;
    float m_Width;
    int32_t m_Area;
    int32_t m_AgentTypeID;
};

class NavMeshData : public Object
{
    PLIMO_CLASS(NavMeshData, Object)
public:
    // A new asset for the agent type, bound by the engine.
    static brenic::Ref<NavMeshData> New(int32_t agentTypeID);
    void set_position(Vector3 value);
    void set_rotation(Quaternion value);

private:
    void CtorAgentType(int32_t agentTypeID);
    static void Internal_Create(brenic::Ref<NavMeshData> mono, int32_t agentTypeID);

    friend struct brenic::Describe<NavMeshData>;
};

class NavMeshBuilder : public System::Object
{
    PLIMO_CLASS(NavMeshBuilder, System::Object)
public:
    typedef System::Collections::Generic::List<NavMeshBuildMarkup> MarkupList;
    typedef System::Collections::Generic::List<NavMeshBuildSource> SourceList;
    typedef brenic::Array<NavMeshBuildMarkup> MarkupArray;
    typedef brenic::Array<NavMeshBuildSource> SourceArray;

    // Sources inside the bounds, each extent widened to at least 0.001; results is replaced.
    static void CollectSources(Bounds includedWorldBounds, int32_t includedLayerMask,
                               NavMeshCollectGeometry geometry, int32_t defaultArea,
                               brenic::Ref<MarkupList> markups, brenic::Ref<SourceList> results);
    // Sources under the root; results is replaced.
    static void CollectSources(brenic::Ref<Transform> root, int32_t includedLayerMask,
                               NavMeshCollectGeometry geometry, int32_t defaultArea,
                               brenic::Ref<MarkupList> markups, brenic::Ref<SourceList> results);
    // A new asset built from the sources, also when the build made nothing.
    static brenic::Ref<NavMeshData> BuildNavMeshData(NavMeshBuildSettings buildSettings,
                                                     brenic::Ref<SourceList> sources, Bounds localBounds,
                                                     Vector3 position, Quaternion rotation);
    static brenic::Ref<AsyncOperation> UpdateNavMeshDataAsync(brenic::Ref<NavMeshData> data,
                                                              NavMeshBuildSettings buildSettings,
                                                              brenic::Ref<SourceList> sources,
                                                              Bounds localBounds);

private:
    static void CollectInto(int32_t includedLayerMask, Bounds includedWorldBounds,
                            brenic::Ref<Transform> root, bool useBounds, NavMeshCollectGeometry geometry,
                            int32_t defaultArea, brenic::Ref<MarkupList> markups,
                            brenic::Ref<SourceList> results);
    static brenic::Ref<SourceArray>
    CollectSourcesInternal(int32_t includedLayerMask, Bounds includedWorldBounds, brenic::Ref<Transform> root,
                           bool useBounds, NavMeshCollectGeometry geometry, int32_t defaultArea,
                           brenic::Ref<MarkupArray> markups);
    static bool UpdateNavMeshDataListInternal(brenic::Ref<NavMeshData> data, NavMeshBuildSettings settings,
                                              brenic::Ref<System::Object> sources, Bounds localBounds,
                                              NavMeshBuildDebugSettings debug);
    static brenic::Ref<AsyncOperation> UpdateNavMeshDataAsyncListInternal(brenic::Ref<NavMeshData> data,
                                                                          NavMeshBuildSettings settings,
                                                                          brenic::Ref<System::Object> sources,
                                                                          Bounds localBounds,
                                                                          NavMeshBuildDebugSettings debug);

    friend struct brenic::Describe<NavMeshBuilder>;
};
} // namespace PlimoEngine::AI

PLIMO_DECLARE_ENUM(PlimoEngine::AI::NavMeshCollectGeometry)
