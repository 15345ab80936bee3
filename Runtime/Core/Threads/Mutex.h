#pragma once

#include <pthread.h>

// A recursive mutex: the thread that holds it may lock it again, and it is free once unlocked as
// often as it was locked.
class Mutex
{
public:
    Mutex();
    ~Mutex();

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }
    // Returns once no other thread holds the mutex.
    void WaitUntilFree()
    {
        Lock();
        Unlock();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
        ~AutoLock() { m_Mutex->Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex* m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
