#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Liveness.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Brenic/Tests/TestClasses.h"
#include "Platform/Brenic/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace BrenicTests;

namespace
{
constexpr int kObjects = 64;

// Objects made in a frame of their own and known only through handles, so that no stack word of the
// test keeps them.
__attribute__((noinline)) void MakeHandled(std::vector<uint32_t>& handles, bool weak, int32_t firstValue)
{
    for (int i = 0; i < kObjects; ++i)
    {
        brenic::Ref<Node> node = brenic::New<Node>();
        node->value = firstValue + i;
        handles.push_back(weak ? brenic::NewWeakHandle(node.GetObject()) : brenic::NewStrongHandle(node.GetObject()));
    }
}

// Clears the stack below the caller, where dead frames may still hold object addresses.
__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[16384];
    std::memset(const_cast<char*>(scratch), 0, sizeof scratch);
}

void CollectClean()
{
    ScrubStack();
    brenic::Collect();
}

__attribute__((noinline)) void MakeFinalizable(int count)
{
    for (int i = 0; i < count; ++i)
        brenic::New<Finalizable>()->id = i;
}

__attribute__((noinline)) void MakeFinalizableChildren(int count)
{
    for (int i = 0; i < count; ++i)
        brenic::New<FinalizableChild>()->id = i;
}
} // namespace

TEST(BrenicCollector, StrongHandlesKeepObjectsAndWeakOnesReadNullOnceCollected)
{
    std::vector<uint32_t> strong, weak;
    MakeHandled(strong, false, 0);
    MakeHandled(weak, true, 1000);
    CollectClean();
    CollectClean();

    int collected = 0;
    for (int i = 0; i < kObjects; ++i)
    {
        auto* kept = static_cast<Node*>(brenic::GetHandleTarget(strong[i]));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->value, i);
        auto* maybe = static_cast<Node*>(brenic::GetHandleTarget(weak[i]));
        if (maybe == nullptr)
        {
            ++collected;
        }
        else
        {
            EXPECT_EQ(maybe->value, 1000 + i) << "a weak target that survived is intact";
        }
    }
    // The collector is conservative: a stray word may keep one or two alive, never most.
    EXPECT_GT(collected, kObjects / 2);

    for (uint32_t handle : strong)
        brenic::FreeHandle(handle);
    for (uint32_t handle : weak)
        brenic::FreeHandle(handle);
    EXPECT_EQ(brenic::GetHandleTarget(strong[0]), nullptr);
    EXPECT_EQ(brenic::NewStrongHandle(nullptr), brenic::kNoHandle);
    EXPECT_EQ(brenic::GetHandleTarget(brenic::kNoHandle), nullptr);
}

TEST(BrenicCollector, AnAttachedThreadAllocatesThroughCollections)
{
    ASSERT_NE(brenic::GetCurrentThread(), nullptr);
    EXPECT_TRUE(brenic::GetCurrentThread()->mainThread);

    bool attachedBefore = true;
    bool chainIntact = false;
    std::thread worker(
        [&]
        {
            attachedBefore = brenic::GetCurrentThread() != nullptr;
            brenic::AttachCurrentThread();
            // A chain only this thread's stack holds, across collections the main thread starts too.
            brenic::Ref<Node> head = nullptr;
            for (int32_t i = 0; i < 2000; ++i)
            {
                brenic::Ref<Node> node = brenic::New<Node>();
                node->value = i;
                node->next = head;
                node->label = brenic::NewString("link");
                head = node;
                if (i % 500 == 0)
                    brenic::Collect();
            }
            int32_t expected = 1999;
            chainIntact = true;
            for (brenic::Ref<Node> n = head; n; n = n->next)
                chainIntact &= n->value == expected-- && n->label->GetLength() == 4;
            chainIntact &= expected == -1;
            brenic::DetachCurrentThread();
        });
    for (int i = 0; i < 5; ++i)
        brenic::Collect();
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(chainIntact);

    // A thread that ends attached leaves the collector with its exit.
    std::thread leaver([] { brenic::AttachCurrentThread(); brenic::NewString("short life"); });
    leaver.join();
    brenic::Collect();
    EXPECT_NE(brenic::NewString("after")->GetLength(), 0);
}

TEST(BrenicCollector, FinalizersRunOnlyAtTheDrain)
{
    brenic::DrainFinalizers();
    const int32_t before = Finalizable::s_Finalized;
    MakeFinalizable(kObjects);
    CollectClean();
    CollectClean();
    EXPECT_EQ(Finalizable::s_Finalized, before) << "the collector itself runs no finaliser";
    brenic::DrainFinalizers();
    EXPECT_GT(Finalizable::s_Finalized - before, kObjects / 2);

    // Instances of a subclass run the finaliser they inherit.
    const int32_t beforeChildren = Finalizable::s_Finalized;
    MakeFinalizableChildren(kObjects);
    CollectClean();
    CollectClean();
    brenic::DrainFinalizers();
    EXPECT_GT(Finalizable::s_Finalized - beforeChildren, kObjects / 2);
}

namespace
{
struct Reported
{
    std::set<System::Object*> objects;
    int batches = 0;
    int largestBatch = 0;
    int stopped = 0;
    int started = 0;
};
Reported* s_Reported = nullptr;
} // namespace

TEST(BrenicCollector, LivenessReportsExactlyTheReachableInstancesOfTheFilterClass)
{
    // root -> a -> b (Leaf) -> c; d is reachable only through a Counter, which is no Node; e is unreachable.
    brenic::Ref<Node> root = brenic::New<Node>();
    brenic::Ref<Node> a = brenic::New<Node>();
    brenic::Ref<Leaf> b = brenic::New<Leaf>();
    brenic::Ref<Node> c = brenic::New<Node>();
    brenic::Ref<Node> unreachable = brenic::New<Node>();
    root->next = a;
    a->next = b;
    b->next = c;
    c->next = a; // a cycle
    root->label = brenic::NewString("root");

    Reported reported;
    s_Reported = &reported;
    brenic::LivenessState* state = brenic::LivenessBegin(
        brenic::ClassOf<Node>(), 2,
        [](System::Object** objects, int32_t count, void*)
        {
            s_Reported->objects.insert(objects, objects + count);
            ++s_Reported->batches;
            s_Reported->largestBatch = std::max(s_Reported->largestBatch, static_cast<int>(count));
        },
        nullptr, [] { ++s_Reported->stopped; }, [] { ++s_Reported->started; });
    EXPECT_EQ(reported.stopped, 1);
    brenic::LivenessFromRoot(a.GetObject(), state);
    brenic::LivenessFromRoot(b.GetObject(), state);
    brenic::LivenessEnd(state);

    EXPECT_EQ(reported.objects, (std::set<System::Object*>{a.GetObject(), b.GetObject(), c.GetObject()}));
    EXPECT_EQ(reported.largestBatch, 2);
    EXPECT_EQ(reported.started, 1);
    EXPECT_EQ(unreachable->next, nullptr);
    EXPECT_EQ(root->label->GetLength(), 4);
}

TEST(BrenicCollector, StressModeCollectsWhileObjectsStayReachable)
{
    const int previous = brenic::GetGCStressInterval();
    brenic::SetGCStressInterval(3);
    brenic::Ref<Node> head = nullptr;
    for (int32_t i = 0; i < 300; ++i)
    {
        brenic::Ref<Node> node = brenic::New<Node>();
        node->value = i;
        node->next = head;
        head = node;
    }
    brenic::DrainFinalizers();
    brenic::SetGCStressInterval(previous);
    int32_t expected = 299;
    for (brenic::Ref<Node> n = head; n; n = n->next)
        EXPECT_EQ(n->value, expected--);
    EXPECT_EQ(expected, -1);
}

namespace
{
typedef System::Action<brenic::Ref<Announcer>> Announcement;

// An announcer with two listeners, all three known only through the handles (source first).
__attribute__((noinline)) void MakeTwoListenerEvent(uint32_t handles[3])
{
    const brenic::MethodRecord* hear = brenic::FindMethod(brenic::ClassOf<Announcer>(), "OnAnnounced", 1);
    brenic::Ref<Announcer> source = brenic::New<Announcer>();
    handles[0] = brenic::NewStrongHandle(source.GetObject());
    brenic::Ref<System::Delegate> listeners = nullptr;
    for (int i = 1; i < 3; ++i)
    {
        brenic::Ref<Announcer> listener = brenic::New<Announcer>();
        handles[i] = brenic::NewStrongHandle(listener.GetObject());
        listeners = System::Delegate::Combine(listeners, brenic::NewDelegate<Announcement>(listener, hear));
    }
    source->Announced = brenic::Ref<Announcement>::FromObject(listeners.GetObject());
}

// Garbage of every small size, so that whatever a collection freed is soon reused.
__attribute__((noinline)) void ChurnTheHeap()
{
    for (int round = 0; round < 200; ++round)
        for (int32_t length = 1; length < 16; ++length)
            brenic::NewArrayOf<int32_t>(length)->Data()[0] = -1;
}
} // namespace

// The combined delegate's class is first named by a description made before the delegate bases had
// theirs: it must still be scanned, or the invocation list dies while the event holds it.
TEST(BrenicCollector, AnEventsCombinedDelegateKeepsItsInvocationList)
{
    uint32_t handles[3];
    MakeTwoListenerEvent(handles);
    CollectClean();
    ChurnTheHeap();
    CollectClean();
    auto* source = static_cast<Announcer*>(brenic::GetHandleTarget(handles[0]));
    ASSERT_TRUE(source->Announced);
    source->Announced->Invoke(brenic::Ref<Announcer>(source));
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(static_cast<Announcer*>(brenic::GetHandleTarget(handles[i]))->heard, 1) << i;
    for (uint32_t handle : handles)
        brenic::FreeHandle(handle);
}
