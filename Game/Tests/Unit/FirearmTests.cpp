#include "Game/Characters/Character.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Firearm.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/StraightProjectile.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CoverZone.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Firearms arming, rolling each shot against distance and cover, landing shots when their projectile
// arrives and paying the ammunition; the close-combat roll of the weapon base.

using brenic::Ref;
using Marrowtide::Combatant;
using Marrowtide::CoverZone;
using Marrowtide::DamageRecord;
using Marrowtide::Firearm;
using Marrowtide::IAttackListener;
namespace PE = PlimoEngine;

namespace GameFirearmTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string Describe(const DamageRecord& record)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f type %d from %.1f kind %d", record.amount, record.attackType,
                  record.point.x, record.damageType);
    return text;
}

// Scales what a zone's hit does by its factor; writes the hits it takes.
class ZonedTarget : public Combatant
{
    PLIMO_CLASS(ZonedTarget, Combatant)
public:
    float GetZoneDamage(int32_t, float amount) override { return amount * zoneFactor; }
    void TakeHit(const DamageRecord& record) override
    {
        Heard().push_back("TakeHit " + Describe(record));
        Combatant::TakeHit(record);
    }
    float zoneFactor;
};

class ShotLog : public System::Object, public IAttackListener
{
    PLIMO_CLASS(ShotLog, System::Object)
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

PE::Vector3 V(float x, float y, float z)
{
    return PE::Vector3::New(x, y, z);
}

// A shooter at the origin with a firearm of range 20 and damage 10..20, its rounds in its item store, and
// a target on the x axis.
struct Range
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<Marrowtide::Character> shooter = Object("Shooter", V(0, 0, 0))->AddComponent<Marrowtide::Character>();
    Ref<Firearm> firearm = shooter->get_gameObject()->AddComponent<Firearm>();
    Ref<Marrowtide::WeaponRig> rig = shooter->get_gameObject()->AddComponent<Marrowtide::WeaponRig>();
    Ref<Marrowtide::StackItem> rounds;
    Ref<ZonedTarget> target;
    Ref<ShotLog> listener = brenic::New<ShotLog>();

    explicit Range(float distance, int32_t roundCount = 10)
    {
        Ref<Marrowtide::Inventory> inventory =
            shooter->get_gameObject()->AddComponent<Marrowtide::Inventory>();
        shooter->get_gameObject()->AddComponent<Marrowtide::ItemStore>();
        rounds = Object("Rounds", V(0, 0, 0))->AddComponent<Marrowtide::StackItem>();
        rounds->stackable = true;
        rounds->maxCount = 50;
        rounds->count = roundCount;
        rounds->stockKind = 4;
        inventory->Add(rounds);
        shooter->get_ItemStore()->Init(shooter);
        rounds->OnOwnerChanged(shooter);
        rig->animatorComponent = shooter->get_gameObject()->AddComponent<PE::Animator>();
        firearm->range = 20;
        firearm->minDamage = 10;
        firearm->maxDamage = 20;
        firearm->sourceType = 6;
        firearm->ammoKind = 4;
        firearm->nearAccuracy = Marrowtide::FloatRange::New(0.5f, 0.9f);
        firearm->farAccuracy = Marrowtide::FloatRange::New(0.1f, 0.3f);
        firearm->SetEquipped(shooter, true);
        target = Object("Target", V(distance, 0, 0))->AddComponent<ZonedTarget>();
        target->maxHealth = 1000;
        target->zoneFactor = 1;
        Heard().clear();
    }
    ~Range()
    {
        for (Ref<PE::GameObject> object : made)
            if (Marrowtide::Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name, PE::Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    // A wall across the x axis at x, with its cover zone.
    Ref<CoverZone> Wall(float x, float cover)
    {
        Ref<PE::GameObject> wall = Object("Wall", V(x, 0, 0));
        Ref<PE::BoxCollider> box = wall->AddComponent<PE::BoxCollider>();
        box->set_size(V(0.5f, 2, 4));
        Ref<CoverZone> zone = wall->AddComponent<CoverZone>();
        zone->blocker = box;
        zone->coverValue = cover;
        return zone;
    }
    void Arm(float hitChance, int32_t zone = 3)
    {
        Ref<Marrowtide::Weapon> weapon = firearm;
        weapon->Attack(target, Ref<IAttackListener>(listener), 2, zone, V(0, 0, 0), hitChance, 0);
    }
    void Shoot(float muzzleX = 0.5f) { Ref<Marrowtide::Weapon>(firearm)->OnShot(rig, V(muzzleX, 1, 0)); }
    void EndFire() { Ref<Marrowtide::Weapon>(firearm)->OnFireEnd(rig); }
};

// Distance 0 deals the full damage up to the jitter of a unit (at most 10 / 20 less); at range + 1 and
// beyond the jitter cannot reach under the range, so every shot deals the least.
TEST(Firearm, DamageFallsFromMaximumCloseByToMinimumAtRange)
{
    for (const auto& [distance, low, high] :
         {std::tuple{0.0f, 21.5f, 22.0f}, {21.0f, 12.0f, 12.0f}, {40.0f, 12.0f, 12.0f}})
    {
        Range range(distance);
        for (uint32_t seed : {1u, 7u, 99u, 1234u})
        {
            GetGlobalRandom().Seed(seed);
            float undiminished = 0;
            const float damage = range.firearm->GetDamageAgainst(range.target, V(0, 0, 0), 2, undiminished);
            EXPECT_GE(damage, low) << distance;
            EXPECT_LE(damage, high) << distance;
            EXPECT_FLOAT_EQ(undiminished, damage) << "nothing between";
        }
    }
}

TEST(Firearm, ShotsWithoutAProjectileLandAtOnceWithKindZeroAndAHitDoingNothingIsAMiss)
{
    Range range(30);
    range.Arm(1);
    range.Shoot();
    range.target->zoneFactor = 0;
    range.Shoot();
    range.EndFire();
    EXPECT_EQ(Heard(), (std::vector<std::string>{
                           "TakeHit 12.00 type 6 from 0.5 kind 0", "Resolved 1 12.00 type 6 from 0.5 kind 0",
                           "Resolved 0 0.00 type 6 from 0.5 kind 0", "Finished target"}));
    EXPECT_EQ(range.rounds->count, 8) << "misses are paid too";
}

// Two walls reducing 0.6 each take all damage; a wall the shooter stands in and the target's own cover
// take none.
TEST(Firearm, CoverOnTheLineReducesDamageUnlessItSheltersTheShooterOrIsTheTargets)
{
    Range range(30);
    Ref<CoverZone> first = range.Wall(10, 0.6f);
    Ref<CoverZone> second = range.Wall(20, 0.6f);
    RunFrames(1);
    float undiminished = 0;
    EXPECT_FLOAT_EQ(range.firearm->GetDamageAgainst(range.target, V(0, 0, 0), 2, undiminished), 0.0f);
    EXPECT_FLOAT_EQ(undiminished, 12.0f);
    range.Arm(1);
    range.Shoot();
    EXPECT_EQ(Heard(), std::vector<std::string>{"Resolved 0 0.00 type 6 from 0.5 kind 0"});

    second->coverValue = 0;
    EXPECT_NEAR(range.firearm->GetDamageAgainst(range.target, V(0, 0, 0), 2, undiminished), 12.0f * 0.4f,
                1e-4f);
    // From inside the first wall's zone, and past it as the excluded cover: all of the damage. The damage
    // is taken before it is compared: the order a call's arguments are read in is the compiler's.
    const float fromInside = range.firearm->GetDamageAgainst(range.target, V(10, 0, 0.5f), 2, undiminished);
    EXPECT_FLOAT_EQ(fromInside, undiminished);
    const float pastExcluded = range.firearm->ComputeDamage(first, V(0, 0, 0), V(30, 0, 0), 2, undiminished);
    EXPECT_FLOAT_EQ(pastExcluded, undiminished);
    EXPECT_FLOAT_EQ(undiminished, 12.0f);
    // The target's own cover never counts against shots at it.
    Ref<CoverZone> own = range.target->get_gameObject()->AddComponent<CoverZone>();
    own->coverValue = 0.6f;
    second->coverValue = 0.6f;
    second->blocker = nullptr;
    PE::Object::DestroyImmediate(second);
    Ref<PE::BoxCollider> targetBox = range.target->get_gameObject()->AddComponent<PE::BoxCollider>();
    RunFrames(1);
    EXPECT_NEAR(range.firearm->GetDamageAgainst(range.target, V(0, 0, 0), 2, undiminished), 12.0f * 0.4f,
                1e-4f);
    PE::Object::DestroyImmediate(targetBox);
}

TEST(Firearm, AccuracyBlendsNearAndFarAndCoverLowersItToNoLessThanZero)
{
    Range range(10);
    EXPECT_FLOAT_EQ(range.firearm->AccuracyAt(10, 1), 0.6f);
    EXPECT_FLOAT_EQ(range.firearm->AccuracyAt(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(range.firearm->AccuracyAt(50, 0), 0.1f);
    EXPECT_FLOAT_EQ(range.firearm->GetHitChance(range.target, V(0, 0, 0), 1), 0.6f);
    Ref<CoverZone> wall = range.Wall(5, 0.7f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(range.firearm->GetHitChance(range.target, V(0, 0, 0), 1), 0.0f);
    wall->coverValue = 0.25f;
    EXPECT_FLOAT_EQ(range.firearm->GetHitChance(range.target, V(0, 0, 0), 1), 0.35f);
    EXPECT_FLOAT_EQ(range.firearm->GetHitChanceThrough(wall, V(0, 0, 0), V(10, 0, 0), 1), 0.6f);
    // Standing in the zone and shooting out of it, the zone gives no cover.
    EXPECT_FLOAT_EQ(range.firearm->GetHitChance(range.target, V(5, 0, 0.5f), 1),
                    range.firearm->AccuracyAt(PE::Vector3::Distance(V(5, 0, 0.5f), V(10, 0, 0)), 1));

    range.firearm->nearAccuracy = Marrowtide::FloatRange::New(1, 1);
    range.firearm->farAccuracy = Marrowtide::FloatRange::New(1, 1);
    EXPECT_FLOAT_EQ(range.firearm->GetBaseAccuracy(0.5f), 0.95f);
    EXPECT_FLOAT_EQ(range.firearm->AccuracyAt(5, 0.5f), 1.0f) << "only the base accuracy is capped";
}

TEST(Firearm, ABurstFiresNoMoreShotsThanRoundsAndPaysThemWhenTheFiringEnds)
{
    Range range(30, 2);
    range.firearm->burst = true;
    range.Arm(1);
    range.Shoot();
    EXPECT_EQ(LastAnimatorFloat(range.rig->animatorComponent, "Burst"), 1.0f);
    range.Shoot();
    EXPECT_EQ(LastAnimatorFloat(range.rig->animatorComponent, "Burst"), 0.0f);
    EXPECT_EQ(range.rounds->count, 2) << "counted, not paid yet";
    range.rig->SetBurstParameter(7.0f);
    range.Shoot();
    EXPECT_EQ(LastAnimatorFloat(range.rig->animatorComponent, "Burst"), 7.0f)
        << "the third shot time does nothing";
    range.EndFire();
    EXPECT_EQ(range.rounds->count, 0);
    EXPECT_EQ(Heard().size(), 5u) << "two hits, two results, the end";
    EXPECT_EQ(Heard().back(), "Finished target");
    EXPECT_EQ(range.shooter->get_ItemStore()->CountOf(4), 0);
}

// A firearm nobody has equipped has no store to count rounds from: its shots are refused as when the
// rounds have run out, and the end of its firing pays nothing and still ends the attack.
TEST(Firearm, AFirearmNotEquippedRefusesItsShots)
{
    Range range(5);
    range.firearm->SetEquipped(range.shooter, false);
    range.Arm(1);
    range.Shoot();
    range.EndFire();
    EXPECT_EQ(Heard(), std::vector<std::string>{"Finished target"});
    EXPECT_EQ(range.rounds->count, 10);
}

struct Projectiles : Range
{
    Ref<Marrowtide::StraightProjectile> bolt;

    Projectiles() : Range(5, 3)
    {
        bolt = Object("Bolt", V(0, -50, 0))->AddComponent<Marrowtide::StraightProjectile>();
        bolt->speed = 100;
        firearm->projectilePrefab = bolt;
    }
    ~Projectiles()
    {
        auto flying = PE::Object::FindObjectsOfType<Marrowtide::StraightProjectile>();
        for (int32_t i = 0; i < flying->GetLength(); ++i)
            PE::Object::DestroyImmediate((*flying)[i]->get_gameObject());
    }
};

TEST(Firearm, ProjectilesLandInFiringOrderWithTheZoneAsKind)
{
    Projectiles range;
    range.Arm(1, 3);
    range.Shoot(0.5f);
    range.Shoot(1.5f);
    range.EndFire();
    EXPECT_EQ(Heard(), std::vector<std::string>{"Finished target"}) << "nothing lands before it arrives";
    RunFrames(10);
    ASSERT_EQ(Heard().size(), 5u);
    EXPECT_EQ(Heard()[1].substr(0, 7), "TakeHit");
    EXPECT_NE(Heard()[2].find("from 0.5 kind 3"), std::string::npos) << Heard()[2];
    EXPECT_NE(Heard()[4].find("from 1.5 kind 3"), std::string::npos) << Heard()[4];
}

// A round that has landed leaves the scene; only the template stays.
TEST(Firearm, ALandedRoundIsTakenAway)
{
    Projectiles range;
    range.Arm(1);
    range.Shoot();
    range.Shoot();
    EXPECT_EQ(PE::Object::FindObjectsOfType<Marrowtide::StraightProjectile>()->GetLength(), 3);
    RunFrames(10);
    auto left = PE::Object::FindObjectsOfType<Marrowtide::StraightProjectile>();
    ASSERT_EQ(left->GetLength(), 1);
    EXPECT_EQ((*left)[0], range.bolt);
}

TEST(Firearm, ProjectilesArrivingAfterTheTargetDiedApplyAndReportNothing)
{
    Projectiles range;
    range.Arm(1);
    for (int i = 0; i < 3; ++i)
        range.Shoot();
    range.target->damage = range.target->maxHealth;
    RunFrames(10);
    EXPECT_TRUE(Heard().empty());
    range.Arm(0);
    range.Shoot();
    PE::Object::DestroyImmediate(range.target->get_gameObject());
    RunFrames(10);
    EXPECT_TRUE(Heard().empty()) << "nor after it was destroyed";
}

// A miss flies past: the aim moves by the rig's forward and a quarter up, and stays moved.
TEST(Firearm, AMissDriftsTheAimForTheRestOfTheAttack)
{
    Projectiles range;
    range.Arm(0);
    range.Shoot();
    range.Shoot();
    auto flying = PE::Object::FindObjectsOfType<Marrowtide::StraightProjectile>();
    ASSERT_EQ(flying->GetLength(), 3);
    std::vector<float> heights;
    for (int32_t i = 0; i < flying->GetLength(); ++i)
        if ((*flying)[i] != range.bolt)
            heights.push_back((*flying)[i]->get_Forward().y);
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NE(heights[0], heights[1]);
}

// Every shot takes its muzzle flash from the pool, at the muzzle and active.
TEST(Firearm, EachShotSpawnsTheMuzzleEffectThroughThePool)
{
    Range range(30);
    range.Object("Pool", V(0, 0, 0))->AddComponent<Marrowtide::ObjectPool>();
    Ref<PE::GameObject> flashObject = range.Object("Flash", V(0, -20, 0));
    Ref<Marrowtide::PooledEffect> flash = flashObject->AddComponent<Marrowtide::PooledEffect>();
    flashObject->SetActive(false);
    range.firearm->muzzleEffectPrefab = flash;
    range.Arm(1);
    range.Shoot(2.5f);
    auto flashes = PE::Object::FindObjectsOfType<Marrowtide::PooledEffect>();
    ASSERT_EQ(flashes->GetLength(), 1) << "the inactive prefab is not listed";
    Ref<Marrowtide::PooledEffect> spawned = (*flashes)[0];
    range.made.push_back(spawned->get_gameObject());
    EXPECT_EQ(brenic::Strings::ToUtf8(spawned->get_name()), "Flash");
    EXPECT_FLOAT_EQ(spawned->get_Position().x, 2.5f);
    EXPECT_TRUE(spawned->get_gameObject()->get_activeSelf());
    Marrowtide::ObjectPool::Despawn(spawned->get_gameObject());
    range.Shoot(3.5f);
    EXPECT_FLOAT_EQ(spawned->get_Position().x, 3.5f) << "the spare one again";
}

// The zone's rectangle is open: its edge is outside. Only a shot from inside out of it goes uncovered.
TEST(CoverZone, ContainsStrictlyAndGivesNoCoverOnlyFromInsideOut)
{
    Range range(30);
    Ref<CoverZone> zone = range.Object("Zone", V(10, 0, 0))->AddComponent<CoverZone>();
    zone->coverValue = 0.4f;
    EXPECT_TRUE(zone->Contains(V(10.9f, 5, -0.9f)));
    EXPECT_FALSE(zone->Contains(V(11, 0, 0)));
    EXPECT_FALSE(zone->Contains(V(10, 0, -1)));
    EXPECT_FLOAT_EQ(zone->GetCoverValue(V(10, 0, 0), V(20, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(zone->GetCoverValue(V(20, 0, 0), V(10, 0, 0)), 0.4f);
    EXPECT_FLOAT_EQ(zone->GetCoverValue(V(10, 0, 0), V(10.5f, 0, 0)), 0.4f);
    EXPECT_FLOAT_EQ(zone->GetCoverValue(V(0, 0, 0), V(20, 0, 0)), 0.4f);
}

TEST(Weapon, ExpectedDamageAndTexts)
{
    Range range(5);
    EXPECT_FLOAT_EQ(range.firearm->GetExpectedDamage(), 15.0f);
    EXPECT_EQ(brenic::Strings::ToUtf8(range.firearm->GetDamageText()), "10-20");
    EXPECT_EQ(brenic::Strings::ToUtf8(range.firearm->GetAmmoText()), "10");
    EXPECT_TRUE(range.firearm->HasAmmo());
    range.firearm->burst = true;
    EXPECT_FLOAT_EQ(range.firearm->GetExpectedDamage(), 45.0f);
    EXPECT_EQ(brenic::Strings::ToUtf8(range.firearm->GetDamageText()), "3x 10-20");
    range.firearm->SetEquipped(range.shooter, false);
    EXPECT_EQ(brenic::Strings::ToUtf8(range.firearm->GetAmmoText()), "");
    EXPECT_FALSE(range.firearm->HasAmmo());
}

// The base rounds its roll and writes kind 0; a draw at most the chance hits, so a chance of 1 always does.
// It reports no end.
TEST(Weapon, TheCloseCombatRollRoundsItsDamageAndWritesKindZero)
{
    Range range(1);
    Ref<PE::GameObject> holder = range.Object("Club", V(0, 0, 0));
    Ref<Marrowtide::Weapon> club = holder->AddComponent<Marrowtide::Weapon>();
    club->minDamage = 10.4f;
    club->maxDamage = 10.4f;
    club->sourceType = 1;
    for (uint32_t seed : {3u, 17u})
    {
        Heard().clear();
        GetGlobalRandom().Seed(seed);
        club->Attack(range.target, Ref<IAttackListener>(range.listener), 5, 8, V(2, 0, 0), 1, 0);
        EXPECT_EQ(Heard(), (std::vector<std::string>{"TakeHit 15.00 type 1 from 2.0 kind 0",
                                                     "Resolved 1 15.00 type 1 from 2.0 kind 0"}));
    }
    Heard().clear();
    club->Attack(range.target, Ref<IAttackListener>(range.listener), 5, 8, V(2, 0, 0), 1, 1);
    EXPECT_EQ(Heard().back(), "Resolved 2 30.00 type 1 from 2.0 kind 0");
    // A chance of 0 misses, and the target is still handed the record of nothing.
    for (uint32_t seed : {3u, 17u, 99u})
    {
        Heard().clear();
        GetGlobalRandom().Seed(seed);
        club->Attack(range.target, Ref<IAttackListener>(range.listener), 5, 8, V(2, 0, 0), 0, 1);
        EXPECT_EQ(Heard(), (std::vector<std::string>{"TakeHit 0.00 type 1 from 2.0 kind 0",
                                                     "Resolved 0 0.00 type 1 from 2.0 kind 0"}));
    }
}

// Whoever waits on a close-combat attack hears of its end when the fire animation ends, once; a weapon
// that is not a close-combat one says nothing there.
TEST(Weapon, ACloseCombatAttackEndsWhenItsFireAnimationEnds)
{
    Range range(1);
    Ref<Marrowtide::Weapon> fists = range.Object("Fists", V(0, 0, 0))->AddComponent<Marrowtide::Weapon>();
    fists->melee = true;
    Ref<Marrowtide::Weapon> sling = range.Object("Sling", V(0, 0, 0))->AddComponent<Marrowtide::Weapon>();
    for (Ref<Marrowtide::Weapon> weapon : {fists, sling})
    {
        weapon->Attack(range.target, Ref<IAttackListener>(range.listener), 0, 0, V(0, 0, 0), 1, 0);
        Heard().clear();
        weapon->OnFireEnd(nullptr);
        weapon->OnFireEnd(nullptr);
        EXPECT_EQ(Heard(), weapon->melee ? std::vector<std::string>{"Finished target"} : std::vector<std::string>{});
    }
}
} // namespace GameFirearmTests

using GameFirearmTests::ShotLog;
using GameFirearmTests::ZonedTarget;
PLIMO_DESCRIBE(ZonedTarget, kGameUnitTestImage, "GameFirearmTests", "ZonedTarget")
{
    d.Field("zoneFactor", &ZonedTarget::zoneFactor, brenic::kFieldPublic);
}
PLIMO_DESCRIBE(ShotLog, kGameUnitTestImage, "GameFirearmTests", "ShotLog")
{
    d.Implements<IAttackListener>();
}
