/*
 * Turns calls on scripts and steps of enumerators into text entries. A script method writes its
 * entry through Record at the moment it is called, while a Plan writes to ScriptEvents() when it
 * is advanced, so the events tell a coroutine method that was merely called from one whose
 * enumerator ran. Host's coroutine methods skip Record and leave only the Plan's entries. The
 * describe blocks at the end tie the classes and the listed members to the names given as strings.
 */
#include "Classes/Tests/ScriptComponents/ScriptServiceTestScripts.h"

#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <cstdio>
#include <string>

using namespace ServiceTests;
using brenic::Ref;
using System::Collections::IEnumerator;

// Both casts are unchecked: the caller must pass a non-null script object whose native side is a
// MonoBehaviour that still exists.
MonoBehaviour& ServiceTests::NativeOf(System::Object* script)
{
    return *static_cast<MonoBehaviour*>(static_cast<PlimoEngine::Object*>(script)->GetNativeObject());
}

// A null in the list is a real step that yields null, so {nullptr} makes a plan of length one, not
// an empty one. Neither step nor current is set here; both stay as New leaves them.
Ref<Plan> Plan::Make(const char* label, std::initializer_list<System::Object*> values)
{
    Ref<Plan> plan = brenic::New<Plan>();
    plan->label = brenic::Strings::FromUtf8(label);
    plan->values = brenic::NewArrayOf<Ref<System::Object>>(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (System::Object* value : values)
        plan->values->Data()[i++] = value;
    return plan;
}

bool Plan::MoveNext()
{
    // Logged before the end check, so the finishing call leaves an entry too: a "Routine" plan
    // with one value logs "Routine.0" and returns true, then logs "Routine.1" and returns false.
    ScriptEvents().push_back(std::string(brenic::Strings::ToUtf8(label).c_str()) + "." +
                             std::to_string(step));
    // step stays put once the end is reached, so a further call logs the same number again and
    // returns false.
    if (step >= values->GetLength())
    {
        current = nullptr;
        return false;
    }
    // The value is read at the old step and step moves on afterwards, so the next entry carries
    // the next number.
    current = values->Data()[step++];
    return true;
}

Ref<IEnumerator> Host::Routine()
{
    return Plan::Make("Routine", {nullptr});
}

// The label carries the outcome: the entries show whether an argument arrived, though not which
// one.
Ref<IEnumerator> Host::RoutineWith(Ref<System::Object> value)
{
    return Plan::Make(value ? "RoutineWith.value" : "RoutineWith.null", {nullptr});
}

// A null awaited still gives a plan of one step, which then yields null.
Ref<IEnumerator> Host::Waiting(Ref<System::Object> awaited)
{
    return Plan::Make("Waiting", {awaited.GetObject()});
}

Ref<IEnumerator> Host::StaticRoutine()
{
    return Plan::Make("StaticRoutine", {nullptr});
}

Ref<IEnumerator> CoroutineStart::Main()
{
    Record("Main");
    return Plan::Make("Main", {nullptr});
}

// Two yields take three advances to finish: "Start" is recorded at the call, then the plan logs
// "Start.0", "Start.1" and "Start.2".
Ref<IEnumerator> CoroutineStart::Start()
{
    Record("Start");
    return Plan::Make("Start", {nullptr, nullptr});
}

namespace
{
// Seventeen significant digits tell any two different doubles apart, and widening a float is
// exact. A float that lost precision on its way therefore shows: 0.1f gives 0.10000000149011612,
// the double 0.1 gives 0.10000000000000001.
template <typename T>
std::string Text(T value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
    return text;
}
} // namespace

void Receiver::TakeInt(int32_t value)
{
    Record(("TakeInt " + std::to_string(value)).c_str());
}

void Receiver::TakeFloat(float value)
{
    Record(("TakeFloat " + Text(value)).c_str());
}

void Receiver::TakeDouble(double value)
{
    Record(("TakeDouble " + Text(value)).c_str());
}

void Receiver::TakeString(Ref<System::String> value)
{
    Record(("TakeString " + std::string(brenic::Strings::ToUtf8(value).c_str())).c_str());
}

void Receiver::TakeObject(Ref<System::Object> value)
{
    Record(value ? "TakeObject set" : "TakeObject null");
}

void Receiver::TakeTwo(int32_t, int32_t)
{
    Record("TakeTwo");
}

void Receiver::TakeNothing()
{
    Record("TakeNothing");
}

void Receiver::TakeHost(Ref<Host> host)
{
    Record(host ? "TakeHost set" : "TakeHost null");
}

// The plan's label differs from that of Host::Routine, so "Receiver.Routine.0" cannot be mistaken
// for the host's "Routine.0".
Ref<IEnumerator> Receiver::Routine()
{
    Record("Routine");
    return Plan::Make("Receiver.Routine", {nullptr});
}

void Receiver::OnApplicationPause(bool paused)
{
    Record(paused ? "OnApplicationPause true" : "OnApplicationPause false");
}

void Receiver::OnCollisionEnter(Ref<System::Object> collision)
{
    Record(collision ? "OnCollisionEnter set" : "OnCollisionEnter null");
}

void Receiver::OnLevelWasLoaded(int32_t level)
{
    Record(("OnLevelWasLoaded " + std::to_string(level)).c_str());
}

void Receiver::OnTestHostMessage(Ref<Host> host)
{
    Record(host ? "OnTestHostMessage set" : "OnTestHostMessage null");
}

void Receiver::OnTestDisabledSkipped()
{
    Record("OnTestDisabledSkipped");
}

// The recorded name proves the message was delivered; "Message.Routine.0" appears only if the
// returned enumerator is advanced as well.
Ref<IEnumerator> Receiver::OnTestRoutineMessage()
{
    Record("OnTestRoutineMessage");
    return Plan::Make("Message.Routine", {nullptr});
}

// This method and the next record different names, so a lookup that took equal hashes for equal
// names would show in the events.
void Receiver::OnHit7012()
{
    Record("OnHit7012");
}

void Receiver::OnHit2486061()
{
    Record("OnHit2486061");
}

void Receiver::DestroyGameObject()
{
    Record("DestroyGameObject");
    // Comes after Record because the component goes together with its game object; nothing may use
    // this script's native side after this call.
    DestroyObjectImmediateChecked(NativeOf(this).GetGameObjectPtr(), false);
}

void Receiver::DestroyAnotherObject()
{
    Record("DestroyAnotherObject");
    DestroyObjectImmediateChecked(&NewGameObject("Other"), false);
}

// Only records, unlike Receiver's method of the same name. With both on one game object, this
// entry shows whether the call went on to the second script after the first one's side effect.
void SecondReceiver::DestroyAnotherObject()
{
    Record("DestroyAnotherObject");
}

void Receiver::Throw()
{
    Record("Throw");
    // The entry is written before the raise, so the call can be seen even though it ends in an
    // exception.
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "message failed");
}

void SecondReceiver::Throw()
{
    Record("Throw");
}

void SecondReceiver::TakeNothing()
{
    Record("TakeNothing");
}

void SecondReceiver::DestroyGameObject()
{
    Record("DestroyGameObject");
}

// The strings are the described names: renaming a C++ member does not change them. Reset is not
// listed.
PLIMO_DESCRIBE(Plan, kScriptComponentTestImage, "ServiceTests", "Plan")
{
    d.Implements<System::Collections::IEnumerator>();
    d.Field("label", &Plan::label);
    d.Field("values", &Plan::values);
    d.Field("current", &Plan::current);
    d.Field("step", &Plan::step);
    d.Method("MoveNext", &Plan::MoveNext);
    d.Method("get_Current", &Plan::get_Current);
}

// Lists the coroutine methods; FixedUpdate, Update and LateUpdate have no entry here.
PLIMO_DESCRIBE(Host, kScriptComponentTestImage, "ServiceTests", "Host")
{
    d.Method("Routine", &Host::Routine);
    d.Method("RoutineWith", &Host::RoutineWith);
    d.Method("Waiting", &Host::Waiting);
    d.Method("StaticRoutine", &Host::StaticRoutine);
}

PLIMO_DESCRIBE(CoroutineStart, kScriptComponentTestImage, "ServiceTests", "CoroutineStart")
{
}

PLIMO_DESCRIBE(Receiver, kScriptComponentTestImage, "ServiceTests", "Receiver")
{
    d.Method("TakeInt", &Receiver::TakeInt);
    d.Method("TakeFloat", &Receiver::TakeFloat);
    d.Method("TakeDouble", &Receiver::TakeDouble);
    d.Method("TakeString", &Receiver::TakeString);
    d.Method("TakeObject", &Receiver::TakeObject);
    d.Method("TakeTwo", &Receiver::TakeTwo);
    d.Method("TakeNothing", &Receiver::TakeNothing);
    d.Method("TakeHost", &Receiver::TakeHost);
    d.Method("Routine", &Receiver::Routine);
    d.Method("OnTestHostMessage", &Receiver::OnTestHostMessage);
    d.Method("OnTestDisabledSkipped", &Receiver::OnTestDisabledSkipped);
    d.Method("OnTestRoutineMessage", &Receiver::OnTestRoutineMessage);
    d.Method("OnHit7012", &Receiver::OnHit7012);
    d.Method("OnHit2486061", &Receiver::OnHit2486061);
    d.Method("DestroyGameObject", &Receiver::DestroyGameObject);
    d.Method("DestroyAnotherObject", &Receiver::DestroyAnotherObject);
    d.Method("Throw", &Receiver::Throw);
}

PLIMO_DESCRIBE(Unlisted, kScriptComponentTestImage, "ServiceTests", "Unlisted")
{
}

PLIMO_DESCRIBE(GlobalAsset, kScriptComponentTestImage, "", "GlobalAsset")
{
}

// The four methods repeat names from Receiver's table, so one name can reach both scripts.
PLIMO_DESCRIBE(SecondReceiver, kScriptComponentTestImage, "ServiceTests", "SecondReceiver")
{
    d.Implements<System::IDisposable>();
    d.Method("TakeNothing", &SecondReceiver::TakeNothing);
    d.Method("DestroyGameObject", &SecondReceiver::DestroyGameObject);
    d.Method("DestroyAnotherObject", &SecondReceiver::DestroyAnotherObject);
    d.Method("Throw", &SecondReceiver::Throw);
}
