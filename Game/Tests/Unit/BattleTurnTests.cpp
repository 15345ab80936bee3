/*
 * Drives the battle mode through whole turns by calling its handlers directly and reading back its
 * state, its points and the icon row. Battle builds the player, the screen and the turn token, and
 * Duel adds a weapon and an enemy and already takes the turn. Most checks compare the number of
 * points with the row's marks, since spending and planning must change both together. Scene
 * helpers such as the ground and the markers are declared before the battle that uses them, so
 * they also outlive it.
 */
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/AreaDamage.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/FloatRange.h"
#include "Game/Effects/ArcProjectile.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/Effects/RisingText.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiStateIcon.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Items/Item.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/OrderFeedbackFixture.h"
#include "Game/Tests/Unit/SceneLines.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/FogOfWar.h"
#include "Game/World/FogRevealer.h"
#include "Game/World/NavMover.h"
#include "Game/World/ObjectPool.h"
#include "Game/World/TargetRegistry.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The player's battle turn: points refilled on the icon row, paid per path point, and the turn handed
// back through the token.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameBattleTurnTests
{
// One counter for the whole program, because the static handler that raises it has no instance to
// count in. Battle's constructor sets it to 0, so two battles alive at once would share it.
int& TurnsEnded()
{
    static int ended;
    return ended;
}

// A weapon that reports itself empty whatever its settings are, which gives the out-of-ammunition
// cases without any magazine to set up.
class DryWeapon : public M::Weapon
{
    PLIMO_CLASS(DryWeapon, M::Weapon)
public:
    bool HasAmmo() override { return false; }
};

// A popup prefab that keeps the last popup spawned from it.
class KeptPopup : public M::RisingText
{
    PLIMO_CLASS(KeptPopup, M::RisingText)
public:
    // Spawns through the base class with this object as the prefab, then notes the result. A later
    // spawn overwrites the note, so a case must read it before causing the next one.
    Ref<M::RisingText> Spawn(PE::Vector3 position) override
    {
        lastSpawned = M::RisingText::Spawn(Ref<M::RisingText>(this), position);
        return lastSpawned;
    }
    Ref<M::RisingText> lastSpawned;
};

// Receives the token's event. The method is looked up by its name and its one parameter, so a
// rename here has to be repeated in the lookup and in the description at the end.
class TokenLog : public System::Object
{
    PLIMO_CLASS(TokenLog, System::Object)
public:
    static void OnEnded(Ref<M::TurnToken>) { ++TurnsEnded(); }
};

// The scene shared by the battle cases. Construction leaves the mode wired but not entered: a case
// first calls OnModeChanged(2) and then TakeTurn with the token, and only then are there points to
// spend.
struct Battle
{
    CharacterBody<M::PlayerCharacter> body{"Player"};
    Ref<M::PlayerUnit> unit;
    Ref<M::BattleMode> mode;
    Ref<M::HubScreen> hud;
    std::vector<Ref<M::UiStateIcon>> icons;
    Ref<M::TurnToken> token;

    // Objects made here are handed to the body as well as returned, so objects that the game code
    // spawns by itself need their own clean-up.
    Ref<PE::GameObject> Object(const char* name) { return body.Made(NewObject(name)); }
    Ref<M::UiElement> Element(const char* name) { return Object(name)->AddComponent<M::UiElement>(); }

    Battle()
    {
        TurnsEnded() = 0;
        unit = body.owner->AddComponent<M::PlayerUnit>();
        unit->character = body.character;
        unit->saveData = Object("Save")->AddComponent<M::SaveData>();
        // Base 4 plus the statistic of 2 gives the 6 points per turn that the bars below count on.
        unit->saveData->BaseAgility = 4;
        unit->saveData->set_Agility(2);

        hud = Object("Hud")->AddComponent<M::HubScreen>();
        hud->actionPoints = Object("Points")->AddComponent<M::UiIconRow>();
        hud->actionPoints->items = brenic::New<M::UiIconRow::IconList>();
        // Eight icons for six points: the last two stay hidden, which shows that the row follows
        // the points and not its own length.
        for (int i = 0; i < 8; ++i)
        {
            Ref<M::UiStateIcon> icon = Object("Point")->AddComponent<M::UiStateIcon>();
            icon->normalVisual = Element("Normal");
            icon->markAVisual = Element("A");
            icon->markBVisual = Element("B");
            icons.push_back(icon);
            hud->actionPoints->items->Add(icon);
        }
        // Three buttons, of which the cases read all: 0 and 2 are selected while the turn is over
        // and released when it begins.
        hud->buttons = brenic::NewArrayOf<Ref<M::UiButton>>(3);
        for (int32_t i = 0; i < 3; ++i)
            (*hud->buttons)[i] = Object("Button")->AddComponent<M::UiButton>();
        hud->modeSwitch = Object("ModeSwitch")->AddComponent<M::UiFrameSet>();
        hud->modeSwitch->frames = brenic::NewArrayOf<Ref<M::UiElement>>(2);
        for (int32_t i = 0; i < 2; ++i)
            (*hud->modeSwitch->frames)[i] = Element("Frame");
        hud->actionPanel = Object("ActionPanel")->AddComponent<M::UnitActionPanel>();
        hud->actionPanel->linkedElement = Element("Linked");

        mode = body.owner->AddComponent<M::BattleMode>();
        mode->hud = hud;
        // The preview object serves as a prefab. The mode spawns its own copy from it, and the
        // cases tap and read that copy.
        Ref<PE::GameObject> preview = Object("Move preview");
        mode->pathPreviewPrefab = preview->AddComponent<M::PathPreview>();
        unit->modes = brenic::NewArrayOf<Ref<M::GameMode>>(3);
        (*unit->modes)[2] = mode;
        // The handler is bound with no target object because it is static; ending the turn through
        // the token raises TurnsEnded by one.
        token = brenic::New<M::TurnToken>();
        token->add_TurnEnded(brenic::NewDelegate<M::TurnToken::TokenHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<TokenLog>(), "OnEnded", 1)));
    }
    // The preview that the mode spawned did not come through Object, so it is destroyed here,
    // after a check that it still exists; a case that never enters the mode has none.
    ~Battle()
    {
        // Scene services cached in statics may still reach the mode and the character after the case;
        // what holds curves is let go so that it is collected.
        mode->markers = nullptr;
        body.character->speechLine = nullptr;
        if (Ref<M::PathPreview> spawned = mode->pathPreview; PE::Object::op_Implicit(spawned))
            PE::Object::DestroyImmediate(spawned->get_gameObject());
    }

    // The character's speech line, whose text tells the refusals.
    void GiveSpeechLine()
    {
        // A floating text with all it needs to show a line: mesh, font, label, background, curve
        // and palette. It must be in place before Said is called or the label is written.
        Ref<M::FloatingText> line = Object("Speech")->AddComponent<M::FloatingText>();
        Ref<PE::GameObject> text = Object("Speech text");
        text->AddComponent<PE::MeshFilter>();
        text->AddComponent<M::BitmapText>()->font = Object("Font")->AddComponent<M::BitmapFont>();
        line->label = text->AddComponent<M::TextLabel>();
        line->background = Object("Speech background")->AddComponent<M::NineSliceMesh>();
        // Both keys hold the value 1 with flat tangents, so the curve stays at 1 from time 0 to
        // time 1.
        Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
        (*keys)[0].Ctor(0, 1, 0, 0);
        (*keys)[1].Ctor(1, 1, 0, 0);
        line->fadeCurve = PE::AnimationCurve::New(keys);
        line->palette = brenic::NewArrayOf<PE::Color>(1);
        (*line->palette)[0] = PE::Color::get_white();
        body.character->speechLine = line;
    }
    // Needs GiveSpeechLine first, since the line is followed without a check. A null text counts
    // as empty, so "" means that nothing was said. The converted text is copied before its
    // temporary goes away.
    std::string Said()
    {
        Ref<System::String> text = body.character->speechLine->label->get_Text();
        return text ? brenic::Strings::ToUtf8(text).c_str() : "";
    }

    // Per icon: N normal, A highlighted, B spent, - nothing.
    std::string Bar()
    {
        // The first mark that fits wins: hidden, then spent, then highlighted. An icon that is
        // both highlighted and spent therefore reads B. The order is that of the row, so spent
        // points gather at the right: 4 of 6 left reads NNNNBB--.
        std::string marks;
        for (Ref<M::UiStateIcon> icon : icons)
            marks += icon->hidden ? '-' : icon->markB ? 'B' : icon->markA ? 'A' : 'N';
        return marks;
    }
};

// Follows the points through a refill, a partial walk and a second refill. Entering the mode does
// not start the turn: the mode waits, with its preview spawned and cleared, until it is given a
// token.
TEST(BattleMode, ATurnRefillsThePointsAndEachPathPointPaysOne)
{
    Battle b;
    EXPECT_EQ(RaisedName([&] { b.unit->OnModeChanged(2); }), "");
    EXPECT_EQ(b.mode->state, M::BattleMode::kWaiting);
    EXPECT_TRUE((*b.hud->buttons)[2]->get_Selected()) << "not the player's turn yet";
    EXPECT_FALSE((*b.hud->buttons)[1]->get_Selected());
    ASSERT_TRUE(PE::Object::op_Implicit(b.mode->pathPreview));
    EXPECT_TRUE(b.mode->pathPreview->cleared);

    b.unit->TakeTurn(b.token);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);
    EXPECT_EQ(b.mode->actionPoints, 6) << "base plus the second statistic";
    EXPECT_EQ(b.Bar(), "NNNNNN--");
    EXPECT_FALSE((*b.hud->buttons)[2]->get_Selected());
    EXPECT_FALSE((*b.hud->buttons)[0]->get_Selected());

    // Walking four points of a planned five: each reached point marks one more icon spent.
    b.mode->state = M::BattleMode::kWalking;
    const char* bars[] = {"NNNNNB--", "NNNNBB--", "NNNBBB--", "NNBBBB--"};
    for (const char* bar : bars)
    {
        // Called by hand in place of a mover, so no ground or planner is needed. Each call takes
        // one point: four calls bring 6 down to 2.
        b.mode->OnPointReached(b.body.character);
        EXPECT_EQ(b.Bar(), bar);
    }
    EXPECT_EQ(b.mode->actionPoints, 2);
    // Arriving with points left returns to ready and does not end the turn.
    b.mode->OnArrived(b.body.character);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);

    // The turn is taken again without being ended, and the refill replaces the 2 left over: the
    // row shows 6, not 8.
    b.unit->TakeTurn(b.token);
    EXPECT_EQ(b.Bar(), "NNNNNN--") << "the next turn starts over";
}

// The preview has one point but there is nothing to pay with, so the tap is refused and the plan
// stays on show. Ending the turn then has to undo everything the turn opened.
TEST(BattleMode, ConfirmingAMoveWithoutPointsIsRefusedAndTheEndTurnButtonHandsTheTokenBack)
{
    Battle b;
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);
    Ref<M::BattleMode::PointList> path = brenic::New<M::BattleMode::PointList>();
    path->Add(PE::Vector3::New(0.5f, 0, 0));
    b.mode->pathPreview->Show(path, 1, PE::Vector3::New(0.5f, 0, 0));
    // Set directly and after TakeTurn, which would otherwise refill the points to 6.
    b.mode->actionPoints = 0;
    b.mode->OnObjectTapped(b.mode->pathPreview);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady) << "no walk without points";
    EXPECT_FALSE(b.mode->pathPreview->cleared);

    // The state and the panel are forced open here, so that ending the turn has something to
    // close. One press does both, unlike a press while aiming, which only cancels.
    b.mode->state = M::BattleMode::kTargetChosen;
    b.hud->actionPanel->linkedElement->SetShown(true);
    b.mode->OnEndTurn();
    EXPECT_FALSE(b.hud->actionPanel->linkedElement->IsShown()) << "the action panel closes first";
    EXPECT_EQ(TurnsEnded(), 1);
    EXPECT_EQ(b.mode->state, M::BattleMode::kWaiting);
    EXPECT_FALSE(b.mode->turn);
    EXPECT_TRUE(b.mode->pathPreview->cleared);
    EXPECT_TRUE(b.hud->actionPoints->collapsed);
    EXPECT_TRUE((*b.hud->buttons)[0]->get_Selected());
    EXPECT_TRUE((*b.hud->buttons)[2]->get_Selected());
    // The first press let go of the token, so a second press finds none and must not raise the
    // event again.
    b.mode->OnEndTurn();
    EXPECT_EQ(TurnsEnded(), 1) << "no token, nothing handed back";
}

// CanUseItem is more than a question: when it answers true, it has already taken the cost.
// DescribeItem only reports, which is why the points are still 6 when the item is first used.
TEST(BattleMode, ItemsCostPointsAndAreNeverDiscardedInBattle)
{
    Battle b;
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);
    Ref<M::Item> item = b.Object("Medkit")->AddComponent<M::Item>();
    item->actionCost = 4;
    Ref<M::InventoryPanel> panel = b.Object("Inventory")->AddComponent<M::InventoryPanel>();
    b.mode->DescribeItem(panel, item);
    EXPECT_TRUE(panel->itemUsable);
    EXPECT_EQ(panel->itemCost, 4);
    // Pays 4 of 6 points, which leaves 2. The same item then costs more than is left, so the
    // second call refuses and takes nothing.
    EXPECT_TRUE(b.mode->CanUseItem(item));
    EXPECT_EQ(b.mode->actionPoints, 2);
    EXPECT_EQ(b.Bar(), "NNBBBB--");
    b.mode->DescribeItem(panel, item);
    EXPECT_FALSE(panel->itemUsable);
    EXPECT_FALSE(b.mode->CanUseItem(item));
    EXPECT_EQ(b.mode->actionPoints, 2);
    EXPECT_FALSE(b.mode->CanDiscardItem(item));
}
// Aiming highlights the cost without taking it, so cancelling has nothing to pay back: the points
// are 6 before and after.
TEST(BattleMode, AnItemIsAimedOnlyWithItsPointsAndTheEndTurnButtonCancelsTheAim)
{
    Battle b;
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);
    Ref<M::ThrownExplosive> grenade = b.Object("Grenade")->AddComponent<M::ThrownExplosive>();
    // One more than the 6 points of the turn, so the refusal must leave the mode ready.
    grenade->actionCost = 7;
    EXPECT_FALSE(b.mode->BeginItemUse(grenade));
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);
    grenade->actionCost = 2;
    ASSERT_TRUE(b.mode->BeginItemUse(grenade));
    EXPECT_EQ(b.mode->state, M::BattleMode::kAiming);
    EXPECT_EQ(b.hud->modeSwitch->currentFrame, 1);
    EXPECT_EQ(b.Bar(), "NNNNAA--");
    b.mode->OnObjectTapped(b.mode->pathPreview);
    EXPECT_EQ(b.mode->state, M::BattleMode::kAiming) << "no walking while aiming";

    // While aiming, the button gives up the aim: the frame goes back to 0, the highlight goes away
    // and the token is kept.
    b.mode->OnEndTurn();
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);
    EXPECT_EQ(b.hud->modeSwitch->currentFrame, 0);
    EXPECT_EQ(b.Bar(), "NNNNNN--");
    EXPECT_EQ(TurnsEnded(), 0) << "cancelling is not ending the turn";
    EXPECT_EQ(b.mode->actionPoints, 6);
}

// Path points lie half a unit apart, so a tap at 5 plans ten points and is cut to the 6 that can
// be paid, while a tap at 1 plans two. A later tap replaces the earlier plan. The highlight covers
// the rightmost unspent icons, the same ones that the walk then spends.
TEST(BattleMode, AGroundTapPreviewsUpToThePointsLeftAndTheWalkPaysEachPoint)
{
    WalkableGround ground({{0, 0, 20}});
    Battle b;
    b.body.owner->get_transform()->set_position(Ground(0, 0));
    b.mode->pathService = b.Object("Planner")->AddComponent<M::PathPlanner>();
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);

    b.mode->OnGroundTapped(Ground(5, 0));
    EXPECT_EQ(b.mode->pathPreview->points->get_Count(), 6) << "ten path points, six points left";
    EXPECT_EQ(b.Bar(), "AAAAAA--");
    b.mode->OnGroundTapped(Ground(1, 0));
    EXPECT_EQ(b.mode->pathPreview->points->get_Count(), 2);
    EXPECT_EQ(b.Bar(), "NNNNAA--");
    EXPECT_NEAR(b.mode->pathPreview->get_Position().x, Ground(1, 0).x, 1e-3f) << "at the last path point";

    b.mode->OnObjectTapped(b.mode->pathPreview);
    EXPECT_EQ(b.mode->state, M::BattleMode::kWalking);
    // Two hundred frames is a bound, not an expected time: a walk that never arrives ends the loop
    // and fails the next check instead of hanging.
    for (int frame = 0; frame < 200 && b.mode->state == M::BattleMode::kWalking; ++frame)
        RunFrames(1);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady) << "arrived";
    EXPECT_EQ(b.mode->actionPoints, 4);
    EXPECT_EQ(b.Bar(), "NNNNBB--");
}

// A battle with an armed character and an enemy at the given x. The weapon reaches 2 and costs 3,
// and its least and greatest damage are equal, so the amount does not vary. The weapon is given
// before the mode is entered, and the turn is already running when construction ends, with 6
// points.
struct Duel : Battle
{
    Ref<M::Combatant> enemy;
    Duel(float enemyX, bool withAmmo)
    {
        Ref<PE::GameObject> held = Object("Club");
        Ref<M::Weapon> weapon = withAmmo ? held->AddComponent<M::Weapon>() : held->AddComponent<DryWeapon>();
        weapon->range = 2.0f;
        weapon->melee = true;
        weapon->actionCost = 3;
        weapon->minDamage = 1.0f;
        weapon->maxDamage = 1.0f;
        body.character->weapon = weapon;
        Ref<PE::GameObject> foe = Object("Enemy");
        foe->get_transform()->set_position(PE::Vector3::New(enemyX, 0, 0));
        enemy = foe->AddComponent<M::Combatant>();
        unit->OnModeChanged(2);
        unit->TakeTurn(token);
    }
};

// The enemy stands at 1, inside the reach of 2. The first tap marks the cost of 3 out of 6, the
// second hands the target from the mode to the panel, and only the chosen zone takes the points.
TEST(BattleMode, TheSameEnemyTwiceInRangeOpensTheZonesAndAChosenZoneAttacks)
{
    Duel d(1.0f, true);
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(d.mode->state, M::BattleMode::kReady) << "the first tap only chooses";
    EXPECT_EQ(d.Bar(), "NNNAAA--") << "the weapon's cost highlighted";
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(d.mode->state, M::BattleMode::kTargetChosen);
    EXPECT_EQ(d.hud->actionPanel->get_Target(), d.enemy);
    EXPECT_FALSE(d.mode->target);

    // Choosing a zone pays at once, before the attack has finished: 6 less 3 leaves 3. The panel
    // lets go of its target in the same step.
    d.mode->OnZoneChosen(d.hud->actionPanel, 0);
    EXPECT_EQ(d.mode->state, M::BattleMode::kActing);
    EXPECT_EQ(d.mode->actionPoints, 3);
    EXPECT_EQ(d.Bar(), "NNNBBB--");
    EXPECT_FALSE(d.hud->actionPanel->get_Target());
    // Stands in for the end of the attack; until it comes, the mode stays in its acting state.
    d.mode->OnAttackFinished(d.enemy);
    EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
}

// SelectTarget is called directly, so no first tap is needed. The last two rows mark the limit for
// a cost of 3: 2 points are refused and exactly 3 are enough. An empty weapon is refused even with
// all 6.
TEST(BattleMode, TooFewPointsIsReportedBeforeNoAmmunitionAndAGroundTapDropsTheChoice)
{
    struct Case
    {
        bool ammo;
        int32_t points;
        int32_t state;
    };
    for (const Case c : {Case{false, 2, M::BattleMode::kReady}, Case{false, 6, M::BattleMode::kReady},
                         Case{true, 2, M::BattleMode::kReady}, Case{true, 3, M::BattleMode::kTargetChosen}})
    {
        Duel d(1.0f, c.ammo);
        d.mode->actionPoints = c.points;
        d.mode->SelectTarget(d.enemy, d.body.character->GetCurrentWeapon());
        EXPECT_EQ(d.mode->state, c.state) << c.ammo << " " << c.points;
        // For the row that got as far as kTargetChosen this drops the choice; for the refused rows
        // it must leave the mode ready.
        d.mode->OnGroundTapped(PE::Vector3::New(3, 0, 3));
        EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
    }
}
// The second tap on the same thing decides what happens: on the character it undoes the choice, on
// an enemy out of reach it starts the walk that the first tap planned.
TEST(BattleMode, TheCharacterTwiceSelectsAndDeselectsAndAnEnemyOutOfRangeTwiceWalksTowardsIt)
{
    WalkableGround ground({{0, 0, 20}});
    Duel d(0.0f, true);
    d.body.owner->get_transform()->set_position(Ground(0, 0));
    d.enemy->get_transform()->set_position(Ground(4, 0));
    d.mode->pathService = d.Object("Planner")->AddComponent<M::PathPlanner>();

    d.mode->OnObjectTapped(d.body.character);
    EXPECT_EQ(d.mode->target, Ref<System::Object>(d.body.character));
    d.mode->OnObjectTapped(d.body.character);
    EXPECT_FALSE(d.mode->target);

    // Four units away with a reach of two: a path that stops within reach, its cost and the weapon's.
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(d.mode->target, Ref<System::Object>(d.enemy));
    const int32_t planned = d.mode->pathPreview->points->get_Count();
    // The exact count is left open, but it has to lie between 1 and the 6 points of the turn, or
    // the second tap would have nothing to walk or to pay with.
    EXPECT_GT(planned, 0);
    EXPECT_LE(planned, 6);
    EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(d.mode->state, M::BattleMode::kWalking) << "the second tap walks the preview";
}
// A walk confirmed while the character itself is chosen ends with nothing selected: the character is no
// target to attack or to refuse.
TEST(BattleMode, AWalkConfirmedWithTheCharacterChosenEndsWithNothingSelected)
{
    WalkableGround ground({{0, 0, 20}});
    Duel d(8.0f, true);
    d.GiveSpeechLine();
    d.body.owner->get_transform()->set_position(Ground(0, 0));
    d.mode->pathService = d.Object("Planner")->AddComponent<M::PathPlanner>();
    // The order matters: the ground tap plans one unit, the tap on the character chooses it
    // without dropping the plan, and the tap on the preview confirms the walk.
    d.mode->OnGroundTapped(Ground(1, 0));
    d.mode->OnObjectTapped(d.body.character);
    d.mode->OnObjectTapped(d.mode->pathPreview);
    ASSERT_EQ(d.mode->state, M::BattleMode::kWalking);
    for (int frame = 0; frame < 200 && d.mode->state == M::BattleMode::kWalking; ++frame)
        RunFrames(1);
    EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
    EXPECT_FALSE(d.hud->actionPanel->get_Target());
    // A refusal on arrival would have put a text on the speech line, so an empty line shows that
    // none was spoken.
    EXPECT_EQ(d.Said(), "");
    EXPECT_FALSE(d.mode->target);
}

// The bracket names what was tapped: an enemy in reach with its health, one out of reach after its path
// marks, the character by its name alone; the character tapped again drops the whole selection.
TEST(BattleMode, TappedObjectsShowTheirMarksAndTheCharacterTappedAgainRefreshesTheStatistics)
{
    WalkableGround ground({{0, 0, 20}});
    // Made before the duel, because the mode finds the marker pool in the scene while the duel is
    // being set up.
    GameOrderFeedbackFixture::Markers m;
    m.pool->showSound = GameOrderFeedbackFixture::Clip("Shown");
    Duel d(0.0f, true);
    d.body.owner->get_transform()->set_position(Ground(0, 0));
    d.mode->pathService = d.Object("Planner")->AddComponent<M::PathPlanner>();
    ASSERT_EQ(d.mode->markers, m.pool) << "found in the scene";
    d.enemy->maxHealth = 7;
    d.enemy->get_gameObject()->AddComponent<M::UnitBounds>()->displayName =
        GameOrderFeedbackFixture::Text("Raider");
    d.body.owner->AddComponent<M::UnitBounds>()->displayName = GameOrderFeedbackFixture::Text("Warden");

    d.enemy->get_transform()->set_position(Ground(1, 0));
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(m.bracket->get_Target(), Ref<M::GameBehaviour>(d.enemy));
    EXPECT_EQ(GameOrderFeedbackFixture::Utf8(m.bracket->nameTag->text->get_Text()), "Raider");
    EXPECT_EQ(GameOrderFeedbackFixture::Utf8(m.bracket->valueDisplay->singleView->label->get_Text()), "7");
    EXPECT_TRUE(m.Shown().empty()) << "in reach: no path";

    // A tap on the ground drops the enemy, so that the next tap on it counts as a first one again
    // after it has moved from 1 to 4, beyond the reach of 2.
    d.mode->OnGroundTapped(Ground(2, 0));
    d.enemy->get_transform()->set_position(Ground(4, 0));
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(m.bracket->get_Target(), Ref<M::GameBehaviour>(d.enemy));
    const int32_t planned = d.mode->pathPreview->points->get_Count();
    ASSERT_GT(planned, 0);
    EXPECT_EQ(int32_t(m.Shown().size()), planned) << "the way there beside the bracket";

    d.mode->OnObjectTapped(d.body.character);
    EXPECT_EQ(m.bracket->get_Target(), Ref<M::GameBehaviour>(d.body.character));
    EXPECT_EQ(GameOrderFeedbackFixture::Utf8(m.bracket->nameTag->text->get_Text()), "Warden");
    EXPECT_FALSE(m.bracket->valueDisplay->get_gameObject()->get_activeSelf()) << "no numbers for oneself";
    EXPECT_FALSE(d.mode->pathPreview->cleared) << "the planned walk stays while the character is chosen";

    d.mode->OnObjectTapped(d.body.character);
    EXPECT_FALSE(d.mode->target);
    EXPECT_FALSE(m.bracket->get_Active());
    EXPECT_TRUE(d.mode->pathPreview->cleared) << "the statistics refresh resets the selection";
    EXPECT_EQ(d.Bar(), "NNNNNN--");
}

// The outcome of an attack above its target: a miss and a hit wait in the target's queue (a critical hit
// in style 1); a kill adds the target's experience through the learning factor and shows the gain at once.
TEST(BattleMode, AttackOutcomesQueueTheirTextsAndAKillShowsTheExperienceGained)
{
    // Gives the texts behind the two keys that the case reads back; {0} is where the gained amount
    // goes.
    const SceneLines lines({{"Miss", "Miss"}, {"Experience", "+{0} XP"}});
    Battle b;
    b.Object("Pool")->AddComponent<M::ObjectPool>();
    CharacterBody<M::NpcCharacter> foe("Raider");
    foe.character->LevelUp(2);
    foe.character->maxHealth = 5;
    Ref<M::UnitBounds> bounds = foe.owner->AddComponent<M::UnitBounds>();
    Ref<M::FloatingTextQueue> texts = foe.owner->AddComponent<M::FloatingTextQueue>();
    texts->anchor = bounds;
    foe.character->statusText = texts;
    Ref<PE::GameObject> popupObject = b.Object("Popup");
    popupObject->AddComponent<PE::MeshFilter>();
    popupObject->AddComponent<M::BitmapText>()->font = b.Object("Font")->AddComponent<M::BitmapFont>();
    Ref<KeptPopup> prefab = popupObject->AddComponent<KeptPopup>();
    prefab->label = popupObject->AddComponent<M::TextLabel>();
    prefab->textMesh = popupObject->GetComponent<M::BitmapText>();
    prefab->duration = 0.5f;
    // The prefab itself is switched off, so only what is spawned from it can be seen as a popup.
    popupObject->SetActive(false);
    texts->popupPrefab = prefab;

    Ref<M::SaveData> save = b.unit->saveData;
    save->LearnPerIntellect = 0.5f;
    save->set_Intellect(3);
    save->LevelThresholds = brenic::New<System::Collections::Generic::List<int32_t>>();
    // A first level at 1000 keeps the 30 points earned below from reaching a new level.
    save->LevelThresholds->Add(1000);
    b.unit->OnModeChanged(2);

    M::DamageRecord record{};
    // A fraction on purpose: the text above the target shows the whole number 3.
    record.amount = 2.6f;
    // The first argument is the outcome: 0 for a miss, 2 for a critical hit, 1 for a plain hit. No
    // frame runs between the calls, so both texts are still queued, in the order they were added.
    b.mode->OnAttackResolved(0, foe.character, record);
    b.mode->OnAttackResolved(2, foe.character, record);
    ASSERT_EQ(texts->queue->get_Count(), 2);
    const M::QueuedText miss = texts->queue->Dequeue();
    const M::QueuedText hit = texts->queue->Dequeue();
    EXPECT_EQ(GameOrderFeedbackFixture::Utf8(miss.text), "Miss");
    EXPECT_EQ(miss.style, 0);
    EXPECT_EQ(GameOrderFeedbackFixture::Utf8(hit.text), "3");
    EXPECT_EQ(hit.style, 1) << "a critical hit";
    EXPECT_FALSE(prefab->lastSpawned);

    // Damage equal to the maximum health of 5 makes the target count as dead, so the next hit is
    // taken as a kill. It is the target's own damage that decides this, not the amount in the
    // record.
    foe.character->damage = 5;
    b.mode->OnAttackResolved(1, foe.character, record);
    EXPECT_EQ(texts->queue->get_Count(), 0) << "a kill does not wait";
    ASSERT_TRUE(prefab->lastSpawned);
    EXPECT_EQ(GameOrderFeedbackFixture::Utf8(prefab->lastSpawned->label->get_Text()), "+15 XP");
    EXPECT_EQ(save->get_Experience(), 15);
    // Without a queue there is nowhere to show the gain. The same kill is reported once more, so
    // the total goes from 15 to 30.
    foe.character->statusText = nullptr;
    b.mode->OnAttackResolved(1, foe.character, record);
    EXPECT_EQ(save->get_Experience(), 30) << "earned also where no gain can be shown";
    // The popup was spawned by the prefab and not made through Object, so it is destroyed by hand.
    PE::Object::DestroyImmediate(prefab->lastSpawned->get_gameObject());
}

// Walks are refused over fogged ground and, once planned, for overload before missing points.
TEST(BattleMode, FoggedPathsAreRefusedAndOverloadIsReportedBeforeMissingPoints)
{
    WalkableGround ground({{0, 0, 20}});
    GameOrderFeedbackFixture::Markers m;
    m.pool->showSound = GameOrderFeedbackFixture::Clip("Shown");
    Battle b;
    b.body.owner->get_transform()->set_position(Ground(0, 0));
    b.mode->pathService = b.Object("Planner")->AddComponent<M::PathPlanner>();
    b.mode->fogOfWar = b.Object("Fog")->AddComponent<M::FogOfWar>();
    b.GiveSpeechLine();
    Ref<M::FogRevealer> sight = b.body.owner->AddComponent<M::FogRevealer>();
    sight->combatant = b.body.character;
    sight->mover = b.body.character->mover;
    sight->radius = 2.0f;
    // One frame runs before the first tap so that the revealer can open its circle. With a radius
    // of 2, the ground at 1 is clear and the ground at 4 is still fogged.
    RunFrames(1);
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);

    b.mode->OnGroundTapped(Ground(4, 0));
    EXPECT_TRUE(b.mode->pathPreview->cleared) << "beyond the revealed circle";
    EXPECT_EQ(m.Shown(), (std::vector<std::string>{"Refused"}));
    EXPECT_EQ(b.Bar(), "NNNNNN--");
    b.mode->OnGroundTapped(Ground(1, 0));
    ASSERT_FALSE(b.mode->pathPreview->cleared);
    EXPECT_EQ(b.Bar(), "NNNNAA--");

    struct Case
    {
        bool overloaded;
        int32_t points;
        const char* said;
        int32_t state;
    };
    Ref<M::SaveData> save = b.unit->saveData;
    // The first row lacks both points and capacity and must name the overload, which fixes the
    // order of the two checks. A refusal keeps the plan, so one preview serves all rows, and the
    // row that walks comes last.
    for (const Case c : {Case{true, 0, "Overload", M::BattleMode::kReady},
                         Case{true, 6, "Overload", M::BattleMode::kReady},
                         Case{false, 0, "NoPoints", M::BattleMode::kReady},
                         Case{false, 6, "", M::BattleMode::kWalking}})
    {
        // Emptied for each row, or the text of the row before would be read as this one's answer.
        b.body.character->speechLine->label->set_Text(brenic::Strings::FromUtf8(""));
        // A negative factor leaves no capacity, so the character is overloaded even without
        // carrying anything; 10 gives it room.
        save->CarryPerStrength = c.overloaded ? -1.0f : 10.0f;
        b.mode->actionPoints = c.points;
        b.mode->state = M::BattleMode::kReady;
        b.mode->OnObjectTapped(b.mode->pathPreview);
        EXPECT_EQ(b.Said(), c.said) << c.overloaded << " " << c.points;
        EXPECT_EQ(b.mode->state, c.state) << c.overloaded << " " << c.points;
    }
}

// Aiming (5) ends in a throw (4) on a second tap at the shown aim, paid from the points, and the landing
// hands the character its weapon back (1).
TEST(BattleMode, ATapOnTheShownAimThrowsAndTheLandingReturnsToReady)
{
    WalkableGround ground({{0, 0, 20}});
    GameOrderFeedbackFixture::Reticle aim;
    Battle b;
    b.Object("Registry")->AddComponent<M::TargetRegistry>();
    b.body.owner->get_transform()->set_position(Ground(0, 0));
    b.mode->reticle = aim.reticle;
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);
    Ref<PE::GameObject> holder = b.Object("Grenade");
    Ref<M::ThrownExplosive> grenade = holder->AddComponent<M::ThrownExplosive>();
    grenade->actionCost = 2;
    grenade->maxThrowRange = 5.0f;
    grenade->blastRadius = 2.0f;
    // The widest scatter is 1.0 near and 1.5 at full reach. At 3 of 5 that makes 1.0 + 0.6 * 0.5 =
    // 1.3, and against a blast of 2 the chance comes to 1 - 1.3 / 2 = 0.35.
    grenade->nearScatter = M::FloatRange::New(0.5f, 1.0f);
    grenade->farScatter = M::FloatRange::New(1.0f, 1.5f);
    // One of two thrown: the stack stays, with no inventory to leave.
    grenade->stackable = true;
    grenade->maxCount = 5;
    grenade->set_Count(2);
    grenade->damage = holder->AddComponent<M::AreaDamage>();
    grenade->projectilePrefab = b.Object("Shell")->AddComponent<M::ArcProjectile>();
    // Fast enough for a throw over 3 units to land within the 30 frames allowed below.
    grenade->projectilePrefab->speed = 60.0f;
    ASSERT_EQ(RaisedName([&] { EXPECT_TRUE(b.mode->BeginItemUse(grenade)); }), "");
    EXPECT_TRUE(b.mode->itemInHand);

    b.mode->OnGroundTapped(Ground(3, 0));
    EXPECT_EQ(b.mode->state, M::BattleMode::kAiming) << "the first tap only aims";
    EXPECT_TRUE(aim.reticle->get_Aiming());
    EXPECT_EQ(aim.LabelText(0), "35%") << "scatter 1.3 at 3 of the reach of 5, a blast of 2";
    EXPECT_EQ(b.mode->actionPoints, 6);
    // About 0.14 away from the first tap, which still counts as the same aim. The second tap
    // therefore throws instead of aiming anew, and only now are the 2 points taken.
    ASSERT_EQ(RaisedName([&] { b.mode->OnGroundTapped(Ground(3.1f, 0.1f)); }), "");
    EXPECT_EQ(b.mode->state, M::BattleMode::kActing);
    EXPECT_EQ(b.mode->actionPoints, 4);
    EXPECT_EQ(b.Bar(), "NNNNBB--");
    EXPECT_EQ(b.hud->modeSwitch->currentFrame, 0);
    for (int frame = 0; frame < 30 && b.mode->state == M::BattleMode::kActing; ++frame)
        RunFrames(1);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);
    EXPECT_FALSE(b.mode->itemInHand);
    // The projectile in flight was spawned by the throw, so it is handed to the body for clean-up.
    // The prefab is left out because Object has already handed it over.
    auto flown = PE::Object::FindObjectsOfType<M::ArcProjectile>();
    for (int32_t i = 0; i < flown->GetLength(); ++i)
        if ((*flown)[i] != grenade->projectilePrefab)
            b.body.Made((*flown)[i]->get_gameObject());
}
// The preview is listed with the registry for as long as it lives, and no tap picks it while it shows no
// path, wherever its last end point lies.
TEST(PathPreview, ItIsListedForTapsAndOnlyPickedWhileItShowsAPath)
{
    Ref<PE::GameObject> registryObject = NewObject("Registry");
    // The registry comes first, so that the preview finds it when it starts up in the frame below.
    Ref<M::TargetRegistry> registry = registryObject->AddComponent<M::TargetRegistry>();
    Ref<PE::GameObject> previewObject = NewObject("Move preview");
    Ref<M::PathPreview> preview = previewObject->AddComponent<M::PathPreview>();
    RunFrames(1);
    ASSERT_EQ(registry->targets->get_Count(), 1);
    EXPECT_TRUE(preview->hidden);

    Ref<M::PathPreview::PointList> path = brenic::New<M::PathPreview::PointList>();
    path->Add(PE::Vector3::New(0.5f, 0, 0));
    path->Add(PE::Vector3::New(1, 0, 0));
    struct Step
    {
        int32_t count;
        bool hidden;
    };
    // Shown, emptied and shown again: the last step proves that a preview hidden for want of
    // points comes back. Showing 0 points of a path of two hides it just as Clear does.
    for (const Step step : {Step{2, false}, Step{0, true}, Step{1, false}})
    {
        preview->Show(path, step.count, PE::Vector3::New(1, 0, 0));
        EXPECT_EQ(preview->hidden, step.hidden) << step.count << " points shown";
        EXPECT_EQ(preview->hidden, preview->cleared);
    }
    preview->Clear();
    EXPECT_TRUE(preview->hidden);

    // The preview goes before the registry, because the check that it took itself off the list
    // needs the registry alive.
    PE::Object::DestroyImmediate(previewObject);
    EXPECT_EQ(registry->targets->get_Count(), 0);
    PE::Object::DestroyImmediate(registryObject);
}
} // namespace GameBattleTurnTests

using GameBattleTurnTests::KeptPopup;
// These descriptions stand outside the namespace and give it, the classes and their members as
// text, so a rename above has to be repeated here.
PLIMO_DESCRIBE(KeptPopup, kGameUnitTestImage, "GameBattleTurnTests", "KeptPopup")
{
    d.Field("lastSpawned", &KeptPopup::lastSpawned);
}

using GameBattleTurnTests::DryWeapon;
using GameBattleTurnTests::TokenLog;
PLIMO_DESCRIBE(DryWeapon, kGameUnitTestImage, "GameBattleTurnTests", "DryWeapon")
{
    d.Method("HasAmmo", &DryWeapon::HasAmmo);
}

PLIMO_DESCRIBE(TokenLog, kGameUnitTestImage, "GameBattleTurnTests", "TokenLog")
{
    // This is the name under which Battle looks the handler up when it binds it to the token.
    d.Method("OnEnded", &TokenLog::OnEnded);
}
