#include "Game/AI/ActivityZone.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/PathPlanner.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HintPanel.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/LessonPanel.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiStateIcon.h"
#include "Game/Interface/UnitActionPanel.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/Tests/Unit/TutorialFixture.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/Tutorial/TutorialMode.h"
#include "Game/Tutorial/TutorialSetup.h"
#include "Game/World/CameraRig.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>

// The tutorial's mode through its script: the wait and the walk to the meeting point, the talks and their
// option kinds, the walk lesson's taps, marks and points, the lesson attack, the end-turn button, and the
// second visit's goal talk with its two endings; and the game flow's tutorial steps.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameTutorialModeTests
{
using GameOrderFeedbackFixture::Text;
using GameOrderFeedbackFixture::Utf8;

// A person's talk, set by each case.
class TalkBehaviour : public M::NpcBehaviour
{
    PLIMO_CLASS(TalkBehaviour, M::NpcBehaviour)
public:
    Ref<PE::Object> GetDialogue(Ref<M::SaveData>) override { return Ref<PE::Object>(dialogue); }

    Ref<M::DialogueAsset> dialogue;
};

// The tutorial's scene on walkable ground: the player's unit with its character at the ground's origin,
// a melee weapon of range 1.5 and cost 3 in hand and 10 action points; the guide at (4.4, 0), so that
// the walk lesson from the meeting point plans 4 points; the goal at (6, 3) in its zone; the flow with the tutorial's set-up
// (meeting point (1, 0), start mark at the origin, exit (-4, 0), a gate); and the HUD's panels. The mode
// is entered by Begin.
struct Tutorial : GameTutorialFixture::TutorialHud
{
    WalkableGround ground{{{0, 0, 20}}};
    Ref<M::EncounterManager> manager;
    Ref<M::SaveData> record;
    Ref<M::GameFlow> flow;
    Ref<M::TutorialSetup> setup;
    Ref<M::HubScreen> hud;
    Ref<M::ChoiceScreen> choice;
    Ref<M::LessonPanel> lesson;
    Ref<M::HintPanel> hint;
    Ref<M::CameraRig> rig;
    Ref<M::PlayerUnit> unit;
    Ref<M::TutorialMode> mode;
    Ref<M::PlayerCharacter> player;
    Ref<M::Weapon> weapon;
    Ref<M::NpcCharacter> guide;
    Ref<M::NpcUnit> guideUnit;
    Ref<M::NpcCharacter> goal;
    std::vector<Ref<M::UiStateIcon>> icons;

    Tutorial()
    {
        PE::PlayerPrefs::DeleteAll();
        M::SaveData::set_SaveIndex(1);
        Object("Planner")->AddComponent<M::PathPlanner>();
        manager = Object("Manager")->AddComponent<M::EncounterManager>();
        record = Object("Record")->AddComponent<M::SaveData>();
        record->LevelThresholds->Add(100);
        record->BaseAgility = 7;
        record->set_Agility(3);
        record->set_Strength(2);
        rig = Object("Rig")->AddComponent<M::CameraRig>();
        rig->set_enabled(false);
        Hud();

        guide = Person("Guide", Ground(4.4f, 0), &guideUnit);
        guideUnit->set_IsDormant(true);
        Ref<M::NpcUnit> goalHolder;
        goal = Person("Goal", Ground(6, 3), &goalHolder);
        goal->reachRadius = 2.0f;

        Ref<PE::GameObject> directing = Object("Flow");
        directing->SetActive(false);
        flow = directing->AddComponent<M::GameFlow>();
        flow->saveData = record;
        flow->manager = manager;
        setup = directing->AddComponent<M::TutorialSetup>();
        setup->guideHolder = guideUnit;
        setup->meetingPoint = Place("Meeting point", Ground(1, 0));
        setup->startMark = Place("Start mark", Ground(0, 0));
        setup->exitPoint = Place("Exit", Ground(-4, 0));
        Ref<PE::GameObject> zone = Object("Goal zone");
        zone->SetActive(false);
        setup->goalZone = zone->AddComponent<M::ActivityZone>();
        setup->goalUnit = goalHolder;
        setup->units = brenic::New<M::TutorialSetup::UnitList>();
        setup->units->Add(Ref<M::Unit>(guideUnit));
        setup->units->Add(Ref<M::Unit>(goalHolder));
        Ref<PE::GameObject> gate = Object("Gate");
        gate->SetActive(false);
        setup->gate = gate->AddComponent<M::FlagHolder>();
        setup->gate->id = Text("Gate");
        flow->tutorial = setup;
        directing->SetActive(true);

        player = AddWalkingHero(Object("Hero"), Ground(0, 0), true);
        weapon = Object("Club")->AddComponent<M::Weapon>();
        weapon->maxCount = 1;
        weapon->count = 1;
        weapon->melee = true;
        weapon->range = 1.5f;
        weapon->actionCost = 3;
        weapon->minDamage = 5;
        weapon->maxDamage = 5;
        player->AddItem(weapon);
        player->Equip(weapon);

        Ref<PE::GameObject> own = Object("Player");
        unit = own->AddComponent<M::PlayerUnit>();
        unit->saveData = record;
        unit->character = player;
        unit->markers = pool;
        mode = own->AddComponent<M::TutorialMode>();
        mode->cameraRig = rig;
        mode->set_enabled(false);
        unit->modes = brenic::NewArrayOf<Ref<M::GameMode>>(3);
        (*unit->modes)[0] = mode;
        record->SetCharacter(player);
        RunFrames(1);
    }
    ~Tutorial()
    {
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        PE::PlayerPrefs::DeleteAll();
        M::EncounterManager::get_Instance();
        M::HubScreen::get_Instance();
        M::SaveData::get_Instance();
        M::GameFlow::get_Instance();
        M::CameraRig::get_Instance();
        M::PathPlanner::get_Instance();
    }
    // The unit leads the encounter in the mode that the tutorial takes (none).
    void Begin(int32_t tutorialValue)
    {
        M::SaveData::set_TutorialValue(tutorialValue);
        manager->SetMode(0);
        manager->SetLeader(unit);
        ASSERT_EQ(unit->get_CurrentMode(), Ref<M::GameMode>(mode));
    }
    void Hud()
    {
        Ref<PE::GameObject> hub = Object("Hub");
        hub->SetActive(false);
        hud = hub->AddComponent<M::HubScreen>();
        hud->buttons = brenic::NewArrayOf<Ref<M::UiButton>>(4);
        for (int32_t i = 0; i < 4; ++i)
            (*hud->buttons)[i] = Button(("Hud" + std::to_string(i)).c_str());
        hud->actionPoints = Object("Points")->AddComponent<M::UiIconRow>();
        hud->actionPoints->items = brenic::New<M::UiIconRow::IconList>();
        for (int i = 0; i < 12; ++i)
        {
            Ref<M::UiStateIcon> icon = Object("Point")->AddComponent<M::UiStateIcon>();
            icon->normalVisual = Object("Normal")->AddComponent<M::UiElement>();
            icon->markAVisual = Object("A")->AddComponent<M::UiElement>();
            icon->markBVisual = Object("B")->AddComponent<M::UiElement>();
            icons.push_back(icon);
            hud->actionPoints->items->Add(icon);
        }
        hud->modeSwitch = Object("Mode switch")->AddComponent<M::UiFrameSet>();
        hud->modeSwitch->frames = brenic::NewArrayOf<Ref<M::UiElement>>(3);
        for (int32_t i = 0; i < 3; ++i)
            (*hud->modeSwitch->frames)[i] = Object("Frame")->AddComponent<M::UiElement>();
        hud->actionPanel = Object("Action panel")->AddComponent<M::UnitActionPanel>();
        hud->actionPanel->linkedElement = Object("Linked")->AddComponent<M::UiElement>();
        hint = Object("Hint")->AddComponent<M::HintPanel>();
        hint->pointer = Object("Pointer")->AddComponent<M::UiElement>();
        hud->hintPanel = hint;
        Ref<PE::GameObject> panel = Object("Lesson");
        lesson = panel->AddComponent<M::LessonPanel>();
        lesson->root = panel->AddComponent<M::UiElement>();
        lesson->titleLabel = Label("Lesson title");
        lesson->textLabel = Label("Lesson text");
        hud->lessonPanel = lesson;
        choice = Choice(4);
        hud->subScreens = brenic::NewArrayOf<Ref<M::UiScreen>>(1);
        (*hud->subScreens)[0] = choice;
        hub->SetActive(true);
    }
    Ref<PE::Transform> Place(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> place = Object(name);
        place->get_transform()->set_position(at);
        return place->get_transform();
    }
    // A person with its unit and a talk: node 0 offers options of the kinds 0 (on to node 1), 3, 1 and 4;
    // node 1 only a farewell.
    Ref<M::NpcCharacter> Person(const char* name, Vector3 at, Ref<M::NpcUnit>* holder)
    {
        Ref<PE::GameObject> body = Object(name);
        body->get_transform()->set_position(at);
        body->AddComponent<M::Inventory>();
        body->AddComponent<M::ItemStore>();
        Ref<M::NpcCharacter> person = body->AddComponent<M::NpcCharacter>();
        person->maxHealth = 100;
        Ref<M::NpcUnit> personUnit = Object((std::string(name) + " unit").c_str())->AddComponent<M::NpcUnit>();
        personUnit->character = person;
        personUnit->eye = personUnit->get_transform();
        Ref<TalkBehaviour> talk = Object("Talk")->AddComponent<TalkBehaviour>();
        personUnit->defaultBehaviour = talk;
        talk->dialogue = Object("Dialogue")->AddComponent<M::DialogueAsset>();
        talk->dialogue->nodes = brenic::New<M::DialogueAsset::NodeList>();
        for (const char* text : {"Hello", "Later"})
        {
            Ref<M::DialogueNode> node = brenic::New<M::DialogueNode>();
            node->text = Text(text);
            node->options = brenic::New<M::DialogueNode::OptionList>();
            talk->dialogue->nodes->Add(node);
        }
        for (int32_t kind : {0, 3, 1, 4})
            talk->dialogue->nodes->get_Item(0)->options->Add(Option(kind));
        talk->dialogue->nodes->get_Item(1)->options->Add(Option(1));
        RunFrames(1);
        person->SetController(personUnit);
        personUnit->SwitchBehaviour(0);
        *holder = personUnit;
        return person;
    }
    static Ref<M::DialogueOption> Option(int32_t kind)
    {
        Ref<M::DialogueOption> option = brenic::New<M::DialogueOption>();
        option->text = Text(" ");
        option->kind = kind;
        option->next = 1;
        return option;
    }
    // Frames until the step is reached, at most the given count; false when it was not.
    bool RunUntil(int32_t step, int frames)
    {
        for (int i = 0; i < frames && mode->step != step; ++i)
            RunFrames(1);
        return mode->step == step;
    }
    // Choosing the option at that index of the panel.
    void Choose(int32_t index) { choice->OptionChosen->Invoke(choice, index); }
    // Per icon: N normal, A highlighted, B spent, - hidden.
    std::string Bar()
    {
        std::string marks;
        for (Ref<M::UiStateIcon> icon : icons)
            marks += icon->hidden ? '-' : icon->markB ? 'B' : icon->markA ? 'A' : 'N';
        return marks;
    }
    // From a first Enter to the walk lesson's first panel.
    void ToWalkLesson()
    {
        Begin(0);
        ASSERT_TRUE(RunUntil(3, 600));
        Choose(2);
        ASSERT_TRUE(RunUntil(4, 60));
    }
};

// Nothing shows for half a second; then the guide wakes and turns hostile and the character walks to the
// meeting point; arrival within 0.1 says the line and starts a 3 s wait, after which the guide is talked
// to.
TEST(TutorialMode, AFirstVisitWaitsThenWalksToTheMeetingPointAndTalks)
{
    Tutorial t;
    t.Begin(0);
    EXPECT_TRUE(t.mode->get_enabled());
    EXPECT_TRUE(t.rig->inputBlocked);
    for (int32_t button : {0, 1, 2})
        EXPECT_TRUE(t.hud->GetButton(button)->get_Selected()) << button;
    EXPECT_TRUE(t.hud->actionPoints->collapsed);
    RunFrames(24);
    EXPECT_EQ(t.mode->step, 0) << "0.48 s";
    EXPECT_FALSE(t.player->mover->IsMoving());
    RunFrames(2);
    EXPECT_EQ(t.mode->step, 1) << "0.52 s";
    EXPECT_EQ(t.mode->guide, t.guide);
    EXPECT_EQ(t.guide->attitude, -1);
    EXPECT_NEAR(t.player->mover->get_Destination().x, Ground(1, 0).x, 1e-3f);

    ASSERT_TRUE(t.RunUntil(2, 200));
    EXPECT_LT(PE::Vector3::Distance(t.player->get_Position(), Ground(1, t.player->get_Position().z)), 0.1f);
    RunFrames(145);
    EXPECT_EQ(t.mode->step, 2) << "2.9 s of the wait";
    RunFrames(10);
    EXPECT_EQ(t.mode->step, 3);
    EXPECT_EQ(Utf8(t.choice->messageLabel->get_Text()), "Hello");
}

// Kind 0 goes on to the option's node, a kind the tutorial does not know changes nothing, kinds 1 and 4
// close the talk, 4 marking the fight.
TEST(TutorialMode, DialogueOptionsByKind)
{
    struct Case
    {
        int32_t index;
        const char* shown;
        bool open;
        bool fight;
    } cases[] = {
        {0, "Later", true, false},
        {1, "Hello", true, false},
        {2, "Hello", false, false},
        {3, "Hello", false, true},
    };
    for (const Case& c : cases)
    {
        Tutorial t;
        t.Begin(0);
        ASSERT_TRUE(t.RunUntil(3, 600));
        t.Choose(c.index);
        EXPECT_EQ(Utf8(t.choice->messageLabel->get_Text()), c.shown) << "option " << c.index;
        EXPECT_EQ(t.choice->OptionChosen != nullptr, c.open) << "option " << c.index;
        EXPECT_EQ(t.mode->fightChosen, c.fight) << "option " << c.index;
        EXPECT_EQ(t.hint->get_IsShown(), !c.open) << "the first lesson line follows the close";
    }
}

// The walk lesson: only the guide answers a tap, once in step 4 and once in step 5. With 10 points, a plan
// of 4 and a cost of 3 the row lights icons 3 to 10 (10 is past the row's shown count); each point walked
// is spent, 6 remain, and the attack lesson follows. Taps on the guide in other steps do nothing.
TEST(TutorialMode, TheWalkLessonPlansOnTheGuideAndSpendsAPointPerStep)
{
    Tutorial t;
    t.ToWalkLesson();
    EXPECT_TRUE(t.lesson->IsOpen());
    Ref<M::Interactable> guide(t.guide);
    Ref<M::Interactable> other(t.goal);
    t.lesson->Close();
    EXPECT_EQ(t.mode->actionPoints, 10);
    EXPECT_EQ(t.Bar(), "NNNNNNNNNN--");
    EXPECT_FALSE(t.player->mover->useAgent);

    t.unit->OnObjectTapped(other);
    EXPECT_EQ(t.mode->step, 4) << "anything but the guide";
    t.unit->OnObjectTapped(guide);
    EXPECT_EQ(t.mode->step, 5);
    ASSERT_EQ(t.mode->lessonPath->get_Count(), 4);
    EXPECT_EQ(t.Bar(), "NNNAAAAAAA--");
    EXPECT_EQ(t.Shown().size(), 4u) << "the path's marks";
    t.unit->OnObjectTapped(other);
    EXPECT_EQ(t.mode->step, 5);
    t.unit->OnObjectTapped(guide);
    EXPECT_EQ(t.mode->step, 6);
    EXPECT_FALSE(t.hint->get_IsShown());

    ASSERT_TRUE(t.RunUntil(7, 300));
    EXPECT_EQ(t.mode->actionPoints, 6);
    EXPECT_EQ(t.Bar(), "NNNAAABBBB--");
    EXPECT_TRUE(t.Shown().empty()) << "the marks went with the arrival";
    EXPECT_TRUE(t.lesson->IsOpen());
    t.unit->OnObjectTapped(guide);
    EXPECT_EQ(t.mode->step, 7) << "the guide in another step";
}

// The lesson attack always hits the guide, who stops being hostile; its end leads to step 8, where alone
// the end-turn button counts, and 2 s later the second talk, whose close stores the first part.
TEST(TutorialMode, TheLessonAttackHitsAndTheEndTurnButtonLeadsToTheSecondTalk)
{
    Tutorial t;
    t.ToWalkLesson();
    t.lesson->Close();
    t.unit->OnObjectTapped(Ref<M::Interactable>(t.guide));
    t.unit->OnObjectTapped(Ref<M::Interactable>(t.guide));
    ASSERT_TRUE(t.RunUntil(7, 300));
    t.lesson->Close();
    EXPECT_EQ(t.hud->actionPanel->get_Target(), Ref<M::Combatant>(t.guide));

    t.unit->OnEndTurn(nullptr);
    RunFrames(110);
    EXPECT_EQ(t.mode->step, 7) << "the end-turn button before the attack";
    for (int i = 0; i < 20; ++i)
    {
        // Whatever the chance, the lesson's attack lands.
        t.guide->Heal(100.0f);
        t.mode->OnActionChosen(t.hud->actionPanel, 0);
        EXPECT_LT(t.guide->GetHealthPoints(), 100) << "attempt " << i;
        t.mode->actionPoints = 6;
    }
    EXPECT_EQ(t.guide->attitude, 0);
    EXPECT_EQ(t.mode->step, 7);
    t.weapon->OnFireEnd(nullptr);
    EXPECT_EQ(t.mode->step, 8);
    EXPECT_EQ(t.hud->modeSwitch->currentFrame, 2);
    EXPECT_FALSE(t.hud->GetButton(2)->get_Selected());

    t.unit->OnEndTurn(nullptr);
    EXPECT_TRUE(t.hud->GetButton(2)->get_Selected());
    RunFrames(95);
    EXPECT_EQ(t.mode->step, 8) << "1.9 s";
    RunFrames(10);
    EXPECT_EQ(t.mode->step, 9);
    EXPECT_EQ(Utf8(t.choice->messageLabel->get_Text()), "Hello");
    t.Choose(2);
    EXPECT_EQ(M::SaveData::get_TutorialValue(), 1);
    EXPECT_EQ(t.guide->attitude, -1);
    EXPECT_TRUE(t.setup->gate->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(t.setup->gate->FirstFlag());
    EXPECT_EQ(t.manager->get_Mode(), 1) << "free exploration";
    // Already exploring, the mode is not entered again: it sets off for the goal itself, once.
    EXPECT_EQ(t.mode->step, 10);
    EXPECT_EQ(t.mode->goal, t.goal);
    EXPECT_TRUE(t.setup->goalZone->get_gameObject()->get_activeSelf());
}

// A later visit walks to the goal, which opens its zone; the goal's talk ends in a fight for an option of
// kind 4 (every person of the scene turns hostile) and otherwise in the walk out at 2.4, with the tutorial
// stored as finished and nothing saved any more.
TEST(TutorialMode, TheSecondVisitEndsInAFightOrTheWalkOut)
{
    for (const bool fight : {true, false})
    {
        Tutorial t;
        t.Begin(1);
        EXPECT_EQ(t.mode->step, 10);
        EXPECT_EQ(t.mode->goal, t.goal);
        EXPECT_TRUE(t.setup->goalZone->get_gameObject()->get_activeSelf());
        t.player->mover->MoveTo(Ground(5, 2));
        ASSERT_TRUE(t.RunUntil(11, 300));
        EXPECT_EQ(Utf8(t.choice->messageLabel->get_Text()), "Hello");
        t.Choose(fight ? 3 : 2);
        if (fight)
        {
            EXPECT_EQ(t.manager->get_Mode(), 2);
            EXPECT_EQ(t.goal->attitude, -1);
            EXPECT_EQ(t.guide->attitude, -1);
            EXPECT_EQ(M::SaveData::get_TutorialValue(), 1);
            EXPECT_FALSE(t.flow->ended);
            continue;
        }
        EXPECT_FLOAT_EQ(t.player->mover->speed, 2.4f);
        EXPECT_NEAR(t.player->mover->get_Destination().x, Ground(-4, 0).x, 1e-3f);
        EXPECT_EQ(M::SaveData::get_TutorialValue(), 4);
        EXPECT_TRUE(t.flow->ended);
        EXPECT_TRUE(t.manager->get_Paused());
        EXPECT_NE(t.manager->get_Mode(), 2);
    }
}

// The first part's end stores 1 and returns the encounter to exploration, from whatever mode it was in.
TEST(GameFlow, FinishingTheTutorialsFirstPartStoresItAndExplores)
{
    Tutorial t;
    t.manager->SetMode(0);
    t.flow->FinishFirstPart();
    EXPECT_EQ(M::SaveData::get_TutorialValue(), 1);
    EXPECT_EQ(t.manager->get_Mode(), 1);
}
} // namespace GameTutorialModeTests

using GameTutorialModeTests::TalkBehaviour;
PLIMO_DESCRIBE(TalkBehaviour, kGameUnitTestImage, "GameTutorialModeTests", "TalkBehaviour")
{
    d.Field("dialogue", &TalkBehaviour::dialogue);
}
