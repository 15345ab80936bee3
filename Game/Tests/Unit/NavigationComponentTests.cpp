/*
 * Runs the navigation authoring components against the navigation manager of this process and
 * checks what ends up registered there. Modifiers and volumes keep lists of their enabled
 * instances, which a surface reads when it gathers sources for a build. Surfaces and following
 * links share one pre-update delegate: it is attached while something needs it, and on each
 * navigation update it registers moved objects again at their new pose. Those lists and the
 * delegate are static, so a case must leave them empty for the next one. The cases work at
 * far-apart places along x to keep their meshes from meeting.
 */
#include "Game/Navigation/NavMeshLink.h"
#include "Game/Navigation/NavMeshModifier.h"
#include "Game/Navigation/NavMeshSurface.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The navigation authoring components on the engine in this process: modifiers and their lists,
// surfaces registering their data and following their objects, links registered at their object's pose.

using brenic::Ref;
using Marrowtide::Navigation::NavMeshLink;
using Marrowtide::Navigation::NavMeshModifier;
using Marrowtide::Navigation::NavMeshModifierVolume;
using Marrowtide::Navigation::NavMeshSurface;
using Marrowtide::Navigation::SourceScope;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;
using PE::Vector3;

namespace GameNavigationComponentTests
{
// Sends an engine message the way the engine does, by the method the class describes.
void Send(Ref<System::Object> target, const char* message)
{
    // A managed exception comes back through this pointer instead of being thrown, so it has to be
    // checked. The assertion ends just this helper, not the case that called it.
    System::Object* raised = nullptr;
    brenic::InvokeMethod(brenic::FindMethod(target->GetClass(), message, 0), target.Get(), nullptr, &raised);
    ASSERT_EQ(raised, nullptr);
}

// The comparison is exact, without tolerance. Used with EXPECT_PRED2, it makes a failure print
// both vectors.
bool SameVector(Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The delegate is null with no handler, carries an array when there are several and has no array
// when there is just one. The three cases give 0, the length and 1.
int PreUpdateHandlerCount()
{
    Ref<System::MulticastDelegate> handlers = AI::NavMesh::onPreUpdate;
    if (!handlers)
        return 0;
    return handlers->delegates ? handlers->delegates->GetLength() : 1;
}

// Data of one walkable 4 x 4 square whose top lies half a unit above the data's origin.
Ref<AI::NavMeshData> SquareData()
{
    auto sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    AI::NavMeshBuildSource source{};
    // The source starts zeroed, and a zero matrix would collapse the box. Ones on the diagonal
    // make it the identity.
    source.m_Transform.m00 = source.m_Transform.m11 = source.m_Transform.m22 = source.m_Transform.m33 = 1.0f;
    // The box is centred on the origin, so a height of 1 puts its top at 0.5. Shape 2 is a box.
    source.m_Size = Vector3::New(4, 1, 4);
    source.m_Shape = 2;
    sources->Add(source);
    return AI::NavMeshBuilder::BuildNavMeshData(
        AI::NavMesh::GetSettingsByID(0), sources,
        PE::Bounds::New(Vector3::get_zero(), Vector3::New(100, 100, 100)), Vector3::get_zero(),
        PE::Quaternion::get_identity());
}

// Both ends lie one unit from the centre, well inside a square that reaches two units each way,
// and at the height of its top. CalculatePath can succeed with a partial path, so the status is
// checked as well.
bool PathCompleteAt(Vector3 centre)
{
    Ref<AI::NavMeshPath> path = brenic::New<AI::NavMeshPath>();
    const Vector3 from = Vector3::New(centre.x - 1, centre.y + 0.5f, centre.z);
    const Vector3 to = Vector3::New(centre.x + 1, centre.y + 0.5f, centre.z);
    return AI::NavMesh::CalculatePath(from, to, -1, path) &&
           path->get_status() == AI::NavMeshPathStatus::PathComplete;
}

struct Owner
{
    Ref<PE::GameObject> object;
    explicit Owner(const char* name, Vector3 at = Vector3::New(5000, 0, 0)) : object(NewObject(name))
    {
        object->get_transform()->set_position(at);
    }
    // A case may have destroyed the object itself by now, as the one with the destroyed link does.
    ~Owner()
    {
        if (PE::Object::op_Implicit(object))
            PE::Object::DestroyImmediate(object);
    }
    template <typename T>
    Ref<T> Add()
    {
        return object->AddComponent<T>();
    }
};

TEST(NavMeshModifiers, AppliesToAgentReadsTheFirstEntryAsEveryAgentType)
{
    const struct
    {
        std::vector<int32_t> agentTypes;
        int32_t agent;
        bool applies;
    } kCases[] = {
        {{}, 0, false},      {{}, -1, false},   {{-1}, 3, true},    {{3, -1}, 3, true},
        {{3, -1}, 5, false}, {{2, 3}, 3, true}, {{2, 3}, 5, false},
    };
    Owner owner("Modified");
    Ref<NavMeshModifier> modifier = owner.Add<NavMeshModifier>();
    Ref<NavMeshModifierVolume> volume = owner.Add<NavMeshModifierVolume>();
    EXPECT_TRUE(modifier->AppliesToAgent(12)) << "the default list is (-1)";
    EXPECT_TRUE(volume->AppliesToAgent(12));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.agentTypes) + " for " + std::to_string(c.agent));
        // The default list already holds -1 and would match every agent, so it is emptied before
        // the entries of the case go in.
        modifier->agentTypes->Clear();
        volume->agentTypes->Clear();
        for (int32_t id : c.agentTypes)
        {
            modifier->agentTypes->Add(id);
            volume->agentTypes->Add(id);
        }
        EXPECT_EQ(modifier->AppliesToAgent(c.agent), c.applies);
        EXPECT_EQ(volume->AppliesToAgent(c.agent), c.applies);
    }
}

TEST(NavMeshModifiers, EachTypeListsItsEnabledInstancesOnce)
{
    Owner owner("Modified");
    Ref<NavMeshModifier> modifier = owner.Add<NavMeshModifier>();
    Ref<NavMeshModifierVolume> volume = owner.Add<NavMeshModifierVolume>();
    // Adding the component to an active object enables it at once, so it is listed without a frame
    // being run. The count of 1 also relies on earlier cases having left the list empty.
    EXPECT_EQ(NavMeshModifier::get_activeModifiers()->get_Count(), 1);
    EXPECT_EQ(NavMeshModifierVolume::get_activeModifiers()->get_Count(), 1);
    EXPECT_EQ(NavMeshModifier::get_activeModifiers()->get_Item(0), modifier);
    EXPECT_EQ(NavMeshModifierVolume::get_activeModifiers()->get_Item(0), volume);
    // A second OnEnable reaches a component that is listed already; the list must not grow, or one
    // disable would leave an entry behind.
    Send(modifier, "OnEnable");
    Send(volume, "OnEnable");
    EXPECT_EQ(NavMeshModifier::ActiveModifiers->get_Count(), 1) << "enabled twice, listed once";
    EXPECT_EQ(NavMeshModifierVolume::ActiveModifiers->get_Count(), 1);
    modifier->set_enabled(false);
    EXPECT_EQ(NavMeshModifier::ActiveModifiers->get_Count(), 0);
    EXPECT_EQ(NavMeshModifierVolume::ActiveModifiers->get_Count(), 1) << "the lists are separate";
    volume->set_enabled(false);
    EXPECT_EQ(NavMeshModifierVolume::ActiveModifiers->get_Count(), 0);
}

TEST(NavMeshSurfaces, ThePreUpdateHandlerComesWithTheFirstSurfaceAndGoesWithTheLast)
{
    // The counts below are absolute, so a handler left over from an earlier case would upset them
    // all.
    ASSERT_EQ(PreUpdateHandlerCount(), 0);
    Owner first("First"), second("Second");
    Ref<NavMeshSurface> a = first.Add<NavMeshSurface>();
    EXPECT_EQ(PreUpdateHandlerCount(), 1);
    Ref<NavMeshSurface> b = second.Add<NavMeshSurface>();
    EXPECT_EQ(PreUpdateHandlerCount(), 1);
    EXPECT_EQ(NavMeshSurface::get_activeSurfaces()->get_Count(), 2);
    // The surface that brought the handler goes first, and the handler must stay for the other
    // one. It depends on the list being empty, not on who attached it.
    a->set_enabled(false);
    EXPECT_EQ(PreUpdateHandlerCount(), 1);
    b->set_enabled(false);
    EXPECT_EQ(PreUpdateHandlerCount(), 0);
    EXPECT_EQ(NavMeshSurface::ActiveSurfaces->get_Count(), 0);
}

TEST(NavMeshSurfaces, DataIsRegisteredAtThePoseAndAgainAfterTheObjectMoved)
{
    Ref<AI::NavMeshData> data = SquareData();
    Owner owner("Ground");
    Ref<NavMeshSurface> surface = owner.Add<NavMeshSurface>();
    EXPECT_FALSE(surface->get_dataHandle().get_valid()) << "no data yet";
    EXPECT_PRED2(SameVector, surface->get_lastPosition(), Vector3::New(5000, 0, 0))
        << "the pose is recorded without data";
    // Data is registered when the surface is enabled, so it is assigned while the surface is off
    // and picked up on the way back.
    surface->set_enabled(false);
    surface->bakedData = data;
    surface->set_enabled(true);
    // This is a copy of the handle, which lets the case ask later whether the old registration
    // still exists.
    const AI::NavMeshDataInstance first = surface->get_dataHandle();
    ASSERT_TRUE(first.get_valid());
    EXPECT_EQ(GetNavMeshManager().GetNavMeshDataOwner(first.get_id()), surface->GetInstanceID());
    EXPECT_TRUE(PathCompleteAt(Vector3::New(5000, 0, 0)));

    // A valid registration is kept as it is, its recorded pose too.
    owner.object->get_transform()->set_position(Vector3::New(5100, 0, 0));
    // With a valid handle the call returns early. The recorded pose must stay at 5000 too, because
    // the difference from the object's pose is what tells the next update that it has moved.
    surface->RegisterData();
    EXPECT_EQ(surface->get_dataHandle().get_id(), first.get_id());
    EXPECT_PRED2(SameVector, surface->get_lastPosition(), Vector3::New(5000, 0, 0));

    // The next navigation update moves it.
    RunFrames(1);
    // A move is a removal followed by a new registration, so the old handle goes dead and anyone
    // holding a copy must fetch the new one.
    EXPECT_FALSE(first.get_valid());
    EXPECT_TRUE(surface->get_dataHandle().get_valid());
    EXPECT_PRED2(SameVector, surface->get_lastPosition(), Vector3::New(5100, 0, 0));
    EXPECT_FALSE(PathCompleteAt(Vector3::New(5000, 0, 0)));
    EXPECT_TRUE(PathCompleteAt(Vector3::New(5100, 0, 0)));

    // Deactivating the object disables the surface, which takes its mesh out of the world. The
    // data object itself remains and is destroyed by hand below.
    owner.object->SetActive(false);
    EXPECT_FALSE(surface->get_dataHandle().get_valid());
    EXPECT_FALSE(PathCompleteAt(Vector3::New(5100, 0, 0)));
    PE::Object::DestroyImmediate(data);
}

TEST(NavMeshSurfaces, ASurfaceWithoutDataFollowsItsObjectWithoutRegistering)
{
    Owner owner("Bare");
    Ref<NavMeshSurface> surface = owner.Add<NavMeshSurface>();
    owner.object->get_transform()->set_position(Vector3::New(5200, 0, 0));
    LogCapture log;
    RunFrames(1);
    // The new pose is recorded even though there is nothing to register, and the attempt leaves no
    // message in the log.
    EXPECT_PRED2(SameVector, surface->get_lastPosition(), Vector3::New(5200, 0, 0));
    EXPECT_FALSE(surface->get_dataHandle().get_valid());
    EXPECT_TRUE(log.Entries().empty());
}

// The sample's managers carry no navigation project settings: every agent type is unknown there.
TEST(NavMeshSurfaces, BuildSettingsNameTheirAgentTypeAndTheirOverrides)
{
    Owner owner("Settings");
    Ref<NavMeshSurface> surface = owner.Add<NavMeshSurface>();
    // No settings exist for this number, so the surface has to build them from defaults and put
    // the number in itself.
    surface->agentType = 77;
    {
        const AI::NavMeshBuildSettings plain = surface->MakeBuildSettings();
        EXPECT_EQ(plain.m_AgentTypeID, 77);
        // While the custom switches are off, the manual flags stay 0 and the sizes are left to the
        // build.
        EXPECT_EQ(plain.m_ManualTileSize, 0);
        EXPECT_EQ(plain.m_ManualCellSize, 0);
    }
    surface->customTileSize = true;
    surface->tileSize = 64;
    surface->customVoxelSize = true;
    surface->voxelSize = 0.25f;
    // The capture starts after the first call, so the single entry expected below belongs to the
    // second call alone.
    LogCapture log;
    const AI::NavMeshBuildSettings custom = surface->MakeBuildSettings();
    EXPECT_EQ(custom.m_AgentTypeID, 77) << "the given ID stands in for the missing settings";
    EXPECT_EQ(custom.m_ManualTileSize, 1);
    EXPECT_EQ(custom.m_TileSize, 64);
    EXPECT_EQ(custom.m_ManualCellSize, 1);
    EXPECT_EQ(custom.m_CellSize, 0.25f);
    ASSERT_EQ(log.Entries().size(), 1u);
    // Only the start of the message is compared. The warning carries the instance ID of the
    // surface, so it can be traced back to its object.
    EXPECT_EQ(log.Entries()[0].message.rfind("NavMeshSurface: no build settings for agent type 77", 0), 0u);
    EXPECT_NE(log.Entries()[0].mode & kLogModeWarning, 0);
    EXPECT_EQ(log.Entries()[0].instanceID, surface->GetInstanceID());
}

// Volumes enter a build as modifier boxes: one below the surface, scaled, one elsewhere on layer 31.
TEST(NavMeshSurfaces, GatheredVolumesFollowTheScopeTheLayersAndTheAgentType)
{
    Owner root("Surface", Vector3::New(5300, 0, 0)), child("Child"),
        elsewhere("Elsewhere", Vector3::New(5400, 0, 0));
    // The child is parented first and then given a world position, so it stands at 5310 and not at
    // 5300 plus 5310.
    child.object->get_transform()->set_parent(root.object->get_transform());
    child.object->get_transform()->set_position(Vector3::New(5310, 0, 0));
    child.object->get_transform()->set_localScale(Vector3::New(2, -1, 0.5f));
    Ref<NavMeshSurface> surface = root.Add<NavMeshSurface>();
    Ref<NavMeshModifierVolume> inside = child.Add<NavMeshModifierVolume>();
    inside->areaType = 3;
    elsewhere.Add<NavMeshModifierVolume>();
    // Layer 31 is the sign bit of the mask, which makes it the one most easily lost in signed
    // arithmetic.
    elsewhere.object->set_layer(31);
    // This second volume sits on the child but is off, so it must not add to any of the counts.
    Ref<NavMeshModifierVolume> disabled = child.Add<NavMeshModifierVolume>();
    disabled->set_enabled(false);

    const struct
    {
        SourceScope scope;
        int32_t layers;
        int32_t agentType;
        int count;
    } kCases[] = {
        {SourceScope::Children, -1, 0, 1},
        {SourceScope::Everything, -1, 0, 2},
        {SourceScope::InsideBox, -1, 0, 2},
        {SourceScope::Everything, 0x7FFFFFFF, 0, 1},
        {SourceScope::Everything, int32_t(0x80000000), 0, 1},
        {SourceScope(7), -1, 0, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE("scope " + std::to_string(int(c.scope)) + " layers " + std::to_string(c.layers));
        surface->collectScope = c.scope;
        surface->includedLayers.mask = c.layers;
        // Render meshes elsewhere in the scene may come too: only the modifier boxes are counted.
        Ref<NavMeshSurface::SourceList> gathered = surface->GatherSources();
        int boxes = 0;
        // Shape 5 marks a modifier box, as opposed to the solid box of shape 2.
        for (int32_t i = 0; i < gathered->get_Count(); ++i)
            boxes += gathered->get_Item(i).m_Shape == 5 ? 1 : 0;
        EXPECT_EQ(boxes, c.count);
    }
    surface->collectScope = SourceScope::Children;
    surface->includedLayers.mask = -1;
    Ref<NavMeshSurface::SourceList> sources = surface->GatherSources();
    ASSERT_EQ(sources->get_Count(), 1);
    const AI::NavMeshBuildSource box = sources->get_Item(0);
    EXPECT_EQ(box.m_Shape, 5);
    EXPECT_EQ(box.m_Area, 3);
    // Size times the absolute lossy scale; placed at the transformed centre with scale 1.
    EXPECT_PRED2(SameVector, box.m_Size, Vector3::New(8, 3, 2));
    // The default centre lies at local y = 1, and the y scale of -1 turns it to -1. The sign of
    // the scale therefore affects the place but not the size, and since the size already holds the
    // scale, the matrix must not hold it again.
    EXPECT_EQ(box.m_Transform.m03, 5310.0f);
    EXPECT_EQ(box.m_Transform.m13, -1.0f);
    EXPECT_EQ(box.m_Transform.m00, 1.0f);
    // The surface builds for agent type 0, so a list holding just 4 takes the volume out of the
    // build.
    inside->agentTypes->Clear();
    inside->agentTypes->Add(4);
    EXPECT_EQ(surface->GatherSources()->get_Count(), 0) << "not for agent type 0";
}

TEST(NavMeshSurfaces, SourcesOnAgentsAndObstaclesAreSkippedWhenAsked)
{
    Owner owner("Surface"), walker("Walker"), post("Post"), crate("Crate");
    Ref<NavMeshSurface> surface = owner.Add<NavMeshSurface>();
    walker.Add<AI::NavMeshAgent>();
    post.Add<AI::NavMeshObstacle>();
    auto sourcesOn = [&]
    {
        auto sources = brenic::New<NavMeshSurface::SourceList>();
        for (Owner* o : {&walker, &post, &crate})
        {
            AI::NavMeshBuildSource source{};
            // The source names the transform, not the agent or obstacle. The filter has to go from
            // that component to its object and look there.
            source.m_ComponentID = o->object->get_transform()->GetInstanceID();
            sources->Add(source);
        }
        // This source belongs to no component. With nothing to look up it has to be kept, which is
        // why each count below includes it.
        AI::NavMeshBuildSource orphan{};
        sources->Add(orphan);
        return sources;
    };
    const struct
    {
        bool agents, obstacles;
        int kept;
    } kCases[] = {{true, true, 2}, {true, false, 3}, {false, true, 3}, {false, false, 4}};
    // With both switches on, the crate and the source without a component remain, hence 2. Each
    // switch turned off brings one source back.
    for (const auto& c : kCases)
    {
        surface->skipAgents = c.agents;
        surface->skipObstacles = c.obstacles;
        // The filter removes entries from the list it is given, so every case needs a fresh one.
        Ref<NavMeshSurface::SourceList> sources = sourcesOn();
        surface->SkipAgentsAndObstacles(sources);
        EXPECT_EQ(sources->get_Count(), c.kept) << c.agents << c.obstacles;
    }
}

TEST(NavMeshSurfaces, BuildBoundsHoldTheSurfaceOriginOrAreItsLocalBox)
{
    Owner owner("Surface", Vector3::New(5500, 0, 0));
    Ref<NavMeshSurface> surface = owner.Add<NavMeshSurface>();
    auto sources = brenic::New<NavMeshSurface::SourceList>();
    // With no sources the bounds are the local origin, widened by 0.1 in total, that is 0.05 on
    // each side.
    PE::Bounds empty = surface->SourcesBounds(sources);
    EXPECT_PRED2(SameVector, empty.get_center(), Vector3::get_zero());
    EXPECT_PRED2(SameVector, empty.get_size(), Vector3::New(0.1f, 0.1f, 0.1f));

    // A 2-unit box 10 units along x: the bounds reach from the origin to it.
    AI::NavMeshBuildSource source{};
    source.m_Transform =
        PE::Matrix4x4::TRS(Vector3::New(5510, 0, 0), PE::Quaternion::get_identity(), Vector3::get_one());
    source.m_Size = Vector3::New(2, 2, 2);
    source.m_Shape = 2;
    sources->Add(source);
    // Shape 9 is not a known one and must add nothing. Placed at x = 9000, it would push the
    // maximum to about 3500 if it were counted.
    AI::NavMeshBuildSource unknown = source;
    unknown.m_Shape = 9;
    unknown.m_Transform.m03 = 9000;
    sources->Add(unknown);
    const PE::Bounds reach = surface->SourcesBounds(sources);
    // The bounds are local to the surface at 5500, so the box at 5510 spans 9 to 11. Taking in the
    // origin and the margin of 0.05 gives -0.05 to 11.05.
    EXPECT_NEAR(reach.get_min().x, -0.05f, 1e-4f);
    EXPECT_NEAR(reach.get_max().x, 11.05f, 1e-4f);
    EXPECT_NEAR(reach.get_max().y, 1.05f, 1e-4f);
    EXPECT_EQ(surface->BuildBounds(sources).get_max().x, reach.get_max().x) << "scope Everything";

    surface->collectScope = SourceScope::InsideBox;
    surface->boxSize = Vector3::New(-4, 2, -6);
    // The box scope ignores the sources and adds no margin. Negative sizes are made positive, so
    // (-4, 2, -6) becomes (4, 2, 6), and the centre is the default one in local space.
    const PE::Bounds box = surface->BuildBounds(sources);
    EXPECT_PRED2(SameVector, box.get_center(), Vector3::New(0, 2, 0));
    EXPECT_PRED2(SameVector, box.get_size(), Vector3::New(4, 2, 6));
}

TEST(NavMeshSurfaces, BakedDataIsNamedAfterTheObjectAndRegisteredOnlyWhileEnabled)
{
    Owner owner("Baked Ground");
    Ref<NavMeshSurface> surface = owner.Add<NavMeshSurface>();
    // On an enabled surface a bake registers its result straight away, without a frame or a second
    // enable.
    surface->Bake();
    ASSERT_TRUE(PE::Object::op_Implicit(surface->bakedData));
    EXPECT_STREQ(brenic::Strings::ToUtf8(surface->bakedData->get_name()).c_str(), "Baked Ground");
    EXPECT_TRUE(surface->get_dataHandle().get_valid());
    Ref<AI::NavMeshData> first = surface->bakedData;

    surface->set_enabled(false);
    // Baking while disabled still replaces the data with a new object but leaves it unregistered.
    // The earlier data is a separate object, so both are destroyed below.
    surface->Bake();
    EXPECT_NE(surface->bakedData, first);
    EXPECT_FALSE(surface->get_dataHandle().get_valid());
    PE::Object::DestroyImmediate(first);
    PE::Object::DestroyImmediate(surface->bakedData);
}

struct PlacedLink
{
    AI::NavMeshLinkData data{};
    Vector3f position{0, 0, 0};
    Quaternionf rotation{0, 0, 0, 1};
    int32_t owner = 0;
};

// Reads a link back from the manager itself, so the cases compare what was really registered and
// not the component's fields.
PlacedLink Placed(Ref<NavMeshLink> link)
{
    PlacedLink placed;
    // The managed struct is filled in as if it were the native one, so the two must keep the same
    // layout. EXPECT is used because ASSERT cannot return from a function with a result; on
    // failure the defaults come back.
    EXPECT_TRUE(GetNavMeshManager().GetLink(link->get_handle().get_id(),
                                            *reinterpret_cast<::NavMeshLinkData*>(&placed.data),
                                            placed.position, placed.rotation, placed.owner));
    return placed;
}

// A link needs a mesh in the world: a square far from the others.
struct LinkWorld
{
    // The data must be declared before its registration, whose initializer uses it. The destructor
    // goes the other way and removes the registration before destroying the data.
    Ref<AI::NavMeshData> data = SquareData();
    AI::NavMeshDataInstance placed =
        AI::NavMesh::AddNavMeshData(data, Vector3::New(6000, 0, 0), PE::Quaternion::get_identity());
    ~LinkWorld()
    {
        placed.Remove();
        PE::Object::DestroyImmediate(data);
    }
};

TEST(NavMeshLinks, ALinkIsRegisteredAtItsObjectsPoseWithItsSettings)
{
    LinkWorld world;
    Owner owner("Bridge", Vector3::New(6000, 1, 2));
    // 0.36 plus 0.64 is 1, so this is already a unit rotation about y and can be compared without
    // normalising.
    const PE::Quaternion turned{0, 0.6f, 0, 0.8f};
    owner.object->get_transform()->set_rotation(turned);
    // The pose is set before the link is added, because adding it registers it at once where the
    // object stands.
    Ref<NavMeshLink> link = owner.Add<NavMeshLink>();
    ASSERT_TRUE(link->get_handle().get_valid());
    const PlacedLink placed = Placed(link);
    // The end points stay in local space, 2.5 units either way along z. The world pose is kept
    // beside them and not baked into them.
    EXPECT_PRED2(SameVector, placed.data.m_StartPosition, Vector3::New(0, 0, -2.5f));
    EXPECT_PRED2(SameVector, placed.data.m_EndPosition, Vector3::New(0, 0, 2.5f));
    EXPECT_EQ(placed.data.m_CostModifier, -1.0f);
    EXPECT_EQ(placed.data.m_Bidirectional, 1);
    EXPECT_EQ(placed.position, Vector3f(6000, 1, 2));
    EXPECT_FLOAT_EQ(placed.rotation.y, 0.6f);
    EXPECT_EQ(placed.owner, link->GetInstanceID());

    // Every setter replaces the registration with one that carries the new value.
    const struct
    {
        const char* name;
        std::function<void()> set;
        std::function<bool(const AI::NavMeshLinkData&)> carries;
    } kSetters[] = {
        {"agent type", [&] { link->set_agentTypeID(4); }, [](const auto& d) { return d.m_AgentTypeID == 4; }},
        {"start", [&] { link->set_startPoint(Vector3::New(1, 0, 0)); },
         [](const auto& d) { return d.m_StartPosition.x == 1; }},
        {"end", [&] { link->set_endPoint(Vector3::New(0, 0, 9)); },
         [](const auto& d) { return d.m_EndPosition.z == 9; }},
        {"width", [&] { link->set_width(1.5f); }, [](const auto& d) { return d.m_Width == 1.5f; }},
        {"cost", [&] { link->set_costModifier(3); }, [](const auto& d) { return d.m_CostModifier == 3.0f; }},
        {"two way", [&] { link->set_bidirectional(false); },
         [](const auto& d) { return d.m_Bidirectional == 0; }},
        {"area", [&] { link->set_area(2); }, [](const auto& d) { return d.m_Area == 2; }},
    };
    for (const auto& setter : kSetters)
    {
        SCOPED_TRACE(setter.name);
        // The handle is copied before each setter so that the old registration can be shown to be
        // gone. Changed values stay in place, so each later registration also carries the earlier
        // ones.
        const AI::NavMeshLinkInstance before = link->get_handle();
        setter.set();
        EXPECT_FALSE(before.get_valid());
        ASSERT_TRUE(link->get_handle().get_valid());
        EXPECT_TRUE(setter.carries(Placed(link).data));
    }
}

TEST(NavMeshLinks, ALinkNotFollowingKeepsItsPlaceUntilASettingChanges)
{
    LinkWorld world;
    Owner owner("Plank", Vector3::New(6000, 0, 0));
    Ref<NavMeshLink> link = owner.Add<NavMeshLink>();
    const int32_t handle = link->get_handle().get_id();
    owner.object->get_transform()->set_position(Vector3::New(6001, 0, 0));
    RunFrames(1);
    // An unchanged handle shows that the update did not touch the link at all, rather than
    // registering it again at the old place.
    EXPECT_EQ(link->get_handle().get_id(), handle);
    EXPECT_EQ(Placed(link).position, Vector3f(6000, 0, 0));
    // Changing a setting registers the link anew, and that takes the object's current pose, so the
    // move is picked up here even without following.
    link->set_width(1);
    EXPECT_EQ(Placed(link).position, Vector3f(6001, 0, 0));

    // Following, it moves with its object at the next navigation update.
    link->set_autoUpdate(true);
    owner.object->get_transform()->set_position(Vector3::New(6002, 0, 0));
    RunFrames(1);
    EXPECT_EQ(Placed(link).position, Vector3f(6002, 0, 0));
    // This was the last followed link and no surface is active, so the shared handler has to go
    // too.
    link->set_autoUpdate(false);
    EXPECT_EQ(PreUpdateHandlerCount(), 0);
}

// Followed while disabled and enabled after, a link is listed twice; a disable takes one entry out, and
// once the link is destroyed the other goes at the next navigation update, the handler with it.
TEST(NavMeshLinks, ADestroyedLinkLeavesTheFollowedList)
{
    LinkWorld world;
    Owner owner("Rope", Vector3::New(6000, 0, 0));
    Ref<NavMeshLink> link = owner.Add<NavMeshLink>();
    // The order matters: following is turned on while the link is off, which lists it once, and
    // enabling it then lists it again.
    link->set_enabled(false);
    link->set_autoUpdate(true);
    EXPECT_EQ(NavMeshLink::FollowedLinks->get_Count(), 1) << "followed while disabled";
    EXPECT_EQ(PreUpdateHandlerCount(), 1);
    link->set_enabled(true);
    EXPECT_EQ(NavMeshLink::FollowedLinks->get_Count(), 2);
    link->set_enabled(false);
    EXPECT_EQ(NavMeshLink::FollowedLinks->get_Count(), 1);
    // The link is already disabled, so destroying it runs no further disable and its last entry
    // stays behind, pointing at a destroyed object.
    PE::Object::DestroyImmediate(owner.object);
    LogCapture log;
    RunFrames(1);
    EXPECT_EQ(NavMeshLink::FollowedLinks->get_Count(), 0);
    EXPECT_EQ(PreUpdateHandlerCount(), 0);
    // The empty log shows that the update drops the dead entry without trying to register it
    // first.
    EXPECT_TRUE(log.Entries().empty());
}

TEST(NavMeshLinks, ALinkThatFailedToRegisterIsNotFollowed)
{
    LinkWorld world;
    Owner owner("Wall", Vector3::New(6000, 0, 0));
    // The object is off while the fields are set, so the first registration already sees the
    // refused area and the wish to follow.
    owner.object->SetActive(false);
    Ref<NavMeshLink> link = owner.Add<NavMeshLink>();
    link->areaType = 1; // not walkable: the navigation system refuses it
    link->followTransform = true;
    LogCapture log;
    owner.object->SetActive(true);
    EXPECT_FALSE(link->get_handle().get_valid());
    // A link joins the followed list only once it has a valid registration. Otherwise each update
    // would try the refused one again.
    EXPECT_EQ(NavMeshLink::FollowedLinks->get_Count(), 0);
    EXPECT_TRUE(log.Entries().empty()) << "no owner is set on a refused registration";
}
} // namespace GameNavigationComponentTests
