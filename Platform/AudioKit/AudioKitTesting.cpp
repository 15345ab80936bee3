/*
 * Keeps one failure switch per call kind, made of a code and the number of calls it still covers,
 * and two observer pointers, all in process-wide atomics. Tests arm the switches, TakeFailure uses
 * up one count per armed query, and the notify functions pass a name on if an observer is set.
 */
#include "Platform/AudioKit/AudioKitTesting.h"

#include <atomic>

namespace audiokit
{
namespace testing
{
namespace
{
std::atomic<Result> s_Failures[kCallCount];
std::atomic<int> s_FailureCounts[kCallCount];
std::atomic<ReleaseObserver> s_ReleaseObserver{nullptr};
std::atomic<ChannelCallObserver> s_ChannelCallObserver{nullptr};
} // namespace

void FailNextCall(CallKind kind, Result code, int count)
{
    // A code of kOK forces the count to 0, since TakeFailure decides by the count alone.
    s_FailureCounts[kind].store(code != kOK ? count : 0, std::memory_order_relaxed);
    s_Failures[kind].store(code, std::memory_order_relaxed);
}

void ClearFailures()
{
    for (int kind = 0; kind < kCallCount; ++kind)
    {
        s_FailureCounts[kind].store(0, std::memory_order_relaxed);
        s_Failures[kind].store(kOK, std::memory_order_relaxed);
    }
}

Result TakeFailure(CallKind kind)
{
    // Tests set the switches on the thread that makes the calls.
    if (s_FailureCounts[kind].load(std::memory_order_relaxed) <= 0)
        return kOK;
    const Result code = s_Failures[kind].load(std::memory_order_relaxed);
    // fetch_sub returns the count before the subtraction, so 1 marks the last armed call: armed
    // with 2, the first take leaves the code in place and the second resets it.
    if (s_FailureCounts[kind].fetch_sub(1, std::memory_order_relaxed) == 1)
        s_Failures[kind].store(kOK, std::memory_order_relaxed);
    return code;
}

void SetReleaseObserver(ReleaseObserver observer)
{
    s_ReleaseObserver.store(observer, std::memory_order_relaxed);
}

void NotifyRelease(const char* name)
{
    if (ReleaseObserver observer = s_ReleaseObserver.load(std::memory_order_relaxed))
        observer(name);
}

void SetChannelCallObserver(ChannelCallObserver observer)
{
    s_ChannelCallObserver.store(observer, std::memory_order_relaxed);
}

void NotifyChannelCall(const char* call)
{
    if (ChannelCallObserver observer = s_ChannelCallObserver.load(std::memory_order_relaxed))
        observer(call);
}
} // namespace testing
} // namespace audiokit
