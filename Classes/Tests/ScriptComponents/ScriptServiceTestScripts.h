#pragma once

#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"

#include <initializer_list>

class MonoBehaviour;

// Scripts and enumerators for coroutines, calls by name and engine messages.
namespace ServiceTests
{
// An enumerator that follows a plan: each MoveNext logs "<label>.<step>" and yields the plan's value for
// that step; after the last value it finishes.
class Plan : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(Plan, System::Object)
public:
    static brenic::Ref<Plan> Make(const char* label, std::initializer_list<System::Object*> values);
    bool MoveNext() override;
    brenic::Ref<System::Object> get_Current() override { return current; }
    void Reset() override { step = 0; }

    brenic::Ref<System::String> label;
    brenic::Ref<brenic::Array<brenic::Ref<System::Object>>> values;
    brenic::Ref<System::Object> current;
    int32_t step;
};

// Logs its per-frame calls; the host of the coroutines the cases start.
class Host : public ScriptTests::RecordingScript
{
    PLIMO_CLASS(Host, ScriptTests::RecordingScript)
public:
    void FixedUpdate() { Record("FixedUpdate"); }
    void Update() { Record("Update"); }
    void LateUpdate() { Record("LateUpdate"); }
    // Started by name: yields null once.
    brenic::Ref<System::Collections::IEnumerator> Routine();
    brenic::Ref<System::Collections::IEnumerator> RoutineWith(brenic::Ref<System::Object> value);
    // Yields what it is given.
    brenic::Ref<System::Collections::IEnumerator> Waiting(brenic::Ref<System::Object> awaited);
    static brenic::Ref<System::Collections::IEnumerator> StaticRoutine();
};

// Start and Main return enumerators.
class CoroutineStart : public ScriptTests::RecordingScript
{
    PLIMO_CLASS(CoroutineStart, ScriptTests::RecordingScript)
public:
    brenic::Ref<System::Collections::IEnumerator> Main();
    brenic::Ref<System::Collections::IEnumerator> Start();
    void Update() { Record("Update"); }
};

// Methods reached by name with one argument or none; each logs what it received.
class Receiver : public ScriptTests::RecordingScript
{
    PLIMO_CLASS(Receiver, ScriptTests::RecordingScript)
public:
    void TakeInt(int32_t value);
    void TakeFloat(float value);
    void TakeDouble(double value);
    void TakeString(brenic::Ref<System::String> value);
    void TakeObject(brenic::Ref<System::Object> value);
    void TakeTwo(int32_t a, int32_t b);
    void TakeNothing();
    void TakeHost(brenic::Ref<Host> host);
    brenic::Ref<System::Collections::IEnumerator> Routine();
    // Engine messages.
    void OnApplicationPause(bool paused);
    void OnCollisionEnter(brenic::Ref<System::Object> collision);
    void OnLevelWasLoaded(int32_t level);
    void OnTestHostMessage(brenic::Ref<Host> host);
    void OnTestDisabledSkipped();
    brenic::Ref<System::Collections::IEnumerator> OnTestRoutineMessage();
    // Two names of one XXH32 hash (0x0662a1ed) under the name cache's seed, found by search.
    void OnHit7012();
    void OnHit2486061();
    // Destroys its game object.
    void DestroyGameObject();
    // Makes and destroys a game object of its own.
    void DestroyAnotherObject();
    // Raises InvalidOperationException "message failed".
    void Throw();
};

// A second receiver beside Receiver on one game object; a script that implements an interface.
class SecondReceiver : public ScriptTests::RecordingScript, public System::IDisposable
{
    PLIMO_CLASS(SecondReceiver, ScriptTests::RecordingScript)
public:
    void Dispose() override {}
    void TakeNothing();
    void DestroyGameObject();
    void DestroyAnotherObject();
    void Throw();
};

// Bound only by class, never through a script asset.
class Unlisted : public ScriptTests::RecordingScript
{
    PLIMO_CLASS(Unlisted, ScriptTests::RecordingScript)
};

MonoBehaviour& NativeOf(System::Object* script);
} // namespace ServiceTests

// A scriptable object class outside any namespace.
class GlobalAsset : public PlimoEngine::ScriptableObject
{
    PLIMO_CLASS(GlobalAsset, PlimoEngine::ScriptableObject)
};

namespace ServiceTests
{
} // namespace ServiceTests
