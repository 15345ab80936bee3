/*
 * Checks how a fixed-capacity list of function pointers registers, removes and invokes its
 * callbacks, and how the callback hub and the module registry build on such lists. Each callback
 * appends a number of its own to the shared s_Calls, so comparing that vector checks which
 * callbacks ran, in what order and with what argument. The fixture empties it before each test.
 * The hub and the registry are shared by the whole process, so their tests work with entries they
 * add themselves.
 */
#include "Runtime/Core/Callbacks/CallbackList.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Callbacks/ModuleRegistry.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records which callbacks ran, with what.
std::vector<int> s_Calls;

void Plain(int value)
{
    s_Calls.push_back(value);
}
void Other(int value)
{
    s_Calls.push_back(1000 + value);
}
// The int behind the pointer is read when the callback runs, so it must outlive the registration.
// User value 1 with argument 7 records 107.
void WithUserData(void* user, int value)
{
    s_Calls.push_back(*static_cast<int*>(user) * 100 + value);
}

// Each N makes a separate function with its own address, which gives the list as many distinct
// callbacks as a test needs.
template <int N>
void Numbered()
{
    s_Calls.push_back(N);
}

template <int... N>
void RegisterNumbered(CallbackList<>& list, std::integer_sequence<int, N...>)
{
    (list.Register(&Numbered<N>), ...);
}

class CallbackListTest : public testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }
};
} // namespace

TEST_F(CallbackListTest, SixtySixthRegistrationIsRefused)
{
    static CallbackList<> list;
    // The list is static and keeps its entries between runs, so it is emptied before the count is
    // checked.
    list.Clear();
    RegisterNumbered(list, std::make_integer_sequence<int, 66>());
    // The registration above made 66 attempts: the last was refused and reported.
    EXPECT_EQ(list.GetCount(), 65u);
    LogCapture log;
    EXPECT_FALSE(list.Register(&Numbered<0>));
    EXPECT_TRUE(log.Contains("Callback registration failed. Increase kMaxCallback.", kLogModeInternalError));
    list.Invoke();
    ASSERT_EQ(s_Calls.size(), 65u);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(s_Calls[i], i);
}

TEST_F(CallbackListTest, UnregisterRemovesFirstExactMatchOnly)
{
    CallbackList<int> list;
    int userA = 1;
    int userB = 2;
    list.Register(&Plain);
    list.Register(&WithUserData, &userA);
    list.Register(&Other);
    list.Register(&WithUserData, &userA);
    list.Register(&Plain);

    list.Unregister(&WithUserData, &userB); // other user data: nothing
    EXPECT_EQ(list.GetCount(), 5u);
    list.Invoke(7);
    EXPECT_EQ(s_Calls, (std::vector<int>{7, 107, 1007, 107, 7}));

    s_Calls.clear();
    // From Plain, A, Other, A, Plain the first A and then the first Plain go. Other, A and Plain
    // remain, which gives 1003, 103, 3.
    list.Unregister(&WithUserData, &userA);
    list.Unregister(&Plain);
    list.Invoke(3);
    EXPECT_EQ(s_Calls, (std::vector<int>{1003, 103, 3}));

    CallbackList<int> empty;
    empty.Unregister(&Plain);
    EXPECT_EQ(empty.GetCount(), 0u);
}

namespace
{
// The callbacks below take no arguments, so they reach the list being invoked through this
// pointer.
CallbackList<>* s_ReentrantList = nullptr;
void RemovesItself()
{
    s_Calls.push_back(1);
    s_ReentrantList->Unregister(&RemovesItself);
}
void AddsAnother()
{
    s_Calls.push_back(2);
    s_ReentrantList->Register(&Numbered<9>);
}
} // namespace

TEST_F(CallbackListTest, ChangesDuringInvokeFollowTheCount)
{
    CallbackList<> list;
    s_ReentrantList = &list;
    list.Register(&RemovesItself);
    list.Register(&Numbered<5>); // shifted into the removed slot: skipped in this pass
    list.Register(&AddsAnother);
    // At index 0 RemovesItself shifts the rest down, so index 1 is now AddsAnother and 5 is
    // missed. The entry it appends still runs, because the count is read again at each step. The
    // next pass starts from 5, AddsAnother, 9 and appends one more 9.
    list.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<int>{1, 2, 9}));
    s_Calls.clear();
    list.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<int>{5, 2, 9, 9}));
}

TEST_F(CallbackListTest, HubListsAreIndependent)
{
    EngineCallbackHub& hub = EngineCallbackHub::Get();
    // Other code may have registered here already, so the test compares with the starting count
    // and not with zero.
    const unsigned before = hub.lightsChanged.GetCount();
    hub.unused22.Register(&Numbered<22>);
    hub.lightsChanged.Register(&Numbered<57>);
    hub.unused22.Unregister(&Numbered<22>);
    hub.lightsChanged.Invoke();
    hub.unused22.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<int>{57}));
    hub.lightsChanged.Unregister(&Numbered<57>);
    EXPECT_EQ(hub.lightsChanged.GetCount(), before);
}

namespace
{
int s_ModuleRegistrations = 0;
void RegisterTestModules()
{
    ++s_ModuleRegistrations;
    ModuleRegistry::Get().initializeModules.Register(&Numbered<1>);
}
void AfterRegistration(ModuleRegistry& registry)
{
    // The offset of 100 sets this record apart from the 1 of Numbered<1>. A result of 101 means
    // one module was already registered when this callback ran.
    s_Calls.push_back(static_cast<int>(registry.initializeModules.GetCount()) + 100);
}
} // namespace

TEST_F(CallbackListTest, ModulesRegisterOnce)
{
    SetRegisterEngineModulesFunction(&RegisterTestModules);
    ModuleRegistry& registry = ModuleRegistry::Get();
    EXPECT_EQ(&registry, &ModuleRegistry::Get());
    registry.afterRegistration.Register(&AfterRegistration);
    ModuleRegistry::RegisterModulesOnce(registry);
    ModuleRegistry::RegisterModulesOnce(registry);
    EXPECT_EQ(s_ModuleRegistrations, 1);
    EXPECT_TRUE(registry.registered);
    registry.initializeModules.Invoke();
    EXPECT_EQ(s_Calls, (std::vector<int>{101, 1}));
    SetRegisterEngineModulesFunction(nullptr);
}
