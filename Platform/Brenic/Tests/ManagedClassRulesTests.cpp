/*
 * Runs a small managed class from creation to a call by name, using a base class whose Invoke logs
 * the call in s_Invoked instead of scheduling it. Creating a Beacon runs its Ctor, which sets its
 * own field and then calls the base's. The test fetches the private Update through the class
 * record and invokes it until its countdown reaches zero, when PLIMO_INVOKE passes a method name
 * to the base. The name is logged if the describe block lets FindMethod resolve it.
 */
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The README's example class, over a stand-in for the engine's behaviour base that records by-name calls.
namespace BrenicTests
{
class FakeBehaviour : public System::Object
{
    PLIMO_CLASS(FakeBehaviour, System::Object)
public:
    void Ctor() { enabled = true; }
    void Invoke(const char* methodName, float delay);

    bool enabled;
};

class Beacon : public FakeBehaviour
{
    PLIMO_CLASS(Beacon, FakeBehaviour);

public:
    void Ctor()
    {
        pulses = 3;
        // The base constructor is called explicitly; without this line enabled would keep its
        // zeroed value and the test's check of it would fail.
        FakeBehaviour::Ctor();
    }
    int32_t pulses;

private:
    void Update()
    {
        // Starting at 3, the calls leave 2, 1 and 0, so the third one asks for Flash; a fourth
        // would leave -1 and ask for nothing.
        if (--pulses == 0)
            PLIMO_INVOKE(Flash, 0.5f);
    }
    void Flash() {}
};
} // namespace BrenicTests

namespace
{
// Outlives a single test, so a test that reads it has to clear it first.
std::vector<std::string> s_Invoked;
}

void BrenicTests::FakeBehaviour::Invoke(const char* methodName, float delay)
{
    // The engine's Invoke finds its target by name: the describe block must have listed it.
    if (brenic::FindMethod(GetClass(), methodName, 0) != nullptr)
        s_Invoked.push_back(std::string(methodName) + "@" + std::to_string(delay).substr(0, 3));
}

PLIMO_DESCRIBE(BrenicTests::FakeBehaviour, kBrenicTestImage, "Tests", "FakeBehaviour")
{
    d.Field("enabled", &BrenicTests::FakeBehaviour::enabled);
}

PLIMO_DESCRIBE(BrenicTests::Beacon, kBrenicTestImage, "Tests", "Beacon")
{
    d.Field("pulses", &BrenicTests::Beacon::pulses, brenic::kFieldPublic);
    d.Method("Flash", &BrenicTests::Beacon::Flash);
}

TEST(BrenicManagedClasses, TheReadmeExampleRunsItsMessageAndByNameTarget)
{
    s_Invoked.clear();
    brenic::Ref<BrenicTests::Beacon> beacon = brenic::New<BrenicTests::Beacon>();
    EXPECT_EQ(beacon->pulses, 3);
    EXPECT_TRUE(beacon->enabled) << "the base's Ctor ran after the own fields";

    const brenic::MethodRecord* update =
        brenic::FindMethod(beacon->GetClass(), "Update", 0, brenic::kSearchDeclaredOnly);
    ASSERT_NE(update, nullptr) << "the private message was found without a d.Method line";
    EXPECT_EQ(update->flags & brenic::kMethodPrivate, brenic::kMethodPrivate);
    System::Object* exception = nullptr;
    // Three calls match the starting value of pulses, so exactly one entry is expected in the log.
    for (int i = 0; i < 3; ++i)
        brenic::InvokeMethod(update, beacon.GetObject(), nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(beacon->pulses, 0);
    EXPECT_EQ(s_Invoked, std::vector<std::string>{"Flash@0.5"});
    EXPECT_STREQ(brenic::FindField(beacon->GetClass(), "pulses")->name, "pulses");
}
