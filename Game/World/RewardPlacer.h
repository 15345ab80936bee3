#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

// Hands each of its rewards once per game to the next unit of one spawner drawn from the reward's
// candidates; a reward not given yet is drawn for again when the scene loads anew.

namespace Marrowtide
{
class Character;
class Item;
class UnitSpawner;

class RewardEntry : public System::Object
{
    PLIMO_CLASS(RewardEntry, System::Object)
public:
    brenic::Ref<System::String> label;
    brenic::Ref<brenic::Array<brenic::Ref<UnitSpawner>>> candidates;
    brenic::Ref<Item> reward;
};

class RewardPlacer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(RewardPlacer, PlimoEngine::MonoBehaviour)
public:
    using WaitingMap = System::Collections::Generic::Dictionary<brenic::Ref<UnitSpawner>, brenic::Ref<RewardEntry>>;

    void Ctor();

    static brenic::Ref<System::String> RewardKey(brenic::Ref<Item> reward);
    // A candidate at a random index; null when the entry has none.
    brenic::Ref<UnitSpawner> PickCandidate(brenic::Ref<RewardEntry> entry);
    void OnSpawnerSpawned(brenic::Ref<UnitSpawner> spawner, brenic::Ref<Character> unit);
    // Names the entries for the scene editor.
    void RefreshLabels();
    // The entry waiting for the spawner's next unit; null when none is.
    brenic::Ref<RewardEntry> WaitingFor(brenic::Ref<UnitSpawner> spawner);

    brenic::Ref<brenic::Array<brenic::Ref<RewardEntry>>> entries;

private:
    void Start();
    void OnDestroy();
    // One spawner waits for one entry: a drawn spawner that already waits gives way to a draw among the
    // candidates still free.
    brenic::Ref<UnitSpawner> ChooseFreeCandidate(brenic::Ref<RewardEntry> entry);

    brenic::Ref<WaitingMap> waiting;

    friend struct brenic::Describe<RewardPlacer>;
};
} // namespace Marrowtide
