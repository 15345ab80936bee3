#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class Object;

// The one-shot callback through which whoever waits on an operation (a coroutine) is resumed. The
// callback needs its target object to exist; the clean-up always runs once.
struct CompletionCallback
{
    typedef void (*Callback)(Object* target, void* userData);
    typedef void (*Cleanup)(void* userData);

    Callback callback = nullptr;
    Cleanup cleanup = nullptr;
    void* userData = nullptr;
    int32_t target = 0;

    void Set(Callback function, Object* targetObject, void* data, Cleanup cleanupFunction);
    bool IsSet() const { return callback != nullptr; }
    // Calls the callback when the target still exists (loading it if need be), then the clean-up.
    void Invoke();
    // The clean-up without the callback.
    void Discard();
};

// Reference-counted base of every long-running operation scripts can wait on. The creator holds the
// first reference; the last release, on whichever thread, destroys the operation and frees it under
// the label it was made with.
class AsyncOperation
{
public:
    explicit AsyncOperation(MemLabelIdentifier label) : m_Label(label), m_RefCount(1) {}
    virtual ~AsyncOperation() = default;

    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int priority) { (void)priority; }
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool allow) { (void)allow; }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

    CompletionCallback& GetCompletionCallback() { return m_CompletionCallback; }
    bool HasCompletionCallback() const { return m_CompletionCallback.IsSet(); }

    // What the managed set_priority does: a negative priority is reported and replaced by 0.
    static void SetPriorityFromScript(AsyncOperation& operation, int priority);

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount;
    CompletionCallback m_CompletionCallback;
};

// Makes an operation under its own label: the last Release frees it there.
#define PLIMO_NEW_ASYNC_OPERATION(Type, label) PLIMO_NEW(Type, label)
