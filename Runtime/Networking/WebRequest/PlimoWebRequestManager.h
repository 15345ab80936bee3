#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"

class PlimoWebRequest;

// A download handler whose data the manager's per-frame update hands to managed code.
class PumpedDownloadHandler
{
public:
    // True when the handler is finished and leaves the pump list.
    virtual bool Pump() = 0;
    // The engine quits: the handler takes no more data and lets a waiting writer go.
    virtual void Stop() = 0;

protected:
    ~PumpedDownloadHandler() = default;
};

// Owns the web requests: creates them, keeps the live ones, aborts those in flight at quit and pumps
// script-backed download handlers every frame.
class PlimoWebRequestManager
{
public:
    PlimoWebRequestManager();
    virtual ~PlimoWebRequestManager();
    PlimoWebRequestManager(const PlimoWebRequestManager&) = delete;
    PlimoWebRequestManager& operator=(const PlimoWebRequestManager&) = delete;

    // Null before the runtime initialisation made it.
    static PlimoWebRequestManager* Get();
    static void CreateSingleton();
    static void DestroySingleton();

    // Null, with an error, before the engine initialised the module.
    PlimoWebRequest* CreateRequest();
    void Initialize();
    // Aborts the requests in flight and waits, bounded, until they have finished.
    void Shutdown();
    bool IsInitialized() const { return m_Initialized; }
    // The main thread's per-frame step.
    void Update();
    void AddPumpedHandler(PumpedDownloadHandler* handler) { m_Pumped.push_back(handler); }
    size_t GetPumpedCount() const { return m_Pumped.size(); }

    void Register(PlimoWebRequest* request);
    void Unregister(PlimoWebRequest* request);
    size_t GetLiveCount();

protected:
    // Called when the manager initialises and for every new request; and for every destroyed one and at
    // shutdown.
    virtual void OnRequestCreated() {}
    virtual void OnRequestDestroyed() {}

private:
    // Until each has stopped running, or a bound has passed; runs the main-thread steps they wait for.
    void WaitForAbortedRequests(const dynamic_array<PlimoWebRequest*>& aborted);

    dynamic_array<PumpedDownloadHandler*> m_Pumped;
    bool m_Initialized = false;
    dynamic_array<PlimoWebRequest*> m_Live;
    Mutex m_Mutex;
};
