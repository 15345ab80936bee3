#include "Runtime/Networking/Connect/PlimoConnectSettings.h"

#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(PlimoConnectSettings, 310);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(PlimoConnectSettings)

// Names and switches only: a reference remap has nothing to visit in any of them.
#define PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES(Type)                                                      \
    template <>                                                                                              \
    struct MightContainObjectReference<Type>                                                                 \
    {                                                                                                        \
        static constexpr bool value = false;                                                                 \
    };
PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES(CrashReportingSettings)
PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES(PlimoPurchasingSettings)
PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES(PlimoAnalyticsSettings)
PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES(PlimoAdsSettings)
PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES(PerformanceReportingSettings)
#undef PLIMO_CONNECT_SETTINGS_WITHOUT_REFERENCES

template <class TransferFunction>
void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_EventUrl);
    TRANSFER(m_Enabled);
    transfer.Align();
}

void CrashReportingSettings::Reset()
{
    m_Enabled = false;
}

template <class TransferFunction>
void PlimoPurchasingSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Enabled);
    TRANSFER(m_TestMode);
    transfer.Align();
}

void PlimoPurchasingSettings::Reset()
{
    m_Enabled = false;
    m_TestMode = false;
}

template <class TransferFunction>
void PlimoAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Enabled);
    TRANSFER(m_InitializeOnStartup);
    TRANSFER(m_TestMode);
    transfer.Align();
    TRANSFER(m_TestEventUrl);
    TRANSFER(m_TestConfigUrl);
}

void PlimoAnalyticsSettings::Reset()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
}

template <class TransferFunction>
void PlimoAdsSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Enabled);
    TRANSFER(m_InitializeOnStartup);
    TRANSFER(m_TestMode);
    transfer.Align();
    TRANSFER(m_EnabledPlatforms);
    TRANSFER(m_GameId);
}

void PlimoAdsSettings::Reset()
{
    m_Enabled = false;
    m_EnabledPlatforms = 0xFFFFFFFFu;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_GameId.clear();
}

template <class TransferFunction>
void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Enabled);
    transfer.Align();
}

void PerformanceReportingSettings::Reset()
{
    m_Enabled = false;
}

PlimoConnectSettings::PlimoConnectSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Enabled(false), m_TestMode(false), m_TestInitMode(0), m_Services(),
      m_ServiceCount(0)
{
    BaseConnectSettings* const services[kServiceCount] = {&m_CrashReportingSettings, &m_PlimoPurchasingSettings,
                                                          &m_PlimoAnalyticsSettings, &m_PlimoAdsSettings,
                                                          &m_PerformanceReportingSettings};
    for (BaseConnectSettings* service : services)
    {
        m_Services[m_ServiceCount++] = service;
        service->SetOwner(this);
    }
    ConnectClientInstance();
}

PlimoConnectSettings::~PlimoConnectSettings()
{
    for (int i = 0; i < m_ServiceCount; ++i)
        m_Services[i]->OnOwnerDestroyed();
}

void PlimoConnectSettings::ResetDefaults()
{
    GlobalGameManager::ResetDefaults();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (int i = 0; i < m_ServiceCount; ++i)
        m_Services[i]->Reset();
}

template <class TransferFunction>
void PlimoConnectSettings::Transfer(TransferFunction& transfer)
{
    // The manager base stores nothing.
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(m_Enabled);
    TRANSFER(m_TestMode);
    transfer.Align();
    TRANSFER(m_TestEventUrl);
    TRANSFER(m_TestConfigUrl);
    TRANSFER(m_TestInitMode);
    transfer.Align();
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_PlimoPurchasingSettings, "PlimoPurchasingSettings");
    transfer.Transfer(m_PlimoAnalyticsSettings, "PlimoAnalyticsSettings");
    transfer.Transfer(m_PlimoAdsSettings, "PlimoAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}

PlimoConnectSettings* GetPlimoConnectSettings()
{
    return static_cast<PlimoConnectSettings*>(GetGameManager(kPlimoConnectSettings));
}
