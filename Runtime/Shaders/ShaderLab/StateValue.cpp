/*
 * Turns render-state values into numbers, reading properties through ShaderPropertyLookup and
 * limiting integers to a range.
 */
#include "Runtime/Shaders/ShaderLab/StateValue.h"

#include "Runtime/Shaders/ShaderLab/ShaderPropertyLookup.h"

#include <cstdint>
#include <limits>

namespace ShaderLab
{
float StateValue::ResolveProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global) const
{
    const ShaderPropertyValueRef ref = ShaderPropertyLookup::GetFloat(local, global, name);
    // Needs no null check, since GetFloat points at zeros when the property is missing.
    return *static_cast<const float*>(ref.value);
}

int32_t ClampStateValue(float value, int32_t low, int32_t high)
{
    const int32_t truncated = TruncateStateValue(value);
    // For 0..255, 300.7 becomes 300, then 255. Low must not exceed high.
    return truncated < low ? low : (truncated > high ? high : truncated);
}
} // namespace ShaderLab
