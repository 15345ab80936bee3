/*
 * Checks that field values stored in a scene reach the managed instance before Awake, and that
 * cloning a game object gives the copy independent fields. The test reads the log of the first
 * scene's loading, then searches the live behaviours for the object named "Scripted", clones it
 * and compares both managed instances. It destroys the clone alone, as the source belongs to the
 * loaded scene, and empties the event log for the tests that follow.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ScriptTests;

namespace
{
// Other components, such as the Transform, fail the cast and are skipped. The class has to match
// exactly, so a derived class would not be found. Returns null when there is no match.
MonoBehaviour* FindSceneFields(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&gameObject.GetComponentAtIndex(i));
        if (behaviour != nullptr && behaviour->GetClass() == brenic::ClassOf<SceneFields>())
            return behaviour;
    }
    return nullptr;
}

// The game object must hold a SceneFields component, because the lookup's result is used directly.
brenic::Ref<SceneFields> FieldsOfSource(GameObject& gameObject)
{
    return brenic::Ref<SceneFields>::FromObject(FindSceneFields(gameObject)->GetInstance());
}
} // namespace

// The first scene, written by the data writer, holds script components in the running layout and an
// older one: their fields arrive before Awake, and a copy gets the values, an array of its own and a
// reference to its own transform.
TEST(ScriptFieldLoading, SceneFieldsArriveBeforeAwakeAndClonesRemapTheirReferences)
{
    const std::vector<std::string>& events = SceneLoadEvents();
    for (const char* expected : {"Scripted.Awake count=42 target=own values=1,2,3",
                                 "Retyped.Awake count=-7 target=null values=4,250"})
        EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << expected;
    // Its script asset is missing: no instance, no messages.
    for (const std::string& event : events)
        EXPECT_NE(event.rfind("Missing.", 0), 0u) << event;

    GameObject* scripted = nullptr;
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindObjectsOfType(MonoBehaviour::GetClassTypeRecord(), behaviours);
    // The class test short-circuits, so the game object's name is read for SceneFields components
    // alone. Scriptable objects are MonoBehaviours too and have no game object to ask.
    for (Object* object : behaviours)
        if (static_cast<MonoBehaviour*>(object)->GetClass() == brenic::ClassOf<SceneFields>() &&
            std::string(static_cast<MonoBehaviour*>(object)->GetGameObjectPtr()->GetName()) == "Scripted")
            scripted = static_cast<MonoBehaviour*>(object)->GetGameObjectPtr();
    ASSERT_NE(scripted, nullptr);
    Object* copy = CloneSingle(*scripted);
    ASSERT_NE(copy, nullptr);
    GameObject& clone = *dynamic_cast<GameObject*>(copy);
    MonoBehaviour* cloned = FindSceneFields(clone);
    ASSERT_NE(cloned, nullptr);
    brenic::Ref<SceneFields> fields = brenic::Ref<SceneFields>::FromObject(cloned->GetInstance());
    EXPECT_EQ(fields->count, 42);
    ASSERT_TRUE(fields->target);
    ASSERT_TRUE(fields->values);
    // Compares the identity of the arrays, not their contents: a shared array would also have
    // length 3, but a change through one instance would then show in the other.
    EXPECT_NE(fields->values.Get(), FieldsOfSource(*scripted)->values.Get()) << "a copy of the array";
    EXPECT_EQ(fields->values->GetLength(), 3);
    // Without remapping, the copied reference would still lead to the source's Transform.
    EXPECT_EQ(Scripting::GetCachedNativePointer(fields->target.GetObject()),
              clone.QueryComponent<Transform>());
    DestroyImmediate(&clone);
    TakeEvents();
}
