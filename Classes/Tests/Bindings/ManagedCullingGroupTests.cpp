#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Rendering/CullingGroup.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Testing/PassingThread.h"
#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
const char kNotDisposed[] =
    "Culling group was not disposed. You have to call Dispose explicitly from the main "
    "thread. This will likely result in a crash.";

// An engine group that culls, so that it is listed until freed.
CullingGroup* NewEngineGroup()
{
    CullingGroup* group = PLIMO_NEW(CullingGroup, kMemCulling)();
    group->SetEnabled(true);
    return group;
}

// Nothing of a dropped group may stay behind on the stack the collector scans.
[[gnu::noinline]] void CollectAndFinalize()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
    brenic::Collect();
    brenic::DrainFinalizers();
}
// Groups made, and disposed when asked, where no stale reference to them can outlive the work.
void MakeGroupsOnAPassingThread(int count, bool dispose)
{
    RunOnPassingThread(
        [count, dispose]
        {
            for (int i = 0; i < count; ++i)
            {
                brenic::Ref<PlimoEngine::CullingGroup> group = brenic::New<PlimoEngine::CullingGroup>();
                group->m_Group = NewEngineGroup();
                if (dispose)
                    group->Dispose();
            }
        });
}
} // namespace

TEST(ManagedCullingGroups, ACollectedGroupLeftUndisposedIsFreedByItsFinaliserAtTheDrain)
{
    constexpr int kGroups = 3;
    const size_t registered = GetCullingGroupRegistry().size();
    LogCapture log;
    MakeGroupsOnAPassingThread(kGroups, false);
    ASSERT_EQ(GetCullingGroupRegistry().size(), registered + kGroups);
    brenic::Collect();
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered + kGroups) << "the collector runs no finaliser";
    EXPECT_EQ(log.Count(kNotDisposed), 0);
    brenic::DrainFinalizers();
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered);
    EXPECT_EQ(log.Count(kNotDisposed), kGroups) << "one error for each group";
    EXPECT_TRUE(log.Contains(kNotDisposed, kLogModeError));

    // Disposed ones are collected and finalised without a word.
    MakeGroupsOnAPassingThread(kGroups, true);
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered);
    brenic::Collect();
    brenic::DrainFinalizers();
    EXPECT_EQ(log.Count(kNotDisposed), kGroups);
}

TEST(ManagedCullingGroups, DisposeFreesTheEngineGroupOnceAndTheFinaliserReportsAMissedDisposal)
{
    const size_t registered = GetCullingGroupRegistry().size();
    LogCapture log;
    {
        brenic::Ref<PlimoEngine::CullingGroup> group = brenic::New<PlimoEngine::CullingGroup>();
        group->m_Group = NewEngineGroup();
        EXPECT_EQ(GetCullingGroupRegistry().size(), registered + 1);
        group->Dispose();
        EXPECT_EQ(group->m_Group, nullptr);
        EXPECT_EQ(GetCullingGroupRegistry().size(), registered);
        group->Dispose();
    }
    // The disposed group is collected without a word.
    CollectAndFinalize();
    EXPECT_EQ(log.Count(kNotDisposed), 0);

    // One not disposed: its finaliser logs once and frees it; run again, it finds nothing to free.
    brenic::Ref<PlimoEngine::CullingGroup> dropped = brenic::New<PlimoEngine::CullingGroup>();
    dropped->m_Group = NewEngineGroup();
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered + 1);
    dropped->Finalize();
    EXPECT_EQ(dropped->m_Group, nullptr);
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered);
    dropped->Finalize();
    EXPECT_EQ(log.Count(kNotDisposed), 1);
    EXPECT_TRUE(log.Contains(kNotDisposed, kLogModeError));
}
