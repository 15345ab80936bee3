/*
 * Keeps the list of quality levels and the index of the one in force, and pushes that level's
 * values to the texture, LOD and resolution code. Transfer reads the list and upgrades older
 * forms; PostLoad then repairs it, picks the index from the stored preference or the command line,
 * and applies it. SetQualityLevel is the path for a change at run time and also saves the choice.
 * Both end in ApplySettings, which expects a repaired list and does nothing with an empty one. The
 * index is passed through ClampIndex because preferences and callers may name a level that the
 * list does not have.
 */
#include "Runtime/Lighting/Settings/QualitySettings.h"

#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

PLIMO_REGISTER_CLASS(QualitySettings, 47);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

namespace
{
// Key of the saved level index: SetQualityLevel writes it and PostLoad reads it.
const char kQualityPreference[] = "PlimoGraphicsQuality";
const char* const kDefaultLevelNames[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
const int kDefaultLevelCount = 6;
// Index of "High" in the default tables, used by CheckConsistency to repair an empty list.
const int kHighLevel = 3;

// The columns of the six default levels where they differ from the "Very Low" one.
struct DefaultLevelValues
{
    // The rows below are filled by position, so a field added or moved here must be added or moved
    // in each row too. Most columns are int32_t, and a swapped pair of those would still compile.
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t shadowmaskMode, blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, highEnd;
    float lodBias;
    int32_t particleRaycastBudget;
};
// highEnd: soft vegetation, realtime reflection probes and camera-facing billboards.
const DefaultLevelValues kDefaultLevels[kDefaultLevelCount] = {
    {0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
    {0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
    {1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, 0.7f, 64},
    {2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
    {3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
    {4, 2, 2, 4, 150.0f, 1, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
};
// The six levels of files that stored them as fields, in the defaults' order.
const char* const kOldLevelFields[kDefaultLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful",
                                                          "Fantastic"};
// Null until SetQualityResolutionReapplier installs a callback; ApplySettings tests for that
// before calling.
void (*s_ReapplyResolution)() = nullptr;

int32_t ClampInt(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// 1, 2 or 4; 3 becomes 2.
int32_t ClampToOneTwoFour(int32_t value)
{
    // Zero and negative counts land on 1, and larger ones stop at 4, so 8 gives 4.
    if (value <= 1)
        return 1;
    return value < 4 ? 2 : 4;
}

// Rounds down to 0, 2, 4 or 8: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
int32_t ClampAntiAliasing(int32_t value)
{
    if (value <= 1)
        return 0;
    if (value < 4)
        return 2;
    return value < 8 ? 4 : 8;
}

// Corrects a level in place, since loaded values may lie outside their ranges. Choices such as
// shadows stop at the nearest end, so 5 becomes 2, while cascades, blend weights and antialiasing
// round down to a permitted step.
void ClampLevel(QualitySetting& level)
{
    if (level.pixelLightCount < 0)
        level.pixelLightCount = 0;
    level.textureQuality = ClampInt(level.textureQuality, 0, 10);
    level.anisotropicTextures = ClampInt(level.anisotropicTextures, 0, 2);
    level.vSyncCount = ClampInt(level.vSyncCount, 0, 2);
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

// The list starts empty with index 0, a state that GetCurrentLevel and ApplySettings allow for.
QualitySettings::QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label), m_StrippedMaximumLODLevel(0),
      m_CurrentQuality(0)
{
}

QualitySettings::~QualitySettings() = default;

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    constexpr bool kTypeTreeRead = std::is_same_v<TransferFunction, TypeTreeReadTransfer>;
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    transfer.Transfer(blendWeights, "blendWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", 1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    if constexpr (kTypeTreeRead)
    {
        // Version 1 had an on/off flag in place of the count: true becomes 1, and false or a
        // missing field becomes 0.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool syncToVBL = false;
            if (transfer.HasStoredField("syncToVBL"))
                transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
        else
            transfer.Transfer(vSyncCount, "vSyncCount");
    }
    else
        transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    // No references: the remap back end has nothing to visit.
    if (transfer.IsRemapPPtrTransfer())
        return;
    constexpr bool kTypeTreeRead = std::is_same_v<TransferFunction, TypeTreeReadTransfer>;
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    if constexpr (kTypeTreeRead)
    {
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            // Six named fields over the defaults; the oldest files knew no projection choice.
            dynamic_array<QualitySetting> levels(kMemTempAlloc);
            // Starting from the defaults lets a level whose old field is missing keep its default
            // values. Old and new names pair up by index, so "Good" is read over the "High" row at
            // index 3.
            BuildDefaultLevels(levels);
            for (int i = 0; i < kDefaultLevelCount; ++i)
                if (transfer.HasStoredField(kOldLevelFields[i]))
                    transfer.Transfer(levels[i], kOldLevelFields[i]);
            // Has to follow the reads above, because it overrides both the defaults and whatever a
            // read left in the field.
            if (transfer.IsVersionSmallerOrEqual(2))
                for (QualitySetting& level : levels)
                    level.shadowProjection = 0;
            // The temporary list ends with this block, so its levels are copied into the member
            // list.
            m_QualitySettings.clear();
            for (const QualitySetting& level : levels)
                m_QualitySettings.push_back(level);
        }
        else
        {
            transfer.Transfer(m_QualitySettings, "m_QualitySettings");
            transfer.Align();
        }
        // Files of version 3 and older come through here as well. The index read at the top is
        // replaced by the mobile default, or by 2 when the file has none; CheckConsistency brings
        // it into range later.
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            int32_t mobile = 2;
            if (transfer.HasStoredField("m_DefaultMobileQuality"))
                transfer.Transfer(mobile, "m_DefaultMobileQuality");
            m_CurrentQuality = mobile;
            // Names are replaced by index, which fits a list of exactly six levels; a list of
            // another size keeps its stored names.
            if (m_QualitySettings.size() == size_t(kDefaultLevelCount))
                for (int i = 0; i < kDefaultLevelCount; ++i)
                    m_QualitySettings[i].name = core::string(kDefaultLevelNames[i], GetMemoryLabel());
        }
    }
    else
    {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Align();
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

// Replaces whatever the list held. Each level begins as a plain QualitySetting and then takes its
// table row, so fields without a column, such as shadowProjection and maximumLODLevel, keep the
// type's own defaults. The names are made with this object's memory label even when the list
// itself is temporary.
void QualitySettings::BuildDefaultLevels(dynamic_array<QualitySetting>& levels) const
{
    levels.clear_dealloc();
    levels.resize_initialized(kDefaultLevelCount, QualitySetting());
    for (int i = 0; i < kDefaultLevelCount; ++i)
    {
        QualitySetting& level = levels[i];
        const DefaultLevelValues& values = kDefaultLevels[i];
        level.name = core::string(kDefaultLevelNames[i], GetMemoryLabel());
        level.pixelLightCount = values.pixelLightCount;
        level.shadows = values.shadows;
        level.shadowResolution = values.shadowResolution;
        level.shadowCascades = values.shadowCascades;
        level.shadowDistance = values.shadowDistance;
        level.shadowmaskMode = values.shadowmaskMode;
        level.blendWeights = values.blendWeights;
        level.antiAliasing = values.antiAliasing;
        level.textureQuality = values.textureQuality;
        level.anisotropicTextures = values.anisotropicTextures;
        level.vSyncCount = values.vSyncCount;
        level.softParticles = values.softParticles;
        // One column drives three flags, so they switch on together from "High" upwards.
        level.softVegetation = level.realtimeReflectionProbes = level.billboardsFaceCameraPosition = values.highEnd;
        level.lodBias = values.lodBias;
        level.particleRaycastBudget = values.particleRaycastBudget;
    }
}

void QualitySettings::ResetDefaults()
{
    BuildDefaultLevels(m_QualitySettings);
    // The last default level, index 5, which is "Ultra".
    m_CurrentQuality = kDefaultLevelCount - 1;
}

// Leaves at least one level, with the levels clamped and the index inside the list. The list must
// be repaired before the index is clamped against it: an empty list with index 5 ends as a single
// "High" level with index 0.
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

// Settles the level in rising priority: the index from the file, then the saved preference, then
// the command line. The consistency check comes first so that the preference is clamped against a
// list that has entries; a preference saved under a longer list may be too large for this one.
void QualitySettings::PostLoad(PostLoadMode mode)
{
    (void)mode;
    CheckConsistency();
    m_CurrentQuality = ClampIndex(PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality));
    // "-quality-level <name>" chooses a level for this run only; the stored choice stays as it was.
    const core::string requested = GetCommandLineValue("quality-level");
    if (!requested.empty())
    {
        // Assigns the index directly instead of calling SetQualityLevel, which would save it as
        // the preference. An unknown name logs a warning and keeps the level chosen so far.
        const int index = FindLevel(requested.c_str());
        if (index >= 0)
            m_CurrentQuality = index;
        else
            LogReport(kLogModeWarning, 0, "-quality-level: no quality level is named \"%s\"", requested.c_str());
    }
    // With -1 there is no previous level to compare with, so the resolution callback is not called
    // during loading.
    ApplySettings(-1, false);
}

// Searches from the front, so the first of several levels with the same name wins; -1 means no
// match.
int QualitySettings::FindLevel(const char* name) const
{
    for (int i = 0; i < GetLevelCount(); ++i)
        if (m_QualitySettings[i].name == name)
            return i;
    return -1;
}

const QualitySetting& QualitySettings::GetCurrentLevel() const
{
    // Static, so the reference returned for an empty list stays valid after the call.
    static const QualitySetting kDefaultLevel;
    if (m_QualitySettings.empty())
        return kDefaultLevel;
    return m_QualitySettings[ClampIndex(m_CurrentQuality)];
}

// Negative indices give 0 and large ones the last level: with six levels, 9 gives 5. An empty list
// also gives 0, which is no valid element then, so callers that index the list check for emptiness
// first.
int QualitySettings::ClampIndex(int index) const
{
    if (index < 0)
        return 0;
    const int last = GetLevelCount() - 1;
    return index > last ? (last < 0 ? 0 : last) : index;
}

// Remembers the old index before overwriting it, because ApplySettings compares the two levels.
// The clamped index is what gets saved, not the one asked for.
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    const int previous = m_CurrentQuality;
    m_CurrentQuality = ClampIndex(index);
    PlayerPrefs::SetInt(kQualityPreference, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

// Edits the current level in the list itself, so the value is still there after switching to
// another level and back. Negative distances become 0; nothing is saved to the preferences or
// reapplied here.
void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    m_QualitySettings[ClampIndex(m_CurrentQuality)].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

// Texture and LOD values are pushed on each call with a non-empty list. The resolution callback
// runs just when the caller allows expensive changes, the previous index is valid, and
// antialiasing or vSync differs. With the defaults, going from "Medium" to "High" skips it (0 and
// 1 in both), while "High" to "Very High" calls it because antialiasing goes from 0 to 2.
void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    // No level is read from an empty list; the consistency check repairs it first.
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrentLevel();
    SetAnisotropicFilteringMode(level.anisotropicTextures);
    SetMasterTextureLimit(level.textureQuality, true);
    QualitySettingsApplyLOD(level, m_StrippedMaximumLODLevel);
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= GetLevelCount())
        return;
    const QualitySetting& previous = m_QualitySettings[previousIndex];
    if ((previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount) &&
        s_ReapplyResolution != nullptr)
        s_ReapplyResolution();
}

void SetQualityResolutionReapplier(void (*reapply)())
{
    s_ReapplyResolution = reapply;
}

// In play mode the level's maximum is raised to the stripped one when that is higher: a level with
// 0 and a stripped value of 2 gives 2. Outside play mode the level's own value is used unchanged.
void QualitySettingsApplyLOD(const QualitySetting& level, int32_t strippedMaximumLODLevel)
{
    int32_t maximum = level.maximumLODLevel;
    if (IsPlayModeActive() && strippedMaximumLODLevel > maximum)
        maximum = strippedMaximumLODLevel;
    LODGroupRegistry& registry = GetLODGroupRegistry();
    registry.SetLODBias(level.lodBias);
    registry.SetMaximumLODLevel(maximum);
}

// Dereferences without a check, so the manager must exist; callers that may run without it use
// TryGetQualitySettings.
QualitySettings& GetQualitySettings()
{
    return *TryGetQualitySettings();
}

// Null when there is no such manager, as the cast passes null through.
QualitySettings* TryGetQualitySettings()
{
    return static_cast<QualitySettings*>(GetGameManager(kQualitySettings));
}

// Falls back to 4, the highest count ClampLevel permits, when there is no manager or it has no
// levels.
int GetCurrentQualityBlendWeights()
{
    const QualitySettings* settings = TryGetQualitySettings();
    if (settings == nullptr || settings->GetLevelCount() == 0)
        return 4;
    return settings->GetLevel(settings->GetCurrentIndex()).blendWeights;
}
