#include "Managed/PlimoEngine/GUI/CSSLayout.h"
#include "Managed/PlimoEngine/Rendering/CullingGroup.h"
#include "Managed/PlimoEngine/Tests/TestScripts.h"
#include "Managed/PlimoEngine/Tests/TestSupport.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Testing/PassingThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Culling-group batches reaching the handler record by record, and measure functions found through
// weak references.

using brenic::ClassOf;
using brenic::Ref;
using PlimoEngine::CullingGroup;
using PlimoEngine::CullingStateRecord;
using PlimoEngineTesting::RaisedClass;

namespace CullingCases
{
std::vector<int32_t> g_Seen;

class Watcher : public System::Object
{
    PLIMO_CLASS(Watcher, System::Object)
public:
    void OnState(CullingStateRecord record)
    {
        g_Seen.push_back(record.m_Index * 100 + record.m_PrevState * 10 + record.m_ThisState);
        if (record.m_Index == clearAt)
            group->m_OnStateChanged = nullptr;
    }
    PlimoEngine::CSSLayout::MeasuredSize Measure(void*, float width, PlimoEngine::CSSLayout::MeasureMode,
                                                 float height, PlimoEngine::CSSLayout::MeasureMode heightMode)
    {
        return {width * 2, height + static_cast<float>(heightMode)};
    }

    Ref<CullingGroup> group;
    int32_t clearAt;
};
} // namespace CullingCases

PLIMO_DESCRIBE(CullingCases::Watcher, kPlimoEngineTestImage, "CullingCases", "Watcher")
{
    d.Field("group", &CullingCases::Watcher::group);
    d.Field("clearAt", &CullingCases::Watcher::clearAt);
    d.Method("OnState", &CullingCases::Watcher::OnState);
    d.Method("Measure", &CullingCases::Watcher::Measure);
}

namespace
{
template <typename D>
Ref<D> BoundCallback(Ref<System::Object> target, const char* method)
{
    return Ref<D>::FromObject(System::Delegate::CreateDelegate(
                                  brenic::TypeObjectOf<D>(), target,
                                  brenic::NewMethodInfo(brenic::FindMethod(target->GetClass(), method, -1)))
                                  .GetObject());
}

// A later thread may be given the same stack memory, and its frames, scanned as live, hold whatever the
// ended thread left in them: a passing thread that touched the function clears what lies below it.
__attribute__((noinline)) void ScrubDeadStack()
{
    volatile char scratch[65536];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}

__attribute__((noinline)) void CollectCullingLeftovers()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
    brenic::Collect();
}

int s_LayoutNode;
// The tries' nodes, static as the node above: with nodes in the case's own frame, under the address
// sanitizer's use-after-return checking no released function was ever collected.
int s_TryNodes[8];

// A strong handle keeps the function alive, as its owner would.
__attribute__((noinline)) uint32_t RegisterMeasure(void* node)
{
    Ref<CullingCases::Watcher> watcher = brenic::New<CullingCases::Watcher>();
    Ref<PlimoEngine::CSSLayout::MeasureFunction> function =
        BoundCallback<PlimoEngine::CSSLayout::MeasureFunction>(watcher, "Measure");
    Ref<System::WeakReference> weak = brenic::New<System::WeakReference>();
    weak->CtorTarget(function);
    brenic::EnsureClassInitialized(ClassOf<PlimoEngine::CSSLayout::Native>());
    PlimoEngine::CSSLayout::Native::s_MeasureFunctions->Add(node, weak);
    return brenic::NewStrongHandle(function.GetObject());
}

// Kept off the case's frame: nothing of the function may stay behind on the stack the collector scans.
__attribute__((noinline)) bool MeasureFound(void* node)
{
    return bool(PlimoEngine::CSSLayout::Native::FindMeasureFunction(node));
}

__attribute__((noinline)) void Measure(void* node, float* result)
{
    PlimoEngine::CSSLayout::Native::CSSNodeMeasureInvoke(node, 3, 1, 4, 2, result);
}
} // namespace

TEST(CullingGroups, BatchesReachTheHandlerRecordByRecord)
{
    CullingStateRecord records[3] = {{1, 0, 1}, {2, 1, 0}, {3, 0, 2}};
    Ref<CullingGroup> group = brenic::New<CullingGroup>();
    Ref<CullingCases::Watcher> watcher = brenic::New<CullingCases::Watcher>();
    watcher->group = group;
    watcher->clearAt = -1;

    CullingCases::g_Seen.clear();
    CullingGroup::SendEvents(group, records, 3); // no handler
    group->m_OnStateChanged = BoundCallback<CullingGroup::StateChangedHandler>(watcher, "OnState");
    CullingGroup::SendEvents(group, records, 0);
    CullingGroup::SendEvents(group, records, -4);
    EXPECT_TRUE(CullingCases::g_Seen.empty());
    CullingGroup::SendEvents(group, records, 3);
    EXPECT_EQ(CullingCases::g_Seen, (std::vector<int32_t>{101, 210, 302}));

    // A handler that clears itself ends the batch.
    CullingCases::g_Seen.clear();
    watcher->clearAt = 2;
    CullingGroup::SendEvents(group, records, 3);
    EXPECT_EQ(CullingCases::g_Seen, (std::vector<int32_t>{101, 210}));
    EXPECT_EQ(RaisedClass([&] { CullingGroup::SendEvents(nullptr, records, 3); }),
              ClassOf<System::NullReferenceException>());
}

TEST(MeasureFunctions, FoundWhileReferencedAndNotAfterCollection)
{
    using PlimoEngine::CSSLayout::Native;
    float result[2] = {-1, -1};
    // A node without a function leaves the result untouched.
    Native::CSSNodeMeasureInvoke(&s_LayoutNode + 1, 3, 1, 4, 2, result);
    EXPECT_EQ(result[0], -1);
    EXPECT_EQ(result[1], -1);

    // The function is made and called where no stale reference to it can outlive the work. One is made,
    // called and dropped first: the very first measure function of a process stays reachable from
    // something the runtime keeps after its first delegate call, which the collection below would see.
    int warmNode = 0;
    RunOnPassingThread(
        [&]
        {
            brenic::FreeHandle(RegisterMeasure(&warmNode));
            Measure(&warmNode, result);
            Native::s_MeasureFunctions->Remove(&warmNode);
        });
    // A function held by its owner is found and called; once let go, a collection drops it. The
    // collector is conservative: a stale word on some stack or in the runtime's caches may keep one
    // function alive by chance, so each try uses a fresh function and node, and a table that held
    // its functions strongly would keep every one.
    constexpr int kTries = 8;
    bool collected = false;
    for (int i = 0; i < kTries && !collected; ++i)
    {
        result[0] = result[1] = -1;
        uint32_t kept = 0;
        RunOnPassingThread(
            [&]
            {
                kept = RegisterMeasure(&s_TryNodes[i]);
                Measure(&s_TryNodes[i], result);
                ScrubDeadStack();
            });
        EXPECT_EQ(result[0], 6);
        EXPECT_EQ(result[1], 6);
        // The collections run on passing threads too: a collection that reads the function's address
        // while it marks leaves no copy on this thread's stack for the next one to find.
        bool found = false;
        RunOnPassingThread(
            [&]
            {
                CollectCullingLeftovers();
                found = MeasureFound(&s_TryNodes[i]);
                ScrubDeadStack();
            });
        EXPECT_TRUE(found) << "try " << i;

        brenic::FreeHandle(kept);
        RunOnPassingThread(
            [&]
            {
                CollectCullingLeftovers();
                CollectCullingLeftovers();
                found = MeasureFound(&s_TryNodes[i]);
            });
        if (found)
            continue;
        collected = true;
        result[0] = result[1] = -1;
        Measure(&s_TryNodes[i], result);
        EXPECT_EQ(result[0], -1);
    }
    EXPECT_TRUE(collected) << "no released measure function was collected in " << kTries << " tries";
    for (int& node : s_TryNodes)
        Native::s_MeasureFunctions->Remove(&node);

    // Only a measure function itself counts.
    Ref<System::WeakReference> other = brenic::New<System::WeakReference>();
    other->CtorTarget(brenic::New<CullingCases::Watcher>());
    Native::s_MeasureFunctions->set_Item(&s_LayoutNode, other);
    EXPECT_FALSE(Native::FindMeasureFunction(&s_LayoutNode));
    Native::s_MeasureFunctions->Remove(&s_LayoutNode);
}
