#include "Platform/GameCenter/GameCenterCallQueue.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
struct CallQueue
{
    Mutex mutex;
    // Oldest first; taken from the front, which is cheap for the few results a frame sees.
    dynamic_array<PendingGameCenterCall> calls{kMemDefault};
};

// Made at static initialisation, on the main thread: kit threads may be the first to queue.
CallQueue s_Queue;

CallQueue& Queue()
{
    return s_Queue;
}
} // namespace

PendingGameCenterCall::PendingGameCenterCall(const char* methodName)
    : method(methodName), hasCallback(false), callback(kNoGameCenterCallback), argumentCount(0)
{
}

PendingGameCenterCall::PendingGameCenterCall(const char* methodName, uint32_t callbackToken)
    : method(methodName), hasCallback(true), callback(callbackToken), argumentCount(0)
{
}

PendingGameCenterCall& PendingGameCenterCall::AddInt(int32_t value)
{
    if (argumentCount < kMaxArguments)
    {
        arguments[argumentCount].kind = GameCenterArgument::kInt;
        arguments[argumentCount++].value = value;
    }
    return *this;
}

PendingGameCenterCall& PendingGameCenterCall::AddText(const char* text)
{
    if (argumentCount < kMaxArguments)
    {
        arguments[argumentCount].kind =
            text != nullptr ? GameCenterArgument::kText : GameCenterArgument::kNullText;
        arguments[argumentCount++].text = text != nullptr ? text : "";
    }
    return *this;
}

PendingGameCenterCall& PendingGameCenterCall::AddEmpty(GameCenterArgument::Kind kind)
{
    if (argumentCount < kMaxArguments)
        arguments[argumentCount++].kind = kind;
    return *this;
}

void QueueGameCenterCall(const PendingGameCenterCall& call)
{
    CallQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    queue.calls.push_back(call);
}

bool TakeGameCenterCall(PendingGameCenterCall& call)
{
    CallQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    if (queue.calls.empty())
        return false;
    call = queue.calls[0];
    queue.calls.erase(queue.calls.begin());
    // A few results a session: an empty queue holds no storage.
    if (queue.calls.empty())
        queue.calls.clear_dealloc();
    return true;
}

size_t CountQueuedGameCenterCalls()
{
    CallQueue& queue = Queue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.calls.size();
}
