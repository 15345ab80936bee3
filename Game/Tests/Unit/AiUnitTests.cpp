/*
 * Plays the AI units against behaviours and states that write the hooks they get into one shared
 * log, so that tests can compare order as well as content. Scene owns a test's objects and hands
 * out the log; Person adds a character with an NpcUnit and three behaviours, Beast a creature with
 * a StateUnit and three states. A test acts on the unit or its character and then calls Take,
 * which also empties the log, so lines not taken turn up in the next comparison. The frame run by
 * the fixtures' constructors belongs to the frame counts that the ticking tests rely on.
 */
#include "Game/AI/CreatureBehaviour.h"
#include "Game/AI/DistanceDespawner.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/PathPlanner.h"
#include "Game/AI/StateUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/Firearm.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/StackItem.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CoverZone.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The AI units' relays to their behaviours, their sight, weapon choice and item offers, the behaviour
// bases' services, and timed despawning.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameAiTests
{
// One log for the whole run, made at the first call. It outlives the scenes, which is why Scene's
// destructor and the constructors of Person and Beast empty it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string NameOf(Ref<PE::Object> object)
{
    return brenic::Strings::ToUtf8(object->get_name()).c_str();
}

PE::Vector3 V(float x, float y, float z)
{
    return PE::Vector3::New(x, y, z);
}

// Writes the hooks it gets under its game object's name; hostile and turn ending on request.
class RecordingBehaviour : public M::NpcBehaviour
{
    PLIMO_CLASS(RecordingBehaviour, M::NpcBehaviour)
public:
    void Attach(Ref<M::NpcUnit> unit_) override
    {
        // The base's part has to run: through it get_Character answers with the unit's character.
        NpcBehaviour::Attach(unit_);
        Say("Attach");
    }
    void Detach(Ref<M::NpcUnit> unit_) override
    {
        Say("Detach");
        NpcBehaviour::Detach(unit_);
    }
    void OnTurn(Ref<M::NpcUnit> unit_) override
    {
        Say("OnTurn");
        if (endsTurn)
        {
            // Cleared before EndTurn, because that call can bring the turn straight back into
            // OnTurn while this one is still running. Cleared afterwards, the flag would make the
            // nested call end the returned turn as well.
            endsTurn = false;
            unit_->EndTurn();
        }
    }
    // Written in hundredths of a second, rounded and not cut off: ten frames of 0.02 s read 20
    // even if the float value lies just below 0.2.
    void Tick(float dt) override { Say("Tick " + std::to_string(static_cast<int>(std::lround(dt * 100)))); }
    void OnModeChanged(int32_t mode) override { Say("Mode " + std::to_string(mode)); }
    void OnBattleEnded() override { Say("BattleEnded"); }
    void OnDormantChanged(bool dormant) override { Say("Dormant " + std::to_string(dormant)); }
    void OnAssigned(Ref<System::Object>) override { Say("Assigned"); }
    void OfferWeapon(Ref<M::Item> item) override
    {
        Say("OfferWeapon " + NameOf(item));
        // Weapon offers are only logged unless a test sets passOffers; then the base weighs the
        // weapon and may call Rearm, which shows as a line of its own. Armour offers reach the
        // base in either case.
        if (passOffers)
            NpcBehaviour::OfferWeapon(item);
    }
    void OfferArmour(Ref<M::Item> item) override
    {
        Say("OfferArmour " + NameOf(item));
        NpcBehaviour::OfferArmour(item);
    }
    void Rearm() override
    {
        Say("Rearm");
        NpcBehaviour::Rearm();
    }
    bool IsHostile() override { return hostile; }
    Ref<PE::Object> GetDialogue(Ref<M::SaveData>) override { return dialogue; }
    void OnDialogueOpened(Ref<M::Character> player_) override { Say("DialogueOpened " + NameOf(player_)); }

    // The tests count on the flags starting false and dialogue starting null, and set just the
    // ones they need.
    bool hostile;
    bool endsTurn;
    bool passOffers;
    Ref<PE::Object> dialogue;

private:
    void Say(const std::string& what) { Heard().push_back(NameOf(this) + " " + what); }
};

// The creature's counterpart of RecordingBehaviour. Its Tick leaves out the time, it has no
// switches, and only Attach and Detach go on to the base.
class RecordingState : public M::CreatureBehaviour
{
    PLIMO_CLASS(RecordingState, M::CreatureBehaviour)
public:
    void Attach(Ref<M::StateUnit> unit_) override
    {
        CreatureBehaviour::Attach(unit_);
        Heard().push_back(NameOf(this) + " Attach");
    }
    void Detach(Ref<M::StateUnit> unit_) override
    {
        Heard().push_back(NameOf(this) + " Detach");
        CreatureBehaviour::Detach(unit_);
    }
    void Tick(float) override { Heard().push_back(NameOf(this) + " Tick"); }
    void OnTurn(Ref<M::StateUnit>) override { Heard().push_back(NameOf(this) + " OnTurn"); }
    void OnModeChanged(int32_t mode) override { Heard().push_back(NameOf(this) + " Mode " + std::to_string(mode)); }
    void OnAssigned(Ref<System::Object>) override { Heard().push_back(NameOf(this) + " Assigned"); }
};

// Gives the ended turn back to its unit, once.
class TurnBouncer : public System::Object
{
    PLIMO_CLASS(TurnBouncer, System::Object)
public:
    void OnTurnEnded(Ref<M::TurnToken> token)
    {
        if (bounced)
            return;
        // Set before Give, since Give can run the unit's turn and its end inside this call and so
        // come back here. With the flag set late, a unit that ends its turns at once would be
        // handed the turn over and over.
        bounced = true;
        token->Give(unit);
    }

    Ref<M::NpcUnit> unit;
    bool bounced;
};

struct Scene
{
    brenic::HeldRefs<PE::GameObject> made;
    ~Scene()
    {
        // Goes backwards, so that what was made later, such as a weapon hung under a person, goes
        // before what it hangs on; with three objects the indices are 2, 1, 0. Objects already
        // destroyed are passed over. The log is emptied last, so that lines written during the
        // destruction do not reach the next test.
        for (size_t i = made.size(); i-- > 0;)
            if (Exists(made[i]))
                PE::Object::DestroyImmediate(made[i]);
        Heard().clear();
    }
    Ref<PE::GameObject> Object(const char* name, PE::Vector3 at = V(0, 0, 0))
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> heard;
        // The swap leaves the shared log empty, so the next Take holds only what was heard since.
        heard.swap(Heard());
        return heard;
    }
};

// A person at the origin looking along +z, with its inventory, item store, a default weapon rated 5 and
// three recording behaviours, started by one frame, and the encounter it joins.
struct Person : Scene
{
    Ref<M::EncounterManager> manager = Object("Manager")->AddComponent<M::EncounterManager>();
    Ref<M::NpcCharacter> character;
    Ref<M::NpcUnit> unit;
    Ref<RecordingBehaviour> primary, secondary, fallback;

    Person()
    {
        Ref<PE::GameObject> body = Object("Person");
        body->AddComponent<M::Inventory>();
        body->AddComponent<M::ItemStore>();
        character = body->AddComponent<M::NpcCharacter>();
        character->maxHealth = 10;
        // Needs character to be set already, as NewWeapon hangs the weapon under it.
        character->defaultWeapon = NewWeapon<M::Weapon>("Fists", 5);
        character->statusIcon = body->AddComponent<M::IconFlash>();
        unit = Object("Unit")->AddComponent<M::NpcUnit>();
        unit->character = character;
        unit->eye = unit->get_transform();
        primary = Object("Primary")->AddComponent<RecordingBehaviour>();
        secondary = Object("Secondary")->AddComponent<RecordingBehaviour>();
        fallback = Object("Default")->AddComponent<RecordingBehaviour>();
        unit->primaryBehaviour = primary;
        unit->secondaryBehaviour = secondary;
        unit->defaultBehaviour = fallback;
        // Comes after the slots are filled, so that the units start with their final setup. It
        // also counts as the unit's first frame and so shifts its ticks.
        RunFrames(1);
        character->get_ItemStore()->Init(character);
        Heard().clear();
    }
    // A weapon rated (min + max) / 2 = rating, under the character.
    template <typename W>
    Ref<W> NewWeapon(const char* name, float rating)
    {
        Ref<PE::GameObject> object = Object(name);
        // Hanging below the character is what makes the weapon one of those EquipBestWeapon
        // chooses from.
        object->get_transform()->set_parent(character->get_transform());
        Ref<W> weapon = object->template AddComponent<W>();
        weapon->minDamage = rating;
        weapon->maxDamage = rating;
        return weapon;
    }
    // The kind is matched against a firearm's ammoKind: rounds of kind 4 feed the rifles of these
    // tests, kind 9 none. The rounds lie loose in the scene until a test puts them into the item
    // store.
    Ref<M::StackItem> Rounds(int32_t kind, int32_t count)
    {
        Ref<M::StackItem> rounds = Object("Rounds")->AddComponent<M::StackItem>();
        rounds->stackable = true;
        rounds->maxCount = 50;
        rounds->count = count;
        rounds->stockKind = kind;
        return rounds;
    }
};
} // namespace GameAiTests

using namespace GameAiTests;
using Log = std::vector<std::string>;

// SwitchBehaviour takes a number: 1 for the primary slot, 2 for the secondary, 0 for the default
// one. The current behaviour and the number 3 are turned away without a Detach, so that Attach and
// Detach stay paired.
TEST(NpcUnit, SwitchingDetachesTheOldBehaviourThenAttachesTheNewOne)
{
    Person person;
    person.unit->SwitchBehaviour(1);
    EXPECT_EQ(person.Take(), Log{"Primary Attach"});
    person.unit->SwitchBehaviour(1);
    person.unit->SwitchBehaviour(3);
    EXPECT_EQ(person.Take(), Log{}) << "the current one and an unknown kind change nothing";
    person.unit->SwitchBehaviour(0);
    EXPECT_EQ(person.Take(), (Log{"Primary Detach", "Default Attach"}));
    EXPECT_EQ(person.unit->get_Behaviour(), Ref<M::NpcBehaviour>(person.fallback));
    EXPECT_EQ(person.fallback->get_Character(), Ref<M::Character>(person.character));
}

// An unset slot must not cost the unit what it has: if the old behaviour were detached before the
// new one is looked at, a Primary Detach would show in the log. SetBehaviour with null keeps to
// this too, unlike ChangeState of StateUnit, which detaches and then throws.
TEST(NpcUnit, SwitchingToAnUnsetSlotKeepsTheCurrentBehaviour)
{
    Person person;
    person.unit->secondaryBehaviour = nullptr;
    person.unit->SwitchBehaviour(2);
    EXPECT_EQ(person.Take(), Log{}) << "no behaviour at all yet, and none made";
    EXPECT_FALSE(Exists(person.unit->get_Behaviour()));
    person.unit->SwitchBehaviour(1);
    person.Take();
    person.unit->SwitchBehaviour(2);
    EXPECT_EQ(person.Take(), Log{}) << "the primary is neither detached nor replaced";
    EXPECT_EQ(person.unit->get_Behaviour(), Ref<M::NpcBehaviour>(person.primary));
    person.unit->SetBehaviour(nullptr);
    EXPECT_EQ(person.unit->get_Behaviour(), Ref<M::NpcBehaviour>(person.primary));
}

TEST(NpcUnit, ThinksOnEveryTenthUnpausedAwakeFrameWithTenFrameTimes)
{
    Person person;
    person.unit->SwitchBehaviour(2);
    person.Take();
    // The start frame was the first counted: the 10th and 20th of these are ticks.
    RunFrames(25);
    EXPECT_EQ(person.Take(), (Log{"Secondary Tick 20", "Secondary Tick 20"}));
    // 26 frames counted: the next tick is four counted frames away, however long the pause lasts.
    person.unit->OnPausedChanged(true);
    // Neither the 30 paused nor the 30 dormant frames are counted, so the count is still 26
    // afterwards. Ticks fall on counted frames 11, 21 and 31: four more frames reach 30 and stay
    // silent, the fifth ticks. Dormancy is told to the current behaviour, while pausing leaves no
    // line.
    RunFrames(30);
    person.unit->OnPausedChanged(false);
    person.unit->SetDormant(true);
    RunFrames(30);
    person.unit->SetDormant(false);
    EXPECT_EQ(person.Take(), (Log{"Secondary Dormant 1", "Secondary Dormant 0"}));
    RunFrames(4);
    EXPECT_EQ(person.Take(), Log{});
    RunFrames(1);
    EXPECT_EQ(person.Take(), Log{"Secondary Tick 20"});
}

// Modes and state data go to the primary and secondary slots whichever behaviour is current; here
// it is the default one, and it gets neither. Turns and the end of a battle go to the current
// behaviour, the latter only between Give and EndTurn.
TEST(NpcUnit, RelaysModesToBothSlotsAndBattleEndOnlyWhileHoldingATurn)
{
    Person person;
    person.unit->SwitchBehaviour(0);
    person.unit->OnModeChanged(2);
    person.unit->SetStateData(nullptr);
    person.unit->OnBattleEnded();
    EXPECT_EQ(person.Take(), (Log{"Default Attach", "Primary Mode 2", "Secondary Mode 2", "Primary Assigned",
                                  "Secondary Assigned"}));
    Ref<M::TurnToken> token = brenic::New<M::TurnToken>();
    token->Give(person.unit);
    person.unit->OnBattleEnded();
    EXPECT_EQ(person.Take(), (Log{"Default OnTurn", "Default BattleEnded"}));
    person.unit->EndTurn();
    EXPECT_FALSE(person.unit->get_Turn());
    person.unit->OnBattleEnded();
    EXPECT_EQ(person.Take(), Log{});
}

// The encounter hands the next turn inside EndTurn; a turn that comes straight back to the unit, as in a
// round of one member whose leader ends at once, stays held.
TEST(NpcUnit, ATurnGivenAgainInsideEndTurnIsKept)
{
    Person person;
    person.unit->SwitchBehaviour(1);
    Ref<M::TurnToken> token = brenic::New<M::TurnToken>();
    Ref<TurnBouncer> bouncer = brenic::New<TurnBouncer>();
    bouncer->unit = person.unit;
    // The handler is looked up by its name and its one parameter, so the string has to match the
    // entry in TurnBouncer's description at the end.
    token->add_TurnEnded(brenic::NewDelegate<M::TurnToken::TokenHandler>(
        Ref<System::Object>(bouncer), brenic::FindMethod(brenic::ClassOf<TurnBouncer>(), "OnTurnEnded", 1)));
    person.primary->endsTurn = true;
    // Runs nested: Give starts the first turn, the primary ends it, the event reaches the bouncer,
    // and its Give starts the second turn before the first EndTurn has returned. If EndTurn let go
    // of its token after raising the event, it would drop the second turn and get_Turn would be
    // empty.
    token->Give(person.unit);
    EXPECT_EQ(person.Take(), (Log{"Primary Attach", "Primary OnTurn", "Primary OnTurn"}));
    EXPECT_EQ(person.unit->get_Turn(), token);
}

TEST(NpcUnit, RegistersOnceHowEverOftenTheControllerChangesAndLeavesWhenDestroyed)
{
    Person person;
    Ref<M::EncounterManager> manager = person.manager;
    // The icon is shown first, so that the check below can tell that setting the controller hides
    // it.
    person.character->ShowStatusIcon(2);
    person.character->SetController(person.unit);
    person.character->SetController(person.unit);
    ASSERT_EQ(manager->get_Members()->get_Count(), 1);
    EXPECT_FALSE(person.character->statusIcon->get_Shown());
    person.unit->SwitchBehaviour(1);
    person.Take();
    // Subscribed once: one offer per item.
    person.character->AddItem(person.NewWeapon<M::Weapon>("Club", 7));
    EXPECT_EQ(person.Take(), Log{"Primary OfferWeapon Club"});
    person.character->RaiseDestroyed();
    EXPECT_EQ(manager->get_Members()->get_Count(), 0);
}

// The range is 8 and the cone reaches 60 degrees (1.0471976 rad) to either side. The third and
// fourth points lie 4 away, at 60 and at about 57.3 degrees (1 rad), so only the angle decides.
// The second has a flat distance of exactly 8; with its height it would be about 9.4. The last is
// near enough but behind.
TEST(NpcUnit, SeesStrictlyWithinRangeAndStrictlyInsideTheCone)
{
    Person person;
    // From the aim point at the origin, looking along +z.
    struct Case
    {
        PE::Vector3 point;
        bool seen;
    } cases[] = {
        {V(0, 0, 7.99f), true},
        {V(0, 5, 8), false},                                               // exactly at range, height ignored
        {V(std::sin(1.0471976f) * 4, 0, std::cos(1.0471976f) * 4), false}, // on the cone's edge
        {V(std::sin(1.0f) * 4, 0, std::cos(1.0f) * 4), true},              // just inside it
        {V(0, 0, -2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(person.unit->CanSee(c.point), c.seen) << c.point.x << " " << c.point.z;
}

TEST(NpcUnit, ACoverZoneOnTheLineHidesByItsValueSign)
{
    Person person;
    Ref<PE::GameObject> wall = person.Object("Wall", V(0, 0, 3));
    // Centred at z = 3, the box fills z from 2.75 to 3.25 and 2 to either side, so the line from
    // the eye to (0, 0, 6) runs through it. That point is within range and straight ahead, which
    // leaves the cover value to decide the answer.
    wall->AddComponent<PE::BoxCollider>()->set_size(V(4, 4, 0.5f));
    Ref<M::CoverZone> cover = wall->AddComponent<M::CoverZone>();
    RunFrames(1);
    cover->coverValue = 0.5f;
    EXPECT_FALSE(person.unit->CanSee(V(0, 0, 6)));
    cover->coverValue = -0.5f;
    EXPECT_TRUE(person.unit->CanSee(V(0, 0, 6)));
}

TEST(NpcUnit, TheBestWeaponNeedsAmmunitionForAFirearmAndKeepsTheEarlierOnATie)
{
    Person person;
    Ref<M::Weapon> club = person.NewWeapon<M::Weapon>("Club", 7);
    Ref<M::Weapon> axe = person.NewWeapon<M::Weapon>("Axe", 7);
    Ref<M::Firearm> rifle = person.NewWeapon<M::Firearm>("Rifle", 12);
    rifle->ammoKind = 4;
    auto list = brenic::New<M::NpcUnit::WeaponList>();
    list->Add(club);
    list->Add(axe);
    list->Add(rifle);
    EXPECT_EQ(person.unit->ChooseBestWeapon(list), club) << "no rounds for the rifle; the tie keeps the club";
    person.character->get_ItemStore()->Add(person.Rounds(4, 3));
    EXPECT_EQ(person.unit->ChooseBestWeapon(list), Ref<M::Weapon>(rifle));
    // Set on the field, without the re-arming that SetConditionA brings. While it holds, the
    // default weapon is the choice whatever the list offers, and EquipBestWeapon expresses that as
    // an empty weapon field, not as a reference to the fists.
    person.character->conditionA = true;
    EXPECT_EQ(person.unit->ChooseBestWeapon(list), person.character->defaultWeapon);
    person.unit->EquipBestWeapon();
    EXPECT_FALSE(person.character->weapon);
    person.character->conditionA = false;
    person.unit->EquipBestWeapon();
    EXPECT_EQ(person.character->weapon, Ref<M::Weapon>(rifle)) << "every weapon under the character counts";
}

TEST(NpcUnit, ItemOffersGoByKindAndTheBaseTakesOnlyWhatIsBetter)
{
    Person person;
    person.character->SetController(person.unit);
    person.unit->SwitchBehaviour(1);
    person.primary->passOffers = true;
    person.Take();

    // Equal to the default weapon's rating: no re-arm.
    person.character->AddItem(person.NewWeapon<M::Weapon>("Stick", 5));
    EXPECT_EQ(person.Take(), Log{"Primary OfferWeapon Stick"});
    Ref<M::Firearm> rifle = person.NewWeapon<M::Firearm>("Rifle", 12);
    rifle->ammoKind = 4;
    person.character->AddItem(rifle);
    EXPECT_EQ(person.Take(), Log{}) << "a firearm without ammunition is not offered";
    person.character->AddItem(person.Rounds(9, 2));
    EXPECT_EQ(person.Take(), Log{}) << "rounds no carried firearm takes";
    Ref<M::StackItem> rounds = person.Rounds(4, 2);
    // The rounds go into the store first, because a firearm counts only with ammunition there, and
    // Take drops whatever that step logs. Adding them to the character then leads to an offer of
    // the rifle they fit, not of the rounds, and 12 against the 5 of the fists makes the base
    // re-arm.
    person.character->get_ItemStore()->Add(rounds);
    person.Take();
    person.character->AddItem(rounds);
    EXPECT_EQ(person.Take(), (Log{"Primary OfferWeapon Rifle", "Primary Rearm"}));
    EXPECT_EQ(person.character->weapon, Ref<M::Weapon>(rifle));

    Ref<M::WearArmour> vest = person.Object("Vest")->AddComponent<M::WearArmour>();
    vest->absorbShare = 0.3f;
    person.character->AddItem(vest);
    EXPECT_EQ(person.character->armour, vest) << "with no armour any is worn";
    Ref<M::WearArmour> rag = person.Object("Rag")->AddComponent<M::WearArmour>();
    rag->absorbShare = 0.1f;
    person.character->AddItem(rag);
    EXPECT_EQ(person.character->armour, vest);
    person.Take();

    // The last round spent unequips the firearm and re-arms.
    person.character->get_ItemStore()->Remove(rounds);
    EXPECT_EQ(person.Take(), Log{"Primary Rearm"});
    EXPECT_EQ(person.character->GetCurrentWeapon(), person.character->defaultWeapon);
}

TEST(NpcUnit, ConditionLinesAreQueuedAndConditionAReArms)
{
    Person person;
    Ref<M::FloatingTextQueue> text = AddHeldTextQueue(person.Object("Text"));
    person.character->statusText = text;
    person.character->SetController(person.unit);
    person.unit->SwitchBehaviour(1);
    person.Take();
    // Both conditions queue a line of text, but only condition A touches the weapon: setting it
    // re-arms, setting B does not. When A ends, the default weapon is put to the behaviour as an
    // ordinary offer, which is only logged here because passOffers is false.
    person.character->SetConditionA(true);
    person.character->SetConditionB(true);
    EXPECT_EQ(person.Take(), Log{"Primary Rearm"});
    EXPECT_EQ(DelayedTexts(text).size(), 2u) << "both lines wait for their delay";
    person.character->SetConditionA(false);
    EXPECT_EQ(person.Take(), Log{"Primary OfferWeapon Fists"});
}

// Built from Scene and CharacterBody, because Person sets up neither an animator nor a weapon rig.
// The manager is there for the unit to join when it becomes the controller.
TEST(NpcUnit, DisarmedItThrowsACopyOfTheShownWeaponAwayFromItself)
{
    Scene scene;
    scene.Object("Manager")->AddComponent<M::EncounterManager>();
    CharacterBody<M::NpcCharacter> body{"Disarmed"};
    Ref<M::NpcCharacter> character = body.character;
    character->maxHealth = 10;
    Ref<PE::GameObject> fists = scene.Object("Fists");
    fists->get_transform()->set_parent(character->get_transform());
    character->defaultWeapon = fists->AddComponent<M::Weapon>();
    // The hand one ahead of the feet, showing its one model.
    Ref<PE::GameObject> hand = scene.Object("Hand", V(0, 0, 1));
    hand->get_transform()->set_parent(character->get_transform());
    Ref<M::WeaponRig> rig = hand->AddComponent<M::WeaponRig>();
    rig->animatorComponent = body.Animator();
    rig->models = brenic::NewArrayOf<Ref<M::WeaponRig::Model>>(1);
    (*rig->models)[0] = brenic::New<M::WeaponRig::Model>();
    (*rig->models)[0]->mesh = body.Made(PE::Mesh::New());
    // Gives the rig a shown model, whose mesh the thrown copy has to carry.
    rig->Select(0);
    body.animator->weaponRig = rig;

    Ref<M::NpcUnit> unit = scene.Object("Unit")->AddComponent<M::NpcUnit>();
    unit->character = character;
    unit->eye = unit->get_transform();
    Ref<RecordingBehaviour> primary = scene.Object("Primary")->AddComponent<RecordingBehaviour>();
    unit->primaryBehaviour = primary;
    RunFrames(1);
    character->SetController(unit);
    unit->SwitchBehaviour(1);
    scene.Take();
    // Made after the frames, so that the prefab does not fall on its own.
    Ref<PE::GameObject> prefab = scene.Object("Dropped weapon");
    prefab->AddComponent<PE::MeshFilter>();
    rig->ejectPrefab = prefab->AddComponent<M::Debris>();
    // Both ends at 2 take the chance out of the launch speed. The hand stands at z = 1 and the
    // feet at the origin, so the direction is (0, 0, 1) and the velocity (0, 0, 2).
    rig->ejectPrefab->launchSpeed = M::FloatRange::New(2, 2);

    character->SetConditionA(true);
    EXPECT_EQ(scene.Take(), Log{"Primary Rearm"});
    auto thrown = PE::Object::FindObjectsOfType<M::Debris>();
    ASSERT_EQ(thrown->GetLength(), 2) << "the prefab and one copy";
    for (int32_t i = 0; i < thrown->GetLength(); ++i)
    {
        Ref<M::Debris> debris = (*thrown)[i];
        if (PE::Object::op_Equality(debris, rig->ejectPrefab))
            continue;
        // The copy did not come from Object, so it is handed to the scene here to be destroyed
        // with the rest.
        scene.made.push_back(debris->get_gameObject());
        EXPECT_TRUE(PE::Vector3::op_Equality(debris->get_Velocity(), V(0, 0, 2))) << "away from the feet";
        EXPECT_TRUE(PE::Object::op_Equality(debris->GetComponent<PE::MeshFilter>()->get_sharedMesh(),
                                            (*rig->models)[0]->mesh));
    }
    EXPECT_EQ(rig->get_Current(), (*rig->models)[0]) << "the shown model stays";
    character->SetConditionA(false);
    EXPECT_EQ(PE::Object::FindObjectsOfType<M::Debris>()->GetLength(), 2) << "only losing the weapon throws";
}

TEST(NpcUnit, LosingTheWeaponOrTheArmourUnequipsItAndWornOutArmourIsDiscarded)
{
    Person person;
    person.character->SetController(person.unit);
    person.unit->SwitchBehaviour(1);
    Ref<M::Weapon> club = person.NewWeapon<M::Weapon>("Club", 7);
    person.character->AddItem(club);
    person.character->EquipWeapon(club);
    Ref<M::WearArmour> vest = person.Object("Vest")->AddComponent<M::WearArmour>();
    vest->durability = 10;
    person.character->AddItem(vest);
    ASSERT_EQ(person.character->armour, vest);
    person.Take();

    // Capacity is durability less wear: 10 - 4 leaves 6 and the vest stays on; 10 - 10 leaves
    // nothing, and it is taken off and out of the inventory.
    vest->wear = 4;
    person.character->RaiseArmourChanged();
    EXPECT_EQ(person.character->armour, vest) << "capacity is left";
    vest->wear = 10;
    person.character->RaiseArmourChanged();
    EXPECT_FALSE(person.character->armour);
    EXPECT_FALSE(person.character->get_Inventory()->Contains(vest));

    // The club is handed away; the best left is the default weapon.
    club->get_transform()->set_parent(nullptr);
    person.character->RemoveItem(club);
    EXPECT_EQ(person.Take(), Log{"Primary Rearm"});
    EXPECT_EQ(person.character->GetCurrentWeapon(), person.character->defaultWeapon);
}

TEST(NpcUnit, ADialogueIsOpenedOnlyWhenTheBehaviourHasOne)
{
    Person person;
    person.unit->SwitchBehaviour(1);
    Ref<M::SaveData> save = person.Object("Save")->AddComponent<M::SaveData>();
    save->playerCharacter = person.character;
    person.Take();
    // Asking has a side effect only when there is an answer: OnDialogueOpened then gets the save
    // data's player character, here the person itself, while a null dialogue leaves the log empty.
    EXPECT_TRUE(PE::Object::op_Equality(person.unit->GetDialogue(save), nullptr));
    EXPECT_EQ(person.Take(), Log{});
    person.primary->dialogue = person.Object("Dialogue");
    EXPECT_EQ(person.unit->GetDialogue(save), person.primary->dialogue);
    EXPECT_EQ(person.Take(), Log{"Primary DialogueOpened Person"});
    EXPECT_EQ(person.unit->GetExchangeInfo().requireCount, 0);
    EXPECT_FALSE(person.unit->AcceptsKind(3));
}

// No behaviour is attached here, so the lookups have to work without a unit. A failed lookup is
// not remembered, and a service found earlier is given up once its object is destroyed. A
// destroyed object's reference is still set, so the behaviour has to test for existence and not
// just for null.
TEST(NpcBehaviour, ServicesAreLookedUpAgainOnceMissingOrDestroyed)
{
    Person person;
    Ref<RecordingBehaviour> behaviour = person.primary;
    EXPECT_FALSE(behaviour->get_Player()) << "no save data yet";
    Ref<M::SaveData> save = person.Object("Save")->AddComponent<M::SaveData>();
    save->playerCharacter = person.character;
    EXPECT_EQ(behaviour->get_Player(), Ref<M::Character>(person.character));
    EXPECT_EQ(behaviour->get_SaveData(), save);
    PE::Object::DestroyImmediate(save->get_gameObject());
    Ref<M::SaveData> again = person.Object("Save again")->AddComponent<M::SaveData>();
    EXPECT_EQ(behaviour->get_SaveData(), again);
    Ref<M::PathPlanner> planner = person.Object("Planner")->AddComponent<M::PathPlanner>();
    EXPECT_EQ(behaviour->get_PathService(), planner);
    PE::Object::DestroyImmediate(planner->get_gameObject());
    Ref<M::PathPlanner> next = person.Object("Planner again")->AddComponent<M::PathPlanner>();
    EXPECT_EQ(behaviour->get_PathService(), next);
}

// A creature at the origin looking along +z with three recording states.
struct Beast : Scene
{
    Ref<M::Creature> creature = Object("Beast")->AddComponent<M::Creature>();
    Ref<M::StateUnit> unit = creature->get_gameObject()->AddComponent<M::StateUnit>();
    Ref<RecordingState> zero = Object("Zero")->AddComponent<RecordingState>();
    Ref<RecordingState> one = Object("One")->AddComponent<RecordingState>();
    Ref<RecordingState> two = Object("Two")->AddComponent<RecordingState>();

    Beast()
    {
        creature->maxHealth = 10;
        unit->character = creature;
        unit->eye = unit->get_transform();
        unit->stateZero = zero;
        unit->stateOne = one;
        unit->stateTwo = two;
        RunFrames(1);
        Heard().clear();
    }
};

TEST(StateUnit, StatesChangeInPairsAndOnlyForAKnownNumber)
{
    Beast beast;
    beast.unit->SetStateByNumber(1);
    beast.unit->SetStateByNumber(1);
    beast.unit->SetStateByNumber(3);
    EXPECT_EQ(beast.Take(), Log{"One Attach"});
    EXPECT_EQ(beast.unit->get_CurrentState(), Ref<M::CreatureBehaviour>(beast.one));
    beast.unit->SetStateByNumber(0);
    EXPECT_EQ(beast.Take(), (Log{"One Detach", "Zero Attach"}));
    // State data goes to One and Two although Zero is current. ChangeState with null detaches
    // first and fails only then, so the log ends with a Detach that no Attach follows.
    beast.unit->SetStateData(nullptr);
    EXPECT_EQ(beast.Take(), (Log{"One Assigned", "Two Assigned"}));
    EXPECT_EQ(RaisedName([&] { beast.unit->ChangeState(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(beast.Take(), Log{"Zero Detach"});
}

// An idle creature in a battle would only ever end its turns: the battle hands it to its fighting state
// and exploring hands it back to the state it had.
TEST(StateUnit, ABattleIsFoughtByTheFightingStateAndExploringGivesTheOldStateBack)
{
    Beast beast;
    beast.unit->SetStateByNumber(0);
    beast.Take();
    // Mode 2 is the battle, mode 1 exploring. The mode is told to One and Two before the switch,
    // so the fighting state hears it ahead of its Attach.
    beast.unit->OnModeChanged(2);
    EXPECT_EQ(beast.Take(), (Log{"One Mode 2", "Two Mode 2", "Zero Detach", "Two Attach"}));
    // A repeated battle mode must not overwrite the remembered state with Two, or mode 1 would
    // lead back to Two instead of Zero.
    beast.unit->OnModeChanged(2);
    EXPECT_EQ(beast.Take(), (Log{"One Mode 2", "Two Mode 2"})) << "already fighting";
    Ref<M::TurnToken> token = brenic::New<M::TurnToken>();
    token->Give(beast.unit);
    EXPECT_EQ(beast.Take(), Log{"Two OnTurn"});
    beast.unit->OnModeChanged(1);
    EXPECT_EQ(beast.Take(), (Log{"One Mode 1", "Two Mode 1", "Two Detach", "Zero Attach"}));

    // Without a fighting state the creature keeps what it has.
    beast.unit->stateTwo = nullptr;
    beast.unit->OnModeChanged(2);
    EXPECT_EQ(beast.Take(), Log{"One Mode 2"});
    EXPECT_EQ(beast.unit->get_CurrentState(), Ref<M::CreatureBehaviour>(beast.zero));
}

// The same limits as for NpcUnit, both exclusive: 8 units, and 60 degrees to either side.
TEST(StateUnit, SeesWithinEightUnitsAndSixtyDegrees)
{
    Beast beast;
    EXPECT_TRUE(beast.unit->CanSee(V(0, 0, 7.99f)));
    EXPECT_FALSE(beast.unit->CanSee(V(0, 0, 8)));
    EXPECT_FALSE(beast.unit->CanSee(V(std::sin(1.0471976f) * 4, 0, std::cos(1.0471976f) * 4)));
    EXPECT_TRUE(beast.unit->CanSee(V(std::sin(1.0f) * 4, 0, std::cos(1.0f) * 4)));
}

// It leaves as its creature falls (the body lies on until its remover takes it), and a fallen creature's
// state no longer ticks.
TEST(StateUnit, JoinsOnceOnAControllerAndTicksTheCurrentState)
{
    Beast beast;
    Ref<M::EncounterManager> manager = beast.Object("Manager")->AddComponent<M::EncounterManager>();
    beast.creature->SetController(beast.unit);
    beast.creature->SetController(beast.unit);
    EXPECT_EQ(manager->get_Members()->get_Count(), 1);
    beast.unit->SetStateByNumber(2);
    beast.Take();
    RunFrames(10);
    EXPECT_EQ(beast.Take(), Log{"Two Tick"});
    // The damage of 10 uses up the maxHealth of 10. The creature leaves the encounter within this
    // call, and RaiseDestroyed later finds nothing more to take out.
    beast.creature->TakeHit(M::DamageRecord::New(10.0f, 1, V(0, 0, 0), 0));
    EXPECT_EQ(manager->get_Members()->get_Count(), 0);
    RunFrames(10);
    EXPECT_EQ(beast.Take(), Log{});
    beast.creature->RaiseDestroyed();
    EXPECT_EQ(manager->get_Members()->get_Count(), 0);
}

TEST(DistanceDespawner, FiresAtExactlyTheDistanceOnlyAfterItsLifetime)
{
    Scene scene;
    Ref<M::SaveData> save = scene.Object("Save", V(0, 0, 0))->AddComponent<M::SaveData>();
    // 3 and 4 make a distance of exactly 5 from the origin, so the comparison has to include
    // equality. Checks fall on frames 1, 21, 41 and 61: at 0.4 s each the lifetime of 1 s is used
    // up at 41, and 61 despawns. Near stands about 4.92 away and stays through 20 more checks.
    Ref<PE::GameObject> body = scene.Object("Body", V(0, 3, 4));
    Ref<M::DistanceDespawner> despawner = body->AddComponent<M::DistanceDespawner>();
    despawner->despawnDistance = 5.0f;
    despawner->lifetime = 1.0f;
    // Checked every 20 frames of 0.02 s, from the start frame on: 0.4 s each; the lifetime runs out on
    // the third check, and the fourth looks at the distance.
    RunFrames(41);
    EXPECT_TRUE(Exists(body)) << "the lifetime has just run out";
    RunFrames(20);
    EXPECT_FALSE(Exists(body)) << "exactly at the distance despawns";

    Ref<PE::GameObject> near = scene.Object("Near", V(0, 3, 3.9f));
    near->AddComponent<M::DistanceDespawner>()->despawnDistance = 5.0f;
    RunFrames(400);
    EXPECT_TRUE(Exists(near)) << "within the distance it waits for good";
    (void)save;
}

using GameAiTests::RecordingBehaviour;
using GameAiTests::RecordingState;
using GameAiTests::TurnBouncer;
// Lists its method because the turn test looks it up by name to build a delegate; the hooks of the
// two recording classes are overrides and are reached as virtual calls.
PLIMO_DESCRIBE(TurnBouncer, kGameUnitTestImage, "GameAiTests", "TurnBouncer")
{
    d.Field("unit", &TurnBouncer::unit).Field("bounced", &TurnBouncer::bounced);
    d.Method("OnTurnEnded", &TurnBouncer::OnTurnEnded);
}
PLIMO_DESCRIBE(RecordingBehaviour, kGameUnitTestImage, "GameAiTests", "RecordingBehaviour")
{
    d.Field("hostile", &RecordingBehaviour::hostile)
        .Field("endsTurn", &RecordingBehaviour::endsTurn)
        .Field("passOffers", &RecordingBehaviour::passOffers)
        .Field("dialogue", &RecordingBehaviour::dialogue);
}
// There is nothing to list: the class adds no fields, and none of its methods is looked up by
// name.
PLIMO_DESCRIBE(RecordingState, kGameUnitTestImage, "GameAiTests", "RecordingState")
{
}
