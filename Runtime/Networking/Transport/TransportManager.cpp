/*
 * Holds the process-wide transport manager, whose optional worker thread does nothing but wait to
 * be stopped. Installing stores the pointer and hooks up the suspend notice; the clean-up undoes
 * both and deletes the manager, which joins the worker.
 */
#include "Runtime/Networking/Transport/TransportManager.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
TransportManager* g_TransportManager = nullptr;
}

TransportManager::TransportManager(int threadingMode, bool runInBackground)
    : m_ThreadingMode(threadingMode), m_RunInBackground(runInBackground ? 1 : 0)
{
    if (m_ThreadingMode != kThreadingModeNoWorker)
    {
        m_Worker.SetName("Transport Worker");
        m_Worker.Run(&TransportManager::WorkerLoop, this);
    }
}

TransportManager::~TransportManager()
{
    if (m_ThreadingMode != kThreadingModeNoWorker)
    {
        // The flag must be set before the signal: a worker woken first could still read false and
        // wait again, and the wait for its exit would not end.
        m_Stop = true;
        m_WakeUp.Signal();
        m_Worker.WaitForExit(false);
    }
}

void* TransportManager::WorkerLoop(void* self)
{
    TransportManager& manager = *static_cast<TransportManager*>(self);
    while (!manager.m_Stop)
        manager.m_WakeUp.WaitForSignal();
    return nullptr;
}

TransportManager* GetTransportManager()
{
    return g_TransportManager;
}

void InstallTransportManager(TransportManager* manager)
{
    g_TransportManager = manager;
    EngineCallbackHub::Get().applicationPaused.Register(&TransportSuspendNotice);
}

void TransportSuspendNotice(bool suspended)
{
    if (suspended && g_TransportManager != nullptr && g_TransportManager->RunsInBackground())
        LogMessage("Network layer will still work after application suspends", 0, "", 0, kLogModeLog, 0);
}

void CleanupTransportLayer(void (*clearStage)())
{
    if (g_TransportManager == nullptr)
        return;
    if (clearStage != nullptr)
        clearStage();
    ClearNetworkingInterfaceSlot();
    // Unregistered before the delete because the notice reads the manager through the global
    // pointer, which stays non-null until the last line.
    EngineCallbackHub::Get().applicationPaused.Unregister(&TransportSuspendNotice);
    PLIMO_DELETE(g_TransportManager, kMemNetworking);
    g_TransportManager = nullptr;
}
