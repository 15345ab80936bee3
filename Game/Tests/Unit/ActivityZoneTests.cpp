/*
 * Runs an ActivityZone through small scenes built in code and reads the results straight from its
 * public fields and lists. Each test builds its own fixture, with the zone at the origin, and adds
 * the spots, characters or chests it needs. The spot and container tests put these in place first
 * and then call Initialise, which takes them up; the others fill the lists or fields by hand and
 * go without it.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/Characters/Character.h"
#include "Game/Items/SimpleOpenable.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

// Spots spread by their counters, members, alarms and the zone's rectangle.

using brenic::Ref;
using Marrowtide::ActivityZone;
using Marrowtide::GizmoMarker;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameZoneTests
{
struct Zone
{
    // Has to stand before zone: members are initialised in the order of their declaration, and the
    // initialiser of zone already calls Object, which pushes into this list.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<ActivityZone> zone = Object("Yard", Vector3::New(0, 0, 0))->AddComponent<ActivityZone>();

    ~Zone()
    {
        // The yard comes first and spots hang below it, so a later entry may be gone when the loop
        // reaches it, as is a character the test destroyed itself. The check passes over these.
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
    template <typename T>
    Ref<GizmoMarker> Spot(float x)
    {
        Ref<PE::GameObject> object = Object("Spot", Vector3::New(x, 0, 0));
        object->get_transform()->set_parent(zone->get_transform());
        return object->AddComponent<T>();
    }
};

TEST(ActivityZone, SpotsAreChosenNearestAmongTheMostUsedAndTheOthersCountUp)
{
    Zone yard;
    Ref<GizmoMarker> near = yard.Spot<Marrowtide::GatherSpot>(1);
    Ref<GizmoMarker> middle = yard.Spot<Marrowtide::GatherSpot>(3);
    Ref<GizmoMarker> far = yard.Spot<Marrowtide::GatherSpot>(6);
    Ref<Marrowtide::ZonePerson> listener =
        yard.Object("Listener", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::ZonePerson>();
    listener->get_transform()->set_parent(yard.zone->get_transform());
    yard.zone->Initialise();
    EXPECT_EQ(yard.zone->spotsA->get_Count(), 3);
    EXPECT_EQ(listener->zone, yard.zone);

    // The counters start at 0, 0, 0: the tie goes to near, and the two passed over rise to 1. Then
    // middle and far tie at 1 and middle is nearer, giving 1, 1, 2; then far leads with 2, giving
    // 2, 2, 2. The chosen spot keeps its own count.
    EXPECT_EQ(yard.zone->ChooseSpotA(Vector3::New(0, 0, 0)), near);
    EXPECT_EQ(near->useCount, 0);
    EXPECT_EQ(middle->useCount, 1);
    EXPECT_EQ(far->useCount, 1);
    EXPECT_EQ(yard.zone->ChooseSpotA(Vector3::New(0, 0, 0)), middle);
    EXPECT_EQ(yard.zone->ChooseSpotA(Vector3::New(0, 0, 0)), far);
    EXPECT_EQ(near->useCount, 2);
    EXPECT_EQ(middle->useCount, 2);
    EXPECT_EQ(far->useCount, 2);
    EXPECT_FALSE(yard.zone->ChooseSpotB(Vector3::New(0, 0, 0))) << "no spot of the second kind";
}

TEST(ActivityZone, ASpotOfAnotherKindAnswersNullYetIsCounted)
{
    Zone yard;
    Ref<GizmoMarker> wrong = yard.Spot<Marrowtide::IdleSpot>(1);
    Ref<GizmoMarker> right = yard.Spot<Marrowtide::RestSpot>(5);
    yard.zone->searchSpots->Add(wrong);
    yard.zone->searchSpots->Add(right);
    // The choice goes by counter and distance, and the kind matters only for the answer. At 0 and
    // 0 the IdleSpot at distance 1 wins, the RestSpot rises to 1 and null comes back; on the
    // second call the RestSpot leads by 1 to 0 and is returned.
    EXPECT_FALSE(yard.zone->ChooseSearchSpot(Vector3::New(0, 0, 0)));
    EXPECT_EQ(right->useCount, 1);
    EXPECT_EQ(yard.zone->ChooseSearchSpot(Vector3::New(0, 0, 0)), right);
    // The nearest ignores the counters and the scene's list keeps its order.
    EXPECT_EQ(yard.zone->NearestSearchSpot(Vector3::New(4, 0, 0)), right);
    EXPECT_EQ(yard.zone->searchSpots->get_Item(0), wrong);
    yard.zone->searchSpots->Clear();
    EXPECT_FALSE(yard.zone->NearestSearchSpot(Vector3::New(4, 0, 0)));
}

TEST(ActivityZone, MembersAreKeptOnceAndDestroyedOnesDropOutOfThePositions)
{
    Zone yard;
    Ref<Marrowtide::Character> first =
        yard.Object("First", Vector3::New(1, 0, 2))->AddComponent<Marrowtide::Character>();
    Ref<Marrowtide::Character> second =
        yard.Object("Second", Vector3::New(3, 0, 4))->AddComponent<Marrowtide::Character>();
    yard.zone->AddMember(first);
    yard.zone->AddMember(first);
    yard.zone->AddMember(second);
    EXPECT_EQ(yard.zone->members->get_Count(), 2);
    PE::Object::DestroyImmediate(first->get_gameObject());
    // Once the positions have been asked for, the destroyed character is missing from both the
    // answer and the member list.
    auto positions = yard.zone->GetMemberPositions();
    ASSERT_EQ(positions->get_Count(), 1);
    EXPECT_EQ(positions->get_Item(0).x, 3);
    EXPECT_EQ(yard.zone->members->get_Count(), 1);
    yard.zone->RemoveMember(second);
    // Removing one that is no longer a member changes nothing.
    yard.zone->RemoveMember(second);
    EXPECT_EQ(yard.zone->members->get_Count(), 0);
}

TEST(ActivityZone, ContainsOnTheGroundPlaneOnly)
{
    Zone yard;
    // Width runs along x and depth along z, both centred on the position: x from 8 to 12, z from
    // 19 to 21. The first point counts as inside despite its height of 500; the others lie 0.5
    // outside, one in x and one in z.
    yard.zone->set_Position(Vector3::New(10, 0, 20));
    yard.zone->width = 4;
    yard.zone->depth = 2;
    EXPECT_TRUE(yard.zone->Contains(Vector3::New(11.5f, 500, 20.5f)));
    EXPECT_FALSE(yard.zone->Contains(Vector3::New(12.5f, 0, 20)));
    EXPECT_FALSE(yard.zone->Contains(Vector3::New(10, 0, 21.5f)));
}

TEST(ActivityZone, OpeningAWatchedContainerLeavesAnAlarmMarkWhereItStands)
{
    Zone yard;
    auto openable = [&](const char* name, Vector3 at) {
        Ref<Marrowtide::SimpleOpenable> chest = yard.Object(name, at)->AddComponent<Marrowtide::SimpleOpenable>();
        chest->containerId = brenic::Strings::FromUtf8(name);
        chest->reachRadius = 1.5f;
        return chest;
    };
    Ref<Marrowtide::SimpleOpenable> watched = openable("Watched chest", Vector3::New(2, 0, 3));
    Ref<Marrowtide::SimpleOpenable> other = openable("Other chest", Vector3::New(-2, 0, 0));
    yard.zone->openables->Add(Ref<Marrowtide::StorageContainer>(watched));
    // Initialise has to get past an empty entry.
    yard.zone->openables->Add(nullptr);
    EXPECT_FALSE(watched->get_WatchedByZone());
    yard.zone->Initialise();
    EXPECT_TRUE(watched->get_WatchedByZone());
    EXPECT_FALSE(other->get_WatchedByZone());

    other->Open();
    EXPECT_EQ(yard.zone->alarms->get_Count(), 0) << "not one of the zone's";
    watched->Open();
    ASSERT_EQ(yard.zone->alarms->get_Count(), 1);
    const Marrowtide::AlarmMark mark = yard.zone->alarms->get_Item(0);
    EXPECT_EQ(mark.position.x, 2);
    EXPECT_EQ(mark.position.z, 3);
    EXPECT_EQ(mark.radius, 1.5f) << "the chest's reach";
    EXPECT_EQ(mark.timeLeft, 30.0f);
    watched->Open();
    EXPECT_EQ(yard.zone->alarms->get_Count(), 2) << "every opening, also of an opened chest";
    // Wipes the stored preferences, so that nothing stored during this test is there for a later
    // one.
    PE::PlayerPrefs::DeleteAll();
}

TEST(ActivityZone, AlarmsRunOutAfterThirtySecondsCountedEveryTwentiethFrame)
{
    Zone yard;
    Marrowtide::AlarmMark alarm{};
    alarm.Ctor(Vector3::New(1, 0, 1), 2, 30);
    // The list takes a copy, so the variable can be filled again for the second alarm while the
    // first keeps its 30 s.
    yard.zone->alarms->Add(alarm);
    alarm.Ctor(Vector3::New(1, 0, 1), 2, 0.5f);
    yard.zone->alarms->Add(alarm);
    // Frames of 0.02 s: each counted call takes 0.4 s.
    RunFrames(1);
    ASSERT_EQ(yard.zone->alarms->get_Count(), 2);
    EXPECT_NEAR(yard.zone->alarms->get_Item(0).timeLeft, 29.6f, 1e-4f);
    RunFrames(19);
    EXPECT_EQ(yard.zone->alarms->get_Count(), 2) << "not counted between";
    // The short alarm goes 0.5, 0.1, -0.3: it outlives the first counted call and is dropped at
    // the second, on frame 21.
    RunFrames(1);
    ASSERT_EQ(yard.zone->alarms->get_Count(), 1);
    EXPECT_NEAR(yard.zone->alarms->get_Item(0).timeLeft, 29.2f, 1e-4f);
    // 1440 frames hold 72 counted calls, which take 28.8 s off the 29.2 left.
    RunFrames(20 * 72);
    EXPECT_EQ(yard.zone->alarms->get_Count(), 1);
    // 0.4 s short of the end; the next counted call or the one after it (rounding of the sums) ends it.
    EXPECT_NEAR(yard.zone->alarms->get_Item(0).timeLeft, 0.4f, 1e-3f);
    RunFrames(40);
    EXPECT_EQ(yard.zone->alarms->get_Count(), 0);
}
} // namespace GameZoneTests
