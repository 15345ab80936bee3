/*
 * Implements the managed test classes and describes them to the runtime under the assembly name
 * that the test engine writes into the script manager. Probe and Steps append to one shared log,
 * which tests read back to check which calls arrived and in what order.
 */
#include "Classes/Tests/Bindings/BindingTestScripts.h"

#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
using namespace BindingTests;

const brenic::ImageRecord kBindingTestImage = {"BindingTests.dll"};

// The log is created on first use and nothing here empties it, so entries of earlier tests remain
// until a caller clears them.
std::vector<std::string>& ProbeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

Ref<Steps> Steps::Make(const char* label, int32_t count)
{
    Ref<Steps> steps = brenic::New<Steps>();
    steps->label = brenic::Strings::FromUtf8(label);
    steps->count = count;
    return steps;
}

// Logs before it compares, so the call that ends the enumeration is logged too: a count of 2 gives
// "Twice.0", "Twice.1" and "Twice.2", and the last of these returns false.
bool Steps::MoveNext()
{
    ProbeCalls().push_back(std::string(brenic::Strings::ToUtf8(label).c_str()) + "." + std::to_string(step));
    return step++ < count;
}

void Probe::Ping()
{
    ProbeCalls().push_back("Ping");
}

void Probe::Count(int32_t n)
{
    ProbeCalls().push_back("Count " + std::to_string(n));
}

Ref<System::Collections::IEnumerator> Probe::Twice()
{
    return Steps::Make("Twice", 2);
}

// Shared by every DestroyHook, and kept until a test sets it back to null.
void (*DestroyHook::s_Action)(void* self) = nullptr;

void DestroyHook::OnDestroy()
{
    if (s_Action != nullptr)
        s_Action(this);
}

PLIMO_DESCRIBE(DestroyHook, kBindingTestImage, "BindingTests", "DestroyHook")
{
}

PLIMO_DESCRIBE(Steps, kBindingTestImage, "BindingTests", "Steps")
{
    d.Implements<System::Collections::IEnumerator>();
    d.Field("label", &Steps::label);
    d.Field("count", &Steps::count);
    d.Field("step", &Steps::step);
    d.Method("MoveNext", &Steps::MoveNext);
    d.Method("get_Current", &Steps::get_Current);
    d.Method("Reset", &Steps::Reset);
}

PLIMO_DESCRIBE(Probe, kBindingTestImage, "BindingTests", "Probe")
{
    d.Method("Ping", &Probe::Ping);
    d.Method("Count", &Probe::Count);
    d.Method("Twice", &Probe::Twice);
}

PLIMO_DESCRIBE(Announcer, kBindingTestImage, "BindingTests", "Announcer")
{
    d.Field("onPing", &Announcer::onPing, brenic::kFieldPublic);
    d.Field("style", &Announcer::style, brenic::kFieldPublic);
}

// There are no members to list, but the description still ties the class to its assembly and name.
PLIMO_DESCRIBE(Settings, kBindingTestImage, "BindingTests", "Settings")
{
}
