#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/Networking/CloudWebServices/DataDispatcher.h"
#include "Runtime/Networking/Connect/ConnectConfig.h"
#include "Runtime/Networking/Connect/ConnectEvents.h"

#include <atomic>
#include <cstdint>
#include <map>

class RuntimeInitializeAndCleanupTable;
class JsonReadTransfer;
class JsonWriteTransfer;

namespace PlimoEngine
{
namespace CloudWebService
{
class QueuedEvent;
class CloudServiceEvent;
} // namespace CloudWebService

namespace Connect
{
class ConfigListenerRegistry;

enum ConnectClientState : int32_t
{
    kConnectClientNone = 0,
    kConnectClientInitialized = 1,
    kConnectClientStarted = 2,
    kConnectClientRunning = 3,
    kConnectClientPaused = 4,
    kConnectClientStopped = 5,
};

// What ChangeState does from the current state when asked for another; kConnectClientNone: nothing.
ConnectClientState ResolveConnectState(ConnectClientState current, ConnectClientState requested,
                                       bool analyticsEnabled, bool configReady, bool sameSession);

// Values kept between runs, written and read as one JSON object in this order.
class BasePersistentValues
{
public:
    BasePersistentValues();
    virtual ~BasePersistentValues() = default;
    virtual void Reset();
    virtual void Read(JsonReadTransfer& reader);
    virtual void Write(JsonWriteTransfer& writer);

    core::string configEtag;
    uint32_t appInfoHash = 0;
    bool appInstalled = false;
    core::string engineVersion;
    core::string appVersion;
};

class PersistentValues : public BasePersistentValues
{
public:
    void Reset() override;
    void Read(JsonReadTransfer& reader) override;
    void Write(JsonWriteTransfer& writer) override;

    // Kept as they were read: nothing here changes them.
    uint64_t customEventTime = 0;
    uint32_t customEventCount = 0;
};

// The configuration's "prefs" member as typed values.
class RemoteSettingsStore
{
public:
    enum Kind : int32_t
    {
        kInt = 0,
        kFloat = 1,
        kBool = 2,
        kString = 3,
    };
    struct Value
    {
        Kind kind = kInt;
        union
        {
            int32_t intValue;
            float floatValue;
            bool boolValue;
        };
        core::string stringValue;
        Value() : intValue(0), stringValue(kMemCloudService) {}
    };

    RemoteSettingsStore();
    // The "prefs" listener: a JSON object replaces the map and queues the managed update for the main
    // thread; anything else changes nothing.
    static void OnPrefs(void* store, const core::string& key, JsonReadTransfer& reader);

    bool Get(const char* key, Value& out);
    size_t GetCount();

    bool m_Registered = false;

private:
    struct KeyLess
    {
        bool operator()(const core::string& a, const core::string& b) const { return a.compare(b) < 0; }
    };
    typedef std::map<core::string, Value, KeyLess, stl_allocator<std::pair<const core::string, Value>, kMemCloudService>>
        ValueMap;
    ValueMap m_Values;
    Mutex m_Lock;
};

// The engine's analytics client: follows the player session, keeps its configuration fresh and reports
// the application's life and the device through the analytics cloud handler.
class BasePlimoConnectClient : public CloudWebService::ICloudServiceHandlerListener
{
public:
    typedef CloudWebService::CloudServiceHandler Handler;
    typedef CloudWebService::QueuedEvent QueuedEvent;
    typedef CloudWebService::CloudServiceEvent CloudServiceEvent;

    void OnFileDownloaded(const core::string& fileName, const core::string& etag, bool changed,
                          int32_t responseCode) override;
    void OnFileRead(const core::string& fileName, const core::string& content, bool success) override;
    ~BasePlimoConnectClient() override;

    virtual void QueueSerializedEvent(QueuedEvent* event, uint32_t queueFlags);
    virtual void QueueEvent(CloudServiceEvent& event, uint32_t queueFlags);
    virtual Handler* CreateCloudServiceHandler() = 0;
    virtual void OnInitialize();
    virtual void OnStart();
    virtual void OnSessionStart();
    virtual void OnAppRunning();
    virtual void OnPause();
    virtual void OnStop();
    virtual void SendAppRunning();
    // Only the engine's client asks for the advertising identifier.
    virtual void RequestAdsId() {}

    // Session service notification: state as the session service numbers it.
    void OnSessionStateChanged(int state, uint64_t sessionId, uint64_t elapsedMilliseconds);
    bool InitFromSettings();
    void SetIdentity(const core::string& cloudProjectId, const core::string& localProjectId, uint32_t initFlags);
    bool ChangeState(ConnectClientState requested);
    void Shutdown();
    // The appRunning timer, once per frame.
    void UpdateTimer();
    void ApplyConfig();

    ConnectClientState GetState() const { return m_State.load(); }
    const char* GetServiceName() const { return m_ServiceName; }
    uint32_t GetBaseProtocolVersion() const { return m_BaseProtocolVersion; }
    uint32_t GetProtocolVersion() const { return m_ProtocolVersion; }
    const core::string& GetAppId() const { return m_AppId; }
    const ConnectHeaderInfo& GetHeader() const { return m_Header; }
    const ConfigValue& GetConfigValue() const { return m_ConfigValue; }
    BasePersistentValues* GetPersistentValues() const { return m_Values; }
    Handler* GetHandler() const { return m_Handler; }
    size_t GetPendingEventCount();
    bool IsAnalyticsEnabled() const { return m_AnalyticsEnabled; }
    bool IsConfigReady() const { return m_ConfigReady; }
    bool AreValuesInFile() const { return m_ValuesInFile; }
    ConfigListenerRegistry* GetConfigRegistry() const { return m_Registry; }

    // The periodic appRunning report is off unless switched on.
    void SetAppRunningTimerEnabled(bool enabled) { m_TimerEnabled = enabled; }
    uint32_t GetAppRunningInterval() const { return m_RunningInterval; }
    // The timer's clock (whole seconds since start); null restores the engine's.
    typedef uint32_t (*SecondsSource)();
    static void SetTimerSecondsSource(SecondsSource source);

    // Stored and read with the handler's "values" file or the preference.
    void RestoreValues();
    void SaveValues();
    void CheckDeviceInfo(bool installedBefore);

protected:
    BasePlimoConnectClient();
    void SetState(ConnectClientState state);
    void RequestConfig();
    void ReadCachedConfig();
    void ReleasePendingEvents();
    static void ApplyConfigOnMainThread(void* client);
    static void FirstRequestOnMainThread(void* client);

    std::atomic<ConnectClientState> m_State;
    uint32_t m_BaseProtocolVersion;
    uint32_t m_ProtocolVersion;
    const char* m_ServiceName;
    core::string m_AppId;
    core::string m_CloudProjectId;
    core::string m_LocalProjectId;
    uint64_t m_SessionId;
    uint64_t m_SessionElapsedTime;
    int32_t m_LastReportTime;
    uint32_t m_RunningIndex;
    int32_t m_RunningInterval;
    bool m_TimerEnabled;
    bool m_TimerStarted;
    bool m_NewSession;
    bool m_ConfigChanged;
    bool m_ValuesInFile;
    std::atomic<bool> m_ConfigReady;
    std::atomic<bool> m_ConfigFetched;
    std::atomic<bool> m_AnalyticsEnabled;
    bool m_InChangeState;
    core::string m_ConfigUrlOverride;
    core::string m_EventUrlOverride1;
    core::string m_EventUrlOverride2;
    CloudWebService::DataDispatcherConfig m_DispatchConfig;
    Handler* m_Handler;
    Mutex m_PendingLock;
    uint32_t m_InitFlags;
    core::string m_CachedOsVersion;
    core::string m_CachedAppVersion;
    core::string m_CachedEngineVersion;
    bool m_CachedDebugBuild;
    ConnectHeaderInfo m_Header;
    ConfigListenerRegistry* m_Registry;
    ConfigValue m_ConfigValue;
    bool m_ConfigRegistered;
    BasePersistentValues* m_Values;
    dynamic_array<QueuedEvent*> m_PendingEvents;
};

class PlimoConnectClient : public BasePlimoConnectClient
{
public:
    PlimoConnectClient();
    ~PlimoConnectClient() override;
    PlimoConnectClient(const PlimoConnectClient&) = delete;
    PlimoConnectClient& operator=(const PlimoConnectClient&) = delete;

    void QueueEvent(CloudServiceEvent& event, uint32_t queueFlags) override;
    Handler* CreateCloudServiceHandler() override;
    void OnInitialize() override;
    virtual void OnAdsIdReceived(const core::string& advertisingId, bool trackingEnabled, const core::string& error);

    // Asks the advertising identifier when the ads service is on and the session is interactive.
    void RequestAdsId() override;
    RemoteSettingsStore& GetRemoteSettings() { return m_RemoteSettings; }

private:
    static void OnSessionStateNotification(void* client, int state, uint64_t sessionId, uint64_t elapsed);

    PersistentValues m_PersistentValues;
    RemoteSettingsStore m_RemoteSettings;
};

// The build settings' build GUID as text; empty without build settings.
core::string GetBuildGUID();
// The analytics user id; empty without connect settings. Made and stored on first asking.
core::string GetCloudUserId();
// The device's unique identifier, from the device source.
core::string GetDeviceUniqueId();
// The user id of a legacy analytics values file in the persistent path's folders of the project; empty
// when neither opens, when the one that opens has no user id, or when it is larger than 1 MiB.
core::string ReadLegacyAnalyticsUserId(const core::string& persistentPath, const core::string& cloudProjectId);
const size_t kLegacyValuesFileLimit = 1024 * 1024;

extern const char kCloudUserIdPreference[];       // "plimo.cloud_userid"
extern const char kAnalyticsValuesPreference[];   // "plimo.analytics_values"
} // namespace Connect
} // namespace PlimoEngine

// The client, made on the first call.
PlimoEngine::Connect::PlimoConnectClient& ConnectClientInstance();
// Null until the first ConnectClientInstance and after the runtime clean-up.
PlimoEngine::Connect::PlimoConnectClient* GetConnectClientIfExists();
// Registers the client's clean-up (order 0) with the table: the runtime clean-up destroys the client.
void RegisterConnectClientLifetime(RuntimeInitializeAndCleanupTable& table);
