#pragma once

#include "Game/AI/NpcBehaviour.h"
#include "Game/Player/DialogueAsset.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// What quest givers and traders share: they stand as obstacles, keep their indicator hidden until their
// place is explored on the map, turn to the player, offer one dialogue and name their first open quest.
// They never move, fight or arm themselves with what they are given.

namespace Marrowtide
{
class ExploredMap;
class StatusIndicator;
class StoryEntry;

class VisitedPersonBehaviour : public NpcBehaviour
{
    PLIMO_CLASS(VisitedPersonBehaviour, NpcBehaviour)
public:
    using QuestList = System::Collections::Generic::List<brenic::Ref<StoryEntry>>;

    void Attach(brenic::Ref<NpcUnit> unit_) override;
    void OnSelected(brenic::Ref<Character> player_) override;
    void OnDialogueOpened(brenic::Ref<Character> player_) override;
    brenic::Ref<PlimoEngine::Object> GetDialogue(brenic::Ref<SaveData>) override { return dialogue; }
    void OfferWeapon(brenic::Ref<Item>) override {}
    void Rearm() override {}
    // The first quest in list order whose first flag is not set; null when all are done.
    brenic::Ref<StoryEntry> FirstOpenQuest();
    // The map's explored event while this person waits for its place.
    void OnMapExplored(brenic::Ref<ExploredMap> map);

    brenic::Ref<DialogueAsset> dialogue;
    brenic::Ref<QuestList> quests;
    brenic::Ref<StatusIndicator> indicator;

protected:
    // The sound cue of an opened conversation; none (0) unless a subclass says.
    virtual int32_t DialogueCue() { return 0; }

private:
    void Wait(brenic::Ref<ExploredMap> map, bool on);
    // A destroyed person leaves the map's event.
    void OnDestroy();

    brenic::Ref<ExploredMap> waitingOn;

    friend struct brenic::Describe<VisitedPersonBehaviour>;
};

class QuestGiverBehaviour : public VisitedPersonBehaviour
{
    PLIMO_CLASS(QuestGiverBehaviour, VisitedPersonBehaviour)
};
} // namespace Marrowtide
