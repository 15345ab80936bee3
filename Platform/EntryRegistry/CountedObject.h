#pragma once

#include <atomic>
#include <cstdint>

// Stands in for the platform's self-counting objects that the platform registry's entries hold: a
// count of holders, changed only atomically, and a destroy operation that ends the object's life.
class CountedPlatformObject
{
public:
    CountedPlatformObject() = default;
    CountedPlatformObject(const CountedPlatformObject&) = delete;
    CountedPlatformObject& operator=(const CountedPlatformObject&) = delete;

    // A new holder; the creator is the first.
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

protected:
    virtual ~CountedPlatformObject() = default;
    // Drops a reference without destroying, for a holder that lets go under a lock of the object's own:
    // true when it was the last, and the caller destroys once the lock is released.
    bool DropReference() { return m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1; }
    // Ends the object's life and frees it; called once, by the holder that let go last.
    virtual void Destroy() = 0;

private:
    friend void ReleaseCountedObject(CountedPlatformObject* object);
    std::atomic<int32_t> m_RefCount{1};
};

// Drops the caller's reference (null does nothing); the holder that takes the count to 0 destroys the
// object. The caller does not touch the object afterwards.
void ReleaseCountedObject(CountedPlatformObject* object);
