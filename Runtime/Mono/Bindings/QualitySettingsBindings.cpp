/*
 * Passes a script's quality level index, and whether to apply expensive changes with it, to the
 * quality settings.
 */
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"

// PlimoEngine.QualitySettings.

namespace PlimoBindings
{
void QualitySettings_SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    GetQualitySettings().SetQualityLevel(index, applyExpensiveChanges);
}
PLIMO_REGISTER_BINDING(QualitySettings, SetQualityLevel, QualitySettings_SetQualityLevel)
} // namespace PlimoBindings
