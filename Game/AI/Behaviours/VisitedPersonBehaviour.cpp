/*
 * Ties a standing person's indicator to the exploration of the map. Attach shows it at once if the
 * place is already explored; otherwise it hides it and subscribes to the map, and OnMapExplored
 * shows it and unsubscribes when the place is uncovered. The field waitingOn records the map
 * subscribed to, which keeps repeated attaches from subscribing twice and tells OnDestroy whether
 * there is anything to leave. Taps, dialogues and the quest lookup do not depend on this waiting.
 */
#include "Game/AI/Behaviours/VisitedPersonBehaviour.h"

#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace Steps = Marrowtide::BehaviourSteps;

namespace Marrowtide
{
namespace
{
Ref<ExploredMap::MapHandler> ExploredHandler(Ref<VisitedPersonBehaviour> self)
{
    // A new delegate is built for adding and for removing alike, so removal relies on the event
    // matching target and method.
    return brenic::NewDelegate<ExploredMap::MapHandler>(
        Ref<System::Object>(self),
        brenic::FindMethod(brenic::ClassOf<VisitedPersonBehaviour>(), "OnMapExplored", 1));
}
} // namespace

void VisitedPersonBehaviour::Attach(Ref<NpcUnit> unit_)
{
    NpcBehaviour::Attach(unit_);
    Ref<Character> self = get_Character();
    self->mover->SetAgentMode(false);
    Ref<ExploredMap> map = ExploredMap::get_Instance();
    // Without a map there is nothing to wait for: the indicator is neither looked up nor changed.
    if (!Exists(map))
        return;
    // A hidden indicator is found too: attaching again must be able to show it.
    indicator = self->GetComponentInChildren<StatusIndicator>(true);
    const bool explored = map->IsExplored(self->get_Position());
    if (Exists(indicator))
        indicator->set_Active(explored);
    // Attached again while still waiting, it keeps its one subscription.
    if (!explored && !Exists(waitingOn))
        Wait(map, true);
}

// Changes the subscription and waitingOn together; calling the map's event directly elsewhere
// would let the two drift apart.
void VisitedPersonBehaviour::Wait(Ref<ExploredMap> map, bool on)
{
    if (on)
    {
        map->add_Changed(ExploredHandler(this));
        waitingOn = map;
    }
    else
    {
        map->remove_Changed(ExploredHandler(this));
        waitingOn = nullptr;
    }
}

void VisitedPersonBehaviour::OnMapExplored(Ref<ExploredMap> map)
{
    // The map may change somewhere else, so the person keeps waiting until his own place is
    // explored.
    if (!map->IsExplored(get_Position()))
        return;
    if (Exists(indicator))
        indicator->set_Active(true);
    // One success is enough: later changes of the map no longer reach him, and the indicator stays
    // as set here.
    Wait(map, false);
}

void VisitedPersonBehaviour::OnDestroy()
{
    // A map that no longer exists is not touched; there is then no event to leave.
    if (Exists(waitingOn))
        Wait(waitingOn, false);
}

void VisitedPersonBehaviour::OnSelected(Ref<Character> player_)
{
    if (Exists(player_))
        get_Character()->TurnTowards(player_->get_Position());
}

void VisitedPersonBehaviour::OnDialogueOpened(Ref<Character> player_)
{
    Ref<Character> self = get_Character();
    // Comes before the player's position is read, and a player out of reach gets neither the turn
    // nor the cue.
    if (!Steps::WithinReach(self, player_))
        return;
    self->TurnTowardsSlowly(player_->get_Position());
    if (const int32_t cue = DialogueCue(); cue != 0)
        Steps::PlayCue(self, cue);
}

Ref<StoryEntry> VisitedPersonBehaviour::FirstOpenQuest()
{
    // A missing list gives null, just as a finished one does. If the first of three quests has its
    // flag set and the second does not, the second is returned and the third is not looked at.
    if (quests)
        for (int32_t i = 0; i < quests->get_Count(); ++i)
            if (Ref<StoryEntry> quest = quests->get_Item(i); !quest->FirstFlag())
                return quest;
    return nullptr;
}
} // namespace Marrowtide

using Marrowtide::QuestGiverBehaviour;
using Marrowtide::VisitedPersonBehaviour;
PLIMO_DESCRIBE(VisitedPersonBehaviour, kMarrowtideImage, "", "VisitedPersonBehaviour")
{
    d.Field("dialogue", &VisitedPersonBehaviour::dialogue, brenic::kFieldPublic)
        .Field("quests", &VisitedPersonBehaviour::quests, brenic::kFieldPublic)
        .Field("indicator", &VisitedPersonBehaviour::indicator)
        .Field("waitingOn", &VisitedPersonBehaviour::waitingOn);
    // ExploredHandler finds the method by this name and one parameter, so both must change
    // together.
    d.Method("OnMapExplored", &VisitedPersonBehaviour::OnMapExplored);
    d.Method("FirstOpenQuest", &VisitedPersonBehaviour::FirstOpenQuest);
}
PLIMO_DESCRIBE(QuestGiverBehaviour, kMarrowtideImage, "", "QuestGiverBehaviour")
{
}
