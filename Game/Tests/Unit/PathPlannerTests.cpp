#include "Game/AI/PathPlanner.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"

#include <gtest/gtest.h>

// Paths resampled every half unit on navigation data built at run time, and claim numbers.

using brenic::Ref;
using Marrowtide::PathPlanner;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GamePlannerTests
{
struct Planner
{
    Ref<PathPlanner> planner = NewObject("Planner")->AddComponent<PathPlanner>();
    ~Planner() { PE::Object::DestroyImmediate(planner->get_gameObject()); }
};

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST(PathPlanner, AStraightPathGivesAPointEveryHalfUnitWithoutTheStart)
{
    WalkableGround ground({{0, 0, 10}});
    Planner planner;
    Ref<PathPlanner::PointList> path = planner.planner->BuildPath(Ground(0, 0), Ground(2, 0));
    ASSERT_EQ(path->get_Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        ExpectNear(path->get_Item(i), Ground(0.5f * static_cast<float>(i + 1), 0));
    EXPECT_FLOAT_EQ(PathPlanner::PathLength(path), 1.5f);
    EXPECT_EQ(PathPlanner::PathLength(brenic::New<PathPlanner::PointList>()), 0);
    EXPECT_EQ(RaisedName([] { PathPlanner::PathLength(nullptr); }), "System.NullReferenceException");

    // The corners themselves; a point beyond the mesh samples onto it only within the distance.
    EXPECT_EQ(planner.planner->GetCorners(Ground(0, 0), Ground(2, 0))->GetLength(), 2);
    EXPECT_TRUE(PathPlanner::IsOnNavMesh(Ground(5.3f, 0), 0.5f));
    EXPECT_FALSE(PathPlanner::IsOnNavMesh(Ground(6, 0), 0.5f));
    ExpectNear(PathPlanner::SnapToNavMesh(Ground(6, 0), 0.5f), Ground(6, 0));
    EXPECT_EQ(planner.planner->GetPathTo(Ground(0, 0), Ground(7, 0), 0.5f)->get_Count(), 0);
    EXPECT_GT(planner.planner->GetPathTo(Ground(0, 0), Ground(5.3f, 0), 0.5f)->get_Count(), 0);
}

TEST(PathPlanner, APartialPathGivesNothing)
{
    WalkableGround ground({{0, 0, 10}, {30, 0, 10}});
    Planner planner;
    EXPECT_EQ(planner.planner->BuildPath(Ground(0, 0), Ground(30, 0))->get_Count(), 0);
    EXPECT_EQ(planner.planner->GetCorners(Ground(0, 0), Ground(30, 0))->GetLength(), 0);
    EXPECT_EQ(planner.planner->BuildPath(Ground(0, 0), Ground(200, 0))->get_Count(), 0) << "off the mesh";
}

TEST(PathPlanner, APathWithinRangeStopsAtTheFirstPointInRange)
{
    WalkableGround ground({{0, 0, 10}});
    Planner planner;
    Ref<PathPlanner::PointList> path = planner.planner->GetPathWithin(Ground(-4, 0), Ground(4, 0), 1.5f);
    ASSERT_GT(path->get_Count(), 0);
    const Vector3 last = path->get_Item(path->get_Count() - 1);
    EXPECT_TRUE(Marrowtide::VectorUtil::IsWithinRangeXZ(last, Ground(4, 0), 1.5f));
    if (path->get_Count() > 1)
        EXPECT_FALSE(Marrowtide::VectorUtil::IsWithinRangeXZ(path->get_Item(path->get_Count() - 2),
                                                             Ground(4, 0), 1.5f));
}

TEST(PathPlanner, ACornerIsCutHalfAStepAfterTheLastPointBeforeIt)
{
    // The ground's paths do not turn yet: the walk runs on corners of an L, 1.8 along x, then 2 along z.
    Ref<brenic::Array<Vector3>> corners = brenic::NewArrayOf<Vector3>(3);
    (*corners)[0] = Vector3::New(0, 0, 0);
    (*corners)[1] = Vector3::New(1.8f, 0, 0);
    (*corners)[2] = Vector3::New(1.8f, 0, 2);
    Ref<PathPlanner::PointList> path = PathPlanner::Resample(Vector3::New(0, 0, 0), corners);
    ASSERT_EQ(path->get_Count(), 7);
    for (int32_t i = 0; i < 3; ++i)
        ExpectNear(path->get_Item(i), Vector3::New(0.5f * static_cast<float>(i + 1), 0, 0));
    // From 1.5 on x the next point is on the second segment about half a unit away, not at the corner.
    const Vector3 cut = path->get_Item(3);
    EXPECT_FLOAT_EQ(cut.x, 1.8f);
    EXPECT_GT(cut.z, 0.3f);
    EXPECT_NEAR(Vector3::Distance(path->get_Item(2), cut), 0.5f, 0.02f);
    // Then every half unit along the rest, whose last point falls short of a final half step.
    for (int32_t i = 4; i < 7; ++i)
        EXPECT_NEAR(Vector3::Distance(path->get_Item(i - 1), path->get_Item(i)), 0.5f, 1e-4f) << i;
    EXPECT_LT(path->get_Item(6).z, 2.0f);

    // A cut that does not fit the next segment drops that segment.
    (*corners)[2] = Vector3::New(1.8f, 0, 0.1f);
    EXPECT_EQ(PathPlanner::Resample(Vector3::New(0, 0, 0), corners)->get_Count(), 3);
    // Fewer than two corners: nothing.
    EXPECT_EQ(PathPlanner::Resample(Vector3::New(0, 0, 0), brenic::NewArrayOf<Vector3>(1))->get_Count(), 0);
}

TEST(PathPlanner, ClaimNumbersCountTheClaimantsOfEachKey)
{
    Planner planner;
    Ref<System::Object> key = brenic::New<System::Object>();
    Ref<System::Object> other = brenic::New<System::Object>();
    Ref<System::Object> claimants[] = {brenic::New<System::Object>(), brenic::New<System::Object>(),
                                       brenic::New<System::Object>()};
    EXPECT_EQ(planner.planner->ClaimIndex(key, claimants[0]), 0);
    EXPECT_EQ(planner.planner->ClaimIndex(key, claimants[1]), 1);
    EXPECT_EQ(planner.planner->ClaimIndex(key, claimants[2]), 2);
    EXPECT_EQ(planner.planner->ClaimIndex(key, claimants[1]), 1);
    EXPECT_EQ(planner.planner->ClaimIndex(other, claimants[2]), 0);
}

TEST(PathPlanner, TheInstanceIsFoundAgainOnceDestroyed)
{
    EXPECT_FALSE(PE::Object::op_Implicit(PathPlanner::get_Instance()));
    {
        Planner first;
        EXPECT_EQ(PathPlanner::get_Instance(), first.planner);
    }
    Planner second;
    EXPECT_EQ(PathPlanner::get_Instance(), second.planner);
}
} // namespace GamePlannerTests
