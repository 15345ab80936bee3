#pragma once

// Managed value types cross to the engine by address as the engine's record of the same layout: the
// internal call's function type names the engine record, so the address is handed over as one.

namespace PlimoEngine
{
template <typename Native, typename Managed>
Native* AsNative(Managed& value)
{
    static_assert(sizeof(Native) == sizeof(Managed), "the managed value must have the engine's layout");
    return reinterpret_cast<Native*>(&value);
}
} // namespace PlimoEngine
