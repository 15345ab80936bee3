/*
 * Checks that drawing from a GameFlow's spares takes the drawn object out of the list, so two
 * spares give two different objects and a further draw gives null, as does a flow that has no list
 * yet.
 */
#include "Game/Flow/GameFlow.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

// The scene director's spares, each handed out once.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

TEST(GameFlow, TakeRandomHandsOutEachSpareOnceAndNullWhenNoneIsLeft)
{
    brenic::HeldRefs<PE::GameObject> made;
    made.push_back(NewObject("Flow"));
    made.push_back(NewObject("First"));
    made.push_back(NewObject("Second"));
    Ref<M::GameFlow> flow = made[0]->AddComponent<M::GameFlow>();
    EXPECT_FALSE(flow->TakeRandom()) << "no list";
    flow->spares = brenic::New<M::GameFlow::SpareList>();
    flow->spares->Add(Ref<PE::Object>(made[1]));
    flow->spares->Add(Ref<PE::Object>(made[2]));
    // The fixed seed makes each run repeatable; the checks below hold for either order of the two
    // spares, so none names which comes first.
    GetGlobalRandom().Seed(7);
    Ref<PE::Object> first = flow->TakeRandom();
    Ref<PE::Object> second = flow->TakeRandom();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(flow->spares->get_Count(), 0);
    EXPECT_FALSE(flow->TakeRandom());
    for (Ref<PE::GameObject> object : made)
        PE::Object::DestroyImmediate(object);
}
