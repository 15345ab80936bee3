#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Events/PlimoEventBase.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"

#include <string>
#include <vector>

// The test assembly "BindingTests.dll": a script that logs the calls it receives by name, an
// enumerator for its coroutines and a scriptable object.
extern const brenic::ImageRecord kBindingTestImage;

// "<method>" per call received, in order.
std::vector<std::string>& ProbeCalls();

namespace BindingTests
{
// Yields null a given number of times, logging each step as "<label>.<step>".
class Steps : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(Steps, System::Object)
public:
    static brenic::Ref<Steps> Make(const char* label, int32_t count);
    bool MoveNext() override;
    brenic::Ref<System::Object> get_Current() override { return nullptr; }
    void Reset() override { step = 0; }

    brenic::Ref<System::String> label;
    int32_t count;
    int32_t step;
};

class Probe : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Probe, PlimoEngine::MonoBehaviour)
public:
    void Ping();
    // Logs "Count <n>".
    void Count(int32_t n);
    brenic::Ref<System::Collections::IEnumerator> Twice();
};

// Runs the test's action while its game object is being destroyed.
class DestroyHook : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DestroyHook, PlimoEngine::MonoBehaviour)
public:
    static void (*s_Action)(void* self);

private:
    void OnDestroy();
};

// A script with an event and a style among its fields, read from stored data.
class Announcer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Announcer, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<PlimoEngine::Events::PlimoEvent<>> onPing;
    brenic::Ref<PlimoEngine::GUIStyle> style;
};

class Settings : public PlimoEngine::ScriptableObject
{
    PLIMO_CLASS(Settings, PlimoEngine::ScriptableObject)
};
} // namespace BindingTests
