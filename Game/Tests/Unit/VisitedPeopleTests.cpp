/*
 * Builds a small scene of engine objects for a test or case and drives the behaviours by hand: the
 * player is placed, the guard is ticked or a map event is raised, and then states, the talk
 * partner, the mover's destination or an indicator's visibility are read back. Visit wires the
 * person, the player, the save record and the flow together; Guard and Visited extend it with what
 * their behaviours need. PlayerPrefs outlive a scene, so the fixtures clear their keys before use
 * and again on teardown. The slot value, map and indicator must be in place before SetBehaviour
 * attaches the behaviour under test.
 */
#include "Game/AI/Behaviours/HailingGuardBehaviour.h"
#include "Game/AI/Behaviours/StandingTalkBehaviours.h"
#include "Game/AI/Behaviours/TraderBehaviour.h"
#include "Game/AI/Behaviours/VisitedPersonBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/CharacterSoundSet.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Progress/PersistentFlags.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/ExploredMap.h"
#include "Game/World/NavMover.h"
#include "Game/World/SmoothTurn.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

// The people the player visits: the guard who hails from his post while the saved slot value is 1, and
// the quest giver and trader whose indicators wait for their place to be explored.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameVisitedPeopleTests
{
// Counts the times it was asked to leave play.
class DepartingCharacter : public M::NpcCharacter
{
    PLIMO_CLASS(DepartingCharacter, M::NpcCharacter)
public:
    // Replaces the inherited handling without calling it, so a test can count departures while the
    // character stays in the scene.
    void OnDied() override { ++left; }
    int32_t left;
};

// The same format goes into the flow's slotKeyFormat and into SlotKey(), so the value a test
// stores is the one the flow reads. Changing one without the other would make every slot case look
// like an absent value.
constexpr const char* kSlotFormat = "Save{0}.TestHail";

// A person at the ground's origin, the save record naming the player and the player's unit, the flow
// that reads the slot value.
struct Visit
{
    // One box of side 40 around the ground's origin, so it reaches from -20 to 20 on both axes. As
    // the first member it is built before the objects that stand on it and destroyed after them.
    WalkableGround ground{{0, 0, 40}};
    // Must stay above the members below: their initialisers run in declaration order, and Object()
    // already appends to this list.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<PE::GameObject> owner = Object("Person", Ground(0, 0));
    Ref<DepartingCharacter> character = owner->AddComponent<DepartingCharacter>();
    Ref<M::NavMover> mover = owner->AddComponent<M::NavMover>();
    Ref<M::NpcUnit> unit = owner->AddComponent<M::NpcUnit>();
    Ref<M::SaveData> save = Object("Save", Ground(0, 0))->AddComponent<M::SaveData>();
    Ref<M::GameFlow> flow = Object("Flow", Ground(0, 0))->AddComponent<M::GameFlow>();
    Ref<M::PlayerCharacter> player;
    Ref<M::PlayerUnit> leader = Object("Leader", Ground(0, 0))->AddComponent<M::PlayerUnit>();

    Visit()
    {
        mover->agent = owner->AddComponent<PE::AI::NavMeshAgent>();
        // The agent is switched off before the obstacle joins the same object, so the person
        // stands as an obstacle and the tests move him through his transform.
        mover->agent->set_enabled(false);
        mover->obstacle = owner->AddComponent<PE::AI::NavMeshObstacle>();
        character->mover = mover;
        character->inventory = owner->AddComponent<M::Inventory>();
        character->maxHealth = 100;
        // The distances in the tests hang on this radius: a player 0.8 away counts as within
        // reach, one exactly 1.0 away does not.
        character->reachRadius = 1.0f;
        character->SetController(unit);
        unit->character = character;
        unit->eye = owner->get_transform();
        // Starts the player 20 away, far outside the reach of 1, so nothing is triggered until a
        // test calls PlayerAt.
        Ref<PE::GameObject> hero = Object("Player", Ground(0, -20));
        player = hero->AddComponent<M::PlayerCharacter>();
        player->mover = hero->AddComponent<M::NavMover>();
        player->maxHealth = 100;
        player->SetController(leader);
        save->playerCharacter = player;
        leader->saveData = save;
        flow->slotKeyFormat = brenic::Strings::FromUtf8(kSlotFormat);
        // A value left by an interrupted run would otherwise be read in the cases that need the
        // key to be absent.
        PE::PlayerPrefs::DeleteKey(SlotKey());
        // A fixed seed makes draws from the global generator repeat from run to run.
        GetGlobalRandom().Seed(7);
    }
    ~Visit()
    {
        PE::PlayerPrefs::DeleteKey(SlotKey());
        // Walks from the newest object to the oldest; with three objects i takes the values 2, 1,
        // 0, and an empty list skips the loop. Objects that a test or an exchange has already
        // destroyed still have an entry here, hence the check before destroying.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    static Ref<System::String> SlotKey() { return M::SaveData::FormatKey(kSlotFormat); }
    // Creates an object, moves it and keeps it in the list that the destructor clears. The move
    // comes before the caller adds components, so a component that looks at its position when
    // added already finds the final one.
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // Coordinates are relative to the ground's origin, where the person stands, so the distance to
    // him is simply the length of (x, z) until a test moves him.
    void PlayerAt(float x, float z) { player->get_transform()->set_position(Ground(x, z)); }
    Vector3 Heading() { return mover->GetFinalDestination(); }
};

// A guard at his post with a quiet point 3 to his left and a dialogue to offer.
struct Guard : Visit
{
    // The base part is complete by the time this runs, so owner and unit already exist.
    Ref<M::HailingGuardBehaviour> guard = owner->AddComponent<M::HailingGuardBehaviour>();

    Guard()
    {
        guard->post = Object("Post", Ground(0, 0))->AddComponent<M::GizmoMarker>();
        // How far from the post still counts as being there: later 0.3 away is at the post and 2
        // away is not.
        guard->post->gizmoRadius = 0.5f;
        // At 3 to the left it is 3.8 from a player at (0.8, 0), too far to silence a hail unless a
        // test moves it closer.
        guard->quietPoint = Object("Quiet", Ground(-3, 0))->get_transform();
        guard->dialogue = Object("Dialogue", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    }
    // Stores the slot value, attaches the behaviour and ticks once so that the guard settles into
    // standing or walking. A negative value leaves the key absent, which is a different case from
    // a stored 0.
    void Attach(int value)
    {
        if (value >= 0)
            PE::PlayerPrefs::SetInt(SlotKey(), value);
        unit->SetBehaviour(guard);
        guard->Tick(1);
    }
    // Hailed: the player's unit asked for the talk and the opened dialogue turned the guard to watch.
    bool Hailed()
    {
        const bool hailed = leader->partner == Ref<M::NpcCharacter>(character);
        // Clearing the partner makes the next call report only a later hail; otherwise an old one
        // would be seen again by the checks that expect none.
        leader->partner = nullptr;
        return hailed;
    }
};

TEST(HailingGuardBehaviour, HeHailsOnlyWhileTheSlotValueIsOneAndNeverNearTheQuietPoint)
{
    struct Case
    {
        const char* name;
        int slotValue; // -1: absent
        float playerX, playerZ;
        bool hailed;
    } cases[] = {
        {"value 1, the player 0.8 away", 1, 0.8f, 0, true},
        {"value 2", 2, 0.8f, 0, false},
        {"no value", -1, 0.8f, 0, false},
        {"value 1, the player out of reach", 1, 1.0f, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh scene per case also removes the stored key, so the case without a value cannot
        // see the 2 from the case before it.
        Guard scene;
        scene.Attach(c.slotValue);
        // The player is still 20 away here, which proves that a later change of state comes from
        // his approach and not from attaching.
        ASSERT_EQ(scene.guard->state, M::HailingGuardBehaviour::kAtPost);
        scene.PlayerAt(c.playerX, c.playerZ);
        scene.guard->Tick(1);
        EXPECT_EQ(scene.Hailed(), c.hailed);
        EXPECT_EQ(scene.guard->state,
                  c.hailed ? M::HailingGuardBehaviour::kWatching : M::HailingGuardBehaviour::kAtPost);
    }
    // A quiet point right beside the guard: the player within 0.5 of it is left alone.
    Guard scene;
    // Both player positions below are 0.8 from the guard, so his reach is the same in each and the
    // distance to the quiet point alone decides.
    scene.guard->quietPoint->set_position(Ground(0.6f, 0.2f));
    scene.Attach(1);
    scene.PlayerAt(0.8f, 0);
    scene.guard->Tick(1);
    EXPECT_FALSE(scene.Hailed()) << "0.28 from the quiet point";
    scene.PlayerAt(0, 0.8f);
    scene.guard->Tick(1);
    EXPECT_TRUE(scene.Hailed()) << "0.85 from it";
}

TEST(HailingGuardBehaviour, AfterATalkHeHailsAgainOnlyOnceThePlayerMovedAwayAndNeverAfterASelection)
{
    Guard scene;
    scene.Attach(1);
    scene.PlayerAt(0.8f, 0);
    scene.guard->Tick(1);
    ASSERT_TRUE(scene.Hailed());
    // The guard remembers where the player stood when hailed; the distances that end the watch are
    // measured from this point.
    EXPECT_FLOAT_EQ(scene.guard->watchedPoint.x, Ground(0.8f, 0).x);
    scene.PlayerAt(0.3f, 0.6f);
    scene.guard->Tick(1);
    EXPECT_EQ(scene.guard->state, M::HailingGuardBehaviour::kWatching) << "0.78 from where he stood";
    // At (0.3, 0.6) the player is about 0.67 from the guard and so within reach, yet a guard who
    // is watching does not hail again.
    EXPECT_FALSE(scene.Hailed());
    // 1.0 away and still within reach: back at the post, and the next tick hails.
    scene.PlayerAt(-0.5f, 0.5f);
    // From (0.8, 0) to (-0.5, 0.5) is about 1.39, which ends the watch, while the player is about
    // 0.71 from the guard himself.
    scene.guard->Tick(1);
    EXPECT_EQ(scene.guard->state, M::HailingGuardBehaviour::kAtPost);
    EXPECT_FALSE(scene.Hailed()) << "the tick that ends the watch does not hail";
    scene.guard->Tick(1);
    EXPECT_TRUE(scene.Hailed());

    // Selected once, he never hails again, not even after a new attachment.
    scene.guard->OnSelected(scene.player);
    EXPECT_TRUE(scene.guard->approached);
    // The hail above put him back on watch, so the player goes far away first and the ticks return
    // the guard to his post. Without that, the missing hail below could be explained by the watch
    // instead of the selection.
    scene.PlayerAt(5, 5);
    scene.guard->Tick(1);
    scene.guard->Tick(1);
    ASSERT_EQ(scene.guard->state, M::HailingGuardBehaviour::kAtPost);
    scene.PlayerAt(0.5f, 0);
    scene.guard->Tick(1);
    EXPECT_FALSE(scene.Hailed());
    scene.unit->SetBehaviour(scene.owner->AddComponent<M::HoldBehaviour>());
    scene.unit->SetBehaviour(scene.guard);
    // The first tick settles the state after attaching, as in Attach; the second is the one in
    // which an unselected guard would hail.
    scene.guard->Tick(1);
    scene.guard->Tick(1);
    EXPECT_FALSE(scene.Hailed());
}

TEST(HailingGuardBehaviour, PushedOffHisPostHeWalksBackAndDormantHeLeavesPlay)
{
    Guard scene;
    // Four away from where the guard stands, well beyond the post's radius of 0.5, so the first
    // tick has to send him walking.
    scene.guard->post->get_transform()->set_position(Ground(4, 0));
    scene.Attach(0);
    ASSERT_EQ(scene.guard->state, M::HailingGuardBehaviour::kWalking);
    EXPECT_FLOAT_EQ(scene.Heading().x, Ground(4, 0).x);
    scene.guard->OnPausedChanged(true);
    // Stopping shows as a destination equal to his own position.
    EXPECT_FLOAT_EQ(scene.Heading().x, scene.character->get_Position().x) << "paused while walking stops him";
    // No frames run in this test, so the walk is replaced by placing him: 3.7 is 0.3 short of the
    // post and inside its radius.
    scene.owner->get_transform()->set_position(Ground(3.7f, 0));
    scene.guard->Tick(1);
    EXPECT_EQ(scene.guard->state, M::HailingGuardBehaviour::kAtPost);
    // Two away from the post stands for being pushed; the next tick must notice it and set the
    // destination again.
    scene.owner->get_transform()->set_position(Ground(2, 0));
    scene.guard->Tick(1);
    EXPECT_EQ(scene.guard->state, M::HailingGuardBehaviour::kWalking);
    EXPECT_FLOAT_EQ(scene.Heading().x, Ground(4, 0).x);
    scene.guard->OnDormantChanged(false);
    // Waking up must not count as leaving; only the change to dormant below does.
    EXPECT_EQ(scene.character->left, 0);
    scene.guard->OnDormantChanged(true);
    EXPECT_EQ(scene.character->left, 1);
}

// An explored-area map at the ground's origin (10 by 10 cells of 1) and an indicator under the person.
struct Visited : Visit
{
    Ref<M::ExploredMap> map = nullptr;
    Ref<M::StatusIndicator> indicator = nullptr;

    void AddMap()
    {
        // Exploration is saved under this key, and an area explored in an earlier run would make
        // the indicator appear at once.
        PE::PlayerPrefs::DeleteKey(M::ExploredMap::GetSaveKey());
        // The map's corner sits at -5 on both axes, so its cells cover -5 to 5 around the person
        // and include the places at (4, 4) and (-4, -4) revealed later.
        map =
            Object("Map", Vector3::New(WalkableGround::kOriginX - 5, 0, -5))->AddComponent<M::ExploredMap>();
        map->mapCamera = Object("Map camera", Ground(0, 0))->AddComponent<PE::Camera>();
        map->mapCamera->set_orthographic(true);
        // The frame runs after the camera is assigned, so the map has it from its first frame on.
        RunFrames(1);
    }
    // Parents the indicator under the person, where the behaviour finds it by itself; call this
    // before SetBehaviour.
    Ref<M::StatusIndicator> AddIndicator()
    {
        Ref<PE::GameObject> marker = Object("Indicator", Ground(0, 0));
        marker->get_transform()->set_parent(owner->get_transform());
        indicator = marker->AddComponent<M::StatusIndicator>();
        return indicator;
    }
    // The voice that says the noticed cue; its clip tells whether the cue played.
    Ref<PE::AudioSource> AddVoice()
    {
        Ref<M::CharacterAnimator> animator = owner->AddComponent<M::CharacterAnimator>();
        character->animator = animator;
        animator->turner = owner->AddComponent<M::SmoothTurn>();
        animator->turner->target = character;
        animator->sounds = owner->AddComponent<M::CharacterSoundSet>();
        animator->sounds->voiceSource = owner->AddComponent<PE::AudioSource>();
        ::AudioClip& clip = *static_cast<::AudioClip*>(
            ::Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
        // The clip is no game object, so it cannot go into the made list; the wrapper is held here
        // until the destructor destroys it.
        clips.push_back(Ref<PE::AudioClip>::FromObject(
            static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip))));
        // Kept apart so that a test can compare it with the voice source's current clip.
        noticeClip = clips.back();
        animator->sounds->noticeClip = noticeClip;
        return animator->sounds->voiceSource;
    }
    // Runs before the base destructor, so the clips go first and the person's objects afterwards.
    ~Visited()
    {
        PE::PlayerPrefs::DeleteKey(M::ExploredMap::GetSaveKey());
        for (Ref<PE::AudioClip> clip : clips)
            PE::Object::DestroyImmediate(clip);
    }
    brenic::HeldRefs<PE::AudioClip> clips;
    Ref<PE::AudioClip> noticeClip = nullptr;
    // Needs AddIndicator first, since the indicator starts as null. Reads the object's own flag,
    // so the state of its parent does not matter.
    bool Shown() { return indicator->get_gameObject()->get_activeSelf(); }
};

TEST(VisitedPersonBehaviour, TheIndicatorWaitsForThePlaceToBeExploredAndListensOnlyWhileItWaits)
{
    {
        // Each of the first two scenes has its own block, so its objects and saved keys are gone
        // before the next one is built.
        SCOPED_TRACE("no map");
        Visited scene;
        scene.AddIndicator();
        scene.unit->SetBehaviour(scene.owner->AddComponent<M::QuestGiverBehaviour>());
        EXPECT_TRUE(scene.Shown()) << "the scene's visibility stays";
        // Repeats the check from the hidden side: without a map, attaching neither hides a visible
        // indicator nor shows a hidden one.
        scene.indicator->get_gameObject()->SetActive(false);
        scene.unit->SetBehaviour(scene.owner->AddComponent<M::TraderBehaviour>());
        EXPECT_FALSE(scene.Shown());
    }
    {
        SCOPED_TRACE("explored at attach");
        Visited scene;
        scene.AddMap();
        scene.AddIndicator()->get_gameObject()->SetActive(false);
        // The reveal happens before attaching, so no event follows; the behaviour has to ask the
        // map about its place when attached.
        scene.map->Reveal(true, 1, Ground(0, 0));
        scene.unit->SetBehaviour(scene.owner->AddComponent<M::QuestGiverBehaviour>());
        EXPECT_TRUE(scene.Shown());
    }
    SCOPED_TRACE("explored later");
    Visited scene;
    scene.AddMap();
    scene.AddIndicator();
    Ref<M::QuestGiverBehaviour> giver = scene.owner->AddComponent<M::QuestGiverBehaviour>();
    Ref<M::HoldBehaviour> hold = scene.owner->AddComponent<M::HoldBehaviour>();
    // Attached three times while waiting, it still counts as one listener.
    scene.unit->SetBehaviour(giver);
    scene.unit->SetBehaviour(hold);
    scene.unit->SetBehaviour(giver);
    scene.unit->SetBehaviour(hold);
    scene.unit->SetBehaviour(giver);
    // The indicator was visible until now, so attaching on unexplored ground has hidden it.
    EXPECT_FALSE(scene.Shown());
    // The test never sets this field; the behaviour found the indicator under the person.
    EXPECT_EQ(giver->indicator, scene.indicator);
    scene.map->Reveal(true, 0, Ground(4, 4));
    EXPECT_FALSE(scene.Shown()) << "another place explored";
    scene.indicator->get_gameObject()->SetActive(false);
    scene.map->Reveal(true, 0, Ground(0, 0));
    EXPECT_TRUE(scene.Shown());
    // Unsubscribed, even from the repeated attachments: a later event leaves a hidden indicator alone.
    scene.indicator->get_gameObject()->SetActive(false);
    // The person's own place is explored by now, so a listener left over from any of the three
    // attachments would show the indicator again on this reveal.
    scene.map->Reveal(true, 0, Ground(-4, -4));
    EXPECT_FALSE(scene.Shown());
}

TEST(VisitedPersonBehaviour, ADestroyedPersonLeavesTheMapsEvent)
{
    Visited scene;
    scene.AddMap();
    scene.AddIndicator();
    Ref<M::TraderBehaviour> trader = scene.owner->AddComponent<M::TraderBehaviour>();
    scene.unit->SetBehaviour(trader);
    // Destroys the component alone; the person and the indicator remain, so the visibility can
    // still be checked.
    PE::Object::DestroyImmediate(trader);
    // The event would reach the destroyed component, whose position raises.
    EXPECT_EQ(RaisedName([&] { scene.map->Reveal(true, 0, Ground(0, 0)); }), "");
    EXPECT_FALSE(scene.Shown());
}

TEST(VisitedPersonBehaviour, AnOpenedTalkTurnsThemWithinReachAndOnlyTheTraderSaysItsCue)
{
    struct Case
    {
        const char* name;
        bool trader;
        float playerX;
        bool cue;
    } cases[] = {{"trader within reach", true, 0.8f, true},
                 {"trader out of reach", true, 1.0f, false},
                 {"quest giver within reach", false, 0.8f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Visited scene;
        Ref<PE::AudioSource> voice = scene.AddVoice();
        Ref<M::VisitedPersonBehaviour> person =
            c.trader ? Ref<M::VisitedPersonBehaviour>(scene.owner->AddComponent<M::TraderBehaviour>())
                     : Ref<M::VisitedPersonBehaviour>(scene.owner->AddComponent<M::QuestGiverBehaviour>());
        person->dialogue = scene.Object("Dialogue", Ground(0, 0))->AddComponent<M::DialogueAsset>();
        scene.unit->SetBehaviour(person);
        scene.PlayerAt(c.playerX, 0);
        // The dialogue is handed out in all three cases, even out of reach; asking for it is also
        // what triggers the trader's cue.
        EXPECT_EQ(scene.unit->GetDialogue(scene.save), Ref<PE::Object>(person->dialogue));
        EXPECT_EQ(voice->get_clip() == scene.noticeClip, c.cue);
    }
}

TEST(VisitedPersonBehaviour, FirstOpenQuestSkipsTheDoneOnes)
{
    Visited scene;
    Ref<M::QuestGiverBehaviour> giver = scene.owner->AddComponent<M::QuestGiverBehaviour>();
    // An empty list, not a missing one, is what the first check covers.
    giver->quests = brenic::New<M::VisitedPersonBehaviour::QuestList>();
    EXPECT_EQ(giver->FirstOpenQuest(), nullptr) << "no quests";
    const char* ids[] = {"TestQuestA", "TestQuestB", "TestQuestC"};
    for (const char* id : ids)
    {
        Ref<M::StoryEntry> quest = scene.Object(id, Ground(0, 0))->AddComponent<M::StoryEntry>();
        quest->id = brenic::Strings::FromUtf8(id);
        // Flags left by an earlier run would make a quest look done from the start.
        PE::PlayerPrefs::DeleteKey(quest->FirstFlagKey());
        giver->quests->Add(quest);
    }
    EXPECT_EQ(giver->FirstOpenQuest(), giver->quests->get_Item(0));
    PE::PlayerPrefs::SetInt(giver->quests->get_Item(0)->FirstFlagKey(), 1);
    EXPECT_EQ(giver->FirstOpenQuest(), giver->quests->get_Item(1));
    // Marks the second and third together, so the search runs past the end of the list and has to
    // return null.
    PE::PlayerPrefs::SetInt(giver->quests->get_Item(1)->FirstFlagKey(), 1);
    PE::PlayerPrefs::SetInt(giver->quests->get_Item(2)->FirstFlagKey(), 1);
    EXPECT_EQ(giver->FirstOpenQuest(), nullptr);
    // The fixture knows nothing of these keys. They are built from the quests, so they must be
    // deleted while the quest objects still exist.
    for (int i = 0; i < 3; ++i)
        PE::PlayerPrefs::DeleteKey(giver->quests->get_Item(i)->FirstFlagKey());
}

TEST(TraderBehaviour, TheExchangeDiscardsWhatIsGivenInOrderAndHandsOverOneRandomHeldItem)
{
    Visited scene;
    Ref<M::TraderBehaviour> trader = scene.owner->AddComponent<M::TraderBehaviour>();
    trader->requireItem = scene.Object("Pelt", Ground(0, 0))->AddComponent<M::Item>();
    // The number is reported through the exchange info; the exchanges below go through with two
    // pelts, so Exchange itself does not insist on it.
    trader->requireCount = 3;
    trader->offerItem = scene.Object("Charm", Ground(0, 0))->AddComponent<M::Item>();
    scene.unit->SetBehaviour(trader);
    const M::ExchangeInfo info = scene.unit->GetExchangeInfo();
    EXPECT_EQ(info.requireItem, trader->requireItem);
    EXPECT_EQ(info.requireCount, 3);
    EXPECT_EQ(info.offerItem, trader->offerItem);
    EXPECT_EQ(info.offerCount, 1);

    // Makes two new pelts per call, because an exchange destroys the ones it is given.
    auto given = [&]
    {
        Ref<M::NpcBehaviour::ItemList> items = brenic::New<M::NpcBehaviour::ItemList>();
        items->Add(scene.Object("Pelt", Ground(0, 0))->AddComponent<M::Item>());
        items->Add(scene.Object("Pelt", Ground(0, 0))->AddComponent<M::Item>());
        return items;
    };
    Ref<M::NpcBehaviour::ItemList> first = given();
    EXPECT_EQ(trader->Exchange(first), nullptr) << "an empty inventory gives nothing";
    // The given items are checked a frame later, when a destruction put off to the end of the
    // frame has taken effect. They are gone even though nothing was received in return.
    RunFrames(1);
    for (int32_t i = 0; i < first->get_Count(); ++i)
        EXPECT_FALSE(Exists(first->get_Item(i))) << "given item " << i << " destroyed";

    const char* wares[] = {"Knife", "Rope", "Salt"};
    for (const char* ware : wares)
        scene.character->AddItem(scene.Object(ware, Ground(0, 0))->AddComponent<M::Item>());
    Ref<M::Item> received = trader->Exchange(given());
    ASSERT_TRUE(Exists(received));
    // Three wares minus the one handed over leaves two. Which one it was is random, so the checks
    // hold for any of them.
    EXPECT_EQ(scene.character->GetItems()->get_Count(), 2);
    EXPECT_FALSE(scene.character->GetItems()->Contains(received));
    // The trader keeps a weapon it is offered out of its hands.
    trader->OfferWeapon(received);
    // Still two: the item offered back was not added to the inventory.
    EXPECT_EQ(scene.character->GetItems()->get_Count(), 2);

    // A given item already gone (a stack merged away, a slot emptied) is passed over; the rest still go.
    Ref<M::NpcBehaviour::ItemList> third = given();
    // The list keeps its entry for the destroyed pelt, so Exchange meets a dead item at index 0
    // before the living one at index 1.
    PE::Object::DestroyImmediate(third->get_Item(0)->get_gameObject());
    EXPECT_TRUE(Exists(trader->Exchange(third)));
    RunFrames(1);
    EXPECT_FALSE(Exists(third->get_Item(1)));
}
} // namespace GameVisitedPeopleTests

using GameVisitedPeopleTests::DepartingCharacter;
PLIMO_DESCRIBE(DepartingCharacter, kGameUnitTestImage, "GameVisitedPeopleTests", "DepartingCharacter")
{
    // Lists the one field that this class adds to NpcCharacter.
    d.Field("left", &DepartingCharacter::left);
}
