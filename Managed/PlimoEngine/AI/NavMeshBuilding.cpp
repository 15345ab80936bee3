/*
 * Wraps the engine's navigation mesh building for managed callers. NavMeshBuilder collects
 * geometry sources from a box or from below a root, then builds a new NavMeshData out of them or
 * starts an asynchronous update of an existing one. The public methods check their references and
 * end in internal calls named by full managed signature. Settings, bounds and poses cross over by
 * address as the engine's own types, so their layout here has to equal the native one. The
 * descriptions at the end register the types and members under their managed names.
 */
#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"

#include <cstddef>

using brenic::Ref;
using PlimoEngine::AsNative;
using PlimoEngine::AsyncOperation;
using PlimoEngine::Bounds;
using PlimoEngine::Quaternion;
using PlimoEngine::Vector3;
using PlimoEngine::AI::NavMeshBuilder;
using PlimoEngine::AI::NavMeshData;
namespace AI = PlimoEngine::AI;

// The engine reads and writes these as blocks of its own records.
static_assert(sizeof(AI::NavMeshBuildSource) == 92 && offsetof(AI::NavMeshBuildSource, m_Shape) == 76);
// Thirteen four-byte settings fields make 52. A link has two positions of 12 bytes and five
// four-byte fields, which makes 44. A field added on one side only stops the build here instead of
// shifting what the engine reads.
static_assert(sizeof(AI::NavMeshBuildSettings) == 52 && sizeof(AI::NavMeshLinkData) == 44);
// Four fields of four bytes each; the markups travel as one array of these records, so the size is
// also the step from one to the next.
static_assert(sizeof(AI::NavMeshBuildMarkup) == 16);

namespace
{
// The least extent a collection box keeps on each axis.
const float kMinimumExtent = 0.001f;
} // namespace

// Callers go straight on to use the argument they tested, so they count on this leaving by
// exception and not returning.
void PlimoEngine::AI::RaiseArgumentNull(const char* parameter)
{
    // The parameter name is a field of the ArgumentException base, hence the cast to that type and
    // not to the created one.
    System::ArgumentException* error = static_cast<System::ArgumentException*>(
        brenic::CreateException(brenic::ClassOf<System::ArgumentNullException>(), "Value cannot be null."));
    // Filled in before the raise, so a handler can read which argument was null.
    error->_paramName = brenic::Strings::FromUtf8(parameter);
    brenic::Raise(error);
}

// AI::NavMeshBuildSource and AI::NavMeshBuildMarkup

Ref<PlimoEngine::Object> AI::NavMeshBuildSource::get_sourceObject() const
{
    // The record holds only an instance ID, so the object is looked up in the engine on each call
    // and no reference is kept in the source.
    return Ref<PlimoEngine::Object>::FromObject(
        PLIMO_ICALL("PlimoEngine.AI.NavMeshBuildSource::InternalGetObject(System.Int32)",
                    System::Object * (*)(int32_t))(m_InstanceID));
}

// Works like get_sourceObject, but through m_ComponentID and a lookup of its own.
Ref<PlimoEngine::Component> AI::NavMeshBuildSource::get_component() const
{
    return Ref<PlimoEngine::Component>::FromObject(
        PLIMO_ICALL("PlimoEngine.AI.NavMeshBuildSource::InternalGetComponent(System.Int32)",
                    System::Object * (*)(int32_t))(m_ComponentID));
}

void AI::NavMeshBuildMarkup::set_root(Ref<PlimoEngine::Transform> value)
{
    // The engine's object comparison decides what counts as null, and whatever it rejects is
    // stored as ID 0. Only the number is kept, so a markup does not hold on to its root.
    m_InstanceID = PlimoEngine::Object::op_Inequality(value, nullptr) ? value->GetInstanceID() : 0;
}

// NavMeshData

Ref<NavMeshData> NavMeshData::New(int32_t agentTypeID)
{
    // The constructor for an agent type is called by hand after the allocation, since it is the
    // step that leads to Internal_Create.
    Ref<NavMeshData> data = brenic::New<NavMeshData>();
    data->CtorAgentType(agentTypeID);
    return data;
}

void NavMeshData::CtorAgentType(int32_t agentTypeID)
{
    Internal_Create(Ref<NavMeshData>(this), agentTypeID);
}

// Static on the managed side, so the new object is passed as an ordinary first argument.
void NavMeshData::Internal_Create(Ref<NavMeshData> mono, int32_t agentTypeID)
{
    // The signature text and the function pointer type are matched by hand. The compiler does not
    // compare them, so a change to one needs the same change in the other.
    PLIMO_ICALL("PlimoEngine.AI.NavMeshData::Internal_Create(PlimoEngine.AI.NavMeshData,System.Int32)",
                void (*)(System::Object*, int32_t))
    (mono.Get(), agentTypeID);
}

void NavMeshData::set_position(Vector3 value)
{
    // The engine takes the vector by reference, as the & in the signature says. What it gets is
    // the address of this method's own parameter, which is good only until the call returns.
    PLIMO_ICALL("PlimoEngine.AI.NavMeshData::INTERNAL_set_position(PlimoEngine.Vector3&)",
                void (*)(System::Object*, Vector3f*))
    (this, AsNative<Vector3f>(value));
}

void NavMeshData::set_rotation(Quaternion value)
{
    // Passed by address in the same way as the position, as the engine's quaternion type.
    PLIMO_ICALL("PlimoEngine.AI.NavMeshData::INTERNAL_set_rotation(PlimoEngine.Quaternion&)",
                void (*)(System::Object*, Quaternionf*))
    (this, AsNative<Quaternionf>(value));
}

// NavMeshBuilder

void NavMeshBuilder::CollectSources(Bounds includedWorldBounds, int32_t includedLayerMask,
                                    AI::NavMeshCollectGeometry geometry, int32_t defaultArea,
                                    Ref<MarkupList> markups, Ref<SourceList> results)
{
    // An empty markup list is fine and becomes an array of length 0; only a missing one is
    // refused. Both lists are checked before the search, so a null argument leaves results as it
    // was.
    if (!markups)
        PlimoEngine::AI::RaiseArgumentNull("markups");
    if (!results)
        PlimoEngine::AI::RaiseArgumentNull("results");
    // A flat or empty box still selects what touches it.
    includedWorldBounds.m_Extents = Vector3::Max(
        includedWorldBounds.m_Extents, Vector3::New(kMinimumExtent, kMinimumExtent, kMinimumExtent));
    // No root goes along and useBounds is true, so the box does the selecting. A box with extents
    // (5, 0, 5) arrives here as (5, 0.001, 5), and one that is already large enough is unchanged.
    CollectInto(includedLayerMask, includedWorldBounds, nullptr, true, geometry, defaultArea, markups,
                results);
}

// Collects from a root instead of a box. The root is not checked, so a null one is passed on to
// the engine.
void NavMeshBuilder::CollectSources(Ref<PlimoEngine::Transform> root, int32_t includedLayerMask,
                                    AI::NavMeshCollectGeometry geometry, int32_t defaultArea,
                                    Ref<MarkupList> markups, Ref<SourceList> results)
{
    if (!markups)
        PlimoEngine::AI::RaiseArgumentNull("markups");
    if (!results)
        PlimoEngine::AI::RaiseArgumentNull("results");
    // The empty box only fills the parameter's place; useBounds is false, which tells the engine
    // to go by the root.
    CollectInto(includedLayerMask, Bounds{}, root, false, geometry, defaultArea, markups, results);
}

// Shared by both CollectSources overloads, which have checked the two lists by now. It turns the
// markup list into the array the engine takes, and the returned array back into the caller's list.
// The layer mask and the area are both int32_t, so swapped arguments would still compile.
void NavMeshBuilder::CollectInto(int32_t includedLayerMask, Bounds includedWorldBounds,
                                 Ref<PlimoEngine::Transform> root, bool useBounds,
                                 AI::NavMeshCollectGeometry geometry, int32_t defaultArea,
                                 Ref<MarkupList> markups, Ref<SourceList> results)
{
    // Read once, so the array and the loop that fills it agree on the length.
    const int32_t markupCount = markups->get_Count();
    Ref<MarkupArray> markupArray = brenic::NewArrayOf<AI::NavMeshBuildMarkup>(markupCount);
    for (int32_t i = 0; i < markupCount; ++i)
        markupArray->Data()[i] = markups->get_Item(i);
    Ref<SourceArray> found = CollectSourcesInternal(includedLayerMask, includedWorldBounds, root, useBounds,
                                                    geometry, defaultArea, markupArray);
    // The caller's list is replaced, not added to: three old entries and two finds leave two.
    // Clearing comes after the search, so an exception on the way leaves the old entries standing.
    results->Clear();
    for (int32_t i = 0; i < found->GetLength(); ++i)
        results->Add(found->Data()[i]);
}

// The one step of collecting that enters the engine. It hands back a new array and knows nothing
// of the caller's list.
Ref<NavMeshBuilder::SourceArray> NavMeshBuilder::CollectSourcesInternal(
    int32_t includedLayerMask, Bounds includedWorldBounds, Ref<PlimoEngine::Transform> root, bool useBounds,
    AI::NavMeshCollectGeometry geometry, int32_t defaultArea, Ref<MarkupArray> markups)
{
    // The enum crosses as a plain int32_t and the object references as raw pointers, to fit the
    // native function type. The box goes by address, and is passed even when useBounds is false.
    return Ref<SourceArray>::FromObject(PLIMO_ICALL(
        "PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_CollectSourcesInternal(System.Int32,"
        "PlimoEngine.Bounds&,PlimoEngine.Transform,System.Boolean,PlimoEngine.AI."
        "NavMeshCollectGeometry,System.Int32,PlimoEngine.AI.NavMeshBuildMarkup[])",
        System::Array * (*)(int32_t, AABB*, System::Object*, bool, int32_t, int32_t, System::Array*))(
        includedLayerMask, AsNative<AABB>(includedWorldBounds), root.Get(), useBounds, int32_t(geometry),
        defaultArea, markups.Get()));
}

// Runs the whole build before it returns, unlike UpdateNavMeshDataAsync. The bool from the update
// is not passed on, so the caller gets the data object whatever the update reported.
Ref<NavMeshData> NavMeshBuilder::BuildNavMeshData(AI::NavMeshBuildSettings buildSettings,
                                                  Ref<SourceList> sources, Bounds localBounds,
                                                  Vector3 position, Quaternion rotation)
{
    if (!sources)
        PlimoEngine::AI::RaiseArgumentNull("sources");
    // The agent type comes from the settings, so the data and the build that fills it are for the
    // same agent.
    Ref<NavMeshData> data = NavMeshData::New(buildSettings.m_AgentTypeID);
    // Position and rotation are set first, so the update works on data that already has its final
    // pose.
    data->set_position(position);
    data->set_rotation(rotation);
    // The list is passed as a plain object because the internal call is declared with
    // System.Object there. The debug settings are default ones, as this method offers no way to
    // choose them.
    UpdateNavMeshDataListInternal(data, buildSettings, Ref<System::Object>(sources), localBounds,
                                  AI::NavMeshBuildDebugSettings{});
    return data;
}

// Updates data the caller already has and returns the operation to follow it by. The pose is not
// touched here, so it stays as set earlier.
Ref<AsyncOperation> NavMeshBuilder::UpdateNavMeshDataAsync(Ref<NavMeshData> data,
                                                           AI::NavMeshBuildSettings buildSettings,
                                                           Ref<SourceList> sources, Bounds localBounds)
{
    // Data is an engine object and is compared through the engine's operator, while the source
    // list is an ordinary managed object for which the plain reference test is enough.
    if (PlimoEngine::Object::op_Equality(data, nullptr))
        PlimoEngine::AI::RaiseArgumentNull("data");
    if (!sources)
        PlimoEngine::AI::RaiseArgumentNull("sources");
    return UpdateNavMeshDataAsyncListInternal(data, buildSettings, Ref<System::Object>(sources), localBounds,
                                              AI::NavMeshBuildDebugSettings{});
}

// The blocking twin of UpdateNavMeshDataAsyncListInternal: same arguments, but a bool instead of
// an operation.
bool NavMeshBuilder::UpdateNavMeshDataListInternal(Ref<NavMeshData> data, AI::NavMeshBuildSettings settings,
                                                   Ref<System::Object> sources, Bounds localBounds,
                                                   AI::NavMeshBuildDebugSettings debug)
{
    // The leading :: picks the engine's own records over the managed types of the same names in
    // the AI namespace; AsNative passes one as the other, which the size checks at the top are
    // there to support.
    return PLIMO_ICALL(
        "PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_UpdateNavMeshDataListInternal(PlimoEngine.AI."
        "NavMeshData,PlimoEngine.AI.NavMeshBuildSettings&,System.Object,PlimoEngine.Bounds&,"
        "PlimoEngine.AI.NavMeshBuildDebugSettings&)",
        bool (*)(System::Object*, ::NavMeshBuildSettings*, System::Object*, AABB*,
                 ::NavMeshBuildDebugSettings*))(data.Get(), AsNative<::NavMeshBuildSettings>(settings),
                                                sources.Get(), AsNative<AABB>(localBounds),
                                                AsNative<::NavMeshBuildDebugSettings>(debug));
}

Ref<AsyncOperation> NavMeshBuilder::UpdateNavMeshDataAsyncListInternal(Ref<NavMeshData> data,
                                                                       AI::NavMeshBuildSettings settings,
                                                                       Ref<System::Object> sources,
                                                                       Bounds localBounds,
                                                                       AI::NavMeshBuildDebugSettings debug)
{
    // Settings, bounds and debug settings are parameters of this method and end with it. The
    // engine must therefore have taken what it needs from their addresses by the time this call
    // returns, even though the update itself may go on.
    return Ref<AsyncOperation>::FromObject(PLIMO_ICALL(
        "PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_UpdateNavMeshDataAsyncListInternal(PlimoEngine."
        "AI.NavMeshData,PlimoEngine.AI.NavMeshBuildSettings&,System.Object,PlimoEngine.Bounds&,"
        "PlimoEngine.AI.NavMeshBuildDebugSettings&)",
        System::Object * (*)(System::Object*, ::NavMeshBuildSettings*, System::Object*, AABB*,
                             ::NavMeshBuildDebugSettings*))(
        data.Get(), AsNative<::NavMeshBuildSettings>(settings), sources.Get(), AsNative<AABB>(localBounds),
        AsNative<::NavMeshBuildDebugSettings>(debug)));
}

// Only the type is registered, with no entries for its values; the internal call receives the
// value as an integer.
PLIMO_DESCRIBE_ENUM(AI::NavMeshCollectGeometry, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshCollectGeometry")
{
}
// All thirteen fields are registered, but accessors only for the agent type and the manual cell
// and tile sizes.
PLIMO_DESCRIBE_VALUE_TYPE(AI::NavMeshBuildSettings, kPlimoEngineImage, "PlimoEngine.AI",
                          "NavMeshBuildSettings")
{
    d.Field("m_AgentTypeID", &AI::NavMeshBuildSettings::m_AgentTypeID);
    d.Field("m_AgentRadius", &AI::NavMeshBuildSettings::m_AgentRadius);
    d.Field("m_AgentHeight", &AI::NavMeshBuildSettings::m_AgentHeight);
    d.Field("m_AgentSlope", &AI::NavMeshBuildSettings::m_AgentSlope);
    d.Field("m_AgentClimb", &AI::NavMeshBuildSettings::m_AgentClimb);
    d.Field("m_LedgeDropHeight", &AI::NavMeshBuildSettings::m_LedgeDropHeight);
    d.Field("m_MaxJumpAcrossDistance", &AI::NavMeshBuildSettings::m_MaxJumpAcrossDistance);
    d.Field("m_MinRegionArea", &AI::NavMeshBuildSettings::m_MinRegionArea);
    d.Field("m_ManualCellSize", &AI::NavMeshBuildSettings::m_ManualCellSize);
    d.Field("m_CellSize", &AI::NavMeshBuildSettings::m_CellSize);
    d.Field("m_ManualTileSize", &AI::NavMeshBuildSettings::m_ManualTileSize);
    d.Field("m_TileSize", &AI::NavMeshBuildSettings::m_TileSize);
    d.Field("m_AccuratePlacement", &AI::NavMeshBuildSettings::m_AccuratePlacement);
    d.Method("get_agentTypeID", &AI::NavMeshBuildSettings::get_agentTypeID);
    d.Method("set_agentTypeID", &AI::NavMeshBuildSettings::set_agentTypeID);
    d.Method("set_manualCellSize", &AI::NavMeshBuildSettings::set_manualCellSize);
    d.Method("set_cellSize", &AI::NavMeshBuildSettings::set_cellSize);
    d.Method("set_manualTileSize", &AI::NavMeshBuildSettings::set_manualTileSize);
    d.Method("set_tileSize", &AI::NavMeshBuildSettings::set_tileSize);
}
// m_Transform and m_Size fill the 76 bytes before m_Shape, and the four-byte shape, area and two
// IDs bring the record to its 92.
PLIMO_DESCRIBE_VALUE_TYPE(AI::NavMeshBuildSource, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshBuildSource")
{
    d.Field("m_Transform", &AI::NavMeshBuildSource::m_Transform);
    d.Field("m_Size", &AI::NavMeshBuildSource::m_Size);
    d.Field("m_Shape", &AI::NavMeshBuildSource::m_Shape);
    d.Field("m_Area", &AI::NavMeshBuildSource::m_Area);
    d.Field("m_InstanceID", &AI::NavMeshBuildSource::m_InstanceID);
    d.Field("m_ComponentID", &AI::NavMeshBuildSource::m_ComponentID);
    d.Method("get_transform", &AI::NavMeshBuildSource::get_transform);
    d.Method("set_transform", &AI::NavMeshBuildSource::set_transform);
    d.Method("get_size", &AI::NavMeshBuildSource::get_size);
    d.Method("set_size", &AI::NavMeshBuildSource::set_size);
    d.Method("get_shape", &AI::NavMeshBuildSource::get_shape);
    d.Method("set_shape", &AI::NavMeshBuildSource::set_shape);
    d.Method("set_area", &AI::NavMeshBuildSource::set_area);
    d.Method("get_sourceObject", &AI::NavMeshBuildSource::get_sourceObject);
    d.Method("get_component", &AI::NavMeshBuildSource::get_component);
}
// The root has a setter but no field of its own: set_root writes m_InstanceID.
PLIMO_DESCRIBE_VALUE_TYPE(AI::NavMeshBuildMarkup, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshBuildMarkup")
{
    d.Field("m_OverrideArea", &AI::NavMeshBuildMarkup::m_OverrideArea);
    d.Field("m_Area", &AI::NavMeshBuildMarkup::m_Area);
    d.Field("m_IgnoreFromBuild", &AI::NavMeshBuildMarkup::m_IgnoreFromBuild);
    d.Field("m_InstanceID", &AI::NavMeshBuildMarkup::m_InstanceID);
    d.Method("set_overrideArea", &AI::NavMeshBuildMarkup::set_overrideArea);
    d.Method("set_area", &AI::NavMeshBuildMarkup::set_area);
    d.Method("set_ignoreFromBuild", &AI::NavMeshBuildMarkup::set_ignoreFromBuild);
    d.Method("set_root", &AI::NavMeshBuildMarkup::set_root);
}
PLIMO_DESCRIBE_VALUE_TYPE(AI::NavMeshBuildDebugSettings, kPlimoEngineImage, "PlimoEngine.AI",
                          "NavMeshBuildDebugSettings")
{
    d.Field("m_Flags", &AI::NavMeshBuildDebugSettings::m_Flags);
}
// Nothing in NavMeshBuilder takes this type; it is described here along with the building types,
// and its size is checked at the top with theirs.
PLIMO_DESCRIBE_VALUE_TYPE(AI::NavMeshLinkData, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshLinkData")
{
    d.Field("m_StartPosition", &AI::NavMeshLinkData::m_StartPosition);
    d.Field("m_EndPosition", &AI::NavMeshLinkData::m_EndPosition);
    d.Field("m_CostModifier", &AI::NavMeshLinkData::m_CostModifier);
    d.Field("m_Bidirectional", &AI::NavMeshLinkData::m_Bidirectional);
    d.Field("m_Width", &AI::NavMeshLinkData::m_Width);
    d.Field("m_Area", &AI::NavMeshLinkData::m_Area);
    d.Field("m_AgentTypeID", &AI::NavMeshLinkData::m_AgentTypeID);
    d.Method("get_startPosition", &AI::NavMeshLinkData::get_startPosition);
    d.Method("set_startPosition", &AI::NavMeshLinkData::set_startPosition);
    d.Method("set_endPosition", &AI::NavMeshLinkData::set_endPosition);
    d.Method("set_costModifier", &AI::NavMeshLinkData::set_costModifier);
    d.Method("set_bidirectional", &AI::NavMeshLinkData::set_bidirectional);
    d.Method("set_width", &AI::NavMeshLinkData::set_width);
    d.Method("set_area", &AI::NavMeshLinkData::set_area);
    d.Method("set_agentTypeID", &AI::NavMeshLinkData::set_agentTypeID);
}
// New and CtorAgentType are left out, so of the creation steps only Internal_Create can be found
// by name.
PLIMO_DESCRIBE(NavMeshData, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshData")
{
    d.Method("set_position", &NavMeshData::set_position);
    d.Method("set_rotation", &NavMeshData::set_rotation);
    d.Method("Internal_Create", &NavMeshData::Internal_Create);
}
PLIMO_DESCRIBE(NavMeshBuilder, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshBuilder")
{
    typedef NavMeshBuilder B;
    // Both overloads share one managed name, so each cast spells out the parameters to tell the
    // compiler which function is meant. A changed parameter list has to be changed here as well.
    d.Method("CollectSources",
             static_cast<void (*)(Bounds, int32_t, AI::NavMeshCollectGeometry, int32_t, Ref<B::MarkupList>,
                                  Ref<B::SourceList>)>(&B::CollectSources));
    d.Method("CollectSources",
             static_cast<void (*)(Ref<PlimoEngine::Transform>, int32_t, AI::NavMeshCollectGeometry, int32_t,
                                  Ref<B::MarkupList>, Ref<B::SourceList>)>(&B::CollectSources));
    // CollectInto, the C++ step between the overloads and this call, has no entry.
    d.Method("CollectSourcesInternal", &B::CollectSourcesInternal);
    d.Method("BuildNavMeshData", &B::BuildNavMeshData);
    d.Method("UpdateNavMeshDataAsync", &B::UpdateNavMeshDataAsync);
    d.Method("UpdateNavMeshDataListInternal", &B::UpdateNavMeshDataListInternal);
    d.Method("UpdateNavMeshDataAsyncListInternal", &B::UpdateNavMeshDataAsyncListInternal);
}
