/*
 * Drives the self-playing unit through a hand-built HUD and checks what it schedules rather than
 * letting it play. Demo wires everything while the unit is inactive, a case adds kit and steps,
 * and Start then activates the unit and runs one frame. An Interact opens a panel and queues taps,
 * which TakeTaps turns into button names and delays and removes. Since those taps never play, the
 * cases raise the panels' events themselves, in the order the taps would, and check the goods
 * moved and the step completed. Frames last 0.02 s, which is where the frame counts come from.
 */
#include "Game/AI/NpcBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/Firearm.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemPane.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/TradeScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/UiCaptionedIcon.h"
#include "Game/Interface/UiIconCaption.h"
#include "Game/Interface/UiIconRow.h"
#include "Game/Interface/UiIconVisuals.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UnitPanel.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/StackItem.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Items/WearArmour.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Tests/Unit/TutorialFixture.h"
#include "Game/Tutorial/StepSequence.h"
#include "Game/Tutorial/TutorialPlayerUnit.h"
#include "Game/World/CameraRig.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The self-playing leader: its start-up, its walks, and the HUD taps it schedules for the container,
// the dialogue and the trade it runs, with the deals those taps lead to.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameTutorialUnitTests
{
using GameOrderFeedbackFixture::Text;
using GameOrderFeedbackFixture::Utf8;
using ItemList = System::Collections::Generic::List<Ref<M::Item>>;

// The trader's side: its dialogue, set by each case.
class TraderBehaviour : public M::NpcBehaviour
{
    PLIMO_CLASS(TraderBehaviour, M::NpcBehaviour)
public:
    // The record is ignored, so the same talk is offered whatever progress is stored.
    Ref<PE::Object> GetDialogue(Ref<M::SaveData>) override { return Ref<PE::Object>(dialogue); }

    Ref<M::DialogueAsset> dialogue;
};

// A scheduled tap as the cases write it down: the delay in seconds and the name of the button it
// would hit.
struct Tap
{
    float delay;
    std::string button;
};

bool operator==(const Tap& a, const Tap& b)
{
    // Delays are float values, so they match within 0.0001; the button names must match exactly.
    return std::fabs(a.delay - b.delay) < 1e-4f && a.button == b.button;
}

// The test library finds this operator through Tap's namespace and uses it to print a failed
// comparison as, say, "Chest 2 at 1".
std::ostream& operator<<(std::ostream& out, const Tap& tap)
{
    return out << tap.button << " at " << tap.delay;
}

// The scripted scene: a hub with its four buttons, action-point row, dialogue, container and trade panels,
// an info bar, a tap simulator, an empty step sequence, the marker pool and the character as prefabs, and
// the unit itself, not yet started.
struct Demo : GameTutorialFixture::TutorialHud
{
    Ref<M::EncounterManager> manager;
    Ref<M::SaveData> record;
    Ref<M::HubScreen> hud;
    Ref<M::ChoiceScreen> choice;
    Ref<M::TransferScreen> transfer;
    Ref<M::TradeScreen> trade;
    Ref<M::UiTapSimulator> taps;
    Ref<M::StepSequence> sequence;
    Ref<M::UnitPanel> infoBar;
    Ref<M::CameraRig> rig;
    // The template the unit copies its character from. It stays inactive; the character that acts
    // is unit->character, which exists only after Start.
    Ref<M::PlayerCharacter> prefab;
    Ref<M::TutorialPlayerUnit> unit;

    Demo()
    {
        // Stored values are wiped before the save slot is chosen and the record is made, so
        // nothing kept by an earlier case is read.
        PE::PlayerPrefs::DeleteAll();
        M::SaveData::set_SaveIndex(1);
        manager = Object("Manager")->AddComponent<M::EncounterManager>();
        record = Object("Record")->AddComponent<M::SaveData>();
        record->LevelThresholds->Add(100);
        record->CarryPerStrength = 3.0f;
        record->set_Strength(10);
        rig = Object("Rig")->AddComponent<M::CameraRig>();
        // The cases only read the rig's list of follow targets, so its own updates are switched
        // off.
        rig->set_enabled(false);

        Ref<PE::GameObject> hub = Object("Hub");
        // The hub is kept inactive until its buttons, point row and sub-screens are all in place,
        // and is switched on at the end of the wiring.
        hub->SetActive(false);
        hud = hub->AddComponent<M::HubScreen>();
        hud->buttons = brenic::NewArrayOf<Ref<M::UiButton>>(4);
        for (int32_t i = 0; i < 4; ++i)
            (*hud->buttons)[i] = Button(("Hud" + std::to_string(i)).c_str());
        hud->actionPoints = Object("Points")->AddComponent<M::UiIconRow>();
        choice = Choice();
        transfer = Transfer();
        trade = Trade();
        hud->subScreens = brenic::NewArrayOf<Ref<M::UiScreen>>(3);
        (*hud->subScreens)[0] = choice;
        (*hud->subScreens)[1] = transfer;
        (*hud->subScreens)[2] = trade;
        hub->SetActive(true);

        infoBar = Object("Info")->AddComponent<M::UnitPanel>();
        infoBar->firstCount = Label("Health");
        infoBar->secondCount = Label("Armour");
        // The ammunition text lies three objects deep, from status line to caption to label, and
        // each of them has to be made here.
        infoBar->statusLine = Object("Status")->AddComponent<M::UiCaptionedIcon>();
        infoBar->statusLine->caption = Object("Caption")->AddComponent<M::UiIconCaption>();
        infoBar->statusLine->caption->caption = Label("Ammo");

        taps = Object("Taps")->AddComponent<M::UiTapSimulator>();
        sequence = Object("Sequence")->AddComponent<M::StepSequence>();
        // The list starts empty; a case that needs a step adds it before Start, because the
        // sequence begins by itself about a second later.
        sequence->steps = brenic::New<M::StepSequence::StepList>();

        Ref<PE::GameObject> body = Object("Hero");
        body->SetActive(false);
        body->AddComponent<M::Inventory>();
        body->AddComponent<M::ItemStore>();
        prefab = body->AddComponent<M::PlayerCharacter>();
        prefab->mover = body->AddComponent<M::NavMover>();
        prefab->mover->agent = body->AddComponent<PE::AI::NavMeshAgent>();
        prefab->mover->obstacle = body->AddComponent<PE::AI::NavMeshObstacle>();
        prefab->mover->useAgent = true;
        prefab->maxHealth = 80;

        Ref<PE::GameObject> own = Object("Leader");
        own->SetActive(false);
        // This is also where the character will stand, and the walking test works out its
        // distances from it.
        own->get_transform()->set_position(Vector3::New(2, 0, 3));
        unit = own->AddComponent<M::TutorialPlayerUnit>();
        unit->saveData = record;
        unit->cameraRig = rig;
        unit->characterPrefab = prefab;
        unit->markersPrefab = pool;
        unit->tapSimulator = taps;
        unit->sequence = sequence;
        unit->infoBar = infoBar;
        // Empty but not null: cases add to this list directly, and a case without kit leaves it as
        // it is.
        unit->startItems = brenic::New<ItemList>();
    }
    ~Demo()
    {
        // The character may be listed already by Start. A double entry does no harm, as the loop
        // below finds the object gone the second time.
        if (Exists(unit) && Exists(unit->character))
            made.push_back(unit->character->get_gameObject());
        // The unit's copy of the marker pool is not listed by Start, so it is picked up here.
        if (Exists(unit) && Exists(unit->markers))
            made.push_back(unit->markers->get_gameObject());
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        // Cleared again at the end, so the values this case stored do not reach other tests.
        PE::PlayerPrefs::DeleteAll();
        // The caches let go of the destroyed services, so that nothing of the case outlives it.
        M::EncounterManager::get_Instance();
        M::HubScreen::get_Instance();
        M::SaveData::get_Instance();
        M::CameraRig::get_Instance();
    }
    // Starts the unit with one frame; the copies it makes are the case's to clear.
    void Start()
    {
        unit->get_gameObject()->SetActive(true);
        RunFrames(1);
        // A failed ASSERT leaves only this method, not the case that called it; here it keeps the
        // lines below from using a missing character.
        ASSERT_TRUE(Exists(unit->character));
        made.push_back(unit->character->get_gameObject());
        // The kit consists of copies too, so each carried item is listed beside the character.
        Ref<ItemList> carried = unit->character->GetItems();
        for (int32_t i = 0; i < carried->get_Count(); ++i)
            made.push_back(carried->get_Item(i)->get_gameObject());
    }
    Ref<M::ItemPane> Pane(const char* name, int32_t slotCount)
    {
        Ref<M::ItemPane> pane = Object(name)->AddComponent<M::ItemPane>();
        pane->slots = brenic::NewArrayOf<Ref<M::InventorySlot>>(slotCount);
        for (int32_t i = 0; i < slotCount; ++i)
        {
            // Pane name and index make the name that expected taps use, so slot 2 of the pane
            // "Chest" is "Chest 2".
            const std::string slotName = std::string(name) + " " + std::to_string(i);
            Ref<M::InventorySlot> slot = Object(slotName.c_str())->AddComponent<M::InventorySlot>();
            slot->visual = slot->get_gameObject()->AddComponent<M::UiItemSlotVisual>();
            (*pane->slots)[i] = Named(slot, slotName);
        }
        pane->previousButton = Object("Previous")->AddComponent<M::UiButton>();
        pane->nextButton = Object("Next")->AddComponent<M::UiButton>();
        pane->pageLabel = Label("Page");
        return pane;
    }
    Ref<M::TransferScreen> Transfer()
    {
        Ref<PE::GameObject> object = Object("Transfer");
        Ref<M::TransferScreen> screen = object->AddComponent<M::TransferScreen>();
        screen->root = object->AddComponent<M::UiElement>();
        screen->closeButton = Button("Transfer close");
        screen->titleLabel = Label("TransferTitle");
        screen->loadLabel = Label("TransferLoad");
        // Four slots hold the three items of the fullest container used here, which leaves an
        // empty slot for the scheduling to skip.
        screen->containerPane = Pane("Chest", 4);
        screen->ownPane = Pane("Pack", 4);
        return screen;
    }
    Ref<M::TradeScreen> Trade()
    {
        Ref<PE::GameObject> object = Object("Trade");
        Ref<M::TradeScreen> screen = object->AddComponent<M::TradeScreen>();
        screen->root = object->AddComponent<M::UiElement>();
        screen->closeButton = Button("Trade close");
        screen->confirmButton = Button("Confirm");
        screen->titleLabel = Label("TradeTitle");
        screen->messageLabel = Label("TradeMessage");
        screen->loadLabel = Label("TradeLoad");
        Ref<PE::GameObject> deal = Object("Deal");
        deal->AddComponent<PE::MeshFilter>();
        deal->AddComponent<M::FillBarMesh>();
        screen->dealIndicator = deal->AddComponent<M::FillBar>();
        // The pane names tell the two sides apart in the expected taps: "Own" for the character's
        // goods, "Wares" for the trader's.
        screen->ownPane = Pane("Own", 4);
        screen->traderPane = Pane("Wares", 4);
        screen->offeredPane = Pane("Offered", 4);
        screen->requestedPane = Pane("Asked", 4);
        return screen;
    }
    Ref<M::Item> Thing(const char* name, int32_t value, Ref<M::Item> item = nullptr)
    {
        // Without an item a plain one is made on a new object of that name. A given item, such as
        // a firearm or a stack, is only filled in, and its object keeps its own name.
        if (!item)
            item = Object(name)->AddComponent<M::Item>();
        // Both counts are set to 1, so a caller that wants a stack must set its counts after this
        // call, as the shells do.
        item->maxCount = 1;
        item->count = 1;
        item->unitValue = value;
        item->shortName = Text(name);
        item->title = Text(name);
        return item;
    }
    // The taps waiting, in the order they were scheduled, each named by the button at its point; the
    // list is cleared.
    std::vector<Tap> TakeTaps()
    {
        std::vector<Tap> found;
        // This is the simulator's waiting list; emptying it below means that no tap fires in later
        // frames.
        Ref<M::UiTapSimulator::ScheduleList> pending = taps->get_Pending();
        for (int32_t i = 0; i < pending->get_Count(); ++i)
        {
            // A tap knows only the point it hits, so its button is found by comparing that point
            // with the position of each named button. A tap that meets none of them stays "?" and
            // fails the comparison visibly.
            const Vector3 at = pending->get_Item(i)->touch.ray.get_origin();
            std::string name = "?";
            for (const auto& [button, buttonName] : buttons)
                if (Vector3::Distance(button->GetPosition(), at) < 0.01f)
                    name = buttonName;
            found.push_back({pending->get_Item(i)->delay, name});
        }
        pending->Clear();
        return found;
    }
    // A trader with a unit and a dialogue whose one node offers a farewell (kind 1) and a trade (kind 2),
    // carrying items worth 1 each.
    Ref<M::NpcCharacter> Trader(int32_t wares)
    {
        Ref<PE::GameObject> body = Object("Trader");
        // Inactive while its parts are put together, then activated and given one frame before the
        // unit takes control of it.
        body->SetActive(false);
        body->get_transform()->set_position(Vector3::New(6, 0, 3));
        body->AddComponent<M::Inventory>();
        Ref<M::NpcCharacter> trader = body->AddComponent<M::NpcCharacter>();
        trader->maxHealth = 10;
        Ref<M::NpcUnit> npcUnit = Object("Trader unit")->AddComponent<M::NpcUnit>();
        npcUnit->character = trader;
        npcUnit->eye = npcUnit->get_transform();
        Ref<TraderBehaviour> behaviour = Object("Trader talk")->AddComponent<TraderBehaviour>();
        npcUnit->defaultBehaviour = behaviour;
        Ref<M::DialogueAsset> asset = Object("Talk")->AddComponent<M::DialogueAsset>();
        Ref<M::DialogueNode> node = brenic::New<M::DialogueNode>();
        node->text = Text("Want to trade?");
        node->options = brenic::New<M::DialogueNode::OptionList>();
        // The order matters: the farewell becomes option 0 and the trade option 1, which is why
        // the unit's tap is expected on "Option 1".
        for (int32_t kind : {1, 2})
        {
            Ref<M::DialogueOption> option = brenic::New<M::DialogueOption>();
            option->text = Text(" ");
            option->kind = kind;
            node->options->Add(option);
        }
        asset->nodes = brenic::New<M::DialogueAsset::NodeList>();
        asset->nodes->Add(node);
        behaviour->dialogue = asset;
        body->SetActive(true);
        RunFrames(1);
        trader->SetController(npcUnit);
        npcUnit->SwitchBehaviour(0);
        // The wares are added one by one, so ware i is expected in slot i of the trader's pane.
        for (int32_t i = 0; i < wares; ++i)
            trader->AddItem(Thing(("Ware " + std::to_string(i)).c_str(), 1));
        return trader;
    }
    Ref<M::TradeSlots> Slots(std::initializer_list<int32_t> slots)
    {
        // The numbers keep their order, and that is the order of the taps: {1, 0} taps slot 1
        // before slot 0. An empty list gives an array of length 0, not null.
        Ref<M::TradeSlots> holder = Object("Slots")->AddComponent<M::TradeSlots>();
        holder->slots = brenic::NewArrayOf<int32_t>(static_cast<int32_t>(slots.size()));
        int32_t i = 0;
        for (int32_t slot : slots)
            (*holder->slots)[i++] = slot;
        return holder;
    }
};

using Taps = std::vector<Tap>;

// Start-up: the copy stands at the unit turned 205 degrees with its starting kit carried and worn, the
// unit leads the exploration (the end-turn and statistics buttons are selected, the action row
// collapsed), and the steps begin a second later.
TEST(TutorialPlayerUnit, StartsTheCharacterWithItsKitAndTheStepsASecondLater)
{
    Demo demo;
    Ref<M::Firearm> gun = demo.Object("Gun")->AddComponent<M::Firearm>();
    demo.Thing("Gun", 5, Ref<M::Item>(gun));
    // The same number stands in the shells' stockKind below; this match makes them the gun's
    // ammunition.
    gun->ammoKind = 7;
    Ref<M::StackItem> shells = demo.Object("Shells")->AddComponent<M::StackItem>();
    demo.Thing("Shells", 1, Ref<M::Item>(shells));
    // These follow the call to Thing, which would otherwise set the counts back to 1.
    shells->stackable = true;
    shells->maxCount = 20;
    shells->count = 12;
    shells->stockKind = 7;
    Ref<M::WearArmour> vest = demo.Object("Vest")->AddComponent<M::WearArmour>();
    demo.Thing("Vest", 3, Ref<M::Item>(vest));
    demo.unit->startWeapon = gun;
    demo.unit->startArmour = vest;
    demo.unit->startItems->Add(Ref<M::Item>(shells));
    demo.unit->startItems->Add(demo.Thing("Rope", 1));
    Ref<M::ScriptStep> first = demo.Object("First step")->AddComponent<M::ScriptStep>();
    // Added before Start, so the step is waiting in the sequence when the second has passed.
    demo.sequence->steps->Add(first);
    demo.Start();

    Ref<M::PlayerCharacter> hero = demo.unit->character;
    EXPECT_NE(hero, demo.prefab);
    EXPECT_EQ(Utf8(hero->get_name()), "Hero");
    EXPECT_TRUE(hero->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(hero->get_Position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(hero->get_Position().z, 3.0f, 1e-4f);
    // Turned 205 degrees from +z: facing mostly back, a little to the left.
    const Vector3 facing = hero->get_transform()->get_forward();
    // The values are the sine and cosine of 205 degrees: -0.42262 along x and -0.90631 along z.
    EXPECT_NEAR(facing.x, -0.42262f, 1e-4f);
    EXPECT_NEAR(facing.z, -0.90631f, 1e-4f);
    EXPECT_EQ(demo.record->get_PlayerCharacter(), Ref<M::Character>(hero));
    std::vector<std::string> carried;
    for (int32_t i = 0; i < hero->GetItems()->get_Count(); ++i)
        carried.push_back(Utf8(hero->GetItems()->get_Item(i)->get_name()));
    // The listed items come first and in their order, then the weapon, then the armour, although
    // the weapon and armour were assigned first above.
    EXPECT_EQ(carried, (std::vector<std::string>{"Shells", "Rope", "Gun", "Vest"}));
    EXPECT_NE(hero->GetItems()->get_Item(0), Ref<M::Item>(shells)) << "copies, not the prefabs";
    EXPECT_EQ(hero->get_Equipped()->get_Count(), 2);
    // The 12 shells of kind 7 are counted for the equipped gun.
    EXPECT_EQ(Utf8(demo.infoBar->statusLine->caption->caption->get_Text()), "12") << "the weapon's line";

    EXPECT_EQ(demo.manager->get_Leader(), Ref<M::Unit>(demo.unit));
    EXPECT_EQ(demo.manager->get_Mode(), 1);
    EXPECT_TRUE(demo.hud->GetButton(2)->get_Selected());
    EXPECT_TRUE(demo.hud->GetButton(3)->get_Selected());
    EXPECT_FALSE(demo.hud->GetButton(0)->get_Selected());
    EXPECT_TRUE(demo.hud->actionPoints->collapsed);

    // Start has run one frame already, so this makes 46 frames or 0.92 s; the five below make 51
    // frames or 1.02 s.
    RunFrames(45);
    EXPECT_FALSE(first->started) << "0.92 s in";
    RunFrames(5);
    EXPECT_TRUE(first->started) << "1.02 s in";
    // The unit hands itself to the step as the actor, so the step's orders come back to its own
    // GoTo and Interact.
    EXPECT_EQ(first->actor, Ref<M::IActor>(demo.unit));
}

// The info bar follows the character: health and armour points, and the ammunition as the stock changes.
TEST(TutorialPlayerUnit, TheInfoBarFollowsTheCharacter)
{
    Demo demo;
    Ref<M::Firearm> gun = demo.Object("Gun")->AddComponent<M::Firearm>();
    demo.Thing("Gun", 5, Ref<M::Item>(gun));
    gun->ammoKind = 7;
    demo.unit->startWeapon = gun;
    demo.Start();
    Ref<M::PlayerCharacter> hero = demo.unit->character;

    // Healing makes the character report its health. The label is compared with the character's
    // own count, so the case does not depend on how points are worked out.
    hero->Heal(1.0f);
    EXPECT_EQ(Utf8(demo.infoBar->firstCount->get_Text()), std::to_string(hero->GetHealthPoints()));
    Ref<M::WearArmour> vest = demo.Object("Vest")->AddComponent<M::WearArmour>();
    demo.Thing("Vest", 3, Ref<M::Item>(vest));
    // Without some durability the armour check could pass by comparing one "0" with another, which
    // the EXPECT_NE below rules out.
    vest->durability = 4.0f;
    hero->AddItem(vest);
    hero->Equip(vest);
    EXPECT_EQ(Utf8(demo.infoBar->secondCount->get_Text()), std::to_string(hero->GetArmourPoints()));
    EXPECT_NE(hero->GetArmourPoints(), 0);

    Ref<M::StackItem> shells = demo.Object("Shells")->AddComponent<M::StackItem>();
    demo.Thing("Shells", 1, Ref<M::Item>(shells));
    shells->stackable = true;
    shells->maxCount = 20;
    shells->count = 6;
    shells->stockKind = 7;
    // Only the stock changes here; the gun is not equipped again, yet the line has to show the new
    // 6.
    hero->AddItem(shells);
    EXPECT_EQ(Utf8(demo.infoBar->statusLine->caption->caption->get_Text()), "6");
}

// Outside a battle the walk shows the destination mark; in one it does not. Walking up to an object
// stops 0.5 short of it on the line from the character; the camera follows the character alone.
TEST(TutorialPlayerUnit, WalksToPointsAndUpToObjects)
{
    Demo demo;
    demo.Start();
    Ref<M::PlayerCharacter> hero = demo.unit->character;
    // The unit puts its marks on its own copy of the pool, so Shown is pointed at that copy
    // instead of the prefab.
    demo.pool = demo.unit->markers;

    demo.unit->GoTo(Vector3::New(2, 0, 9));
    EXPECT_EQ(demo.Shown(), (std::vector<std::string>{"Goal"}));
    EXPECT_NEAR(hero->mover->get_Destination().z, 9.0f, 1e-4f);
    // Exactly one target: the walk must not leave a second one for the camera to follow.
    ASSERT_EQ(demo.rig->followTargets->get_Count(), 1);
    EXPECT_EQ(demo.rig->followTargets->get_Item(0), Ref<M::GameBehaviour>(hero));

    // The mark of the first walk would still be showing and would hide whether the battle walk
    // adds one.
    demo.unit->markers->HideAll();
    // Mode 2 is the battle; the unit started in mode 1.
    demo.manager->SetMode(2);
    demo.unit->GoTo(Vector3::New(2, 0, 7));
    EXPECT_EQ(demo.Shown(), (std::vector<std::string>{})) << "no mark in battle";
    EXPECT_NEAR(hero->mover->get_Destination().z, 7.0f, 1e-4f);

    Ref<M::StorageContainer> crate = demo.Object("Crate")->AddComponent<M::StorageContainer>();
    crate->get_transform()->set_position(Vector3::New(6, 0, 6));
    demo.unit->GoTo(Ref<PE::Object>(crate));
    // The container is remembered as soon as the walk is ordered, before the character arrives.
    EXPECT_EQ(demo.unit->openContainer, Ref<PE::Component>(crate));
    // From (2, 0, 3) the line to (6, 0, 6) is 3-4-5; 0.5 back along it.
    const Vector3 aim = hero->mover->get_Destination();
    // No frame has run since Start, so the character is still at (2, 0, 3). The way to the crate
    // is 4 along x and 3 along z, length 5, so 0.5 of it is 0.4 and 0.3, and the aim is (5.6,
    // 5.7).
    EXPECT_NEAR(aim.x, 6.0f - 0.4f, 1e-4f);
    EXPECT_NEAR(aim.z, 6.0f - 0.3f, 1e-4f);
}

// Container taps go from the last item slot to the first, 0.5 s apart from 1.0 s, skipping slots whose
// button is selected (the empty ones); the close button follows 1.0 s after the last, or at 1.5 s when
// there was none. Each tap's item moves to the character; the close completes the step.
TEST(TutorialPlayerUnit, EmptiesAContainerThroughScheduledTaps)
{
    Demo demo;
    Ref<M::ScriptStep> step = demo.Object("Loot step")->AddComponent<M::ScriptStep>();
    demo.sequence->steps->Add(step);
    demo.Start();
    // With the frame in Start this is 1.04 s, just past the second after which the sequence
    // begins.
    RunFrames(51);
    ASSERT_TRUE(step->started);

    Ref<M::StorageContainer> crate = demo.Object("Crate")->AddComponent<M::StorageContainer>();
    // The items fill slots 0, 1 and 2 in this order, and slot 3 stays empty. The first tap
    // therefore goes to "Chest 2" at 1.0 s, with no time spent on the empty slot.
    crate->Add(demo.Thing("Knife", 1));
    crate->Add(demo.Thing("Bandage", 1));
    crate->Add(demo.Thing("Lamp", 1));
    demo.unit->Interact(Ref<PE::Object>(crate));
    EXPECT_EQ(demo.TakeTaps(),
              (Taps{{1.0f, "Chest 2"}, {1.5f, "Chest 1"}, {2.0f, "Chest 0"}, {3.0f, "Transfer close"}}));
    // The chest's load line gives the character's load limit, as the run's does, not 0.
    ASSERT_GT(demo.record->get_CarryCapacity(), 0.0f);
    const std::string load = Utf8(demo.transfer->loadLabel->get_Text());
    const std::string limit = "/" + Utf8(M::ScreenTexts::FormatTenths(demo.record->get_CarryCapacity()));
    // Only the end of the label is compared, as the part before the slash is the current load. The
    // min keeps the start position from going below zero when the label is shorter than the limit;
    // the comparison then simply fails.
    EXPECT_EQ(load.substr(load.size() - std::min(load.size(), limit.size())), limit) << load;

    // The lamp is in slot 2, the one the first scheduled tap would hit.
    Ref<M::Item> lamp = crate->GetAt(2);
    demo.transfer->ContainerItemChosen->Invoke(demo.transfer, lamp);
    EXPECT_EQ(crate->get_Count(), 2);
    EXPECT_TRUE(demo.unit->character->GetItems()->Contains(lamp));
    // An empty slot counts as selected, so this slot shows that the panel was filled again after
    // the lamp left.
    EXPECT_TRUE((*demo.transfer->containerPane->slots)[2]->get_Selected()) << "the panel was refreshed";
    EXPECT_FALSE(step->completed);
    // Stands in for the tap on the close button. Up to here the step stays open, even though an
    // item has moved.
    demo.transfer->NotifyClosed();
    EXPECT_TRUE(step->completed);
    EXPECT_EQ(demo.sequence->get_Current(), nullptr);
    demo.transfer->ContainerItemChosen = nullptr;

    Ref<M::StorageContainer> empty = demo.Object("Empty")->AddComponent<M::StorageContainer>();
    // The sequence has no step left by now, and the interaction must still open the panel and
    // schedule its close.
    demo.unit->Interact(Ref<PE::Object>(empty));
    EXPECT_EQ(demo.TakeTaps(), (Taps{{1.5f, "Transfer close"}})) << "no item: the close alone";
}

// A dialogue option of any kind but trade changes nothing; the trade option closes the dialogue and opens
// the trade, whose taps take the wanted wares from 1.0 s, offer the own items from 1.0 s after that and
// confirm 1.0 s after the last; a confirmed trade moves the goods and taps close a second later, and the
// close completes the step.
TEST(TutorialPlayerUnit, TradesThroughTheSecondOption)
{
    // The delays fit a clock that starts at 1.0 s, moves on 0.5 s after each tap and another 0.5 s
    // after each group, even an empty one. With nothing to tap, confirm comes at 1.0 + 0.5 + 0.5 =
    // 2.0 s. For {1, 0} offered and {2} wanted: the ware at 1.0, own items at 2.0 and 2.5, confirm
    // at 3.5.
    struct Case
    {
        std::initializer_list<int32_t> offered;
        std::initializer_list<int32_t> wanted;
        Taps taps;
    } cases[] = {
        {{}, {}, {{2.0f, "Confirm"}}},
        {{0}, {}, {{1.5f, "Own 0"}, {2.5f, "Confirm"}}},
        {{1, 0}, {2}, {{1.0f, "Wares 2"}, {2.0f, "Own 1"}, {2.5f, "Own 0"}, {3.5f, "Confirm"}}},
        {{0}, {0, 1}, {{1.0f, "Wares 0"}, {1.5f, "Wares 1"}, {2.5f, "Own 0"}, {3.5f, "Confirm"}}},
    };
    for (const Case& c : cases)
    {
        // A new scene for each case, since an opened trade leaves handlers and panel contents
        // behind.
        Demo demo;
        // Two items fill own slots 0 and 1, the highest that a case offers; the trader's three
        // wares do the same for slot 2.
        demo.unit->startItems->Add(demo.Thing("Coin", 5));
        demo.unit->startItems->Add(demo.Thing("Pelt", 5));
        Ref<M::ScriptStep> step = demo.Object("Trade step")->AddComponent<M::ScriptStep>();
        demo.sequence->steps->Add(step);
        demo.Start();
        RunFrames(51);
        Ref<M::NpcCharacter> trader = demo.Trader(3);
        for (int32_t i = 0; i < trader->GetItems()->get_Count(); ++i)
            demo.made.push_back(trader->GetItems()->get_Item(i)->get_gameObject());

        // The offered slots come first and the wanted ones second, the reverse of the order in
        // which they are tapped.
        demo.unit->Interact(Ref<PE::Object>(trader), demo.Slots(c.offered), demo.Slots(c.wanted));
        EXPECT_EQ(demo.unit->partner, trader);
        EXPECT_EQ(Utf8(demo.choice->titleLabel->get_Text()), "Trader");
        EXPECT_EQ(demo.TakeTaps(), (Taps{{1.0f, "Option 1"}})) << "the second option";

        demo.choice->OptionChosen->Invoke(demo.choice, 0);
        EXPECT_EQ(demo.TakeTaps(), Taps{}) << "a farewell is not the scripted trade";
        // The talk is still held, so the trade option can be chosen next from the same panel.
        EXPECT_NE(demo.unit->dialogue, nullptr);

        demo.choice->OptionChosen->Invoke(demo.choice, 1);
        EXPECT_EQ(demo.unit->dialogue, nullptr);
        EXPECT_EQ(demo.choice->OptionChosen, nullptr) << "the dialogue's handlers left with its close";
        EXPECT_EQ(Utf8(demo.trade->titleLabel->get_Text()), "Trader");
        // The trade's taps are queued while the option is being handled, with no frame in between.
        EXPECT_EQ(demo.TakeTaps(), c.taps) << c.offered.size() << " offered, " << c.wanted.size() << " wanted";
    }

    // The loop above stops at the schedule; this second scene carries one trade through to its
    // close.
    Demo demo;
    demo.unit->startItems->Add(demo.Thing("Coin", 5));
    Ref<M::ScriptStep> step = demo.Object("Trade step")->AddComponent<M::ScriptStep>();
    demo.sequence->steps->Add(step);
    demo.Start();
    RunFrames(51);
    Ref<M::NpcCharacter> trader = demo.Trader(1);
    demo.unit->Interact(Ref<PE::Object>(trader), demo.Slots({0}), demo.Slots({0}));
    demo.choice->OptionChosen->Invoke(demo.choice, 1);
    // The taps queued for selecting and confirming are thrown away, so the later check sees only
    // what the confirmed trade adds.
    demo.TakeTaps();
    // Taken from the character after Start, because it carries a copy; the coin made above never
    // changes hands.
    Ref<M::Item> coin = demo.unit->character->GetItems()->get_Item(0);
    Ref<M::Item> ware = trader->GetItems()->get_Item(0);
    Ref<ItemList> given = brenic::New<ItemList>();
    given->Add(coin);
    Ref<ItemList> received = brenic::New<ItemList>();
    received->Add(ware);
    // The character's goods come first and the trader's second. The lists are passed directly, so
    // the panes need no selection.
    demo.trade->TradeConfirmed->Invoke(demo.trade, given, received);
    EXPECT_TRUE(trader->GetItems()->Contains(coin));
    EXPECT_TRUE(demo.unit->character->GetItems()->Contains(ware));
    EXPECT_EQ(demo.trade->ownStock->get_Count(), 1) << "the panel shows the new stock";
    EXPECT_EQ(demo.TakeTaps(), (Taps{{1.0f, "Trade close"}}));
    // The deal alone does not finish the step; the close below does, and it also takes the trade's
    // handler off the panel.
    EXPECT_FALSE(step->completed);
    demo.trade->NotifyClosed();
    EXPECT_TRUE(step->completed);
    EXPECT_EQ(demo.trade->TradeConfirmed, nullptr);
}
} // namespace GameTutorialUnitTests

using GameTutorialUnitTests::TraderBehaviour;
PLIMO_DESCRIBE(TraderBehaviour, kGameUnitTestImage, "GameTutorialUnitTests", "TraderBehaviour")
{
    // The talk is a managed reference, so it is named here as a field of the described class.
    d.Field("dialogue", &TraderBehaviour::dialogue);
}
