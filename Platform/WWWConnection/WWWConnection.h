#pragma once

#include "Platform/EntryRegistry/CountedObject.h"

#include <pthread.h>

// Stands in for the platform's URL connection delegate of a web request: the object the connection's
// callbacks run on and the completion signal the request's transport waits for. HTTP itself comes with
// the networking system; this holds the delegate's life, its cancelling and its signal.
class PlimoWWWConnectionDelegate : public CountedPlatformObject
{
public:
    explicit PlimoWWWConnectionDelegate(void* udata);

    void* GetUserData() const { return m_UserData; }

    // Finish, failure, redirect stop, abort and cancel end here. The done flag is kept under the lock,
    // so a signal given before anyone waits is not lost, and every later wait returns at once.
    void SignalDone();
    void WaitForDone();
    bool IsDone();

    // Cancels the URL connection and finishes the delegate.
    void Cancel();
    bool IsCancelled();
    // Cancels the URL connection and lets go of it; the delegate answers no more callbacks.
    void Cleanup();

private:
    ~PlimoWWWConnectionDelegate() override;
    void Destroy() override;

    void* m_UserData;
    pthread_mutex_t m_Lock;
    pthread_cond_t m_Condition;
    bool m_Done = false;
    bool m_Cancelled = false;
};

// The entry points the transport uses. A new connection has one reference, the caller's.
PlimoWWWConnectionDelegate* WWWCreateConnection(void* udata);
void WWWSignalConnectionDone(PlimoWWWConnectionDelegate* connection);
void WWWWaitForConnection(PlimoWWWConnectionDelegate* connection);
void WWWCancelConnection(PlimoWWWConnectionDelegate* connection);
// Cleans the connection up and drops the caller's reference.
void WWWDestroyConnection(PlimoWWWConnectionDelegate* connection);
