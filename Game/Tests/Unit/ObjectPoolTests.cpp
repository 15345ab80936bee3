/*
 * Spawns and hands back objects through the static calls of ObjectPool, which work on the pool
 * component the fixture puts on its own object. The fixture notes what it spawned and destroys
 * whatever still exists at the end, and the tests compare object identity to tell a reused
 * instance from a new one.
 */
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/PooledEffect.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

// Spare instances kept by name and handed out oldest first.

using brenic::Ref;
using Marrowtide::ObjectPool;
namespace PE = PlimoEngine;

namespace
{
struct Pooled
{
    Ref<PE::GameObject> poolObject = NewObject("Pool");
    Ref<PE::GameObject> prefab = NewObject("Spark");
    // The same instance can be listed twice, since the pool hands it out again after a return; the
    // existence check in the destructor passes over the second entry.
    brenic::HeldRefs<PE::GameObject> made;

    Pooled() { poolObject->AddComponent<ObjectPool>(); }
    ~Pooled()
    {
        // The pool and the prefab are added last, so they go after the instances.
        made.push_back(poolObject);
        made.push_back(prefab);
        for (Ref<PE::GameObject> object : made)
            if (Marrowtide::Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Spawn(float x)
    {
        made.push_back(ObjectPool::Spawn(prefab, PE::Vector3::New(x, 0, 0), PE::Quaternion::get_identity()));
        return made.back();
    }
};
} // namespace

TEST(ObjectPool, ObjectsHandedBackComeOutInTheOrderTheyWentIn)
{
    Pooled pool;
    Ref<PE::GameObject> first = pool.Spawn(1);
    Ref<PE::GameObject> second = pool.Spawn(2);
    ASSERT_NE(first, second) << "an empty pool makes new ones";
    EXPECT_EQ(brenic::Strings::ToUtf8(first->get_name()), "Spark");
    // The test switches the object off itself, so finding it still off after the next spawn shows
    // that Spawn places it without activating it.
    first->SetActive(false);
    ObjectPool::Despawn(first);
    ObjectPool::Despawn(second);
    EXPECT_FALSE(first->get_activeSelf()) << "the pool does not activate";
    EXPECT_EQ(pool.Spawn(5), first);
    EXPECT_FLOAT_EQ(first->get_transform()->get_position().x, 5.0f);
    EXPECT_FALSE(first->get_activeSelf());
    EXPECT_EQ(pool.Spawn(6), second);
    // Both returned objects are out again, so the pool has nothing left and makes a new one.
    EXPECT_NE(pool.Spawn(7), first);
}

TEST(ObjectPool, AnInstanceIsFiledUnderItsNameAtTheTimeOfTheCall)
{
    Pooled pool;
    Ref<PE::GameObject> renamed = pool.Spawn(1);
    // The object came from the Spark prefab but is filed as Ember, so the next Spark spawn finds
    // no spare, while a prefab named Ember receives it.
    renamed->set_name(brenic::Strings::FromUtf8("Ember"));
    ObjectPool::Despawn(renamed);
    EXPECT_NE(pool.Spawn(2), renamed);
    Ref<PE::GameObject> ember = NewObject("Ember");
    pool.made.push_back(ember);
    EXPECT_EQ(ObjectPool::Spawn(ember, PE::Vector3::New(0, 0, 0), PE::Quaternion::get_identity()), renamed);
    EXPECT_EQ(ObjectPool::get_Instance(), pool.poolObject->GetComponent<ObjectPool>());
}

// The typed spawn activates what the pool hands out and answers its component.
TEST(ObjectPool, ATypedSpawnActivatesTheInstanceAndAnswersItsComponent)
{
    Pooled pool;
    Ref<Marrowtide::PooledEffect> component = pool.prefab->AddComponent<Marrowtide::PooledEffect>();
    // The prefab is off, so the active state checked below has to come from the typed spawn and
    // not from the copy.
    pool.prefab->SetActive(false);
    Ref<Marrowtide::PooledEffect> spawned = Marrowtide::SpawnPooled(component, PE::Vector3::New(4, 0, 0), PE::Quaternion::get_identity());
    // The typed spawn bypasses the fixture's own Spawn, so the instance is noted by hand for the
    // clean-up.
    pool.made.push_back(spawned->get_gameObject());
    EXPECT_NE(spawned, component);
    EXPECT_TRUE(spawned->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(spawned->get_Position().x, 4.0f);
}
