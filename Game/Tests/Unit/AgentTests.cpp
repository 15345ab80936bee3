#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Tests/Unit/GameTestEngine.h"

#include <gtest/gtest.h>

// What the agent does with a brain's requests: walks as far as its points pay for and attacks only what
// it can afford.

using brenic::Ref;
using Marrowtide::CombatBehaviour;
namespace PE = PlimoEngine;

namespace GameAgentTests
{
struct Agent
{
    Ref<PE::GameObject> owner = NewObject("Agent");
    Ref<Marrowtide::NpcCharacter> character = owner->AddComponent<Marrowtide::NpcCharacter>();
    Ref<Marrowtide::NavMover> mover = owner->AddComponent<Marrowtide::NavMover>();
    Ref<Marrowtide::StrikeWeapon> weapon = owner->AddComponent<Marrowtide::StrikeWeapon>();
    Ref<CombatBehaviour> agent = owner->AddComponent<CombatBehaviour>();
    Ref<Marrowtide::NpcUnit> unit = owner->AddComponent<Marrowtide::NpcUnit>();

    Agent()
    {
        character->mover = mover;
        character->weapon = weapon;
        unit->character = character;
        // Only the base's part of attaching: the behaviour serves the unit.
        agent->NpcBehaviour::Attach(unit);
        weapon->actionCost = 3;
    }
    ~Agent() { PE::Object::DestroyImmediate(owner); }

    static Ref<CombatBehaviour::PointList> Path(int32_t points)
    {
        auto path = brenic::New<CombatBehaviour::PointList>();
        for (int32_t i = 1; i <= points; ++i)
            path->Add(PE::Vector3::New(0.5f * static_cast<float>(i), 0, 0));
        return path;
    }
};

TEST(CombatBehaviour, MovesOnlyWhatItsPointsPayFor)
{
    Agent agent;
    EXPECT_EQ(agent.agent->StepsFor(5), 5);
    agent.agent->actionPoints = 0;
    EXPECT_FALSE(agent.agent->MoveAlong(Agent::Path(3))) << "no step affordable";
    EXPECT_FALSE(agent.mover->IsMoving());
    agent.agent->actionPoints = 2;
    EXPECT_FALSE(agent.agent->MoveAlong(Agent::Path(0))) << "an empty path";
    // A longer path is cut to two points: the first is walked to, one is left queued.
    EXPECT_TRUE(agent.agent->MoveAlong(Agent::Path(5)));
    EXPECT_TRUE(agent.mover->IsMoving());
    EXPECT_FALSE(agent.mover->IsQueueEmpty());
    EXPECT_FLOAT_EQ(agent.mover->PopPoint().x, 1.0f);
    EXPECT_TRUE(agent.mover->IsQueueEmpty());
    EXPECT_EQ(agent.agent->actionPoints, 2) << "points are paid per point reached";
}

TEST(CombatBehaviour, AnAttackItCannotAffordChangesNothing)
{
    Agent agent;
    agent.agent->actionPoints = 2;
    EXPECT_FALSE(agent.agent->Attack(agent.character));
    EXPECT_EQ(agent.agent->actionPoints, 2);
}
} // namespace GameAgentTests
