/*
 * Checks the exact sequence of calls a strike or an area hit makes on its target and its listener,
 * with the numbers each call carries. The target and listener doubles both write lines into one
 * shared log, so a single comparison covers order and values across the two objects. The Armed
 * fixture builds a weapon whose damage roll is fixed, empties the log last, and destroys what it
 * made. Strike drives a whole attack through the base class: attack, shot, then end of fire, and
 * that order must be kept because the finish line is expected last.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Combat/AreaDamage.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Rolling, resolving and finishing a strike, and area damage.

using brenic::Ref;
using Marrowtide::AreaDamage;
using Marrowtide::Combatant;
using Marrowtide::DamageRecord;
using Marrowtide::IAttackListener;
using Marrowtide::StrikeWeapon;
namespace PE = PlimoEngine;

namespace GameStrikeTests
{
// The log is a function-local static that outlives a single test, so lines from an earlier one
// stay until someone clears it. Armed clears it at the end of its setup.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Only the x of the point is written, so tests tell points apart by x. Float fields print with six
// decimals through std::to_string, hence texts such as 7.500000 in the expectations.
std::string Describe(const DamageRecord& record)
{
    return std::to_string(record.amount) + " type " + std::to_string(record.attackType) + " at " +
           std::to_string(record.point.x) + " kind " + std::to_string(record.damageType);
}

// Halves what it is asked to compute and writes what it takes.
class HalvingTarget : public Combatant
{
    PLIMO_CLASS(HalvingTarget, Combatant)
public:
    float GetZoneDamage(int32_t zone, float amount) override
    {
        // Logs the amount before halving, so a test sees what the caller passed in as well as what
        // it made of the answer: 15 is logged, 7.5 goes back.
        Heard().push_back("compute " + std::to_string(zone) + " " + std::to_string(amount));
        return amount * 0.5f;
    }
    void TakeHit(const DamageRecord& record) override
    {
        Heard().push_back("TakeHit " + Describe(record));
        // The base still applies the hit, which is why tests can read the accumulated damage field
        // as well as the log.
        Combatant::TakeHit(record);
    }
};

// A plain managed object, not a component: it needs no game object and lives as long as something
// holds a Ref to it.
class ListenerLog : public System::Object, public IAttackListener
{
    PLIMO_CLASS(ListenerLog, System::Object)
public:
    void OnAttackResolved(int32_t outcome, Ref<Combatant>, const DamageRecord& record) override
    {
        Heard().push_back("Resolved " + std::to_string(outcome) + " " + Describe(record));
    }
    void OnAttackFinished(Ref<Combatant> target) override
    {
        Heard().push_back(std::string("Finished ") + (target ? "target" : "none"));
    }
};

// Builds a native clip and returns its managed wrapper. The caller has to destroy the clip
// explicitly, as Armed's destructor does; dropping the Ref is not relied on for that.
Ref<PE::AudioClip> NewClip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return Ref<PE::AudioClip>::FromObject(
        static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}

struct Armed
{
    Ref<StrikeWeapon> weapon;
    Ref<HalvingTarget> target;
    Ref<ListenerLog> listener = brenic::New<ListenerLog>();
    Ref<PE::AudioClip> hit = NewClip("hit");
    Ref<PE::AudioClip> miss = NewClip("miss");

    Armed()
    {
        Ref<PE::GameObject> holder = NewObject("Striker");
        weapon = holder->AddComponent<StrikeWeapon>();
        weapon->audioSource = holder->AddComponent<PE::AudioSource>();
        // Equal bounds pin the roll to 10 whatever the random state, so only the hit and critical
        // chances vary between tests.
        weapon->minDamage = 10;
        weapon->maxDamage = 10;
        weapon->sourceType = 4;
        weapon->hitClip = hit;
        weapon->missClip = miss;
        target = NewObject("Struck")->AddComponent<HalvingTarget>();
        target->maxHealth = 100;
        // Must stay last in the setup, so that anything logged while the components were being
        // added does not reach a test's expectations.
        Heard().clear();
    }
    // The objects that refer to the clips go first and the clips after them.
    ~Armed()
    {
        PE::Object::DestroyImmediate(weapon->get_gameObject());
        PE::Object::DestroyImmediate(target->get_gameObject());
        PE::Object::DestroyImmediate(hit);
        PE::Object::DestroyImmediate(miss);
    }
    // Through the weapon's own slots, as characters and rigs reach it.
    void Strike(float hitChance, float critChance)
    {
        Ref<Marrowtide::Weapon> base = weapon;
        // The 5 is added to the rolled 10, giving the 15 the target is asked about. The 7 comes
        // back both as the zone of that question and as the kind in the record.
        base->Attack(target, Ref<IAttackListener>(listener), 5, 7, PE::Vector3::New(2, 0, 0), hitChance,
                     critChance);
        // The shot's point differs from the attack's on purpose: the records still show x as 2, so
        // the point given to Attack is the one that counts.
        base->OnShot(nullptr, PE::Vector3::New(9, 9, 9));
        base->OnFireEnd(nullptr);
    }
};

TEST(StrikeWeapon, ACertainHitComputesTheDamageAndResolvesBeforeItFinishes)
{
    Armed armed;
    // Several seeds show that a chance of 1 hits whatever number is drawn. The log is emptied on
    // each pass so that one expected list fits them all.
    for (uint32_t seed : {1u, 11u, 12345u})
    {
        Heard().clear();
        GetGlobalRandom().Seed(seed);
        armed.Strike(1, 0);
        EXPECT_EQ(Heard(), (std::vector<std::string>{
                               "compute 7 15.000000", "TakeHit 7.500000 type 4 at 2.000000 kind 7",
                               "Resolved 1 7.500000 type 4 at 2.000000 kind 7", "Finished target"}));
    }
    EXPECT_EQ(armed.weapon->audioSource->get_clip(), armed.hit);
}

TEST(StrikeWeapon, ACriticalHitDoublesWhatTheTargetComputed)
{
    Armed armed;
    armed.Strike(1, 1);
    // The target halves 15 to 7.5 and the critical doubles that to 15. The question to the target
    // still says 15, so the doubling comes after its answer. Outcome 2 marks a critical, 1 a plain
    // hit and 0 a miss.
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "compute 7 15.000000", "TakeHit 15.000000 type 4 at 2.000000 kind 7",
                           "Resolved 2 15.000000 type 4 at 2.000000 kind 7", "Finished target"}));
}

TEST(StrikeWeapon, AMissStillHandsTheTargetARecordOfNothingAndPlaysTheMissClip)
{
    Armed armed;
    GetGlobalRandom().Seed(5);
    // The critical chance of 1 shows that a miss is decided first: the outcome is still 0, and the
    // target is never asked to compute anything.
    armed.Strike(0, 1);
    EXPECT_EQ(Heard(),
              (std::vector<std::string>{"TakeHit 0.000000 type 4 at 2.000000 kind 7",
                                        "Resolved 0 0.000000 type 4 at 2.000000 kind 7", "Finished target"}));
    EXPECT_EQ(armed.weapon->audioSource->get_clip(), armed.miss);
    EXPECT_EQ(armed.target->damage, 0);
    // A hit on no target raises once the roll has changed the pending attack.
    EXPECT_EQ(
        RaisedName([&] { armed.weapon->Prepare(nullptr, nullptr, 0, 0, PE::Vector3::New(0, 0, 0), 1, 0); }),
        "System.NullReferenceException");
}

TEST(StrikeWeapon, AccuracyIsTheSkillsBlendWhateverThePointsAndTheDamageTextRoundsToEven)
{
    Armed armed;
    armed.weapon->accuracyLow = 0.2f;
    armed.weapon->accuracyHigh = 0.6f;
    Ref<Marrowtide::Weapon> base = armed.weapon;
    // Skill 0 gives the low accuracy and skill 1 the high one. The differing points must not
    // change the result.
    EXPECT_FLOAT_EQ(base->GetHitChance(armed.target, PE::Vector3::New(50, 0, 0), 0), 0.2f);
    EXPECT_FLOAT_EQ(base->GetHitChance(armed.target, PE::Vector3::New(-5, 3, 0), 1), 0.6f);
    // Halfway between 0.2 and 0.6 is 0.4.
    EXPECT_FLOAT_EQ(armed.weapon->GetAccuracy(PE::Vector3::New(1, 0, 0), PE::Vector3::New(99, 0, 0), 0.5f),
                    0.4f);
    armed.weapon->minDamage = 2.5f;
    armed.weapon->maxDamage = 3.5f;
    // Each bound is rounded before the bonus of 3 is added: 2.5 goes to 2 and 3.5 to 4, giving 5
    // and 7. Adding first would give 5.5 and 6.5, which both round to 6.
    EXPECT_EQ(std::string(brenic::Strings::ToUtf8(armed.weapon->GetDamageText(3)).c_str()), "5-7");
}

TEST(AreaDamage, DealsTheBlendBeforeTheTargetsComputationAndReportsEvenWithoutChance)
{
    Armed armed;
    Ref<AreaDamage> area = NewObject("Blast")->AddComponent<AreaDamage>();
    area->centreDamage = 30;
    area->edgeDamage = 10;
    const Ref<IAttackListener> listener(armed.listener);
    // A blend of 0.5 between 30 and 10 asks the target about 20, and it answers 10. The zone is -1
    // here, as no body zone is passed in.
    area->DealDamage(armed.target, listener, PE::Vector3::New(3, 0, 0), 1, 0.5f);
    // With a chance of 0 the target gets neither a question nor a hit, unlike a missed strike, but
    // the listener is still told outcome 0.
    area->DealDamage(armed.target, listener, PE::Vector3::New(4, 0, 0), 0, 0.5f);
    EXPECT_EQ(Heard(),
              (std::vector<std::string>{"compute -1 20.000000", "TakeHit 10.000000 type 2 at 3.000000 kind 0",
                                        "Resolved 1 10.000000 type 2 at 3.000000 kind 0",
                                        "Resolved 0 0.000000 type 2 at 4.000000 kind 0"}));
    // A listener is required: the damage is applied first.
    EXPECT_EQ(RaisedName([&] { area->DealDamage(armed.target, nullptr, PE::Vector3::New(5, 0, 0), 1, 0); }),
              "System.NullReferenceException");
    // The first call added 10 and the second nothing. The third, at blend 0, used the centre
    // damage of 30, halved to 15, before the missing listener raised.
    EXPECT_EQ(armed.target->damage, 25);
    PE::Object::DestroyImmediate(area->get_gameObject());
}
} // namespace GameStrikeTests

using GameStrikeTests::HalvingTarget;
using GameStrikeTests::ListenerLog;
PLIMO_DESCRIBE(HalvingTarget, kGameUnitTestImage, "GameStrikeTests", "HalvingTarget")
{
}
PLIMO_DESCRIBE(ListenerLog, kGameUnitTestImage, "GameStrikeTests", "ListenerLog")
{
    // The tests hand the log over as a Ref to this interface, so the managed description names it
    // as well as the C++ base list.
    d.Implements<IAttackListener>();
}
