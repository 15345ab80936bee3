#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"
#include "Runtime/Networking/WebRequest/WebRequestHandlers.h"

#include <unistd.h>

namespace
{
PlimoWebRequestManager* s_Manager = nullptr;
// How long the quit waits for the requests it aborted.
const double kShutdownWaitSeconds = 5.0;

void CreateManager(void*)
{
    PlimoWebRequestManager::CreateSingleton();
}

void DestroyManager(void*)
{
    PlimoWebRequestManager::DestroySingleton();
}

RegisterRuntimeInitializeAndCleanup s_ManagerRegistration(&CreateManager, &DestroyManager, 0);
} // namespace

PlimoWebRequest::PlimoWebRequest()
{
    if (PlimoWebRequestManager* manager = PlimoWebRequestManager::Get())
        manager->Register(this);
}

PlimoWebRequest::~PlimoWebRequest()
{
    if (PlimoWebRequestManager* manager = PlimoWebRequestManager::Get())
        manager->Unregister(this);
}

PlimoWebRequestManager::PlimoWebRequestManager() : m_Pumped(kMemWebRequest), m_Live(kMemWebRequest)
{
}

PlimoWebRequestManager::~PlimoWebRequestManager() = default;

PlimoWebRequestManager* PlimoWebRequestManager::Get()
{
    return s_Manager;
}

void PlimoWebRequestManager::CreateSingleton()
{
    if (s_Manager == nullptr)
        s_Manager = new (kMemWebRequest, 16, "", 0) PlimoWebRequestManager();
}

void PlimoWebRequestManager::DestroySingleton()
{
    PlimoWebRequestManager* manager = s_Manager;
    s_Manager = nullptr;
    PLIMO_DELETE(manager, kMemWebRequest);
}

PlimoWebRequest* PlimoWebRequestManager::CreateRequest()
{
    if (!m_Initialized)
    {
        LogReport(kLogModeInternalError, 0, "Cannot create web request without initializing the system");
        return nullptr;
    }
    return PLIMO_NEW(PlimoWebRequest, kMemWebRequest)();
}

void PlimoWebRequestManager::Initialize()
{
    if (m_Initialized)
        return;
    OnRequestCreated();
    m_Initialized = true;
}

void PlimoWebRequestManager::Shutdown()
{
    if (!m_Initialized)
        return;
    // The aborted requests are held until they have finished, so that none ends on the worker after
    // the engine has gone.
    dynamic_array<PlimoWebRequest*> aborted(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        for (PlimoWebRequest* request : m_Live)
        {
            if (request->GetState() == kWebRequestInProgress && request->TryAddRef())
            {
                request->Abort();
                aborted.push_back(request);
            }
        }
    }
    // Nothing pumps after the quit: no connection may wait for room in a handler's buffer.
    // A stopped handler's pump reports it finished, so one last pass empties the list.
    for (PumpedDownloadHandler* handler : m_Pumped)
        handler->Stop();
    Update();
    WaitForAbortedRequests(aborted);
    for (PlimoWebRequest* request : aborted)
        request->Release();
    OnRequestDestroyed();
    m_Initialized = false;
}

void PlimoWebRequestManager::WaitForAbortedRequests(const dynamic_array<PlimoWebRequest*>& aborted)
{
    // An aborted hop ends at once; the bound only keeps a stuck handler from holding the quit.
    const double deadline = WebRequestSecondsSinceStart() + kShutdownWaitSeconds;
    for (;;)
    {
        bool running = false;
        for (PlimoWebRequest* request : aborted)
            running = running || !request->HasStoppedRunning();
        if (!running || WebRequestSecondsSinceStart() >= deadline)
            return;
        // A request between two hops waits for its main-thread step.
        GetBackgroundTaskQueue().ExecuteMainThreadCallbacks();
        usleep(1000);
    }
}

void PlimoWebRequestManager::Update()
{
    for (size_t i = 0; i < m_Pumped.size();)
    {
        if (!m_Pumped[i]->Pump())
        {
            ++i;
            continue;
        }
        // The last entry takes this place and is pumped in the same pass.
        m_Pumped[i] = m_Pumped.back();
        m_Pumped.pop_back();
    }
}

void PlimoWebRequestManager::Register(PlimoWebRequest* request)
{
    OnRequestCreated();
    Mutex::AutoLock lock(m_Mutex);
    m_Live.push_back(request);
}

void PlimoWebRequestManager::Unregister(PlimoWebRequest* request)
{
    OnRequestDestroyed();
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Live.size(); ++i)
    {
        if (m_Live[i] == request)
        {
            m_Live[i] = m_Live.back();
            m_Live.pop_back();
            return;
        }
    }
}

size_t PlimoWebRequestManager::GetLiveCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Live.size();
}
