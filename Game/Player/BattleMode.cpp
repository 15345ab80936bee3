/*
 * Runs the player's side of a turn-based battle as a state machine: taps, buttons and callbacks
 * are handled according to state and spend actionPoints. OnTurn stores a TurnToken and sets
 * kReady; from there a tap can preview a path, start a walk (kWalking) or open the zone panel
 * (kTargetChosen), while an item in hand means kAiming. Attacks and throws stay in kActing until
 * OnAttackFinished restores kReady, and EndTurn gives the token back. Walking and attacking take
 * two taps: the first is remembered in target or pathPreview, the second confirms it.
 */
#include "Game/Player/BattleMode.h"

#include "Game/AI/Unit.h"
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Interface/TextLines.h"
#include "Game/Player/GameSounds.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>
#include <cmath>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Binds a method of this mode as an event handler. The name and argument count must match a method
// listed in the describe block at the end, since the lookup goes by those two.
template <typename D>
Ref<D> ModeHandler(Ref<BattleMode> self, const char* method, int arguments)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<BattleMode>(), method, arguments));
}

// Stays silent when there is no GameSounds instance, so callers need no check.
void PlayCue(int32_t cue)
{
    if (Ref<GameSounds> sounds = GameSounds::get_Instance(); PE::Object::op_Implicit(sounds))
        sounds->PlayCue(cue);
}

} // namespace

void BattleMode::Ctor()
{
    // Created once and not reset by Enter or OnTurn, so a streak carries over from one turn to the
    // next.
    aimStreak = brenic::New<AimStreak>();
    combatants = brenic::New<NpcList>();
}

// Null without a screen, so callers test the result before use.
Ref<UiIconRow> BattleMode::get_Bar()
{
    return Exists(hud) ? hud->actionPoints : nullptr;
}

// Also the upper end of the spent range in ShowSpentPoints. Without save data a turn has no
// points.
int32_t BattleMode::get_TurnMaximum()
{
    Ref<SaveData> save = get_SaveData();
    return Exists(save) ? save->get_AgilityRating() : 0;
}

// Marks the last n remaining points as the cost of the planned action: with 5 left and n = 2 the
// range is 3 to 5. For n of zero or less both ends are -1, which clears the mark.
void BattleMode::HighlightPoints(int32_t n)
{
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->MarkRangeA(n > 0 ? actionPoints - n : -1, n > 0 ? actionPoints : -1);
}

// Call it after the deduction: with a maximum of 8 and 5 left it marks 5 to 8.
void BattleMode::ShowSpentPoints()
{
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->MarkRangeB(actionPoints, get_TurnMaximum());
}

// The cue plays even when there is no character to speak the line.
void BattleMode::Refuse(Ref<System::String> text)
{
    PlayCue(6);
    if (Exists(character) && Exists(character->speechLine))
        character->speechLine->Show(text, 0, 2.0f);
}

void BattleMode::RefusalMark(PE::Vector3 point)
{
    // Takes the height from the character, so the mark lies on its level whatever height was
    // tapped.
    if (Exists(markers))
        markers->PlacePointMarker(true, PE::Vector3::New(point.x, character->get_Position().y, point.z));
}

void BattleMode::ClearMarkers()
{
    if (Exists(markers))
        markers->HideAll();
}

void BattleMode::SetButtonSelected(int32_t index, bool selected)
{
    if (!Exists(hud))
        return;
    if (Ref<UiButton> button = hud->GetButton(index); Exists(button))
        button->set_Selected(selected);
}

void BattleMode::SetModeSwitch(int32_t frame)
{
    if (Exists(hud) && Exists(hud->modeSwitch))
        hud->modeSwitch->SetFrame(frame);
}

// Taken again at Enter and at each OnTurn, as the set of NPCs can change between turns. The list
// is empty, not null, without a registry.
void BattleMode::RefreshCombatants()
{
    combatants = Exists(registry) ? registry->GetAll<NpcCharacter>() : brenic::New<NpcList>();
}

// Composite formatting takes an array of objects, so the number is boxed first: "{0}" with 12
// gives "12".
static Ref<System::String> FormatNumber(Ref<System::String> format, int32_t value)
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(1);
    (*args)[0] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &value));
    return brenic::FormatComposite(format, args);
}

// A defeated combatant that is not an NPC is worth nothing.
int32_t BattleMode::ExperienceValue(Ref<Combatant> defeated)
{
    Ref<NpcCharacter> npc = brenic::As<NpcCharacter>(Ref<System::Object>(defeated));
    return Exists(npc) ? npc->get_LevelPoints() : 0;
}

// Chooses the marker style: path only for things without UnitBounds, a neutral frame for anything
// not hostile, and health and armour for a hostile combatant. A null path means that no route is
// drawn.
void BattleMode::ShowMarks(Ref<Interactable> shown, bool hostile, Ref<PointList> path)
{
    if (!Exists(markers))
        return;
    // The part of the route the remaining points can pay for: 4 points on a route of 6 give 4.
    const int32_t reachable = path ? std::min(actionPoints, path->get_Count()) : 0;
    Ref<UnitBounds> bounds = shown->GetComponent<UnitBounds>();
    if (!Exists(bounds))
    {
        // Nothing to name or frame: only the way there.
        if (path)
            markers->ShowPath(path, reachable);
        else
            markers->HideAll();
        return;
    }
    Ref<System::String> label = bounds->get_DisplayName();
    const PE::Vector3 offset = bounds->get_CenterOffset();
    const PE::Vector2 size = bounds->GetViewSize();
    Ref<Combatant> combatant = brenic::As<Combatant>(Ref<System::Object>(shown));
    if (!hostile || !Exists(combatant))
    {
        markers->ShowNeutralTarget(shown, label, false, offset, size);
        return;
    }
    Ref<Character> figure = brenic::As<Character>(Ref<System::Object>(combatant));
    const int32_t health = combatant->GetHealthPoints();
    const int32_t armour = Exists(figure) ? figure->GetArmourPoints() : 0;
    if (path)
        markers->ShowPathToTarget(combatant, label, health, armour, path, reachable, offset, size);
    else
        markers->ShowHostileTarget(combatant, label, health, armour, offset, size);
}

// True when the character stands in a cover zone while some visible, hostile NPC holds a ranged
// weapon. The NPC's distance plays no part. Enter and OnArrived use it to set the aiming pose.
bool BattleMode::IsHostileNear()
{
    if (!covers || !combatants || !Exists(character))
        return false;
    const PE::Vector3 at = character->get_Position();
    Ref<Unit> leader = brenic::As<Unit>(Ref<System::Object>(controller));
    for (int32_t i = 0; i < covers->GetLength(); ++i)
    {
        Ref<CoverZone> cover = (*covers)[i];
        if (!Exists(cover) || !cover->Contains(at))
            continue;
        for (int32_t j = 0; j < combatants->get_Count(); ++j)
        {
            Ref<NpcCharacter> npc = combatants->get_Item(j);
            if (!Exists(npc) || !npc->get_Visible())
                continue;
            Ref<Weapon> weapon = npc->GetCurrentWeapon();
            Ref<Unit> unit = brenic::As<Unit>(npc->get_Controller());
            // Melee fighters and NPCs without a weapon do not count.
            if (weapon && !weapon->melee && unit && unit->IsHostileTo(leader))
                return true;
        }
    }
    return false;
}

// Subscribes to the character, its items and the encounter, finds the helpers, and waits for
// OnTurn. Exit has to remove the same character, item and encounter handlers.
void BattleMode::Enter(Ref<PlayerUnit> unit)
{
    GameMode::Enter(unit);
    if (!Exists(character))
        character = unit->character;
    Ref<BattleMode> self(this);
    if (Ref<ItemStore> store = character->get_ItemStore(); Exists(store))
        store->add_Changed(ModeHandler<ItemStore::ChangeHandler>(self, "OnItemsChanged", 2));
    character->mover->SetAgentMode(false);
    character->add_Arrived(ModeHandler<PlayerCharacter::PlayerHandler>(self, "OnArrived", 1));
    character->add_PointReached(ModeHandler<PlayerCharacter::PlayerHandler>(self, "OnPointReached", 1));
    if (Ref<EncounterManager> encounter = get_Manager(); Exists(encounter))
        encounter->add_TurnStarted(ModeHandler<EncounterManager::UnitHandler>(self, "OnTurnStarted", 2));

    // The helpers below are kept between battles and looked up only when missing.
    if (!Exists(pathService))
        pathService = PathPlanner::get_Instance();
    if (!Exists(hud))
        hud = HubScreen::get_Instance();
    if (!covers && Exists(pathService))
        covers = pathService->get_CoverZones();
    if (!Exists(pathPreview) && Exists(pathPreviewPrefab))
    {
        pathPreview = PathPreview::Spawn(pathPreviewPrefab);
        pathPreview->cleared = true;
    }
    if (!Exists(actionPanel) && Exists(hud) && Exists(hud->actionPanel))
    {
        actionPanel = hud->actionPanel;
        // Subscribed only when the panel is newly found. Exit leaves this handler in place, so
        // adding it at each Enter would answer one choice several times.
        actionPanel->add_ZoneChosen(ModeHandler<UnitActionPanel::ZoneHandler>(self, "OnZoneChosen", 2));
    }
    if (!Exists(registry))
        registry = TargetRegistry::get_Instance();
    if (!Exists(fogOfWar))
        fogOfWar = FogOfWar::get_Instance();
    if (!Exists(cameraRig))
        cameraRig = CameraRig::get_Instance();
    if (!Exists(markers))
        markers = PE::Object::FindObjectOfType<MarkerPool>();

    // Looks at the point midway between the character and whoever began the fight, at the
    // character's height: (0, 1, 0) and (10, 3, 4) give (5, 1, 2). Without an initiator it is the
    // character's own position.
    PE::Vector3 focus = character->get_Position();
    if (Ref<EncounterManager> encounter = get_Manager(); Exists(encounter))
        if (Ref<Unit> initiator = brenic::As<Unit>(encounter->get_Initiator()); Exists(initiator))
        {
            const PE::Vector3 from = initiator->GetPosition();
            focus = PE::Vector3::New((from.x + focus.x) * 0.5f, focus.y, (from.z + focus.z) * 0.5f);
        }
    if (Exists(cameraRig))
    {
        cameraRig->CenterOn(true, focus);
        // Camera input stays blocked until OnTurn gives the player control.
        cameraRig->inputBlocked = true;
    }

    if (Exists(hud) && Exists(hud->flashLabel))
        hud->flashLabel->Show(TextLines::Get("BattleStart"), false);
    SetModeSwitch(0);
    SetButtonSelected(1, false);
    SetButtonSelected(2, true);
    if (Exists(hud))
        hud->Open();
    state = kWaiting;

    PlayCue(3);
    // The combatants must be current before IsHostileNear searches them.
    RefreshCombatants();
    character->SetAiming(IsHostileNear());
}

// Takes back the handlers added in Enter. The new delegates match the old ones because they have
// the same target and method.
void BattleMode::Exit(Ref<PlayerUnit>)
{
    Ref<BattleMode> self(this);
    if (Ref<EncounterManager> encounter = get_Manager(); Exists(encounter))
        encounter->remove_TurnStarted(ModeHandler<EncounterManager::UnitHandler>(self, "OnTurnStarted", 2));
    // The scene's teardown may end the battle after the character is gone.
    if (Exists(character))
    {
        if (Ref<ItemStore> store = character->get_ItemStore(); Exists(store))
            store->remove_Changed(ModeHandler<ItemStore::ChangeHandler>(self, "OnItemsChanged", 2));
        character->remove_Arrived(ModeHandler<PlayerCharacter::PlayerHandler>(self, "OnArrived", 1));
        character->remove_PointReached(ModeHandler<PlayerCharacter::PlayerHandler>(self, "OnPointReached", 1));
        character->SetAiming(false);
        // The end message is shown only to a living player.
        if (character->IsAlive() && Exists(hud) && Exists(hud->flashLabel))
            hud->flashLabel->Show(TextLines::Get("BattleEnd"), false);
    }
    ClearMarkers();
    PlayCue(4);
}

// Starts the player's turn: the token is kept until EndTurn, and the points are refilled to the
// maximum, so unspent ones do not add up.
void BattleMode::OnTurn(Ref<TurnToken> token)
{
    turn = token;
    character->TickEffects();
    state = kReady;
    actionPoints = get_TurnMaximum();
    // Carving is off during the player's own turn; EndTurn turns it on again.
    character->mover->SetCarving(false);
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
    {
        bar->ShowCount(actionPoints);
        // The pair -1, -1 clears marks left from the previous turn.
        bar->MarkRangeB(-1, -1);
        bar->MarkRangeA(-1, -1);
        bar->SetCollapsed(false);
    }
    SetButtonSelected(2, false);
    SetButtonSelected(0, false);
    if (Exists(cameraRig))
    {
        cameraRig->CenterOn(true, character->get_Position());
        cameraRig->inputBlocked = false;
    }
    RefreshCombatants();
    PlayCue(1);
}

// Takes an item in hand and starts aiming. The cost is checked and highlighted here but charged
// only in ThrowAt, so cancelling costs nothing.
bool BattleMode::BeginItemUse(Ref<Item> used)
{
    if (actionPoints < used->actionCost)
        return false;
    // Tells OnAttackFinished that the weapon has to be put back in the character's hand.
    itemInHand = true;
    item = used;
    if (Exists(character->animator))
        character->animator->ShowItem(used);
    if (Exists(reticle))
        reticle->ShowMark(character->get_Position());
    SetModeSwitch(1);
    HighlightPoints(used->actionCost);
    if (Exists(hud) && Exists(hud->infoPanel))
        hud->infoPanel->Open(brenic::As<PE::Texture>(Ref<System::Object>(used->icon)), used->title,
                             used->description);
    state = kAiming;
    return true;
}

// Undoes BeginItemUse without touching the points, since none were spent yet.
void BattleMode::CancelItemUse()
{
    itemInHand = false;
    character->RefreshWeapon();
    if (Exists(reticle))
        reticle->Hide();
    HighlightPoints(0);
    SetModeSwitch(0);
    if (Exists(hud) && Exists(hud->infoPanel))
        hud->infoPanel->Close();
    state = kReady;
}

// Moves the aim mark to the point, pulled back to the throwing range if it is too far. Items that
// are not thrown explosives are ignored.
void BattleMode::AimAt(PE::Vector3 point)
{
    Ref<ThrownExplosive> thrown = brenic::As<ThrownExplosive>(Ref<System::Object>(item));
    if (!thrown || !Exists(reticle))
        return;
    const PE::Vector3 from = character->get_Position();
    const PE::Vector3 level = PE::Vector3::New(point.x, from.y, point.z);
    const float dx = level.x - from.x;
    const float dz = level.z - from.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // The zero test avoids a division by zero when the character's own spot is tapped. From (0, 0)
    // to (6, 8) with a range of 5, the distance is 10, step is 0.5 and the aim lands at (3, 4).
    const float step = distance > 0.0f ? std::min(distance, thrown->maxThrowRange) / distance : 0.0f;
    const PE::Vector3 aim = PE::Vector3::New(from.x + dx * step, from.y, from.z + dz * step);
    Ref<SaveData> save = get_SaveData();
    const float skill = Exists(save) ? save->SkillValue(4) : 0.0f;
    reticle->ShowAim(aim, thrown->GetPrecision(from, aim, skill));
}

// Spends the cost and hands the throw to the character. This object listens for the result, and
// OnAttackFinished ends kActing.
void BattleMode::ThrowAt(PE::Vector3 point)
{
    Ref<ThrownExplosive> thrown = brenic::As<ThrownExplosive>(Ref<System::Object>(item));
    if (!thrown)
        return;
    if (Exists(reticle))
        reticle->Hide();
    SetModeSwitch(0);
    if (Exists(hud) && Exists(hud->infoPanel))
        hud->infoPanel->Close();
    actionPoints -= thrown->actionCost;
    ShowSpentPoints();
    Ref<SaveData> save = get_SaveData();
    // Read before TrainSkill below, so this throw uses the skill as it was before the practice.
    const float skill = Exists(save) ? save->SkillValue(4) : 0.0f;
    character->Throw(thrown, Ref<IAttackListener>(Ref<BattleMode>(this)), point, skill);
    // Set after the call, so OnAttackFinished must come after Throw has returned; a kReady set
    // inside the call would be overwritten here.
    state = kActing;
    if (Exists(save))
        save->TrainSkill(4);
}

// The first tap aims and a second one close to the mark throws. The distance is measured to the
// mark, not to the earlier tap, so for a target out of range the player has to tap the pulled-back
// mark.
void BattleMode::AimOrThrow(PE::Vector3 point)
{
    if (Exists(reticle) && reticle->get_Aiming())
    {
        const PE::Vector3 aim = reticle->get_AimPoint();
        const float dx = aim.x - point.x;
        const float dz = aim.z - point.z;
        // Compares squares to save a root; a tap within 0.25 units on the ground plane confirms.
        if (dx * dx + dz * dz < 0.25f * 0.25f)
        {
            ThrowAt(aim);
            return;
        }
    }
    AimAt(point);
}

void BattleMode::OnTargetPressed()
{
    // Pressing a new target during a walk drops the remaining route and the old target, so
    // OnArrived will not open an attack on it.
    if (state == kWalking)
    {
        character->mover->ClearQueue();
        target = nullptr;
    }
    if (Exists(coverPopup))
        coverPopup->Hide();
}

// More than a query: on success the cost is already deducted, so call it once per use. On false
// nothing has changed.
bool BattleMode::CanUseItem(Ref<Item> used)
{
    if (actionPoints < used->actionCost)
        return false;
    actionPoints -= used->actionCost;
    ShowSpentPoints();
    return true;
}

void BattleMode::DescribeItem(Ref<InventoryPanel> panel, Ref<Item> described)
{
    panel->ShowItemUse(actionPoints >= described->actionCost, described->actionCost);
}

// While aiming, the button only cancels the item; a further press is needed to end the turn.
void BattleMode::OnEndTurn()
{
    if (state == kAiming)
    {
        CancelItemUse();
        return;
    }
    if (state == kTargetChosen && Exists(actionPanel))
        actionPanel->Close();
    EndTurn();
}

// Clears everything tied to the current choice, locks input and then gives the token back.
void BattleMode::EndTurn()
{
    target = nullptr;
    if (Exists(pathPreview))
        pathPreview->Clear();
    if (Exists(coverPopup))
        coverPopup->Hide();
    character->mover->SetCarving(true);
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->SetCollapsed(true);
    SetButtonSelected(0, true);
    SetButtonSelected(2, true);
    if (Exists(cameraRig))
        cameraRig->inputBlocked = true;
    ClearMarkers();
    state = kWaiting;
    // The field is cleared before the token is used. If EndTurn leads straight into another
    // OnTurn, clearing it afterwards would wipe out the new token.
    Ref<TurnToken> held = turn;
    turn = nullptr;
    if (held)
        held->EndTurn();
    PlayCue(2);
}

// Returns to a neutral kReady from aiming or an open zone panel. In other states the state itself
// stays, and only the choice and its marks are cleared.
void BattleMode::ResetSelection()
{
    if (state == kAiming)
        CancelItemUse();
    if (state == kTargetChosen)
    {
        if (Exists(actionPanel))
            actionPanel->Close();
        state = kReady;
    }
    target = nullptr;
    if (Exists(pathPreview))
        pathPreview->Clear();
    HighlightPoints(0);
    ClearMarkers();
    if (Exists(coverPopup))
        coverPopup->Hide();
}

void BattleMode::PreviewPath(PE::Vector3 point)
{
    // A ground route has no target, so OnArrived will neither attack nor refuse afterwards.
    target = nullptr;
    Ref<PointList> path =
        Exists(pathService) ? pathService->BuildPath(character->get_Position(), point) : nullptr;
    // A route through unrevealed ground is refused like a missing one, so the preview gives away
    // nothing about hidden areas.
    const bool revealed =
        path && path->get_Count() > 0 && (!Exists(fogOfWar) || fogOfWar->AreAllRevealed(path));
    if (!revealed)
    {
        RefusalMark(point);
        HighlightPoints(0);
        return;
    }
    const int32_t length = path->get_Count();
    if (Exists(pathPreview))
        pathPreview->Show(path, actionPoints, path->get_Item(length - 1));
    if (Exists(markers))
        markers->ShowPath(path, std::min(actionPoints, length));
    // One action point per path point, as OnPointReached charges them: a route of 4 points
    // highlights 4.
    HighlightPoints(length);
    if (!Exists(coverPopup))
        return;
    coverPopup->Hide();
    // Looks for cover at the preview's position; the first zone that holds it is shown.
    if (covers && Exists(pathPreview))
        for (int32_t i = 0; i < covers->GetLength(); ++i)
            if (Ref<CoverZone> cover = (*covers)[i];
                Exists(cover) && cover->Contains(pathPreview->get_Position()))
            {
                coverPopup->Show(cover);
                break;
            }
}

void BattleMode::OnGroundTapped(PE::Vector3 point)
{
    switch (state)
    {
    case kReady:
        PreviewPath(point);
        break;
    case kWalking:
        // Only the queue is cleared. The state stays kWalking until OnArrived reports the stop.
        character->mover->ClearQueue();
        break;
    case kTargetChosen:
        // This tap only closes the panel; previewing a path takes another one.
        HighlightPoints(0);
        if (Exists(actionPanel))
            actionPanel->Close();
        state = kReady;
        break;
    case kAiming:
        // Aiming is accepted only near walkable ground, within 0.25 of the navigation mesh.
        if (PathPlanner::IsOnNavMesh(point, 0.25f))
            AimOrThrow(point);
        else
            RefusalMark(point);
        break;
    default:
        break;
    }
}

// Starts the previewed walk, unless the character is overloaded or has no point left. A refusal
// leaves state and preview as they are, so the player can try again.
void BattleMode::ConfirmMove()
{
    Ref<SaveData> save = get_SaveData();
    if (Exists(save) && save->get_IsOverloaded())
        Refuse(TextLines::Get("Overload"));
    else if (actionPoints < 1)
        Refuse(TextLines::Get("NoPoints"));
    else if (Exists(pathPreview) && pathPreview->points->get_Count() > 0)
    {
        // Set before FollowPath, so that an arrival reported during the call would still end in
        // kReady.
        state = kWalking;
        character->mover->FollowPath(pathPreview->points);
        pathPreview->cleared = true;
    }
}

void BattleMode::OnObjectTapped(Ref<Interactable> tapped)
{
    // Taps count for nothing outside the player's turn or while an attack is running.
    if (state == kWaiting || state == kActing)
        return;
    if (state == kAiming)
    {
        // While aiming, a combatant serves as a point to aim at; any other object is refused.
        if (Ref<Combatant> aimed = brenic::As<Combatant>(Ref<System::Object>(tapped)); Exists(aimed))
            AimOrThrow(aimed->get_Position());
        else if (Exists(tapped))
            RefusalMark(tapped->get_Position());
        return;
    }
    if (state == kTargetChosen)
    {
        // Unlike a tap on the ground, this one closes the panel and is then handled as a new
        // choice.
        if (Exists(actionPanel))
            actionPanel->Close();
        HighlightPoints(0);
        state = kReady;
    }
    Ref<System::Object> tappedObject(tapped);
    if (tappedObject == Ref<System::Object>(character))
    {
        // The first tap on the player's own character shows its marks, the second hides them and
        // refreshes the statistics. Here target holds the character itself, which is why OnArrived
        // leaves that case out.
        if (target == tappedObject)
        {
            target = nullptr;
            ClearMarkers();
            if (Exists(controller))
                controller->RefreshStatistics();
        }
        else
        {
            ShowMarks(character, false, nullptr);
            target = tappedObject;
        }
        return;
    }
    if (Exists(pathPreview) && tappedObject == Ref<System::Object>(pathPreview))
    {
        // The target is kept here, so a route laid towards an enemy can still end in an attack.
        ConfirmMove();
        return;
    }
    // Sets the flag but leaves the points in place: TapCombatant reads them when a second tap
    // confirms the walk.
    if (Exists(pathPreview))
        pathPreview->cleared = true;
    if (Ref<Combatant> combatant = brenic::As<Combatant>(tappedObject); Exists(combatant))
    {
        TapCombatant(combatant);
        return;
    }
    // The first tap on an object that is no combatant shows its name and frame; the second is
    // answered with a refusal.
    if (target == tappedObject)
    {
        Refuse(TextLines::Get("CannotAct"));
        return;
    }
    target = tappedObject;
    ShowMarks(tapped, false, nullptr);
    HighlightPoints(0);
}

// The first tap shows the target, and a route to it if it is out of range. The second opens the
// zone panel or starts the walk.
void BattleMode::TapCombatant(Ref<Combatant> tapped)
{
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    if (!weapon)
    {
        Refuse(TextLines::Get("CannotAct"));
        return;
    }
    const PE::Vector3 from = character->get_Position();
    const PE::Vector3 to = tapped->get_Position();
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    // Measured on the ground plane with squares, height left out. With a range of 5, an offset of
    // 3 and 4 gives 25 < 25 and is still out of range.
    const bool inRange = dx * dx + dz * dz < weapon->range * weapon->range;
    if (target == Ref<System::Object>(tapped))
    {
        if (inRange)
            SelectTarget(tapped, weapon);
        else if (Exists(pathPreview) && pathPreview->points->get_Count() > 0)
            ConfirmMove();
        return;
    }
    target = tapped;
    if (inRange)
    {
        ShowMarks(tapped, true, nullptr);
        if (actionPoints >= weapon->actionCost)
            HighlightPoints(weapon->actionCost);
        return;
    }
    // Asks for a route that ends 0.1 inside the range, so the range check on arrival does not fail
    // at the very edge.
    Ref<PointList> path =
        Exists(pathService) ? pathService->GetPathWithin(from, to, weapon->range - 0.1f) : nullptr;
    if (path && path->get_Count() > 0 && (!Exists(fogOfWar) || fogOfWar->AreAllRevealed(path)))
    {
        const int32_t length = path->get_Count();
        // Includes the attack if it can be paid for after the walk. With 6 points and a route of
        // 3, a cost of 2 highlights 5, while a cost of 4 highlights only the 3 steps.
        HighlightPoints(actionPoints - length >= weapon->actionCost ? length + weapon->actionCost : length);
        ShowMarks(tapped, true, path);
        if (Exists(pathPreview))
            pathPreview->SetPath(path, actionPoints);
        return;
    }
    RefusalMark(to);
    // Forgotten because there is no usable route, so the next tap on the same combatant counts as
    // a first one.
    target = nullptr;
    if (Exists(pathPreview))
        pathPreview->Clear();
    HighlightPoints(0);
}

// Shared by SelectTarget and OnZoneChosen, so the chance shown and the chance used follow one
// formula. A weapon chance of 0.6 on the third shot of a streak gives 0.7.
float BattleMode::HitChance(Ref<Weapon> weapon, Ref<Combatant> chosen, PE::Vector3 point, float skill)
{
    return weapon->GetHitChance(chosen, point, skill) + aimStreak->GetBonus(point, chosen->get_Position());
}

// Opens the zone panel if points and ammunition suffice, with points checked first. A refusal
// leaves the state as it was.
void BattleMode::SelectTarget(Ref<Combatant> chosen, Ref<Weapon> weapon)
{
    Ref<System::String> message = nullptr;
    if (actionPoints < weapon->actionCost)
        message = TextLines::Get("NoPoints");
    else if (weapon->HasAmmo())
    {
        Ref<SaveData> save = get_SaveData();
        const float skill = Exists(save) ? save->SkillValueFor(weapon) : 0.0f;
        const float chance = HitChance(weapon, chosen, character->get_Position(), skill);
        if (Exists(actionPanel))
            actionPanel->Open(chosen, chance);
        state = kTargetChosen;
        PlayCue(5);
        ClearMarkers();
        // From here on the panel holds the target, and OnZoneChosen reads it from there.
        target = nullptr;
        return;
    }
    else
        message = TextLines::Get("NoAmmunition");
    Refuse(message);
}

// Carries out the attack picked in the panel. If the target is gone or the character has no
// weapon, it returns before anything is spent.
void BattleMode::OnZoneChosen(Ref<UnitActionPanel> panel, int32_t zone)
{
    Ref<Combatant> chosen = panel->get_Target();
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    if (!Exists(chosen) || !weapon)
        return;
    Ref<SaveData> save = get_SaveData();
    const float skill = Exists(save) ? save->SkillValueFor(weapon) : 0.0f;
    const PE::Vector3 from = character->get_Position();
    const float chance = HitChance(weapon, chosen, from, skill);
    // Strength adds to melee attacks only.
    const int32_t bonus = weapon->melee && Exists(save) ? save->get_Strength() : 0;
    panel->Close();
    // The cost was checked in SelectTarget before the panel opened, so it is simply deducted here.
    actionPoints -= weapon->actionCost;
    ShowSpentPoints();
    const float zoneChance = chosen->GetZoneHitChance(zone, chance);
    const float critChance = Exists(save) ? save->get_LuckChance() : 0.0f;
    character->Attack(chosen, Ref<IAttackListener>(Ref<BattleMode>(this)), bonus, zone, zoneChance,
                      critChance);
    state = kActing;
    // Training follows the attack, whose skill value was read earlier.
    if (Exists(save))
        save->TrainSkillFor(weapon);
    // Recorded after HitChance was computed, so this attack's bonus comes from earlier ones and
    // the next attack benefits from this one.
    aimStreak->Register(from, chosen->get_Position());
}

void BattleMode::OnAttackResolved(int32_t outcome, Ref<Combatant> hit, const DamageRecord& record)
{
    // An attack that struck no one leaves nothing to report.
    if (!Exists(hit))
        return;
    Ref<FloatingTextQueue> texts = hit->statusText;
    // A kill earns its experience whether or not the target can show the gain.
    if (outcome != 0 && !hit->IsAlive())
    {
        Ref<SaveData> save = get_SaveData();
        if (!Exists(save))
            return;
        // A defeated target shows the experience gained instead of the damage number.
        const int32_t gained = save->AddExperience(ExperienceValue(hit));
        if (Exists(texts))
            texts->ShowNow(FormatNumber(TextLines::Get("Experience"), gained), 0);
        return;
    }
    if (!Exists(texts))
        return;
    // Outcome 0 is a miss. Otherwise the damage is shown rounded to a whole number, and outcome 2
    // passes 1 as the second argument where the others pass 0.
    if (outcome == 0)
        texts->Enqueue(TextLines::Get("Miss"), 0);
    else
        texts->Enqueue(FormatNumber(brenic::Strings::FromUtf8("{0}"), PE::Mathf::RoundToInt(record.amount)), outcome == 2 ? 1 : 0);
}

// Gives control back after an attack or a throw. After a throw the weapon returns to the
// character's hand, as in CancelItemUse.
void BattleMode::OnAttackFinished(Ref<Combatant>)
{
    if (itemInHand)
    {
        character->RefreshWeapon();
        itemInHand = false;
    }
    state = kReady;
}

void BattleMode::OnItemsChanged(Ref<ItemStore>, Ref<StackItem>)
{
    if (!Exists(hud) || !Exists(hud->weaponLabel))
        return;
    // Without a weapon the label keeps its last text.
    if (Ref<Weapon> weapon = character->GetCurrentWeapon())
        hud->weaponLabel->set_Text(weapon->GetAmmoText());
}

// Walking is paid for step by step, so a walk cut short costs only the points actually reached.
void BattleMode::OnPointReached(Ref<PlayerCharacter>)
{
    actionPoints -= 1;
    ShowSpentPoints();
    if (Exists(markers))
        markers->RemoveFirst();
}

void BattleMode::OnArrived(Ref<PlayerCharacter>)
{
    // Set before SelectTarget, which may move on to kTargetChosen; the other way round, that state
    // would be lost.
    state = kReady;
    // The character chosen as its own target is no one to attack.
    if (Ref<Combatant> chosen = brenic::As<Combatant>(target);
        Exists(chosen) && target != Ref<System::Object>(character))
    {
        Ref<Weapon> weapon = character->GetCurrentWeapon();
        // Checked again on arrival, because the walk may have been cut short before the planned
        // end.
        if (weapon &&
            PE::Vector3::Distance(character->get_Position(), chosen->get_Position()) <= weapon->range)
            SelectTarget(chosen, weapon);
    }
    else if (Ref<PE::Object> other = brenic::As<PE::Object>(target);
             Exists(other) && target != Ref<System::Object>(character))
        Refuse(TextLines::Get("CannotAct"));
    // Dropped whatever the outcome: either the panel has taken it over or the choice is finished.
    target = nullptr;
    ClearMarkers();
    if (Exists(pathPreview))
        pathPreview->Clear();
    // The new spot may lie in a different cover zone, so the pose is decided again.
    character->SetAiming(IsHostileNear());
}

void BattleMode::OnTurnStarted(Ref<EncounterManager>, Ref<Unit> unit)
{
    // The camera moves only when the player's own unit starts a turn.
    if (unit == Ref<Unit>(controller) && Exists(cameraRig))
        cameraRig->CenterOn(true, unit->GetPosition());
}

void BattleMode::Update()
{
    // A held token means the player's turn, so the camera does not chase the character in between.
    if (Exists(character) && turn && Exists(cameraRig))
        cameraRig->KeepInView(character->get_Position());
}
} // namespace Marrowtide

using Marrowtide::BattleMode;
PLIMO_DESCRIBE(BattleMode, kMarrowtideImage, "", "BattleMode")
{
    d.Field("cameraRig", &BattleMode::cameraRig, brenic::kFieldPublic)
        .Field("fogOfWar", &BattleMode::fogOfWar, brenic::kFieldPublic)
        .Field("pathPreviewPrefab", &BattleMode::pathPreviewPrefab, brenic::kFieldPublic)
        .Field("reticle", &BattleMode::reticle, brenic::kFieldPublic)
        .Field("coverPopup", &BattleMode::coverPopup, brenic::kFieldPublic)
        .Field("state", &BattleMode::state)
        .Field("target", &BattleMode::target)
        .Field("item", &BattleMode::item)
        .Field("character", &BattleMode::character)
        .Field("hud", &BattleMode::hud)
        .Field("pathService", &BattleMode::pathService)
        .Field("actionPanel", &BattleMode::actionPanel)
        .Field("turn", &BattleMode::turn)
        .Field("actionPoints", &BattleMode::actionPoints)
        .Field("pathPreview", &BattleMode::pathPreview)
        .Field("itemInHand", &BattleMode::itemInHand)
        .Field("covers", &BattleMode::covers)
        .Field("combatants", &BattleMode::combatants)
        .Field("registry", &BattleMode::registry)
        .Field("aimStreak", &BattleMode::aimStreak)
        .Field("markers", &BattleMode::markers, brenic::kFieldPublic);
    // ModeHandler finds these five by name and argument count, so a renamed method needs its
    // string changed both here and where it is subscribed.
    d.Method("OnItemsChanged", &BattleMode::OnItemsChanged);
    d.Method("OnPointReached", &BattleMode::OnPointReached);
    d.Method("OnArrived", &BattleMode::OnArrived);
    d.Method("OnTurnStarted", &BattleMode::OnTurnStarted);
    d.Method("OnZoneChosen", &BattleMode::OnZoneChosen);
    // Lets the runtime treat this object as the listener passed to Throw and Attack.
    d.Implements<Marrowtide::IAttackListener>();
}
