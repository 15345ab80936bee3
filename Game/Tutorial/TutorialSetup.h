#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Where the tutorial's scene keeps its cast and places: the guide and the unit that holds it, the meeting
// point, what the camera frames on the way there, the start mark and exit of the second visit, the goal's
// zone and unit, the scene's people, and the gate the first part opens.

namespace Marrowtide
{
class ActivityZone;
class GameBehaviour;
class NpcCharacter;
class NpcUnit;
class PersistentFlags;
class Unit;

class TutorialSetup : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TutorialSetup, PlimoEngine::MonoBehaviour)
public:
    using UnitList = System::Collections::Generic::List<brenic::Ref<Unit>>;

    // The holder wakes; the guide is its character (the scene's guide when there is no holder).
    brenic::Ref<NpcCharacter> WakeGuide();

    brenic::Ref<NpcUnit> guideHolder;
    brenic::Ref<NpcCharacter> guide;
    brenic::Ref<PlimoEngine::Transform> meetingPoint;
    brenic::Ref<GameBehaviour> framingObject;
    brenic::Ref<PlimoEngine::Transform> startMark;
    brenic::Ref<PlimoEngine::Transform> exitPoint;
    brenic::Ref<ActivityZone> goalZone;
    brenic::Ref<NpcUnit> goalUnit;
    brenic::Ref<UnitList> units;
    brenic::Ref<PersistentFlags> gate;
};
} // namespace Marrowtide
