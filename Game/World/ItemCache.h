#pragma once

#include "Game/Core/GameBehaviour.h"

#include <cstdint>

// A hidden place the run may put an item in. Two flags of the current save index belong to it by its
// object's name: hinted (a hint pointed at it, which shows its marker) and taken (its item was collected).

namespace Marrowtide
{
class Item;
class ItemHolder;
class MeshToggle;
class TextTable;

class ItemCache : public GameBehaviour
{
    PLIMO_CLASS(ItemCache, GameBehaviour)
public:
    static brenic::Ref<System::String> HintedKey(brenic::Ref<PlimoEngine::Object> object);
    static brenic::Ref<System::String> TakenKey(brenic::Ref<PlimoEngine::Object> object);
    static void SetHinted(brenic::Ref<PlimoEngine::Object> object, int32_t value);
    static bool IsHinted(brenic::Ref<PlimoEngine::Object> object);
    void SetTaken(int32_t value);
    bool IsTaken();

    void MarkHinted();
    // A live item goes into the holder; none switches the marker off.
    void Fill(brenic::Ref<Item> item);
    // The held item of the prefab's kind, else a new one of the prefab, held from now on.
    brenic::Ref<Item> EnsureItem(brenic::Ref<Item> prefab);
    void MarkTaken();
    // The table's hint text for textId and textVariant with the direction word filled in.
    brenic::Ref<System::String> HintText(PlimoEngine::Vector3 playerPosition,
                                         PlimoEngine::Vector3 playerForward);

    // The word for a target in unit direction d seen by someone facing the unit direction f.
    static brenic::Ref<System::String> DirectionWord(PlimoEngine::Vector3 d, PlimoEngine::Vector3 f);

    brenic::Ref<TextTable> textTable;
    brenic::Ref<System::String> textId;
    brenic::Ref<System::String> textVariant;
    brenic::Ref<ItemHolder> holder;
    brenic::Ref<MeshToggle> marker;

private:
    void SetMarker(bool on);
    void OnDrawGizmos();
};

// A fixed place that takes one item and keeps nothing in the preferences.
class ItemSpot : public GameBehaviour
{
    PLIMO_CLASS(ItemSpot, GameBehaviour)
public:
    void Fill(brenic::Ref<Item> item);

    brenic::Ref<ItemHolder> holder;
    brenic::Ref<MeshToggle> marker;
    bool showMarker;

private:
    void OnDrawGizmos();
};
} // namespace Marrowtide
