#pragma once

#include "Game/Items/StorageContainer.h"

// A chest that wants a set of unique items. While the world is calm and the player comes near, it takes
// every unique item the player carries, strikes the matching ones off its wanted list and shows what was
// handed in and what is still wanted; it hides the list when the player walks away. Handing in the last
// wanted item swings its lid open and completes the run. Once its lid state was set by the game, proximity
// no longer opens or closes it.

namespace PlimoEngine
{
class AudioClip;
}

namespace Marrowtide
{
class EncounterManager;
class UniqueItem;

class CollectionChest : public StorageContainer
{
    PLIMO_CLASS(CollectionChest, StorageContainer)
public:
    using WantedList = System::Collections::Generic::List<brenic::Ref<UniqueItem>>;

    using StorageContainer::Open;

    void Initialise();
    void OnWorldModeChanged(brenic::Ref<EncounterManager> manager, int32_t mode);
    void Open(brenic::Ref<SaveData> record);
    void Close(brenic::Ref<SaveData> record);
    // 0 closed .. 1 open.
    void SetLidAngles(float t);
    void PlayClip(brenic::Ref<PlimoEngine::AudioClip> clip);
    void PlayOpenClip();
    void SetLidOpen(bool open, bool animate);
    void Take(brenic::Ref<Item> item);
    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Object>>> GetStillWanted();
    // The contents are written whatever the container's state.
    bool Save() override;

    brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Transform>>> lids;
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> closedAngles;
    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> openAngles;
    float lidDuration;
    brenic::Ref<PlimoEngine::AudioSource> audioSource;
    brenic::Ref<PlimoEngine::AudioClip> openClip;
    brenic::Ref<PlimoEngine::AudioClip> closeClip;
    brenic::Ref<PlimoEngine::AudioClip> handInClip;
    brenic::Ref<WantedList> wantedItems;
    brenic::Ref<WantedList> stillWanted;
    float openRadius;
    brenic::Ref<PlimoEngine::Transform> panelAnchor;
    PlimoEngine::Vector3 panelOffset;
    bool isOpen;
    bool locked;
    bool pinned;
    int32_t lidMotion;
    float lidTimer;

private:
    void Start() { Initialise(); }
    void Update();

    friend struct brenic::Describe<CollectionChest>;
};
} // namespace Marrowtide
