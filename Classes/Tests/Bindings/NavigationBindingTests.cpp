/*
 * Calls the navigation script bindings by their signature strings and compares what they return,
 * log or raise with the native state behind them. The cases make their own agents, paths, data,
 * links and settings, reach the native side through wrappers or the path's record, and take down
 * what they made before they end. Path records, manager handles and destroyed instances are used
 * again after their removal, to pin down what a stale reference gives. The navigation manager and
 * the project settings slot are shared by the whole process, so what a case adds there is removed
 * by handle or put back.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Navigation/Building/NavMeshBuilder.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using PlimoEngine::AI::NavMeshBuildSource;
typedef System::Collections::Generic::List<NavMeshBuildSource> SourceList;

// Used for equality checks: infinity compares equal to itself, so EXPECT_EQ works on it, which it
// would not for NaN.
const float kInfinity = std::numeric_limits<float>::infinity();

// A managed NavMeshPath, its record made by its constructor.
ScriptingObjectPtr NewPath()
{
    // The native record behind the path is not tied to a test scope, so a caller has to pair this
    // with DestroyPath or with the destroy binding itself.
    return brenic::New<PlimoEngine::AI::NavMeshPath>().GetObject();
}

// What the path's finaliser does, done now: the case's leak check runs before any collection.
void DestroyPath(ScriptingObjectPtr path)
{
    // Goes through the binding and not through the record, because the binding also clears the
    // path's field. A finaliser that comes later then finds no record and has nothing to free a
    // second time.
    BINDING("PlimoEngine.AI.NavMeshPath::DestroyNavMeshPath()", void (*)(ScriptingObjectPtr))(path);
}

// Reads the native pointer straight from the managed object's field, so a test can dirty or
// inspect the record without going through the binding under test. The result is null once the
// path is destroyed, so it may be dereferenced only before that.
NavMeshPath* Record(ScriptingObjectPtr path)
{
    return static_cast<NavMeshPath*>(static_cast<PlimoEngine::AI::NavMeshPath*>(path)->m_Ptr);
}

NavMeshBuildSource MeshSource(int32_t meshInstanceID)
{
    // The braces value-initialise the fields that are not set below, so the builder never reads
    // indeterminate values from a source made here.
    NavMeshBuildSource source{};
    source.m_Shape = kBuildSourceMesh;
    source.m_InstanceID = meshInstanceID;
    return source;
}

} // namespace

// The agent is never placed on a navigation mesh, so each call has to take its off-mesh branch:
// setters log an error, getters give fixed values, and plain parameters such as speed and priority
// still work.
TEST(NavigationBindings, AgentsOffTheMeshReportAndAnswerTheirOffMeshValues)
{
    // Nothing in the language ties the signature string to the function pointer type, so a change
    // to one has to be made in the other by hand. The instance comes first, and a managed Vector3&
    // is a Vector3f* here.
    auto setDestination = BINDING("PlimoEngine.AI.NavMeshAgent::INTERNAL_CALL_SetDestination(PlimoEngine.AI."
                                  "NavMeshAgent,PlimoEngine.Vector3&)",
                                  bool (*)(ScriptingObjectPtr, Vector3f*));
    auto destination = BINDING("PlimoEngine.AI.NavMeshAgent::INTERNAL_get_destination(PlimoEngine.Vector3&)",
                               void (*)(ScriptingObjectPtr, Vector3f*));
    auto velocity = BINDING("PlimoEngine.AI.NavMeshAgent::INTERNAL_get_velocity(PlimoEngine.Vector3&)",
                            void (*)(ScriptingObjectPtr, Vector3f*));
    auto hasPath = BINDING("PlimoEngine.AI.NavMeshAgent::get_hasPath()", bool (*)(ScriptingObjectPtr));
    auto setStopped = BINDING("PlimoEngine.AI.NavMeshAgent::set_isStopped(System.Boolean)",
                              void (*)(ScriptingObjectPtr, bool));
    auto copyPath = BINDING("PlimoEngine.AI.NavMeshAgent::CopyPathTo(PlimoEngine.AI.NavMeshPath)",
                            void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto setSpeed =
        BINDING("PlimoEngine.AI.NavMeshAgent::set_speed(System.Single)", void (*)(ScriptingObjectPtr, float));
    auto getPriority =
        BINDING("PlimoEngine.AI.NavMeshAgent::get_avoidancePriority()", int32_t(*)(ScriptingObjectPtr));
    auto setPriority = BINDING("PlimoEngine.AI.NavMeshAgent::set_avoidancePriority(System.Int32)",
                               void (*)(ScriptingObjectPtr, int32_t));

    NavMeshAgent& agent = NewComponent<NavMeshAgent>("Walker");
    ScriptingObjectPtr self = Wrapper(&agent);
    {
        LogCapture capture;
        const Vector3f target(1, 2, 3);
        EXPECT_FALSE(setDestination(self, V(&target)));
        // One setter gives two different messages: true is reported as "Stop" and false as
        // "Resume". With SetDestination before them that makes three errors, in the order of the
        // calls.
        setStopped(self, true);
        setStopped(self, false);
        const std::vector<LogCapture::Entry> entries = capture.Entries();
        // This has to be an ASSERT: the loop below indexes entries 0 to 2 and would read past the
        // end if fewer had been logged.
        ASSERT_EQ(entries.size(), 3u);
        const char* const names[] = {"SetDestination", "Stop", "Resume"};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(entries[i].message,
                      std::string("\"") + names[i] +
                          "\" can only be called on an active agent that has been placed on a "
                          "NavMesh.");
            EXPECT_EQ(entries[i].mode, kLogModeError);
            EXPECT_EQ(entries[i].instanceID, agent.GetInstanceID());
        }
    }
    // Starts at zero, so the infinities checked below can only have been written by the getter.
    Vector3f out(0, 0, 0);
    destination(self, &out);
    EXPECT_EQ(out.x, kInfinity);
    EXPECT_EQ(out.z, kInfinity);
    // Filled with nines for the same reason: a getter that wrote nothing would leave 9 in y and
    // not the expected 0.
    out = Vector3f(9, 9, 9);
    velocity(self, &out);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_FALSE(hasPath(self));

    // The copied path is invalid and empty; a null path raises before anything is copied.
    ScriptingObjectPtr path = NewPath();
    // The record is dirtied first. A fresh path is already invalid and empty, so without the
    // complete status and the three polygons the copy could do nothing and still pass.
    Record(path)->status = kPathComplete;
    Record(path)->SetPolygonCount(3);
    copyPath(self, path);
    EXPECT_EQ(Record(path)->status, kPathInvalid);
    EXPECT_EQ(Record(path)->GetPolygonCount(), 0);
    const Raised nullPath = RaisedBy([&] { copyPath(self, nullptr); });
    EXPECT_EQ(nullPath.type, "System.NullReferenceException");
    // The message tells the two null cases apart: a null path argument gives "(null)", while a
    // destroyed instance gives an empty message, as the end of this case shows.
    EXPECT_EQ(nullPath.message, "(null)");
    DestroyPath(path);

    setSpeed(self, 7.5f);
    EXPECT_EQ(agent.GetSpeed(), 7.5f);
    // A new agent starts at priority 50. Reading it before the setter runs shows that the 12 below
    // comes from the setter and not from a default.
    EXPECT_EQ(getPriority(self), 50);
    setPriority(self, 12);
    EXPECT_EQ(getPriority(self), 12);

    // A destroyed agent raises with an empty message, before the path argument is looked at.
    DestroyImmediate(agent.GetGameObjectPtr());
    // The three calls run while the list is being built, which is after the agent is gone. The
    // copyPath call has both a dead agent and a null path: the empty message, in place of
    // "(null)", proves that the instance is checked first.
    for (const Raised& raised : {RaisedBy([&] { hasPath(self); }), RaisedBy([&] { copyPath(self, nullptr); }),
                                 RaisedBy([&] { setDestination(self, V(&out)); })})
    {
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
}

// Takes one path through its whole life: fresh, with corridors of several lengths, cleared,
// destroyed, and then used by the same bindings with no record behind it.
TEST(NavigationBindings, DestroyedPathsHaveNoRecordAndAreSafeToUse)
{
    auto destroy = BINDING("PlimoEngine.AI.NavMeshPath::DestroyNavMeshPath()", void (*)(ScriptingObjectPtr));
    auto corners = BINDING("PlimoEngine.AI.NavMeshPath::CalculateCornersInternal()",
                           ScriptingArrayPtr(*)(ScriptingObjectPtr));
    auto clear = BINDING("PlimoEngine.AI.NavMeshPath::ClearCornersInternal()", void (*)(ScriptingObjectPtr));
    auto status = BINDING("PlimoEngine.AI.NavMeshPath::get_status()", int32_t(*)(ScriptingObjectPtr));
    auto calculate =
        BINDING("PlimoEngine.AI.NavMesh::INTERNAL_CALL_CalculatePathInternal(PlimoEngine.Vector3&,"
                "PlimoEngine.Vector3&,System.Int32,PlimoEngine.AI.NavMeshPath)",
                bool (*)(Vector3f*, Vector3f*, int32_t, ScriptingObjectPtr));
    auto copyPath = BINDING("PlimoEngine.AI.NavMeshAgent::CopyPathTo(PlimoEngine.AI.NavMeshPath)",
                            void (*)(ScriptingObjectPtr, ScriptingObjectPtr));

    ScriptingObjectPtr path = NewPath();
    // Stops the case here if the constructor made no record, since the loop below dereferences it.
    ASSERT_NE(Record(path), nullptr);
    EXPECT_EQ(status(path), kPathInvalid);
    EXPECT_EQ(static_cast<PlimoEngine::AI::NavMeshPath*>(path)->m_corners.Get(), nullptr);

    // Empty corridors give an empty array, also one long enough to need a corner buffer off the stack.
    for (int polygons : {0, 3, 200})
    {
        // Only the count is set and no polygons are written, so the corridor has a length but
        // nothing that could yield a corner.
        Record(path)->SetPolygonCount(polygons);
        ScriptingArrayPtr result = corners(path);
        // Null and empty are different answers: a script may read the length of the result without
        // a null check, so the array must exist even when it holds nothing.
        ASSERT_NE(result, nullptr) << polygons;
        EXPECT_EQ(GetScriptingArrayLength(result), 0) << polygons;
    }
    // The loop leaves a count of 200 in the record, so the 0 read after this call is the work of
    // clear.
    clear(path);
    EXPECT_EQ(Record(path)->GetPolygonCount(), 0);

    destroy(path);
    EXPECT_EQ(Record(path), nullptr) << "the field no longer points at the freed record";
    // The second destroy finds the null field and does nothing. The order of an explicit destroy
    // and a later finaliser therefore does not matter, and the record is freed once.
    destroy(path);
    EXPECT_EQ(status(path), kPathInvalid);
    clear(path);
    // Without a record the answer is still an empty array, the same as for a path that has a
    // record but no corners.
    ScriptingArrayPtr none = corners(path);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetScriptingArrayLength(none), 0);
    const Vector3f a(0, 0, 0), b(1, 0, 1);
    // There is no record to take a result, so the call has to answer false and must not write
    // through the null pointer.
    EXPECT_FALSE(calculate(V(&a), V(&b), -1, path));
    NavMeshAgent& agent = NewComponent<NavMeshAgent>("Copier");
    // No expectation follows: the check is that copying into a path without a record returns
    // normally, with neither a crash nor an exception escaping the case.
    copyPath(Wrapper(&agent), path);
    DestroyImmediate(agent.GetGameObjectPtr());
}

// The manager is process-wide: its cases before and after the first navigation data run in one case.
TEST(NavigationBindings, QueriesHandlesAndLinksOfTheManager)
{
    auto calculate =
        BINDING("PlimoEngine.AI.NavMesh::INTERNAL_CALL_CalculatePathInternal(PlimoEngine.Vector3&,"
                "PlimoEngine.Vector3&,System.Int32,PlimoEngine.AI.NavMeshPath)",
                bool (*)(Vector3f*, Vector3f*, int32_t, ScriptingObjectPtr));
    auto sample =
        BINDING("PlimoEngine.AI.NavMesh::INTERNAL_CALL_SamplePosition(PlimoEngine.Vector3&,PlimoEngine.AI."
                "NavMeshHit&,System.Single,System.Int32)",
                bool (*)(Vector3f*, NavMeshHit*, float, int32_t));
    auto validData =
        BINDING("PlimoEngine.AI.NavMesh::IsValidNavMeshDataHandle(System.Int32)", bool (*)(int32_t));
    auto validLink = BINDING("PlimoEngine.AI.NavMesh::IsValidLinkHandle(System.Int32)", bool (*)(int32_t));
    auto setOwner = BINDING("PlimoEngine.AI.NavMesh::InternalSetOwner(System.Int32,System.Int32)",
                            bool (*)(int32_t, int32_t));
    auto setLinkOwner = BINDING("PlimoEngine.AI.NavMesh::InternalSetLinkOwner(System.Int32,System.Int32)",
                                bool (*)(int32_t, int32_t));
    auto addData =
        BINDING("PlimoEngine.AI.NavMesh::INTERNAL_CALL_AddNavMeshDataTransformedInternal(PlimoEngine.AI."
                "NavMeshData,PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                int32_t(*)(ScriptingObjectPtr, Vector3f*, Quaternionf*));
    auto removeData =
        BINDING("PlimoEngine.AI.NavMesh::RemoveNavMeshDataInternal(System.Int32)", void (*)(int32_t));
    auto addLink =
        BINDING("PlimoEngine.AI.NavMesh::INTERNAL_CALL_AddLinkInternal(PlimoEngine.AI.NavMeshLinkData&,"
                "PlimoEngine.Vector3&,PlimoEngine.Quaternion&)",
                int32_t(*)(NavMeshLinkData*, Vector3f*, Quaternionf*));
    auto removeLink = BINDING("PlimoEngine.AI.NavMesh::RemoveLinkInternal(System.Int32)", void (*)(int32_t));
    auto create =
        BINDING("PlimoEngine.AI.NavMeshData::Internal_Create(PlimoEngine.AI.NavMeshData,System.Int32)",
                void (*)(ScriptingObjectPtr, int32_t));
    auto setPosition = BINDING("PlimoEngine.AI.NavMeshData::INTERNAL_set_position(PlimoEngine.Vector3&)",
                               void (*)(ScriptingObjectPtr, Vector3f*));
    auto setRotation = BINDING("PlimoEngine.AI.NavMeshData::INTERNAL_set_rotation(PlimoEngine.Quaternion&)",
                               void (*)(ScriptingObjectPtr, Quaternionf*));

    const Vector3f origin(0, 0, 0), target(4, 0, 4);
    const Quaternionf identity = Quaternionf::Identity();
    ScriptingObjectPtr path = NewPath();
    // Read once, before this case adds anything. If something earlier in the process already made
    // a mesh, the checks for an empty manager cannot hold, so they are skipped and the rest of the
    // case still runs.
    const bool meshBefore = GetNavMeshManager().HasMesh();
    if (!meshBefore)
    {
        // A marker: a new path is kPathInvalid, so partial can only remain here if calculate left
        // the record alone.
        Record(path)->status = kPathPartial;
        EXPECT_FALSE(calculate(V(&origin), V(&target), -1, path));
        EXPECT_EQ(Record(path)->status, kPathPartial) << "the record stays untouched";
        // A link makes the world, and its removal, with nothing else in it, tears it down.
        NavMeshLinkData link{};
        // A zeroed link, with both ends at the same point, is still accepted. Zero is the handle
        // for "nothing added", so a real one must differ from it.
        const int32_t alone = addLink(&link, V(&origin), Q(&identity));
        EXPECT_NE(alone, 0);
        EXPECT_TRUE(GetNavMeshManager().HasMesh());
        removeLink(alone);
        EXPECT_FALSE(GetNavMeshManager().HasMesh());
    }

    // A sample that finds nothing.
    NavMeshHit hit{Vector3f(1, 1, 1), Vector3f(1, 1, 1), 5, 7, 1};
    // Each field of hit starts finite and non-zero, so the infinities and zeros below show that a
    // miss overwrites the struct and does not leave the caller's old values in it.
    EXPECT_FALSE(sample(V(&origin), &hit, 10, -1));
    EXPECT_EQ(hit.position.x, kInfinity);
    EXPECT_EQ(hit.position.y, kInfinity);
    EXPECT_EQ(hit.normal.x, 0.0f);
    EXPECT_EQ(hit.distance, kInfinity);
    EXPECT_EQ(hit.mask, 0);
    EXPECT_EQ(hit.hit, 0);

    // Navigation data made by scripts, added and removed by handle.
    brenic::Ref<PlimoEngine::AI::NavMeshData> wrapper = brenic::New<PlimoEngine::AI::NavMeshData>();
    // New makes only the managed half. Internal_Create makes the native data for agent type 7 and
    // ties it to the wrapper, so the native object can be fetched only after this call.
    create(wrapper.GetObject(), 7);
    NavMeshData* data = Scripting::GetNativeObject<NavMeshData>(wrapper.GetObject());
    ASSERT_NE(data, nullptr);
    // A new data has its own defaults, whatever the project says of agent type 7.
    EXPECT_EQ(data->GetAgentTypeID(), 7);
    EXPECT_TRUE(data->GetNavMeshTiles().empty());
    EXPECT_EQ(data->GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(data->GetRotation().w, 1.0f);
    const NavMeshBuildSettings defaults;
    // Compares the whole record at once, so a setting added later is covered without a change
    // here. It also shows that the agent type passed to Internal_Create is kept apart:
    // GetAgentTypeID gives 7 while the settings equal a default-made record.
    EXPECT_EQ(std::memcmp(&data->GetBuildSettings(), &defaults, sizeof(defaults)), 0);
    const Vector3f placed(5, 6, 7);
    // Components are in the order x, y, z, w, so this is a half turn about the y axis. Its y of 1
    // tells it from the identity, which has its 1 in w.
    const Quaternionf turned(0, 1, 0, 0);
    setPosition(wrapper.GetObject(), V(&placed));
    setRotation(wrapper.GetObject(), Q(&turned));
    EXPECT_EQ(data->GetPosition().z, 7.0f);
    EXPECT_EQ(data->GetRotation().y, 1.0f);

    // Null data adds nothing and gives handle 0, which validData refuses further down.
    EXPECT_EQ(addData(nullptr, V(&origin), Q(&identity)), 0);
    const int32_t handle = addData(wrapper.GetObject(), V(&origin), Q(&identity));
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(validData(handle));
    // The result says whether the handle names an instance, so a handle that was not given out,
    // here handle + 1000, gets false. The owner is kept as a plain ID and comes back as the same
    // 42.
    EXPECT_TRUE(setOwner(handle, 42));
    EXPECT_EQ(GetNavMeshManager().GetNavMeshDataOwner(handle), 42);
    EXPECT_FALSE(setOwner(handle + 1000, 42));
    EXPECT_FALSE(validData(0));

    // Now there is a mesh: ends that are not finite are refused before any search.
    for (Vector3f bad : {Vector3f(std::nanf(""), 0, 0), Vector3f(0, kInfinity, 0)})
    {
        // The marker again. Each bad point is tried both as start and as end, and the refusal
        // shows only in the return value: the status must still be partial after both calls.
        Record(path)->status = kPathPartial;
        EXPECT_FALSE(calculate(&bad, V(&target), -1, path));
        EXPECT_FALSE(calculate(V(&origin), &bad, -1, path));
        EXPECT_EQ(Record(path)->status, kPathPartial);
    }

    // Links: slot index low, version high; a removed handle is stale, its slot reused with a new version.
    NavMeshLinkData link{Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, 1, 0, 0, 0};
    const int32_t first = addLink(&link, V(&origin), Q(&identity));
    ASSERT_NE(first, 0);
    EXPECT_TRUE(validLink(first));
    EXPECT_TRUE(setLinkOwner(first, 9));
    removeLink(first);
    EXPECT_FALSE(validLink(first));
    // A stale handle is refused by the setters too. If only the slot were looked at, this could
    // change the owner of whatever link took the slot next.
    EXPECT_FALSE(setLinkOwner(first, 9));
    removeLink(first); // stale: nothing
    const int32_t second = addLink(&link, V(&origin), Q(&identity));
    // The low 16 bits hold the slot. If first were 0x00010003, second might be 0x00020003: both
    // name slot 3, and only the high half tells them apart. The slot comes back because nothing
    // else was added between the removal and this add, so a new addLink in between could break the
    // check.
    EXPECT_EQ(second & 0xFFFF, first & 0xFFFF);
    EXPECT_NE(second, first);
    EXPECT_TRUE(validLink(second));
    EXPECT_FALSE(validLink(0));
    removeLink(second);

    DestroyPath(path);
    // The instance leaves the manager before its data is destroyed, so the manager never holds an
    // instance of dead data. The second removal below uses a stale handle and must do nothing.
    removeData(handle);
    EXPECT_FALSE(validData(handle));
    removeData(handle);
    DestroyImmediate(data);
}

// Asks for settings in three situations: with no project settings at all, with an ID that is
// stored, and with one that is not. The last falls back to the same defaults as the first.
TEST(NavigationBindings, SettingsByAgentTypeAndAreaCosts)
{
    auto settingsByID =
        BINDING("PlimoEngine.AI.NavMesh::INTERNAL_CALL_GetSettingsByID(System.Int32,PlimoEngine.AI."
                "NavMeshBuildSettings&)",
                void (*)(int32_t, NavMeshBuildSettings*));
    const NavMeshBuildSettings defaults;
    NavMeshBuildSettings out;
    // Values that no default has, so a lookup that wrote nothing would be noticed.
    out.agentTypeID = 12345;
    out.cellSize = 9.0f;
    // The sample's global managers may have brought project settings: this case starts without them.
    Object* previous = GetGameManager(kNavMeshProjectSettings);
    // The slot belongs to the whole process, so the manager found there is kept in previous and
    // put back at the end.
    SetGameManager(kNavMeshProjectSettings, nullptr);
    settingsByID(0, &out);
    EXPECT_EQ(out.agentTypeID, -1) << "no project settings: the defaults";
    EXPECT_EQ(out.cellSize, defaults.cellSize);
    EXPECT_EQ(out.tileSize, 256);

    NavMeshProjectSettings* settings = static_cast<NavMeshProjectSettings*>(
        Object::CreateObjectOfType(NavMeshProjectSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    ASSERT_NE(settings, nullptr);
    settings->ResetDefaults();
    // The reference points at the stored entry, so the writes below change what a lookup finds. It
    // is read again in the memcmp, so no further AddSettings should come in between, as that could
    // move the entries.
    NavMeshBuildSettings& small = settings->AddSettings("Small");
    small.agentTypeID = 77;
    small.agentRadius = 0.25f;
    SetGameManager(kNavMeshProjectSettings, settings);

    settingsByID(77, &out);
    EXPECT_EQ(std::memcmp(&out, &small, sizeof(out)), 0) << "the stored record, whole";
    // Only type 77 was added by hand, so the entry for type 0 comes from the settings object's own
    // defaults. Its ID of 0 shows that a stored entry was found, since the fallback reports -1.
    settingsByID(0, &out);
    EXPECT_EQ(out.agentTypeID, 0);
    EXPECT_EQ(out.agentClimb, 0.75f);
    // No entry has ID 5. The caller gets the defaults with ID -1, not the entry of type 0, and can
    // tell from the ID that nothing was found.
    settingsByID(5, &out);
    EXPECT_EQ(out.agentTypeID, -1);
    EXPECT_EQ(out.agentRadius, 0.5f);

    EXPECT_EQ(settings->GetAreaCost(2), 2.0f);
    LogCapture capture;
    // An index outside the area table gives cost 0 and an error in the log, not an exception or a
    // read past the table.
    EXPECT_EQ(settings->GetAreaCost(32), 0.0f);
    EXPECT_TRUE(capture.Contains("Index out of bounds", kLogModeError));

    // The slot is switched back first and the object destroyed after it, so the manager table
    // never points at a destroyed object.
    SetGameManager(kNavMeshProjectSettings, previous);
    DestroyImmediate(settings);
}

TEST(NavigationBindings, BuildSourcesObstaclesAndBuilds)
{
    auto getComponent = BINDING("PlimoEngine.AI.NavMeshBuildSource::InternalGetComponent(System.Int32)",
                                ScriptingObjectPtr(*)(int32_t));
    auto getObject = BINDING("PlimoEngine.AI.NavMeshBuildSource::InternalGetObject(System.Int32)",
                             ScriptingObjectPtr(*)(int32_t));
    auto collect = BINDING(
        "PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_CollectSourcesInternal(System.Int32,"
        "PlimoEngine.Bounds&,PlimoEngine.Transform,System.Boolean,PlimoEngine.AI."
        "NavMeshCollectGeometry,System.Int32,PlimoEngine.AI.NavMeshBuildMarkup[])",
        ScriptingArrayPtr(*)(int32_t, AABB*, ScriptingObjectPtr, bool, int32_t, int32_t, ScriptingArrayPtr));
    auto update =
        BINDING("PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_UpdateNavMeshDataListInternal(PlimoEngine.AI."
                "NavMeshData,PlimoEngine.AI.NavMeshBuildSettings&,System.Object,PlimoEngine.Bounds&,"
                "PlimoEngine.AI.NavMeshBuildDebugSettings&)",
                bool (*)(ScriptingObjectPtr, NavMeshBuildSettings*, ScriptingObjectPtr, AABB*,
                         NavMeshBuildDebugSettings*));
    auto updateAsync =
        BINDING("PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_UpdateNavMeshDataAsyncListInternal("
                "PlimoEngine.AI.NavMeshData,PlimoEngine.AI.NavMeshBuildSettings&,System.Object,"
                "PlimoEngine.Bounds&,PlimoEngine.AI.NavMeshBuildDebugSettings&)",
                ScriptingObjectPtr(*)(ScriptingObjectPtr, NavMeshBuildSettings*, ScriptingObjectPtr, AABB*,
                                      NavMeshBuildDebugSettings*));
    auto setCarving = BINDING("PlimoEngine.AI.NavMeshObstacle::set_carving(System.Boolean)",
                              void (*)(ScriptingObjectPtr, bool));

    // Components and other objects by instance ID.
    NavMeshObstacle& obstacle = NewComponent<NavMeshObstacle>("Crate");
    brenic::Ref<PlimoEngine::AI::NavMeshData> dataWrapper = brenic::New<PlimoEngine::AI::NavMeshData>();
    BINDING("PlimoEngine.AI.NavMeshData::Internal_Create(PlimoEngine.AI.NavMeshData,System.Int32)",
            void (*)(ScriptingObjectPtr, int32_t))
    (dataWrapper.GetObject(), 0);
    // The reference stays valid until the DestroyImmediate at the end of the case. The async build
    // targets this same object, so it must have finished before then.
    NavMeshData& data = *Scripting::GetNativeObject<NavMeshData>(dataWrapper.GetObject());
    EXPECT_EQ(getComponent(obstacle.GetInstanceID()), Wrapper(&obstacle));
    EXPECT_EQ(getComponent(data.GetInstanceID()), nullptr) << "an asset is no component";
    // Compares wrapper identity: the lookup has to hand back the wrapper that already stands for
    // the data, not a second one for the same native object.
    EXPECT_EQ(getObject(data.GetInstanceID()), dataWrapper.GetObject());
    EXPECT_EQ(getComponent(0), nullptr);
    EXPECT_EQ(getObject(0), nullptr);

    setCarving(Wrapper(&obstacle), true);
    EXPECT_TRUE(obstacle.GetCarving());
    // Storing the flag is not enough. The setter must also mark the parameters as changed, or code
    // that goes by the change flags would miss the new carving state.
    EXPECT_NE(obstacle.GetChangeFlags() & NavMeshObstacle::kChangedParameters, 0u);

    // Nothing in the layer mask: an empty array, never null, for render meshes and for colliders alike.
    AABB bounds(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    // No markups means an array of length 0, not null. The class is the managed one and the
    // element size that of the native struct, so the two have to agree in layout.
    ScriptingArrayPtr markups = ScriptingArrayNew(brenic::ClassOf<PlimoEngine::AI::NavMeshBuildMarkup>(),
                                                  sizeof(NavMeshBuildMarkup), 0);
    for (int32_t geometry : {kCollectRenderMeshes, kCollectPhysicsColliders})
    {
        ScriptingArrayPtr sources = collect(0, &bounds, nullptr, false, geometry, 0, markups);
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(GetScriptingArrayLength(sources), 0);
    }

    // The list's first count elements are read in place: the missing mesh past the count is not seen.
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateObjectOfType(Mesh::GetClassTypeRecord(), 0, kMemBaseObject));
    brenic::Ref<SourceList> list = brenic::New<SourceList>();
    list->Add(MeshSource(mesh->GetInstanceID()));
    list->Add(MeshSource(0x7FFFFF03));
    list->Add(MeshSource(0x7FFFFF05));
    // Three were added and one is taken off, so the count is 2 while the storage behind the list
    // may be longer. Index 0 is a real mesh and index 1 a missing one; index 2 lies past the
    // count, so only index 1 may be reported.
    list->RemoveAt(2);
    NavMeshBuildSettings settings;
    NavMeshBuildDebugSettings debug{};
    {
        LogCapture capture;
        // A missing mesh is logged and skipped, and the update still returns true. Exactly one
        // message is expected: a second one would mean that the reader went past the count.
        EXPECT_TRUE(update(dataWrapper.GetObject(), &settings, list.GetObject(), &bounds, &debug));
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].message, "RuntimeNavMeshBuilder. Source Mesh missing at index: 1");
    }
    {
        LogCapture capture;
        ScriptingObjectPtr operation =
            updateAsync(dataWrapper.GetObject(), &settings, list.GetObject(), &bounds, &debug);
        ASSERT_NE(operation, nullptr);
        // Checked straight after the call and before the wait, so the sources must be read and the
        // missing one reported before updateAsync returns, not later on the builder thread.
        EXPECT_EQ(capture.Count("RuntimeNavMeshBuilder. Source Mesh missing at index: 1"), 1);
        auto* native = static_cast<NavMeshBuildOperation*>(Scripting::GetNativeRecord(operation));
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetTarget(), &data);
        // Done once the builder thread has hashed the (no) tiles.
        while (!native->IsDone())
            Thread::Sleep(0.001);
        // The wait above polls the native flag. The managed getter must then agree with it, as
        // both read the state of the same operation.
        EXPECT_EQ(
            BINDING("PlimoEngine.AsyncOperation::get_isDone()", bool (*)(ScriptingObjectPtr))(operation),
            true);
        // Comes after the build is done, and neither operation nor native is used past this point.
        BINDING("PlimoEngine.AsyncOperation::InternalDestroy()", void (*)(ScriptingObjectPtr))(operation);
    }
    // An empty list builds from nothing.
    brenic::Ref<SourceList> empty = brenic::New<SourceList>();
    EXPECT_TRUE(update(dataWrapper.GetObject(), &settings, empty.GetObject(), &bounds, &debug));

    // Destroying the game object takes the obstacle with it. The data and the mesh sit on no game
    // object, so each has to be destroyed by hand.
    DestroyImmediate(obstacle.GetGameObjectPtr());
    DestroyImmediate(&data);
    Object::DestroyAndFree(mesh);
}
