/*
 * Runs the cloud connection as a state machine driven by session notifications. ChangeState asks
 * ResolveConnectState for the next state and calls the one method that enters it. The first start
 * reads the cached configuration, then restores saved values and downloads a fresh copy; applying
 * that on the main thread moves the client to running. Events go to the handler while running or
 * when their queue flag forces it, and otherwise wait in a pending list. File callbacks pass
 * main-thread work through a queue, whose callbacks first check that the client still exists.
 */
#include "Runtime/Networking/Connect/ConnectClient.h"

#include "Platform/AdvertisingIdentifier/AdvertisingIdentifier.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/LazyStaticObject.h"
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/Networking/Connect/ConfigListenerRegistry.h"
#include "Runtime/Networking/Connect/ConnectDeviceInfo.h"
#include "Runtime/Networking/Connect/PlimoConnectService.h"
#include "Runtime/Networking/Connect/PlimoConnectSettings.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/ScriptSerialization/Json/JsonDocumentTypes.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlimoEngine
{
namespace Connect
{
const char kCloudUserIdPreference[] = "plimo.cloud_userid";
const char kAnalyticsValuesPreference[] = "plimo.analytics_values";

namespace
{
const char kConfigFileName[] = "config";
const char kValuesFileName[] = "values";
const char kZeroUserId[] = "00000000000000000000000000000000";
// In seconds, as it is compared with differences of EngineSeconds. Used when the configuration
// lists no intervals.
const int32_t kDefaultRunningInterval = 3600;

// Replaces the dispatcher's clock while set; null goes back to it.
BasePlimoConnectClient::SecondsSource s_SecondsSource = nullptr;

uint32_t EngineSeconds()
{
    return s_SecondsSource != nullptr ? s_SecondsSource()
                                      : CloudWebService::GetEngineDispatcherClock().SecondsSinceStart();
}

// Clients alive, so that a main-thread callback queued by one that has gone since does nothing.
Mutex s_LiveLock;
// Unordered: the first s_LiveCount slots are in use, and both are touched only under s_LiveLock.
BasePlimoConnectClient* s_Live[64];
int s_LiveCount = 0;

void AddLive(BasePlimoConnectClient* client)
{
    Mutex::AutoLock lock(s_LiveLock);
    // A client past the 64th is not recorded, so IsLive answers false for it and its queued
    // callbacks do nothing.
    if (s_LiveCount < static_cast<int>(sizeof(s_Live) / sizeof(s_Live[0])))
        s_Live[s_LiveCount++] = client;
}

void RemoveLive(BasePlimoConnectClient* client)
{
    Mutex::AutoLock lock(s_LiveLock);
    for (int i = 0; i < s_LiveCount; ++i)
        if (s_Live[i] == client)
        {
            // The last entry fills the gap. With three clients, removing slot 0 moves slot 2 there
            // and leaves a count of 2.
            s_Live[i] = s_Live[--s_LiveCount];
            return;
        }
}

// Compares addresses and never reads through the pointer, so it can be asked about a client that
// has been destroyed.
bool IsLive(BasePlimoConnectClient* client)
{
    Mutex::AutoLock lock(s_LiveLock);
    for (int i = 0; i < s_LiveCount; ++i)
        if (s_Live[i] == client)
            return true;
    return false;
}

ConnectDeviceSourceFunction s_DeviceSource = nullptr;
RemoteSettingsUpdatedFunction s_RemoteSettingsUpdated = nullptr;

void CallRemoteSettingsUpdated(void*)
{
    // Tested when the callback runs, because the function may have been cleared since it was
    // queued.
    if (s_RemoteSettingsUpdated != nullptr)
        s_RemoteSettingsUpdated();
}

void WriteStringMember(JsonWriteTransfer& writer, const core::string& value, const char* name)
{
    core::string copy(value);
    writer.Transfer(copy, name);
}

// A file name in a path: nothing that climbs out of the folder it is put in.
bool IsPlainPathPart(const core::string& part)
{
    return !part.empty() && part.find('/') == core::string::npos && part != "." && part != "..";
}

// The whole file when it opens and is at most the limit; false when it does not open. A larger file
// reads as empty.
bool ReadSmallFile(const core::string& path, core::string& out)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > kLegacyValuesFileLimit)
    {
        // A folder, an oversized file or a failed fstat still returns true with empty text, so
        // ReadLegacyAnalyticsUserId stops here and does not try its next path.
        close(fd);
        out.clear();
        return true;
    }
    out.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    // read may return less than was asked for, so it is repeated until the buffer is full, the
    // file ends or an error comes.
    while (filled < out.size())
    {
        const ssize_t got = read(fd, out.data() + filled, out.size() - filled);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    // Drops the unfilled tail if the file gave fewer bytes than fstat announced.
    out.resize(filled);
    close(fd);
    return true;
}

// Number of PlimoConnectClient objects. The first one installs the player loop callback and the
// last one takes it out.
int s_StageUsers = 0;

void AnalyticsUpdateStage()
{
    // Asks only for an existing client, so the frame update does not create one.
    if (PlimoConnectClient* client = GetConnectClientIfExists())
        client->UpdateTimer();
}
} // namespace

ConnectDeviceSource::ConnectDeviceSource()
    : osVersion(kMemCloudService), model(kMemCloudService), deviceName(kMemCloudService), cpu(kMemCloudService),
      deviceId(kMemCloudService), appName(kMemCloudService), appVersion(kMemCloudService),
      installStore(kMemCloudService), gfxName(kMemCloudService), gfxVendor(kMemCloudService),
      gfxVersion(kMemCloudService), gfxDriver(kMemCloudService)
{
}

void SetConnectDeviceSource(ConnectDeviceSourceFunction source)
{
    s_DeviceSource = source;
}

ConnectDeviceSourceFunction GetConnectDeviceSource()
{
    return s_DeviceSource;
}

void FillConnectDeviceSource(ConnectDeviceSource& out)
{
    // Without a source the caller's strings stay as they were, which is empty for a newly made
    // ConnectDeviceSource.
    if (s_DeviceSource != nullptr)
        s_DeviceSource(out);
}

void SetRemoteSettingsUpdatedFunction(RemoteSettingsUpdatedFunction function)
{
    s_RemoteSettingsUpdated = function;
}

RemoteSettingsUpdatedFunction GetRemoteSettingsUpdatedFunction()
{
    return s_RemoteSettingsUpdated;
}

// Works out the state to enter without changing anything; kConnectClientNone means that nothing is
// to be done. A request to run is often answered with an earlier step: from initialized it gives
// started, and ApplyConfig asks again once a configuration is there.
ConnectClientState ResolveConnectState(ConnectClientState current, ConnectClientState requested,
                                       bool analyticsEnabled, bool configReady, bool sameSession)
{
    if (requested == current || requested == kConnectClientNone)
        return kConnectClientNone;
    switch (current)
    {
    case kConnectClientNone:
    case kConnectClientStopped:
        // Initializing is the only way out of these two states, so a request to run or pause is
        // ignored until then.
        return requested == kConnectClientInitialized ? kConnectClientInitialized : kConnectClientNone;
    case kConnectClientInitialized:
        if (requested == kConnectClientPaused)
            return kConnectClientNone;
        return requested == kConnectClientRunning ? kConnectClientStarted : requested;
    case kConnectClientStarted:
        // With analytics disabled, a started client that is asked to run goes to paused instead.
        return requested == kConnectClientRunning && !analyticsEnabled ? kConnectClientPaused : requested;
    case kConnectClientRunning:
        return requested;
    case kConnectClientPaused:
        // Resumes directly only when the configuration is applied and the session is the same.
        // Otherwise it goes back through started, which fetches the configuration again if one had
        // been ready.
        if (requested == kConnectClientRunning)
            return configReady && sameSession ? kConnectClientRunning : kConnectClientStarted;
        return requested;
    }
    return kConnectClientNone;
}

// ---- persisted values

BasePersistentValues::BasePersistentValues()
    : configEtag(kMemCloudService), engineVersion(kMemCloudService), appVersion(kMemCloudService)
{
}

void BasePersistentValues::Reset()
{
    configEtag.clear();
    appInfoHash = 0;
    appInstalled = false;
    engineVersion.clear();
    appVersion.clear();
}

void BasePersistentValues::Read(JsonReadTransfer& reader)
{
    reader.Transfer(configEtag, "config_etag");
    reader.Transfer(appInfoHash, "app_info_hash");
    reader.Transfer(appInstalled, "app_installed");
    reader.Transfer(engineVersion, "engine_ver");
    reader.Transfer(appVersion, "app_ver");
}

void BasePersistentValues::Write(JsonWriteTransfer& writer)
{
    WriteStringMember(writer, configEtag, "config_etag");
    writer.Transfer(appInfoHash, "app_info_hash");
    writer.Transfer(appInstalled, "app_installed");
    WriteStringMember(writer, engineVersion, "engine_ver");
    WriteStringMember(writer, appVersion, "app_ver");
}

void PersistentValues::Reset()
{
    BasePersistentValues::Reset();
    customEventTime = 0;
    customEventCount = 0;
}

void PersistentValues::Read(JsonReadTransfer& reader)
{
    BasePersistentValues::Read(reader);
    reader.Transfer(customEventTime, "custom_event_time");
    reader.Transfer(customEventCount, "custom_event_count");
}

// Writes into the same flat object as the base class, so the member names of the two must not
// collide.
void PersistentValues::Write(JsonWriteTransfer& writer)
{
    BasePersistentValues::Write(writer);
    writer.Transfer(customEventTime, "custom_event_time");
    writer.Transfer(customEventCount, "custom_event_count");
}

// ---- remote settings

RemoteSettingsStore::RemoteSettingsStore() : m_Values(ValueMap::key_compare(), ValueMap::allocator_type())
{
}

// Registered as a plain function with the store as its user data. It replaces the stored settings
// with the document's and then announces the update on the main thread.
void RemoteSettingsStore::OnPrefs(void* storePointer, const core::string&, JsonReadTransfer& reader)
{
    RemoteSettingsStore& store = *static_cast<RemoteSettingsStore*>(storePointer);
    const bool found = reader.EnterMember("prefs", kNoTransferFlags, "map");
    const JsonValue* node = reader.GetCurrentNode();
    if (!found || node == nullptr || !node->IsObject())
    {
        // Leaves the member even when it was not found, so that each EnterMember has its
        // LeaveMember and later listeners get the reader at the top level.
        reader.LeaveMember();
        return;
    }
    {
        // The lock covers only the rebuild, so a reader calling Get sees either the old set or the
        // new one, never a mixture.
        Mutex::AutoLock lock(store.m_Lock);
        // The new document replaces the old set entirely: a key it no longer has is gone.
        store.m_Values.clear();
        for (auto member = node->MemberBegin(); member != node->MemberEnd(); ++member)
        {
            const JsonValue& value = member->value;
            Value entry;
            if (value.IsBool())
            {
                entry.kind = kBool;
                entry.boolValue = value.GetBool();
            }
            else if (value.IsString())
            {
                entry.kind = kString;
                entry.stringValue.assign(value.GetString(), value.GetStringLength());
            }
            else if (value.IsInt())
            {
                // Tested before IsNumber, which also accepts integers. So 3 is kept as an int,
                // while 3.5 and 3000000000 become floats.
                entry.kind = kInt;
                entry.intValue = value.GetInt();
            }
            else if (value.IsNumber())
            {
                // A fraction, an exponent, or an integer past 32 bits.
                entry.kind = kFloat;
                entry.floatValue = static_cast<float>(value.GetDouble());
            }
            else
                continue; // null, arrays and objects have no typed form
            core::string key(member->name.GetString(), member->name.GetStringLength(), kMemCloudService);
            // emplace does not overwrite, so the first of two members with the same name wins.
            store.m_Values.emplace(key, entry);
        }
    }
    reader.LeaveMember();
    GetBackgroundTaskQueue().QueueMainThreadCallback(&CallRemoteSettingsUpdated, nullptr);
}

bool RemoteSettingsStore::Get(const char* key, Value& out)
{
    Mutex::AutoLock lock(m_Lock);
    auto found = m_Values.find(core::string(key, kMemTempAlloc));
    if (found == m_Values.end())
        return false;
    // Copied out under the lock, so the caller's value stays valid when a later document clears
    // the map. For an unknown key, out is left untouched.
    out = found->second;
    return true;
}

size_t RemoteSettingsStore::GetCount()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Values.size();
}

// ---- the client

BasePlimoConnectClient::BasePlimoConnectClient()
    : m_State(kConnectClientNone), m_BaseProtocolVersion(0), m_ProtocolVersion(1), m_ServiceName("analytics"),
      m_AppId(kMemCloudService), m_CloudProjectId(kMemCloudService), m_LocalProjectId(kMemCloudService),
      m_SessionId(0), m_SessionElapsedTime(0), m_LastReportTime(0), m_RunningIndex(0),
      m_RunningInterval(kDefaultRunningInterval), m_TimerEnabled(false), m_TimerStarted(false),
      m_NewSession(false), m_ConfigChanged(false), m_ValuesInFile(false), m_ConfigReady(false),
      m_ConfigFetched(false), m_AnalyticsEnabled(true), m_InChangeState(false),
      m_ConfigUrlOverride(kMemCloudService), m_EventUrlOverride1(kMemCloudService),
      m_EventUrlOverride2(kMemCloudService), m_Handler(nullptr), m_InitFlags(0),
      m_CachedOsVersion(kMemCloudService), m_CachedAppVersion(kMemCloudService),
      m_CachedEngineVersion(kMemCloudService), m_CachedDebugBuild(false), m_Registry(ConfigListenerRegistry::Create()),
      m_ConfigRegistered(false), m_Values(nullptr), m_PendingEvents(kMemCloudService)
{
    AddLive(this);
}

BasePlimoConnectClient::~BasePlimoConnectClient()
{
    // Comes first, so that a main-thread callback still in the queue finds the client gone and
    // does not use it.
    RemoveLive(this);
    ReleasePendingEvents();
    if (m_Handler != nullptr)
    {
        // Others may hold references to the handler, so it must stop calling this object before
        // the reference is given up.
        m_Handler->SetListener(nullptr);
        m_Handler->Release();
        m_Handler = nullptr;
    }
    if (m_Registry != nullptr)
        m_Registry->Release();
}

void BasePlimoConnectClient::SetTimerSecondsSource(SecondsSource source)
{
    s_SecondsSource = source;
}

void BasePlimoConnectClient::SetState(ConnectClientState state)
{
    ConnectClientState expected = m_State.load();
    // A failed exchange loads the current value into expected, so the loop goes on until the new
    // state is stored, whatever the old one was.
    while (!m_State.compare_exchange_weak(expected, state))
    {
    }
}

size_t BasePlimoConnectClient::GetPendingEventCount()
{
    Mutex::AutoLock lock(m_PendingLock);
    return m_PendingEvents.size();
}

void BasePlimoConnectClient::ReleasePendingEvents()
{
    Mutex::AutoLock lock(m_PendingLock);
    for (QueuedEvent* event : m_PendingEvents)
        event->Release();
    m_PendingEvents.clear();
}

// Takes identity and test overrides from the project settings and moves to initialized through
// SetIdentity. Returns false, with the state unchanged, when there are no settings or when the
// session is not interactive outside test mode.
bool BasePlimoConnectClient::InitFromSettings()
{
    PlimoConnectSettings* settings = GetPlimoConnectSettings();
    if (settings == nullptr)
        return false;
    int32_t initMode = 0;
    if (settings->m_TestMode)
    {
        // An empty test address leaves the override unset, and the configuration's own address is
        // used.
        if (!settings->m_TestConfigUrl.empty())
            m_ConfigUrlOverride = settings->m_TestConfigUrl;
        if (!settings->m_TestEventUrl.empty())
        {
            m_EventUrlOverride1 = settings->m_TestEventUrl;
            m_EventUrlOverride2 = settings->m_TestEventUrl;
        }
        initMode = settings->m_TestInitMode;
    }
    else if (!IsInteractiveSession())
        return false;
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const core::string cloudProjectId = player != nullptr ? player->cloudProjectId : core::string(kMemCloudService);
    const core::string localProjectId =
        player != nullptr ? GUIDToString(player->productGUID) : core::string(kMemCloudService);
    // Init modes outside 0 to 2 fall back to 0, so -1 and 3 both give 0.
    SetIdentity(cloudProjectId, localProjectId, initMode >= 0 && initMode <= 2 ? static_cast<uint32_t>(initMode) : 0);
    return true;
}

void BasePlimoConnectClient::SetIdentity(const core::string& cloudProjectId, const core::string& localProjectId,
                                         uint32_t initFlags)
{
    // A project without a cloud id is known by "local." followed by its product GUID.
    if (cloudProjectId.empty())
    {
        m_AppId = "local.";
        m_AppId.append(localProjectId);
    }
    else
        m_AppId = cloudProjectId;
    m_CloudProjectId = cloudProjectId;
    m_LocalProjectId = localProjectId;
    m_InitFlags = initFlags;
    // Comes last because OnInitialize copies these identity fields into the header and hands them
    // to the service handler.
    ChangeState(kConnectClientInitialized);
}

bool BasePlimoConnectClient::ChangeState(ConnectClientState requested)
{
    // Refuses a change asked for from inside another one, so two transitions never interleave. The
    // inner caller gets false.
    if (m_InChangeState)
        return false;
    m_InChangeState = true;
    const ConnectClientState current = m_State.load();
    // The header keeps the id of the last session that ran, so a difference means that the new
    // session has not been announced yet.
    const bool sameSession = !m_NewSession && m_SessionId == m_Header.sessionId;
    const ConnectClientState resolved =
        ResolveConnectState(current, requested, m_AnalyticsEnabled.load(), m_ConfigReady.load(), sameSession);
    switch (resolved)
    {
    case kConnectClientInitialized: OnInitialize(); break;
    case kConnectClientStarted: OnStart(); break;
    case kConnectClientRunning: OnSessionStart(); break;
    case kConnectClientPaused: OnPause(); break;
    case kConnectClientStopped: OnStop(); break;
    case kConnectClientNone: break;
    }
    m_InChangeState = false;
    // True means that a transition was carried out, not that the requested state was reached:
    // asking an initialized client to run gives true and leaves it started.
    return resolved != kConnectClientNone;
}

void BasePlimoConnectClient::Shutdown()
{
    if (m_State.load() == kConnectClientNone || m_Handler == nullptr || m_InChangeState)
        return;
    // The handler is released only afterwards, because OnStop still queues and flushes the last
    // events through it.
    ChangeState(kConnectClientStopped);
    if (m_ConfigRegistered)
    {
        // Has to name the same function and user data as the registration in OnInitialize. The
        // flag is cleared so that a later initialization registers again.
        m_Registry->UnregisterConfigListener("connect", &ReadConnectConfig, &m_ConfigValue);
        m_ConfigRegistered = false;
    }
    m_Handler->SetListener(nullptr);
    m_Handler->Release();
    m_Handler = nullptr;
}

void BasePlimoConnectClient::OnInitialize()
{
    SetState(kConnectClientInitialized);
    m_ConfigReady = false;
    const BuildSettings* build = GetBuildSettingsPtr();
    m_Header.appId = m_AppId;
    m_Header.sdkVersion = kConnectSdkVersion;
    m_Header.platform = kConnectPlatformName;
    m_Header.platformId = kConnectPlatformId;
    m_Header.localProjectId = m_LocalProjectId;
    m_Header.debugDevice = build != nullptr && build->isDebugBuild;
    m_Header.userId = GetCloudUserId();
    // Without a persistent folder the values go to the preferences. RestoreValues and SaveValues
    // both follow this flag, so they use the same place.
    m_ValuesInFile = !GetPersistentDataPath().empty();
    if (m_Handler == nullptr)
    {
        m_Handler = CreateCloudServiceHandler();
        if (m_Handler != nullptr)
            m_Handler->AddRef();
    }
    // The flag keeps a repeated initialization from registering the same listener twice.
    if (!m_ConfigRegistered)
    {
        m_Registry->RegisterConfigListener("connect", &ReadConnectConfig, &m_ConfigValue);
        m_ConfigRegistered = true;
    }
    if (m_Handler != nullptr)
    {
        m_Handler->Initialize(m_AppId, m_InitFlags);
        // Set last, when the header and the configuration listener are ready, since the handler's
        // callbacks use this object.
        m_Handler->SetListener(this);
    }
}

void BasePlimoConnectClient::OnStart()
{
    const ConnectClientState previous = m_State.load();
    SetState(kConnectClientStarted);
    // Coming out of a pause before a configuration was applied asks for nothing again and only
    // restores the started state.
    if (previous == kConnectClientPaused && !m_ConfigReady.load())
        return;
    m_ConfigReady = false;
    // The first start reads the cached file, and OnFileRead then asks for the download. Later
    // starts go straight to the download.
    if (m_ConfigFetched.load())
        RequestConfig();
    else
        ReadCachedConfig();
}

// Enters running: hands the handler the session header and dispatch settings, reports start,
// install and device changes, saves the values, and then passes on what had been waiting.
void BasePlimoConnectClient::OnSessionStart()
{
    SetState(kConnectClientRunning);
    if (m_Handler == nullptr)
        return;
    bool sessionStart = false;
    if (m_NewSession || m_SessionId != m_Header.sessionId)
    {
        m_Handler->ResetRetryDelay();
        // Updated before the header is written out below, so the handler gets the new session's
        // id.
        m_Header.sessionId = m_SessionId;
        sessionStart = true;
    }
    core::string header(kMemCloudService);
    m_Header.ToJson(header);
    const GroupingConfig& grouping = m_ConfigValue.session.grouping;
    // The configuration's unsigned values are capped before the cast, so 4294967295 becomes
    // 2147483647 and not a negative number.
    m_Handler->StartEventSession(header, static_cast<int32_t>(std::min<uint32_t>(grouping.maxNumInQueue, INT32_MAX)),
                                 static_cast<int32_t>(std::min<uint32_t>(grouping.maxTimeoutInSec, INT32_MAX)));

    m_DispatchConfig.format = 1;
    m_DispatchConfig.maxEventsPerRequest = grouping.maxNumInGroup;
    m_DispatchConfig.archivedSessionExpiry = grouping.archivedSessionExpiryTimeInSec;
    m_DispatchConfig.maxContinuousRequests = grouping.maxContinuousRequest;
    m_DispatchConfig.continuousLimitWait = grouping.maxContinuousRequestTimeoutInSec;
    // A test address takes precedence over the one from the configuration, separately for each of
    // the two.
    m_DispatchConfig.url1 = !m_EventUrlOverride1.empty() ? m_EventUrlOverride1 : m_ConfigValue.eventsEndPoint;
    m_DispatchConfig.url2 = !m_EventUrlOverride2.empty() ? m_EventUrlOverride2 : m_ConfigValue.eventsNewEndPoint;
    m_DispatchConfig.retryDelays = m_ConfigValue.session.dispatchRetryInSec;
    CloudWebService::WebRequestRestHeaderMap headers;
    if (m_Header.debugDevice)
        headers.SetHeader("debug_device", "true", true);
    m_Handler->SetConfig(m_DispatchConfig, &headers);

    // Noted before the install event sets appInstalled, so that CheckDeviceInfo does not take a
    // first run for an update.
    const bool installedBefore = m_Values != nullptr && m_Values->appInstalled;
    if (sessionStart)
    {
        AppStartEvent start;
        // Flag 1 sends the event to the handler at once, so the start event comes ahead of the
        // pending ones passed on below.
        QueueEvent(start, 1);
        if (m_Values != nullptr && !m_Values->appInstalled)
        {
            ConnectDeviceSource source;
            FillConnectDeviceSource(source);
            AppInstallEvent install;
            install.m_EngineVersion = kConnectEngineVersion;
            install.m_AppVersion = source.appVersion;
            QueueEvent(install, 1);
            m_Values->appInstalled = true;
        }
    }
    CheckDeviceInfo(installedBefore);
    // Saved after the install and device checks, because both change the stored values.
    SaveValues();
    {
        Mutex::AutoLock lock(m_PendingLock);
        for (QueuedEvent* event : m_PendingEvents)
        {
            m_Handler->QueueEvent(event);
            // Gives up the list's reference once the handler has been handed the event.
            event->Release();
        }
        m_PendingEvents.clear();
    }
    m_NewSession = false;
}

void BasePlimoConnectClient::OnAppRunning()
{
    SendAppRunning();
    SaveValues();
}

void BasePlimoConnectClient::SendAppRunning()
{
    // The elapsed time is in milliseconds and is cut to whole seconds: 90500 gives 90.
    AppRunningEvent running(static_cast<uint32_t>(m_SessionElapsedTime / 1000), 0, 0, 0, ComputeLocalTimeOffset());
    QueueEvent(running, 0);
}

void BasePlimoConnectClient::OnPause()
{
    // Reported before the state changes, because an event with flag 0 goes to the handler only
    // while the state is running and would otherwise be left pending.
    OnAppRunning();
    SetState(kConnectClientPaused);
    if (m_Handler != nullptr)
    {
        // Flushed before the session is stopped, so the report just queued is part of the flush.
        m_Handler->FlushEvents();
        m_Handler->StopEventSession(true);
    }
}

void BasePlimoConnectClient::OnStop()
{
    // A client that is stopped while started or paused has no running time to report here; the
    // pause has already done it.
    if (m_State.load() == kConnectClientRunning)
        OnAppRunning();
    AppStopEvent stop;
    // Flag 1 is needed because the client may not be running, and a pending event would miss the
    // flush below.
    QueueEvent(stop, 1);
    if (m_Handler != nullptr)
        m_Handler->FlushEvents();
    // Set before the session closes, so that file callbacks arriving from now on return early.
    SetState(kConnectClientStopped);
    if (m_Handler != nullptr)
    {
        m_Handler->CloseEventSession();
        m_Handler->PauseDispatch();
    }
}

// Stamps the event with the current time and serializes it right away, so the caller's object,
// often a local, is not needed afterwards.
void BasePlimoConnectClient::QueueEvent(CloudServiceEvent& event, uint32_t queueFlags)
{
    event.SetTimeStamp(GetConnectWallClockMilliseconds());
    core::string json(kMemCloudService);
    CloudWebService::ToJson(event, json, m_ProtocolVersion, m_ServiceName);
    // Versions start at 0 and 1, so the line format is used by default. A configuration with
    // protocol version 0 makes them equal and turns it off.
    const uint32_t format = m_ProtocolVersion != m_BaseProtocolVersion ? QueuedEvent::kFormatLines : 0;
    QueuedEvent* record = QueuedEvent::Create(json.c_str(), json.size(), event.GetFlags(), format);
    if (record != nullptr)
        QueueSerializedEvent(record, queueFlags);
}

// Takes over the caller's reference. It is given up after the handler gets the event, or kept with
// the pending list until OnSessionStart or ReleasePendingEvents lets it go.
void BasePlimoConnectClient::QueueSerializedEvent(QueuedEvent* event, uint32_t queueFlags)
{
    if (m_Handler != nullptr && ((queueFlags & 1u) != 0 || m_State.load() == kConnectClientRunning))
    {
        m_Handler->QueueEvent(event);
        event->Release();
        return;
    }
    Mutex::AutoLock lock(m_PendingLock);
    m_PendingEvents.push_back(event);
}

void BasePlimoConnectClient::OnFileDownloaded(const core::string&, const core::string& etag, bool, int32_t)
{
    if (m_State.load() == kConnectClientStopped)
        return;
    // An answer without a tag leaves the old one in place for the next If-None-Match.
    if (!etag.empty() && m_Values != nullptr)
        m_Values->configEtag = etag;
    // The file is read whether or not the download succeeded, so a failed one carries on with the
    // configuration already on disk.
    ReadCachedConfig();
}

void BasePlimoConnectClient::OnFileRead(const core::string&, const core::string& content, bool success)
{
    if (m_State.load() == kConnectClientStopped)
        return;
    // Parsing fills m_ConfigValue through the registered listener. A failed read is not the end:
    // the steps below still run with the values held so far.
    if (success)
        m_Registry->DispatchConfig(content.c_str());
    if (!m_ConfigFetched.load())
    {
        // The handler's download queue and the preferences belong to the main thread: the values are
        // restored and the download asked for there, on the next frame.
        m_ConfigFetched = true;
        GetBackgroundTaskQueue().QueueMainThreadCallback(&FirstRequestOnMainThread, this);
        return;
    }
    m_ConfigChanged = true;
    // Skipped when not started, since applying exists to move a waiting client on to running.
    if (m_State.load() == kConnectClientStarted)
        GetBackgroundTaskQueue().QueueMainThreadCallback(&ApplyConfigOnMainThread, this);
}

void BasePlimoConnectClient::FirstRequestOnMainThread(void* client)
{
    BasePlimoConnectClient* self = static_cast<BasePlimoConnectClient*>(client);
    // IsLive has to come first: the client may have been destroyed since the callback was queued,
    // and reading its state would then touch freed memory.
    if (!IsLive(self) || self->m_State.load() == kConnectClientStopped)
        return;
    // Restored before the request, which sends the saved configuration tag.
    self->RestoreValues();
    self->RequestConfig();
}

void BasePlimoConnectClient::ApplyConfigOnMainThread(void* client)
{
    BasePlimoConnectClient* self = static_cast<BasePlimoConnectClient*>(client);
    if (IsLive(self))
        self->ApplyConfig();
}

void BasePlimoConnectClient::ApplyConfig()
{
    m_AnalyticsEnabled = m_ConfigValue.enabled;
    // With analytics turned off, events collected while waiting are dropped and not sent later.
    if (!m_ConfigValue.enabled)
        ReleasePendingEvents();
    // A negative version keeps the one in use.
    if (m_ConfigValue.protocolVersion >= 0)
        m_ProtocolVersion = static_cast<uint32_t>(m_ConfigValue.protocolVersion);
    m_RunningIndex = 0;
    // Starts again at the first interval of the new list, capped so that the cast cannot turn
    // negative.
    m_RunningInterval = m_ConfigValue.appRunningTimeoutInSec.empty()
                            ? kDefaultRunningInterval
                            : static_cast<int32_t>(std::min<uint32_t>(m_ConfigValue.appRunningTimeoutInSec[0], INT32_MAX));
    m_ConfigReady = true;
    // ChangeState reads the analytics and ready flags set above, so they have to be in place
    // first. With analytics off this ends in paused.
    if (m_State.load() == kConnectClientStarted)
        ChangeState(kConnectClientRunning);
}

void BasePlimoConnectClient::UpdateTimer()
{
    if (!m_TimerEnabled || m_State.load() != kConnectClientRunning)
        return;
    const int32_t now = static_cast<int32_t>(EngineSeconds());
    // The first call while running only notes the time, so a full interval passes before the first
    // report.
    if (!m_TimerStarted)
    {
        m_TimerStarted = true;
        m_LastReportTime = now;
        return;
    }
    if (now - m_LastReportTime < m_RunningInterval)
        return;
    const dynamic_array<uint32_t>& intervals = m_ConfigValue.appRunningTimeoutInSec;
    if (intervals.empty())
        m_RunningInterval = kDefaultRunningInterval;
    else
    {
        // Moves along the list and stays on its last entry. With 60 and 300 the first report comes
        // after 60 seconds and later ones 300 seconds apart.
        if (m_RunningIndex + 1 < intervals.size())
            ++m_RunningIndex;
        m_RunningInterval = static_cast<int32_t>(std::min<uint32_t>(intervals[m_RunningIndex], INT32_MAX));
    }
    m_LastReportTime = now;
    // Only the event is sent. The values are not saved on each tick, unlike in OnAppRunning.
    SendAppRunning();
}

// Asks the handler to download the configuration, with the client's identity in the headers. The
// result comes back through OnFileDownloaded.
void BasePlimoConnectClient::RequestConfig()
{
    Handler* handler = m_Handler;
    if (handler == nullptr)
        return;
    const core::string& base = !m_ConfigUrlOverride.empty() ? m_ConfigUrlOverride : m_ConfigValue.configBaseURL;
    // Without a configured host there is nowhere to ask: nothing is sent, and the client goes on as after
    // a failed download, with whatever configuration it kept.
    if (base.empty())
    {
        ReadCachedConfig();
        return;
    }
    // Gives the base address followed by the app id and ".json", or by "localproject.json" for a
    // project without a cloud id.
    core::string url(base);
    url.append("/");
    if (!m_CloudProjectId.empty())
    {
        url.append(m_AppId);
        url.append(".json");
    }
    else
        url.append("localproject.json");

    char platformId[16];
    std::snprintf(platformId, sizeof platformId, "%u", kConnectPlatformId);
    char sessionId[24];
    std::snprintf(sessionId, sizeof sessionId, "%llu", static_cast<unsigned long long>(m_SessionId));
    CloudWebService::WebRequestRestHeaderMap headers;
    headers.SetHeader("platform", kConnectPlatformName, true);
    headers.SetHeader("clouduserid", m_Header.cloudUserId.c_str(), true);
    headers.SetHeader("userid", m_Header.userId.c_str(), true);
    headers.SetHeader("debug_device", m_Header.debugDevice ? "true" : "false", true);
    headers.SetHeader("platformid", platformId, true);
    headers.SetHeader("deviceid", m_Header.deviceId.c_str(), true);
    headers.SetHeader("sdk_ver", m_Header.sdkVersion.c_str(), true);
    headers.SetHeader("localprojectid", m_Header.localProjectId.c_str(), true);
    headers.SetHeader("appid", m_AppId.c_str(), true);
    headers.SetHeader("sessionid", sessionId, true);
    headers.SetHeader("build_guid", m_Header.buildGuid.c_str(), true);
    // With the tag of the last file the server can answer 304 and send no body. Without a saved
    // tag the full file is asked for.
    if (m_Values != nullptr && !m_Values->configEtag.empty())
        headers.SetHeader("If-None-Match", m_Values->configEtag.c_str(), true);
    handler->DownloadFile(core::string(kConfigFileName, kMemCloudService), url, &headers);
}

void BasePlimoConnectClient::ReadCachedConfig()
{
    if (m_Handler != nullptr)
        m_Handler->ReadFileAsync(core::string(kConfigFileName, kMemCloudService));
}

// Fills the values from the last run. When there is no text, or it does not parse, they stay as
// they are.
void BasePlimoConnectClient::RestoreValues()
{
    if (m_Values == nullptr)
        return;
    core::string text(kMemCloudService);
    if (m_ValuesInFile)
    {
        if (m_Handler == nullptr || !m_Handler->ReadFile(core::string(kValuesFileName, kMemCloudService), text))
            return;
    }
    else
        text = PlayerPrefs::GetString(kAnalyticsValuesPreference, "");
    if (text.empty())
        return;
    JsonReadTransfer reader(text.c_str(), 0, kMemCloudService);
    if (!reader.HasParseError())
        m_Values->Read(reader);
}

// Counterpart of RestoreValues. A client without a values object, as the base class is by itself,
// saves nothing.
void BasePlimoConnectClient::SaveValues()
{
    if (m_Values == nullptr)
        return;
    JsonWriteTransfer writer;
    m_Values->Write(writer);
    core::string text(kMemCloudService);
    writer.WriteText(text);
    if (m_ValuesInFile)
    {
        if (m_Handler != nullptr)
            m_Handler->SaveFile(core::string(kValuesFileName, kMemCloudService), text);
    }
    else
        PlayerPrefs::SetString(kAnalyticsValuesPreference, text.c_str());
}

// Reports the device when its details differ from those last reported, and a new app or engine
// version when the app was already installed. The caller saves the values afterwards.
void BasePlimoConnectClient::CheckDeviceInfo(bool installedBefore)
{
    if (m_Values == nullptr)
        return;
    ConnectDeviceSource source;
    FillConnectDeviceSource(source);
    DeviceInfoEvent info(source);
    // Compares with the previous check of this run, whereas the hash below compares with the last
    // report in the saved values. Either match ends the check.
    const bool unchanged = info.m_OsVersion == m_CachedOsVersion && info.m_AppVersion == m_CachedAppVersion &&
                           info.m_EngineVersion == m_CachedEngineVersion && info.m_DebugBuild == m_CachedDebugBuild;
    m_CachedOsVersion = info.m_OsVersion;
    m_CachedAppVersion = info.m_AppVersion;
    m_CachedEngineVersion = info.m_EngineVersion;
    m_CachedDebugBuild = info.m_DebugBuild;
    if (unchanged || info.m_Hash == m_Values->appInfoHash)
        return;
    // The fuller details are filled in only now, when the event is certain to be sent.
    info.FillDeviceDetails(source);
    m_Values->appInfoHash = info.m_Hash;
    bool changed = false;
    if (installedBefore)
    {
        AppUpdateEvent update;
        const bool engineChanged = m_Values->engineVersion != kConnectEngineVersion;
        if (engineChanged)
        {
            update.m_EngineVersion = kConnectEngineVersion;
            changed = true;
        }
        if (m_Values->appVersion != info.m_AppVersion)
        {
            update.m_AppVersion = info.m_AppVersion;
            // Sent here, after the engine version was filled in above, so one event covers both
            // changes. The branch below sends it when only the engine changed.
            QueueEvent(update, 1);
            changed = true;
        }
        else if (engineChanged)
            QueueEvent(update, 1);
    }
    QueueEvent(info, 1);
    // A first install stores the versions too, so the next run has something to compare with.
    if (changed || !installedBefore)
    {
        m_Values->engineVersion = kConnectEngineVersion;
        m_Values->appVersion = info.m_AppVersion;
    }
}

// ---- the engine's client

PlimoConnectClient::PlimoConnectClient()
{
    // The base class works through this pointer and leaves it null, which is why its methods test
    // it.
    m_Values = &m_PersistentValues;
    EngineCallbackHub::Get().analyticsStateChanged.Register(&OnSessionStateNotification, this);
    if (m_Registry != nullptr)
        m_RemoteSettings.m_Registered =
            m_Registry->RegisterConfigListener("prefs", &RemoteSettingsStore::OnPrefs, &m_RemoteSettings);
    if (s_StageUsers++ == 0)
        PlayerLoopCallbacks[kSlotAnalyticsUpdate] = &AnalyticsUpdateStage;
}

PlimoConnectClient::~PlimoConnectClient()
{
    // Notifications are cut off first, so that none reaches a client that is partly torn down.
    EngineCallbackHub::Get().analyticsStateChanged.Unregister(&OnSessionStateNotification, this);
    if (m_RemoteSettings.m_Registered && m_Registry != nullptr)
        m_Registry->UnregisterConfigListener("prefs", &RemoteSettingsStore::OnPrefs, &m_RemoteSettings);
    m_RemoteSettings.m_Registered = false;
    // Clears the slot only if it still holds this callback, so one installed by someone else
    // stays.
    if (--s_StageUsers == 0 && PlayerLoopCallbacks[kSlotAnalyticsUpdate] == &AnalyticsUpdateStage)
        PlayerLoopCallbacks[kSlotAnalyticsUpdate] = nullptr;
    // Called here and not from the base destructor, because stopping may save m_PersistentValues
    // and call overrides, and both are gone once this destructor has finished.
    Shutdown();
}

void PlimoConnectClient::OnSessionStateNotification(void* client, int state, uint64_t sessionId, uint64_t elapsed)
{
    static_cast<PlimoConnectClient*>(client)->OnSessionStateChanged(state, sessionId, elapsed);
}

void BasePlimoConnectClient::OnSessionStateChanged(int state, uint64_t sessionId, uint64_t elapsedMilliseconds)
{
    // Stays set until OnSessionStart has announced the session, even if pauses come in between.
    if (sessionId != m_SessionId)
        m_NewSession = true;
    m_SessionId = sessionId;
    m_SessionElapsedTime = elapsedMilliseconds;
    switch (state)
    {
    case kSessionPaused: ChangeState(kConnectClientPaused); return;
    case kSessionStopped: Shutdown(); return;
    case kSessionStarted:
    case kSessionResumed: break;
    default: return;
    }
    const ConnectClientState current = m_State.load();
    // Initializing has to succeed before a start means anything. On a first start this leads from
    // none to initialized, and the request to run below then gives started.
    if ((current == kConnectClientNone || current == kConnectClientStopped) && !InitFromSettings())
        return;
    // Resuming the same session does not ask for the advertising identifier again.
    if (state == kSessionResumed && !m_NewSession)
    {
        ChangeState(kConnectClientRunning);
        return;
    }
    if (ChangeState(kConnectClientRunning))
        RequestAdsId();
}

void PlimoConnectClient::QueueEvent(CloudServiceEvent& event, uint32_t queueFlags)
{
    BasePlimoConnectClient::QueueEvent(event, queueFlags);
}

BasePlimoConnectClient::Handler* PlimoConnectClient::CreateCloudServiceHandler()
{
    CloudWebServicesManager* manager = GetCloudWebServicesManager();
    // A null result is allowed: the client then has no handler, and events collect in the pending
    // list.
    return manager != nullptr ? manager->GetCloudServiceHandler(CloudWebService::kCloudServiceAnalytics) : nullptr;
}

void PlimoConnectClient::OnInitialize()
{
    // Both are set before the base class runs, so the header is complete when the handler gets its
    // listener.
    m_Header.deviceId = GetDeviceUniqueId();
    m_Header.buildGuid = GetBuildGUID();
    BasePlimoConnectClient::OnInitialize();
}

void PlimoConnectClient::RequestAdsId()
{
    PlimoConnectSettings* settings = GetPlimoConnectSettings();
    if (settings == nullptr || !settings->m_PlimoAdsSettings.m_Enabled || !IsInteractiveSession())
        return;
    // The platform answers at once: null when it has no advertising identifier.
    bool tracking = false;
    const char* identifier = GetAdvertisingIdentifier(&tracking);
    OnAdsIdReceived(core::string(identifier != nullptr ? identifier : "", kMemCloudService), tracking,
                    core::string(identifier != nullptr ? "" : "no advertising identifier", kMemCloudService));
}

void PlimoConnectClient::OnAdsIdReceived(const core::string& advertisingId, bool trackingEnabled,
                                         const core::string& error)
{
    if (!error.empty() || advertisingId.empty())
        return;
    DeviceInfoEvent info(advertisingId.c_str(), trackingEnabled);
    // Flag 0, because the client has usually only started by now: the event waits in the pending
    // list until the session runs.
    QueueEvent(info, 0);
}

// ---- identifiers

core::string GetBuildGUID()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    return build != nullptr ? GUIDToString(build->buildGUID) : core::string(kMemCloudService);
}

core::string GetDeviceUniqueId()
{
    ConnectDeviceSource source;
    FillConnectDeviceSource(source);
    return source.deviceId;
}

core::string ReadLegacyAnalyticsUserId(const core::string& persistentPath, const core::string& cloudProjectId)
{
    core::string id(kMemCloudService);
    // The project id becomes a folder name in the paths below, so an empty one, or one with a
    // slash or dots that lead elsewhere, ends the search.
    if (persistentPath.empty() || !IsPlainPathPart(cloudProjectId))
        return id;
    const char* const kFolders[] = {"%s/Plimo/%s/Analytics/values", "%s/Plimo/%s/Cloud/Analytics/values"};
    for (const char* folder : kFolders)
    {
        // The first call only measures. The buffer then gets one byte more for the terminator,
        // which the later resize takes off again.
        const int length = std::snprintf(nullptr, 0, folder, persistentPath.c_str(), cloudProjectId.c_str());
        if (length <= 0)
            return id;
        core::string path(kMemTempAlloc);
        path.resize(static_cast<size_t>(length) + 1);
        std::snprintf(path.data(), path.size(), folder, persistentPath.c_str(), cloudProjectId.c_str());
        path.resize(static_cast<size_t>(length));
        core::string content(kMemTempAlloc);
        // Only a file that cannot be opened leads to the second folder. One that opens but holds
        // no id ends the search with an empty result.
        if (!ReadSmallFile(path, content))
            continue;
        static const char kKey[] = "\"userid\":\"";
        const size_t start = content.find(kKey);
        if (start == core::string::npos)
            return id;
        // sizeof counts the terminator, hence the 1 taken off. For "userid":"abc" at the start of
        // the text, begin is 10 and end is 13, which gives abc.
        const size_t begin = start + sizeof(kKey) - 1;
        const size_t end = content.find('"', begin);
        if (end == core::string::npos)
            return id;
        id.assign(content.c_str() + begin, end - begin);
        return id;
    }
    return id;
}

// Tries the cache in the settings, the preferences, the older values files and at last a new GUID.
// What it finds is cached, so later calls return the same id without a search.
core::string GetCloudUserId()
{
    PlimoConnectSettings* settings = GetPlimoConnectSettings();
    if (settings == nullptr)
        return core::string(kMemCloudService);
    core::string& cache = settings->GetCloudUserIdCache();
    if (!cache.empty())
        return cache;
    const char* stored = PlayerPrefs::GetString(kCloudUserIdPreference, "");
    core::string id(stored != nullptr ? stored : "", kMemCloudService);
    if (id.empty() || id == kZeroUserId)
    {
        const PlayerSettings* player = GetPlayerSettingsPtr();
        id = ReadLegacyAnalyticsUserId(GetPersistentDataPath(),
                                       player != nullptr ? player->cloudProjectId : core::string(kMemTempAlloc));
        if (!id.empty())
            PlayerPrefs::SetString(kCloudUserIdPreference, id.c_str());
        else
        {
            id = GUIDToString(GenerateGUID());
            PlayerPrefs::SetString(kCloudUserIdPreference, id.c_str());
            // A generated id exists nowhere else, so it is written out at once. One from an older
            // file could be read from there again.
            PlayerPrefs::Sync();
        }
    }
    cache = id;
    return id;
}
} // namespace Connect
} // namespace PlimoEngine

namespace
{
// Built at the first ConnectClientInstance call, so registering its lifetime alone does not start
// a client.
LazyStaticObject<PlimoEngine::Connect::PlimoConnectClient>
    s_Client(kMemCloudService, LazyStaticObject<PlimoEngine::Connect::PlimoConnectClient>::kCreateOnFirstUse);
} // namespace

PlimoEngine::Connect::PlimoConnectClient& ConnectClientInstance()
{
    return *s_Client.Get();
}

PlimoEngine::Connect::PlimoConnectClient* GetConnectClientIfExists()
{
    // Gives null until something has asked for the instance, so callers have to test the result.
    return s_Client.GetIfExists();
}

void RegisterConnectClientLifetime(RuntimeInitializeAndCleanupTable& table)
{
    s_Client.Register(table);
}
