/*
 * Checks the geometry functions on boxes, spheres and capsules against values worked out by hand.
 * The ray test runs a table through RaycastPrimitive, the second test covers bounds and closest
 * points, and the last one derives capsules from a scaled CapsuleCollider before casting at them.
 * Boxes and spheres are plain values, so only the capsule test needs a game object.
 */
#include "Runtime/Physics/Colliders/PrimitiveColliders.h"
#include "Runtime/Physics/Colliders/PrimitiveShapes.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

// The primitives the physics scene casts against until a kit gives colliders shapes: rotated boxes and
// spheres, rays from outside, inside, along a face and pointing away.

namespace
{
// Takes half sizes, so a half of (1, 2, 3) is a box 2 by 4 by 6. The radius, last in the list, is
// unused and stays 0.
PrimitiveShape Box(const Vector3f& center, const Vector3f& half, const Quaternionf& rotation)
{
    return PrimitiveShape{PrimitiveShape::kBox, center, rotation, half, 0.0f};
}

// Only centre and radius matter here; the half sizes stay zero.
PrimitiveShape Sphere(const Vector3f& center, float radius)
{
    return PrimitiveShape{PrimitiveShape::kSphere, center, Quaternionf::Identity(), Vector3f(0, 0, 0),
                          radius};
}

// A quarter turn about y maps +x to -z.
const float kHalfRoot = std::sqrt(0.5f);
// A turn by 90 degrees stores the sine and cosine of 45, both the root of one half. Constants in
// one source are initialised from top to bottom, so kHalfRoot has to stand above this line.
const Quaternionf kQuarterY(0, kHalfRoot, 0, kHalfRoot);
// An eighth turn about y: the box's corner faces along z.
const Quaternionf kEighthY(0, std::sin(0.3926991f), 0, std::cos(0.3926991f));

// Strict 1e-4 tolerance on each axis, wide enough for the rounding of the quaternion products.
testing::AssertionResult Near(const Vector3f& a, const Vector3f& b)
{
    if (std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

TEST(PrimitiveShapes, RaysHitTheNearestFaceWithinReach)
{
    // Misses carry zeros for distance and normal, which the loop does not read.
    const struct Case
    {
        const char* name;
        PrimitiveShape shape;
        PhysicsRay ray;
        // The first box spans z 7 to 13, so 100 reaches its face and 6.9 stops just short of it.
        float maxDistance;
        // The kNone case carries a half size and a radius and lies in the ray's path, yet must
        // miss: the kind decides, not the sizes.
        bool hits;
        // The quarter-turned box shows its x half size, 10 - 1 = 9. For the grazed sphere the ray
        // passes 1 from the centre at radius 2, so half the chord is the root of 4 - 1 and the
        // entry lies at 10 - 1.732 = 8.268.
        float distance;
        // The grazed sphere is hit at (0, 0, 8.268); less the centre (1, 0, 10) and divided by the
        // radius 2 that is (-0.5, 0, -0.866). A ray starting inside a shape has no entry face: it
        // hits at distance 0 with a normal straight against its direction.
        Vector3f normal;
    } cases[] = {
        {"box face",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), Quaternionf::Identity()),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         7,
         Vector3f(0, 0, -1)},
        {"box out of reach",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), Quaternionf::Identity()),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         6.9f,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"quarter-turned box: its x half-size lies along z",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), kQuarterY),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         9,
         Vector3f(0, 0, -1)},
        {"beside the box, parallel",
         Box(Vector3f(0, 0, 10), Vector3f(1, 2, 3), Quaternionf::Identity()),
         {Vector3f(1.5f, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"box behind the ray",
         Box(Vector3f(0, 0, -10), Vector3f(1, 1, 1), Quaternionf::Identity()),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"inside the box",
         Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1), kEighthY),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         0,
         Vector3f(0, 0, -1)},
        {"sphere",
         Sphere(Vector3f(0, 0, 10), 2),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         8,
         Vector3f(0, 0, -1)},
        {"sphere grazed off-centre",
         Sphere(Vector3f(1, 0, 10), 2),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         true,
         10 - std::sqrt(3.0f),
         Vector3f(-0.5f, 0, -std::sqrt(3.0f) / 2)},
        {"sphere pointed away from",
         Sphere(Vector3f(0, 0, -10), 2),
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
        {"inside the sphere",
         Sphere(Vector3f(0, 0, 0), 2),
         {Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
         100,
         true,
         0,
         Vector3f(-1, 0, 0)},
        {"no primitive",
         PrimitiveShape{PrimitiveShape::kNone, Vector3f(0, 0, 5), Quaternionf::Identity(), Vector3f(1, 1, 1),
                        1},
         {Vector3f(0, 0, 0), Vector3f(0, 0, 1)},
         100,
         false,
         0,
         Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        // Adds the case name to any failure below, since all cases share the same lines.
        SCOPED_TRACE(c.name);
        RaycastHit hit{};
        // An assertion and not an expectation: the fields of hit mean something only once the
        // result is the expected one.
        ASSERT_EQ(RaycastPrimitive(c.shape, c.ray, c.maxDistance, hit), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_TRUE(Near(hit.normal, c.normal));
        // Distance and point have to agree. This works without normalising because the directions
        // in the table have unit length.
        EXPECT_TRUE(Near(hit.point, c.ray.origin + c.ray.direction * c.distance));
    }
}

TEST(PrimitiveShapes, BoundsAndClosestPointsFollowTheRotation)
{
    const PrimitiveShape turned = Box(Vector3f(5, 0, 0), Vector3f(1, 2, 3), kQuarterY);
    const AABB bounds = GetPrimitiveBounds(turned);
    EXPECT_TRUE(Near(bounds.m_Center, Vector3f(5, 0, 0)));
    // The quarter turn about y swaps the x and z half sizes, (1, 2, 3) to (3, 2, 1).
    EXPECT_TRUE(Near(bounds.m_Extent, Vector3f(3, 2, 1)));
    // Along x the turned box reaches 5 + 3 = 8. Unturned it would end at 6, so the result shows
    // that the rotation is applied.
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(turned, Vector3f(20, 0, 0)), Vector3f(8, 0, 0)));
    // A point inside is its own closest point and is not pushed out to the surface.
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(turned, Vector3f(5, 0, 0.5f)), Vector3f(5, 0, 0.5f)))
        << "inside";

    const PrimitiveShape ball = Sphere(Vector3f(0, 10, 0), 2);
    EXPECT_TRUE(Near(GetPrimitiveBounds(ball).m_Extent, Vector3f(2, 2, 2)));
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(ball, Vector3f(0, 0, 0)), Vector3f(0, 8, 0)));
    // One unit from the centre is within the radius 2, so the point comes back unchanged.
    EXPECT_TRUE(Near(ClosestPointOnPrimitive(ball, Vector3f(0, 11, 0)), Vector3f(0, 11, 0)));
}

// A capsule collider's primitive: the radius scales with the larger of the two axes across its direction,
// the straight part with its own axis, less the two caps.
TEST(PrimitiveShapes, CapsuleCollidersStandAlongTheirDirection)
{
    GameObject* pill = NewGameObjectWithComponents("pill", "Transform", "CapsuleCollider", nullptr);
    CapsuleCollider& capsule = *pill->QueryComponent<CapsuleCollider>();
    Transform& transform = *static_cast<Transform*>(pill->GetTransformComponent());
    transform.SetPosition(Vector3f(0, 0, 10));
    // Three different scales, so that a mix-up of axes changes the result.
    transform.SetLocalScale(Vector3f(1, 2, 3));
    capsule.SetRadius(0.5f);
    capsule.SetHeight(4.0f);
    const struct
    {
        int32_t direction;
        // Half sizes of the bounds. Along y the height is 4 x 2 = 8, so the half is 4, caps
        // included, and the radius 0.5 x 3 = 1.5 fills the other two axes.
        Vector3f extent;
    } cases[] = {
        // y: radius 0.5 x 3, straight part 8 - 3.
        {1, Vector3f(1.5f, 4.0f, 1.5f)},
        // z: radius 0.5 x 2, straight part 12 - 2.
        {2, Vector3f(1.0f, 1.0f, 6.0f)},
        // x: radius 0.5 x 3, straight part 4 - 3.
        {0, Vector3f(2.0f, 1.5f, 1.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direction);
        // The last case leaves the capsule along x, which the check after the loop depends on.
        capsule.SetDirection(c.direction);
        const PrimitiveShape shape = GetPrimitiveShape(capsule);
        ASSERT_EQ(shape.kind, PrimitiveShape::kCapsule);
        EXPECT_TRUE(Near(GetPrimitiveBounds(shape).m_Extent, c.extent));
    }
    // Caps longer than the height: the straight part keeps its floor.
    capsule.SetHeight(1.0f);
    // Along x the height is now 1 x 1 while the two caps need 2 x 1.5 = 3. The straight part would
    // be -2 and is held at its floor, leaving the radius 1.5 as the half size.
    EXPECT_NEAR(GetPrimitiveBounds(GetPrimitiveShape(capsule)).m_Extent.x, 1.5f, 1e-4f);
    // Back to the height the ray distances below are worked out from.
    capsule.SetHeight(4.0f);
    RaycastHit hit{};
    capsule.SetDirection(1);
    // The side, and the rounded top half a unit above the straight part.
    ASSERT_TRUE(
        RaycastPrimitive(GetPrimitiveShape(capsule), {Vector3f(0, 2, 0), Vector3f(0, 0, 1)}, 100, hit));
    // The upright capsule has radius 1.5 and a straight part of 5, from y -2.5 to 2.5. At y 2 the
    // ray meets the side at 10 - 1.5.
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    ASSERT_TRUE(
        RaycastPrimitive(GetPrimitiveShape(capsule), {Vector3f(0, 3, 0), Vector3f(0, 0, 1)}, 100, hit));
    // At y 3 the ray passes 0.5 above the cap's centre, so it enters the root of 1.5² - 0.5² = 2
    // before the axis, at about 8.586.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(2.0f), 1e-4f);
    DestroyObjectImmediateChecked(pill, true);
}
} // namespace
