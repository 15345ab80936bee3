#include "Platform/WWWConnection/WWWConnection.h"

PlimoWWWConnectionDelegate::PlimoWWWConnectionDelegate(void* udata) : m_UserData(udata)
{
    pthread_mutex_init(&m_Lock, nullptr);
    pthread_cond_init(&m_Condition, nullptr);
}

PlimoWWWConnectionDelegate::~PlimoWWWConnectionDelegate()
{
    pthread_cond_destroy(&m_Condition);
    pthread_mutex_destroy(&m_Lock);
}

void PlimoWWWConnectionDelegate::Destroy()
{
    delete this;
}

void PlimoWWWConnectionDelegate::SignalDone()
{
    pthread_mutex_lock(&m_Lock);
    m_Done = true;
    pthread_cond_broadcast(&m_Condition);
    pthread_mutex_unlock(&m_Lock);
}

void PlimoWWWConnectionDelegate::WaitForDone()
{
    pthread_mutex_lock(&m_Lock);
    while (!m_Done)
        pthread_cond_wait(&m_Condition, &m_Lock);
    pthread_mutex_unlock(&m_Lock);
}

bool PlimoWWWConnectionDelegate::IsDone()
{
    pthread_mutex_lock(&m_Lock);
    const bool done = m_Done;
    pthread_mutex_unlock(&m_Lock);
    return done;
}

void PlimoWWWConnectionDelegate::Cancel()
{
    pthread_mutex_lock(&m_Lock);
    m_Cancelled = true;
    pthread_mutex_unlock(&m_Lock);
    SignalDone();
}

bool PlimoWWWConnectionDelegate::IsCancelled()
{
    pthread_mutex_lock(&m_Lock);
    const bool cancelled = m_Cancelled;
    pthread_mutex_unlock(&m_Lock);
    return cancelled;
}

void PlimoWWWConnectionDelegate::Cleanup()
{
    pthread_mutex_lock(&m_Lock);
    m_Cancelled = true;
    pthread_mutex_unlock(&m_Lock);
}

PlimoWWWConnectionDelegate* WWWCreateConnection(void* udata)
{
    return new PlimoWWWConnectionDelegate(udata);
}

void WWWSignalConnectionDone(PlimoWWWConnectionDelegate* connection)
{
    connection->SignalDone();
}

void WWWWaitForConnection(PlimoWWWConnectionDelegate* connection)
{
    connection->WaitForDone();
}

void WWWCancelConnection(PlimoWWWConnectionDelegate* connection)
{
    connection->Cancel();
}

void WWWDestroyConnection(PlimoWWWConnectionDelegate* connection)
{
    connection->Cleanup();
    ReleaseCountedObject(connection);
}
