/*
 * Builds small physics scenes and checks what the particle queries report about them. Most tests
 * place colliders through the fixture, pack paths into four-column groups, and pass them to
 * `PhysXRaycast`, which either appends hit candidates or writes a result per column. State such as
 * `filter` and `hits` lives in the fixture, so a test can change one setting, sweep the same path
 * again and compare. Colliders need the physics manager that `SetUp` installs, and they are
 * destroyed before it goes. The push force is checked separately, without a scene, because it is
 * computed from plain values.
 */
#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxRigidStatic.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Queries/ParticleCollisionQueries.h"
#include "Runtime/Physics/Queries/PhysXRaycast.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Batches of particles swept against the colliders of the kit scene, and tested against a list of them.

namespace
{
struct Particle
{
    int32_t index;
    Vector3f start;
    Vector3f end;
    // Full radius of the particle. The sweep itself uses a somewhat smaller sphere, but expected
    // resting points are worked out from this value.
    float radius;
};

// Up to four particles in one group; empty columns repeat the first particle's path with no index.
template <class Group>
Group MakeGroup(std::initializer_list<Particle> particles)
{
    Group group{};
    // Read before the loop because it pads the columns past the end of the list, so the list must
    // hold at least one particle. Entries after the fourth are ignored.
    const Particle first = *particles.begin();
    for (int column = 0; column < 4; ++column)
    {
        // The two branches differ in value category, so the result is a temporary copy, which the
        // const reference keeps alive until the end of this pass.
        const Particle& p = column < int(particles.size())
                                ? *(particles.begin() + column)
                                : Particle{-1, first.start, first.end, first.radius};
        group.index[column] = p.index;
        group.startX[column] = p.start.x;
        group.startY[column] = p.start.y;
        group.startZ[column] = p.start.z;
        group.endX[column] = p.end.x;
        group.endY[column] = p.end.y;
        group.endZ[column] = p.end.z;
        group.radius[column] = p.radius;
    }
    return group;
}

// The comparison is strict, so a NaN component fails. Near x = 3000 neighbouring floats are about
// 0.00024 apart, so the default tolerance demands an exact match there, while it leaves real slack
// for values near 1.
testing::AssertionResult ParticleNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
        std::fabs(a.z - b.z) < tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

class ParticleCollisionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        physx::PxResetKitTestSwitches();
        ClearLogMessageOnceSet();
        manager = &InstallPhysicsManager();
        // Turned on so that the sweep has to skip triggers by itself: the trigger test expects no
        // hit even with this global setting.
        GetPhysicsQuery().SetQueriesHitTriggers(true);
        // Well above the number of colliders any test places, so the limit has no effect until a
        // test lowers it.
        filter.maxCollisionShapes = 16;
    }
    void TearDown() override
    {
        // The objects go while the manager is still installed, since their colliders belong to its
        // scene. googletest runs this even after a failed ASSERT, so nothing stays behind for the
        // next test.
        for (GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        UninstallPhysicsManager(*manager);
        physx::PxResetKitTestSwitches();
    }
    template <class T>
    T& Make(const Vector3f& position)
    {
        GameObject* object =
            NewGameObjectWithComponents("Thing", "Transform", T::GetClassTypeRecord()->className, nullptr);
        // Recorded for `TearDown`, which destroys the object. The returned reference is therefore
        // good until the test ends, and the test must not destroy the object itself.
        objects.push_back(object);
        // Placed before `PostLoad`, so the collider is set up at its final position.
        static_cast<Transform*>(object->GetTransformComponent())->SetPosition(position);
        T& collider = *object->QueryComponent<T>();
        collider.PostLoad(kPostLoadDefault);
        return collider;
    }
    // `size` is the full edge length: a size of 2 at y = 0 puts the top face at y = 1.
    BoxCollider& MakeBox(const Vector3f& position, const Vector3f& size)
    {
        BoxCollider& box = Make<BoxCollider>(position);
        box.SetSize(size);
        return box;
    }
    // `count` bounds particle indices, not columns: an index at or above it yields no hit. Padding
    // columns carry -1 and add no hits either, so a group made from one particle gives at most
    // one.
    void Sweep(std::initializer_list<ParticleSweepGroup> list, uint32_t count)
    {
        dynamic_array<ParticleSweepGroup> groups(kMemTempAlloc);
        for (const ParticleSweepGroup& group : list)
            groups.push_back(group);
        // Emptied first so that the size seen by a test belongs to the latest sweep alone.
        hits.clear();
        raycast.SweepParticleBatch(Vector4f(0.02f, 0.02f, 0.02f, 0.02f), groups, count, filter, hits, forces);
    }

    PhysicsManager* manager = nullptr;
    std::vector<GameObject*> objects;
    PhysXRaycast raycast;
    CollisionQueryFilter filter;
    dynamic_array<CollisionCandidate> hits{kMemTempAlloc};
    dynamic_array<ColliderForceRecord> forces{kMemTempAlloc};
};

TEST_F(ParticleCollisionFixture, AFallingParticleRestsOnTheBoxAndOneStartingInsideIsPutBackOutside)
{
    BoxCollider& box = MakeBox(Vector3f(3000, 0, 0), Vector3f(2, 2, 2));
    Sweep({MakeGroup<ParticleSweepGroup>({
              {0, Vector3f(3000, 3, 0), Vector3f(3000, 0.5f, 0), 0.2f},
              {1, Vector3f(3000.5f, 0.9f, 0), Vector3f(3000.5f, 0.8f, 0), 0.2f},
              {5, Vector3f(3000, 3, 0.5f), Vector3f(3000, 0.5f, 0.5f), 0.2f}, // past the count
              {2, Vector3f(3000, 30, 0), Vector3f(3000, 29, 0), 0.2f},        // nothing below it
          })},
          3);
    // An ASSERT, because the lines below index `hits` and would read past its end if a hit were
    // missing.
    ASSERT_EQ(hits.size(), 2u);
    const CollisionCandidate& falling = hits[0];
    EXPECT_EQ(falling.particleIndex, 0);
    EXPECT_TRUE(ParticleNear(falling.start, Vector3f(3000, 3, 0)));
    EXPECT_TRUE(ParticleNear(falling.direction, Vector3f(0, -1, 0)));
    EXPECT_TRUE(ParticleNear(falling.normal, Vector3f(0, 1, 0)));
    // The centre one radius above the top face.
    EXPECT_TRUE(ParticleNear(falling.point, Vector3f(3000, 1.2f, 0)));
    EXPECT_EQ(falling.colliderID, box.GetInstanceID());
    // With no rigid body on the object, the collider's own ID stands in as the body ID.
    EXPECT_EQ(falling.bodyID, box.GetInstanceID());

    const CollisionCandidate& inside = hits[1];
    EXPECT_EQ(inside.particleIndex, 1);
    EXPECT_TRUE(ParticleNear(inside.normal, Vector3f(0, 1, 0))) << "out of the box";
    EXPECT_TRUE(ParticleNear(inside.point, Vector3f(3000.5f, 1.2f, 0))) << "outside it";
    EXPECT_TRUE(forces.empty()) << "no collider is on a rigid body";
}

TEST_F(ParticleCollisionFixture, AStartExactlyTouchingTriggersAndMaskedLayersGiveNoHit)
{
    // A particle of radius 1 sweeps a sphere of 1 - 0.151: placed so that it exactly touches a sphere
    // collider of that radius at its start.
    const float swept = std::max(1.0f - 0.151f * 1.0f, 1e-6f);
    SphereCollider& ball = Make<SphereCollider>(Vector3f(3100, 0, 0));
    ball.SetRadius(swept);
    Sweep({MakeGroup<ParticleSweepGroup>(
              {{0, Vector3f(3100, 2 * swept, 0), Vector3f(3100, 2 * swept - 1, 0), 1}})},
          1);
    EXPECT_TRUE(hits.empty());
    Sweep({MakeGroup<ParticleSweepGroup>(
              {{0, Vector3f(3100, 2 * swept - 0.01f, 0), Vector3f(3100, 2 * swept - 1, 0), 1}})},
          1);
    EXPECT_EQ(hits.size(), 1u) << "a little deeper it counts";

    BoxCollider& trigger = MakeBox(Vector3f(3200, 0, 0), Vector3f(2, 2, 2));
    trigger.SetIsTrigger(true);
    // One path serves the remaining cases. Each empty result is paired with a sweep that does hit,
    // which shows that the setting, not the geometry, removed the hit.
    const ParticleSweepGroup onTrigger =
        MakeGroup<ParticleSweepGroup>({{0, Vector3f(3200, 3, 0), Vector3f(3200, 0, 0), 0.2f}});
    Sweep({onTrigger}, 1);
    EXPECT_TRUE(hits.empty()) << "triggers are passed through";
    trigger.SetIsTrigger(false);
    Sweep({onTrigger}, 1);
    EXPECT_EQ(hits.size(), 1u);

    trigger.GetGameObject().SetLayer(8);
    // One bit per layer: this mask accepts every layer but 8, and the next one accepts layer 8
    // alone.
    filter.collidesWith = ~(1u << 8);
    Sweep({onTrigger}, 1);
    EXPECT_TRUE(hits.empty()) << "layer 8 left out";
    filter.collidesWith = 1u << 8;
    Sweep({onTrigger}, 1);
    EXPECT_EQ(hits.size(), 1u);
    // The mask still accepts the box's layer here, so the empty result comes from the limit of
    // zero.
    filter.maxCollisionShapes = 0;
    Sweep({onTrigger}, 1);
    EXPECT_TRUE(hits.empty()) << "the query is off";
}

TEST_F(ParticleCollisionFixture, StillParticlesFindOnlyWhatTheyStartIn)
{
    MakeBox(Vector3f(3300, 0, 0), Vector3f(2, 2, 2));
    Sweep({MakeGroup<ParticleSweepGroup>({
              {0, Vector3f(3300, 0.95f, 0), Vector3f(3300, 0.95f, 0), 0.2f},
              {1, Vector3f(3300, 1.5f, 0), Vector3f(3300, 1.5f + 1e-7f, 0), 0.2f},
          })},
          2);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].particleIndex, 0);
    // Compared exactly: a path without length must give a true zero direction, not the result of
    // normalising nothing.
    EXPECT_EQ(hits[0].direction, Vector3f(0, 0, 0));
    EXPECT_TRUE(ParticleNear(hits[0].normal, Vector3f(0, 1, 0)));
}

TEST_F(ParticleCollisionFixture, TheShapeLimitBoundsTheCandidatesOfABatch)
{
    MakeBox(Vector3f(3400, 0, 0), Vector3f(2, 2, 2));
    MakeBox(Vector3f(3410, 0, 0), Vector3f(2, 2, 2));
    const ParticleSweepGroup both = MakeGroup<ParticleSweepGroup>({
        {0, Vector3f(3400, 3, 0), Vector3f(3400, 0, 0), 0.2f},
        {1, Vector3f(3410, 3, 0), Vector3f(3410, 0, 0), 0.2f},
    });
    Sweep({both}, 2);
    EXPECT_EQ(hits.size(), 2u);
    // The limit is shared by the whole batch, not granted per particle, so one of two particles
    // loses its hit although their boxes are 10 units apart. Which one is left open.
    filter.maxCollisionShapes = 1;
    Sweep({both}, 2);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(ParticleCollisionFixture, TheBatchTestWritesOnlyGroupsNearAnActiveListedCollider)
{
    SphereCollider& trigger = Make<SphereCollider>(Vector3f(3500, 0, 0));
    // Unlike the sweep, this query does report triggers, as the first column's expected 1 shows.
    trigger.SetIsTrigger(true);
    BoxCollider& hidden = MakeBox(Vector3f(3600, 0, 0), Vector3f(2, 2, 2));
    hidden.GetGameObject().Deactivate(0);
    // Stands in the path of the fourth column, so the 0 expected there proves that colliders
    // outside the list are ignored.
    BoxCollider& unlisted = MakeBox(Vector3f(3500, 0, 5), Vector3f(2, 2, 2));
    Object* const listed[] = {&trigger, &hidden};

    dynamic_array<ParticleTriggerGroup> groups(kMemTempAlloc);
    groups.push_back(MakeGroup<ParticleTriggerGroup>({
        {0, Vector3f(3500, 3, 0), Vector3f(3500, -3, 0), 0.1f},       // through the sphere
        {0, Vector3f(3502, 3, 0), Vector3f(3502, -3, 0), 0.1f},       // beside it
        {99, Vector3f(3500, 0.2f, 0), Vector3f(3500, 0.2f, 0), 0.1f}, // resting inside, whatever its index
        {0, Vector3f(3500, 3, 5), Vector3f(3500, -3, 5), 0.1f},       // through a collider not in the list
    }));
    groups.push_back(
        MakeGroup<ParticleTriggerGroup>({{0, Vector3f(3600, 3, 0), Vector3f(3600, -3, 0), 0.1f}}));
    for (ParticleTriggerGroup& group : groups)
        std::fill(std::begin(group.result), std::end(group.result), 7);
    raycast.TestParticleBatchCollision(groups, listed, 2);
    EXPECT_EQ(std::vector<int32_t>(groups[0].result, groups[0].result + 4),
              (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(std::vector<int32_t>(groups[1].result, groups[1].result + 4),
              (std::vector<int32_t>{7, 7, 7, 7}))
        << "near an inactive collider only";
    (void)unlisted;
}

TEST(ParticleColliderForce, EachMultiplierScalesThePush)
{
    CollisionCandidate hit{};
    hit.start = Vector3f(0, 2, 0);
    // Unit length, and 0.6 against the straight-down path, which is the factor the angle
    // multiplier applies: 10 * 0.6 = 6.
    hit.normal = Vector3f(0, 0.6f, 0.8f);
    // From (0, 2, 0) to (0, 0, 0) in 0.5: 4 units a second straight down.
    const Vector3f end(0, 0, 0);
    const struct Case
    {
        bool angle, speed, size;
        float magnitude;
    } cases[] = {
        {false, false, false, 10.0f},
        {true, false, false, 6.0f},
        {false, true, false, 40.0f},
        {false, false, true, 10.0f * 4.1887903f * 0.125f},
        {true, true, true, 10.0f * 0.6f * 4.0f * 4.1887903f * 0.125f},
    };
    for (const Case& c : cases)
    {
        CollisionQueryFilter filter;
        filter.colliderForce = 10.0f;
        filter.multiplyColliderForceByCollisionAngle = c.angle;
        filter.multiplyColliderForceByParticleSpeed = c.speed;
        filter.multiplyColliderForceByParticleSize = c.size;
        const Vector3f force = ComputeColliderForce(filter, hit, end, 0.5f, 0.5f);
        // The push follows the particle's motion, straight down, and not the surface normal, which
        // here also leans along z.
        EXPECT_TRUE(ParticleNear(force, Vector3f(0, -c.magnitude, 0))) << c.angle << c.speed << c.size;
    }
    // A particle that did not move pushes nowhere.
    CollisionQueryFilter filter;
    filter.colliderForce = 10.0f;
    EXPECT_EQ(ComputeColliderForce(filter, hit, hit.start, 0.5f, 0.5f), Vector3f(0, 0, 0));
}
} // namespace

TEST_F(ParticleCollisionFixture, WithALimitOfOneOnlyTheHeightFieldIsTested)
{
    BoxCollider& box = MakeBox(Vector3f(3500, 0, 0), Vector3f(2, 2, 2));
    // The terrain: a height field shape under the box, carrying a far collider's filter words.
    BoxCollider& terrain = MakeBox(Vector3f(-3500, 0, 0), Vector3f(1, 1, 1));
    physx::PxHeightFieldSample samples[4];
    physx::PxHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples.data = samples;
    desc.samples.stride = sizeof(physx::PxHeightFieldSample);
    physx::PxHeightField* field = GetPhysicsSDK()->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    physx::PxHeightFieldGeometry geometry;
    geometry.heightField = field;
    geometry.rowScale = geometry.columnScale = 4.0f;
    physx::PxMaterial* material = GetKitDefaultMaterial();
    physx::PxShape* shape = GetPhysicsSDK()->createShape(physx::PxGeometryHolder::of(geometry), &material, 1);
    ASSERT_NE(shape, nullptr);
    // The shape holds its own reference to the height field, so the creator's reference can be
    // dropped here.
    field->release();
    // Copying the filter words lets this hand-made shape pass the same query filtering as a real
    // collider, and `userData` makes its hits report the ID of `terrain`.
    shape->setQueryFilterData(terrain.GetShape()->getQueryFilterData());
    shape->userData = &terrain;
    physx::PxTransform pose;
    // The pose is the field's corner. One cell of 4 by 4 units spans x 3498 to 3502 and z -2 to 2,
    // which puts it beneath the box and the particle's path.
    pose.p = physx::PxVec3(3498, -0.5f, -2);
    physx::PxRigidStatic* actor = GetPhysicsSDK()->createRigidStatic(pose);
    actor->attachShape(*shape);
    GetPhysicsScene()->addActor(*actor);

    // The path crosses the box top at y = 1 before the field at -0.5. With the usual limit the
    // nearer box wins; with a limit of one the particle passes through it and rests at -0.5 + 0.2
    // = -0.3.
    const ParticleSweepGroup falling =
        MakeGroup<ParticleSweepGroup>({{0, Vector3f(3500, 3, 0.5f), Vector3f(3500, -2, 0.5f), 0.2f}});
    Sweep({falling}, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].colliderID, box.GetInstanceID());
    filter.maxCollisionShapes = 1;
    Sweep({falling}, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].colliderID, terrain.GetInstanceID());
    EXPECT_NEAR(hits[0].point.y, -0.3f, 1e-4f) << "resting on the field";
    // The actor is not in `objects`, so `TearDown` would not remove it, and its shape points at
    // `terrain`, which is destroyed there.
    actor->release();
}
