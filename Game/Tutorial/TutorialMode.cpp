/*
 * Plays the tutorial as a script driven by the number in step. Enter starts the intro, or the
 * second visit if the save's tutorial value is not 0. Steps 1 to 9 take the player through a walk,
 * a talk with the guide, a path lesson, a lesson attack and a second talk; 10 and 11 cover the
 * meeting with goal. Update advances the steps that hang on distance or time, while taps, closing
 * panels, attack callbacks and calls delayed by Later advance the others.
 */
#include "Game/Tutorial/TutorialMode.h"

#include "Game/AI/NpcUnit.h"
#include "Game/Audio/MusicPlayer.h"
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HintPanel.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/LessonPanel.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/GameSounds.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Player/PlayerUnitWiring.h"
#include "Game/Player/TradeDeal.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/Tutorial/TutorialButtons.h"
#include "Game/Tutorial/TutorialSetup.h"
#include "Game/World/CameraRig.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The first three are delays handed to Later; the last is how long the arrival line is shown.
constexpr float kWalkLessonDelay = 1.0f;
constexpr float kAttackLessonDelay = 0.5f;
constexpr float kSecondTalkDelay = 2.0f;
constexpr float kArrivalLineSeconds = 2.5f;
// Dialogue option kinds the tutorial's talks know.
constexpr int32_t kGoOn = 0;
// Both kinds end the talk; kFight also records the choice that step 11 reads.
constexpr int32_t kFarewell = 1;
constexpr int32_t kFight = 4;

void PlayCue(int32_t cue)
{
    if (Ref<GameSounds> sounds = GameSounds::get_Instance(); Exists(sounds))
        sounds->PlayCue(cue);
}

Ref<System::String> Number(int32_t value)
{
    return FormatOne("{0}", Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &value)));
}

void PlayVoice(Ref<Character> speaker, int32_t cue)
{
    if (Exists(speaker) && Exists(speaker->animator) && Exists(speaker->animator->sounds))
        speaker->animator->sounds->Play(cue);
}
} // namespace

// The character has to be fetched before BindMovement, which attaches the walk handlers to it.
void TutorialMode::Enter(Ref<PlayerUnit> unit)
{
    GameMode::Enter(unit);
    character = unit->get_Character();
    if (Exists(character) && Exists(character->mover))
        character->mover->SetAgentMode(true);
    BindMovement(true);
    // The pool's marks stand hidden until an order places one.
    if (Ref<MarkerPool> markers = Markers(); Exists(markers))
        markers->HideAll();
    if (!Exists(pathService))
        pathService = PathPlanner::get_Instance();
    if (!Exists(hud))
        hud = HubScreen::get_Instance();
    if (!Exists(director))
        director = GameFlow::get_Instance();
    if (!Exists(hints))
        hints = LocalizedTable::get_Instance();
    if (!Exists(music))
        music = MusicPlayer::get_Instance();
    SetButtonSelected(kTutorialFirstButton, true);
    // Stays selected until OnAttackFinished clears it for step 8; OnEndTurn then selects it again.
    SetButtonSelected(kTutorialEndTurnButton, true);
    SetButtonSelected(kTutorialSecondButton, true);
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->SetCollapsed(true);
    if (Exists(cameraRig))
        cameraRig->inputBlocked = true;
    set_enabled(true);
    // 0 leads to the intro after a delay; any other value goes straight to step 10.
    if (SaveData::get_TutorialValue() == 0)
    {
        Later("BeginIntro", kIntroDelay);
        return;
    }
    BeginSecondVisit();
}

// Reached from Enter, and from OnDialogueClosed right after the second talk. The walk to the start
// mark is ordered only if the character stands outside kStartMarkReach of it on the ground.
void TutorialMode::BeginSecondVisit()
{
    Focus(Ref<GameBehaviour>(character), nullptr);
    Ref<TutorialSetup> setup = Setup();
    if (Exists(setup) && Exists(setup->startMark) && Exists(character) && Exists(character->mover) &&
        !VectorUtil::IsWithinRangeXZ(character->get_Position(), setup->startMark->get_position(), kStartMarkReach))
        WalkTo(setup->startMark->get_position());
    step = 10;
    // Without a director goal is null, and the Exists test in Update keeps step 10 idle.
    goal = Exists(director) ? director->OpenGoalZone() : nullptr;
}

void TutorialMode::Exit(Ref<PlayerUnit>)
{
    BindMovement(false);
    set_enabled(false);
}

void TutorialMode::OnDestroy()
{
    music = nullptr;
}

// Only steps 1, 2 and 10 are polled. The methods called from here set a new step first, so each
// fires once and not again on the next frame.
void TutorialMode::Update()
{
    if (!Exists(character))
        return;
    switch (step)
    {
    case 10:
        if (Exists(goal) && VectorUtil::IsWithinRangeXZ(goal->get_Position(), character->get_Position(), goal->reachRadius))
            BeginGoalTalk();
        break;
    case 2:
        // With 1.0 left and frames of 0.25, the talk begins on the fourth frame.
        waitTime -= PE::Time::get_deltaTime();
        if (waitTime <= 0.0f)
            BeginFirstTalk();
        break;
    case 1:
        if (VectorUtil::IsWithinRangeXZ(character->get_Position(), meetingPoint, kArrivalReach))
            ArriveAtMeetingPoint();
        break;
    default:
        break;
    }
}

// The script.

void TutorialMode::BeginIntro()
{
    // Step 1 makes Update measure the distance to meetingPoint, so the field is filled in this
    // same call; if the setup has no such point, it keeps its old value.
    step = 1;
    Ref<TutorialSetup> setup = Setup();
    guide = Exists(setup) ? setup->WakeGuide() : nullptr;
    if (Exists(guide))
        guide->attitude = -1;
    if (Exists(setup) && Exists(setup->meetingPoint))
        meetingPoint = setup->meetingPoint->get_position();
    WalkTo(meetingPoint);
    Focus(Ref<GameBehaviour>(character), Exists(setup) ? setup->framingObject : nullptr);
}

// Update has already checked the character. Clearing the follow targets ends the framing chosen in
// BeginIntro, and waitTime has to be set here for step 2 to count down.
void TutorialMode::ArriveAtMeetingPoint()
{
    step = 2;
    if (Exists(character->speechLine))
        character->speechLine->Show(Line("Arrival"), 0, kArrivalLineSeconds);
    if (Exists(cameraRig))
        cameraRig->ClearFollowTargets();
    waitTime = kWaitTime;
}

void TutorialMode::BeginFirstTalk()
{
    step = 3;
    // step is already 3 when the guide is missing; the way on from here is the talk's end, in
    // OnDialogueClosed.
    if (!Exists(guide))
        return;
    character->TurnTowards(guide->get_Position());
    PlayVoice(Ref<Character>(guide), 1);
    Focus(Ref<GameBehaviour>(guide), Ref<GameBehaviour>(character));
    Talk(guide);
}

// step stays at 4 through the whole briefing: closing the panel leads to BeginBattleLesson, and
// the tap on the guide that follows needs the same value.
void TutorialMode::BeginWalkLesson()
{
    step = 4;
    ShowLesson(0);
}

// actionPoints is set afresh, because OnCharacterStep has been bound since Enter and may have
// counted earlier walks.
void TutorialMode::BeginBattleLesson()
{
    actionPoints = PointTotal();
    if (Exists(character->mover))
    {
        // Enter switched agent mode on for the free walk; it goes off here, ahead of the
        // FollowPath order in OnObjectTapped.
        character->mover->SetAgentMode(false);
        character->mover->SetCarving(false);
    }
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
    {
        bar->ShowCount(actionPoints);
        bar->MarkRangeA(-1, -1);
        bar->MarkRangeB(-1, -1);
        bar->SetCollapsed(false);
    }
    ShowHint("Hint0", false);
    Focus(Ref<GameBehaviour>(guide), nullptr);
}

void TutorialMode::BeginAttackLesson()
{
    step = 7;
    ShowLesson(1);
}

void TutorialMode::BeginSecondTalk()
{
    step = 9;
    Talk(guide);
}

// Stops both movers before the turn, so that neither walks on during the talk. Update has made
// sure that goal and character exist.
void TutorialMode::BeginGoalTalk()
{
    step = 11;
    if (Exists(goal->mover))
        goal->mover->Stop();
    if (Exists(character->mover))
        character->mover->Stop();
    character->TurnTowards(goal->get_Position());
    goal->TurnTowards(character->get_Position());
    PlayVoice(Ref<Character>(goal), 5);
    Focus(Ref<GameBehaviour>(character), Ref<GameBehaviour>(goal));
    Talk(goal);
}

// The player's taps and buttons, forwarded by the player unit.

void TutorialMode::OnObjectTapped(Ref<Interactable> tapped)
{
    // Only taps on the guide count. The first, in step 4 and with a weapon in hand, shows the
    // planned path; the second, in step 5, sends the character along it.
    if (!Exists(guide) || Ref<System::Object>(tapped) != Ref<System::Object>(guide))
        return;
    Ref<Weapon> weapon = Exists(character) ? character->GetCurrentWeapon() : nullptr;
    if (step == 4 && weapon)
    {
        lessonPath = Exists(pathService)
                         ? pathService->GetPathWithin(character->get_Position(), guide->get_Position(), weapon->range)
                         : brenic::New<PointList>();
        const int32_t length = lessonPath->get_Count();
        // Marks what the walk and the attack will cost together, at one point per path entry. With
        // 10 points, a path of 4 and an attack cost of 3, the range runs from 3 to 10.
        if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
            bar->MarkRangeA(actionPoints - length - weapon->actionCost, actionPoints);
        // No more marks than points: a path of 7 with 5 points shows 5.
        if (Ref<MarkerPool> markers = Markers(); Exists(markers))
            markers->ShowPath(lessonPath, std::min(actionPoints, length));
        ShowHint("Hint1", false);
        step = 5;
    }
    else if (step == 5)
    {
        HideHint();
        step = 6;
        if (Exists(character->mover) && lessonPath)
            character->mover->FollowPath(lessonPath);
    }
}

// Accepted in step 8 only, so ending the turn before the lesson attack is over has no effect. The
// second talk waits long enough for the hint to be seen.
void TutorialMode::OnEndTurn()
{
    if (step != 8)
        return;
    SetButtonSelected(kTutorialEndTurnButton, true);
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->SetCollapsed(true);
    ShowHint("AfterFight", true);
    if (Exists(music))
        music->SetMode(2);
    PlayCue(4);
    Later("BeginSecondTalk", kSecondTalkDelay);
}

// The character's walk.

void TutorialMode::BindMovement(bool add)
{
    // Adds or removes both walk handlers together. The delegates are built anew from this object
    // and the method names, so the same names must serve for both directions.
    Ref<TutorialMode> self(this);
    Toggle(add, character, &PlayerCharacter::add_PointReached, &PlayerCharacter::remove_PointReached,
           PlayerUnitHandler<PlayerCharacter::PlayerHandler>(self, "OnCharacterStep", 1));
    Toggle(add, character, &PlayerCharacter::add_Arrived, &PlayerCharacter::remove_Arrived,
           PlayerUnitHandler<PlayerCharacter::PlayerHandler>(self, "OnCharacterArrived", 1));
}

// Takes one action point for each path point reached. From a total of 10 the first step marks 9 to
// 10 and the second 8 to 10, so the spent range grows down towards the planned one.
void TutorialMode::OnCharacterStep(Ref<PlayerCharacter>)
{
    actionPoints -= 1;
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->MarkRangeB(actionPoints, PointTotal());
    if (Ref<MarkerPool> markers = Markers(); Exists(markers))
        markers->RemoveFirst();
}

void TutorialMode::OnCharacterArrived(Ref<PlayerCharacter>)
{
    // The handler is bound from Enter on, so arrivals from earlier walks are turned away here.
    if (step != 6)
        return;
    if (Ref<MarkerPool> markers = Markers(); Exists(markers))
        markers->HideAll();
    // Later walks must not cost points or remove markers, so the handlers come off now.
    BindMovement(false);
    Later("BeginAttackLesson", kAttackLessonDelay);
}

// The lesson attack.

void TutorialMode::OnActionChosen(Ref<UnitActionPanel> panel, int32_t zone)
{
    // The handler comes off first, so that one opening of the panel leads to one attack.
    panel->remove_ZoneChosen(PlayerUnitHandler<UnitActionPanel::ZoneHandler>(Ref<TutorialMode>(this), "OnActionChosen", 2));
    panel->Close();
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    if (!weapon || !Exists(guide))
        return;
    // After a walk of 4 from 10 points, a cost of 3 takes 6 down to 3, where the planned range
    // began.
    actionPoints -= weapon->actionCost;
    if (Ref<UiIconRow> bar = get_Bar(); Exists(bar))
        bar->MarkRangeB(actionPoints, PointTotal());
    // The attack gets a chance of 1.0f, not the one the panel displayed. This object goes along as
    // the listener, so OnAttackResolved and OnAttackFinished carry the script on.
    Ref<SaveData> save = get_SaveData();
    // The lesson attack always hits.
    character->Attack(Ref<Combatant>(guide), Ref<IAttackListener>(Ref<TutorialMode>(this)),
                      Exists(save) ? save->get_Strength() : 0, zone, 1.0f, Exists(save) ? save->get_LuckChance() : 0.0f);
}

void TutorialMode::OnAttackResolved(int32_t outcome, Ref<Combatant> target, const DamageRecord& record)
{
    // Outcome 0 shows the miss line. Any other shows the rounded damage, so 12.4 appears as 12,
    // and outcome 2 passes 1 instead of 0 with it.
    if (Exists(target) && Exists(target->statusText))
    {
        if (outcome == 0)
            target->statusText->Enqueue(Line("Miss"), 0);
        else
            target->statusText->Enqueue(Number(PE::Mathf::RoundToInt(record.amount)),
                                        outcome == 2 ? 1 : 0);
    }
    if (Exists(guide))
        guide->attitude = 0;
}

void TutorialMode::OnAttackFinished(Ref<Combatant>)
{
    // Step 8 is what lets OnEndTurn act.
    step = 8;
    if (Exists(hud) && Exists(hud->modeSwitch))
        hud->modeSwitch->SetFrame(2);
    SetButtonSelected(kTutorialEndTurnButton, false);
    ShowHint("Hint2", false);
}

// The HUD's panels.

void TutorialMode::Talk(Ref<NpcCharacter> partner)
{
    // The dialogue comes from the partner's controller and depends on the save. If the dialogue or
    // the panel is missing, no handlers are added and step stays as it is.
    Ref<NpcUnit> unit = Exists(partner) ? brenic::As<NpcUnit>(partner->get_Controller()) : nullptr;
    Ref<SaveData> save = get_SaveData();
    dialogueAsset = Exists(unit) && Exists(save) ? brenic::As<DialogueAsset>(Ref<System::Object>(unit->GetDialogue(save)))
                                                 : nullptr;
    dialogue = Exists(dialogueAsset) ? dialogueAsset->Resolve() : nullptr;
    Ref<ChoiceScreen> panel = HudPanel<ChoiceScreen>(hud);
    if (!dialogue || !Exists(panel))
        return;
    Ref<TutorialMode> self(this);
    // OnDialogueClosed takes both handlers off again; otherwise the next talk would be handled
    // twice.
    panel->add_OptionChosen(PlayerUnitHandler<ChoiceScreen::OptionHandler>(self, "OnDialogueOption", 2));
    panel->add_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnDialogueClosed", 1));
    panel->Show(DisplayNameOf(Ref<Character>(partner)), dialogue->text, dialogue->OptionTexts());
}

void TutorialMode::OnDialogueOption(Ref<ChoiceScreen> panel, int32_t index)
{
    Ref<DialogueOption> option = dialogue ? dialogue->GetOption(index) : nullptr;
    if (!option)
        return;
    switch (option->kind)
    {
    case kFight:
        // Set before the panel closes, because the close brings on OnDialogueClosed, which reads
        // it in step 11.
        fightChosen = true;
        [[fallthrough]];
    case kFarewell:
        dialogue = nullptr;
        // Back to the HUD's page where the panel has one; its close tells the listeners.
        panel->CloseThroughNavigator();
        break;
    case kGoOn:
        dialogue = Exists(dialogueAsset) ? dialogueAsset->Resolve(option->next) : nullptr;
        // The same panel shows the next text; the title is read back from its label, since this
        // handler is not given the partner.
        if (dialogue)
            panel->Show(panel->titleLabel ? panel->titleLabel->get_Text() : nullptr, dialogue->text,
                        dialogue->OptionTexts());
        break;
    default:
        break;
    }
}

void TutorialMode::OnDialogueClosed(Ref<UiScreen> panel)
{
    Ref<TutorialMode> self(this);
    if (Ref<ChoiceScreen> choice = brenic::As<ChoiceScreen>(Ref<System::Object>(panel)); Exists(choice))
    {
        choice->remove_OptionChosen(PlayerUnitHandler<ChoiceScreen::OptionHandler>(self, "OnDialogueOption", 2));
        choice->remove_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(self, "OnDialogueClosed", 1));
    }
    switch (step)
    {
    case 3:
        if (Exists(music))
            music->SetMode(3);
        ShowHint("FirstLesson", true);
        Later("BeginWalkLesson", kWalkLessonDelay);
        break;
    case 9:
        if (Exists(guide))
            guide->attitude = -1;
        if (Ref<TutorialSetup> setup = Setup(); Exists(setup) && Exists(setup->gate))
        {
            setup->gate->SetFirstFlag(1);
            setup->gate->get_gameObject()->SetActive(true);
        }
        if (Exists(director))
            director->FinishFirstPart();
        // The play goes on into the second visit at once rather than at the next start: the encounter
        // stays in exploration, so the mode is not entered again. The after-fight line has had its say.
        HideHint();
        // The switch read step before the calls above. If one of them has moved the script on, the
        // second visit must not begin over it.
        if (step == 9)
            BeginSecondVisit();
        break;
    case 11:
        // The two endings exclude each other: a chosen fight leaves the switch here, so the exit
        // walk and FinishTutorial are skipped.
        if (fightChosen)
        {
            if (Exists(director))
                director->ClearZoneMarks();
            controller->StartBattleWith(goal);
            break;
        }
        Focus(Ref<GameBehaviour>(character), nullptr);
        if (Exists(character->mover))
        {
            character->mover->SetSpeed(kExitSpeed);
            if (Ref<TutorialSetup> setup = Setup(); Exists(setup) && Exists(setup->exitPoint))
                WalkTo(setup->exitPoint->get_position());
        }
        if (Exists(director))
            director->FinishTutorial();
        break;
    default:
        break;
    }
}

// Closing the panel comes back to OnLessonPanelClosed, which goes by step and not by entry, so the
// caller sets step first.
void TutorialMode::ShowLesson(int32_t entry)
{
    Ref<LessonPanel> panel = Exists(hud) ? hud->lessonPanel : nullptr;
    if (!Exists(panel))
        return;
    const TextPair texts = Exists(hints) ? hints->GetPair(entry) : TextPair{nullptr, nullptr};
    panel->add_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(Ref<TutorialMode>(this), "OnLessonPanelClosed", 1));
    panel->Show(texts.first, texts.second);
}

void TutorialMode::OnLessonPanelClosed(Ref<UiScreen> panel)
{
    panel->remove_Closed(PlayerUnitHandler<UiScreen::ScreenHandler>(Ref<TutorialMode>(this), "OnLessonPanelClosed", 1));
    // Step 4 goes on to the battle lesson and step 7 to the action panel; a closing in any other
    // step only removes the handler.
    if (step == 4)
    {
        BeginBattleLesson();
        return;
    }
    if (step != 7)
        return;
    Ref<Weapon> weapon = character->GetCurrentWeapon();
    Ref<UnitActionPanel> actions = Exists(hud) ? hud->actionPanel : nullptr;
    if (!weapon || !Exists(guide) || !Exists(actions))
        return;
    Ref<SaveData> save = get_SaveData();
    // This chance is for the panel to show; without a save the skill counts as 0.
    const float chance = weapon->GetHitChance(Ref<Combatant>(guide), character->get_Position(),
                                              Exists(save) ? save->SkillValueFor(weapon) : 0.0f);
    actions->add_ZoneChosen(PlayerUnitHandler<UnitActionPanel::ZoneHandler>(Ref<TutorialMode>(this), "OnActionChosen", 2));
    actions->Open(Ref<Combatant>(guide), chance);
    PlayCue(5);
}

void TutorialMode::ShowHint(const char* key, bool withPointer)
{
    if (Exists(hud) && Exists(hud->hintPanel))
        hud->hintPanel->Show(Line(key), withPointer);
}

void TutorialMode::HideHint()
{
    if (Exists(hud) && Exists(hud->hintPanel))
        hud->hintPanel->Hide();
}

// Replaces the camera's whole target list. Either argument may be null and is then left out.
void TutorialMode::Focus(Ref<GameBehaviour> first, Ref<GameBehaviour> second)
{
    if (!Exists(cameraRig))
        return;
    Ref<CameraRig::TargetList> targets = brenic::New<CameraRig::TargetList>();
    for (Ref<GameBehaviour> target : {first, second})
        if (Exists(target))
            targets->Add(target);
    cameraRig->SetFollowTargets(targets);
}

void TutorialMode::SetButtonSelected(int32_t index, bool selected)
{
    if (!Exists(hud))
        return;
    if (Ref<UiButton> button = hud->GetButton(index); Exists(button))
        button->set_Selected(selected);
}

Ref<TutorialSetup> TutorialMode::Setup()
{
    return Exists(director) ? director->tutorial : nullptr;
}

// The total is the save's agility rating; without a save there are 0 points.
int32_t TutorialMode::PointTotal()
{
    Ref<SaveData> save = get_SaveData();
    return Exists(save) ? save->get_AgilityRating() : 0;
}

Ref<UiIconRow> TutorialMode::get_Bar()
{
    return Exists(hud) ? hud->actionPoints : nullptr;
}

// Returns a string even when the table or the key is missing, so callers can pass the result
// straight to a label.
Ref<System::String> TutorialMode::Line(const char* key)
{
    Ref<System::String> text = Exists(hints) && Exists(hints->table)
                                   ? hints->table->Get(brenic::Strings::FromUtf8(kTextSection), brenic::Strings::FromUtf8(key))
                                   : nullptr;
    return text ? text : brenic::Strings::Empty();
}

// The marker goes to the mover's final destination, not to point, because the two can differ; a
// refused walk places none.
void TutorialMode::WalkTo(PE::Vector3 point)
{
    if (!Exists(character) || !Exists(character->mover) || !character->mover->MoveTo(point))
        return;
    if (Ref<MarkerPool> markers = Markers(); Exists(markers))
        markers->PlaceGoalMarker(true, character->mover->GetFinalDestination());
}

// Invoke finds the method by name, so a name passed in must match a method registered below.
void TutorialMode::Later(const char* method, float delay)
{
    Invoke(brenic::Strings::FromUtf8(method), delay);
}
} // namespace Marrowtide

using Marrowtide::TutorialMode;
PLIMO_DESCRIBE(TutorialMode, kMarrowtideImage, "", "TutorialMode")
{
    d.Implements<Marrowtide::IAttackListener>();
    // Enter looks up the HUD, director, hints and music but not the camera rig, which is therefore
    // tested before each use.
    d.Field("cameraRig", &TutorialMode::cameraRig, brenic::kFieldPublic)
        .Field("step", &TutorialMode::step)
        .Field("character", &TutorialMode::character)
        .Field("hud", &TutorialMode::hud)
        .Field("pathService", &TutorialMode::pathService)
        .Field("director", &TutorialMode::director)
        .Field("hints", &TutorialMode::hints)
        .Field("meetingPoint", &TutorialMode::meetingPoint)
        .Field("waitTime", &TutorialMode::waitTime)
        .Field("dialogueAsset", &TutorialMode::dialogueAsset)
        .Field("dialogue", &TutorialMode::dialogue)
        .Field("guide", &TutorialMode::guide)
        .Field("actionPoints", &TutorialMode::actionPoints)
        .Field("goal", &TutorialMode::goal)
        .Field("lessonPath", &TutorialMode::lessonPath)
        .Field("fightChosen", &TutorialMode::fightChosen)
        .Field("music", &TutorialMode::music);
    d.Method("Update", &TutorialMode::Update);
    d.Method("OnDestroy", &TutorialMode::OnDestroy);
    // This and the next three are the methods Later starts by name; the other Begin methods are
    // called directly.
    d.Method("BeginIntro", &TutorialMode::BeginIntro);
    d.Method("BeginWalkLesson", &TutorialMode::BeginWalkLesson);
    d.Method("BeginAttackLesson", &TutorialMode::BeginAttackLesson);
    d.Method("BeginSecondTalk", &TutorialMode::BeginSecondTalk);
    d.Method("OnDialogueOption", &TutorialMode::OnDialogueOption);
    d.Method("OnDialogueClosed", &TutorialMode::OnDialogueClosed);
    d.Method("OnLessonPanelClosed", &TutorialMode::OnLessonPanelClosed);
    d.Method("OnActionChosen", &TutorialMode::OnActionChosen);
    d.Method("OnCharacterStep", &TutorialMode::OnCharacterStep);
    d.Method("OnCharacterArrived", &TutorialMode::OnCharacterArrived);
}
