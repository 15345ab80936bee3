#include "Game/AI/PathPlanner.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Core/EventField.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/InventoryPanel.h"
#include "Game/Interface/Screens/InventoryScreen.h"
#include "Game/Interface/Screens/InventorySlot.h"
#include "Game/Interface/Screens/ItemDetailsPanel.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/LootChest.h"
#include "Game/Player/ExploreMode.h"
#include "Game/Player/GameSounds.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/CameraRig.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Exploring on walkable ground: refused walks when overloaded, selecting and walking up to things,
// following a target that moves, the statistics panel from the character, and throwables outside battle.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameExploreTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class NotedExplore : public M::ExploreMode
{
    PLIMO_CLASS(NotedExplore, M::ExploreMode)
public:
    void OnStatisticsChanged() override
    {
        Heard().push_back("statistics");
        M::ExploreMode::OnStatisticsChanged();
    }
};

class PanelLog : public System::Object
{
    PLIMO_CLASS(PanelLog, System::Object)
public:
    static void OnClosed(Ref<M::UiScreen>) { Heard().push_back("panel closed"); }
};

Ref<PE::AudioClip> Clip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return Ref<PE::AudioClip>::FromObject(static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}

// The player's character at the ground's origin in exploration, its unit's sounds on two sources and a
// hub holding only an inventory panel (switched off: it was built without its widgets).
struct Exploration
{
    WalkableGround ground{{{0, 0, 10}}};
    brenic::HeldRefs<PE::GameObject> made;
    Ref<M::EncounterManager> manager;
    Ref<M::SaveData> record;
    Ref<M::PlayerUnit> unit;
    Ref<NotedExplore> mode;
    Ref<M::PlayerCharacter> player;
    Ref<M::GameSounds> sounds;
    Ref<M::InventoryScreen> inventory;

    Exploration()
    {
        PE::PlayerPrefs::DeleteAll();
        M::SaveData::set_SaveIndex(1);
        Heard().clear();
        Object("Planner")->AddComponent<M::PathPlanner>();
        manager = Object("Manager")->AddComponent<M::EncounterManager>();
        record = Object("Record")->AddComponent<M::SaveData>();

        Ref<PE::GameObject> hub = Object("Hub");
        hub->SetActive(false);
        Ref<M::HubScreen> hud = hub->AddComponent<M::HubScreen>();
        inventory = Object("Inventory")->AddComponent<M::InventoryScreen>();
        inventory->set_enabled(false);
        inventory->add_Closed(brenic::NewDelegate<M::UiScreen::ScreenHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<PanelLog>(), "OnClosed", 1)));
        hud->subScreens = brenic::NewArrayOf<Ref<M::UiScreen>>(1);
        (*hud->subScreens)[0] = inventory;
        hub->SetActive(true);

        sounds = Object("Sounds")->AddComponent<M::GameSounds>();
        sounds->sources = brenic::NewArrayOf<Ref<PE::AudioSource>>(2);
        for (int32_t i = 0; i < 2; ++i)
            (*sounds->sources)[i] = Object("Source")->AddComponent<PE::AudioSource>();
        sounds->cue6 = Clip("refused");

        player = AddWalkingHero(Object("Hero"), Ground(0, 0), false);

        Ref<PE::GameObject> own = Object("Player");
        unit = own->AddComponent<M::PlayerUnit>();
        unit->saveData = record;
        unit->sounds = sounds;
        unit->character = player;
        mode = own->AddComponent<NotedExplore>();
        unit->modes = brenic::NewArrayOf<Ref<M::GameMode>>(3);
        (*unit->modes)[1] = mode;
        record->SetCharacter(player);
        RunFrames(1);
        manager->SetLeader(unit);
        manager->SetMode(1);
    }
    ~Exploration()
    {
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        PE::PlayerPrefs::DeleteAll();
        M::EncounterManager::get_Instance();
        M::HubScreen::get_Instance();
        M::GameSounds::get_Instance();
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    template <typename T = M::Item>
    Ref<T> Carry(const char* name, float weight)
    {
        Ref<T> item = Object(name)->AddComponent<T>();
        item->maxCount = 1;
        item->count = 1;
        item->unitWeight = weight;
        player->AddItem(item);
        return item;
    }
    Ref<M::LootChest> Chest(float x, float z)
    {
        Ref<PE::GameObject> object = Object("Chest");
        object->get_transform()->set_position(Ground(x, z));
        Ref<M::LootChest> chest = object->AddComponent<M::LootChest>();
        chest->containerId = brenic::Strings::FromUtf8("Chest");
        chest->presetContents = true;
        return chest;
    }
    // Until the character stops, at most the given frames.
    void Walk(int frames)
    {
        for (int i = 0; i < frames && player->mover->IsMoving(); ++i)
            RunFrames(1);
    }
};

// Carried weight 31 with a capacity of 3 x strength 10: a ground tap is refused and a selected chest out
// of reach is not walked to (cue 6); at 30 the same tap walks.
TEST(ExploreMode, AnOverloadedCharacterIsRefusedWalks)
{
    Exploration e;
    e.record->CarryPerStrength = 3.0f;
    e.record->SetAttributes(10, 5, 5, 5, 5);
    Ref<M::Item> load = e.Carry("Sack", 31.0f);
    e.unit->OnGroundTapped(Ground(3, 0));
    RunFrames(5);
    EXPECT_LT(e.player->get_Position().x, Ground(0.005f, 0).x) << "stays put";
    EXPECT_EQ(e.mode->get_State(), M::ExploreMode::kIdle);

    Ref<M::LootChest> chest = e.Chest(4, 0);
    e.unit->OnObjectTapped(chest);
    e.unit->OnObjectTapped(chest);
    EXPECT_EQ(e.mode->get_State(), M::ExploreMode::kIdle);
    EXPECT_EQ((*e.sounds->sources)[1]->get_clip(), e.sounds->cue6);

    load->unitWeight = 30.0f;
    e.unit->OnGroundTapped(Ground(3, 0));
    EXPECT_EQ(e.mode->get_State(), M::ExploreMode::kWalking);
    EXPECT_FALSE(Exists(e.mode->get_Target()));
    RunFrames(5);
    EXPECT_GT(e.player->get_Position().x, Ground(0.01f, 0).x) << "walks";
}

// The first tap selects; the second, within the interaction radius, opens the chest where the
// character stands.
TEST(ExploreMode, ASelectedChestWithinReachOpensWithoutWalking)
{
    Exploration e;
    Ref<M::LootChest> chest = e.Chest(0.6f, 0);
    e.unit->OnObjectTapped(chest);
    EXPECT_EQ(e.mode->get_Target(), Ref<M::Interactable>(chest));
    EXPECT_FALSE(chest->IsOpened());
    e.unit->OnObjectTapped(chest);
    EXPECT_TRUE(chest->IsOpened());
    EXPECT_FALSE(e.player->mover->IsMoving());
    EXPECT_FALSE(Exists(e.mode->get_Target()));
    EXPECT_EQ(e.unit->openContainer, Ref<M::StorageContainer>(chest));
}

// The chest moves away during the approach: the walk turns to its new place and still opens it there.
TEST(ExploreMode, AMovingTargetIsApproachedAgain)
{
    Exploration e;
    Ref<M::LootChest> chest = e.Chest(4, 0);
    e.unit->OnObjectTapped(chest);
    e.unit->OnObjectTapped(chest);
    ASSERT_EQ(e.mode->get_State(), M::ExploreMode::kApproaching);
    RunFrames(2);
    chest->set_Position(Ground(2, 3));
    RunFrames(1);
    const PE::Vector3 destination = e.player->mover->GetFinalDestination();
    const float dx = destination.x - chest->get_Position().x;
    const float dz = destination.z - chest->get_Position().z;
    EXPECT_LT(dx * dx + dz * dz, 1.0f) << "the new approach point lies within reach of the new place";
    e.Walk(200);
    EXPECT_TRUE(chest->IsOpened());
    EXPECT_EQ(e.mode->get_State(), M::ExploreMode::kIdle);
}

// Tapping the character selects it; tapping it again drops the selection and refreshes the statistics.
TEST(ExploreMode, TappingTheCharacterTwiceOpensTheStatistics)
{
    Exploration e;
    e.unit->OnObjectTapped(e.player);
    EXPECT_EQ(e.mode->get_Target(), Ref<M::Interactable>(e.player));
    EXPECT_TRUE(Heard().empty());
    e.unit->OnObjectTapped(e.player);
    EXPECT_FALSE(Exists(e.mode->get_Target()));
    EXPECT_EQ(Heard(), std::vector<std::string>{"statistics"});
}

// A throwable used from the inventory outside battle: cue 6 and the refusal, yet allowed, so the panel
// closes and the use sound plays; the item stays carried.
TEST(ExploreMode, AThrowableUsedOutsideBattleIsRefusedButClosesThePanel)
{
    Exploration e;
    Ref<M::ThrownExplosive> grenade = e.Carry<M::ThrownExplosive>("Grenade", 1.0f);
    grenade->useSound = Clip("pin");
    M::RaiseEvent(e.inventory->PrimaryAction, e.inventory, int32_t{0});
    EXPECT_EQ(Heard(), std::vector<std::string>{"panel closed"});
    EXPECT_EQ((*e.sounds->sources)[1]->get_clip(), e.sounds->cue6);
    EXPECT_EQ((*e.sounds->sources)[0]->get_clip(), grenade->useSound) << "after cue 6 of the use";
    EXPECT_EQ(e.player->GetItemAt(0), Ref<M::Item>(grenade));
}
// Choosing an item describes it on the readout beside the inventory screen; without one nothing is shown.
TEST(ExploreMode, AChosenItemIsDescribedOnTheInventoryReadout)
{
    Exploration e;
    e.Carry("Rope", 1.0f);
    M::RaiseEvent(e.inventory->SelectionChanged, e.inventory, int32_t{0});
    Ref<M::InventoryPanel> readout = e.inventory->get_gameObject()->AddComponent<M::InventoryPanel>();
    readout->ShowItemUse(false, 4);
    M::RaiseEvent(e.inventory->SelectionChanged, e.inventory, int32_t{0});
    EXPECT_TRUE(readout->itemUsable);
    EXPECT_EQ(readout->itemCost, 0);
}
} // namespace GameExploreTests

using GameExploreTests::NotedExplore;
using GameExploreTests::PanelLog;
PLIMO_DESCRIBE(NotedExplore, kGameUnitTestImage, "GameExploreTests", "NotedExplore") {}
PLIMO_DESCRIBE(PanelLog, kGameUnitTestImage, "GameExploreTests", "PanelLog")
{
    d.Method("OnClosed", &PanelLog::OnClosed);
}
