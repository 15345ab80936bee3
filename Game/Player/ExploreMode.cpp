/*
 * Turns taps outside battle into walks, selections and interactions. A first tap stores the object
 * in target; a second one either interacts at once or starts a walk, which Update then watches,
 * replans if the object moves off and ends with the interaction. The shared state is the pair of
 * state and target: Update acts only while state is kApproaching and target still exists, so
 * clearing either one ends the watching. Enter has to run first, since it sets the controller and
 * the character and subscribes to the item store; Exit takes the subscription off and drops the
 * character.
 */
#include "Game/Player/ExploreMode.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/GameSounds.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/World/CameraRig.h"
#include "Game/World/NavMover.h"
#include "Game/Interface/TextLines.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Height is left out, so an object on a step or a slope is judged by its distance on the ground
// plane alone: (3, 0, 0) and (0, 5, 4) are 5 apart.
float HorizontalDistance(PE::Vector3 a, PE::Vector3 b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return PE::Mathf::Sqrt(dx * dx + dz * dz);
}

// Enter and Exit each build a new delegate, so taking it off depends on both naming the same
// object and method. The method is looked up by its name and its two parameters, so the string
// must match the entry in the description at the end.
Ref<ItemStore::ChangeHandler> StockHandler(Ref<ExploreMode> mode)
{
    return brenic::NewDelegate<ItemStore::ChangeHandler>(
        Ref<System::Object>(mode), brenic::FindMethod(brenic::ClassOf<ExploreMode>(), "OnStockChanged", 2));
}
} // namespace

float ExploreMode::InteractionRadius(Ref<Interactable> object)
{
    return object->reachRadius;
}

float ExploreMode::ApproachDistance(Ref<Interactable> object)
{
    return object->reachRadius * 0.5f;
}

void ExploreMode::HideMarks()
{
    if (Ref<MarkerPool> markers = Markers(); Exists(markers))
        markers->HideAll();
}

bool ExploreMode::IsOverloaded()
{
    // Without a controller or a save record the character counts as not overloaded and may walk.
    Ref<SaveData> record = Exists(controller) ? controller->saveData : nullptr;
    return Exists(record) && record->get_IsOverloaded();
}

void ExploreMode::Say(const char* key)
{
    if (Exists(character) && Exists(character->speechLine))
        character->speechLine->Show(TextLines::Get(key), 0, 2.0f);
}

void ExploreMode::PlayCue(int32_t cue)
{
    // The controller's own sounds come first; the scene's instance is asked for only when it has
    // none.
    Ref<GameSounds> sounds = Exists(controller) && Exists(controller->sounds) ? controller->sounds : GameSounds::get_Instance();
    if (Exists(sounds))
        sounds->PlayCue(cue);
}

bool ExploreMode::WithinReach(Ref<Interactable> object)
{
    // The comparison is strict, so standing exactly at the radius is still out of reach. Neither
    // reference is checked here; both callers have done so.
    return HorizontalDistance(character->get_Position(), object->get_Position()) < InteractionRadius(object);
}

void ExploreMode::Enter(Ref<PlayerUnit> unit)
{
    // The base stores the controller, which Markers, IsOverloaded and PlayCue read, so this comes
    // before anything else.
    GameMode::Enter(unit);
    character = unit->get_Character();
    if (!Exists(character))
        return;
    if (Exists(character->mover))
        character->mover->SetAgentMode(true);
    if (Ref<ItemStore> store = character->get_ItemStore(); Exists(store))
        store->add_Changed(StockHandler(Ref<ExploreMode>(this)));
    if (!Exists(hud))
        hud = HubScreen::get_Instance();
    if (!Exists(cameraRig))
        cameraRig = CameraRig::get_Instance();
    if (Exists(hud))
    {
        if (Exists(hud->actionPoints))
            hud->actionPoints->SetCollapsed(true);
        for (int32_t i = 0; i < 3; ++i)
            if (Ref<UiButton> button = hud->GetButton(i); Exists(button))
                button->set_Selected(i == 2);
    }
    if (Exists(cameraRig))
    {
        const PE::Vector3 at = character->get_Position();
        if (cameraRig->IsOnScreen(at))
            cameraRig->ClearFollowTargets();
        else
            cameraRig->CenterOn(true, at);
        cameraRig->inputBlocked = false;
    }
    state = kIdle;
}

// From a walk on, the camera keeps the character in frame, as it keeps the fighters in battle: a walk
// through a doorway would otherwise leave it behind in the room it came from.
void ExploreMode::FollowCharacter()
{
    if (!Exists(cameraRig) || !Exists(character))
        return;
    Ref<CameraRig::TargetList> followed = brenic::New<CameraRig::TargetList>();
    followed->Add(Ref<GameBehaviour>(character));
    cameraRig->SetFollowTargets(followed);
}

void ExploreMode::Exit(Ref<PlayerUnit>)
{
    // The store is reached through the character, so the handler has to come off before character
    // is cleared below. Left on, it would go on calling a mode that is no longer current.
    if (Exists(character))
        if (Ref<ItemStore> store = character->get_ItemStore(); Exists(store))
            store->remove_Changed(StockHandler(Ref<ExploreMode>(this)));
    state = kIdle;
    HideMarks();
    character = nullptr;
}

void ExploreMode::OnGroundTapped(PE::Vector3 point)
{
    // Dropped before any check, so a ground tap gives up the selection even when the walk is then
    // refused.
    target = nullptr;
    if (!Exists(character))
        return;
    Ref<MarkerPool> markers = Markers();
    if (IsOverloaded())
    {
        // The refused point is still marked, at the tapped x and z but at the character's own
        // height.
        if (Exists(markers))
            markers->PlacePointMarker(true, PE::Vector3::New(point.x, character->get_Position().y, point.z));
        Say("CarryTooMuch");
        return;
    }
    if (!Exists(character->mover) || !character->mover->MoveTo(point))
        return;
    // The marker goes to the destination the mover reports, not to the raw tapped point, so it
    // shows where the walk will end.
    if (Exists(markers))
        markers->PlaceGoalMarker(true, character->mover->GetFinalDestination());
    state = kWalking;
    FollowCharacter();
}

void ExploreMode::ShowMarks(Ref<Interactable> object)
{
    Ref<MarkerPool> markers = Markers();
    Ref<UnitBounds> bounds = object->GetComponent<UnitBounds>();
    // An object without bounds shows no mark but is selected all the same, because OnObjectTapped
    // sets target before calling here.
    if (!Exists(markers) || !Exists(bounds))
        return;
    Ref<System::String> name = bounds->get_DisplayName();
    const PE::Vector3 offset = bounds->get_CenterOffset();
    const PE::Vector2 size = bounds->GetViewSize();
    if (Ref<NpcCharacter> npc = brenic::As<NpcCharacter>(Ref<System::Object>(object)); Exists(npc))
    {
        Ref<NpcUnit> unit = brenic::As<NpcUnit>(npc->get_Controller());
        // An NPC without an NpcUnit cannot be asked about hostility and gets the neutral mark.
        if (Exists(unit) && unit->IsHostileTo(Ref<Unit>(controller)))
            markers->ShowHostileTarget(Ref<GameBehaviour>(npc), name, npc->GetHealthPoints(), npc->GetArmourPoints(),
                                       offset, size);
        else
            markers->ShowNeutralTarget(Ref<GameBehaviour>(npc), name, false, offset, size);
        if (Exists(unit))
            unit->Notice(Ref<Character>(character));
        return;
    }
    Ref<Combatant> combatant = brenic::As<Combatant>(Ref<System::Object>(object));
    // A combatant that is not a Character is marked hostile without being asked, and with 0 for
    // its armour.
    if (Exists(combatant) && !Exists(brenic::As<Character>(Ref<System::Object>(object))))
    {
        markers->ShowHostileTarget(Ref<GameBehaviour>(combatant), name, combatant->GetHealthPoints(), 0, offset, size);
        return;
    }
    Ref<StorageContainer> container = brenic::As<StorageContainer>(Ref<System::Object>(object));
    markers->ShowNeutralTarget(Ref<GameBehaviour>(object), name, Exists(container) && container->IsOpened(), offset,
                               size);
}

void ExploreMode::OnObjectTapped(Ref<Interactable> tapped)
{
    if (!Exists(character) || !Exists(tapped))
        return;
    if (tapped.GetObject() == character.GetObject())
    {
        // A second tap on the own character opens its statistics. RefreshStatistics calls back
        // into this mode through OnStatisticsChanged, so Cancel runs as well and stops a walk
        // under way.
        if (target.GetObject() == tapped.GetObject())
        {
            target = nullptr;
            HideMarks();
            controller->RefreshStatistics();
            return;
        }
        if (Ref<MarkerPool> markers = Markers(); Exists(markers))
            if (Ref<UnitBounds> bounds = character->GetComponent<UnitBounds>(); Exists(bounds))
                markers->ShowNeutralTarget(Ref<GameBehaviour>(character), bounds->get_DisplayName(), false,
                                           bounds->get_CenterOffset(), bounds->GetViewSize());
        target = tapped;
        return;
    }
    if (target.GetObject() == tapped.GetObject())
    {
        if (WithinReach(tapped))
        {
            HideMarks();
            character->TurnTowards(tapped->get_Position());
            Interact(tapped);
            target = nullptr;
            return;
        }
        Approach(tapped);
        return;
    }
    target = tapped;
    ShowMarks(tapped);
}

void ExploreMode::Approach(Ref<Interactable> object)
{
    const PE::Vector3 at = object->get_Position();
    // The stop point lies on the line from the object to the character, half the reach radius out,
    // at the object's height. With the object at (0, 0, 0), the character at (5, 0, 0) and a
    // radius of 2, it is (1, 0, 0): 1 away, which WithinReach accepts.
    PE::Vector3 away = PE::Vector3::op_Subtraction(character->get_Position(), at);
    away.y = 0.0f;
    const PE::Vector3 approach =
        PE::Vector3::op_Addition(at, PE::Vector3::op_Multiply(away.get_normalized(), ApproachDistance(object)));
    if (IsOverloaded())
    {
        PlayCue(6);
        Say("CarryTooMuch");
        return;
    }
    // On failure clearing target is enough, whatever state holds, because Update does nothing
    // without a target.
    if (Exists(character->mover) && character->mover->MoveTo(approach))
        state = kApproaching;
    else
        target = nullptr;
}

void ExploreMode::Update()
{
    if (state != kApproaching || !Exists(target) || !Exists(character))
        return;
    if (WithinReach(target))
    {
        character->mover->Stop();
        // The local reference keeps the object for the call even if target is cleared on the way,
        // as CanTalk does.
        Ref<Interactable> reached = target;
        Interact(reached);
        HideMarks();
        target = nullptr;
        state = kIdle;
        return;
    }
    // The walk is replanned only once its end point would no longer be in reach. With a radius of
    // 2 the end point starts 1 from the target; a target that moves 0.5 straight away is 1.5 off
    // and keeps the path, one that moves 1 is 2 off and gets a new one.
    if (HorizontalDistance(character->mover->GetFinalDestination(), target->get_Position()) >= InteractionRadius(target))
        Approach(target);
}

void ExploreMode::Interact(Ref<Interactable> object)
{
    // The kinds are tried in turn and the first match ends the method; an object of none of them,
    // or an NPC without an NpcUnit, causes nothing.
    if (Ref<StorageContainer> container = brenic::As<StorageContainer>(Ref<System::Object>(object)); Exists(container))
    {
        controller->OpenContainer(container);
        return;
    }
    if (Ref<NpcCharacter> npc = brenic::As<NpcCharacter>(Ref<System::Object>(object)); Exists(npc))
    {
        Ref<NpcUnit> unit = brenic::As<NpcUnit>(npc->get_Controller());
        if (!Exists(unit))
            return;
        if (unit->IsHostileTo(Ref<Unit>(controller)))
            controller->StartBattleWith(npc);
        else
            controller->Talk(npc);
        return;
    }
    if (Ref<Creature> creature = brenic::As<Creature>(Ref<System::Object>(object)); Exists(creature))
        controller->StartBattleWith(creature);
}

bool ExploreMode::CanTalk(Ref<Character> partner)
{
    // The selection and state are reset even when there is no character, and both paths grant the
    // talk. The partner must exist whenever the character does.
    HideMarks();
    target = nullptr;
    state = kIdle;
    if (!Exists(character))
        return true;
    if (Exists(character->mover))
        character->mover->Stop();
    character->TurnTowards(partner->get_Position());
    if (Exists(cameraRig))
    {
        const PE::Vector3 a = character->get_Position();
        const PE::Vector3 b = partner->get_Position();
        // The camera looks at the midpoint on the ground plane, at the character's height: (2, 1,
        // 0) and (6, 3, 4) give (4, 1, 2).
        cameraRig->CenterOn(true, PE::Vector3::New((a.x + b.x) * 0.5f, a.y, (a.z + b.z) * 0.5f));
    }
    return true;
}

void ExploreMode::OnTargetPressed()
{
    if (Exists(character) && Exists(character->mover) && character->mover->IsMoving())
    {
        // Only the walk ends here. The target stays selected, so a tap on the same object
        // afterwards still counts as the second one.
        character->mover->Stop();
        state = kIdle;
    }
}

void ExploreMode::Cancel()
{
    // The mover is stopped only if a walk or an approach was begun; called while idle, this just
    // clears the selection and the marks.
    if (state != kIdle)
    {
        state = kIdle;
        if (Exists(character) && Exists(character->mover))
            character->mover->Stop();
    }
    target = nullptr;
    HideMarks();
}

bool ExploreMode::BeginItemUse(Ref<Item>)
{
    PlayCue(6);
    Say("NotNow");
    return true;
}

void ExploreMode::OnEndTurn()
{
    if (Exists(character) && Exists(cameraRig))
        cameraRig->MoveTo(character->get_Position());
}

void ExploreMode::OnStockChanged(Ref<ItemStore>, Ref<StackItem>)
{
    if (!Exists(character) || !Exists(hud) || !Exists(hud->weaponLabel))
        return;
    // Whatever item changed, the label is rebuilt from the current weapon; without a weapon it
    // keeps its last text.
    if (Ref<Weapon> weapon = character->GetCurrentWeapon(); Exists(weapon))
        hud->weaponLabel->set_Text(weapon->GetAmmoText());
}
} // namespace Marrowtide

using Marrowtide::ExploreMode;
PLIMO_DESCRIBE(ExploreMode, kMarrowtideImage, "", "ExploreMode")
{
    d.Field("cameraRig", &ExploreMode::cameraRig, brenic::kFieldPublic)
        .Field("target", &ExploreMode::target)
        .Field("state", &ExploreMode::state)
        .Field("character", &ExploreMode::character)
        .Field("hud", &ExploreMode::hud);
    d.Method("Update", &ExploreMode::Update);
    d.Method("OnStockChanged", &ExploreMode::OnStockChanged);
    d.Method("Cancel", &ExploreMode::Cancel);
}
