/*
 * Gives the test scripts their bodies and describes them to the scripting runtime under one test
 * image. A message travels from a script through its Record to the engine object behind the
 * wrapper, whose name is joined with the message and appended to one event list shared by the
 * whole process. Two globals let a test steer scripts from outside, and both have to be set before
 * the script that reads them gets its message. The descriptions at the end list fields and methods
 * for just the few classes that need them.
 */
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"

#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

using namespace ScriptTests;

const brenic::ImageRecord kScriptComponentTestImage = {"ScriptComponentTests.dll"};

// Not owned here. It has to point to a live game object by the time a Spawner starts.
GameObject* g_SpawnTarget = nullptr;
std::function<void(::Object&)> g_GUIProbe;

std::vector<std::string>& ScriptEvents()
{
    // Built on the first call, so the list is ready whatever the order of static initialisation.
    // The reference lets callers empty the list as well as read it.
    static std::vector<std::string> events;
    return events;
}

namespace
{
// The bindings that would let scripts reach their engine objects come later: the test scripts reach
// them through the wrapper's native pointer.
::Object* Native(PlimoEngine::Object* self)
{
    return static_cast<::Object*>(self->GetNativeObject());
}

void RecordFor(PlimoEngine::Object* self, const char* message)
{
    ::Object* native = Native(self);
    // The name is read when the message arrives, so a copy logs as "A(Clone).Awake". A wrapper
    // without an engine object logs "<gone>." and the message.
    ScriptEvents().push_back(std::string(native != nullptr ? native->GetName() : "<gone>") + "." + message);
}
} // namespace

void RecordingScript::Record(const char* message)
{
    RecordFor(this, message);
}

void RecordedAsset::Record(const char* message)
{
    RecordFor(this, message);
}

void Spawner::Start()
{
    // Logged before the add, so the Spawner's own entry precedes whatever the new Recorder logs
    // while it is being added.
    Record("Start");
    Scripting::AddComponentOfManagedType(*g_SpawnTarget,
                                         ScriptingClassGetSystemTypeObject(brenic::ClassOf<Recorder>()));
}

void SceneFields::Awake()
{
    const ::Component* self = static_cast<::Component*>(Native(this));
    // Two cases end as "null": an unset reference, and a wrapper whose native pointer is null.
    const ::Component* targetObject = target ? static_cast<::Component*>(Native(target.Get())) : nullptr;
    const char* relation = targetObject == nullptr                                        ? "null"
                           : targetObject->GetGameObjectPtr() == self->GetGameObjectPtr() ? "own"
                                                                                          : "other";
    // A missing array prints "null" and an empty one prints nothing after "values=". The comma
    // goes before each element but the first, so 4 and 250 give "4,250".
    std::string list = values ? "" : "null";
    for (int32_t i = 0; values && i < values->GetLength(); ++i)
        list += (i != 0 ? "," : "") + std::to_string(values->Data()[i]);
    Record(("Awake count=" + std::to_string(count) + " target=" + relation + " values=" + list).c_str());
}

void DisablingAwake::Awake()
{
    Record("Awake");
    // Runs while Awake is still being delivered. The class also records OnEnable, Start, Update
    // and OnDisable, so the log shows which of them follow.
    static_cast<::Behaviour*>(Native(this))->SetEnabled(false);
}

void ThrowingAwake::Awake()
{
    Record("Awake");
    // Raised after the record, so the log proves that Awake was entered.
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "awake failed");
}

void GUIProbe::OnGUI()
{
    // An empty std::function throws when called, so a GUIProbe without a probe set has to do
    // nothing.
    if (::Object* native = Native(this); native != nullptr && g_GUIProbe)
        g_GUIProbe(*native);
}

void DestroysItselfAgain::OnDestroy()
{
    Record("OnDestroy");
    DestroyObjectImmediateChecked(Native(this), false);
}

// For classes whose description adds no field or method. Lifecycle messages such as Awake are not
// listed for them, unlike Reset and OnRenderImage below.
#define PLIMO_TEST_SCRIPT(Class)                                                                             \
    PLIMO_DESCRIBE(Class, kScriptComponentTestImage, "ScriptTests", #Class)                                  \
    {                                                                                                        \
    }
PLIMO_TEST_SCRIPT(RecordingScript)
PLIMO_TEST_SCRIPT(Recorder)
PLIMO_TEST_SCRIPT(FixedRecorder)
PLIMO_TEST_SCRIPT(MainAndStart)
PLIMO_TEST_SCRIPT(StartOnly)
PLIMO_TEST_SCRIPT(Spawner)
PLIMO_TEST_SCRIPT(DisablingAwake)
PLIMO_TEST_SCRIPT(ThrowingAwake)
PLIMO_TEST_SCRIPT(DestroysItselfAgain)
PLIMO_TEST_SCRIPT(AbstractScript)
PLIMO_TEST_SCRIPT(RecordedAsset)
PLIMO_TEST_SCRIPT(MachineState)
PLIMO_TEST_SCRIPT(SharedMachineState)
PLIMO_TEST_SCRIPT(PlainData)
PLIMO_TEST_SCRIPT(DrawsGUI)
PLIMO_TEST_SCRIPT(GUIProbe)
#undef PLIMO_TEST_SCRIPT

PLIMO_DESCRIBE(Resettable, kScriptComponentTestImage, "ScriptTests", "Resettable")
{
    d.Method("Reset", &Resettable::Reset);
}

PLIMO_DESCRIBE(SceneFields, kScriptComponentTestImage, "ScriptTests", "SceneFields")
{
    d.Field("count", &SceneFields::count, brenic::kFieldPublic)
        .Field("target", &SceneFields::target, brenic::kFieldPublic);
    d.Field("values", &SceneFields::values, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(FiltersImages, kScriptComponentTestImage, "ScriptTests", "FiltersImages")
{
    d.Method("OnRenderImage", &FiltersImages::OnRenderImage);
}

PLIMO_DESCRIBE(GlobalScript, kScriptComponentTestImage, "", "GlobalScript")
{
}
