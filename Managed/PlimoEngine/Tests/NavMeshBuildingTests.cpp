/*
 * Runs the navigation builder and its instance handles against local functions registered under
 * the engine's call names. A test sets up the one shared BuildRecord, calls the managed API, and
 * reads back what the registered functions noted there. The suite registers them once and does not
 * take them out again, while the record is reset before each fixture test. The last test stands
 * apart: it checks how event listeners accept or refuse an argument by its type.
 */
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Events/ListenerCall.h"
#include "Managed/PlimoEngine/Tests/RecordingBindings.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Run-time building as managed code drives it, against recorders in place of the engine's calls: the
// arguments the builder passes, its argument checks and their order, and the instance handles.

using brenic::Ref;
namespace AI = PlimoEngine::AI;
using PlimoEngineTesting::GetRecorded;
using PlimoEngineTesting::RaisedBy;
using PlimoEngineTesting::Text;

namespace
{
// Carries data both ways: answer and ownerAccepted are set by a test to steer the calls, and the
// other fields are written by the calls for the test to read.
struct BuildRecord
{
    std::vector<std::string> calls;
    AABB bounds{};
    bool useBounds = false;
    System::Object* root = nullptr;
    // -1 means that no collection ran or that it got a null array, which keeps both apart from an
    // empty array's 0.
    int32_t markupCount = -1;
    std::vector<::NavMeshBuildSource> answer; // what a collection returns
    std::vector<int32_t> removed;
    // Counts the validity questions that reach the engine side, so a test can show that a handle
    // answered without asking.
    int32_t validAsked = 0;
    bool ownerAccepted = true;
};

// One record for the program, built on first use and returned by reference, so SetUp can reset it
// by assignment.
BuildRecord& Record()
{
    static BuildRecord record;
    return record;
}

// Notes the arguments, then returns the prepared answer as a managed array. The unnamed integers
// are not recorded, so no test here checks them.
System::Array* Collect(int32_t, AABB* bounds, System::Object* root, bool useBounds, int32_t, int32_t,
                       System::Array* markups)
{
    BuildRecord& r = Record();
    r.calls.push_back("collect");
    r.bounds = *bounds;
    r.root = root;
    r.useBounds = useBounds;
    r.markupCount = markups != nullptr
                        ? int32_t(static_cast<brenic::Array<AI::NavMeshBuildMarkup>*>(markups)->GetLength())
                        : -1;
    Ref<brenic::Array<AI::NavMeshBuildSource>> sources =
        brenic::NewArrayOf<AI::NavMeshBuildSource>(int32_t(r.answer.size()));
    // Copies each native source over a managed element byte for byte, so the two structs have to
    // agree in size and field layout. A field added to one and not to the other would corrupt what
    // the tests read.
    for (size_t i = 0; i < r.answer.size(); ++i)
        __builtin_memcpy(&sources->Data()[i], &r.answer[i], sizeof(::NavMeshBuildSource));
    return sources.Get();
}

bool UpdateList(System::Object*, ::NavMeshBuildSettings*, System::Object*, AABB*,
                ::NavMeshBuildDebugSettings*)
{
    Record().calls.push_back("update");
    return true;
}

System::Object* UpdateListAsync(System::Object*, ::NavMeshBuildSettings*, System::Object*, AABB*,
                                ::NavMeshBuildDebugSettings*)
{
    Record().calls.push_back("update async");
    return nullptr;
}

// Registered for data handles and link handles alike, so validAsked counts both kinds together.
bool IsValid(int32_t)
{
    ++Record().validAsked;
    return true;
}

// Also shared by data and links; the list keeps the order of the calls but not which kind made
// them.
void Remove(int32_t handle)
{
    Record().removed.push_back(handle);
}

bool SetOwner(int32_t, int32_t)
{
    return Record().ownerAccepted;
}

class NavMeshBuilding : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The string names the managed class and method whose call is routed to the function. The
        // function's parameters have to match that call, since the name alone ties the two
        // together.
        brenic::AddInternalCall("PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_CollectSourcesInternal",
                                &Collect);
        brenic::AddInternalCall("PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_UpdateNavMeshDataListInternal",
                                &UpdateList);
        brenic::AddInternalCall(
            "PlimoEngine.AI.NavMeshBuilder::INTERNAL_CALL_UpdateNavMeshDataAsyncListInternal",
            &UpdateListAsync);
        brenic::AddInternalCall("PlimoEngine.AI.NavMesh::IsValidNavMeshDataHandle", &IsValid);
        brenic::AddInternalCall("PlimoEngine.AI.NavMesh::IsValidLinkHandle", &IsValid);
        brenic::AddInternalCall("PlimoEngine.AI.NavMesh::RemoveNavMeshDataInternal", &Remove);
        brenic::AddInternalCall("PlimoEngine.AI.NavMesh::RemoveLinkInternal", &Remove);
        brenic::AddInternalCall("PlimoEngine.AI.NavMesh::InternalSetOwner", &SetOwner);
        brenic::AddInternalCall("PlimoEngine.AI.NavMesh::InternalSetLinkOwner", &SetOwner);
    }
    // A fresh record also puts ownerAccepted back to true and empties answer, so one test's
    // choices do not steer the next.
    void SetUp() override { Record() = BuildRecord(); }

    static Ref<AI::NavMeshBuilder::MarkupList> Markups(int count)
    {
        Ref<AI::NavMeshBuilder::MarkupList> list = brenic::New<AI::NavMeshBuilder::MarkupList>();
        for (int i = 0; i < count; ++i)
            list->Add(AI::NavMeshBuildMarkup{});
        return list;
    }
    // The parameter an ArgumentNullException names; empty when the call raised nothing of that class.
    template <typename F>
    static std::string NullNamed(F call)
    {
        System::Object* raised = RaisedBy(call);
        // The class has to match exactly; any other exception gives an empty string, and the
        // comparison with a parameter name then fails. After this check the cast below holds,
        // because ArgumentNullException derives from ArgumentException.
        if (raised == nullptr || raised->GetClass() != brenic::ClassOf<System::ArgumentNullException>())
            return "";
        return PlimoEngineTesting::Utf8(static_cast<System::ArgumentException*>(raised)->_paramName);
    }
};

TEST_F(NavMeshBuilding, CollectingWidensTheBoundsAndReplacesTheResults)
{
    const AI::NavMeshCollectGeometry colliders = AI::NavMeshCollectGeometry::PhysicsColliders;
    // Starts with three entries, so that a collection finding nothing has to empty the list and
    // not just leave it alone.
    Ref<AI::NavMeshBuilder::SourceList> results = brenic::New<AI::NavMeshBuilder::SourceList>();
    for (int i = 0; i < 3; ++i)
        results->Add(AI::NavMeshBuildSource{});

    // A zero box still queries 0.002 units around its centre; wider extents stay as they are.
    PlimoEngine::Bounds flat =
        PlimoEngine::Bounds::New(PlimoEngine::Vector3::New(1, 2, 3), PlimoEngine::Vector3::New(0, 4, 0));
    AI::NavMeshBuilder::CollectSources(flat, -1, colliders, 0, Markups(2), results);
    EXPECT_EQ(Record().bounds.m_Center.y, 2.0f);
    // The box has size 0, 4, 0 and so extents 0, 2, 0. The flat axes are raised to 0.001 each way,
    // and y keeps its 2.
    EXPECT_EQ(Record().bounds.m_Extent.x, 0.001f);
    EXPECT_EQ(Record().bounds.m_Extent.y, 2.0f);
    EXPECT_EQ(Record().bounds.m_Extent.z, 0.001f);
    EXPECT_TRUE(Record().useBounds);
    EXPECT_EQ(Record().root, nullptr);
    EXPECT_EQ(Record().markupCount, 2);
    EXPECT_EQ(results->get_Count(), 0) << "nothing found: the old entries are gone";

    // The root form: a zero box, not widened, and no bounds test; the sources found replace the list.
    ::NavMeshBuildSource found{};
    found.shape = kBuildSourceBox;
    found.area = 5;
    // Two sources against one old entry: replacing gives a count of 2, appending would give 3.
    Record().answer = {found, found};
    results->Add(AI::NavMeshBuildSource{});
    // The root is null here and still accepted, unlike a null markup or result list.
    AI::NavMeshBuilder::CollectSources(Ref<PlimoEngine::Transform>(), -1, colliders, 0, Markups(0), results);
    EXPECT_EQ(Record().bounds.m_Extent.x, 0.0f);
    EXPECT_FALSE(Record().useBounds);
    ASSERT_EQ(results->get_Count(), 2);
    // Reads the second element, so a wrong stride in the copy would show as a wrong shape or area.
    EXPECT_EQ(results->get_Item(1).get_shape(), int32_t(kBuildSourceBox));
    EXPECT_EQ(results->get_Item(1).m_Area, 5);
}

TEST_F(NavMeshBuilding, ArgumentChecksNameTheirParameterInOrder)
{
    const AI::NavMeshCollectGeometry meshes = AI::NavMeshCollectGeometry::RenderMeshes;
    const PlimoEngine::Bounds zero{};
    Ref<AI::NavMeshBuilder::SourceList> results = brenic::New<AI::NavMeshBuilder::SourceList>();
    // Both lists are null and markups is the one named, which fixes the order of the checks. The
    // next call supplies markups, and so reaches the check on results.
    EXPECT_EQ(NullNamed([&] { AI::NavMeshBuilder::CollectSources(zero, -1, meshes, 0, nullptr, nullptr); }),
              "markups");
    EXPECT_EQ(
        NullNamed([&] { AI::NavMeshBuilder::CollectSources(zero, -1, meshes, 0, Markups(0), nullptr); }),
        "results");
    // The overload that takes a root checks markups as well, even with a usable result list.
    EXPECT_EQ(NullNamed(
                  [&] {
                      AI::NavMeshBuilder::CollectSources(Ref<PlimoEngine::Transform>(), -1, meshes, 0,
                                                         nullptr, results);
                  }),
              "markups");
    EXPECT_EQ(NullNamed(
                  [&]
                  {
                      AI::NavMeshBuilder::BuildNavMeshData(AI::NavMeshBuildSettings{}, nullptr, zero,
                                                           PlimoEngine::Vector3{}, PlimoEngine::Quaternion{});
                  }),
              "sources");
    // A destroyed asset is named before the sources are looked at.
    Ref<AI::NavMeshData> destroyed =
        Ref<AI::NavMeshData>::FromObject(brenic::NewObject(brenic::ClassOf<AI::NavMeshData>()));
    // The sources are null too, so the answer "data" shows which check runs first. The reference
    // itself is not null: a bare object from NewObject is refused just as a null would be.
    EXPECT_EQ(NullNamed(
                  [&] {
                      AI::NavMeshBuilder::UpdateNavMeshDataAsync(destroyed, AI::NavMeshBuildSettings{},
                                                                 nullptr, zero);
                  }),
              "data");
    EXPECT_EQ(
        NullNamed(
            [&]
            { AI::NavMesh::AddNavMeshData(destroyed, PlimoEngine::Vector3{}, PlimoEngine::Quaternion{}); }),
        "navMeshData");
    // Collecting and both kinds of update would each have left an entry here, so an empty list
    // shows that the checks come before the engine is called.
    EXPECT_TRUE(Record().calls.empty()) << "no check lets a call through";
}

TEST_F(NavMeshBuilding, InstanceHandlesOfZeroAreNotValidYetRemoveStillForwards)
{
    // Value-initialised handles carry id 0, which get_valid answers with false by itself. Remove
    // makes no such test and passes the 0 on.
    AI::NavMeshDataInstance data{};
    AI::NavMeshLinkInstance link{};
    EXPECT_FALSE(data.get_valid());
    EXPECT_FALSE(link.get_valid());
    EXPECT_EQ(Record().validAsked, 0) << "id 0 is answered without the engine";
    data.Remove();
    link.Remove();
    EXPECT_EQ(Record().removed, (std::vector<int32_t>{0, 0}));
    // With an id other than 0 the question does go to the engine side, once for this one call.
    data.set_id(7);
    EXPECT_TRUE(data.get_valid());
    EXPECT_EQ(Record().validAsked, 1);

    // A rejected owner is logged once per setter; an accepted one says nothing.
    GetRecorded().logged.clear();
    data.set_owner(nullptr);
    EXPECT_TRUE(GetRecorded().logged.empty());
    // From here SetOwner returns false, for data and links alike, and each of the two setters logs
    // its own message.
    Record().ownerAccepted = false;
    data.set_owner(nullptr);
    link.set_owner(nullptr);
    // An ASSERT, because the next line indexes the list. Just the type prefix is compared, which
    // leaves the wording of the message free.
    ASSERT_EQ(GetRecorded().logged.size(), 2u);
    EXPECT_EQ(GetRecorded().logged[0].substr(0, 2), "0:") << "an error";
}

TEST(ListenerArgumentCheck, PassesNullAndInstancesOfTheTypeOnly)
{
    using PlimoEngine::Events::ListenerCallBase;
    // Null passes for reference and value types alike; a value type stored as an object passes its own.
    ListenerCallBase::CheckArgument<System::String>(nullptr);
    // These calls need no EXPECT: an accepted argument simply returns, a refused one raises.
    ListenerCallBase::CheckArgument<int32_t>(nullptr);
    // Any int32_t would do here; the check looks at the boxed type, not at the number.
    ListenerCallBase::CheckArgument<int32_t>(
        Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &Record().validAsked)));
    // A derived class is enough for a reference type: String passes as Object, and
    // ArgumentNullException passes as Exception below.
    ListenerCallBase::CheckArgument<System::Object>(Text("derived"));
    ListenerCallBase::CheckArgument<System::Exception>(Ref<System::Object>::FromObject(
        brenic::CreateException(brenic::ClassOf<System::ArgumentNullException>(), "x")));

    const float value = 1.5f;
    // Each refusal names the type that was passed first and the expected one second. Nothing is
    // converted: a boxed float is refused for an integer, and so is the text "7".
    const struct
    {
        std::function<void()> call;
        const char* message;
    } refused[] = {
        {[]
         {
             ListenerCallBase::CheckArgument<System::String>(
                 Ref<System::Object>::FromObject(brenic::NewObject(brenic::ClassOf<System::Object>())));
         },
         "Passed argument of type System.Object where System.String is expected."},
        {[&]
         {
             ListenerCallBase::CheckArgument<int32_t>(
                 Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<float>(), &value)));
         },
         "Passed argument of type System.Single where System.Int32 is expected."},
        {[] { ListenerCallBase::CheckArgument<int32_t>(Text("7")); },
         "Passed argument of type System.String where System.Int32 is expected."},
    };
    for (const auto& r : refused)
    {
        System::Object* raised = RaisedBy(r.call);
        // Has to stop the test on null, since the next lines read the class and message of the
        // raised object.
        ASSERT_NE(raised, nullptr) << r.message;
        EXPECT_EQ(raised->GetClass(), brenic::ClassOf<System::ArgumentException>());
        EXPECT_EQ(PlimoEngineTesting::MessageOf(raised), r.message);
    }
}
} // namespace
