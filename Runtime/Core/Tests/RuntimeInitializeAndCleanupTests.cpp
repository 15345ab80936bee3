/*
 * Checks the order in which a table of start-up and shut-down callbacks runs, its fixed capacity,
 * and the globals that create and destroy their objects through such a table. The callbacks append
 * text to s_InitCleanupEvents, and the tests compare that list with the expected sequence.
 * MakeTable clears the list and points s_Table at the new table, so a test calls it before
 * registering anything.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Logging/LogEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_InitCleanupEvents;
RuntimeInitializeAndCleanupTable* s_Table = nullptr;

// The table hands back the pointer given to Register, so the int behind it must still be alive
// when the pass runs.
void Initialize(void* user)
{
    s_InitCleanupEvents.push_back("init " + std::to_string(*static_cast<int*>(user)));
}
void Cleanup(void* user)
{
    s_InitCleanupEvents.push_back("cleanup " + std::to_string(*static_cast<int*>(user)));
}

// Static storage keeps this value alive for the record that is added in the middle of a pass.
int s_Late = 7;
// Adds to the table while the table is being walked, which is why it needs s_Table rather than a
// local.
void InitializeAndRegister(void* user)
{
    Initialize(user);
    s_Table->Register(&Initialize, &Cleanup, -5, &s_Late);
}

std::unique_ptr<RuntimeInitializeAndCleanupTable> MakeTable()
{
    auto table = std::make_unique<RuntimeInitializeAndCleanupTable>();
    table->m_Count = 0;
    // s_Table does not own the table and is valid only as long as the returned pointer lives.
    s_Table = table.get();
    s_InitCleanupEvents.clear();
    return table;
}

struct Tracked
{
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
    static int alive;
};
// A constant initialiser takes effect before any constructor runs, so the object made by
// s_CreatedNow is counted and not reset afterwards.
int Tracked::alive = 0;

// Created at static initialisation, before the program's entry.
RuntimeRegisteredGlobal<Tracked> s_CreatedNow("CreatedNow", "", kRuntimeGlobalCreateNow, 0, kMemTest, 16,
                                              []()
                                              {
                                                  // A function-local static is built when first
                                                  // reached, so the table exists by the time the
                                                  // global's constructor receives it.
                                                  static RuntimeInitializeAndCleanupTable table{};
                                                  return &table;
                                              }());
} // namespace

TEST(RuntimeInitializeAndCleanup, InitialisationsAscendCleanupsDescend)
{
    auto table = MakeTable();
    int one = 1, minusOne = -1, zero = 0;
    // Registered as 1, -1, 0, so neither the registration order nor its reverse would pass.
    table->Register(&Initialize, &Cleanup, 1, &one);
    table->Register(&Initialize, &Cleanup, -1, &minusOne);
    table->Register(&Initialize, &Cleanup, 0, &zero);
    table->ExecuteInitializations();
    table->ExecuteCleanup();
    EXPECT_EQ(s_InitCleanupEvents, (std::vector<std::string>{"init -1", "init 0", "init 1", "cleanup 1", "cleanup 0",
                                                  "cleanup -1"}));
}

TEST(RuntimeInitializeAndCleanup, SecondPassRunsOnlyNewRecordsAndAppendedOnesRunInTheSamePass)
{
    auto table = MakeTable();
    int a = 1, b = 2, c = 3;
    table->Register(&Initialize, &Cleanup, 0, &a);
    table->Register(&InitializeAndRegister, nullptr, 1, &b);
    table->ExecuteInitializations();
    // The record added during the pass (order -5) runs after the existing ones.
    EXPECT_EQ(s_InitCleanupEvents, (std::vector<std::string>{"init 1", "init 2", "init 7"}));

    s_InitCleanupEvents.clear();
    table->Register(&Initialize, &Cleanup, 0, &c);
    table->ExecuteInitializations();
    EXPECT_EQ(s_InitCleanupEvents, (std::vector<std::string>{"init 3"}));

    // Cleanups run whether or not their initialisation ran.
    s_InitCleanupEvents.clear();
    table->Register(nullptr, &Cleanup, 0, &a);
    table->ExecuteCleanup();
    // Four of the five records have a cleanup: a, the late one, c and a again. The record for b
    // was registered with a null cleanup and adds no event.
    EXPECT_EQ(s_InitCleanupEvents.size(), 4u);
}

TEST(RuntimeInitializeAndCleanupDeathTest, FiveHundredAndFirstRegistrationEndsTheProcess)
{
    auto table = MakeTable();
    // Fills the table exactly to its limit, which must still succeed; only the next registration
    // ends the process.
    for (int i = 0; i < RuntimeInitializeAndCleanupTable::kMaxRecords; ++i)
        table->Register(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(table->GetCount(), 500);
    // The report goes to standard output; the death test reads standard error.
    EXPECT_EXIT(
        {
            SetConsoleLogHandler(
                [](int, const char* format, va_list args)
                {
                    // The handler is installed inside the death test's statement, which runs in a
                    // child process, so this process keeps its own handler.
                    std::vfprintf(stderr, format, args);
                    return 0;
                });
            table->Register(nullptr, nullptr, 0, nullptr);
        },
        testing::ExitedWithCode(255),
        "RegisterRuntimeInitializeAndCleanup::Register has reached the limit 500 MaxLimit 500");
}

TEST(RuntimeRegisteredGlobal, CreationModesAndCleanup)
{
    auto table = MakeTable();
    EXPECT_NE(s_CreatedNow.GetIfExists(), nullptr);
    EXPECT_STREQ(s_CreatedNow.GetName(), "CreatedNow");

    // s_CreatedNow already accounts for one live object, so the test compares differences and not
    // absolute counts.
    const int aliveBefore = Tracked::alive;
    {
        RuntimeRegisteredGlobal<Tracked> atInit("AVeryLongNameThatIsCutToThirtyOneCharacters", "Area",
                                                kRuntimeGlobalCreateAtInitialization, 0, kMemTest, 16,
                                                table.get());
        RuntimeRegisteredGlobal<Tracked> onDemand("OnDemand", "", kRuntimeGlobalCreateOnDemand, 0, kMemTest,
                                                  16, table.get());
        // 31 characters remain of the longer name.
        EXPECT_STREQ(atInit.GetName(), "AVeryLongNameThatIsCutToThirtyO");
        EXPECT_EQ(atInit.GetIfExists(), nullptr);
        table->ExecuteInitializations();
        EXPECT_NE(atInit.GetIfExists(), nullptr);
        // The initialisation pass leaves an on-demand global empty; the first Get creates its
        // object.
        EXPECT_EQ(onDemand.GetIfExists(), nullptr);
        onDemand.Get();
        EXPECT_EQ(Tracked::alive, aliveBefore + 2);
        table->ExecuteCleanup();
        EXPECT_EQ(atInit.GetIfExists(), nullptr);
        // Cleanup also destroys the object that Get created, so both kinds end up empty.
        EXPECT_EQ(onDemand.GetIfExists(), nullptr);
        EXPECT_EQ(Tracked::alive, aliveBefore);
    }
}
