/*
 * Tests the kit's objects, the stepping of a scene, its queries, and the geometry functions called
 * directly. Tests that need a physics object run on KitFixture; the others use plain TEST. Test
 * switches force creation to fail and supply counts and events that these small static scenes
 * would not produce. The longer geometry tests are tables of cases with distances and normals
 * worked out by hand, walked by one loop.
 */
#include "Platform/PhysicsKit/PxControllerManager.h"
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PhysicsKit/Tests/KitTestFixture.h"

using namespace physx;

// Not on the fixture, which would already hold the one foundation that may exist at a time.
TEST(PhysicsKitFoundation, CreationChecksVersionOneInstanceAndTheFailSwitch)
{
    PxResetKitTestSwitches();
    CountingAllocator allocator;
    RecordingErrors errors;
    EXPECT_EQ(PxCreateFoundation(0x03030200, allocator, errors), nullptr);
    PxGetKitTestSwitches().failFoundation = true;
    EXPECT_EQ(PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors), nullptr);
    PxResetKitTestSwitches();

    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    // The same call as two lines above, refused now because the first foundation still lives.
    EXPECT_EQ(PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors), nullptr);
    EXPECT_EQ(PxCreatePhysics(0x03030200, *foundation, PxTolerancesScale()), nullptr);
    PxGetKitTestSwitches().failPhysics = true;
    EXPECT_EQ(PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale()), nullptr);
    PxResetKitTestSwitches();

    // The error level filters what reaches the callback.
    foundation->setErrorLevel(static_cast<PxErrorCode::Enum>(0xFFFFFF7D));
    // The level 0xFFFFFF7D is all ones except for 0x80 and 0x02. Both warnings are held back, and
    // the parameter error passes with its argument filled in as "bad 7".
    foundation->report(PxErrorCode::ePERF_WARNING, "f", 1, "slow");
    foundation->report(PxErrorCode::eDEBUG_WARNING, "f", 1, "odd");
    foundation->report(PxErrorCode::eINVALID_PARAMETER, "f", 1, "bad %d", 7);
    EXPECT_EQ(errors.messages, std::vector<std::string>{"bad 7"});

    // Not while the physics object lives.
    PxPhysics* physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
    ASSERT_NE(physics, nullptr);
    // This call has to leave the foundation standing, so the pointer is still good for the second
    // release further down.
    foundation->release();
    EXPECT_EQ(PxGetFoundation(), foundation);
    physics->release();
    foundation->release();
    EXPECT_EQ(PxGetFoundation(), nullptr);
    EXPECT_EQ(allocator.outstanding.load(), 0);
}

TEST_F(KitFixture, MaterialsAreNumberedInCreationOrderAndNumbersAreReused)
{
    PxMaterial* first = physics->createMaterial(1.0f, 1.0f, 0.01f);
    PxMaterial* second = physics->createMaterial(0.5f, 0.4f, 0.3f);
    PxMaterial* third = physics->createMaterial(0.2f, 0.2f, 0.2f);
    PxMaterial* zero = nullptr;
    ASSERT_EQ(physics->getMaterials(&zero, 1, 0), 1u);
    EXPECT_EQ(zero, first);
    EXPECT_EQ(second->getStaticFriction(), 0.5f);
    EXPECT_EQ(second->getDynamicFriction(), 0.4f);
    EXPECT_EQ(second->getRestitution(), 0.3f);
    EXPECT_EQ(second->getFrictionCombineMode(), PxCombineMode::eAVERAGE);
    PxMaterial* rest[4] = {};
    // The arguments are the buffer, its size and the first number wanted. Three materials from
    // number 1 on make 2, though there is room for 4.
    EXPECT_EQ(physics->getMaterials(rest, 4, 1), 2u);
    EXPECT_EQ(rest[0], second);
    EXPECT_EQ(rest[1], third);

    second->release();
    EXPECT_EQ(physics->getNbMaterials(), 2u);
    PxMaterial* again = physics->createMaterial(0, 0, 0);
    // The new material takes number 1, which the release of the second one freed, and so is listed
    // between the first and the third.
    EXPECT_EQ(physics->getMaterials(rest, 4, 0), 3u);
    EXPECT_EQ(rest[1], again);

    PxGetKitTestSwitches().failMaterials = true;
    EXPECT_EQ(physics->createMaterial(0, 0, 0), nullptr);
    // The switch makes creation fail without a report, unlike the real limit in the next test.
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(KitFixture, AtMost65535MaterialsExistAtATime)
{
    std::vector<PxMaterial*> made;
    for (PxU32 i = 0; i < PxPhysics::kMaxMaterials; ++i)
    {
        PxMaterial* material = physics->createMaterial(0, 0, 0);
        ASSERT_NE(material, nullptr);
        made.push_back(material);
    }
    // One more than the limit gives null and a single out-of-memory report.
    EXPECT_EQ(physics->createMaterial(0, 0, 0), nullptr);
    ASSERT_EQ(errors.codes.size(), 1u);
    EXPECT_EQ(errors.codes[0], PxErrorCode::eOUT_OF_MEMORY);
    // Giving back one material makes room for one, so the limit applies to living materials and
    // not to creations.
    made.back()->release();
    // The test releases none of the others, so the physics object has to free them for the
    // fixture's allocation check to hold.
    EXPECT_NE(physics->createMaterial(0, 0, 0), nullptr);
}

TEST_F(KitFixture, SceneDescriptionHoldsTheDefaultsOfItsScale)
{
    // Length and speed get different values, neither of them 1, so that a default scaled by the
    // wrong one, or by none, would show.
    PxTolerancesScale scale;
    scale.length = 2.0f;
    scale.speed = 5.0f;
    const PxSceneDesc desc(scale);
    EXPECT_FLOAT_EQ(desc.bounceThresholdVelocity, 1.0f);
    EXPECT_FLOAT_EQ(desc.frictionOffsetThreshold, 0.08f);
    EXPECT_FLOAT_EQ(desc.contactCorrelationDistance, 0.05f);
    EXPECT_FLOAT_EQ(desc.meshContactMargin, 0.02f);
    EXPECT_EQ(desc.broadPhaseType, PxBroadPhaseType::eSAP);
    EXPECT_EQ(desc.frictionType, PxFrictionType::ePATCH);
    EXPECT_EQ(desc.staticStructure, PxPruningStructure::eDYNAMIC_AABB_TREE);
    EXPECT_EQ(desc.dynamicTreeRebuildRateHint, 100u);
    EXPECT_EQ(desc.solverBatchSize, 32u);
    EXPECT_EQ(desc.maxNbContactDataBlocks, 65536u);
    EXPECT_EQ(desc.contactReportStreamBufferSize, 8192u);
    EXPECT_EQ(desc.ccdMaxPasses, 1u);
    EXPECT_FLOAT_EQ(desc.wakeCounterResetValue, 0.4f);
    EXPECT_FLOAT_EQ(desc.sanityBounds.maximum.y, 8.507059e37f);
    // Without filter shader and dispatcher the kit refuses it.
    EXPECT_FALSE(desc.isValid());
    EXPECT_EQ(physics->createScene(desc), nullptr);
    ASSERT_EQ(errors.codes.size(), 1u);
    EXPECT_EQ(errors.codes[0], PxErrorCode::eINVALID_PARAMETER);

    const PxCookingParams cooking(scale);
    EXPECT_FLOAT_EQ(cooking.skinWidth, 0.05f);
    EXPECT_FLOAT_EQ(cooking.areaTestEpsilon, 0.24f);
    EXPECT_FLOAT_EQ(cooking.meshSizePerformanceTradeOff, 0.55f);
}

TEST_F(KitFixture, StaticActorsCountByTypeAndTakeTheirShapesAlong)
{
    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    PxMaterial* material = physics->createMaterial(1, 1, 0);
    PxRigidStatic* a = MakeBoxActor(*material);
    PxRigidStatic* b = MakeBoxActor(*material);
    scene->addActor(*a);
    scene->addActor(*b);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC), 2u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC), 0u);
    PxShape* shape = nullptr;
    ASSERT_EQ(a->getShapes(&shape, 1), 1u);
    EXPECT_EQ(shape->getActor(), a);
    // The shape already belongs to the first actor, and a second one may not take it.
    EXPECT_FALSE(b->attachShape(*shape));
    EXPECT_EQ(shape->getGeometryType(), PxGeometryType::eBOX);

    shape->setRestOffset(0.0f);
    shape->setContactOffset(0.0f); // not above the rest offset
    // The refused call changed nothing, so the default contact offset is still in place.
    EXPECT_FLOAT_EQ(shape->getContactOffset(), 0.02f);
    PxFilterData data;
    data.word0 = 5;
    shape->setSimulationFilterData(data);
    EXPECT_EQ(shape->getSimulationFilterData().word0, 5u);
    // PhysX does not let a shape be a simulation shape and a trigger at once, so the first flag is
    // cleared before the other is set.
    shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
    shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
    EXPECT_FALSE(shape->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_TRUE(shape->getFlags().isSet(PxShapeFlag::eTRIGGER_SHAPE));

    PxSimulationStatistics statistics;
    scene->getSimulationStatistics(statistics);
    EXPECT_EQ(statistics.nbStaticBodies, 2u);
    EXPECT_EQ(statistics.nbDynamicBodies, 0u);
    EXPECT_EQ(statistics.nbShapes, 2u);
    // The scene holds static actors only, so the dynamic count comes from the switch: 0 without it
    // and 3 with it.
    PxGetKitTestSwitches().dynamicBodies = 3;
    scene->getSimulationStatistics(statistics);
    EXPECT_EQ(statistics.nbDynamicBodies, 3u);

    // Releasing an actor also takes it out of its scene, which leaves 1 of the 2.
    a->release();
    EXPECT_EQ(scene->getNbActors(PxActorTypeFlag::eRIGID_STATIC), 1u);
    // The scene frees the actors it still holds.
    PxControllerManager* controllers = PxCreateControllerManager(*scene);
    EXPECT_EQ(&controllers->getScene(), scene);
    // The manager was made on the scene, so it goes before TearDown releases that.
    controllers->release();
}

TEST_F(KitFixture, PhysicsIsNotReleasedWhileAScenelives)
{
    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    // Has to be refused: the scene still uses the physics object, and TearDown releases both
    // afterwards.
    physics->release();
    EXPECT_EQ(PxGetPhysics(), physics);
    ASSERT_EQ(errors.codes.size(), 1u);
    EXPECT_EQ(errors.codes[0], PxErrorCode::eINVALID_OPERATION);
}

TEST_F(KitFixture, PhysicsKitStepReleasesTheCompletionTaskAfterItsWork)
{
    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    RecordingEvents events;
    scene->setSimulationEventCallback(&events);
    for (int round = 0; round < 3; ++round)
    {
        // A new task for each round, so its flag starts out false again.
        CompletionRecorder completion;
        // Leaves the test holding a reference to the task, with nothing to run after it. The task
        // cannot start before that reference is given up below, even if the step has long
        // finished.
        completion.setContinuation(*scene->getTaskManager(), nullptr);
        ASSERT_TRUE(scene->simulate(0.02f, &completion));
        // The caller's reference keeps it from running.
        EXPECT_FALSE(scene->simulate(0.02f, &completion));
        // Now the step's own reference is the last one, and the task runs as soon as the work is
        // done.
        completion.removeReference();
        while (!completion.ran.load(std::memory_order_acquire))
            std::this_thread::yield();
        // Closes the step. Until the results are fetched another simulate is refused, as the
        // second call above was.
        EXPECT_TRUE(scene->fetchResults(true));
        // The flag is set inside run, after which the dispatcher's thread still calls release on
        // the task. Joining here keeps the task from leaving its scope before that has returned.
        dispatcher.Join();
    }
    // No step is running any more, so there is nothing to fetch. A step of no length is refused as
    // well.
    EXPECT_FALSE(scene->fetchResults(true));
    EXPECT_FALSE(scene->simulate(0.0f));
    // Three rounds give three calls: neither the refused ones in the loop nor the step of 0 is
    // counted.
    EXPECT_EQ(PxGetKitTestSwitches().simulateCalls, 3u);
    EXPECT_TRUE(events.log.empty());
}

TEST_F(KitFixture, FetchResultsHandsTheSwitchedReportsToTheCallbackOnce)
{
    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    RecordingEvents events;
    scene->setSimulationEventCallback(&events);
    PxTriggerPair triggers[2];
    // The first trigger keeps its default status, logged as 4, and this one is logged as 16.
    triggers[1].status = PxPairFlag::eNOTIFY_TOUCH_LOST;
    PxContactPairPoint points[3];
    PxContactPair pair;
    pair.contactPoints = points;
    pair.contactCount = 3;
    PxContactPairHeader header;
    PxKitTestSwitches& switches = PxGetKitTestSwitches();
    // The switches take plain pointers to the locals above, which therefore have to last until the
    // results are fetched.
    switches.triggerPairs = triggers;
    switches.triggerPairCount = 2;
    switches.contactHeader = &header;
    switches.contactPairs = &pair;
    switches.contactPairCount = 1;
    ASSERT_TRUE(scene->simulate(0.02f));
    EXPECT_TRUE(scene->fetchResults(true));
    // The order matters here: triggers are reported ahead of contacts.
    EXPECT_EQ(events.log, (std::vector<std::string>{"trigger4", "trigger16", "contact3"}));
    PxContactPairPoint copy[2];
    // The pair has 3 contacts and the buffer room for 2, so the copy stops at 2.
    EXPECT_EQ(pair.extractContacts(copy, 2), 2u);
    ASSERT_TRUE(scene->simulate(0.02f));
    EXPECT_TRUE(scene->fetchResults(true));
    // The first fetch used the switched reports up. The second step adds nothing, and the log
    // stays at 3 entries.
    EXPECT_EQ(events.log.size(), 3u);
    dispatcher.Join();
}

TEST(PhysicsKitGeometry, CapsulesAreHitOnTheirSidesAndCaps)
{
    PxCapsuleGeometry capsule;
    capsule.radius = 1.0f;
    capsule.halfHeight = 2.0f;
    const PxGeometryHolder geometry = PxGeometryHolder::of(capsule);
    PxTransform pose;
    // Capsules lie along x, so this one runs from x = -3 to 3 with its caps, 1 thick all round the
    // line at z = 10.
    pose.p = PxVec3(0, 0, 10);
    // The ray at x = 2.5 passes the cap's centre at 0.5, so it meets the surface sqrt(1 - 0.25) =
    // sqrt(0.75) before z = 10. At 3.5 it is past the tip at 3. A reach of 8.9 ends just short of
    // the side at 9. A ray that starts inside reports distance 0 and its own direction reversed as
    // the normal.
    const struct Case
    {
        const char* name;
        PxVec3 origin;
        PxVec3 direction;
        float maxDistance;
        bool hits;
        float distance;
        PxVec3 normal;
    } cases[] = {
        {"side", PxVec3(1, 0, 0), PxVec3(0, 0, 1), 100, true, 9, PxVec3(0, 0, -1)},
        {"cap along the axis", PxVec3(-10, 0, 10), PxVec3(1, 0, 0), 100, true, 7, PxVec3(-1, 0, 0)},
        {"rounded end", PxVec3(2.5f, 0, 0), PxVec3(0, 0, 1), 100, true, 10 - std::sqrt(0.75f),
         PxVec3(0.5f, 0, -std::sqrt(0.75f))},
        {"past the end", PxVec3(3.5f, 0, 0), PxVec3(0, 0, 1), 100, false, 0, PxVec3()},
        {"out of reach", PxVec3(0, 0, 0), PxVec3(0, 0, 1), 8.9f, false, 0, PxVec3()},
        {"inside", PxVec3(2.5f, 0, 10), PxVec3(0, 1, 0), 100, true, 0, PxVec3(0, -1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxGeomRaycastHit hit;
        ASSERT_EQ(PxGeometryQuery::raycast(c.origin, c.direction, geometry, pose, c.maxDistance, hit),
                  c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
    }

    // Turned a quarter about z, the capsule stands along y.
    pose.q.z = std::sqrt(0.5f);
    // z and w are the sine and cosine of 45 degrees, half the angle of the turn.
    pose.q.w = std::sqrt(0.5f);
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(geometry, pose);
    EXPECT_NEAR(bounds.maximum.x, 1.0f, 1e-5f);
    // The half height and the radius add up to 2 + 1 along y, while z still reaches 1 to either
    // side of 10.
    EXPECT_NEAR(bounds.maximum.y, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.minimum.z, 9.0f, 1e-5f);
    const PxVec3 top = PxGeometryQuery::closestPoint(PxVec3(0, 10, 10), geometry, pose);
    EXPECT_NEAR(top.y, 3.0f, 1e-5f);
    const PxVec3 side = PxGeometryQuery::closestPoint(PxVec3(5, 1, 10), geometry, pose);
    // The point is level with the straight part, which ends at y = 2, so the closest one is at the
    // same height, one radius out from the axis.
    EXPECT_NEAR(side.x, 1.0f, 1e-5f);
    EXPECT_NEAR(side.y, 1.0f, 1e-5f);
    const PxVec3 inside = PxGeometryQuery::closestPoint(PxVec3(0.5f, -2.5f, 10), geometry, pose);
    // The point is 0.5 beside and 0.5 below the lower cap's centre at y = -2. That is about 0.71
    // away, within the radius, and a point inside comes back unchanged.
    EXPECT_NEAR(inside.y, -2.5f, 1e-6f);
}

namespace
{
// Blocks or touches every shape but the one it drops; counts its calls.
class TestFilter : public PxQueryFilterCallback
{
public:
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidStatic*,
                                   PxHitFlags&) override
    {
        ++preCalls;
        return shape == dropped ? PxQueryHitType::eNONE : type;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        ++postCalls;
        // The base hit type has no distance, so the hit is cast to the located kind. This holds
        // for the raycasts in which the filter is used here.
        const PxReal distance = static_cast<const PxLocationHit&>(hit).distance;
        // A distance of 0 means that the ray started inside the shape, and such hits are dropped.
        return distance > 0.0f ? type : PxQueryHitType::eNONE;
    }
    PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
    const PxShape* dropped = nullptr;
    int preCalls = 0;
    int postCalls = 0;
};

// Receives touches in portions of at most 128, the size of its buffer. Each call notes the size of
// the portion and copies its distances, because the same buffer serves the next portion.
struct TouchCollector : PxHitCallback<PxRaycastHit>
{
    PxRaycastHit buffer[128];
    std::vector<PxReal> distances;
    std::vector<PxU32> batches;
    TouchCollector() : PxHitCallback<PxRaycastHit>(buffer, 128) {}
    bool processTouches(const PxRaycastHit* hits, PxU32 count) override
    {
        batches.push_back(count);
        for (PxU32 i = 0; i < count; ++i)
            distances.push_back(hits[i].distance);
        // True lets the query go on after this portion; false would end it.
        return true;
    }
};
} // namespace

TEST_F(KitFixture, SceneRaycastsSortShapesThroughTheFilterAndFlushTouchesInBatches)
{
    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    PxMaterial* material = physics->createMaterial(1, 1, 0);
    // 300 thin boxes stacked along z, 1 apart, the first face at z = 9.95.
    std::vector<PxShape*> shapes;
    for (int i = 0; i < 300; ++i)
    {
        PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
        PxBoxGeometry box;
        box.halfExtents = PxVec3(1, 1, 0.05f);
        PxMaterial* materials[] = {material};
        PxShape* shape = physics->createShape(PxGeometryHolder::of(box), materials, 1);
        actor->attachShape(*shape);
        PxTransform pose;
        // Box i is centred at 10 + i and half 0.05 thick, so its near face is at 9.95 + i.
        pose.p = PxVec3(0, 0, 10.0f + PxReal(i));
        actor->setGlobalPose(pose);
        scene->addActor(*actor);
        shapes.push_back(shape);
    }
    const PxVec3 origin(0, 0, 0), forward(0, 0, 1);
    // The two filter flags are what bring the callback's preFilter and postFilter into play; the
    // queries below that pass no filter data run without them.
    const PxQueryFilterData filtered(PxQueryFlags(PxQueryFlag::eSTATIC) | PxQueryFlag::ePREFILTER |
                                     PxQueryFlag::ePOSTFILTER);

    TestFilter filter;
    filter.dropped = shapes[0];
    PxRaycastBuffer closest;
    ASSERT_TRUE(scene->raycast(origin, forward, 1000.0f, closest, PxHitFlags(PxHitFlag::eDEFAULT, 0),
                               filtered, &filter));
    // The pre-filter drops box 0, so box 1 is the nearest block, with its face at 11 - 0.05 =
    // 10.95.
    EXPECT_EQ(closest.block.shape, shapes[1]);
    EXPECT_NEAR(closest.block.distance, 10.95f, 1e-4f);
    EXPECT_NEAR(closest.block.normal.z, -1.0f, 1e-6f);
    // The query tree leaves out the boxes beyond the nearest block.
    EXPECT_LE(filter.preCalls, 8);

    // Out of reach, and a shape that is no scene-query shape, are not hit.
    EXPECT_FALSE(scene->raycast(origin, forward, 9.0f, closest));
    // The next raycast takes no filter callback, so the cleared flag alone is what hides box 0. It
    // is set again afterwards for the queries that follow.
    shapes[0]->setFlag(PxShapeFlag::eSCENE_QUERY_SHAPE, false);
    ASSERT_TRUE(scene->raycast(origin, forward, 1000.0f, closest));
    EXPECT_EQ(closest.block.shape, shapes[1]);
    shapes[0]->setFlag(PxShapeFlag::eSCENE_QUERY_SHAPE, true);

    // Any hit stops at the first block.
    TestFilter anyFilter;
    PxQueryFilterData any = filtered;
    any.flags |= PxQueryFlag::eANY_HIT;
    EXPECT_TRUE(scene->raycast(origin, forward, 1000.0f, closest, PxHitFlags(), any, &anyFilter));
    // The first accepted hit ends the query, so the post-filter is asked once although 300 boxes
    // lie along the ray.
    EXPECT_EQ(anyFilter.postCalls, 1);

    TestFilter touch;
    touch.type = PxQueryHitType::eTOUCH;
    TouchCollector all;
    EXPECT_TRUE(scene->raycast(origin, forward, 1000.0f, all, PxHitFlags(), filtered, &touch));
    // Touches do not stop the ray: it passes through all 300 boxes, and the query still returns
    // true without a block.
    EXPECT_FALSE(all.hasBlock);
    EXPECT_EQ(all.distances.size(), 300u);
    // Two full buffers and the rest: 128 + 128 + 44 = 300.
    EXPECT_EQ(all.batches, (std::vector<PxU32>{128, 128, 44}));

    // A ray starting inside the first box: the post-filter drops its hit at distance 0.
    TouchCollector fromInside;
    scene->raycast(PxVec3(0, 0, 10), forward, 1000.0f, fromInside, PxHitFlags(), filtered, &touch);
    // The ray starts at z = 10, the centre of box 0. The other 299 lie ahead of it and are kept.
    EXPECT_EQ(fromInside.distances.size(), 299u);
}

TEST_F(KitFixture, BoxOverlapsFindBoxesSpheresAndCapsulesTheyTouch)
{
    PxQuat quarterZ;
    quarterZ.z = std::sqrt(0.5f);
    quarterZ.w = std::sqrt(0.5f);
    PxBoxGeometry unit;
    unit.halfExtents = PxVec3(1, 1, 1);
    PxBoxGeometry longBox;
    longBox.halfExtents = PxVec3(3, 0.5f, 0.5f);
    PxSphereGeometry ball;
    ball.radius = 1.0f;
    PxCapsuleGeometry capsule;
    capsule.radius = 0.5f;
    capsule.halfHeight = 2.0f;
    auto at = [](PxReal x, PxReal y, PxReal z, PxQuat q = PxQuat())
    {
        PxTransform t;
        t.p = PxVec3(x, y, z);
        t.q = q;
        return t;
    };
    // The long box at y = 3.4 ends at 2.9 lying down, but reaches 0.4 when upright. The ball at
    // (1.75, 1.75) is 0.75 * sqrt(2), about 1.06, from the nearest edge and so beyond its radius
    // of 1, although their bounds overlap. The upright capsule reaches 2.5 down: from 3.4 to 0.9,
    // which overlaps, and from 3.6 to 1.1, which does not.
    struct Case
    {
        PxGeometryHolder other;
        PxTransform pose;
        bool overlaps;
    };
    const Case cases[] = {
        {PxGeometryHolder::of(unit), at(1.9f, 0, 0), true},
        {PxGeometryHolder::of(unit), at(2.1f, 0, 0), false},
        {PxGeometryHolder::of(longBox), at(0, 3.4f, 0), false},
        {PxGeometryHolder::of(longBox), at(0, 3.4f, 0, quarterZ), true}, // turned upright, it reaches down
        {PxGeometryHolder::of(unit), at(2.3f, 2.3f, 0, quarterZ), false},
        {PxGeometryHolder::of(ball), at(1.9f, 0, 0), true},
        {PxGeometryHolder::of(ball), at(1.75f, 1.75f, 0), false}, // near the edge, beyond the corner's reach
        {PxGeometryHolder::of(capsule), at(0, 3.4f, 0, quarterZ), true},
        {PxGeometryHolder::of(capsule), at(0, 3.6f, 0, quarterZ), false},
        {PxGeometryHolder::of(capsule), at(0, 1.4f, 0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PxGeometryQuery::overlapBox(unit, PxTransform(), c.other, c.pose), c.overlaps)
            << c.pose.p.x << " " << c.pose.p.y;

    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    PxMaterial* material = physics->createMaterial(1, 1, 0);
    PxRigidStatic* near = MakeBoxActor(*material);
    PxRigidStatic* far = MakeBoxActor(*material);
    far->setGlobalPose(at(10, 0, 0));
    scene->addActor(*near);
    scene->addActor(*far);
    PxOverlapBufferN<1> found;
    // The box at x = 1.5 spans 0.5 to 2.5 and overlaps the near one, which ends at 1. The far one
    // starts at 9.
    EXPECT_TRUE(scene->overlap(unit, at(1.5f, 0, 0), found));
    ASSERT_TRUE(found.hasBlock);
    EXPECT_EQ(found.block.actor, near);
    // From 4 to 6 there is neither box.
    EXPECT_FALSE(scene->overlap(unit, at(5, 0, 0), found));
}

TEST_F(KitFixture, ThePhysicsObjectCountsLiveShapesAndTheSwitchedExtraOnes)
{
    PxMaterial* material = physics->createMaterial(1, 1, 0);
    const PxU32 before = physics->getNbShapes();
    PxRigidStatic* actor = MakeBoxActor(*material);
    EXPECT_EQ(physics->getNbShapes(), before + 1);
    // The switch adds to the living shapes: 1 + 10 = 11 now, and 10 once the actor has taken its
    // box along.
    PxGetKitTestSwitches().extraShapes = 10;
    EXPECT_EQ(physics->getNbShapes(), before + 11);
    actor->release();
    EXPECT_EQ(physics->getNbShapes(), before + 10);
}

TEST(PhysicsKitGeometry, PointDistanceIsZeroInsideAndMeasuresToTheSurfaceOutside)
{
    PxSphereGeometry ball;
    ball.radius = 2.0f;
    PxTransform pose;
    pose.p = PxVec3(0, 5, 0);
    PxVec3 closest;
    // (0, 6, 0) is 1 from the centre, within the radius of 2, so the distance is 0 and the closest
    // point is the point itself.
    EXPECT_EQ(PxGeometryQuery::pointDistance(PxVec3(0, 6, 0), PxGeometryHolder::of(ball), pose, &closest),
              0.0f);
    EXPECT_FLOAT_EQ(closest.y, 6.0f);
    EXPECT_FLOAT_EQ(
        PxGeometryQuery::pointDistance(PxVec3(0, 10, 0), PxGeometryHolder::of(ball), pose, &closest), 3.0f);
    // The top of the ball is at 5 + 2 = 7, 3 below the point at 10.
    EXPECT_FLOAT_EQ(closest.y, 7.0f);
}

TEST_F(KitFixture, TheQueryTreeFollowsActorsPosesAndGeometries)
{
    ThreadDispatcher dispatcher;
    ASSERT_NE(MakeScene(dispatcher), nullptr);
    PxMaterial* material = physics->createMaterial(1, 1, 0);
    std::vector<PxRigidStatic*> row;
    for (int i = 0; i < 40; ++i)
    {
        PxRigidStatic* actor = MakeBoxActor(*material);
        PxTransform pose;
        // Boxes 2 wide stand 3 apart: box 10 covers x from 29 to 31 and box 11 from 32 to 34, so a
        // ray at 31.5 falls between them.
        pose.p = PxVec3(PxReal(i) * 3.0f, 0, 0);
        actor->setGlobalPose(pose);
        scene->addActor(*actor);
        row.push_back(actor);
    }
    const PxVec3 down(0, -1, 0);
    PxRaycastBuffer hit;
    ASSERT_TRUE(scene->raycast(PxVec3(30, 10, 0), down, 100, hit));
    EXPECT_EQ(hit.block.actor, row[10]);
    EXPECT_FALSE(scene->raycast(PxVec3(31.5f, 10, 0), down, 100, hit)) << "between two boxes";

    // Moved, grown and removed after the tree was built: the next query sees each change.
    PxTransform moved;
    moved.p = PxVec3(500, 0, 0);
    row[10]->setGlobalPose(moved);
    // The old place has to be empty and the new one has to answer. A tree that kept the bounds
    // from its building would get both wrong.
    EXPECT_FALSE(scene->raycast(PxVec3(30, 10, 0), down, 100, hit));
    ASSERT_TRUE(scene->raycast(PxVec3(500, 10, 0), down, 100, hit));
    EXPECT_EQ(hit.block.actor, row[10]);
    PxShape* shape = nullptr;
    row[11]->getShapes(&shape, 1);
    PxBoxGeometry wide;
    // Box 11, centred at x = 33, now starts at 31 instead of 32 and covers the gap at 31.5.
    wide.halfExtents = PxVec3(2, 1, 1);
    shape->setGeometry(PxGeometryHolder::of(wide));
    ASSERT_TRUE(scene->raycast(PxVec3(31.5f, 10, 0), down, 100, hit));
    EXPECT_EQ(hit.block.actor, row[11]);
    row[11]->release();
    // The gap is open again, so the released actor's shape no longer answers queries.
    EXPECT_FALSE(scene->raycast(PxVec3(31.5f, 10, 0), down, 100, hit));
}

TEST(PhysicsKitGeometry, SpheresSweptAgainstBoxesSpheresAndCapsulesTouchTheRoundedShapes)
{
    PxBoxGeometry box;
    box.halfExtents = PxVec3(1, 1, 1);
    PxSphereGeometry ball;
    ball.radius = 1.0f;
    PxCapsuleGeometry capsule;
    capsule.radius = 1.0f;
    capsule.halfHeight = 2.0f;
    PxTransform origin;
    PxTransform far;
    far.p = PxVec3(0, 0, 10);
    PxTransform turned; // a quarter about z: the box's x face looks along y
    turned.q.z = std::sqrt(0.5f);
    turned.q.w = std::sqrt(0.5f);
    // The components of the unit vectors along (1, 1, 0) and (1, 1, 1), used for the edge and
    // corner cases.
    const float r2 = std::sqrt(0.5f), r3 = std::sqrt(1.0f / 3.0f);
    // With eMTD a sweep that starts in an overlap reports its depth as a negative distance. At y =
    // 1.2 the sphere's lowest point is at 0.7, 0.3 below the face; at 0.9 it is 0.6 below. These
    // normals point from the sphere into the shape, opposite to those of a hit after some travel.
    // Without the flag the distance is 0 and the normal is the direction reversed.
    const PxHitFlags mtd = PxHitFlags(PxHitFlag::eDEFAULT) | PxHitFlag::eMTD;
    // A sphere of radius 0.5 stops like a point on the shape grown by 0.5. On the face that is 5 -
    // 1.5 = 3.5, and from (3, 3) to the edge at (1, 1) it is 2 * sqrt(2) - 0.5. At z = 1.3 the
    // centre is 0.3 past the edge and stops 0.4 above it: 5 - 1.4 = 3.6, with the normal (0, 0.4,
    // 0.3) / 0.5. At 1.6 it is 0.6 past and misses.
    const struct Case
    {
        const char* name;
        PxGeometryHolder geometry;
        PxTransform pose;
        PxVec3 start;
        PxVec3 direction;
        float maxDistance;
        PxHitFlags flags;
        bool hits;
        float distance;
        PxVec3 normal;
    } cases[] = {
        {"face", PxGeometryHolder::of(box), origin, PxVec3(0, 5, 0), PxVec3(0, -1, 0), 10,
         PxHitFlag::eDEFAULT, true, 3.5f, PxVec3(0, 1, 0)},
        {"turned face", PxGeometryHolder::of(box), turned, PxVec3(0, 5, 0), PxVec3(0, -1, 0), 10,
         PxHitFlag::eDEFAULT, true, 3.5f, PxVec3(0, 1, 0)},
        {"edge", PxGeometryHolder::of(box), origin, PxVec3(3, 3, 0), PxVec3(-r2, -r2, 0), 10,
         PxHitFlag::eDEFAULT, true, 2.0f * std::sqrt(2.0f) - 0.5f, PxVec3(r2, r2, 0)},
        {"corner", PxGeometryHolder::of(box), origin, PxVec3(3, 3, 3), PxVec3(-r3, -r3, -r3), 10,
         PxHitFlag::eDEFAULT, true, 2.0f * std::sqrt(3.0f) - 0.5f, PxVec3(r3, r3, r3)},
        {"rounded edge", PxGeometryHolder::of(box), origin, PxVec3(0, 5, 1.3f), PxVec3(0, -1, 0), 10,
         PxHitFlag::eDEFAULT, true, 3.6f, PxVec3(0, 0.8f, 0.6f)},
        {"past the edge", PxGeometryHolder::of(box), origin, PxVec3(0, 5, 1.6f), PxVec3(0, -1, 0), 10,
         PxHitFlag::eDEFAULT, false, 0, PxVec3()},
        {"out of reach", PxGeometryHolder::of(box), origin, PxVec3(0, 5, 0), PxVec3(0, -1, 0), 3.4f,
         PxHitFlag::eDEFAULT, false, 0, PxVec3()},
        {"standing still away", PxGeometryHolder::of(box), origin, PxVec3(0, 5, 0), PxVec3(0, 0, 0), 10,
         PxHitFlag::eDEFAULT, false, 0, PxVec3()},
        {"sphere", PxGeometryHolder::of(ball), far, PxVec3(0, 0, 0), PxVec3(0, 0, 1), 10, PxHitFlag::eDEFAULT,
         true, 8.5f, PxVec3(0, 0, -1)},
        {"capsule side", PxGeometryHolder::of(capsule), far, PxVec3(1, 0, 0), PxVec3(0, 0, 1), 10,
         PxHitFlag::eDEFAULT, true, 8.5f, PxVec3(0, 0, -1)},
        {"capsule end", PxGeometryHolder::of(capsule), far, PxVec3(-10, 0, 10), PxVec3(1, 0, 0), 10,
         PxHitFlag::eDEFAULT, true, 6.5f, PxVec3(-1, 0, 0)},
        {"starts touching", PxGeometryHolder::of(box), origin, PxVec3(0, 1.5f, 0), PxVec3(0, -1, 0), 10, mtd,
         true, 0, PxVec3(0, -1, 0)},
        {"starts overlapping", PxGeometryHolder::of(box), origin, PxVec3(0, 1.2f, 0), PxVec3(1, 0, 0), 10,
         mtd, true, -0.3f, PxVec3(0, -1, 0)},
        {"starts inside", PxGeometryHolder::of(box), origin, PxVec3(0, 0.9f, 0), PxVec3(1, 0, 0), 10, mtd,
         true, -0.6f, PxVec3(0, -1, 0)},
        {"starts inside without depth", PxGeometryHolder::of(box), origin, PxVec3(0, 0.9f, 0),
         PxVec3(1, 0, 0), 10, PxHitFlag::eDEFAULT, true, 0, PxVec3(-1, 0, 0)},
        {"starts inside a sphere", PxGeometryHolder::of(ball), far, PxVec3(0, 0, 10.5f), PxVec3(1, 0, 0), 10,
         mtd, true, -1.0f, PxVec3(0, 0, -1)},
    };
    PxSphereGeometry sphere;
    sphere.radius = 0.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PxTransform at;
        at.p = c.start;
        PxSweepHit hit;
        ASSERT_EQ(
            PxGeometryQuery::sweep(c.direction, c.maxDistance, sphere, at, c.geometry, c.pose, hit, c.flags),
            c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
        // A sweep that starts in contact has not travelled to a touch, so its position is left
        // unchecked.
        if (hit.distance > 0.0f)
        {
            // The touch lies on the shape: the sphere's centre there is one radius off along the normal.
            const PxVec3 centre(c.start.x + c.direction.x * hit.distance,
                                c.start.y + c.direction.y * hit.distance,
                                c.start.z + c.direction.z * hit.distance);
            EXPECT_NEAR(hit.position.x + hit.normal.x * 0.5f, centre.x, 1e-4f);
            EXPECT_NEAR(hit.position.y + hit.normal.y * 0.5f, centre.y, 1e-4f);
            EXPECT_NEAR(hit.position.z + hit.normal.z * 0.5f, centre.z, 1e-4f);
        }
    }
}

TEST_F(KitFixture, GeometriesAndPosesThatAreNotFiniteAndPositiveAreRefused)
{
    PxMaterial* material = physics->createMaterial(1, 1, 0);
    const float nan = std::nanf(""), inf = INFINITY;
    PxBoxGeometry box;
    PxSphereGeometry ball;
    PxCapsuleGeometry capsule;
    capsule.radius = 1.0f;
    capsule.halfHeight = -1.0f;
    // The list is built from top to bottom, so the first entry sees the box without a size before
    // the second one gives it a NaN.
    const PxGeometryHolder refused[] = {
        PxGeometryHolder::of(box), // no size
        [&]
        {
            box.halfExtents = PxVec3(1, nan, 1);
            return PxGeometryHolder::of(box);
        }(),
        [&]
        {
            ball.radius = inf;
            return PxGeometryHolder::of(ball);
        }(),
        PxGeometryHolder::of(capsule),
    };
    for (const PxGeometryHolder& geometry : refused)
        EXPECT_EQ(physics->createShape(geometry, &material, 1), nullptr);
    // One report for each of the four refused shapes.
    EXPECT_EQ(errors.codes.size(), 4u);

    capsule.halfHeight = 0.0f; // a capsule may be a sphere
    PxShape* shape = physics->createShape(PxGeometryHolder::of(capsule), &material, 1);
    ASSERT_NE(shape, nullptr);
    PxCapsuleGeometry bad = capsule;
    bad.radius = nan;
    shape->setGeometry(PxGeometryHolder::of(bad));
    ball.radius = 2.0f;
    shape->setGeometry(PxGeometryHolder::of(ball)); // another kind
    // Both changes were refused, the NaN radius and the sphere in place of a capsule, and the
    // shape is as it was made.
    EXPECT_EQ(shape->getGeometryType(), PxGeometryType::eCAPSULE);
    EXPECT_EQ(shape->getGeometry().capsule.radius, 1.0f);

    PxRigidStatic* actor = physics->createRigidStatic(PxTransform());
    PxTransform moved;
    moved.p = PxVec3(1, 2, 3);
    actor->setGlobalPose(moved);
    PxTransform lost = moved;
    lost.q.w = nan;
    actor->setGlobalPose(lost);
    lost = moved;
    lost.p.z = -inf;
    actor->setGlobalPose(lost);
    // Both bad poses were refused whole: the position and rotation are still those of the last
    // good one.
    EXPECT_EQ(actor->getGlobalPose().p.z, 3.0f);
    EXPECT_EQ(actor->getGlobalPose().q.w, 1.0f);
    // Four shapes, two geometries and two poses were refused, which makes 8 reports.
    EXPECT_EQ(errors.codes.size(), 8u);
    EXPECT_EQ(errors.codes.back(), PxErrorCode::eINVALID_PARAMETER);
    // This shape was never attached to an actor, so the test has to release it itself.
    shape->release();
    actor->release();
    material->release();
}
