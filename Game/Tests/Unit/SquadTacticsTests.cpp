/*
 * Checks cover and group movement with fighters and walls placed around one threat on a stretch of
 * walkable ground. SquadTactics answers a plan with true or false and writes the way into a path
 * list the caller passes in; true with an empty path means the member should stay. Between calls
 * it remembers the threat, the gathered zones and who holds which, so SetThreat has to come before
 * the first plan and the order of calls in a case is part of what is checked. The ring and cover
 * point cases at the end need no group.
 */
#include "Game/AI/PathPlanner.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/CoverPointSet.h"
#include "Game/Combat/SquadTactics.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

// Cover points behind blockers, the group's cover bookkeeping and plans, rings and picked points.

using brenic::Ref;
using Marrowtide::CoverZone;
using Marrowtide::NpcCharacter;
using Marrowtide::SquadTactics;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameSquadTests
{
// Height is left out, and the 0.3 leaves room for a path that ends a little beside the exact
// point.
void ExpectNearXZ(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.3f);
    EXPECT_NEAR(actual.z, expected.z, 0.3f);
}

// A threat at ground x = 10 and fighters with a weapon of range 20 whose hit value is 0.5 anywhere.
struct Squad
{
    // Declared first, so the ground is there before the objects that stand on it and goes after
    // them.
    WalkableGround ground{{0, 0, 40}};
    // Has to precede the members below, whose initialisers add to it through Object and Fighter.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<Marrowtide::PathPlanner> planner =
        Object("Planner", Ground(0, 0))->AddComponent<Marrowtide::PathPlanner>();
    Ref<SquadTactics> squad = Object("Squad", Ground(0, 0))->AddComponent<SquadTactics>();
    Ref<NpcCharacter> threat = Fighter("Threat", Ground(10, 0));

    ~Squad()
    {
        for (Ref<PE::GameObject> object : made)
            if (PE::Object::op_Implicit(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    Ref<NpcCharacter> Fighter(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = Object(name, at);
        Ref<NpcCharacter> fighter = object->AddComponent<NpcCharacter>();
        fighter->maxHealth = 10;
        Ref<Marrowtide::StrikeWeapon> weapon = object->AddComponent<Marrowtide::StrikeWeapon>();
        weapon->range = 20;
        // With both ends equal the hit value does not change with distance. A plan that asks for
        // 0.4 can therefore be met and one that asks for 0.9 cannot.
        weapon->accuracyLow = weapon->accuracyHigh = 0.5f;
        fighter->weapon = weapon;
        return fighter;
    }
    // A blocker 0.5 deep along x and 2 wide along z at the ground point.
    Ref<CoverZone> Wall(float x, float z)
    {
        Ref<PE::GameObject> wall = Object("Wall", Ground(x, z));
        Ref<PE::BoxCollider> box = wall->AddComponent<PE::BoxCollider>();
        box->set_size(Vector3::New(0.5f, 2, 2));
        Ref<CoverZone> zone = wall->AddComponent<CoverZone>();
        zone->blocker = box;
        zone->size = PE::Vector2{3, 3};
        return zone;
    }
};

TEST(CoverZone, TheCoverPointIsBehindTheBlockerOnTheGroundAndShieldsOnlyFromInside)
{
    Squad squad;
    Ref<CoverZone> wall = squad.Wall(5, 0);
    const Vector3 point = wall->GetCoverPoint(squad.threat->get_Position());
    // The threat lies towards greater x, so the point is on the opposite face of the wall: 5 less
    // half the depth of 0.5.
    EXPECT_NEAR(point.x, WalkableGround::kOriginX + 4.75f, 1e-3f);
    EXPECT_NEAR(point.z, 0, 1e-3f);
    EXPECT_EQ(point.y, 0);
    // Behind the wall inside the zone; beside the wall inside the zone; behind it but outside the zone.
    EXPECT_TRUE(wall->IsCovered(Ground(4.2f, 0), squad.threat->get_Position()));
    // The line from here to the threat passes the wall's centre at z = 1.4 * 5 / 5.8, about 1.2.
    // The wall reaches only to 1, so the threat sees past it.
    EXPECT_FALSE(wall->IsCovered(Ground(4.2f, 1.4f), squad.threat->get_Position()));
    EXPECT_FALSE(wall->IsCovered(Ground(2, 0), squad.threat->get_Position()));
}

TEST(SquadTactics, ACoverMoveTakesOnlyAFreeZoneBetweenMemberAndThreatAndARemovedMemberKeepsIt)
{
    Squad squad;
    squad.Wall(13, 0); // beyond the threat
    squad.Wall(5, 0);  // between
    squad.Wall(-5, 0); // beyond the gathering radius
    Ref<NpcCharacter> first = squad.Fighter("First", Ground(0, 0));
    Ref<NpcCharacter> second = squad.Fighter("Second", Ground(0, 2));
    squad.squad->SetThreat(squad.threat);
    Ref<SquadTactics::PointList> path = brenic::New<SquadTactics::PointList>();

    ASSERT_TRUE(squad.squad->PlanCoverMove(first, path, 0.4f));
    ASSERT_GT(path->get_Count(), 0);
    ExpectNearXZ(path->get_Item(path->get_Count() - 1), Ground(4.75f, 0));
    // The one zone between is taken; a hit value asked above what the weapon offers plans nothing either.
    EXPECT_FALSE(squad.squad->PlanCoverMove(second, path, 0.4f));
    // A refused plan also empties the path, so the way planned for the first member is not left
    // for the second to walk.
    EXPECT_EQ(path->get_Count(), 0);

    // The first member falls: its zone is not handed to anyone else.
    first->RaiseDestroyed();
    EXPECT_FALSE(squad.squad->PlanCoverMove(second, path, 0.4f));
    // A new threat gathers the zones again.
    squad.squad->SetThreat(squad.threat);
    // This is the same request that was refused twice above; only the new gathering has changed,
    // and it drops the claim of the fallen member.
    EXPECT_TRUE(squad.squad->PlanCoverMove(second, path, 0.4f));

    // Only characters leave the group.
    Ref<Marrowtide::Combatant> plain =
        squad.Object("Plain", Ground(0, 0))->AddComponent<Marrowtide::StaticCombatant>();
    EXPECT_EQ(RaisedName([&] { squad.squad->OnMemberRemoved(plain); }), "System.InvalidCastException");
}

TEST(SquadTactics, AHeldZoneStaysWhileItServesAndIsGivenUpWhenTheShotIsTooPoor)
{
    Squad squad;
    Ref<CoverZone> wall = squad.Wall(5, 0);
    Ref<NpcCharacter> member = squad.Fighter("Member", Ground(0, 0));
    squad.squad->SetThreat(squad.threat);
    Ref<SquadTactics::PointList> path = brenic::New<SquadTactics::PointList>();
    ASSERT_TRUE(squad.squad->PlanCoverMove(member, path, 0.4f));
    // Behind the wall and inside its zone, so the held zone already serves and no way is needed.
    member->set_Position(Ground(4.5f, 0));
    EXPECT_TRUE(squad.squad->PlanCoverMove(member, path, 0.4f));
    EXPECT_EQ(path->get_Count(), 0) << "it stays";
    // Asking more than the weapon offers frees the zone and finds no other.
    EXPECT_FALSE(squad.squad->PlanCoverMove(member, path, 0.9f));
    // Back outside the zone, so that the next plan has to give a path again; the last check reads
    // its final point.
    member->set_Position(Ground(0, 0));
    EXPECT_TRUE(squad.squad->PlanCoverMove(member, path, 0.4f)) << "the zone was free again";
    EXPECT_TRUE(wall->Contains(path->get_Item(path->get_Count() - 1)));
}

TEST(SquadTactics, AnApproachStopsAtTheFirstGoodPointAndMatesAreMeasuredOnTheGround)
{
    Squad squad;
    Ref<NpcCharacter> member = squad.Fighter("Member", Ground(0, 0));
    squad.threat->radius = 0.5f;
    // With the threat at 10, the expected 6.5 is 3.5 from its centre. The tolerance of 0.3 accepts
    // ends from 3.2 to 3.8 away, all within the range of 4.
    Ref<Marrowtide::Weapon>(member->weapon)->range = 4;
    squad.squad->SetThreat(squad.threat);
    Ref<SquadTactics::PointList> path = brenic::New<SquadTactics::PointList>();
    ASSERT_TRUE(squad.squad->PlanApproach(member, path, 0.4f));
    const Vector3 last = path->get_Item(path->get_Count() - 1);
    EXPECT_NEAR(last.x, WalkableGround::kOriginX + 6.5f, 0.3f) << "first point within 4 of the threat";
    EXPECT_FALSE(squad.squad->PlanApproach(member, path, 0.9f));

    // Alone, no mate pushes it.
    const Vector3 none = squad.squad->GetNearestMateOffset(member, 1);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.z, 0);
    Ref<NpcCharacter> mate = squad.Fighter("Mate", Ground(0.3f, 0.4f));
    squad.squad->Register(mate);
    // The push points from the mate to the member and is as long as their distance: away from
    // (0.3, 0.4) gives (-0.3, -0.4).
    const Vector3 push = squad.squad->GetNearestMateOffset(member, 1);
    EXPECT_NEAR(push.x, -0.3f, 1e-4f);
    EXPECT_NEAR(push.z, -0.4f, 1e-4f);
    // Crowding is judged on the ground, the push in full: a mate high above crowds but does not push.
    mate->set_Position(Vector3::op_Addition(Ground(0.3f, 0.4f), Vector3::New(0, 5, 0)));
    // On the ground the two are 0.5 apart, within the limit of 1. With the height of 5 the
    // distance is about 5.02, beyond that limit, so the push is zero.
    EXPECT_TRUE(squad.squad->IsCrowded(member, member->get_Position(), 1));
    EXPECT_EQ(squad.squad->GetNearestMateOffset(member, 1).get_magnitude(), 0);
    // Here the limit equals the ground distance, and that no longer counts as crowded.
    EXPECT_FALSE(squad.squad->IsCrowded(member, member->get_Position(), 0.5f));
}

TEST(SquadTactics, RingOffsetsTurnAboutTheCentreAndAStepOfZeroGivesNone)
{
    const Vector3 centre = Vector3::New(1, 2, 1);
    // The start lies 2 from the centre along x, and steps of 90 degrees give 360 / 90 = 4 points.
    // The first is the start itself, and a positive step turns from x towards negative z.
    auto ring = SquadTactics::RingOffsets(Vector3::New(3, 2, 1), centre, 90);
    ASSERT_EQ(ring->GetLength(), 4);
    const Vector3 expected[] = {{3, 2, 1}, {1, 2, -1}, {-1, 2, 1}, {1, 2, 3}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR((*ring)[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR((*ring)[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR((*ring)[i].z, expected[i].z, 1e-4f) << i;
    }
    // The count comes from the size of the step, whatever its sign: 360 / 120 = 3. A step of 0
    // gives an empty array, where a division would have no result.
    EXPECT_EQ(SquadTactics::RingOffsets(Vector3::New(3, 2, 1), centre, -120)->GetLength(), 3);
    EXPECT_EQ(SquadTactics::RingOffsets(Vector3::New(3, 2, 1), centre, 0)->GetLength(), 0);
}

TEST(CoverPointSet, PicksTheWidestTurnedFarEnoughPointAndKeepsTheStartWhenNoneIs)
{
    Ref<PE::GameObject> holder = NewObject("Points");
    holder->get_transform()->set_position(Vector3::New(10, 0, 0));
    Ref<Marrowtide::CoverPointSet> set = holder->AddComponent<Marrowtide::CoverPointSet>();
    set->coverOffsets = brenic::NewArrayOf<Vector3>(3);
    (*set->coverOffsets)[0] = Vector3::New(0, 0, 3);  // 90 degrees off
    (*set->coverOffsets)[1] = Vector3::New(-3, 0, 0); // straight back, the widest
    (*set->coverOffsets)[2] = Vector3::New(0, 0, -3);
    set->flankOffsets = brenic::NewArrayOf<Vector3>(2);
    (*set->flankOffsets)[0] = Vector3::New(0, 0, 0.5f);
    (*set->flankOffsets)[1] = Vector3::New(0, 5, -0.5f); // far only in height
    const Vector3 from = Vector3::New(10, 0, 0);
    const Vector3 towards = Vector3::New(20, 0, 0);
    // The offset straight back is turned 180 degrees from the direction of the threat and beats
    // the two at 90. Added to the holder's place it gives 10 - 3 = 7.
    const Vector3 picked = set->PickCoverPoint(from, towards, 1);
    EXPECT_EQ(picked.x, 7);
    EXPECT_EQ(picked.z, 0);
    // Both flank offsets reach only 0.5 on the ground, short of the 1 asked for, and the height of
    // 5 does not help the second. With no point left, the start comes back unchanged.
    const Vector3 kept = set->PickFlankPoint(from, towards, 1);
    EXPECT_EQ(kept.x, 10);
    EXPECT_EQ(kept.y, 0);
    EXPECT_EQ(kept.z, 0);
    EXPECT_EQ(Marrowtide::CoverPointSet::get_Instance(), set);
    // No fixture holds this object, so it is destroyed by hand. The checks above are EXPECT ones,
    // which carry on after a failure, so this line is still reached.
    PE::Object::DestroyImmediate(holder);
}
} // namespace GameSquadTests
