#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

// Module records against the stand-in engine API, which has none of their classes.

// A record is filled once: each required slot that does not resolve is logged, the optional ones stay
// null silently, and later uses log nothing more.
TEST(ScriptingClassRecords, RequiredMissesAreLoggedOnceAndOptionalOnesStaySilent)
{
    LogCapture log;
    const NavigationScriptingClasses& navigation = GetNavigationScriptingClasses();
    EXPECT_FALSE(navigation.internalCallOnNavMeshPreUpdate);
    EXPECT_EQ(navigation.navMeshBuildSource, nullptr);
    EXPECT_EQ(navigation.navMeshTriangulation, nullptr);
    GetNavigationScriptingClasses();
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(
        entries[0].message,
        "Unable to find method Internal_CallOnNavMeshPreUpdate in [PlimoEngine.dll]PlimoEngine.AI.NavMesh");
    EXPECT_EQ(entries[0].mode, kLogModeError);
}

// Two threads using a record first at once: it is filled exactly once.
TEST(ScriptingClassRecords, TheFirstFillRunsOnceWhenTwoThreadsRace)
{
    LogCapture log;
    const TextScriptingClasses* seen[2] = {};
    std::thread other([&] { seen[1] = &GetTextScriptingClasses(); });
    seen[0] = &GetTextScriptingClasses();
    other.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(
        log.Count("Unable to find method InvokeTextureRebuilt_Internal in [PlimoEngine.dll]PlimoEngine.Font"),
        1);
    EXPECT_EQ(log.Entries().size(), 1u) << "the optional slots are silent";
}
