#include "Runtime/Lighting/Settings/QualitySettings.h"

#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(QualitySettings, 47);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

namespace
{
const char kQualityPreference[] = "PlimoGraphicsQuality";
const char* const kDefaultLevelNames[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
const int32_t kDefaultLevelBlendWeights[] = {1, 2, 2, 2, 4, 4};
const int kDefaultLevelCount = 6;
const int kHighLevel = 3;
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

void QualitySettings::ResetDefaults()
{
    m_QualitySettings.clear_dealloc();
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings.push_back(
            QualitySetting{core::string(kDefaultLevelNames[i], GetMemoryLabel()), kDefaultLevelBlendWeights[i]});
    m_CurrentQuality = kDefaultLevelCount - 1;
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(
            QualitySetting{core::string(kDefaultLevelNames[kHighLevel], GetMemoryLabel())});
    m_CurrentQuality = ClampIndex(m_CurrentQuality);
}

void QualitySettings::PostLoad(PostLoadMode mode)
{
    (void)mode;
    CheckConsistency();
    m_CurrentQuality = ClampIndex(PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality));
    ApplySettings(-1, false);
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

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    // The level's values go to the textures, the LOD manager and the screen once those read them.
    (void)previousIndex;
    (void)applyExpensiveChanges;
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
