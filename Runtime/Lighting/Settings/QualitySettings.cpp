#include "Runtime/Lighting/Settings/QualitySettings.h"

#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(QualitySettings, 47);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

namespace
{
const char kQualityPreference[] = "PlimoGraphicsQuality";
const char* const kDefaultLevelNames[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
const int kDefaultLevelCount = 6;
const int kHighLevel = 3;

// The columns of the six default levels where they differ from the "Very Low" one.
struct DefaultLevelValues
{
    int32_t shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t shadowmaskMode, blendWeights, antiAliasing;
    float lodBias;
};
const DefaultLevelValues kDefaultLevels[kDefaultLevelCount] = {
    {0, 0, 1, 15.0f, 0, 1, 0, 0.3f}, {0, 0, 1, 20.0f, 0, 2, 0, 0.4f}, {1, 0, 1, 20.0f, 0, 2, 0, 0.7f},
    {2, 1, 2, 40.0f, 1, 2, 0, 1.0f}, {2, 2, 2, 70.0f, 1, 4, 2, 1.5f}, {2, 2, 4, 150.0f, 1, 4, 2, 2.0f},
};

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// 1, 2 or 4; 3 becomes 2.
int32_t ClampToOneTwoFour(int32_t value)
{
    if (value <= 1)
        return 1;
    return value < 4 ? 2 : 4;
}

int32_t ClampAntiAliasing(int32_t value)
{
    if (value <= 1)
        return 0;
    if (value < 4)
        return 2;
    return value < 8 ? 4 : 8;
}

void ClampLevel(QualitySetting& level)
{
    level.shadows = ClampInt(level.shadows, 0, 2);
    level.shadowResolution = ClampInt(level.shadowResolution, 0, 3);
    level.shadowProjection = ClampInt(level.shadowProjection, 0, 1);
    level.shadowCascades = ClampToOneTwoFour(level.shadowCascades);
    level.antiAliasing = ClampAntiAliasing(level.antiAliasing);
    if (level.shadowDistance < 0.0f)
        level.shadowDistance = 0.0f;
    if (level.shadowNearPlaneOffset < 0.0f)
        level.shadowNearPlaneOffset = 0.0f;
    level.blendWeights = ClampToOneTwoFour(level.blendWeights);
    // Written so that NaN fails the test too.
    if (!(level.lodBias > 0.01f))
        level.lodBias = 0.01f;
    level.maximumLODLevel = ClampInt(level.maximumLODLevel, 0, 7);
}
} // namespace

QualitySettings::QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label), m_StrippedMaximumLODLevel(0),
      m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() = default;

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    // No references: the remap back end has nothing to visit.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
}

void QualitySettings::BuildDefaultLevels(dynamic_array<QualitySetting>& levels) const
{
    levels.clear_dealloc();
    levels.resize_initialized(kDefaultLevelCount, QualitySetting());
    for (int i = 0; i < kDefaultLevelCount; ++i)
    {
        QualitySetting& level = levels[i];
        const DefaultLevelValues& values = kDefaultLevels[i];
        level.name = core::string(kDefaultLevelNames[i], GetMemoryLabel());
        level.shadows = values.shadows;
        level.shadowResolution = values.shadowResolution;
        level.shadowCascades = values.shadowCascades;
        level.shadowDistance = values.shadowDistance;
        level.shadowmaskMode = values.shadowmaskMode;
        level.blendWeights = values.blendWeights;
        level.antiAliasing = values.antiAliasing;
        level.lodBias = values.lodBias;
    }
}

void QualitySettings::ResetDefaults()
{
    BuildDefaultLevels(m_QualitySettings);
    m_CurrentQuality = kDefaultLevelCount - 1;
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
    {
        dynamic_array<QualitySetting> defaults(kMemTempAlloc);
        BuildDefaultLevels(defaults);
        m_QualitySettings.push_back(defaults[kHighLevel]);
    }
    for (QualitySetting& level : m_QualitySettings)
        ClampLevel(level);
    m_CurrentQuality = ClampIndex(m_CurrentQuality);
}

void QualitySettings::PostLoad(PostLoadMode mode)
{
    (void)mode;
    CheckConsistency();
    m_CurrentQuality = ClampIndex(PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality));
    ApplySettings(-1, false);
}

const QualitySetting& QualitySettings::GetCurrentLevel() const
{
    static const QualitySetting kDefaultLevel;
    if (m_QualitySettings.empty())
        return kDefaultLevel;
    return m_QualitySettings[ClampIndex(m_CurrentQuality)];
}

int QualitySettings::ClampIndex(int index) const
{
    if (index < 0)
        return 0;
    const int last = GetLevelCount() - 1;
    return index > last ? (last < 0 ? 0 : last) : index;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    const int previous = m_CurrentQuality;
    m_CurrentQuality = ClampIndex(index);
    PlayerPrefs::SetInt(kQualityPreference, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    m_QualitySettings[ClampIndex(m_CurrentQuality)].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    // The texture and screen values go to those systems once they read them.
    (void)previousIndex;
    (void)applyExpensiveChanges;
    if (m_QualitySettings.empty())
        return;
    QualitySettingsApplyLOD(GetCurrentLevel(), m_StrippedMaximumLODLevel);
}

void QualitySettingsApplyLOD(const QualitySetting& level, int32_t strippedMaximumLODLevel)
{
    int32_t maximum = level.maximumLODLevel;
    if (IsPlayModeActive() && strippedMaximumLODLevel > maximum)
        maximum = strippedMaximumLODLevel;
    LODGroupRegistry& registry = GetLODGroupRegistry();
    registry.SetLODBias(level.lodBias);
    registry.SetMaximumLODLevel(maximum);
}

QualitySettings& GetQualitySettings()
{
    return *TryGetQualitySettings();
}

QualitySettings* TryGetQualitySettings()
{
    return static_cast<QualitySettings*>(GetGameManager(kQualitySettings));
}

int GetCurrentQualityBlendWeights()
{
    const QualitySettings* settings = TryGetQualitySettings();
    if (settings == nullptr || settings->GetLevelCount() == 0)
        return 4;
    return settings->GetLevel(settings->GetCurrentIndex()).blendWeights;
}
