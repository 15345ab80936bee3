/*
 * Follows a character's turn from the call that starts it to the frame that ends it. The angle and
 * the speed fix a duration, and over the stepped frames the facing moves to the point while the
 * signed turn amount runs down to 0. Turner supplies an object at the origin facing along +z, and
 * tests count frames of 0.02 s to find where a turn stops.
 */
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/SmoothTurn.h"

#include <gtest/gtest.h>

// A character's turn over time towards a point, with the signed amount its turning pose reads.

using brenic::Ref;
using Marrowtide::SmoothTurn;
namespace PE = PlimoEngine;

namespace GameSmoothTurnTests
{
struct Turner
{
    Ref<PE::GameObject> owner = NewObject("Turner");
    Ref<SmoothTurn> turn = owner->AddComponent<SmoothTurn>();

    // The component is its own target, so the facing that Forward reads is the one being turned.
    Turner() { turn->target = turn; }
    ~Turner() { PE::Object::DestroyImmediate(owner); }

    PE::Vector3 Forward() { return turn->get_Forward(); }
};

void ExpectFacing(PE::Vector3 actual, float x, float z)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, 0.0f, 1e-4f);
    EXPECT_NEAR(actual.z, z, 1e-4f);
}

TEST(SmoothTurn, AQuarterTurnToTheRightTakesAnEighthOfASecondAtTheFastSpeed)
{
    Turner turner;
    turner.turn->TurnFast(PE::Vector3::New(5, 0, 0));
    EXPECT_TRUE(turner.turn->get_Running());
    EXPECT_FLOAT_EQ(turner.turn->get_TurnAmount(), 2.0f);
    // Frames are 0.02 s: after three the amount has fallen linearly to a little more than half.
    RunFrames(3);
    EXPECT_TRUE(turner.turn->get_Running());
    // Three frames are 0.06 s of 0.125 s, or 0.48 of the turn, which leaves 2 * 0.52 = 1.04.
    EXPECT_NEAR(turner.turn->get_TurnAmount(), 2.0f * (1.0f - 0.06f / 0.125f), 1e-3f);
    const PE::Vector3 midway = turner.Forward();
    EXPECT_GT(midway.x, 0.0f);
    EXPECT_GT(midway.z, 0.0f);
    // Six frames reach only 0.12 s; the seventh, at 0.14 s, passes the end and the facing lands
    // exactly on the point.
    RunFrames(4);
    EXPECT_FALSE(turner.turn->get_Running());
    EXPECT_EQ(turner.turn->get_TurnAmount(), 0.0f);
    ExpectFacing(turner.Forward(), 1.0f, 0.0f);
}

TEST(SmoothTurn, SidesAndSpeeds)
{
    struct Case
    {
        const char* name;
        PE::Vector3 point;
        bool fast;
        float amount;
        int framesToFinish;
    };
    // The amount is 2 for each 90 degrees, negative to the left. At the fast 720 degrees per
    // second, 180 degrees take 0.25 s: 12 frames reach 0.24 s and the 13th finishes. Slowly, 18
    // frames reach 0.36 s of 0.375 s, so the 19th does.
    const Case cases[] = {
        {"straight behind: a zero cross product turns right", PE::Vector3::New(0, 0, -3), true, 4.0f, 13},
        {"to the left", PE::Vector3::New(-2, 0, 0), true, -2.0f, 7},
        {"to the left, slowly: 90 degrees at 240 take 0.375 s", PE::Vector3::New(-2, 0, 0), false, -2.0f, 19},
        {"a point above only turns about the vertical axis", PE::Vector3::New(4, 9, 0), true, 2.0f, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Turner turner;
        if (c.fast)
            turner.turn->TurnFast(c.point);
        else
            turner.turn->TurnSlow(c.point);
        EXPECT_NEAR(turner.turn->get_TurnAmount(), c.amount, 1e-3f);
        // Stopping one frame early and then stepping once more pins the exact frame on which the
        // turn ends.
        RunFrames(c.framesToFinish - 1);
        EXPECT_TRUE(turner.turn->get_Running());
        RunFrames(1);
        EXPECT_FALSE(turner.turn->get_Running());
        const PE::Vector3 to = PE::Vector3::New(c.point.x, 0, c.point.z).get_normalized();
        ExpectFacing(turner.Forward(), to.x, to.z);
    }
}

TEST(SmoothTurn, TurningToTheCurrentFacingFreezesARunningTurn)
{
    Turner turner;
    turner.turn->TurnTo(PE::Vector3::New(0, 0, 4), 720.0f);
    EXPECT_FALSE(turner.turn->get_Running()) << "already facing the point";
    EXPECT_EQ(turner.turn->get_TurnAmount(), 0.0f);

    turner.turn->TurnFast(PE::Vector3::New(5, 0, 0));
    RunFrames(2);
    const PE::Vector3 frozen = turner.Forward();
    const float amount = turner.turn->get_TurnAmount();
    // The call takes a point, not a direction, so the frozen facing is added to the position. The
    // angle to it is zero: the facing stays put, but the timer keeps its first duration. Four
    // frames make 0.08 s, still running, and three more make 0.14 s, past 0.125 s.
    turner.turn->TurnFast(
        PE::Vector3::op_Addition(turner.turn->get_Position(), PE::Vector3::op_Multiply(frozen, 3.0f)));
    RunFrames(2);
    EXPECT_TRUE(turner.turn->get_Running()) << "the old duration still runs";
    EXPECT_LT(turner.turn->get_TurnAmount(), amount);
    ExpectFacing(turner.Forward(), frozen.x, frozen.z);
    RunFrames(3);
    EXPECT_FALSE(turner.turn->get_Running());
    EXPECT_EQ(turner.turn->get_TurnAmount(), 0.0f);
    ExpectFacing(turner.Forward(), frozen.x, frozen.z);
}

TEST(SmoothTurn, RemoveTakesOnlyTheComponent)
{
    Turner turner;
    turner.turn->Remove();
    RunFrames(1);
    EXPECT_FALSE(PE::Object::op_Implicit(turner.turn));
    EXPECT_TRUE(PE::Object::op_Implicit(turner.owner));
}
} // namespace GameSmoothTurnTests
