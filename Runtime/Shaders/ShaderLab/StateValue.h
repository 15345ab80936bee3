#pragma once

#include <cstdint>
#include <limits>

class ShaderPropertySheet;

namespace ShaderLab
{
// A render-state value: a constant, or (name != -1) a property looked up when states are evaluated.
struct StateValue
{
    float constant = 0.0f;
    int32_t name = -1;

    static StateValue Constant(float value) { return StateValue{value, -1}; }
    static StateValue Property(int32_t propertyName) { return StateValue{0.0f, propertyName}; }

    bool operator==(const StateValue& other) const
    {
        // Bitwise, so a property reference never equals a constant that happens to resolve alike.
        return name == other.name && (name != -1 || constant == other.constant);
    }
    bool IsPlainProperty() const { return static_cast<uint32_t>(name) < 0x40000000u; }

    // The constant, or the property's first float (0 when missing).
    float Resolve(const ShaderPropertySheet* local, const ShaderPropertySheet* global) const
    {
        return name == -1 ? constant : ResolveProperty(local, global);
    }
    float ResolveProperty(const ShaderPropertySheet* local, const ShaderPropertySheet* global) const;
};

// Float to integer the engine's way: truncated toward zero, NaN 0, out-of-range values saturated to the
// int32 limits. Inline: every pass applied truncates its stencil reference.
inline int32_t TruncateStateValue(float value)
{
    if (value != value)
        return 0;
    // 2^31 is exactly representable; anything at or beyond it saturates.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
// Truncated as above, then clamped to [low, high].
int32_t ClampStateValue(float value, int32_t low, int32_t high);
} // namespace ShaderLab
