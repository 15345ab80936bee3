#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Audio/LevelMusic.h"
#include "Game/Audio/MusicPlayer.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Weapon.h"
#include "Game/Core/EventField.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/Effects/StatusEffect.h"
#include "Game/Effects/StatusIcon.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/SmallDialogs.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/UiCaptionedIcon.h"
#include "Game/Interface/UiIconCaption.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiPooledRow.h"
#include "Game/Items/ExchangeInfo.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/SimpleOpenable.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Progress/Mission.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/SceneLines.h"
#include "Game/Tests/Unit/ToneClip.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The player's unit between its character and a partner: dialogue options, trade, exchange, the lines
// said after a dialogue, the spawn at the flow's placement, death and the statistics button.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GamePlayerUnitTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string Utf8(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "";
}

Ref<System::String> Text(const std::string& text)
{
    return brenic::Strings::FromUtf8(text.c_str());
}

std::string ItemsOf(Ref<M::Character> holder)
{
    std::string text;
    Ref<M::Inventory::ItemList> items = holder->GetItems();
    for (int32_t i = 0; i < items->get_Count(); ++i)
        text += (i > 0 ? " " : "") + Utf8(items->get_Item(i)->get_SaveText());
    return text;
}

// A mode that lets the player talk and notes when it is entered.
class TalkingMode : public M::GameMode
{
    PLIMO_CLASS(TalkingMode, M::GameMode)
public:
    void Enter(Ref<M::PlayerUnit> unit) override
    {
        M::GameMode::Enter(unit);
        Heard().push_back("mode entered");
    }
    bool CanTalk(Ref<M::Character>) override { return true; }
    void OnGroundTapped(PE::Vector3) override { Heard().push_back("ground tapped"); }
};

// The partner's side of every deal, set by each case.
class DealingBehaviour : public M::NpcBehaviour
{
    PLIMO_CLASS(DealingBehaviour, M::NpcBehaviour)
public:
    Ref<PE::Object> GetDialogue(Ref<M::SaveData>) override { return Ref<PE::Object>(dialogue); }
    bool AcceptsGift(int32_t kind) override { return kind == acceptedKind; }
    int32_t GetDemandedAmount() override { return demanded; }
    M::ExchangeInfo GetExchangeInfo() override { return M::ExchangeInfo::New(required, requiredCount, nullptr, 0); }
    Ref<M::Item> Exchange(Ref<M::Inventory::ItemList> items) override
    {
        Heard().push_back("exchanged " + std::to_string(items->get_Count()));
        return reward;
    }

    Ref<M::DialogueAsset> dialogue;
    int32_t acceptedKind;
    int32_t demanded;
    Ref<M::Item> required;
    int32_t requiredCount;
    Ref<M::Item> reward;
};

class RecordLog : public System::Object
{
    PLIMO_CLASS(RecordLog, System::Object)
public:
    static void OnAttached(Ref<M::SaveData>, Ref<M::Character>) { Heard().push_back("character bound"); }
    static void OnDied(Ref<M::SaveData>, Ref<M::Character>) { Heard().push_back("death reported"); }
};

class RecordingTrade : public M::TradeScreen
{
    PLIMO_CLASS(RecordingTrade, M::TradeScreen)
public:
    void RestoreSplits() override { Heard().push_back("splits restored"); }
};

// A weapon whose ammunition text is never empty.
class CountedSling : public M::Weapon
{
    PLIMO_CLASS(CountedSling, M::Weapon)
public:
    Ref<System::String> GetAmmoText() override { return brenic::Strings::FromUtf8("12"); }
};

// The player's unit with its character and record, a partner with its unit and dealing behaviour, the
// encounter in exploration, all started by one frame. The partner's dialogue: node 0 with one option of
// the case's kind leading to node 1, accepted to node 2 and refused to node 3.
struct Meeting
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<M::EncounterManager> manager;
    Ref<M::SaveData> record;
    Ref<M::PlayerUnit> unit;
    Ref<M::PlayerCharacter> player;
    Ref<M::FloatingTextQueue> said;
    Ref<M::NpcCharacter> partner;
    Ref<DealingBehaviour> deals;
    Ref<M::DialogueAsset> dialogue;
    Ref<M::HubScreen> hud;
    Ref<RecordingTrade> trade;

    Ref<M::GameFlow> flow;
    std::vector<std::string> started;
    // Two effect icons the hub lends out, and the unit's delayed and further buttons.
    Ref<M::UiPooledRow> icons;
    Ref<M::UiButton> delayed[2];
    Ref<M::UiButton> further[2];

    // Spawned: the character is the unit's prefab, placed by a flow at (3, 0, 4); otherwise it is the
    // unit's from the start. The trade panel, which only records its restores, is the hub's only one.
    explicit Meeting(bool spawned = false, bool tradePanel = false)
    {
        PE::PlayerPrefs::DeleteAll();
        M::SaveData::set_SaveIndex(1);
        Heard().clear();
        manager = Object("Manager")->AddComponent<M::EncounterManager>();
        Ref<PE::GameObject> saved = Object("Record");
        saved->SetActive(false);
        record = saved->AddComponent<M::SaveData>();
        for (int32_t threshold : {100, 300, 600})
            record->LevelThresholds->Add(threshold);
        record->add_CharacterAttached(Log<M::SaveData::CharacterHandler>("OnAttached"));
        record->add_CharacterDied(Log<M::SaveData::CharacterHandler>("OnDied"));
        saved->SetActive(true);

        Ref<PE::GameObject> hub = Object("Hub");
        hub->SetActive(false);
        hud = hub->AddComponent<M::HubScreen>();
        hud->buttons = brenic::NewArrayOf<Ref<M::UiButton>>(4);
        for (int32_t i = 0; i < 4; ++i)
            (*hud->buttons)[i] = Object("Button")->AddComponent<M::UiButton>();
        // Switched off: its start would wire buttons it was not built with.
        if (tradePanel)
        {
            trade = Object("Trade")->AddComponent<RecordingTrade>();
            trade->set_enabled(false);
        }
        hud->subScreens = brenic::NewArrayOf<Ref<M::UiScreen>>(tradePanel ? 1 : 0);
        if (tradePanel)
            (*hud->subScreens)[0] = trade;
        icons = Object("Effect icons")->AddComponent<M::UiPooledRow>();
        icons->allItems = brenic::New<M::UiPooledRow::ItemList>();
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<PE::GameObject> icon = Object("Effect icon");
            icons->allItems->Add(icon->AddComponent<M::UiElement>());
            icon->AddComponent<M::StatusIcon>();
        }
        hud->iconPool = icons;
        hub->SetActive(true);

        Ref<PE::GameObject> own = Object("Player");
        unit = own->AddComponent<M::PlayerUnit>();
        unit->saveData = record;
        unit->delayedButtons = brenic::NewArrayOf<Ref<M::UiButton>>(2);
        unit->furtherButtons = brenic::NewArrayOf<Ref<M::UiButton>>(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            (*unit->delayedButtons)[i] = delayed[i] = Object("Delayed")->AddComponent<M::UiButton>();
            (*unit->furtherButtons)[i] = further[i] = Object("Further")->AddComponent<M::UiButton>();
        }
        unit->modes = brenic::NewArrayOf<Ref<M::GameMode>>(3);
        for (int32_t i = 0; i < 3; ++i)
            (*unit->modes)[i] = own->AddComponent<TalkingMode>();
        Ref<PE::GameObject> body = Object("Hero");
        body->SetActive(false);
        body->AddComponent<M::Inventory>();
        body->AddComponent<M::ItemStore>();
        player = body->AddComponent<M::PlayerCharacter>();
        player->mover = body->AddComponent<M::NavMover>();
        player->maxHealth = 100;
        said = AddHeldTextQueue(body);
        player->statusText = said;
        body->SetActive(true);
        if (spawned)
        {
            unit->characterPrefab = player;
            Ref<PE::GameObject> placing = Object("Flow");
            placing->get_transform()->set_position(PE::Vector3::New(3, 0, 4));
            flow = placing->AddComponent<M::GameFlow>();
        }
        else
        {
            unit->character = player;
            manager->SetLeader(unit);
            record->SetCharacter(player);
        }

        Ref<PE::GameObject> other = Object("Trader");
        other->AddComponent<M::Inventory>();
        other->AddComponent<M::ItemStore>();
        partner = other->AddComponent<M::NpcCharacter>();
        partner->maxHealth = 10;
        Ref<M::NpcUnit> partnerUnit = Object("Trader unit")->AddComponent<M::NpcUnit>();
        partnerUnit->character = partner;
        partnerUnit->eye = partnerUnit->get_transform();
        deals = Object("Deals")->AddComponent<DealingBehaviour>();
        deals->acceptedKind = -1;
        partnerUnit->defaultBehaviour = deals;
        dialogue = Object("Dialogue")->AddComponent<M::DialogueAsset>();
        dialogue->nodes = brenic::New<M::DialogueAsset::NodeList>();
        for (const char* text : {"Hello", "Next", "Thanks", "No"})
        {
            Ref<M::DialogueNode> node = brenic::New<M::DialogueNode>();
            node->text = Text(text);
            node->options = brenic::New<M::DialogueNode::OptionList>();
            dialogue->nodes->Add(node);
        }
        deals->dialogue = dialogue;
        manager->SetMode(1);
        RunFrames(1);
        partner->SetController(partnerUnit);
        partnerUnit->SwitchBehaviour(0);
        started = Heard();
        Heard().clear();
    }
    ~Meeting()
    {
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        PE::PlayerPrefs::DeleteAll();
        // The caches let go of the destroyed services, so nothing of this case outlives it.
        M::EncounterManager::get_Instance();
        M::GameFlow::get_Instance();
        M::HubScreen::get_Instance();
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    template <typename D>
    Ref<D> Log(const char* method)
    {
        return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<RecordLog>(), method, 2));
    }
    Ref<M::DialogueOption> Option(int32_t kind)
    {
        Ref<M::DialogueOption> option = brenic::New<M::DialogueOption>();
        option->text = Text("Option");
        option->kind = kind;
        option->next = 1;
        option->accepted = 2;
        option->refused = 3;
        dialogue->nodes->get_Item(0)->options->Add(option);
        return option;
    }
    Ref<M::Item> Give(Ref<M::Character> holder, const char* name, int32_t kind, int32_t count, int32_t value)
    {
        Ref<M::Item> item = Object(name)->AddComponent<M::Item>();
        item->kind = kind;
        item->stackable = count > 1;
        item->maxCount = 50;
        item->count = count;
        item->unitValue = value;
        holder->AddItem(item);
        return item;
    }
    std::string Node()
    {
        return unit->dialogue ? Utf8(unit->dialogue->text) : "closed";
    }
};

// Options that only lead on or end the dialogue: where it stands after, and what happened to the
// encounter, the standing and the partner's attitude.
TEST(PlayerUnit, DialogueOptionsLeadOnCloseTradeFightOrExchange)
{
    const struct
    {
        int32_t kind;
        const char* node;
        bool paused;
        int32_t mode;
        int32_t standing;
        int32_t attitude;
    } cases[] = {
        {0, "Next", true, 1, 0, 0},   {1, "closed", false, 1, 0, 0},  {2, "closed", true, 1, 0, 0},
        {3, "closed", false, 2, -1, -1}, {4, "closed", false, 2, 0, -1}, {8, "Hello", true, 1, 0, 0},
        {9, "closed", true, 1, 0, 0}, {10, "Hello", true, 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        Meeting meeting;
        meeting.Option(c.kind);
        meeting.unit->Talk(meeting.partner);
        ASSERT_EQ(meeting.Node(), "Hello");
        EXPECT_TRUE(meeting.manager->get_Paused());
        meeting.unit->ChooseOption(0);
        EXPECT_EQ(meeting.Node(), c.node) << c.kind;
        EXPECT_EQ(meeting.manager->get_Paused(), c.paused) << c.kind;
        EXPECT_EQ(meeting.manager->get_Mode(), c.mode) << c.kind;
        EXPECT_EQ(meeting.record->get_Standing(), c.standing) << c.kind;
        EXPECT_EQ(meeting.partner->attitude, c.attitude) << c.kind;
        EXPECT_EQ(meeting.unit->partner, meeting.partner);
    }
}

// Option 5 hands over one of the kind when the partner accepts it, shows the refused node when it does
// not, and stays put when nothing of the kind is held; option 6 uses one up and applies its effect.
TEST(PlayerUnit, DialogueOptionsHandOverOrUseUpItemsOfAKind)
{
    {
        Meeting meeting;
        meeting.Give(meeting.player, "Herb", 4, 3, 1);
        meeting.Option(5)->itemKind = 4;
        meeting.deals->acceptedKind = 4;
        meeting.unit->Talk(meeting.partner);
        meeting.unit->ChooseOption(0);
        EXPECT_EQ(meeting.Node(), "Thanks");
        EXPECT_EQ(ItemsOf(meeting.player), "Herb:2");
        EXPECT_EQ(ItemsOf(meeting.partner), "Herb:1");
    }
    {
        Meeting meeting;
        meeting.Give(meeting.player, "Herb", 4, 3, 1);
        meeting.Option(5)->itemKind = 4;
        meeting.unit->Talk(meeting.partner);
        meeting.unit->ChooseOption(0);
        EXPECT_EQ(meeting.Node(), "No") << "refused";
        EXPECT_EQ(ItemsOf(meeting.player), "Herb:3");
        EXPECT_EQ(ItemsOf(meeting.partner), "");
    }
    {
        Meeting meeting;
        meeting.Option(5)->itemKind = 4;
        meeting.deals->acceptedKind = 4;
        meeting.unit->Talk(meeting.partner);
        meeting.unit->ChooseOption(0);
        EXPECT_EQ(meeting.Node(), "Hello") << "accepted, but none held";
    }
    {
        Meeting meeting;
        meeting.Give(meeting.player, "Wine", 5, 2, 1);
        Ref<M::DialogueOption> option = meeting.Option(6);
        option->itemKind = 5;
        option->effect = 2;
        meeting.unit->Talk(meeting.partner);
        meeting.unit->ChooseOption(0);
        meeting.unit->Talk(meeting.partner);
        meeting.unit->ChooseOption(0);
        EXPECT_EQ(meeting.Node(), "Next");
        EXPECT_EQ(ItemsOf(meeting.player), "") << "one split off the stack of 2, then the last one";
        EXPECT_EQ(meeting.record->get_Standing(), 4);
    }
}

// The demanded goods: the most valuable eligible item even for a demand of 0; important items are never
// taken, so with nothing else nothing moves; either way the dialogue closes.
TEST(PlayerUnit, DemandedGoodsTakeTheMostValuableEligibleItems)
{
    const struct
    {
        int32_t demanded;
        bool importantOnly;
        const char* kept;
        const char* handed;
    } cases[] = {
        {0, false, "Coin:1 Ring:1", "Gem:1"},
        {45, false, "Coin:1", "Gem:1 Ring:1"},
        {0, true, "Coin:1 Ring:1 Gem:1", ""},
    };
    for (const auto& c : cases)
    {
        Meeting meeting;
        for (auto [name, value] : {std::pair{"Coin", 1}, std::pair{"Ring", 20}, std::pair{"Gem", 30}})
            meeting.Give(meeting.player, name, 3, 1, value)->important = c.importantOnly;
        meeting.Option(7);
        meeting.deals->demanded = c.demanded;
        meeting.unit->Talk(meeting.partner);
        meeting.unit->ChooseOption(0);
        EXPECT_EQ(meeting.Node(), "closed");
        EXPECT_FALSE(meeting.manager->get_Paused());
        EXPECT_EQ(ItemsOf(meeting.player), c.kept) << c.demanded;
        EXPECT_EQ(ItemsOf(meeting.partner), c.handed) << c.demanded;
    }
}

// Standing changes during a dialogue are said when it closes, in arrival order; outside one at once.
TEST(PlayerUnit, ReputationLinesWaitForTheDialogueToClose)
{
    const SceneLines lines({{"Reputation", "Reputation {0}"}});
    Meeting meeting;
    meeting.Option(1);
    meeting.unit->Talk(meeting.partner);
    meeting.record->ChangeStanding(2);
    meeting.record->ChangeStanding(-3);
    EXPECT_TRUE(QueuedTexts(meeting.said).empty());
    meeting.unit->ChooseOption(0);
    EXPECT_EQ(QueuedTexts(meeting.said), (std::vector<std::string>{"Reputation +2", "Reputation -3"}));
    meeting.record->ChangeStanding(1);
    EXPECT_EQ(QueuedTexts(meeting.said).back(), "Reputation +1");
}

// Both sides leave before either is added: a stack given and one of the kind received stay apart.
// Closing the trade panel without a confirm restores the splits; after a confirm it does not.
TEST(PlayerUnit, TradeMovesEverythingOutBeforeAddingAndAnAbandonedTradeRestoresSplits)
{
    Meeting meeting(false, true);
    Ref<M::Item> mine = meeting.Give(meeting.player, "Rope", 1, 2, 1);
    Ref<M::Item> theirs = meeting.Give(meeting.partner, "Rope", 1, 3, 1);
    Ref<M::Item> lamp = meeting.Give(meeting.partner, "Lamp", 1, 1, 5);
    meeting.unit->partner = meeting.partner;
    meeting.manager->SetPaused(true);
    Ref<M::Inventory::ItemList> given = brenic::New<M::Inventory::ItemList>();
    given->Add(mine);
    Ref<M::Inventory::ItemList> received = brenic::New<M::Inventory::ItemList>();
    received->Add(theirs);
    received->Add(lamp);
    meeting.unit->Trade(given, received);
    EXPECT_EQ(ItemsOf(meeting.player), "Rope:3 Lamp:1");
    EXPECT_EQ(ItemsOf(meeting.partner), "Rope:2");

    meeting.trade->NotifyClosed();
    EXPECT_EQ(Heard(), std::vector<std::string>{"splits restored"});
    EXPECT_FALSE(meeting.manager->get_Paused());
}

// At most the required count moves; with fewer held, all of them.
TEST(PlayerUnit, TheExchangeMovesAtMostTheRequiredCount)
{
    for (auto [held, moved] : {std::pair{3, 2}, std::pair{1, 1}})
    {
        Meeting meeting;
        Ref<M::Item> token = nullptr;
        for (int i = 0; i < held; ++i)
            token = meeting.Give(meeting.player, "Token", 3, 1, 1);
        meeting.deals->required = token;
        meeting.deals->requiredCount = 2;
        meeting.unit->OpenExchange(meeting.partner);
        EXPECT_TRUE(meeting.manager->get_Paused());
        meeting.unit->Exchange();
        EXPECT_EQ(Heard(), std::vector<std::string>{"exchanged " + std::to_string(moved)}) << held;
    }
}
// The character is a copy of the prefab at the flow's placement; the unit leads, so the mode is entered
// before the record binds the character; the statistics button is never selected, which would disable
// it: the character sheet opens from it whether or not points wait to be spent.
TEST(PlayerUnit, SpawnsWhereTheFlowPlacedItLeadsThenBindsTheRecord)
{
    Meeting meeting(true);
    Ref<M::PlayerCharacter> spawned = meeting.unit->get_Character();
    ASSERT_TRUE(Exists(spawned));
    EXPECT_NE(spawned, meeting.player);
    EXPECT_EQ(Utf8(spawned->get_name()), "Hero");
    EXPECT_EQ(spawned->get_Position().x, 3.0f);
    EXPECT_EQ(spawned->get_Position().z, 4.0f);
    EXPECT_EQ(meeting.manager->get_Leader(), Ref<M::Unit>(meeting.unit));
    EXPECT_EQ(meeting.started, (std::vector<std::string>{"mode entered", "character bound"}));

    Ref<M::UiButton> statistics = meeting.hud->GetButton(3);
    const int32_t level = meeting.record->get_Level();
    EXPECT_FALSE(statistics->get_Selected());
    for (const int32_t luck : {5 + level, 4 + level, 6 + level})
    {
        meeting.record->SetAttributes(5, 5, 5, 5, luck);
        EXPECT_FALSE(statistics->get_Selected()) << luck;
    }
}

// Each effect put on the character shows in an icon lent by the hub's pool, which takes it back when
// the effect ends; with every icon lent out an effect goes without.
TEST(PlayerUnit, EffectsBorrowTheirIconsFromTheHudsPool)
{
    Meeting meeting;
    Ref<M::StatusEffect> effects[3];
    for (auto& effect : effects)
    {
        effect = meeting.Object("Effect")->AddComponent<M::StatusEffect>();
        meeting.player->AddEffect(effect);
    }
    ASSERT_TRUE(Exists(effects[0]->get_Icon()));
    ASSERT_TRUE(Exists(effects[1]->get_Icon()));
    EXPECT_NE(effects[0]->get_Icon(), effects[1]->get_Icon());
    EXPECT_FALSE(Exists(effects[2]->get_Icon())) << "the pool holds two";
    EXPECT_EQ(meeting.icons->activeItems->get_Count(), 2);

    Ref<M::StatusIcon> freed = effects[0]->get_Icon();
    meeting.player->RemoveEffect(effects[0]);
    EXPECT_EQ(meeting.icons->activeItems->get_Count(), 1);
    EXPECT_FALSE(Exists(effects[0]->get_Icon()));
    Ref<M::StatusEffect> next = meeting.Object("Effect")->AddComponent<M::StatusEffect>();
    meeting.player->AddEffect(next);
    EXPECT_EQ(next->get_Icon(), freed) << "the returned icon is lent again";
    meeting.player->RemoveEffect(effects[2]);
    EXPECT_EQ(meeting.icons->activeItems->get_Count(), 2) << "an effect without an icon returns none";
}

TEST(PlayerUnit, TheWeaponChangeShowsTheWeaponsIconWithItsAmmunitionText)
{
    Meeting meeting;
    Ref<PE::GameObject> holder = meeting.Object("Weapon icon");
    Ref<M::UiCaptionedIcon> shown = holder->AddComponent<M::UiCaptionedIcon>();
    shown->caption = holder->AddComponent<M::UiIconCaption>();
    meeting.hud->weaponIcon = shown;
    Ref<CountedSling> sling = meeting.Object("Sling")->AddComponent<CountedSling>();
    meeting.player->defaultWeapon = sling;
    meeting.player->RefreshWeapon();
    EXPECT_TRUE(shown->get_HasCaption()) << "the ammunition text";
    meeting.player->defaultWeapon = meeting.Object("Club")->AddComponent<M::Weapon>();
    meeting.player->RefreshWeapon();
    EXPECT_FALSE(shown->get_HasCaption()) << "a weapon without ammunition has no text";
}

// A delayed button hides the HUD and leaves 2 s later; a further button shows its dialog, whose answer
// leaves once however often the button was pressed.
TEST(PlayerUnit, DelayedButtonsHideTheHudAndFurtherButtonsAskFirst)
{
    Meeting meeting;
    // What a click of the button calls.
    auto click = [&](const char* handler, Ref<M::UiButton> button) {
        M::RaiseEvent(brenic::NewDelegate<M::UiButton::ButtonHandler>(
                          Ref<System::Object>(meeting.unit),
                          brenic::FindMethod(brenic::ClassOf<M::PlayerUnit>(), handler, 1)),
                      Ref<System::Object>(button));
    };
    meeting.hud->SetOpen(true);
    click("OnDelayedButton", meeting.delayed[1]);
    EXPECT_FALSE(meeting.hud->IsOpen());
    EXPECT_TRUE(meeting.unit->IsInvoking(Text("Defeat")));
    EXPECT_FALSE(meeting.unit->IsInvoking(Text("LeaveScene")));
    meeting.unit->CancelInvoke();
    click("OnDelayedButton", meeting.delayed[0]);
    EXPECT_TRUE(meeting.unit->IsInvoking(Text("LeaveScene")));
    meeting.unit->CancelInvoke();

    Ref<M::ConfirmDialog> confirm = meeting.Object("Leave?")->AddComponent<M::ConfirmDialog>();
    confirm->set_enabled(false);
    confirm->root = meeting.Object("Leave? root")->AddComponent<M::UiElement>();
    confirm->root->SetShown(false);
    meeting.hud->subScreens = brenic::NewArrayOf<Ref<M::UiScreen>>(1);
    (*meeting.hud->subScreens)[0] = confirm;
    for (int i = 0; i < 2; ++i)
        click("OnFurtherButton", meeting.further[0]);
    EXPECT_TRUE(confirm->IsOpen());
    ASSERT_TRUE(confirm->Accepted);
    Ref<System::MulticastDelegate> combined = brenic::As<System::MulticastDelegate>(Ref<System::Object>(confirm->Accepted));
    EXPECT_FALSE(combined && combined->delegates && combined->delegates->GetLength() > 1) << "subscribed once";
}

// A won run's end, once the completed collection's closing has put the world back in play: the HUD hides,
// the level's playlist fades out from the frame after the end's over the 5 s a full volume would take (a
// quieter source fades faster: half of them from the playlist's half volume), and the scene leaves for the
// title 2 s on. The fade leaves the music silent: neither the level's music, which hears the world's return
// to play too, nor the playlist's next track brings it back.
TEST(PlayerUnit, TheEndOfAWonRunFadesTheMusicOutOverFiveSeconds)
{
    Meeting meeting(true);
    Ref<PE::GameObject> holder = meeting.Object("Music");
    Ref<M::MusicPlayer> music = holder->AddComponent<M::MusicPlayer>();
    music->source = holder->AddComponent<PE::AudioSource>();
    music->playlist = brenic::NewArrayOf<Ref<PE::AudioClip>>(2);
    (*music->playlist)[0] = GameTestClips::ToneClip("RunEnd0", 60.0);
    (*music->playlist)[1] = GameTestClips::ToneClip("RunEnd1", 60.0);
    music->playlistVolume = 0.5f;
    meeting.Object("Level music")->AddComponent<M::LevelMusic>();
    for (int frames = 0; music->get_FadeState() != M::MusicPlayer::kSteady || !music->source->get_isPlaying();
         ++frames)
    {
        ASSERT_LT(frames, 1000) << "the playlist never played";
        RunFrames(1);
    }
    meeting.flow->mission = meeting.Object("Mission")->AddComponent<M::Mission>();
    meeting.flow->mission->transitionSeconds = 0.1f;
    meeting.hud->SetOpen(true);
    M::SaveData::set_State(1);
    meeting.flow->Complete();
    int frames = 0;
    for (; M::SaveData::get_State() != 4 && frames < 100; ++frames)
    {
        EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kSteady) << "not while the closing plays";
        RunFrames(1);
    }
    ASSERT_EQ(M::SaveData::get_State(), 4);
    EXPECT_FALSE(meeting.hud->IsOpen());
    EXPECT_TRUE(meeting.unit->IsInvoking(Text("LeaveScene")));
    meeting.unit->CancelInvoke(Text("LeaveScene"));
    RunFrames(1);
    ASSERT_EQ(music->get_FadeState(), M::MusicPlayer::kFadingOut);
    for (frames = 0; music->get_FadeState() == M::MusicPlayer::kFadingOut && frames < 1000; ++frames)
        RunFrames(1);
    EXPECT_NEAR(frames, 125, 2) << "2.5 s";
    RunFrames(100);
    EXPECT_FALSE(music->source->get_isPlaying()) << "a next track followed the end";
    EXPECT_EQ(music->get_FadeState(), M::MusicPlayer::kSteady);
}

// The player's character does not name its unit as its controller: people who start a fight or a talk
// with the player reach the encounter's leader.
TEST(PlayerUnit, PeopleReachTheLeaderWhenThePlayersCharacterHasNoController)
{
    Meeting meeting;
    ASSERT_FALSE(meeting.player->get_Controller());
    EXPECT_EQ(M::BehaviourSteps::PlayerLeader(meeting.player), meeting.unit);
    meeting.Option(1);
    M::BehaviourSteps::StartConversation(meeting.player, meeting.partner);
    EXPECT_EQ(meeting.Node(), "Hello");
    meeting.unit->ChooseOption(0);
    M::BehaviourSteps::StartFight(meeting.player, meeting.partner);
    EXPECT_EQ(meeting.partner->attitude, -1);
    EXPECT_EQ(meeting.manager->get_Mode(), 2);
    EXPECT_FALSE(Exists(M::BehaviourSteps::PlayerLeader(nullptr)));
}

// Death ends the battle, pauses the encounter and is reported to the record once.
TEST(PlayerUnit, DeathEndsTheBattleAndPauses)
{
    Meeting meeting;
    meeting.manager->StartBattle(nullptr);
    ASSERT_EQ(meeting.manager->get_Mode(), 2);
    meeting.player->RaiseDied();
    meeting.player->RaiseDied();
    EXPECT_EQ(meeting.manager->get_Mode(), 1);
    EXPECT_TRUE(meeting.manager->get_Paused());
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "death reported"), 1);
}
// The scene names no play controller on the record: the defeat is the encounter's leader's to show. The
// fallen warden says so, takes no orders, and the scene comes back (with the respawn) a little later,
// where nothing showed and every tap walked the fallen warden about.
TEST(PlayerUnit, ADefeatIsShownAtOnceAndTheFallenWardenTakesNoOrders)
{
    Meeting meeting;
    Ref<M::GameFlow> flow = meeting.Object("Flow")->AddComponent<M::GameFlow>();
    flow->saveData = meeting.record;
    flow->manager = meeting.manager;
    M::SaveData::set_State(1);
    RunFrames(1);
    ASSERT_FALSE(Exists(meeting.record->controller));
    meeting.unit->OnGroundTapped(PE::Vector3::New(2, 0, 2));
    ASSERT_EQ(std::count(Heard().begin(), Heard().end(), "ground tapped"), 1);
    meeting.manager->StartBattle(nullptr);
    meeting.player->damage = meeting.player->maxHealth;
    meeting.player->RaiseDied();
    EXPECT_TRUE(flow->ended);
    EXPECT_EQ(M::SaveData::get_State(), 2) << "reset for the next life";
    EXPECT_TRUE(meeting.unit->IsInvoking(Text("Defeat")));
    const std::vector<std::string> said = QueuedTexts(meeting.said);
    EXPECT_NE(std::find(said.begin(), said.end(), "Defeated"), said.end());
    meeting.unit->CancelInvoke(Text("Defeat"));
    meeting.unit->OnGroundTapped(PE::Vector3::New(4, 0, 4));
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "ground tapped"), 1) << "the fallen warden walked";
    M::SaveData::set_State(0);
}

// Saving writes the record and the scene's containers only in exploration and never once the flow has
// ended; the preferences are flushed either way. A battle's start saves before it.
TEST(GameFlow, SavesTheRecordAndContainersOnlyInExploration)
{
    const struct
    {
        int32_t mode;
        bool ended;
        bool written;
    } cases[] = {{1, false, true}, {2, false, false}, {1, true, false}};
    for (const auto& c : cases)
    {
        Meeting meeting(true);
        Ref<M::SimpleOpenable> crate = meeting.Object("Crate")->AddComponent<M::SimpleOpenable>();
        crate->containerId = Text("Crate");
        meeting.Give(meeting.unit->get_Character(), "Rope", 1, 2, 1);
        if (c.mode == 2)
        {
            // The battle's start saves the world itself; the flow's own save then writes nothing.
            meeting.manager->StartBattle(nullptr);
            EXPECT_TRUE(PE::PlayerPrefs::HasKey(crate->get_ItemsKey()));
            PE::PlayerPrefs::DeleteKey(M::SaveData::get_ItemsKey());
            PE::PlayerPrefs::DeleteKey(crate->get_ItemsKey());
        }
        meeting.flow->ended = c.ended;
        meeting.flow->Save();
        EXPECT_EQ(PE::PlayerPrefs::HasKey(M::SaveData::get_ItemsKey()), c.written) << c.mode << c.ended;
        EXPECT_EQ(PE::PlayerPrefs::HasKey(crate->get_ItemsKey()), c.written) << c.mode << c.ended;
    }
}
} // namespace GamePlayerUnitTests

using GamePlayerUnitTests::DealingBehaviour;
using GamePlayerUnitTests::RecordingTrade;
using GamePlayerUnitTests::RecordLog;
using GamePlayerUnitTests::TalkingMode;
PLIMO_DESCRIBE(TalkingMode, kGameUnitTestImage, "GamePlayerUnitTests", "TalkingMode") {}
PLIMO_DESCRIBE(DealingBehaviour, kGameUnitTestImage, "GamePlayerUnitTests", "DealingBehaviour")
{
    d.Field("dialogue", &DealingBehaviour::dialogue)
        .Field("acceptedKind", &DealingBehaviour::acceptedKind)
        .Field("demanded", &DealingBehaviour::demanded)
        .Field("required", &DealingBehaviour::required)
        .Field("requiredCount", &DealingBehaviour::requiredCount)
        .Field("reward", &DealingBehaviour::reward);
}
PLIMO_DESCRIBE(RecordLog, kGameUnitTestImage, "GamePlayerUnitTests", "RecordLog")
{
    d.Method("OnAttached", &RecordLog::OnAttached);
    d.Method("OnDied", &RecordLog::OnDied);
}
PLIMO_DESCRIBE(RecordingTrade, kGameUnitTestImage, "GamePlayerUnitTests", "RecordingTrade") {}
using GamePlayerUnitTests::CountedSling;
PLIMO_DESCRIBE(CountedSling, kGameUnitTestImage, "GamePlayerUnitTests", "CountedSling") {}
