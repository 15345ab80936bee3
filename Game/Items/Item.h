#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Flow/GameFlow.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"

#include <cstdint>

// Everything a character carries: a component on its own game object. Items of one kind share their game
// object's name; stackable ones hold a count up to their limit, split and merge, and are saved as
// "name:count".

namespace Marrowtide
{
class Character;

class Item : public GameBehaviour
{
    PLIMO_CLASS(Item, GameBehaviour)
public:
    void Ctor();

    virtual float get_Weight();
    virtual int32_t get_Value();
    // The pieces the entry stands for: its count.
    int32_t get_Quantity() { return count; }
    virtual brenic::Ref<System::String> get_CountText();
    brenic::Ref<System::String> get_SaveText();
    // The name is null when the text has no part; a missing count is 0, a count that is no decimal
    // integer raises FormatException.
    static brenic::Ref<System::String> ParseName(brenic::Ref<System::String> text);
    static int32_t ParseCount(brenic::Ref<System::String> text);

    static brenic::Ref<Item> CreateCopy(brenic::Ref<Item> prefab, PlimoEngine::Vector3 position,
                                        PlimoEngine::Quaternion rotation);
    // The copy operation the spawns go through.
    virtual brenic::Ref<Item> Copy(PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation);
    brenic::Ref<Item> Spawn();
    brenic::Ref<Item> Spawn(int32_t count_, PlimoEngine::Vector3 position, PlimoEngine::Quaternion rotation);
    // Parented to the transform; the count is stored as given.
    brenic::Ref<Item> SpawnAt(brenic::Ref<PlimoEngine::Transform> parent, int32_t count_);

    // Clamped to 0..maxCount.
    virtual void set_Count(int32_t value);
    int32_t get_Count() { return count; }
    void SetCountIfStackable(int32_t value);
    // Takes what fits of the other stack; answers what is left of it, or null when it was used up.
    brenic::Ref<Item> Merge(brenic::Ref<Item> other);
    // The split-off stack under this item's parent, or this item itself when all of it is asked for.
    virtual brenic::Ref<Item> Split(int32_t n);
    bool HasName(brenic::Ref<System::String> text);
    virtual bool IsSameKind(brenic::Ref<Item> other);
    // An important item is handed to the game flow, which hides it in a loot container.
    virtual void Discard();
    virtual bool CanStack() { return true; }
    virtual void OnOwnerChanged(brenic::Ref<Character>) {}
    virtual void OnRemoved() {}
    virtual bool Use(brenic::Ref<Character>, int32_t) { return true; }
    virtual void SetEquipped(brenic::Ref<Character>, bool) {}

    int32_t kind;
    brenic::Ref<System::String> shortName;
    brenic::Ref<System::String> title;
    brenic::Ref<PlimoEngine::Object> icon;
    bool stackable;
    int32_t count;
    int32_t maxCount;
    brenic::Ref<System::String> description;
    int32_t unitValue;
    float unitWeight;
    bool important;

private:
    brenic::Ref<GameFlow> gameFlow;

public:
    // Action points one use costs.
    int32_t actionCost;
    brenic::Ref<PlimoEngine::AudioClip> useSound;
    // The item's catalogue record.
    brenic::Ref<PlimoEngine::Object> dataObject;
    // The character animator's weapon type while the item is shown.
    int32_t animationSet;
    // The model the character's weapon rig shows.
    int32_t modelIndex;

    friend struct brenic::Describe<Item>;
};
} // namespace Marrowtide
