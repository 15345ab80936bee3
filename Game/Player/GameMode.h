#pragma once

#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// How the player's input is read in one situation (exploration, battle, a scripted scene). The player
// unit keeps one current mode and forwards every action to it; the boolean operations are permissions
// the unit obeys. The base grants everything but talking.

namespace Marrowtide
{
class Character;
class EncounterManager;
class Interactable;
class InventoryPanel;
class Item;
class MarkerPool;
class PlayerUnit;
class SaveData;
class StorageContainer;
class TurnToken;

class GameMode : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(GameMode, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<EncounterManager> get_Manager();
    brenic::Ref<SaveData> get_SaveData();
    void set_Controller(brenic::Ref<PlayerUnit> value);

    virtual void Enter(brenic::Ref<PlayerUnit> unit);
    virtual void OnTurn(brenic::Ref<TurnToken>) {}
    virtual void Exit(brenic::Ref<PlayerUnit>) {}
    virtual bool BeginItemUse(brenic::Ref<Item>) { return true; }
    virtual bool CanUseItem(brenic::Ref<Item>) { return true; }
    virtual bool CanDiscardItem(brenic::Ref<Item>) { return true; }
    virtual bool OnContainerTapped(brenic::Ref<StorageContainer>, PlimoEngine::Vector3) { return true; }
    virtual void DescribeItem(brenic::Ref<InventoryPanel> panel, brenic::Ref<Item> item);
    virtual bool CanShowMarker(brenic::Ref<brenic::Array<brenic::Ref<System::String>>>, PlimoEngine::Vector3)
    {
        return true;
    }
    virtual bool CanHideMarker() { return true; }
    virtual bool CanTalk(brenic::Ref<Character>) { return false; }
    virtual void OnTargetPressed() {}
    virtual void OnEndTurn() {}
    virtual void OnGroundTapped(PlimoEngine::Vector3) {}
    virtual void OnObjectTapped(brenic::Ref<Interactable>) {}
    virtual void OnInventoryOpened() {}
    virtual void OnMapOpened() {}
    virtual void OnStatisticsChanged() {}

    brenic::Ref<PlayerUnit> controller;
    brenic::Ref<EncounterManager> manager;

protected:
    // The unit's own order marks, else the scene's.
    brenic::Ref<MarkerPool> Markers();
};
} // namespace Marrowtide
