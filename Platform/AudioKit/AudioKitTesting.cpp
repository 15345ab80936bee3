#include "Platform/AudioKit/AudioKitTesting.h"

#include <atomic>

namespace audiokit
{
namespace testing
{
namespace
{
std::atomic<Result> s_Failures[kCallCount];
std::atomic<ReleaseObserver> s_ReleaseObserver{nullptr};
} // namespace

void FailNextCall(CallKind kind, Result code)
{
    s_Failures[kind].store(code, std::memory_order_relaxed);
}

void ClearFailures()
{
    for (std::atomic<Result>& failure : s_Failures)
        failure.store(kOK, std::memory_order_relaxed);
}

Result TakeFailure(CallKind kind)
{
    return s_Failures[kind].exchange(kOK, std::memory_order_relaxed);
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
} // namespace testing
} // namespace audiokit
