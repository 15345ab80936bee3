#pragma once

#include "Game/AI/ZoneMarkers.h"
#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A rectangle of the level where people work or keep watch: the spots they walk to, spread over by use
// counters, the characters registered as its members, and short-lived alarm marks.

namespace Marrowtide
{
class Character;
class StorageContainer;

struct AlarmMark
{
    PLIMO_VALUE_TYPE(AlarmMark)
public:
    void Ctor(PlimoEngine::Vector3 position_, float radius_, float timeLeft_)
    {
        position = position_;
        radius = radius_;
        timeLeft = timeLeft_;
    }

    PlimoEngine::Vector3 position;
    float radius;
    float timeLeft;
};

// Higher use counters first.
class SpotOrder : public System::Object
{
    PLIMO_CLASS(SpotOrder, System::Object)
public:
    int32_t Compare(brenic::Ref<GizmoMarker> a, brenic::Ref<GizmoMarker> b);
};

class ActivityZone : public GameBehaviour
{
    PLIMO_CLASS(ActivityZone, GameBehaviour)
public:
    using SpotList = System::Collections::Generic::List<brenic::Ref<GizmoMarker>>;
    using OpenableList = System::Collections::Generic::List<brenic::Ref<StorageContainer>>;
    using ListenerList = System::Collections::Generic::List<brenic::Ref<ZoneListener>>;
    using AlarmList = System::Collections::Generic::List<AlarmMark>;
    using MemberList = System::Collections::Generic::List<brenic::Ref<Character>>;
    using PositionList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    void Ctor();

    static brenic::Ref<System::Collections::Generic::List<brenic::Ref<ActivityZone>>> GetAllZones();
    // Watches the listed openables, sorts the children into the spot lists and the listeners, and tells
    // each listener this zone.
    void Initialise();
    PlimoEngine::Rect GetRect();
    // On the ground plane: the height is ignored.
    bool Contains(PlimoEngine::Vector3 point);
    // Null when the chosen spot is not of the list's kind.
    brenic::Ref<GizmoMarker> ChooseSpotA(PlimoEngine::Vector3 point);
    brenic::Ref<GizmoMarker> ChooseSpotB(PlimoEngine::Vector3 point);
    brenic::Ref<GizmoMarker> ChooseSpotC(PlimoEngine::Vector3 point);
    brenic::Ref<GizmoMarker> ChooseSearchSpot(PlimoEngine::Vector3 point);
    brenic::Ref<GizmoMarker> NearestSearchSpot(PlimoEngine::Vector3 point);
    void AddMember(brenic::Ref<Character> member);
    void RemoveMember(brenic::Ref<Character> member);
    // Destroyed members leave the list on the way.
    brenic::Ref<PositionList> GetMemberPositions();
    // An alarm mark where it stands, as wide as its reach, for half a minute.
    void OnOpenableOpened(brenic::Ref<StorageContainer> openable);

    float width;
    float depth;
    brenic::Ref<SpotList> searchSpots;
    brenic::Ref<OpenableList> openables;
    brenic::Ref<SpotList> spotsA;
    brenic::Ref<SpotList> spotsB;
    brenic::Ref<SpotList> spotsC;
    brenic::Ref<ListenerList> zoneListeners;
    brenic::Ref<AlarmList> alarms;
    brenic::Ref<MemberList> members;

private:
    void Update();
    // Spreads people over the spots: the nearest of the most used, and every other spot counts one more.
    brenic::Ref<GizmoMarker> ChooseSpot(brenic::Ref<SpotList> list, PlimoEngine::Vector3 point);

    brenic::Ref<SpotOrder> spotOrder;

    friend struct brenic::Describe<ActivityZone>;
};
} // namespace Marrowtide
