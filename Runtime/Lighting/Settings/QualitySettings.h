#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The project's quality levels and the one in force. The level in force starts from the player
// preference "PlimoGraphicsQuality" (the stored index as the fallback) and a change is written back.
// So far a level is its name; its rendering values come with the systems that read them.

struct QualitySetting
{
    core::string name;
    // Bones per vertex for skinned renderers that leave it to the level: 1, 2 or 4.
    int32_t blendWeights = 2;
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
    // A list that is empty gets the "High" level; the index in force is kept inside the list.
    void CheckConsistency() override;
    // The level in force from the preference, the stored index as the default.
    void PostLoad(PostLoadMode mode) override;

    int GetLevelCount() const { return static_cast<int>(m_QualitySettings.size()); }
    const QualitySetting& GetLevel(int index) const { return m_QualitySettings[index]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamped into the list, stored, written to the preference, then applied (expensive changes only
    // when asked).
    void SetQualityLevel(int index, bool applyExpensiveChanges);

private:
    int ClampIndex(int index) const;
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

QualitySettings& GetQualitySettings();
QualitySettings* TryGetQualitySettings();
// The blend weights of the level in force; 4 without quality settings.
int GetCurrentQualityBlendWeights();
