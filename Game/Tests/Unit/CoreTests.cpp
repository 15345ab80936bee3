/*
 * Exercises four small building blocks of the game: the behaviour base on game objects, the others
 * as plain values. ProbedBehaviour gives the tests a way in: they put it on an owner object, plant
 * state in the base through it and watch what the public accessors then do. Each behaviour test
 * destroys its owner before it ends. The range, curve and vector tests compare against results
 * that can be worked out by hand, and none of them seeds the random generator.
 */
#include "Game/Core/BezierCurve.h"
#include "Game/Core/FloatRange.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <climits>

// The behaviour base, float ranges, curves and vector helpers of the game.

using brenic::Ref;
using Marrowtide::BezierCurve;
using Marrowtide::FloatRange;
using Marrowtide::GameBehaviour;
using Marrowtide::VectorUtil;
namespace PE = PlimoEngine;

namespace GameCoreTests
{
// Reaches the base's state as a derived component may.
class ProbedBehaviour : public GameBehaviour
{
    PLIMO_CLASS(ProbedBehaviour, GameBehaviour)
public:
    // Plants a transform the base did not fetch itself, so a test can make the cache stale at
    // will.
    void SeedCache(Ref<PE::Transform> transform) { cachedTransform = transform; }
    void SetCounter(int32_t value) { callCounter = value; }
    int32_t Counter() const { return callCounter; }
};

PE::Vector3 V(float x, float y, float z)
{
    return PE::Vector3::New(x, y, z);
}

// Compares axis by axis, so a failure names the component that is off. The tolerance is absolute
// and suits the coordinates used here, none larger than 20.
void ExpectNear(PE::Vector3 actual, PE::Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(GameBehaviour, AccessorsGoThroughTheOwnTransformAndRefetchADestroyedOne)
{
    Ref<PE::GameObject> owner = NewObject("Behaviour owner");
    Ref<ProbedBehaviour> behaviour = owner->AddComponent<ProbedBehaviour>();
    behaviour->set_Position(V(1, 2, 3));
    ExpectNear(owner->get_transform()->get_position(), V(1, 2, 3));
    EXPECT_EQ(behaviour->get_CachedTransform(), owner->get_transform());

    // A cached transform whose engine object is gone counts as missing.
    Ref<PE::GameObject> other = NewObject("Other");
    behaviour->SeedCache(other->get_transform());
    // The cache must be seeded before this call: it then holds a reference whose engine object is
    // gone, which is not the same as holding null.
    PE::Object::DestroyImmediate(other, false);
    ExpectNear(behaviour->get_Position(), V(1, 2, 3));
    EXPECT_EQ(behaviour->get_CachedTransform(), owner->get_transform());

    // Without its game object every accessor raises.
    PE::Object::DestroyImmediate(owner, false);
    EXPECT_EQ(RaisedName([&] { behaviour->get_Position(); }), "System.NullReferenceException");
}

TEST(GameBehaviour, EveryNthCallIsTrueOnTheFirstCallAndEveryNthAfterIt)
{
    Ref<PE::GameObject> owner = NewObject("Counter owner");
    Ref<ProbedBehaviour> behaviour = owner->AddComponent<ProbedBehaviour>();
    std::vector<int> trueOn;
    // With a period of 10, the 25 calls cover two full periods and half of a third, so a drift
    // after the first period would show.
    for (int call = 1; call <= 25; ++call)
        if (behaviour->EveryNthCall(10))
            trueOn.push_back(call);
    EXPECT_EQ(trueOn, (std::vector<int>{1, 11, 21}));

    // The counter wraps as a 32-bit add does, without overflowing.
    behaviour->SetCounter(INT_MAX);
    // INT_MAX ends in 7 and INT_MIN in 8, so neither is a multiple of 10 and both calls answer
    // false. The wrap itself shows only in the counter.
    EXPECT_FALSE(behaviour->EveryNthCall(10));
    EXPECT_EQ(behaviour->Counter(), INT_MIN);
    EXPECT_FALSE(behaviour->EveryNthCall(10));
    EXPECT_EQ(behaviour->Counter(), INT_MIN + 1);
    PE::Object::DestroyImmediate(owner, false);
}

TEST(GameBehaviour, SetActiveCallsTheEngineOnlyForAChange)
{
    Ref<PE::GameObject> owner = NewObject("Active owner");
    Ref<ProbedBehaviour> behaviour = owner->AddComponent<ProbedBehaviour>();
    // The engine's call count is compared with this starting value, so calls made before this
    // point do not matter.
    const int before = EngineSetActiveCalls();
    behaviour->set_Active(true);
    EXPECT_EQ(EngineSetActiveCalls(), before);
    behaviour->set_Active(false);
    EXPECT_EQ(EngineSetActiveCalls(), before + 1);
    EXPECT_FALSE(owner->get_activeSelf());
    EXPECT_FALSE(behaviour->get_Active());
    // Repeating false is no change, so the count stays at one more than before.
    behaviour->set_Active(false);
    EXPECT_EQ(EngineSetActiveCalls(), before + 1);
    behaviour->set_Active(true);
    EXPECT_TRUE(owner->get_activeSelf());
    PE::Object::DestroyImmediate(owner, false);
}

TEST(FloatRange, LerpClampsAndRandomStaysInTheRange)
{
    Ref<FloatRange> range = FloatRange::New(20, 30);
    EXPECT_EQ(range->Lerp(-1), 20);
    EXPECT_EQ(range->Lerp(2), 30);
    EXPECT_EQ(range->Lerp(0.5f), 25);
    // The engine blends the ends by the draw, which may land an ulp off.
    EXPECT_FLOAT_EQ(FloatRange::New(7, 7)->GetRandom(), 7);
    // The draws are not seeded: the bounds, both ends included, have to hold for whatever comes.
    for (int i = 0; i < 50; ++i)
    {
        const float drawn = range->GetRandom();
        EXPECT_GE(drawn, 20);
        EXPECT_LE(drawn, 30);
    }
    Ref<FloatRange> empty = brenic::New<FloatRange>();
    EXPECT_EQ(empty->min, 0);
    EXPECT_EQ(empty->max, 0);
}

TEST(FloatRange, RemainingFractionClampsToTheEnds)
{
    Ref<FloatRange> range = FloatRange::New(2, 4);
    // The fraction is what is left up to max: 1 at min, 0 at max, and for 3 in the range 2 to 4 it
    // is (4 - 3) / (4 - 2) = 0.5.
    EXPECT_EQ(range->RemainingFraction(2), 1);
    EXPECT_EQ(range->RemainingFraction(3), 0.5f);
    EXPECT_EQ(range->RemainingFraction(4), 0);
    EXPECT_EQ(range->RemainingFraction(-10), 1);
    EXPECT_EQ(range->RemainingFraction(10), 0);
}

TEST(FloatRange, AdvanceRampsBetweenTheEndsAndStopsAtBoth)
{
    struct Case
    {
        float start, direction, amount;
        float answer, value;
    };
    // The duration is 2 throughout. In the first case 1.8 + 0.5 = 2.3 is held at 2 and answers 30;
    // in the third 0.5 + 0.5 = 1 is half the duration, so the answer is 10 + 0.5 * 20 = 20.
    const Case cases[] = {
        {1.8f, 1, 0.5f, 30, 2},  // past the duration: max, value held at the duration
        {0.2f, 0, 0.5f, 10, 0},  // below zero: min, value held at 0
        {0.5f, 1, 0.5f, 20, 1},  // halfway
        {1.5f, -1, 0.5f, 20, 1}, // a direction below 1 goes down
        {1.5f, 1, 0.5f, 30, 2},  // exactly at the duration
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        Ref<FloatRange> range = FloatRange::New(10, 30);
        range->value = c.start;
        EXPECT_FLOAT_EQ(range->Advance(c.direction, c.amount, 2), c.answer);
        EXPECT_FLOAT_EQ(range->value, c.value);
    }
}

TEST(BezierCurve, EvaluatesThePolynomialUnclampedAndMeasuresThePolygon)
{
    Ref<BezierCurve> curve = BezierCurve::New(V(0, 0, 0), V(2, 4, 0), V(4, 0, 0));
    ExpectNear(curve->Evaluate(0), V(0, 0, 0));
    ExpectNear(curve->Evaluate(1), V(4, 0, 0));
    // At 0.5 the three points weigh 0.25, 0.5 and 0.25, which gives (2, 2, 0). At 2 the weights
    // are 1, -4 and 4, so the curve runs on past its end to (8, -16, 0).
    ExpectNear(curve->Evaluate(0.5f), V(2, 2, 0));
    ExpectNear(curve->Evaluate(2), V(8, -16, 0));
    // The length is that of the two straight legs between the control points, each the root of 4 +
    // 16, and not the arc length of the curve.
    EXPECT_NEAR(curve->length, 2 * std::sqrt(20.0f), 1e-5f);
    Ref<BezierCurve> flat = brenic::New<BezierCurve>();
    EXPECT_EQ(flat->length, 0);
    ExpectNear(flat->Evaluate(0.3f), V(0, 0, 0));
}

TEST(VectorUtil, RangeTestsAreStrictComplementsAndTheXZOnesIgnoreHeight)
{
    EXPECT_TRUE(VectorUtil::IsWithinRange(V(1, 1, 1), V(1, 1, 1), 0.01f));
    EXPECT_TRUE(VectorUtil::IsOutOfRange(V(1, 1, 1), V(1, 1, 1), 0));
    // A 3-4-5 triangle puts the points exactly 5 apart: a distance equal to the range counts as
    // out of it, as 0 against 0 does above.
    EXPECT_FALSE(VectorUtil::IsWithinRange(V(0, 0, 0), V(3, 4, 0), 5));
    EXPECT_TRUE(VectorUtil::IsOutOfRange(V(0, 0, 0), V(3, 4, 0), 5));
    EXPECT_TRUE(VectorUtil::IsWithinRangeXZ(V(0, 100, 0), V(0, -100, 0), 0.1f));
    EXPECT_FALSE(VectorUtil::IsOutOfRangeXZ(V(0, 100, 0), V(0, -100, 0), 0.1f));
    EXPECT_TRUE(VectorUtil::IsOutOfRangeXZ(V(0, 0, 0), V(3, 9, 4), 5));
    // At 0.9 on both axes the point is about 1.27 away, outside a circle of 1 but inside the
    // square, because each axis is tested on its own.
    EXPECT_TRUE(VectorUtil::IsWithinSquareXZ(V(0, 0, 0), V(0.9f, 5, 0.9f), 1));
    EXPECT_FALSE(VectorUtil::IsWithinSquareXZ(V(0, 0, 0), V(1, 0, 0), 1));
    EXPECT_FALSE(VectorUtil::IsWithinSquareXZ(V(0, 0, 0), V(0, 0, 1), 1));
}

TEST(VectorUtil, RoundingTruncationAndClampedLerp)
{
    // These are the results of adding a half and cutting toward zero: -1.6 becomes -1.1 and then
    // -1, and -0.7 becomes -0.2 and then 0. Rounding to the nearest would give -2 and -1.
    const std::pair<float, int32_t> rounded[] = {{-0.5f, 0}, {-1.6f, -1}, {-0.7f, 0}, {2.5f, 3}, {1.4f, 1}};
    for (auto [x, expected] : rounded)
        EXPECT_EQ(VectorUtil::RoundToInt(x), expected) << x;
    // 1.2345 * 100 = 123.45 is cut to 123 and divided back to 1.23. The cut goes toward zero, so a
    // negative value loses its tail the same way.
    EXPECT_FLOAT_EQ(VectorUtil::Truncate(1.2345f, 100), 1.23f);
    EXPECT_FLOAT_EQ(VectorUtil::Truncate(-1.2345f, 100), -1.23f);
    ExpectNear(VectorUtil::Truncate(V(1.2345f, -1.2345f, 0.999f), 100), V(1.23f, -1.23f, 0.99f));
    EXPECT_EQ(VectorUtil::ClampedLerp(2.0f, 4.0f, 1.5f), 4);
    EXPECT_EQ(VectorUtil::ClampedLerp(2.0f, 4.0f, -3.0f), 2);
    EXPECT_EQ(VectorUtil::ClampedLerp(2.0f, 4.0f, 0.25f), 2.5f);
    ExpectNear(VectorUtil::ClampedLerp(V(0, 2, 4), V(4, 4, 8), 0.5f), V(2, 3, 6));
    const PE::Vector2 flat = VectorUtil::ClampedLerp(PE::Vector2::New(0, 1), PE::Vector2::New(2, 3), 7);
    EXPECT_EQ(flat.x, 2);
    EXPECT_EQ(flat.y, 3);
}

TEST(VectorUtil, ClearAxesAndPointsAtAHeight)
{
    ExpectNear(VectorUtil::ClearAxes(V(1, 2, 3), V(0, 1, 0)), V(1, 0, 3));
    // The second vector picks the axes to clear: -1.5 and 2 clear theirs whatever the sign, while
    // 0.9 is too small and leaves x alone.
    ExpectNear(VectorUtil::ClearAxes(V(1, 2, 3), V(0.9f, -1.5f, 2)), V(1, 0, 0));
    // The second argument is a direction, not a second point: ten steps of (1, -1, 2) bring the
    // height from 10 to 0 and the point to (10, 0, 20).
    ExpectNear(VectorUtil::PointOnLineAtHeight(V(0, 10, 0), V(1, -1, 2), 0), V(10, 0, 20));
    ExpectNear(VectorUtil::PointOnRayAtHeight(PE::Ray::New(V(0, 10, 0), V(0, -1, 1)), 5), V(0, 5, 5));
}
} // namespace GameCoreTests

PLIMO_DESCRIBE(GameCoreTests::ProbedBehaviour, kGameUnitTestImage, "GameCoreTests", "ProbedBehaviour")
{
}
