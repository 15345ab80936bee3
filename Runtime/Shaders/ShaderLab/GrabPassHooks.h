#pragma once

#include <cstdint>

struct ShaderPassContext;

namespace ShaderLab
{
// Grab passes copy the current target into a render texture, which lives above the shaders; start-up
// installs the operations. The name is the pass's grab texture name, -1 for the unnamed grab.
struct GrabPassHooks
{
    // Grabs at once when a camera is current and publishes the texture in the context.
    void (*grabImmediate)(int32_t grabName, ShaderPassContext& context) = nullptr;
    // Runs the record a render loop prepared for the name, from its record map.
    void (*grabPrepared)(int32_t grabName, ShaderPassContext& context, const void* records) = nullptr;
};

void SetGrabPassHooks(const GrabPassHooks& hooks);
const GrabPassHooks& GetGrabPassHooks();
} // namespace ShaderLab
