#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Combat/Weapon.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiStateIcon.h"
#include "Game/Items/Item.h"
#include "Game/Player/BattleMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/NavMover.h"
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
int& TurnsEnded()
{
    static int ended;
    return ended;
}

class DryWeapon : public M::Weapon
{
    PLIMO_CLASS(DryWeapon, M::Weapon)
public:
    bool HasAmmo() override { return false; }
};

class TokenLog : public System::Object
{
    PLIMO_CLASS(TokenLog, System::Object)
public:
    static void OnEnded(Ref<M::TurnToken>) { ++TurnsEnded(); }
};

struct Battle
{
    CharacterBody<M::PlayerCharacter> body{"Player"};
    Ref<M::PlayerUnit> unit;
    Ref<M::BattleMode> mode;
    Ref<M::HubScreen> hud;
    std::vector<Ref<M::UiStateIcon>> icons;
    Ref<M::TurnToken> token;

    Ref<PE::GameObject> Object(const char* name) { return body.Made(NewObject(name)); }
    Ref<M::UiElement> Element(const char* name) { return Object(name)->AddComponent<M::UiElement>(); }

    Battle()
    {
        TurnsEnded() = 0;
        unit = body.owner->AddComponent<M::PlayerUnit>();
        unit->character = body.character;
        unit->saveData = Object("Save")->AddComponent<M::SaveData>();
        unit->saveData->BaseAgility = 4;
        unit->saveData->set_Agility(2);

        hud = Object("Hud")->AddComponent<M::HubScreen>();
        hud->actionPoints = Object("Points")->AddComponent<M::UiIconRow>();
        hud->actionPoints->items = brenic::New<M::UiIconRow::IconList>();
        for (int i = 0; i < 8; ++i)
        {
            Ref<M::UiStateIcon> icon = Object("Point")->AddComponent<M::UiStateIcon>();
            icon->normalVisual = Element("Normal");
            icon->markAVisual = Element("A");
            icon->markBVisual = Element("B");
            icons.push_back(icon);
            hud->actionPoints->items->Add(icon);
        }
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
        Ref<PE::GameObject> preview = Object("Move preview");
        mode->pathPreviewPrefab = preview->AddComponent<M::PathPreview>();
        unit->modes = brenic::NewArrayOf<Ref<M::GameMode>>(3);
        (*unit->modes)[2] = mode;
        token = brenic::New<M::TurnToken>();
        token->add_TurnEnded(brenic::NewDelegate<M::TurnToken::TokenHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<TokenLog>(), "OnEnded", 1)));
    }
    ~Battle()
    {
        if (Ref<M::PathPreview> spawned = mode->pathPreview; PE::Object::op_Implicit(spawned))
            PE::Object::DestroyImmediate(spawned->get_gameObject());
    }

    // Per icon: N normal, A highlighted, B spent, - nothing.
    std::string Bar()
    {
        std::string marks;
        for (Ref<M::UiStateIcon> icon : icons)
            marks += icon->hidden ? '-' : icon->markB ? 'B' : icon->markA ? 'A' : 'N';
        return marks;
    }
};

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
        b.mode->OnPointReached(b.body.character);
        EXPECT_EQ(b.Bar(), bar);
    }
    EXPECT_EQ(b.mode->actionPoints, 2);
    b.mode->OnArrived(b.body.character);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);

    b.unit->TakeTurn(b.token);
    EXPECT_EQ(b.Bar(), "NNNNNN--") << "the next turn starts over";
}

TEST(BattleMode, ConfirmingAMoveWithoutPointsIsRefusedAndTheEndTurnButtonHandsTheTokenBack)
{
    Battle b;
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);
    Ref<M::BattleMode::PointList> path = brenic::New<M::BattleMode::PointList>();
    path->Add(PE::Vector3::New(0.5f, 0, 0));
    b.mode->pathPreview->Show(path, 1, PE::Vector3::New(0.5f, 0, 0));
    b.mode->actionPoints = 0;
    b.mode->OnObjectTapped(b.mode->pathPreview);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady) << "no walk without points";
    EXPECT_FALSE(b.mode->pathPreview->cleared);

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
    b.mode->OnEndTurn();
    EXPECT_EQ(TurnsEnded(), 1) << "no token, nothing handed back";
}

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
    EXPECT_TRUE(b.mode->CanUseItem(item));
    EXPECT_EQ(b.mode->actionPoints, 2);
    EXPECT_EQ(b.Bar(), "NNBBBB--");
    b.mode->DescribeItem(panel, item);
    EXPECT_FALSE(panel->itemUsable);
    EXPECT_FALSE(b.mode->CanUseItem(item));
    EXPECT_EQ(b.mode->actionPoints, 2);
    EXPECT_FALSE(b.mode->CanDiscardItem(item));
}
TEST(BattleMode, AnItemIsAimedOnlyWithItsPointsAndTheEndTurnButtonCancelsTheAim)
{
    Battle b;
    b.unit->OnModeChanged(2);
    b.unit->TakeTurn(b.token);
    Ref<M::ThrownExplosive> grenade = b.Object("Grenade")->AddComponent<M::ThrownExplosive>();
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

    b.mode->OnEndTurn();
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady);
    EXPECT_EQ(b.hud->modeSwitch->currentFrame, 0);
    EXPECT_EQ(b.Bar(), "NNNNNN--");
    EXPECT_EQ(TurnsEnded(), 0) << "cancelling is not ending the turn";
    EXPECT_EQ(b.mode->actionPoints, 6);
}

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
    for (int frame = 0; frame < 200 && b.mode->state == M::BattleMode::kWalking; ++frame)
        RunFrames(1);
    EXPECT_EQ(b.mode->state, M::BattleMode::kReady) << "arrived";
    EXPECT_EQ(b.mode->actionPoints, 4);
    EXPECT_EQ(b.Bar(), "NNNNBB--");
}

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

    d.mode->OnZoneChosen(d.hud->actionPanel, 0);
    EXPECT_EQ(d.mode->state, M::BattleMode::kActing);
    EXPECT_EQ(d.mode->actionPoints, 3);
    EXPECT_EQ(d.Bar(), "NNNBBB--");
    EXPECT_FALSE(d.hud->actionPanel->get_Target());
    d.mode->OnAttackFinished(d.enemy);
    EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
}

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
        d.mode->OnGroundTapped(PE::Vector3::New(3, 0, 3));
        EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
    }
}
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
    EXPECT_GT(planned, 0);
    EXPECT_LE(planned, 6);
    EXPECT_EQ(d.mode->state, M::BattleMode::kReady);
    d.mode->OnObjectTapped(d.enemy);
    EXPECT_EQ(d.mode->state, M::BattleMode::kWalking) << "the second tap walks the preview";
}
} // namespace GameBattleTurnTests

using GameBattleTurnTests::DryWeapon;
using GameBattleTurnTests::TokenLog;
PLIMO_DESCRIBE(DryWeapon, kGameUnitTestImage, "GameBattleTurnTests", "DryWeapon")
{
    d.Method("HasAmmo", &DryWeapon::HasAmmo);
}

PLIMO_DESCRIBE(TokenLog, kGameUnitTestImage, "GameBattleTurnTests", "TokenLog")
{
    d.Method("OnEnded", &TokenLog::OnEnded);
}
