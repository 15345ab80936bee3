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
} // namespace

// The first scene, written by the data writer, holds a script component with a number and a reference
// to its own transform: both arrive before Awake, and a copy gets the number and its own transform.
TEST(ScriptFieldLoading, SceneFieldsArriveBeforeAwakeAndClonesRemapTheirReferences)
{
    const std::vector<std::string>& events = SceneLoadEvents();
    for (const char* expected : {"Scripted.Awake count=42 target=own", "Retyped.Awake count=-7 target=null"})
        EXPECT_NE(std::find(events.begin(), events.end(), expected), events.end()) << expected;

    GameObject* scripted = nullptr;
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    Object::FindObjectsOfType(MonoBehaviour::GetClassTypeRecord(), behaviours);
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
    EXPECT_EQ(Scripting::GetCachedNativePointer(fields->target.GetObject()), clone.QueryComponent<Transform>());
    DestroyImmediate(&clone);
}
