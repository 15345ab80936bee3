/*
 * Checks how item caches, spots, hint givers and the game flow cooperate through flags stored in
 * PlayerPrefs. Each flag's key depends on the current save index, so the Caches fixture switches
 * to an index for the tests, clears its flags before and after, and puts the old index back. A
 * hint runs from a giver through its provider to the nearest unhinted cache, which is then marked,
 * and ends as text on the speech panel. Marker changes are read from a probe placed behind each
 * cache's mesh toggle.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Interface/MeshToggle.h"
#include "Game/Interface/SpeechPanel.h"
#include "Game/Interface/UiElement.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/HintGiver.h"
#include "Game/World/HintProvider.h"
#include "Game/World/ItemCache.h"
#include "Game/World/ItemHolder.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Item caches and the hints that point at them: the direction words, the holder and marker, the flags
// kept per save index, and hint givers sharing one provider.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameItemCacheTests
{
// Remembers the last state the toggle gave it; -1 before any.
class MarkerProbe : public M::UiElement
{
    PLIMO_CLASS(MarkerProbe, M::UiElement)
public:
    // A zeroed field would read as hidden, so the managed constructor sets -1 to keep "never told"
    // apart from "told to hide".
    void Ctor() { state = -1; }
    void SetShown(bool shown) override { state = shown ? 1 : 0; }
    int32_t state;
};

std::string Text(Ref<System::String> text)
{
    // Both branches are C strings, and the result is copied into the std::string before the
    // converted temporary goes away.
    return text ? brenic::Strings::ToUtf8(text).c_str() : "(null)";
}

Ref<System::String> Str(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// Two caches of a run under a save index of their own, the flow that lists them, the save record with its
// player facing +z at the origin, and a speech panel.
struct Caches
{
    // Must stay the first member: the initialisers below run in declaration order and call Object,
    // which already appends to this list.
    brenic::HeldRefs<PE::GameObject> made;
    // Read while the members are initialised, before the constructor body switches the index, so
    // it keeps the value to restore.
    int32_t savedIndex = M::SaveData::get_SaveIndex();
    Ref<M::GameFlow> flow = Object("Flow", {0, 0, 0})->AddComponent<M::GameFlow>();
    Ref<M::SaveData> save = Object("Save", {0, 0, 0})->AddComponent<M::SaveData>();
    Ref<M::PlayerCharacter> player = Object("Player", {0, 0, 0})->AddComponent<M::PlayerCharacter>();
    Ref<M::SpeechPanel> panel = Object("Speech", {0, 0, 0})->AddComponent<M::SpeechPanel>();
    // Near lies 3 to the left of the player and far lies 8 straight ahead, so distance and
    // direction word both tell the two apart.
    Ref<M::ItemCache> near = Cache("TestCacheNear", {-3, 0, 0});
    Ref<M::ItemCache> far = Cache("TestCacheFar", {0, 0, 8});

    Caches()
    {
        // Comes before Clear, because the keys to delete are formed under the index that is
        // current at that moment.
        M::SaveData::set_SaveIndex(9001);
        save->playerCharacter = player;
        flow->usedCaches = brenic::New<M::GameFlow::CacheList>();
        // Far is listed first, so a search that merely returned the first entry would not pass as
        // finding the nearest.
        flow->usedCaches->Add(far);
        flow->usedCaches->Add(near);
        // PlayerPrefs values can outlive a run, so flags left by a run that was cut short are
        // removed before the test looks at them.
        Clear();
    }
    ~Caches()
    {
        // The order matters: the flags are cleared while the test index is still current and the
        // caches still exist to name their keys. After that the index is restored and the objects
        // are destroyed, newest first.
        Clear();
        M::SaveData::set_SaveIndex(savedIndex);
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    void Clear()
    {
        // Touches the flags of the current index alone. A cache that a test has destroyed is
        // skipped, since its key is built from the cache.
        for (Ref<M::ItemCache> cache : {near, far})
            if (Exists(cache))
            {
                PE::PlayerPrefs::DeleteKey(M::ItemCache::HintedKey(cache));
                PE::PlayerPrefs::DeleteKey(M::ItemCache::TakenKey(cache));
            }
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // Puts the cache, holder, toggle and probe on one object and links them by hand, so each
    // change of the marker ends up in this cache's own probe.
    Ref<M::ItemCache> Cache(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> owner = Object(name, at);
        Ref<M::ItemCache> cache = owner->AddComponent<M::ItemCache>();
        cache->holder = owner->AddComponent<M::ItemHolder>();
        cache->marker = owner->AddComponent<M::MeshToggle>();
        cache->marker->marker = owner->AddComponent<MarkerProbe>();
        return cache;
    }
    // Makes a new giver on each call. Givers are tied together only through the provider they are
    // passed, and all write to the same panel, so a later line replaces an earlier one.
    Ref<M::HintGiver> Giver(Ref<M::HintProvider> provider)
    {
        Ref<M::HintGiver> giver = Object("Giver", {0, 0, 0})->AddComponent<M::HintGiver>();
        giver->provider = provider;
        giver->speechPanel = panel;
        return giver;
    }
    // Returns 1 for shown, 0 for hidden and -1 when the toggle has not yet been driven.
    static int32_t Marker(Ref<M::ItemCache> cache)
    {
        return brenic::CastClass<MarkerProbe>(cache->marker->marker)->state;
    }
};

TEST(ItemCache, TheDirectionWordNamesTheSectorTheTargetLiesInSeenAlongTheForwardDirection)
{
    // Sine and cosine of 45 degrees, about 0.7071, so the diagonal cases are unit vectors; 0.4848
    // and 0.8746 are the sine and cosine of 29 degrees.
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Vector3 d;
        const char* word;
    } cases[] = {
        {"ahead", {0, 0, 1}, "ahead"},
        {"29 degrees right", {0.4848f, 0, 0.8746f}, "ahead"},
        {"45 degrees right", {h, 0, h}, "ahead to the right"},
        {"right", {1, 0, 0}, "to the right"},
        {"135 degrees right", {h, 0, -h}, "behind to the right"},
        {"behind", {0, 0, -1}, "behind to the left"},
        {"45 degrees left", {-h, 0, h}, "ahead to the left"},
        {"left", {-1, 0, 0}, "behind to the left"},
        {"135 degrees left", {-h, 0, -h}, "behind to the left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(M::ItemCache::DirectionWord(c.d, Vector3::New(0, 0, 1))), c.word) << c.name;
    // Facing +x the world's +z lies to the left and -z to the right.
    EXPECT_EQ(Text(M::ItemCache::DirectionWord(Vector3::New(0, 0, -1), Vector3::New(1, 0, 0))),
              "to the right");
    // The same vector as the 45 degrees right case above; with the player facing +x it now lies 45
    // degrees to the left, so the word follows the facing and not the world axes.
    EXPECT_EQ(Text(M::ItemCache::DirectionWord(Vector3::New(h, 0, h), Vector3::New(1, 0, 0))),
              "ahead to the left");
}

TEST(ItemCache, TheHolderAndTheMarkerFollowTheHintedAndTakenFlagsOfTheSaveIndex)
{
    Caches scene;
    Ref<M::Item> lantern = scene.Object("Lantern", {0, 0, 0})->AddComponent<M::Item>();
    scene.near->Fill(nullptr);
    // Expecting 0 rather than the probe's initial -1 shows that Fill actively hides the marker
    // instead of leaving it alone.
    EXPECT_EQ(Caches::Marker(scene.near), 0) << "an empty cache shows no marker";
    scene.near->Fill(lantern);
    EXPECT_EQ(Caches::Marker(scene.near), 0) << "not hinted";
    EXPECT_EQ(lantern->get_transform()->get_parent(), scene.near->get_transform());

    // The same kind held: that item, nothing added; another kind is made from the prefab and held.
    Ref<M::Item> prefab = scene.Object("Lantern", {0, 0, 0})->AddComponent<M::Item>();
    // The prefab is a separate object of the same name, so getting the lantern back shows the
    // match is by kind and not by identity.
    EXPECT_EQ(scene.near->EnsureItem(prefab), lantern);
    EXPECT_EQ(scene.near->holder->get_Items()->get_Count(), 1);
    Ref<M::Item> ropePrefab = scene.Object("Rope", {0, 0, 0})->AddComponent<M::Item>();
    Ref<M::Item> rope = scene.near->EnsureItem(ropePrefab);
    ASSERT_TRUE(Exists(rope));
    EXPECT_NE(rope, ropePrefab);
    EXPECT_EQ(scene.near->holder->get_Items()->get_Count(), 2);
    EXPECT_TRUE(rope->IsSameKind(ropePrefab));

    scene.near->MarkHinted();
    EXPECT_EQ(Caches::Marker(scene.near), 1);
    EXPECT_TRUE(M::ItemCache::IsHinted(scene.near));
    EXPECT_FALSE(M::ItemCache::IsHinted(scene.far)) << "the flag is the cache's own";
    // Emptying the cache hides the marker but leaves the hinted flag stored, which is why putting
    // an item back two lines on shows the marker without a new hint.
    scene.near->Fill(nullptr);
    EXPECT_EQ(Caches::Marker(scene.near), 0);
    scene.near->EnsureItem(prefab);
    EXPECT_EQ(Caches::Marker(scene.near), 1) << "the marker shows the hinted flag again";
    EXPECT_FALSE(scene.near->IsTaken());
    scene.near->MarkTaken();
    EXPECT_TRUE(scene.near->IsTaken());
    // Taken outranks hinted: the hinted flag is still set, as the last check of this test
    // confirms, yet the marker is hidden.
    EXPECT_EQ(Caches::Marker(scene.near), 0);

    // A new game's index starts with neither flag.
    M::SaveData::set_SaveIndex(9002);
    EXPECT_FALSE(M::ItemCache::IsHinted(scene.near));
    EXPECT_FALSE(scene.near->IsTaken());
    // If the two flags shared a key, marking a cache as hinted would also mark it as taken.
    EXPECT_NE(Text(M::ItemCache::HintedKey(scene.near)), Text(M::ItemCache::TakenKey(scene.near)));
    // Going back is needed for the next check and also for the fixture, whose closing Clear
    // deletes keys under whichever index is current.
    M::SaveData::set_SaveIndex(9001);
    EXPECT_TRUE(M::ItemCache::IsHinted(scene.near));
}

TEST(ItemSpot, ASpotShowsItsMarkerByItsFlagAndNotWhenEmpty)
{
    Caches scene;
    for (const bool show : {true, false})
    {
        Ref<PE::GameObject> owner = scene.Object("Spot", {0, 0, 0});
        Ref<M::ItemSpot> spot = owner->AddComponent<M::ItemSpot>();
        spot->holder = owner->AddComponent<M::ItemHolder>();
        spot->marker = owner->AddComponent<M::MeshToggle>();
        spot->marker->marker = owner->AddComponent<MarkerProbe>();
        spot->showMarker = show;
        Ref<MarkerProbe> probe = brenic::CastClass<MarkerProbe>(spot->marker->marker);
        spot->Fill(scene.Object("Lantern", {0, 0, 0})->AddComponent<M::Item>());
        EXPECT_EQ(probe->state, show ? 1 : 0) << show;
        EXPECT_EQ(spot->holder->get_Items()->get_Count(), 1);
        // Forces the marker on first, so that even for the spot that never shows one the 0 below
        // must come from Fill(nullptr) and not from an earlier state.
        spot->marker->SetState(true);
        spot->Fill(nullptr);
        EXPECT_EQ(probe->state, 0) << "nothing to show";
    }
}

TEST(HintGiver, GiversSharingAProviderPointAtOneCacheAndTheSecondSaysItWasPointedOut)
{
    Caches scene;
    // The format text of the table, by the cache's id and variant.
    Ref<M::TextTable> table = brenic::CastClass<M::TextTable>(
        PE::ScriptableObject::CreateInstance(brenic::TypeObjectOf<M::TextTable>()));
    table->sections = brenic::NewArrayOf<Ref<M::TextSection>>(1);
    Ref<M::TextSection> section = brenic::New<M::TextSection>();
    section->key = Str("Hints");
    section->entries = brenic::NewArrayOf<Ref<M::TextEntry>>(1);
    (*section->entries)[0] = brenic::New<M::TextEntry>();
    (*section->entries)[0]->key = Str("Cache");
    (*section->entries)[0]->value = Str("Look {0}.");
    (*table->sections)[0] = section;
    // Id and variant pick the section and the entry of the table. The direction word replaces {0},
    // so "ahead" gives "Look ahead."
    for (Ref<M::ItemCache> cache : {scene.near, scene.far})
    {
        cache->textTable = table;
        cache->textId = Str("Hints");
        cache->textVariant = Str("Cache");
    }

    Ref<M::HintProvider> shared = scene.Object("Provider", {0, 0, 0})->AddComponent<M::HintProvider>();
    scene.Giver(shared)->Talk(scene.player);
    EXPECT_EQ(Text(scene.panel->text), "Look behind to the left.") << "the nearer cache, 3 to the left";
    EXPECT_EQ(scene.panel->get_Listener(), Ref<M::Character>(scene.player));
    EXPECT_TRUE(M::ItemCache::IsHinted(scene.near));
    EXPECT_EQ(Caches::Marker(scene.near), 1);
    // A new giver with the same provider: it does not search again, so far stays unhinted and is
    // left for the next provider to find.
    scene.Giver(shared)->Talk(scene.player);
    EXPECT_EQ(Text(scene.panel->text), "AlreadyPointed");

    // A provider of its own asks afresh: the far cache, straight ahead; then none is left.
    Ref<M::HintProvider> fresh = scene.Object("Provider", {0, 0, 0})->AddComponent<M::HintProvider>();
    // Near is already hinted, so the search passes over it although it is closer, 3 against 8.
    scene.Giver(fresh)->Talk(scene.player);
    EXPECT_EQ(Text(scene.panel->text), "Look ahead.");
    Ref<M::HintProvider> last = scene.Object("Provider", {0, 0, 0})->AddComponent<M::HintProvider>();
    scene.Giver(last)->Talk(scene.player);
    EXPECT_EQ(Text(scene.panel->text), "NothingLeft");
    // Destroyed by hand because the fixture holds game objects and the table is a scriptable
    // object.
    PE::Object::DestroyImmediate(table);
}

TEST(GameFlow, NearestUnhintedCacheSkipsHintedAndDestroyedCachesAndMeasuresOnTheGround)
{
    Caches scene;
    EXPECT_EQ(scene.flow->NearestUnhintedCache(Vector3::New(0, 0, 0)), scene.near);
    // Measured in x and z, far is 2 away and near about 6.7.
    EXPECT_EQ(scene.flow->NearestUnhintedCache(Vector3::New(0, -20, 6)), scene.far) << "height ignored";
    M::ItemCache::SetHinted(scene.far, 1);
    // Far is still the closer one from here, so near is chosen purely because far carries the
    // flag.
    EXPECT_EQ(scene.flow->NearestUnhintedCache(Vector3::New(0, 0, 6)), scene.near);
    // Destroys the cache component while the flow's list keeps its entry. With far hinted as well
    // nothing is left, and the answer is null instead of an error.
    PE::Object::DestroyImmediate(scene.near);
    EXPECT_EQ(scene.flow->NearestUnhintedCache(Vector3::New(0, 0, 0)), nullptr);
    scene.flow->usedCaches = nullptr;
    EXPECT_EQ(scene.flow->NearestUnhintedCache(Vector3::New(0, 0, 0)), nullptr);
}

TEST(GameFlow, AtStartAFlowThatNamesNoLiveCacheUsesEveryCacheOfTheScene)
{
    Caches scene;
    // Only the flow and the caches start here.
    scene.player->get_gameObject()->SetActive(false);
    scene.save->get_gameObject()->SetActive(false);
    // The list has to be dropped before the first frame, since that is when the flow starts and
    // decides which caches to use.
    scene.flow->usedCaches = nullptr;
    RunFrames(1);
    ASSERT_TRUE(scene.flow->usedCaches);
    EXPECT_EQ(scene.flow->usedCaches->get_Count(), 2);
    EXPECT_TRUE(scene.flow->usedCaches->Contains(scene.near));
    EXPECT_TRUE(scene.flow->usedCaches->Contains(scene.far));

    // A flow that names a live cache keeps its own list.
    Caches named;
    // The first fixture's caches are still alive, so four exist now. This fixture recorded 9001 as
    // the index to restore and is destroyed first, leaving the outer one to put back the original.
    named.player->get_gameObject()->SetActive(false);
    named.save->get_gameObject()->SetActive(false);
    // The list is far, then near, so this removes near. A count that stays at 1 after the frame
    // shows the scene was not searched.
    named.flow->usedCaches->RemoveAt(1);
    RunFrames(1);
    ASSERT_EQ(named.flow->usedCaches->get_Count(), 1);
    EXPECT_EQ(named.flow->usedCaches->get_Item(0), named.far);
}

TEST(GameFlow, TheSlotValueIsReadUnderTheFlowsKeyForTheCurrentSaveIndex)
{
    Caches scene;
    EXPECT_EQ(scene.flow->ReadSlotValue(), 0) << "no key format";
    scene.flow->slotKeyFormat = Str("Save{0}.TestSlotValue");
    // Formed once under index 9001 and kept, so the later writes and deletions hit the same key
    // whatever index is current by then.
    Ref<System::String> key = M::SaveData::FormatKey("Save{0}.TestSlotValue");
    PE::PlayerPrefs::DeleteKey(key);
    EXPECT_EQ(scene.flow->ReadSlotValue(), 0) << "absent";
    PE::PlayerPrefs::SetInt(key, 2);
    EXPECT_EQ(scene.flow->ReadSlotValue(), 2);
    M::SaveData::set_SaveIndex(9002);
    EXPECT_EQ(scene.flow->ReadSlotValue(), 0) << "another save index";
    M::SaveData::set_SaveIndex(9001);
    // The fixture clears cache flags alone, so a stored slot value would remain for the next run
    // if it were not deleted here.
    PE::PlayerPrefs::DeleteKey(key);
}
} // namespace GameItemCacheTests

using GameItemCacheTests::MarkerProbe;
PLIMO_DESCRIBE(MarkerProbe, kGameUnitTestImage, "GameItemCacheTests", "MarkerProbe")
{
    d.Field("state", &MarkerProbe::state);
}
