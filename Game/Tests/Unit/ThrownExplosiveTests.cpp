/*
 * Follows a ThrownExplosive from aim to blast: how far a throw scatters, which combatants a
 * preview or a throw picks, and what the attack listener hears on arrival. Blast sets up a
 * registry, one explosive with round numbers, and combatants placed by hand. A throw stores its
 * target list in the item, and damage is dealt from that list only when the projectile arrives.
 * BlastLog writes the listener's calls into a shared log, which each new Blast clears.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Combat/AreaDamage.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Core/FloatRange.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Characters/Character.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Scatter, previews, blast targets and the arrival of a thrown explosive.

using brenic::Ref;
using Marrowtide::Combatant;
using Marrowtide::DamageRecord;
using Marrowtide::IAttackListener;
using Marrowtide::ThrownExplosive;
namespace PE = PlimoEngine;

namespace GameThrownTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Writes to the shared log and keeps nothing itself, so tests read Heard and not this object. The
// damage amount is cut to a whole number: 39.9 is written as 39.
class BlastLog : public System::Object, public IAttackListener
{
    PLIMO_CLASS(BlastLog, System::Object)
public:
    void OnAttackResolved(int32_t outcome, Ref<Combatant> target, const DamageRecord& record) override
    {
        Heard().push_back("Resolved " + std::to_string(outcome) + " " +
                          brenic::Strings::ToUtf8(target->get_name()).c_str() + " " +
                          std::to_string(static_cast<int>(record.amount)));
    }
    void OnAttackFinished(Ref<Combatant> target) override
    {
        Heard().push_back(std::string("Finished ") + (target ? "target" : "none"));
    }
};

// A blast of radius 2 with scatter 0.5..1 near and 2..3 at the range of 10, among registered combatants.
struct Blast
{
    Ref<PE::GameObject> registry = NewObject("Registry");
    Ref<ThrownExplosive> item;
    std::vector<Ref<PE::GameObject>> placed;

    Blast()
    {
        // Has to be there before Place registers a combatant, since Register is not told which
        // registry to use.
        registry->AddComponent<Marrowtide::TargetRegistry>();
        Ref<PE::GameObject> holder = NewObject("Grenade");
        item = holder->AddComponent<ThrownExplosive>();
        item->maxThrowRange = 10;
        item->blastRadius = 2;
        item->nearScatter = Marrowtide::FloatRange::New(0.5f, 1.0f);
        item->farScatter = Marrowtide::FloatRange::New(2.0f, 3.0f);
        item->damage = holder->AddComponent<Marrowtide::AreaDamage>();
        item->damage->centreDamage = 40;
        item->damage->edgeDamage = 10;
        placed.push_back(holder);
        Heard().clear();
    }
    ~Blast()
    {
        for (Ref<PE::GameObject> object : placed)
            PE::Object::DestroyImmediate(object);
        PE::Object::DestroyImmediate(registry);
    }
    Ref<Combatant> Place(const char* name, float x, float y, float z, bool alive = true)
    {
        Ref<PE::GameObject> object = NewObject(name);
        placed.push_back(object);
        Ref<Combatant> combatant = object->AddComponent<Marrowtide::StaticCombatant>();
        combatant->maxHealth = 100;
        // Damage equal to the maximum health, 100 of 100, is what makes a combatant dead here.
        combatant->damage = alive ? 0 : 100;
        combatant->set_Position(PE::Vector3::New(x, y, z));
        Marrowtide::Interactable::Register(combatant);
        return combatant;
    }
};

// Distance picks a point between the near and far ranges, and skill a point within each, from the
// upper end at 0 to the lower end at 1. At distance 5 and skill 0.5 the ranges give 0.75 and 2.5,
// and halfway between them is 1.625. Distance 25 counts as 10, and skill 2 as 1.
TEST(ThrownExplosive, ScatterShrinksWithSkillAndGrowsWithDistanceUpToTheFarEnd)
{
    Blast blast;
    const PE::Vector3 from = PE::Vector3::New(0, 0, 0);
    struct Case
    {
        float distance, skill, radius;
    } cases[] = {{0, 1, 0.5f}, {0, 0, 1.0f}, {10, 0, 3.0f}, {25, 0, 3.0f}, {5, 0.5f, 1.625f}, {0, 2, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(blast.item->GetScatterRadius(from, PE::Vector3::New(c.distance, 0, 0), c.skill),
                        c.radius)
            << c.distance << " at skill " << c.skill;
    EXPECT_FLOAT_EQ(blast.item->GetPrecision(from, from, 1), 0.75f);
    EXPECT_FLOAT_EQ(blast.item->GetMaxScatter(), 3.0f);
}

// Distances count from the aimed point (4, 0, 0). Outer is 1.5 away, past the scatter of 1.1, so
// its chance stays at the lowest value, 0.95 - 0.7 = 0.25. Edge is exactly the blast radius of 2
// away and is left out.
TEST(ThrownExplosive, PreviewFallsFromTheAimedPointToTheScatterRadiusAndSkipsTheDeadAndTheEdge)
{
    Blast blast;
    Ref<Combatant> centre = blast.Place("Centre", 4, 0, 0);
    Ref<Combatant> halfway = blast.Place("Halfway", 4, 0, 0.25f);
    Ref<Combatant> outer = blast.Place("Outer", 5.5f, 0, 0);
    blast.Place("Edge", 6, 0, 0);
    blast.Place("Dead", 4, 0, 0.1f, false);
    // Scatter at distance 4 and skill 1: 0.5 + (2 - 0.5) * 0.4 = 1.1; 0.55 is half of it.
    Ref<ThrownExplosive::HitList> hits =
        blast.item->PreviewHits(PE::Vector3::New(0, 0, 0), PE::Vector3::New(4, 0, 0), 1);
    ASSERT_EQ(hits->get_Count(), 3);
    EXPECT_EQ(hits->get_Item(0).target, centre);
    EXPECT_FLOAT_EQ(hits->get_Item(0).chance, 0.95f);
    EXPECT_FLOAT_EQ(hits->get_Item(0).distance, 0);
    EXPECT_EQ(hits->get_Item(1).target, halfway);
    EXPECT_NEAR(hits->get_Item(1).chance, 0.95f - 0.7f * 0.25f / 1.1f, 1e-5f);
    EXPECT_EQ(hits->get_Item(2).target, outer);
    EXPECT_FLOAT_EQ(hits->get_Item(2).chance, 0.25f);
    // The stored distance is a share of the blast radius: 1.5 / 2 = 0.75.
    EXPECT_FLOAT_EQ(hits->get_Item(2).distance, 0.75f);
}

// A landing up to 0.5 off on each axis keeps all three in reach: at worst a target is (1.5, 0.5)
// away, about 1.58 against a radius of 2. Near is 3 above the ground and still listed, so height
// does not count when targets are chosen.
TEST(ThrownExplosive, AThrowFixesItsTargetsAndDealsTheirDamageOnArrivalToTheLivingOnly)
{
    Blast blast;
    Ref<Combatant> near = blast.Place("Near", 0, 3, 0);
    Ref<Combatant> far = blast.Place("Far", 1, 0, 0);
    Ref<Combatant> killed = blast.Place("Killed", 0, 0, 1);
    Ref<BlastLog> log = brenic::New<BlastLog>();
    // Skill 1 at distance 0 still scatters by up to 0.5 on each axis.
    GetGlobalRandom().Seed(7);
    Ref<ThrownExplosive::HitList> hits =
        blast.item->Throw(Ref<IAttackListener>(log), PE::Vector3::New(0, 0, 0), PE::Vector3::New(0, 0, 0), 1);
    const PE::Vector3 landed = blast.item->landingPoint;
    EXPECT_LE(std::abs(landed.x), 0.5f);
    EXPECT_LE(std::abs(landed.z), 0.5f);
    EXPECT_EQ(landed.y, 0);
    ASSERT_EQ(hits->get_Count(), 3);
    EXPECT_EQ(hits, blast.item->targets);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(hits->get_Item(i).chance, 1);

    // Who moves away after the throw is still hit; who died meanwhile is not.
    far->set_Position(PE::Vector3::New(9, 0, 0));
    killed->damage = 100;
    Ref<Marrowtide::ArcProjectile> projectile = NewObject("Shell")->AddComponent<Marrowtide::ArcProjectile>();
    projectile->set_Position(landed);
    // Called directly, without a flight, so that the move and the death above fall between throw
    // and arrival.
    blast.item->OnArrived(projectile);
    ASSERT_EQ(Heard().size(), 3u);
    EXPECT_EQ(Heard()[0].rfind("Resolved 1 Near ", 0), 0u) << Heard()[0];
    EXPECT_EQ(Heard()[1].rfind("Resolved 1 Far ", 0), 0u) << Heard()[1];
    EXPECT_EQ(Heard()[2], "Finished none");
    // The fall-off takes the full distance: three units above the blast is its edge.
    EXPECT_EQ(near->damage, 10);
    // Far now stands at least 8.5 from the landing point, well outside the radius. More than the
    // edge damage therefore means that its distance at the throw was used.
    EXPECT_GT(far->damage, 10);
    PE::Object::DestroyImmediate(projectile->get_gameObject());
}

// Consume returns whether any are left: taking 1 of 3 leaves 2 and gives true, taking the last 2
// gives false.
TEST(ThrownExplosive, ConsumingTheWholeStackLeavesNoneAndAMissingRegistryRaises)
{
    Blast blast;
    blast.item->stackable = true;
    blast.item->maxCount = 5;
    blast.item->set_Count(3);
    EXPECT_TRUE(blast.item->Consume(1));
    EXPECT_EQ(blast.item->get_Count(), 2);
    EXPECT_FALSE(blast.item->Consume(2));
    EXPECT_EQ(blast.item->get_Count(), 0);

    PE::Object::DestroyImmediate(blast.registry);
    // A plain object without the registry component, which also gives the fixture's destructor a
    // live object to destroy.
    blast.registry = NewObject("Registry again");
    EXPECT_EQ(RaisedName([&] { blast.item->GetTargetsAround(PE::Vector3::New(0, 0, 0)); }),
              "System.NullReferenceException");
}
// At distance 6 and skill 1 the scatter is 0.5 + 1.5 * 0.6 = 1.4. Even 1.4 off on both axes is
// about 1.98, just inside the radius of 2, so Struck is in reach whatever the seed.
TEST(ThrownExplosive, ACharacterThrowsOneOfItsStackOnAnArcThatLandsWhereTheThrowPicked)
{
    Blast blast;
    Ref<Combatant> struck = blast.Place("Struck", 6, 0, 0);
    Ref<PE::GameObject> shell = NewObject("Shell");
    blast.placed.push_back(shell);
    blast.item->projectilePrefab = shell->AddComponent<Marrowtide::ArcProjectile>();
    blast.item->projectilePrefab->speed = 60.0f;
    blast.placed.push_back(NewObject("Pool"));
    blast.placed.back()->AddComponent<Marrowtide::ObjectPool>();
    blast.item->stackable = true;
    blast.item->maxCount = 5;
    blast.item->set_Count(2);
    Ref<PE::GameObject> body = NewObject("Thrower");
    blast.placed.push_back(body);
    Ref<Marrowtide::Character> thrower = body->AddComponent<Marrowtide::Character>();
    Ref<BlastLog> log = brenic::New<BlastLog>();
    GetGlobalRandom().Seed(3);
    thrower->Throw(blast.item, Ref<IAttackListener>(log), PE::Vector3::New(6, 0, 0), 1);
    EXPECT_EQ(blast.item->get_Count(), 1) << "one of the stack is used";
    ASSERT_EQ(blast.item->targets->get_Count(), 1);
    EXPECT_TRUE(Heard().empty()) << "nothing is dealt before it lands";
    // The flight has to end within these frames; a lower speed or a longer throw would need more.
    RunFrames(8);
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[0].rfind("Resolved 1 Struck ", 0), 0u) << Heard()[0];
    EXPECT_EQ(Heard()[1], "Finished none");
    EXPECT_GT(struck->damage, 0);
    // The copy that flew is left to the scene; the prefab never moved.
    EXPECT_EQ(shell->get_transform()->get_position().x, 0);
    // The search can return the prefab too. Its object is already in the placed list, so it is
    // skipped and not added twice.
    auto flown = PE::Object::FindObjectsOfType<Marrowtide::ArcProjectile>();
    for (int32_t i = 0; i < flown->GetLength(); ++i)
        if ((*flown)[i] != blast.item->projectilePrefab)
            blast.placed.push_back((*flown)[i]->get_gameObject());
}
} // namespace GameThrownTests

using GameThrownTests::BlastLog;
PLIMO_DESCRIBE(BlastLog, kGameUnitTestImage, "GameThrownTests", "BlastLog")
{
    // Gives the described type the interface under which the tests pass the log to Throw.
    d.Implements<IAttackListener>();
}
