#include "Runtime/Shaders/ShaderLab/StateValue.h"

#include "Runtime/Shaders/ShaderLab/ShaderPropertyLookup.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ShaderLab
{
float StateValue::Resolve(const ShaderPropertySheet* local, const ShaderPropertySheet* global) const
{
    if (name == -1)
        return constant;
    const ShaderPropertyValueRef ref = ShaderPropertyLookup::GetFloat(local, global, name);
    return *static_cast<const float*>(ref.value);
}

int32_t TruncateStateValue(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is exactly representable; anything at or beyond it saturates.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t ClampStateValue(float value, int32_t low, int32_t high)
{
    const int32_t truncated = TruncateStateValue(value);
    return truncated < low ? low : (truncated > high ? high : truncated);
}
} // namespace ShaderLab
