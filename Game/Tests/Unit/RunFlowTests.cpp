#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/Items/UniqueItem.h"
#include "Game/Progress/ItemCatalogue.h"
#include "Game/Progress/PrefsArrays.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/ItemCache.h"
#include "Game/World/ItemHolder.h"
#include "Game/World/NavMover.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The run's flow: the scene's start by run state, the key items hidden in the candidate caches and found
// again after a reload, the world saved on battle start and pause, and a defeat.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameRunFlowTests
{
std::string Text(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

int& StartedCount()
{
    static int count;
    return count;
}

int& ChangedCount()
{
    static int count;
    return count;
}

class FlowProbe : public System::Object
{
    PLIMO_CLASS(FlowProbe, System::Object)
public:
    static void OnStarted(Ref<M::GameFlow>) { ++StartedCount(); }
    static void OnChanged(Ref<M::StorageContainer>) { ++ChangedCount(); }
};

Ref<PE::AnimationCurve> Diagonal()
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    keys->Data()[0].Ctor(0, 0, 1, 1);
    keys->Data()[1].Ctor(1, 1, 1, 1);
    return PE::AnimationCurve::New(keys);
}

// A run of its own save index: the record (thresholds 100, 300, 600), the mode switch, four key items,
// six candidate caches of which the third receives the first item, a recovery container with a bandage
// as its kit, an intro object and the four start poses. The flow waits switched off until Start().
struct RunScene
{
    brenic::HeldRefs<PE::GameObject> made;
    int32_t savedIndex = M::SaveData::get_SaveIndex();
    int32_t savedState = M::SaveData::get_State();
    int32_t savedDifficulty = M::SaveData::get_Difficulty();
    Ref<M::SaveData> record = Record();
    Ref<M::EncounterManager> manager = Object("Encounter", {0, 0, 0})->AddComponent<M::EncounterManager>();
    Ref<PE::GameObject> flowObject = Object("Flow", {0, 0, 0});
    Ref<M::GameFlow> flow;
    std::vector<Ref<M::ItemCache>> caches;
    Ref<M::StorageContainer> recovery = Object("Recovery", {0, 0, 0})->AddComponent<M::StorageContainer>();
    Ref<PE::GameObject> intro = Object("Intro", {0, 0, 0});

    explicit RunScene(int32_t index = 9190)
    {
        M::SaveData::set_SaveIndex(index);
        M::SaveData::set_State(0);
        M::SaveData::set_Difficulty(1);
        recovery->containerId = brenic::Strings::FromUtf8("RunRecovery");
        flowObject->SetActive(false);
        flow = flowObject->AddComponent<M::GameFlow>();
        flow->saveData = record;
        flow->manager = manager;
        flow->mission = Object("Mission", {0, 0, 0})->AddComponent<M::Mission>();
        // A completed run's opening outlasts the cases that look at its start.
        flow->mission->transitionSeconds = 60.0f;
        flow->mission->keyItems = brenic::New<M::GameFlow::ItemList>();
        for (const char* name : {"Ash", "Brine", "Bone", "Tide"})
            flow->mission->keyItems->Add(
                Ref<M::Item>(Object(name, {0, 0, 0})->AddComponent<M::UniqueItem>()));
        flow->candidates = brenic::New<M::GameFlow::CacheList>();
        for (int i = 0; i < 6; ++i)
        {
            Ref<PE::GameObject> object = Object(("RunCache" + std::to_string(i)).c_str(), {float(i), 0, 0});
            Ref<M::ItemCache> cache = object->AddComponent<M::ItemCache>();
            cache->holder = object->AddComponent<M::ItemHolder>();
            flow->candidates->Add(cache);
            caches.push_back(cache);
        }
        flow->firstCache = caches[2];
        flow->recoveryContainer = recovery;
        flow->recoveryKit = brenic::New<M::GameFlow::ItemList>();
        flow->recoveryKit->Add(Object("Bandage", {0, 0, 0})->AddComponent<M::Item>());
        flow->introObject = intro;
        flow->startTransforms = brenic::NewArrayOf<Ref<PE::Transform>>(4);
        for (int i = 0; i < 4; ++i)
            (*flow->startTransforms)[i] = Object("Pose", {10.0f * float(i + 1), 0, 0})->get_transform();
        flow->add_Started(brenic::NewDelegate<M::GameFlow::FlowHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<FlowProbe>(), "OnStarted", 1)));
        StartedCount() = 0;
    }
    ~RunScene()
    {
        for (const char* key : {"Save{0}.KeyItemPlacement", "Save{0}.DeathCount", "Save{0}.BestProgress"})
            PE::PlayerPrefs::DeleteKey(M::SaveData::FormatKey(key));
        for (Ref<M::ItemCache> cache : caches)
            PE::PlayerPrefs::DeleteKey(M::ItemCache::TakenKey(Ref<PE::Object>(cache)));
        PE::PlayerPrefs::DeleteKey(recovery->get_ItemsKey());
        PE::PlayerPrefs::DeleteKey(recovery->get_OpenedKey());
        for (Ref<PE::GameObject> object : made)
            if (Exists(object))
                PE::Object::DestroyImmediate(object);
        M::SaveData::set_SaveIndex(savedIndex);
        M::SaveData::set_State(savedState);
        M::SaveData::set_Difficulty(savedDifficulty);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = NewObject(name);
        object->get_transform()->set_position(at);
        made.push_back(object);
        return object;
    }
    Ref<M::SaveData> Record()
    {
        Ref<PE::GameObject> object = Object("Record", {0, 0, 0});
        object->SetActive(false);
        Ref<M::SaveData> save = object->AddComponent<M::SaveData>();
        for (int32_t threshold : {100, 300, 600})
            save->LevelThresholds->Add(threshold);
        save->ProgressCurve = Diagonal();
        object->SetActive(true);
        return save;
    }
    void Start()
    {
        flowObject->SetActive(true);
        RunFrames(1);
    }
    // The cache each key item is in, by the key items' order; -1 for none.
    std::vector<int> Placement()
    {
        std::vector<int> where;
        for (int32_t k = 0; k < flow->mission->keyItems->get_Count(); ++k)
        {
            int found = -1;
            for (size_t c = 0; c < caches.size(); ++c)
            {
                Ref<M::ItemHolder::ItemList> held = caches[c]->holder->get_Items();
                for (int32_t i = 0; held && i < held->get_Count(); ++i)
                    if (Exists(held->get_Item(i)) &&
                        held->get_Item(i)->IsSameKind(flow->mission->keyItems->get_Item(k)))
                        found = int(c);
            }
            where.push_back(found);
        }
        return where;
    }
    // A character carrying the items named, each one of its own.
    Ref<M::PlayerCharacter> Carrier(int ordinary, bool withImportant)
    {
        Ref<PE::GameObject> body = Object("Carrier", {0, 0, 0});
        body->AddComponent<M::Inventory>();
        Ref<M::PlayerCharacter> carrier = body->AddComponent<M::PlayerCharacter>();
        carrier->mover = body->AddComponent<M::NavMover>();
        for (int i = 0; i < ordinary; ++i)
            carrier->AddItem(Object("Trinket", {0, 0, 0})->AddComponent<M::Item>());
        if (withImportant)
        {
            Ref<M::Item> letter = Object("Letter", {0, 0, 0})->AddComponent<M::Item>();
            letter->important = true;
            carrier->AddItem(letter);
        }
        return carrier;
    }
};

TEST(GameFlow, KeyItemsGoToTheFirstCacheAndThreeOthersAndComeBackFromTheSavedPlacement)
{
    // The draws are the run's own, by its save index: five runs.
    std::set<std::vector<int>> placements;
    for (int32_t seed : {1, 2, 3, 4, 5})
    {
        std::vector<int> placed;
        {
            RunScene run(9190 + seed);
            GetGlobalRandom().Seed(uint32_t(seed));
            run.Start();
            placed = run.Placement();
            ASSERT_EQ(placed.size(), 4u);
            EXPECT_EQ(std::count(placed.begin(), placed.end(), 2), 1) << "the first cache holds one" << seed;
            EXPECT_EQ(std::set<int>(placed.begin(), placed.end()).size(), 4u)
                << "four distinct caches" << seed;
            EXPECT_EQ(std::count(placed.begin(), placed.end(), -1), 0) << seed;
            EXPECT_EQ(run.flow->usedCaches->get_Count(), 4) << "two candidates emptied";
            EXPECT_TRUE(PE::PlayerPrefs::HasKey(M::GameFlow::get_PlacementKey()));
            // The run goes on in the next launch: the same caches from the saved placement.
            const std::string saved = Text(PE::PlayerPrefs::GetString(M::GameFlow::get_PlacementKey()));
            run.flowObject->SetActive(false);
            PE::Object::DestroyImmediate(run.flowObject);
            RunScene next(9190 + seed);
            PE::PlayerPrefs::SetString(M::GameFlow::get_PlacementKey(),
                                       brenic::Strings::FromUtf8(saved.c_str()));
            M::SaveData::set_State(1);
            GetGlobalRandom().Seed(uint32_t(seed) + 100);
            next.Start();
            EXPECT_EQ(next.Placement(), placed) << seed;
        }
        placements.insert(placed);
    }
    EXPECT_GT(placements.size(), 1u) << "the runs hide them apart";
}

// Hiding the key items leaves the world's stream where it was: the run's people and fights draw after it.
TEST(GameFlow, HidingTheKeyItemsDrawsNothingFromTheWorldsStream)
{
    RunScene run;
    GetGlobalRandom().Seed(11);
    const float expected = PE::Random::get_value();
    GetGlobalRandom().Seed(11);
    run.Start();
    ASSERT_EQ(run.flow->placedItems->get_Count(), 4);
    EXPECT_EQ(PE::Random::get_value(), expected);
}

// A scene that names no first cache, as a level built at start, hides the first key item in the candidate
// nearest the new run's start (x 10: the last cache, at x 5), and the others in distinct other caches.
TEST(GameFlow, WithoutANamedFirstCacheTheCacheNearestTheNewRunsStartHoldsAKeyItem)
{
    for (int32_t seed : {1, 2, 3})
    {
        RunScene run(9190 + seed);
        run.flow->firstCache = nullptr;
        run.Start();
        const std::vector<int> placed = run.Placement();
        EXPECT_EQ(std::count(placed.begin(), placed.end(), 5), 1) << seed;
        EXPECT_EQ(std::set<int>(placed.begin(), placed.end()).size(), 4u) << seed;
        EXPECT_EQ(std::count(placed.begin(), placed.end(), -1), 0) << seed;
    }
}

// A new run hands the character of the first attach its difficulty's start items, once; a key item
// taken from its cache marks that cache taken.
TEST(GameFlow, ANewRunGivesTheStartItemsOnceAndMarksTheCacheOfATakenKeyItem)
{
    RunScene run;
    run.flow->startItemSets = brenic::NewArrayOf<Ref<M::StartItemSet>>(2);
    for (int32_t difficulty = 0; difficulty < 2; ++difficulty)
    {
        Ref<M::StartItemSet> set = brenic::New<M::StartItemSet>();
        set->items = brenic::New<M::GameFlow::ItemList>();
        for (int32_t i = 0; i <= difficulty; ++i)
            set->items->Add(
                run.Object(difficulty == 0 ? "Map" : "Torch", {0, 0, 0})->AddComponent<M::Item>());
        (*run.flow->startItemSets)[difficulty] = set;
    }
    run.Start();
    Ref<M::PlayerCharacter> hero = run.Carrier(0, false);
    run.record->SetCharacter(hero);
    ASSERT_EQ(hero->GetItems()->get_Count(), 2) << "the two torches of difficulty 1";
    EXPECT_EQ(Text(hero->GetItems()->get_Item(0)->get_name()), "Torch");
    run.record->SetCharacter(hero);
    EXPECT_EQ(hero->GetItems()->get_Count(), 2) << "only the first attach";

    Ref<M::Item> taken = run.flow->placedItems->get_Item(0);
    Ref<M::ItemCache> cache = run.flow->CacheOf(taken);
    ASSERT_TRUE(Exists(cache));
    EXPECT_FALSE(cache->IsTaken());
    run.flow->OnKeyItemTaken(taken);
    EXPECT_TRUE(cache->IsTaken());
}

// A key item lying in its cache is the toucher's while he lives: the holder hands it to his inventory and
// the flow marks its cache taken, so that the next start leaves that cache empty. A dead character's touch,
// or a plain item in the holder, takes nothing.
TEST(GameFlow, AKeyItemTouchedInItsCacheByALivingCharacterIsCarriedAndItsCacheStaysEmptyAfter)
{
    std::string saved;
    int first = -1;
    {
        RunScene run;
        GetGlobalRandom().Seed(7);
        run.Start();
        first = run.Placement()[0];
        ASSERT_GE(first, 0);
        Ref<M::ItemCache> cache = run.caches[size_t(first)];
        Ref<M::Item> plain = run.Object("Pebble", {0, 0, 0})->AddComponent<M::Item>();
        cache->holder->Add(plain);

        Ref<M::PlayerCharacter> dead = run.Carrier(0, false);
        cache->holder->TouchedBy(Ref<M::Character>(dead));
        EXPECT_EQ(dead->GetItems()->get_Count(), 0) << "no health, no taking";
        EXPECT_FALSE(cache->IsTaken());

        Ref<M::PlayerCharacter> warden = run.Carrier(0, false);
        warden->maxHealth = 10.0f;
        cache->holder->TouchedBy(Ref<M::Character>(warden));
        ASSERT_EQ(warden->GetItems()->get_Count(), 1);
        Ref<M::Item> carried = warden->GetItems()->get_Item(0);
        EXPECT_TRUE(carried->IsSameKind(run.flow->mission->keyItems->get_Item(0)));
        EXPECT_EQ(carried->get_transform()->get_parent(), warden->get_Inventory()->get_transform());
        ASSERT_EQ(cache->holder->get_Items()->get_Count(), 1) << "the pebble stays";
        EXPECT_EQ(cache->holder->get_Items()->get_Item(0), plain);
        EXPECT_TRUE(cache->IsTaken());
        EXPECT_EQ(run.Placement()[0], -1);
        saved = Text(PE::PlayerPrefs::GetString(M::GameFlow::get_PlacementKey()));
        run.flowObject->SetActive(false);
        PE::Object::DestroyImmediate(run.flowObject);
        // Its taken flag outlives the scene, for the next start to read.
        run.caches.erase(run.caches.begin() + first);
    }
    RunScene next;
    PE::PlayerPrefs::SetString(M::GameFlow::get_PlacementKey(), brenic::Strings::FromUtf8(saved.c_str()));
    M::SaveData::set_State(1);
    next.Start();
    const std::vector<int> placed = next.Placement();
    EXPECT_EQ(placed[0], -1) << "its cache was emptied";
    EXPECT_EQ(std::count(placed.begin(), placed.end(), -1), 1) << "the others come back";
    EXPECT_EQ(next.flow->usedCaches->IndexOf(next.caches[size_t(first)]), -1);
}

// A damaged placement, or one saved for a scene with more candidates, is placed afresh, not indexed.
TEST(GameFlow, APlacementNamingNoCandidateIsRefusedWithoutChangingAnything)
{
    for (int32_t bad : {-1, 6, 1000})
    {
        RunScene run;
        Ref<brenic::Array<int32_t>> indices = brenic::NewArrayOf<int32_t>(4);
        for (int32_t i = 0; i < 4; ++i)
            (*indices)[i] = i;
        (*indices)[3] = bad;
        M::PrefsArrays::SetIntArray(M::GameFlow::get_PlacementKey(), indices);
        run.flow->placedItems = brenic::New<M::GameFlow::ItemList>();
        run.flow->placedCaches = brenic::New<M::GameFlow::CacheList>();
        EXPECT_FALSE(run.flow->LoadPlacement()) << bad;
        EXPECT_EQ(run.Placement(), std::vector<int>(4, -1)) << bad;
        EXPECT_EQ(run.flow->placedItems->get_Count(), 0);
    }
}

// A run quit while its closing played starts completed, and once its opening has played the world is
// back in play, which ends the game.
TEST(GameFlow, ACompletedRunsOpeningEndsTheGame)
{
    RunScene run;
    run.flow->mission->transitionSeconds = 0.1f;
    M::SaveData::set_State(3);
    run.Start();
    EXPECT_EQ(run.manager->get_Mode(), 0);
    EXPECT_EQ(M::SaveData::get_State(), 3);
    RunFrames(10);
    EXPECT_EQ(run.manager->get_Mode(), 1);
    EXPECT_EQ(M::SaveData::get_State(), 4);
    EXPECT_TRUE(run.flow->ended);
}

TEST(GameFlow, EachRunStateStartsTheSceneItsOwnWay)
{
    const struct
    {
        int32_t state;
        float poseX;
        bool places;
        int32_t mode;
        int32_t stateAfter;
        int kitItems;
    } cases[] = {// A new run opens as a run in progress: a quit from here on is continued.
                 {0, 10, true, 1, 1, 0},
                 {1, 20, true, 1, 1, 0},
                 {2, 30, true, 1, 1, 1},
                 {3, 40, false, 0, 3, 0},
                 {4, 0, false, 0, 4, 0}};
    for (const auto& c : cases)
    {
        RunScene run;
        M::SaveData::set_State(c.state);
        run.Start();
        EXPECT_EQ(run.flow->startPosition.x, c.poseX) << c.state;
        EXPECT_EQ(run.Placement() != std::vector<int>(4, -1), c.places) << c.state;
        EXPECT_EQ(run.manager->get_Mode(), c.mode) << c.state;
        EXPECT_EQ(M::SaveData::get_State(), c.stateAfter) << c.state;
        EXPECT_EQ(run.recovery->get_Count(), c.kitItems) << c.state;
        EXPECT_EQ(run.intro->get_activeSelf(), c.state != 2) << c.state;
        EXPECT_EQ(StartedCount(), 1) << c.state;
        // Subscribed to the record's deaths in every state: a defeat counts outside a completed run.
        run.record->NotifyCharacterDied(run.Carrier(0, false));
        EXPECT_EQ(M::GameFlow::get_DeathCount(), c.state == 3 ? 0 : 1) << c.state;
    }
}

TEST(GameFlow, ADefeatKeepsAShareOfTheOrdinaryItemsByProgressAndDifficulty)
{
    const struct
    {
        int32_t difficulty;
        int32_t experience;
        bool important;
        int kept;
    } cases[] = {{1, 0, false, 7}, {1, 600, false, 4}, {1, 0, true, 8}, {0, 0, true, 11}};
    for (const auto& c : cases)
    {
        RunScene run;
        M::SaveData::set_State(1);
        run.Start();
        M::SaveData::set_Difficulty(c.difficulty);
        run.record->set_Experience(c.experience);
        Ref<M::PlayerCharacter> carrier = run.Carrier(10, c.important);
        run.record->NotifyCharacterDied(carrier);
        EXPECT_EQ(run.recovery->get_Count(), c.kept) << c.difficulty << " " << c.experience;
        EXPECT_EQ(M::GameFlow::get_DeathCount(), 1);
        EXPECT_TRUE(run.flow->ended);
        EXPECT_EQ(M::SaveData::get_State(), 2) << "reset for the next life";
        EXPECT_FALSE(run.recovery->IsOpened());
    }
}

TEST(GameFlow, SavesOnBattleStartAndOnPauseButNotOnResumeOrOnceEnded)
{
    RunScene run;
    M::SaveData::set_State(1);
    run.record->set_Experience(300);
    run.Start();
    run.flow->OnApplicationPause(false);
    EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::GameFlow::get_BestProgressKey())) << "resuming saves nothing";
    run.flow->OnApplicationPause(true);
    EXPECT_NEAR(M::GameFlow::get_BestProgress(), 2.0f / 3.0f, 1e-5f);
    PE::PlayerPrefs::DeleteKey(M::GameFlow::get_BestProgressKey());
    run.manager->SetMode(2);
    EXPECT_TRUE(PE::PlayerPrefs::HasKey(M::GameFlow::get_BestProgressKey())) << "a battle's start saves";
    PE::PlayerPrefs::DeleteKey(M::GameFlow::get_BestProgressKey());
    run.flow->ended = true;
    run.manager->SetMode(1);
    run.manager->SetMode(2);
    EXPECT_FALSE(PE::PlayerPrefs::HasKey(M::GameFlow::get_BestProgressKey()));
}

TEST(GameFlow, TheNearestRespawnPlaceSkipsDestroyedPlacesAndAnOpenContainerShowsADroppedItem)
{
    RunScene run;
    run.flow->respawnPlaces = brenic::New<M::GameFlow::PlaceList>();
    std::vector<Ref<PE::MonoBehaviour>> places;
    for (float x : {1.0f, 5.0f, 5.0f})
    {
        Ref<M::RespawnPlace> place = brenic::New<M::RespawnPlace>();
        place->behaviour = run.Object("Place", {x, 0, 0})->AddComponent<M::ItemHolder>();
        run.flow->respawnPlaces->Add(place);
        places.push_back(place->behaviour);
    }
    EXPECT_EQ(run.flow->NearestRespawnPlace({0, 0, 0}), places[0]);
    PE::Object::DestroyImmediate(places[0]->get_gameObject());
    EXPECT_EQ(run.flow->NearestRespawnPlace({0, 0, 0}), places[1]) << "the first of equals";
    run.flow->respawnPlaces->Clear();
    EXPECT_FALSE(run.flow->NearestRespawnPlace({0, 0, 0}));

    // A container of the array that is gone never receives the item: the one standing does, every time.
    run.flow->containers = brenic::NewArrayOf<Ref<M::StorageContainer>>(3);
    for (int32_t i : {0, 2})
    {
        (*run.flow->containers)[i] = run.Object("Crate", {0, 0, 0})->AddComponent<M::StorageContainer>();
        PE::Object::DestroyImmediate((*run.flow->containers)[i]->get_gameObject());
    }
    (*run.flow->containers)[1] = run.recovery;
    run.recovery->add_Changed(brenic::NewDelegate<M::StorageContainer::ContainerHandler>(
        nullptr, brenic::FindMethod(brenic::ClassOf<FlowProbe>(), "OnChanged", 1)));
    ChangedCount() = 0;
    run.flow->DropIntoRandomContainer(run.Object("Key", {0, 0, 0})->AddComponent<M::Item>());
    EXPECT_EQ(run.recovery->get_Count(), 1);
    EXPECT_EQ(ChangedCount(), 0) << "a closed container";
    run.recovery->SetOpened(1);
    run.flow->DropIntoRandomContainer(run.Object("Ring", {0, 0, 0})->AddComponent<M::Item>());
    EXPECT_EQ(run.recovery->get_Count(), 2);
    EXPECT_EQ(ChangedCount(), 1) << "an open one is refreshed";
    run.recovery->SetOpened(0);
}
} // namespace GameRunFlowTests

using GameRunFlowTests::FlowProbe;
PLIMO_DESCRIBE(FlowProbe, kGameUnitTestImage, "GameRunFlowTests", "FlowProbe")
{
    d.Method("OnStarted", &FlowProbe::OnStarted);
    d.Method("OnChanged", &FlowProbe::OnChanged);
}
