#pragma once

#include "Game/AI/PathPlanner.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Player/GameMode.h"

#include <cstdint>

// The tutorial's input mode: it takes the input away and walks a new player through a fixed script — the
// walk to the meeting point, a line, a talk with the guide, a walk lesson and an aimed attack on the guide
// paid in action points, a second talk — and on the later visit the walk to the goal, whose dialogue ends
// in a fight or in the walk out. Steps only go forward:
//  1 walking to the meeting point    2 a line, then a wait         3 first talk with the guide
//  4 walk lesson: tap the guide      5 path shown: tap again        6 walking the path
//  7 attack lesson                   8 after the attack: end turn   9 second talk with the guide
// 10 second visit: walking to the goal                            11 talk with the goal

namespace Marrowtide
{
class CameraRig;
class ChoiceScreen;
class DialogueAsset;
class DialogueNode;
class GameBehaviour;
class GameFlow;
class HubScreen;
class LocalizedTable;
class MusicPlayer;
class NpcCharacter;
class PlayerCharacter;
class TutorialSetup;
class UiIconRow;
class UiScreen;
class UnitActionPanel;

class TutorialMode : public GameMode, public IAttackListener
{
    PLIMO_CLASS(TutorialMode, GameMode)
public:
    using PointList = PathPlanner::PointList;

    static constexpr float kIntroDelay = 0.5f;
    static constexpr float kArrivalReach = 0.1f;
    static constexpr float kWaitTime = 3.0f;
    static constexpr float kStartMarkReach = 0.5f;
    static constexpr float kExitSpeed = 2.4f;
    // The tutorial's own texts, in this section of the scene's text table; the lessons are its pairs 0
    // and 1.
    static constexpr const char* kTextSection = "Tutorial";

    void Enter(brenic::Ref<PlayerUnit> unit) override;
    void Exit(brenic::Ref<PlayerUnit> unit) override;
    void OnObjectTapped(brenic::Ref<Interactable> tapped) override;
    void OnEndTurn() override;
    void OnAttackResolved(int32_t outcome, brenic::Ref<Combatant> target, const DamageRecord& record) override;
    void OnAttackFinished(brenic::Ref<Combatant> target) override;
    // Handlers of the panels and of the character's walk.
    void OnDialogueOption(brenic::Ref<ChoiceScreen> panel, int32_t index);
    void OnDialogueClosed(brenic::Ref<UiScreen> panel);
    void OnLessonPanelClosed(brenic::Ref<UiScreen> panel);
    void OnActionChosen(brenic::Ref<UnitActionPanel> panel, int32_t zone);
    void OnCharacterStep(brenic::Ref<PlayerCharacter> sender);
    void OnCharacterArrived(brenic::Ref<PlayerCharacter> sender);

    brenic::Ref<CameraRig> cameraRig;
    int32_t step;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<HubScreen> hud;
    brenic::Ref<PathPlanner> pathService;
    brenic::Ref<GameFlow> director;
    brenic::Ref<LocalizedTable> hints;
    PlimoEngine::Vector3 meetingPoint;
    float waitTime;
    brenic::Ref<DialogueAsset> dialogueAsset;
    brenic::Ref<DialogueNode> dialogue;
    brenic::Ref<NpcCharacter> guide;
    int32_t actionPoints;
    brenic::Ref<NpcCharacter> goal;
    brenic::Ref<PointList> lessonPath;
    bool fightChosen;
    brenic::Ref<MusicPlayer> music;

private:
    void Update();
    // The music player outlives the scene: the mode lets go of it, since the panels' handlers that point
    // back at the mode can keep the mode itself past its object.
    void OnDestroy();
    // The script's steps, some reached by name after a delay.
    void BeginIntro();
    void ArriveAtMeetingPoint();
    void BeginFirstTalk();
    void BeginWalkLesson();
    void BeginBattleLesson();
    void BeginAttackLesson();
    void BeginSecondTalk();
    void BeginGoalTalk();
    // The walk to the goal: on an Enter after the first part, and straight after the first part's end.
    void BeginSecondVisit();


    void BindMovement(bool add);
    void Talk(brenic::Ref<NpcCharacter> partner);
    void ShowLesson(int32_t entry);
    void ShowHint(const char* key, bool withPointer);
    void HideHint();
    void Focus(brenic::Ref<GameBehaviour> first, brenic::Ref<GameBehaviour> second);
    void SetButtonSelected(int32_t index, bool selected);
    brenic::Ref<TutorialSetup> Setup();
    int32_t PointTotal();
    brenic::Ref<UiIconRow> get_Bar();
    brenic::Ref<System::String> Line(const char* key);
    // Walks the warden there, the move mark landing where the walk ends, as in the run.
    void WalkTo(PlimoEngine::Vector3 point);
    void Later(const char* method, float delay);

    friend struct brenic::Describe<TutorialMode>;
};
} // namespace Marrowtide
