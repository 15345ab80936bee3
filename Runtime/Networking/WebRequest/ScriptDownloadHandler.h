#pragma once

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"

#include <atomic>
#include <cstdint>

// The managed side of a script-backed download handler, reached by the collector handle of its object.
// The scripting bridge fills these; every call runs on the main thread.
struct ScriptDownloadHandlerCalls
{
    // False when the managed method threw.
    bool (*receiveContentLength)(uint32_t handle, uint64_t length) = nullptr;
    // False when the managed method answered false or threw.
    bool (*receiveData)(uint32_t handle, const uint8_t* bytes, uint32_t length) = nullptr;
    void (*completeContent)(uint32_t handle) = nullptr;
    void (*freeHandle)(uint32_t handle) = nullptr;
};
void SetScriptDownloadHandlerCalls(const ScriptDownloadHandlerCalls& calls);

// A download handler whose bytes go to a managed object: the connection's thread fills a ring buffer,
// and the manager's per-frame update hands what it holds to the object on the main thread. A writer
// that finds the buffer full waits until the pump has made room.
class ScriptDownloadHandler : public DownloadHandler, public PumpedDownloadHandler
{
public:
    static constexpr uint32_t kCapacity = 64 * 1024;

    // Main thread. Takes over the strong collector handle; the manager pumps the handler until it is
    // finished. Null without an initialised manager.
    static ScriptDownloadHandler* Create(uint32_t managedHandle);

    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    bool NeedsMainThreadCompletion(void* context) override;
    uint64_t GetExpectedLength() const override { return m_ExpectedLength.load(std::memory_order_acquire); }
    float GetProgress() const override;
    void OnAbort() override;
    bool IsBusy() const override;

    bool Pump() override;
    void Stop() override;
    bool IsStopped() const { return m_Stopped.load(std::memory_order_acquire); }

protected:
    ~ScriptDownloadHandler() override;

private:
    explicit ScriptDownloadHandler(uint32_t managedHandle);
    bool PumpOnce();

    uint32_t m_Handle;
    uint8_t* m_Storage;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<bool> m_WriterWaiting{false};
    Semaphore m_Semaphore;
    std::atomic<uint64_t> m_PendingLength{0};
    std::atomic<uint64_t> m_ExpectedLength{0};
    std::atomic<uint32_t> m_Completed{0};
    std::atomic<bool> m_Stopped{false};
};
