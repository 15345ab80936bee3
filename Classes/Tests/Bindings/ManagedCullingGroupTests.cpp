#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Rendering/CullingGroup.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Testing/PassingThread.h"
#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Cameras/Culling/CullingGroupJobs.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace CullingGroupEventCases
{
std::string& Heard()
{
    static std::string heard;
    return heard;
}

class CullingHandlers : public System::Object
{
    PLIMO_CLASS(CullingHandlers, System::Object)
public:
    static void OnState(PlimoEngine::CullingStateRecord record)
    {
        Heard() += std::to_string(record.m_Index) + ":" + std::to_string(record.m_PrevState) + ">" +
                   std::to_string(record.m_ThisState) + " ";
    }
};
} // namespace CullingGroupEventCases

PLIMO_DESCRIBE(CullingGroupEventCases::CullingHandlers, kBindingTestImage, "BindingTests", "CullingHandlers")
{
    d.Method("OnState", &CullingGroupEventCases::CullingHandlers::OnState);
}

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

// The player's culling-group sender hands each batch to the managed group, whose handler sees it record
// by record: the sphere that came into view first, then the one that left.
TEST(ManagedCullingGroups, CameraCullingReportsStateChangesToTheManagedHandler)
{
    using CullingGroupEventCases::Heard;
    brenic::Ref<PlimoEngine::CullingGroup> managed = brenic::New<PlimoEngine::CullingGroup>();
    managed->m_OnStateChanged = brenic::NewDelegate<PlimoEngine::CullingGroup::StateChangedHandler>(
        nullptr,
        brenic::FindMethod(brenic::ClassOf<CullingGroupEventCases::CullingHandlers>(), "OnState", -1));
    Vector4f spheres[2] = {{0, 0, 0, 1}, {0, 0, 50, 1}};
    CullingGroup* group = NewEngineGroup();
    managed->m_Group = group;
    group->GetManagedObject().AcquireStrong(managed.GetObject());
    group->SetSpheres(spheres, 2);
    group->SetTargetCamera(77);
    CullingParameters parameters;
    parameters.cullingPlanes[0] = Vector4f(0, 0, -1, 10); // in view up to z = 10
    parameters.cullingPlaneCount = 1;

    Heard().clear();
    ProcessCullingGroups(parameters, 77, JobDoneFence());
    EXPECT_EQ(Heard(), "0:0>128 ");
    std::swap(spheres[0], spheres[1]);
    Heard().clear();
    ProcessCullingGroups(parameters, 77, JobDoneFence());
    EXPECT_EQ(Heard(), "1:0>128 0:128>0 ");
    managed->Dispose();
}
