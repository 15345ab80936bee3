#pragma once

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>

// The newer networking layer's manager. Nothing in this program starts the layer, so the process-wide
// pointer stays null; what remains is the clean-up at quit, the suspend notice and the tear-down.
class TransportManager
{
public:
    enum
    {
        // The worker runs on the caller's thread in this mode, so there is none to stop.
        kThreadingModeNoWorker = 2
    };

    TransportManager(int threadingMode, bool runInBackground);
    virtual ~TransportManager();
    TransportManager(const TransportManager&) = delete;
    TransportManager& operator=(const TransportManager&) = delete;

    bool RunsInBackground() const { return m_RunInBackground != 0; }

private:
    static void* WorkerLoop(void* self);

    int m_ThreadingMode;
    uint8_t m_RunInBackground;
    std::atomic<bool> m_Stop{false};
    Semaphore m_WakeUp;
    Thread m_Worker;
};

TransportManager* GetTransportManager();
// Takes ownership (the manager is allocated under kMemNetworking) and registers the suspend notice.
void InstallTransportManager(TransportManager* manager);

// The player-pause entry: tells, once suspended, that a layer running in the background keeps working.
void TransportSuspendNotice(bool suspended);

// Clean-up at quit; clearStage empties the layer's player-loop stage, which sits above networking.
// Without a manager nothing happens.
void CleanupTransportLayer(void (*clearStage)());
