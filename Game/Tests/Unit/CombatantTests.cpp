/*
 * Drives combatants through hits, healing and point rounding, and checks the listing that the
 * target registry gives. Delegates built by reflection and an overridden death method append text
 * to one shared log, so a single comparison covers which events came, in what order and with what
 * values. The log is a static that outlives each test; creating a combatant empties it, so a
 * second combatant made within a test also discards what the first one logged. Tests destroy the
 * objects they create, because the registry test expects to start with no registry present.
 */
#include "Game/Characters/Character.h"
#include "Game/Characters/Combatant.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/TargetRegistry.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Health, hits, healing and the events of combatants, and the registry's listing of them.

using brenic::Ref;
using Marrowtide::Combatant;
using Marrowtide::DamageRecord;
namespace PE = PlimoEngine;

namespace GameCombatantTests
{
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Counts its deaths.
class DyingCombatant : public Combatant
{
    PLIMO_CLASS(DyingCombatant, Combatant)
public:
    // Replaces the base reaction to death with a log entry, so a death shows up in order among the
    // events.
    void Die() override { Heard().push_back("Die"); }
};

// Writes what the events carry.
class CombatantLog : public System::Object
{
    PLIMO_CLASS(CombatantLog, System::Object)
public:
    static void OnDamaged(Ref<Combatant>, DamageRecord record)
    {
        // std::to_string prints a float with six decimals, hence expected texts such as "Damaged
        // 60.000000".
        Heard().push_back("Damaged " + std::to_string(record.amount));
    }
    static void OnHealthChanged(Ref<Combatant>, float fraction)
    {
        Heard().push_back("HealthChanged " + std::to_string(fraction));
    }
};

template <typename D>
Ref<D> Handler(const char* method)
{
    // The target is null because the handlers are static. The lookup goes by name and parameter
    // count 2, so the name must match one registered in the CombatantLog description at the end.
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<CombatantLog>(), method, 2));
}

Ref<DyingCombatant> NewCombatant(const char* name, float maxHealth)
{
    Ref<DyingCombatant> combatant = NewObject(name)->AddComponent<DyingCombatant>();
    combatant->maxHealth = maxHealth;
    combatant->add_Damaged(Handler<Combatant::DamageHandler>("OnDamaged"));
    combatant->add_HealthChanged(Handler<Combatant::HealthHandler>("OnHealthChanged"));
    // Cleared last, so the expected lists hold only what the test itself causes.
    Heard().clear();
    return combatant;
}

DamageRecord Hit(float amount)
{
    return DamageRecord::New(amount, 3, PE::Vector3::New(1, 2, 3), 0);
}

TEST(Combatant, HitsRaiseEventsUntilTheKillingOneAndThenAreIgnored)
{
    Ref<DyingCombatant> combatant = NewCombatant("Sixty twice", 100);
    combatant->TakeHit(Hit(60));
    combatant->TakeHit(Hit(60));
    combatant->TakeHit(Hit(60));
    // With 100 health the first hit leaves 40, a fraction of 0.4. The second brings damage to 120
    // and logs only the death, with neither event; the third adds nothing.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Damaged 60.000000", "HealthChanged 0.400000", "Die"}));
    EXPECT_FALSE(combatant->IsAlive());
    // Damage is not capped at maxHealth, and the third hit did not raise it to 180.
    EXPECT_EQ(combatant->damage, 120);

    // Exactly the remaining health kills; a miss on a living one still reports.
    Ref<DyingCombatant> exact = NewCombatant("Exact", 50);
    exact->TakeHit(Hit(0));
    exact->TakeHit(Hit(20));
    exact->TakeHit(Hit(30));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Damaged 0.000000", "HealthChanged 1.000000",
                                                 "Damaged 20.000000", "HealthChanged 0.600000", "Die"}));
    PE::Object::DestroyImmediate(combatant->get_gameObject());
    PE::Object::DestroyImmediate(exact->get_gameObject());
}

TEST(Combatant, HealthPointsShowAtLeastOneWhileAliveWithHalvesToEven)
{
    Ref<DyingCombatant> combatant = NewCombatant("Points", 10);
    // Out of 10 health: 0.4 left shows 1 rather than 0, 2.5 rounds to 2 and 3.5 to 4, and overkill
    // by 2 shows 0, not a negative number.
    const std::pair<float, int32_t> cases[] = {{9.6f, 1}, {7.5f, 2}, {6.5f, 4}, {10, 0}, {12, 0}, {0, 10}};
    for (auto [damage, points] : cases)
    {
        combatant->damage = damage;
        EXPECT_EQ(combatant->GetHealthPoints(), points) << damage;
    }
    PE::Object::DestroyImmediate(combatant->get_gameObject());
}

TEST(Combatant, HealRestoresAtMostTheDamageAndReports)
{
    Ref<DyingCombatant> combatant = NewCombatant("Healed", 100);
    // Writing the field directly raises no event, so the log below holds just the two heals.
    combatant->damage = 30;
    EXPECT_EQ(combatant->Heal(50), 30);
    EXPECT_EQ(combatant->damage, 0);
    combatant->damage = 30;
    EXPECT_EQ(combatant->Heal(10), 10);
    EXPECT_EQ(combatant->damage, 20);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"HealthChanged 1.000000", "HealthChanged 0.800000"}));
    PE::Object::DestroyImmediate(combatant->get_gameObject());
}

TEST(Combatant, GetAllListsTheLivingRegisteredCombatantsOrNullWithoutARegistry)
{
    EXPECT_FALSE(Combatant::GetAll());

    Ref<PE::GameObject> registryObject = NewObject("Registry");
    registryObject->AddComponent<Marrowtide::TargetRegistry>();
    Ref<DyingCombatant> first = NewCombatant("First", 10);
    Ref<Marrowtide::Character> second = NewObject("Second")->AddComponent<Marrowtide::Character>();
    Ref<DyingCombatant> gone = NewCombatant("Gone", 10);
    Ref<PE::GameObject> plain = NewObject("Plain");
    Marrowtide::Interactable::Register(first);
    Marrowtide::Interactable::Register(plain);
    second->SetController(plain); // a character registers itself on getting its controller
    Marrowtide::Interactable::Register(gone);
    // Destroyed while still registered, so the listing has to leave it out.
    PE::Object::DestroyImmediate(gone->get_gameObject());

    auto all = Combatant::GetAll();
    ASSERT_TRUE(all);
    // The plain object is registered too but is no Combatant; the two left come in registration
    // order.
    ASSERT_EQ(all->get_Count(), 2);
    EXPECT_EQ(all->get_Item(0), Ref<Combatant>(first));
    EXPECT_EQ(all->get_Item(1), Ref<Combatant>(second));
    EXPECT_EQ(second->get_Controller(), Ref<System::Object>(plain));

    for (Ref<PE::GameObject> object :
         {registryObject, first->get_gameObject(), second->get_gameObject(), plain})
        PE::Object::DestroyImmediate(object);
    // With the registry's object destroyed the result is null again, not an empty list.
    EXPECT_FALSE(Combatant::GetAll());
}
} // namespace GameCombatantTests

using GameCombatantTests::CombatantLog;
using GameCombatantTests::DyingCombatant;
PLIMO_DESCRIBE(DyingCombatant, kGameUnitTestImage, "GameCombatantTests", "DyingCombatant")
{
}
PLIMO_DESCRIBE(CombatantLog, kGameUnitTestImage, "GameCombatantTests", "CombatantLog")
{
    // These strings are what Handler looks up; renaming one here means changing it in NewCombatant
    // as well.
    d.Method("OnDamaged", &CombatantLog::OnDamaged);
    d.Method("OnHealthChanged", &CombatantLog::OnHealthChanged);
}
