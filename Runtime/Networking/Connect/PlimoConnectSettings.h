#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

class PlimoConnectSettings;

// One online service's switches, kept by the project's connect settings. Only the test switches, the
// ads switch and the cloud user id matter at run time; the rest is carried through the file unchanged.
class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void SetOwner(PlimoConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() {}
    virtual void OnOwnerDestroyed() {}

    PlimoConnectSettings* GetOwner() const { return m_Owner; }

    bool m_Enabled = false;

private:
    PlimoConnectSettings* m_Owner = nullptr;
};

class CrashReportingSettings : public BaseConnectSettings
{
public:
    DECLARE_SERIALIZE_TYPE("CrashReportingSettings")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The event URL survives a reset.
    void Reset() override;

    core::string m_EventUrl;
};

class PlimoPurchasingSettings : public BaseConnectSettings
{
public:
    DECLARE_SERIALIZE_TYPE("PlimoPurchasingSettings")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void Reset() override;

    bool m_TestMode = false;
};

class PlimoAnalyticsSettings : public BaseConnectSettings
{
public:
    DECLARE_SERIALIZE_TYPE("PlimoAnalyticsSettings")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The test URLs survive a reset.
    void Reset() override;

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
};

class PlimoAdsSettings : public BaseConnectSettings
{
public:
    DECLARE_SERIALIZE_TYPE("PlimoAdsSettings")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void Reset() override;

    uint32_t m_EnabledPlatforms = 0xFFFFFFFFu;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId;
};

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    DECLARE_SERIALIZE_TYPE("PerformanceReportingSettings")
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void Reset() override;
};

// The project's settings for the online services, in the global game managers file: the connect
// client's test switches and one settings object per service. Making it also makes the connect client.
class PlimoConnectSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(PlimoConnectSettings, GlobalGameManager)
public:
    enum
    {
        kServiceCount = 5
    };

    PlimoConnectSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PlimoConnectSettings() override;

    DECLARE_SERIALIZE_TYPE("PlimoConnectSettings")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The switches off and the services' own resets; the test URLs are kept.
    void ResetDefaults() override;

    // In list order: crash reporting, purchasing, analytics, ads, performance reporting.
    BaseConnectSettings* GetService(int index) const
    {
        return index >= 0 && index < m_ServiceCount ? m_Services[index] : nullptr;
    }
    int GetServiceCount() const { return m_ServiceCount; }

    // Filled by the connect client the first time it is asked; never stored.
    core::string& GetCloudUserIdCache() { return m_CloudUserId; }

    CrashReportingSettings m_CrashReportingSettings;
    PlimoPurchasingSettings m_PlimoPurchasingSettings;
    PlimoAnalyticsSettings m_PlimoAnalyticsSettings;
    PlimoAdsSettings m_PlimoAdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;

    bool m_Enabled;
    bool m_TestMode;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
    int32_t m_TestInitMode;

private:
    BaseConnectSettings* m_Services[kServiceCount];
    int m_ServiceCount;
    core::string m_CloudUserId;
};

// The manager of the global-manager table, or null before the settings managers are loaded (or when the
// project has none).
PlimoConnectSettings* GetPlimoConnectSettings();
