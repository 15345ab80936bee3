/*
 * Carries a response body from the connection's thread to a managed object through a ring buffer
 * with one writer and one reader. ReceiveData copies bytes in and sleeps while there is no room;
 * the manager's Update calls Pump, which hands bytes on and wakes the writer. m_Write and m_Read
 * are running byte counts, never reduced to the capacity, so their unsigned difference is the fill
 * level even after they overflow. Stop ends both sides.
 */
#include "Runtime/Networking/WebRequest/ScriptDownloadHandler.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
ScriptDownloadHandlerCalls s_Calls;
}

void SetScriptDownloadHandlerCalls(const ScriptDownloadHandlerCalls& calls)
{
    s_Calls = calls;
}

ScriptDownloadHandler* ScriptDownloadHandler::Create(uint32_t managedHandle)
{
    PlimoWebRequestManager* manager = PlimoWebRequestManager::Get();
    if (manager == nullptr || !manager->IsInitialized())
    {
        // The handle is taken over even on failure: it is freed here and the caller must not use
        // it again.
        if (s_Calls.freeHandle != nullptr)
            s_Calls.freeHandle(managedHandle);
        return nullptr;
    }
    ScriptDownloadHandler* handler = PLIMO_NEW(ScriptDownloadHandler, kMemWebRequest)(managedHandle);
    // The pump list holds a reference until the pump is finished.
    handler->AddRef();
    manager->AddPumpedHandler(handler);
    return handler;
}

ScriptDownloadHandler::ScriptDownloadHandler(uint32_t managedHandle)
    : m_Handle(managedHandle),
      m_Storage(static_cast<uint8_t*>(AllocateWithLabel(kCapacity, 16, kMemWebRequest)))
{
    m_ManagedHandle = managedHandle;
}

ScriptDownloadHandler::~ScriptDownloadHandler()
{
    FreeWithLabel(m_Storage, kMemWebRequest);
    if (s_Calls.freeHandle != nullptr)
        s_Calls.freeHandle(m_Handle);
}

uint32_t ScriptDownloadHandler::ReceiveData(const void* bytes, uint32_t length)
{
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    uint32_t done = 0;
    while (done < length && !IsStopped())
    {
        const uint32_t write = m_Write.load(std::memory_order_relaxed);
        const uint32_t room = kCapacity - (write - m_Read.load(std::memory_order_acquire));
        if (room == 0)
        {
            // Flag first, then look again: a pump that made room in between signals, or is seen here.
            m_WriterWaiting.store(true, std::memory_order_seq_cst);
            if (kCapacity - (write - m_Read.load(std::memory_order_seq_cst)) == 0 && !IsStopped())
                m_Semaphore.WaitForSignal();
            m_WriterWaiting.store(false, std::memory_order_seq_cst);
            // The wake may come from Stop or be left over from an earlier wait, so the room is
            // worked out afresh.
            continue;
        }
        const uint32_t offset = write & (kCapacity - 1);
        // A copy stops at the end of the storage: with write at 65530 and 10 bytes to put in an
        // empty buffer, 6 go to offset 65530 and the next pass puts 4 at offset 0.
        const uint32_t n = std::min({room, length - done, kCapacity - offset});
        std::memcpy(m_Storage + offset, source + done, n);
        m_Write.store(write + n, std::memory_order_release);
        done += n;
    }
    m_ReceivedBytes.fetch_add(done, std::memory_order_relaxed);
    return done;
}

void ScriptDownloadHandler::ReceiveContentLength(uint64_t length)
{
    // Told before every chunk: the script hears of a length once.
    if (length == 0 || m_ExpectedLength.exchange(length, std::memory_order_acq_rel) == length)
        return;
    m_PendingLength.store(length, std::memory_order_release);
}

// Expects IsBusy to be false: once m_Completed is set, the next pump leaves the list without
// draining the buffer.
void ScriptDownloadHandler::CompleteContent()
{
    if (s_Calls.completeContent != nullptr && !IsStopped())
        s_Calls.completeContent(m_Handle);
    m_Done.store(true, std::memory_order_release);
    m_Completed.store(1, std::memory_order_release);
}

bool ScriptDownloadHandler::NeedsMainThreadCompletion(void*)
{
    return true;
}

float ScriptDownloadHandler::GetProgress() const
{
    const uint64_t expected = GetExpectedLength();
    return expected == 0 ? 0.0f : std::min(1.0f, float(GetReceivedBytes()) / float(expected));
}

void ScriptDownloadHandler::OnAbort()
{
    Stop();
}

bool ScriptDownloadHandler::IsBusy() const
{
    return !IsStopped() && m_Read.load(std::memory_order_acquire) != m_Write.load(std::memory_order_acquire);
}

void ScriptDownloadHandler::Stop()
{
    m_Stopped.store(true, std::memory_order_seq_cst);
    m_Semaphore.Signal();
}

bool ScriptDownloadHandler::Pump()
{
    if (!PumpOnce())
        return false;
    // This may destroy the handler, so no member is touched afterwards.
    Release();
    return true;
}

bool ScriptDownloadHandler::PumpOnce()
{
    if (IsStopped() || m_Completed.exchange(0, std::memory_order_acq_rel) == 1)
        return true;
    const uint64_t length = m_PendingLength.exchange(0, std::memory_order_acq_rel);
    if (length != 0 && s_Calls.receiveContentLength != nullptr && !s_Calls.receiveContentLength(m_Handle, length))
    {
        Stop();
        return true;
    }
    uint32_t read = m_Read.load(std::memory_order_relaxed);
    // A snapshot: bytes arriving during this pass wait for the next one, which limits a pass to
    // kCapacity bytes in at most two chunks.
    uint32_t available = m_Write.load(std::memory_order_acquire) - read;
    while (available > 0)
    {
        const uint32_t offset = read & (kCapacity - 1);
        const uint32_t n = std::min(available, kCapacity - offset);
        const uint8_t* chunk = m_Storage + offset;
        const bool accepted = s_Calls.receiveData == nullptr || s_Calls.receiveData(m_Handle, chunk, n);
        read += n;
        available -= n;
        // Only now may the writer reuse the chunk, which points into the ring. Storing m_Read
        // before loading the flag mirrors ReceiveData, which stores the flag before loading
        // m_Read, so at least one side sees the other and no wake is lost.
        m_Read.store(read, std::memory_order_seq_cst);
        if (m_WriterWaiting.load(std::memory_order_seq_cst))
            m_Semaphore.Signal();
        if (!accepted)
        {
            Stop();
            return true;
        }
    }
    return false;
}
