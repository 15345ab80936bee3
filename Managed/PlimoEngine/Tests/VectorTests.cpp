/*
 * Checks the vector types against expected values worked out in plain float arithmetic, and the
 * metadata that describes them. Many tests walk a table of cases, and SCOPED_TRACE puts the
 * failing row into the message. Expectations repeat the order of the operations under test,
 * because another grouping can round to a different float. SmoothDamp is compared with a second
 * implementation kept here, and the last test reaches the same members through boxes and method
 * lookup. The one state changed outside a test is the frame time, which the smoothing test sets
 * back to 0.02 before it ends.
 */
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Tests/MathBindings.h"
#include "Managed/PlimoEngine/Tests/MathTestSupport.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

// The vectors: equality two ways, normalising at the length threshold, clamping, angles, smoothing,
// indexing, statics, hashes and text.

using PlimoEngine::Vector2;
using PlimoEngine::Vector3;
using PlimoEngine::Vector4;
using PlimoEngineTesting::Boxed;
using PlimoEngineTesting::kInf;
using PlimoEngineTesting::kNaN;
using PlimoEngineTesting::SameFloat;
using PlimoEngineTesting::SameVector3;
using PlimoEngineTesting::Utf8;

namespace
{
// The float's bits read as a signed integer, not its value: 1.0f gives 0x3F800000. The result is
// signed so that a right shift in the hash test keeps the sign.
int32_t Hash(float value)
{
    return std::bit_cast<int32_t>(value);
}

TEST(Vectors, LayoutsAreTheEnginesOwn)
{
    // Field offsets count from the start of the boxed object, so the box header is added to each:
    // z follows two 4-byte floats at 8, w follows three at 12.
    const int32_t payload = brenic::kBoxPayloadOffset;
    EXPECT_EQ(brenic::FindField(brenic::ClassOf<Vector3>(), "z")->offset, payload + 8);
    EXPECT_EQ(brenic::FindField(brenic::ClassOf<Vector4>(), "w")->offset, payload + 12);
    // The value size leaves the box header out: two floats take 8 bytes, three take 12.
    EXPECT_EQ(brenic::GetValueSize(brenic::ClassOf<Vector2>()), 8);
    EXPECT_EQ(brenic::GetValueSize(brenic::ClassOf<Vector3>()), 12);
}

// The operator accepts a small difference and fails on NaN, while Equals wants equal components
// but takes NaN as equal to NaN. The two columns of the table therefore differ in both directions.
TEST(Vectors, EqualityOperatorIsToleranceAndEqualsIsExactWithNaNEqualToItself)
{
    struct Case
    {
        Vector3 a, b;
        bool operatorEqual, equals;
    };
    // The second and third rows bracket the tolerance: a difference of about 0.000001 in z passes
    // the operator, one of 0.0001 does not. Two equal infinities fail the operator because
    // infinity minus infinity is NaN, which is below no tolerance, yet Equals accepts them.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true, true},         {{1, 2, 3}, {1, 2, 3.000001f}, true, false},
        {{1, 2, 3}, {1, 2, 3.0001f}, false, false}, {{kNaN, 2, 3}, {kNaN, 2, 3}, false, true},
        {{kNaN, 2, 3}, {1, 2, 3}, false, false},    {{1, 2, 3}, {kNaN, 2, 3}, false, false},
        {{0.0f, 0, 0}, {-0.0f, 0, 0}, true, true},  {{kInf, 0, 0}, {kInf, 0, 0}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << ","
                                        << c.b.y << "," << c.b.z);
        EXPECT_EQ(Vector3::op_Equality(c.a, c.b), c.operatorEqual);
        EXPECT_EQ(Vector3::op_Inequality(c.a, c.b), !c.operatorEqual);
        EXPECT_EQ(c.a.Equals(Boxed(c.b)), c.equals);
        // Both get w = 1, so the fourth component adds no difference and the Vector3 expectations
        // hold unchanged.
        const Vector4 a4{c.a.x, c.a.y, c.a.z, 1}, b4{c.b.x, c.b.y, c.b.z, 1};
        EXPECT_EQ(Vector4::op_Equality(a4, b4), c.operatorEqual);
        EXPECT_EQ(a4.Equals(Boxed(b4)), c.equals);
        // Vector2 drops z, so the table's equals column no longer fits: {1, 2, 3} and {1, 2,
        // 3.000001f} become equal. Since y matches in every row, x alone decides, and x != x is
        // the test for NaN.
        const Vector2 a2{c.a.x, c.a.y}, b2{c.b.x, c.b.y};
        EXPECT_EQ(a2.Equals(Boxed(b2)), c.a.x == c.b.x || (c.a.x != c.a.x && c.b.x != c.b.x));
    }
    const Vector3 v{1, 2, 3};
    // Null and a box of another vector type are unequal even where the shared components match, as
    // with Vector2 {1, 2} and Vector3 {1, 2, 0}. Equals must look at the class before it reads the
    // payload.
    EXPECT_FALSE(v.Equals(nullptr));
    EXPECT_FALSE(v.Equals(Boxed(Vector4{1, 2, 3, 0})));
    EXPECT_FALSE((Vector2{1, 2}.Equals(Boxed(Vector3{1, 2, 0}))));
}

TEST(Vectors, NormalizeGivesZeroUpToTheLengthThreshold)
{
    struct Case
    {
        Vector3 v;
        Vector3 expected;
    };
    // A length of 1e-5 still gives zero and 2e-5 gives a unit vector. A NaN length compares
    // greater than nothing, so it also ends as zero rather than spreading NaN. The last rows
    // expect a division by the length, since multiplying by a reciprocal can round differently.
    const Case cases[] = {
        {{0, 0, 1e-5f}, {0, 0, 0}},
        {{0, 0, 2e-5f}, {0, 0, 1}},
        {{0, 0, 0}, {0, 0, 0}},
        {{kNaN, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {3.0f / 5.0f, 0, 4.0f / 5.0f}},
        {{1, 1, 1}, {1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        // The static form and the property must agree on every row.
        EXPECT_TRUE(SameVector3(Vector3::Normalize(c.v), c.expected.x, c.expected.y, c.expected.z));
        EXPECT_TRUE(SameVector3(c.v.get_normalized(), c.expected.x, c.expected.y, c.expected.z));
    }
}

TEST(Vectors, MagnitudesSumLeftToRight)
{
    const Vector3 v{0.1f, 0.2f, 0.3f};
    // The brackets spell out the order x, y, z. Float addition is not associative, so summing y
    // and z first could change the last bit and fail the comparison.
    const float sum = (0.1f * 0.1f + 0.2f * 0.2f) + 0.3f * 0.3f;
    EXPECT_TRUE(SameFloat(Vector3::SqrMagnitude(v), sum));
    EXPECT_TRUE(SameFloat(v.get_magnitude(), std::sqrt(sum)));
    const Vector3 a{1.5f, -2.25f, 7.0f}, b{0.3f, 0.7f, -1.1f};
    const float dx = 1.5f - 0.3f, dy = -2.25f - 0.7f, dz = 7.0f - -1.1f;
    EXPECT_TRUE(SameFloat(Vector3::Distance(a, b), std::sqrt(dx * dx + dy * dy + dz * dz)));
    EXPECT_TRUE(SameFloat(Vector3::Dot(a, b), (1.5f * 0.3f + -2.25f * 0.7f) + 7.0f * -1.1f));
    EXPECT_TRUE(SameVector3(Vector3::Cross(a, b), -2.25f * -1.1f - 7.0f * 0.7f, 7.0f * 0.3f - 1.5f * -1.1f,
                            1.5f * 0.7f - -2.25f * 0.3f));
    EXPECT_TRUE(SameFloat((Vector2{3, 4}.get_magnitude()), 5.0f));
    // 5 + 12 + 21 + 32 = 70, with every step exact in a float.
    EXPECT_TRUE(SameFloat(Vector4::Dot({1, 2, 3, 4}, {5, 6, 7, 8}), 70.0f));
}

TEST(Vectors, ClampMagnitudeComparesSquaresSoANegativeMaximumFlips)
{
    struct Case
    {
        Vector3 v;
        float maxLength;
        Vector3 expected;
    };
    // The squared length is 25. A maximum of 2 squares to 4, so the vector is cut to (1.2, 1.6,
    // 0); a maximum of 5 squares to 25, which is not exceeded, so the vector stays as it is. A
    // maximum of -2 also squares to 4, but the unit vector is then scaled by -2, which reverses it
    // and turns the zero z into -0. With -10 the square is 100 and nothing changes.
    const Case cases[] = {
        {{3, 4, 0}, 2, {0.6f * 2, 0.8f * 2, 0}},
        {{3, 4, 0}, 10, {3, 4, 0}},
        {{3, 4, 0}, 5, {3, 4, 0}},
        {{3, 4, 0}, -2, {0.6f * -2, 0.8f * -2, -0.0f}},
        {{3, 4, 0}, -10, {3, 4, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxLength);
        EXPECT_TRUE(
            SameVector3(Vector3::ClampMagnitude(c.v, c.maxLength), c.expected.x, c.expected.y, c.expected.z));
    }
}

TEST(Vectors, AngleIsNinetyAgainstAZeroVector)
{
    // The arc cosine is taken in double, narrowed to float and only then turned into degrees. The
    // expected values follow these steps so that they round alike.
    const float rightAngle = static_cast<float>(std::acos(0.0)) * 57.29578f;
    struct Case
    {
        Vector3 from, to;
        float expected;
    };
    // A zero vector normalises to zero, so its dot product with anything is 0 and the angle is
    // that of perpendicular vectors. In the last row both vectors normalise to the same unit
    // vector, so their lengths 2 and 5 play no part.
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 0}, rightAngle},
        {{0, 0, 0}, {0, 0, 0}, rightAngle},
        {{1, 0, 0}, {0, 1, 0}, rightAngle},
        {{1, 0, 0}, {-1, 0, 0}, static_cast<float>(std::acos(-1.0)) * 57.29578f},
        {{2, 0, 0}, {5, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameFloat(Vector3::Angle(c.from, c.to), c.expected));
}

TEST(Vectors, LerpClampsAndSlerpReachesTheEngine)
{
    const Vector3 a{1, 2, 3}, b{5, 6, 8};
    // t = -1 is held at 0 and gives a, t = 2 is held at 1 and gives b, and t = 0.25 gives (2, 3,
    // 4.25).
    EXPECT_TRUE(SameVector3(Vector3::Lerp(a, b, -1), 1, 2, 3));
    EXPECT_TRUE(SameVector3(Vector3::Lerp(a, b, 2), 5, 6, 8));
    EXPECT_TRUE(SameVector3(Vector3::Lerp(a, b, 0.25f), 1 + 4 * 0.25f, 2 + 4 * 0.25f, 3 + 5 * 0.25f));
    // Short vectors interpolate linearly; t is clamped on the engine's side.
    EXPECT_TRUE(SameVector3(Vector3::Slerp({0, 0, 0}, {0, 0, 2}, 0.5f), 0, 0, 1));
    EXPECT_TRUE(SameVector3(Vector3::Slerp({0, 0, 0}, {0, 0, 2}, 3.0f), 0, 0, 2));
    // Direction and length are interpolated separately: halfway between perpendicular vectors of
    // length 1 and 2 lies at 45 degrees, so x equals y, with length 1.5. Trigonometry rounds,
    // hence the tolerances.
    const Vector3 turned = Vector3::Slerp({1, 0, 0}, {0, 2, 0}, 0.5f);
    EXPECT_NEAR(turned.x, turned.y, 1e-6f);
    EXPECT_NEAR(Vector3::Magnitude(turned), 1.5f, 1e-5f);
}

// The documented steps, written out here in the same single-precision order.
Vector3 ReferenceSmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    // The floor keeps the division below finite: a smooth time of 0 gives omega = 2 / 0.0001 =
    // 20000. Written this way round, a NaN smooth time also becomes 0.0001.
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e^-x by a polynomial. With smoothTime 0.3 and deltaTime 0.02, x is about 0.133
    // and the result about 0.875. The brackets fix the rounding and must not be regrouped.
    const float exp = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    Vector3 change = Vector3::op_Subtraction(current, target);
    // Keeps the caller's target for the overshoot test, because target is replaced below by one
    // within the speed limit.
    const Vector3 previous = target;
    // With an infinite maxSpeed the square is infinite too, the comparison fails and the change is
    // left whole.
    const float maxChange = maxSpeed * smoothTime;
    if (Vector3::SqrMagnitude(change) > maxChange * maxChange)
        change = Vector3::op_Multiply(Vector3::Normalize(change), maxChange);
    target = Vector3::op_Subtraction(current, change);
    // Computed from the velocity as it came in. Both the new velocity and the output use it, so it
    // has to be taken before velocity is overwritten.
    const Vector3 temp{(velocity.x + omega * change.x) * deltaTime,
                       (velocity.y + omega * change.y) * deltaTime,
                       (velocity.z + omega * change.z) * deltaTime};
    velocity = {(velocity.x - omega * temp.x) * exp, (velocity.y - omega * temp.y) * exp,
                (velocity.z - omega * temp.z) * exp};
    Vector3 output{target.x + (change.x + temp.x) * exp, target.y + (change.y + temp.y) * exp,
                   target.z + (change.z + temp.z) * exp};
    // A positive dot product means the output lies beyond the real target, seen from the start.
    // The step then ends on the target, and the velocity is cleared so that the next step does not
    // carry on past it.
    if (Vector3::Dot(Vector3::op_Subtraction(previous, current), Vector3::op_Subtraction(output, previous)) >
        0)
    {
        output = previous;
        velocity = {0, 0, 0};
    }
    return output;
}

TEST(Vectors, SmoothDampStepsOvershootAndSpeedLimit)
{
    struct Case
    {
        const char* name;
        Vector3 current, target, velocity;
        float smoothTime, maxSpeed, deltaTime;
    };
    const Case cases[] = {
        {"ordinary step", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 0.3f, kInf, 0.02f},
        {"moving already", {1, 2, 3}, {4, -2, 0}, {0.5f, -1, 2}, 0.5f, kInf, 0.016f},
        {"smooth time 0 as 0.0001", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0.0f, kInf, 0.02f},
        {"finite speed", {0, 0, 0}, {100, 0, 0}, {0, 0, 0}, 0.5f, 4.0f, 0.02f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each implementation updates the velocity it is given, so each needs its own copy of the
        // starting value.
        Vector3 velocity = c.velocity, expectedVelocity = c.velocity;
        const Vector3 output =
            Vector3::SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        const Vector3 expected =
            ReferenceSmoothDamp(c.current, c.target, expectedVelocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        EXPECT_TRUE(SameVector3(output, expected.x, expected.y, expected.z));
        EXPECT_TRUE(SameVector3(velocity, expectedVelocity.x, expectedVelocity.y, expectedVelocity.z));
    }

    // A velocity that carries the step past the target: the target exactly, the velocity zero.
    Vector3 velocity{100, 200, 300};
    // In x the step would reach about 5.3, past the target at 1, so the overshoot branch is taken.
    EXPECT_TRUE(SameVector3(Vector3::SmoothDamp({0, 0, 0}, {1, 2, 3}, velocity, 0.3f, kInf, 0.1f), 1, 2, 3));
    EXPECT_TRUE(SameVector3(velocity, 0, 0, 0));

    // A finite speed moves the intermediate target to 4 * 0.5 = 2 units away, however far the target.
    velocity = {0, 0, 0};
    // At a distance of 2 the change just equals the limit and is not cut. At 1000 it is cut to 2,
    // so both calls aim at the same point.
    const Vector3 near = Vector3::SmoothDamp({0, 0, 0}, {2, 0, 0}, velocity, 0.5f, 4.0f, 0.02f);
    velocity = {0, 0, 0};
    const Vector3 far = Vector3::SmoothDamp({0, 0, 0}, {1000, 0, 0}, velocity, 0.5f, 4.0f, 0.02f);
    EXPECT_TRUE(SameVector3(far, near.x, near.y, near.z));

    // The short form takes the frame time and no speed limit.
    PlimoEngineTesting::SetTestDeltaTime(0.05f);
    Vector3 shortVelocity{0, 0, 0}, longVelocity{0, 0, 0};
    const Vector3 shortForm = Vector3::SmoothDamp({0, 0, 0}, {10, 0, 0}, shortVelocity, 0.3f);
    const Vector3 longForm = Vector3::SmoothDamp({0, 0, 0}, {10, 0, 0}, longVelocity, 0.3f, kInf, 0.05f);
    EXPECT_TRUE(SameVector3(shortForm, longForm.x, longForm.y, longForm.z));
    // The frame time outlives this test, so 0.05 must not stay behind. The checks above are
    // EXPECT, which do not leave the test on failure, so this line is still reached.
    PlimoEngineTesting::SetTestDeltaTime(0.02f);
}

TEST(Vectors, IndexerRaisesOutsideItsThreeComponents)
{
    Vector3 v{1, 2, 3};
    EXPECT_TRUE(SameFloat(v.get_Item(2), 3));
    v.set_Item(1, 9);
    EXPECT_TRUE(SameVector3(v, 1, 9, 3));
    // One past the end, one below the start and the largest index. Reading and writing must both
    // raise, and the failed write must leave the earlier components (1, 9, 3) alone.
    for (int32_t index : {3, -1, 2147483647})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(PlimoEngineTesting::RaisedClass([&] { v.get_Item(index); }),
                  brenic::ClassOf<System::IndexOutOfRangeException>());
        EXPECT_EQ(PlimoEngineTesting::RaisedClass([&] { v.set_Item(index, 5); }),
                  brenic::ClassOf<System::IndexOutOfRangeException>());
        EXPECT_TRUE(SameVector3(v, 1, 9, 3));
    }
}

TEST(Vectors, StaticsConversionsAndComponentwiseMinMax)
{
    EXPECT_TRUE(SameVector3(Vector3::get_back(), 0, 0, -1));
    EXPECT_TRUE(SameVector3(Vector3::get_left(), -1, 0, 0));
    EXPECT_TRUE(SameVector3(Vector3::get_down(), 0, -1, 0));
    EXPECT_TRUE(SameVector3(Vector3::get_one(), 1, 1, 1));
    EXPECT_TRUE(SameVector3(Vector3::negativeInfinityVector, -kInf, -kInf, -kInf));
    EXPECT_TRUE(SameFloat(Vector2::get_zero().y, 0));
    EXPECT_TRUE(SameVector3(Vector2::op_Implicit(Vector2{1, 2}), 1, 2, 0));
    const Vector2 dropped = Vector2::op_Implicit(Vector3{1, 2, 3});
    EXPECT_TRUE(SameFloat(dropped.x, 1) && SameFloat(dropped.y, 2));
    // Each component is picked by one comparison, with the second argument as the fallback. A
    // comparison with NaN is false, so NaN in the first argument is dropped (Min gives 0) while
    // NaN in the second comes through (Max gives NaN).
    EXPECT_TRUE(SameVector3(Vector3::Min({1, kNaN, 3}, {2, 0, -3}), 1, 0, -3));
    EXPECT_TRUE(SameVector3(Vector3::Max({1, 0, 3}, {2, kNaN, -3}), 2, kNaN, 3));
    EXPECT_TRUE(SameVector3(Vector3::op_Multiply(2.0f, Vector3{1, 2, 3}), 2, 4, 6));
    // Negating 0 gives -0, which subtracting from zero would not.
    EXPECT_TRUE(SameVector3(Vector3::op_UnaryNegation(Vector3{1, 0, 3}), -1, -0.0f, -3));
}

TEST(Vectors, HashesCombineBitPatternsWithArithmeticShifts)
{
    const float x = -1.5f, y = 2.25f, z = -3.0f, w = 0.1f;
    // y is shifted as unsigned so that bits leaving the top are simply dropped; z and w are
    // shifted right as signed values.
    EXPECT_EQ((Vector2{x, y}.GetHashCode()),
              Hash(x) ^ static_cast<int32_t>(static_cast<uint32_t>(Hash(y)) << 2));
    EXPECT_EQ((Vector3{x, y, z}.GetHashCode()),
              Hash(x) ^ static_cast<int32_t>(static_cast<uint32_t>(Hash(y)) << 2) ^ (Hash(z) >> 2));
    EXPECT_EQ((Vector4{x, y, z, w}.GetHashCode()),
              Hash(x) ^ static_cast<int32_t>(static_cast<uint32_t>(Hash(y)) << 2) ^ (Hash(z) >> 2) ^
                  (Hash(w) >> 1));
    // -3.0f is 0xC0400000, and an arithmetic shift by 2 gives 0xF0100000. A logical shift would
    // give the positive 0x30100000, so a negative z is needed to tell the two apart.
    EXPECT_LT(Hash(z) >> 2, 0); // arithmetic: the sign stays
}

TEST(Vectors, TextFormsAndBoxedReceivers)
{
    EXPECT_EQ(Utf8(Vector2{1.5f, -2}.ToString()), "(1.5, -2)");
    EXPECT_EQ(Utf8(Vector3{0.1f, 1e-5f, 3}.ToString()), "(0.1, 1E-05, 3)");
    EXPECT_EQ(Utf8(Vector4{kNaN, kInf, -kInf, 0}.ToString()), "(NaN, Infinity, -Infinity, 0)");

    // Members run on a boxed value through the described methods.
    const Vector3 value{1, 2, 3};
    brenic::Ref<System::Object> box = Boxed(value);
    // A method of a value type expects the address of the value itself, so the receiver points
    // past the box header.
    void* payload = reinterpret_cast<unsigned char*>(box.GetObject()) + brenic::kBoxPayloadOffset;
    System::Object* raised = nullptr;
    System::Object* text = brenic::InvokeMethod(brenic::FindMethod(brenic::ClassOf<Vector3>(), "ToString", 0),
                                                payload, nullptr, &raised);
    ASSERT_EQ(raised, nullptr);
    EXPECT_EQ(Utf8(brenic::Ref<System::String>::FromObject(text)), "(1, 2, 3)");
    int32_t index = 1;
    float item = 7;
    // Arguments are passed as an array of addresses, one for each parameter in order, and the
    // variables must live until the call returns.
    void* setArgs[2] = {&index, &item};
    brenic::InvokeMethod(brenic::FindMethod(brenic::ClassOf<Vector3>(), "set_Item", 2), payload, setArgs,
                         &raised);
    ASSERT_EQ(raised, nullptr);
    // The setter wrote into the box itself: the payload now holds 7 in y, while the local value it
    // was boxed from is untouched.
    EXPECT_TRUE(SameVector3(*static_cast<Vector3*>(payload), 1, 7, 3));
    int32_t outside = 3;
    void* getArgs[1] = {&outside};
    brenic::InvokeMethod(brenic::FindMethod(brenic::ClassOf<Vector3>(), "get_Item", 1), payload, getArgs,
                         &raised);
    // An exception inside an invoked method comes back through raised instead of being thrown
    // here. The pointer was checked to be null after the previous call, so it can only come from
    // this one.
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetClass(), brenic::ClassOf<System::IndexOutOfRangeException>());
}
} // namespace
