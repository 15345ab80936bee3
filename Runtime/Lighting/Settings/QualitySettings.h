#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The project's quality levels and the one in force. The level in force starts from the player
// preference "PlimoGraphicsQuality" (the stored index as the fallback) and a change is written back.
// A level's values are read by their consumers from the level in force; applying a level hands its
// level-of-detail values to the LOD groups.

// Defaults are the lowest level's ("Very Low").
struct QualitySetting
{
    DECLARE_SERIALIZE_TYPE("QualitySetting")
    core::string name;
    // Lights drawn per pixel; at least 0.
    int32_t pixelLightCount = 0;
    // 0 none, 1 hard only, 2 hard and soft.
    int32_t shadows = 0;
    // Shadow map resolution step 0..3, for lights that leave it to the level.
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    // 1, 2 or 4.
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split = Vector3f(1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f);
    int32_t shadowmaskMode = 0;
    // Bones per vertex for skinned renderers that leave it to the level: 1, 2 or 4.
    int32_t blendWeights = 1;
    // The textures' master mip limit, 0..10.
    int32_t textureQuality = 1;
    // 0 off, 1 per texture, 2 forced on.
    int32_t anisotropicTextures = 0;
    // Multisample count 0, 2, 4 or 8.
    int32_t antiAliasing = 0;
    // Vertical blanks per frame, 0..2.
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    // Handed to the LOD groups when the level is applied: above 0.01, and 0..7.
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    // Streamed texture uploads: the per-frame time budget (ms) and the staging memory (MB).
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 4;
    float resolutionScalingFixedDPIFactor = 1.0f;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~QualitySettings() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The six default levels, "Ultra" in force.
    void ResetDefaults() override;
    // A list that is empty gets the "High" level; each level's values are brought into range and the
    // index in force is kept inside the list.
    void CheckConsistency() override;
    // The level in force from the preference, the stored index as the default.
    void PostLoad(PostLoadMode mode) override;

    int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    const QualitySetting& GetLevel(int index) const { return m_QualitySettings[index]; }
    QualitySetting& GetLevel(int index) { return m_QualitySettings[index]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // The index of the level of that name, or -1.
    int FindLevel(const char* name) const;
    dynamic_array<QualitySetting>& GetLevelList() { return m_QualitySettings; }
    // The level in force; the default level when the list is empty.
    const QualitySetting& GetCurrentLevel() const;
    // Clamped into the list, stored, written to the preference, then applied (expensive changes only
    // when asked).
    void SetQualityLevel(int index, bool applyExpensiveChanges);

    float GetShadowDistance() const { return GetCurrentLevel().shadowDistance; }
    // Edits the level in force (not stored); a negative distance becomes 0.
    void SetShadowDistance(float distance);
    // While the game runs, the floor of the maximum LOD level handed to the LOD groups.
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

private:
    int ClampIndex(int index) const;
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    void BuildDefaultLevels(dynamic_array<QualitySetting>& levels) const;

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

QualitySettings& GetQualitySettings();
QualitySettings* TryGetQualitySettings();
// The blend weights of the level in force; 4 without quality settings.
int GetCurrentQualityBlendWeights();
// The level's LOD bias and maximum LOD level into the LOD groups; while the game runs the maximum is
// at least the stripped level.
void QualitySettingsApplyLOD(const QualitySetting& level, int32_t strippedMaximumLODLevel);
// Whoever owns the screen asks for its resolution again when a level change alters anti-aliasing or
// vertical sync with expensive changes allowed; without one nothing happens.
void SetQualityResolutionReapplier(void (*reapply)());
