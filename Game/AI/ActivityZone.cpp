/*
 * Gathers the markers and listeners of one level rectangle and hands out spots so that people
 * spread over them. Ctor makes the empty lists, and Initialise fills them from the child objects
 * when ActivityZoneIndex starts. The ChooseSpot family shares use counters that live on the
 * markers themselves, so each choice shifts the next one. Opened containers reach OnOpenableOpened
 * through a delegate and leave alarm marks, which Update ages and drops.
 */
#include "Game/AI/ActivityZone.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Items/StorageContainer.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Alarms last half a minute, counted down every twentieth frame.
constexpr float kAlarmTime = 30.0f;
// Both the interval of Update and the factor on its time step, so the two stay in line.
constexpr int32_t kAlarmTickFrames = 20;

// Files the children of type T under the common marker type. Nothing is checked for duplicates, so
// a second run would add the same markers again.
template <typename T>
void AppendChildren(Ref<ActivityZone> zone, Ref<ActivityZone::SpotList> list)
{
    Ref<brenic::Array<Ref<T>>> found = zone->get_gameObject()->GetComponentsInChildren<T>();
    for (int32_t i = 0; i < found->GetLength(); ++i)
        list->Add(Ref<GizmoMarker>((*found)[i]));
}

// Runs after ChooseSpot, so the counters have moved even when the kind test turns the result into
// null.
template <typename T>
Ref<GizmoMarker> OfKind(Ref<GizmoMarker> spot)
{
    return brenic::As<T>(spot) ? spot : nullptr;
}
} // namespace

// Negative puts a first: counters 5 and 3 give -1, 3 and 5 give 1, equal ones 0.
int32_t SpotOrder::Compare(Ref<GizmoMarker> a, Ref<GizmoMarker> b)
{
    if (a->useCount > b->useCount)
        return -1;
    return a->useCount < b->useCount ? 1 : 0;
}

// Of these lists only openables is tested for null later; the others are used as they are, so they
// have to exist before the first call.
void ActivityZone::Ctor()
{
    alarms = brenic::New<AlarmList>();
    members = brenic::New<MemberList>();
    spotOrder = brenic::New<SpotOrder>();
    searchSpots = brenic::New<SpotList>();
    openables = brenic::New<OpenableList>();
    spotsA = brenic::New<SpotList>();
    spotsB = brenic::New<SpotList>();
    spotsC = brenic::New<SpotList>();
    zoneListeners = brenic::New<ListenerList>();
}

Ref<System::Collections::Generic::List<Ref<ActivityZone>>> ActivityZone::GetAllZones()
{
    Ref<brenic::Array<Ref<ActivityZone>>> found = PE::Object::FindObjectsOfType<ActivityZone>();
    Ref<System::Collections::Generic::List<Ref<ActivityZone>>> zones =
        brenic::New<System::Collections::Generic::List<Ref<ActivityZone>>>();
    for (int32_t i = 0; i < found->GetLength(); ++i)
        zones->Add((*found)[i]);
    return zones;
}

void ActivityZone::Initialise()
{
    const int32_t watched = openables ? openables->get_Count() : 0;
    for (int32_t i = 0; i < watched; ++i)
    {
        Ref<StorageContainer> openable = openables->get_Item(i);
        if (!Exists(openable))
            continue;
        openable->set_WatchedByZone(true);
        // The handler is looked up by name and parameter count, so renaming OnOpenableOpened means
        // changing this string and its entry in the description below.
        openable->add_Opened(brenic::NewDelegate<StorageContainer::ContainerHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<ActivityZone>(), "OnOpenableOpened", 1)));
    }
    AppendChildren<GatherSpot>(this, spotsA);
    AppendChildren<MarketSpot>(this, spotsB);
    AppendChildren<IdleSpot>(this, spotsC);
    Ref<brenic::Array<Ref<ZoneListener>>> listeners =
        get_gameObject()->GetComponentsInChildren<ZoneListener>();
    for (int32_t i = 0; i < listeners->GetLength(); ++i)
        zoneListeners->Add((*listeners)[i]);
    for (int32_t i = 0; i < zoneListeners->get_Count(); ++i)
        zoneListeners->get_Item(i)->SetZone(this);
}

// The object stands at the centre: at x 10 with a width of 4 the rectangle starts at 8. Its second
// axis is the world's z.
PE::Rect ActivityZone::GetRect()
{
    const PE::Vector3 position = get_Position();
    return PE::Rect::New(position.x - width * 0.5f, position.z - depth * 0.5f, width, depth);
}

bool ActivityZone::Contains(PE::Vector3 point)
{
    return GetRect().Contains(PE::Vector2{point.x, point.z});
}

// Takes the nearest spot among those with the highest counter, then raises all the others, so the
// ones passed over come up next. With counters 2, 2 and 0 the nearer of the first two wins and
// stays at 2 while the others become 3 and 1; the next call takes the one at 3, however far away.
// An empty list gives null, and the list is left sorted.
Ref<GizmoMarker> ActivityZone::ChooseSpot(Ref<SpotList> list, PE::Vector3 point)
{
    const int32_t count = list->get_Count();
    if (count == 0)
        return nullptr;
    SortList(list, spotOrder);
    const int32_t top = list->get_Item(0)->useCount;
    Ref<GizmoMarker> chosen = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GizmoMarker> spot = list->get_Item(i);
        if (spot->useCount != top)
            continue;
        const PE::Vector3 offset = PE::Vector3::op_Subtraction(spot->get_Position(), point);
        const float squared = PE::Vector3::Dot(offset, offset);
        // The first candidate is taken at any distance, since best holds no real value yet.
        if (!chosen || squared < best)
        {
            chosen = spot;
            best = squared;
        }
    }
    for (int32_t i = 0; i < count; ++i)
        if (list->get_Item(i) != chosen)
            list->get_Item(i)->useCount += 1;
    return chosen;
}

Ref<GizmoMarker> ActivityZone::ChooseSpotA(PE::Vector3 point)
{
    return OfKind<GatherSpot>(ChooseSpot(spotsA, point));
}

Ref<GizmoMarker> ActivityZone::ChooseSpotB(PE::Vector3 point)
{
    return OfKind<MarketSpot>(ChooseSpot(spotsB, point));
}

Ref<GizmoMarker> ActivityZone::ChooseSpotC(PE::Vector3 point)
{
    return OfKind<IdleSpot>(ChooseSpot(spotsC, point));
}

// Only the order is protected by the copy: the counters sit on the shared markers, so this choice
// still counts for later ones.
Ref<GizmoMarker> ActivityZone::ChooseSearchSpot(PE::Vector3 point)
{
    // A copy: the scene's own order stays as it was set.
    Ref<SpotList> copy = brenic::New<SpotList>();
    for (int32_t i = 0; i < searchSpots->get_Count(); ++i)
        copy->Add(searchSpots->get_Item(i));
    return OfKind<RestSpot>(ChooseSpot(copy, point));
}

// Goes by distance alone and neither reads nor changes the counters. An empty list gives null.
Ref<GizmoMarker> ActivityZone::NearestSearchSpot(PE::Vector3 point)
{
    Ref<GizmoMarker> nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < searchSpots->get_Count(); ++i)
    {
        Ref<GizmoMarker> spot = searchSpots->get_Item(i);
        const PE::Vector3 offset = PE::Vector3::op_Subtraction(spot->get_Position(), point);
        const float squared = PE::Vector3::Dot(offset, offset);
        if (!nearest || squared < best)
        {
            nearest = spot;
            best = squared;
        }
    }
    return nearest;
}

// Keeps each member single, so RemoveMember can stop at the first match.
void ActivityZone::AddMember(Ref<Character> member)
{
    if (!members->Contains(member))
        members->Add(member);
}

void ActivityZone::RemoveMember(Ref<Character> member)
{
    const int32_t index = members->IndexOf(member);
    if (index >= 0)
        members->RemoveAt(index);
}

Ref<ActivityZone::PositionList> ActivityZone::GetMemberPositions()
{
    Ref<PositionList> positions = brenic::New<PositionList>();
    for (int32_t i = 0; i < members->get_Count();)
    {
        Ref<Character> member = members->get_Item(i);
        if (!Exists(member))
        {
            // The next member slides into this index, so i stays put.
            members->RemoveAt(i);
            continue;
        }
        positions->Add(member->get_Position());
        ++i;
    }
    return positions;
}

void ActivityZone::OnOpenableOpened(Ref<StorageContainer> openable)
{
    AlarmMark mark;
    mark.Ctor(openable->get_Position(), openable->reachRadius, kAlarmTime);
    alarms->Add(mark);
}

// Ages the marks on every twentieth frame by twenty times that frame's delta, an estimate of the
// time gone by. At a delta of 0.02 the step is 0.4, and a mark of 30 lasts about 75 passes.
void ActivityZone::Update()
{
    if (!EveryNthCall(kAlarmTickFrames))
        return;
    const float step = PE::Time::get_deltaTime() * static_cast<float>(kAlarmTickFrames);
    for (int32_t i = 0; i < alarms->get_Count();)
    {
        AlarmMark alarm = alarms->get_Item(i);
        alarm.timeLeft -= step;
        if (alarm.timeLeft <= 0.0f)
        {
            alarms->RemoveAt(i);
            continue;
        }
        // The list gave a copy of the value, so the shortened time has to be written back.
        alarms->set_Item(i, alarm);
        ++i;
    }
}
} // namespace Marrowtide

using Marrowtide::ActivityZone;
using Marrowtide::AlarmMark;
using Marrowtide::SpotOrder;
PLIMO_DESCRIBE_VALUE_TYPE(AlarmMark, kMarrowtideImage, "", "AlarmMark")
{
    d.Field("position", &AlarmMark::position, brenic::kFieldPublic)
        .Field("radius", &AlarmMark::radius, brenic::kFieldPublic)
        .Field("timeLeft", &AlarmMark::timeLeft, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(SpotOrder, kMarrowtideImage, "", "SpotOrder")
{
    d.Method("Compare", &SpotOrder::Compare);
}

PLIMO_DESCRIBE(ActivityZone, kMarrowtideImage, "", "ActivityZone")
{
    d.Field("width", &ActivityZone::width, brenic::kFieldPublic)
        .Field("depth", &ActivityZone::depth, brenic::kFieldPublic)
        .Field("searchSpots", &ActivityZone::searchSpots, brenic::kFieldPublic)
        .Field("openables", &ActivityZone::openables, brenic::kFieldPublic)
        .Field("spotsA", &ActivityZone::spotsA)
        .Field("spotsB", &ActivityZone::spotsB)
        .Field("spotsC", &ActivityZone::spotsC)
        .Field("zoneListeners", &ActivityZone::zoneListeners)
        .Field("alarms", &ActivityZone::alarms)
        .Field("members", &ActivityZone::members)
        .Field("spotOrder", &ActivityZone::spotOrder);
    d.Method("GetAllZones", &ActivityZone::GetAllZones);
    d.Method("Initialise", &ActivityZone::Initialise);
    d.Method("GetRect", &ActivityZone::GetRect);
    d.Method("Contains", &ActivityZone::Contains);
    d.Method("ChooseSpotA", &ActivityZone::ChooseSpotA);
    d.Method("ChooseSpotB", &ActivityZone::ChooseSpotB);
    d.Method("ChooseSpotC", &ActivityZone::ChooseSpotC);
    d.Method("ChooseSearchSpot", &ActivityZone::ChooseSearchSpot);
    d.Method("NearestSearchSpot", &ActivityZone::NearestSearchSpot);
    d.Method("AddMember", &ActivityZone::AddMember);
    d.Method("RemoveMember", &ActivityZone::RemoveMember);
    d.Method("GetMemberPositions", &ActivityZone::GetMemberPositions);
    d.Method("OnOpenableOpened", &ActivityZone::OnOpenableOpened);
}
