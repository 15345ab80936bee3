/*
 * Exposes a device's built-in values as flat arrays without copying, so the view must not outlive
 * the device.
 */
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"

#include "Runtime/GfxDevice/GfxDevice.h"

// Readers step through raw words, so padding would shift later elements: vector 2 must start at
// float 8.
static_assert(sizeof(BuiltinVector) == 16, "built-in vectors are four packed floats");
static_assert(sizeof(Matrix4x4f) == 64, "built-in matrices are sixteen packed floats");
static_assert(sizeof(BuiltinTextureValue) == 20, "built-in textures are five packed words");

BuiltinShaderValues GetBuiltinShaderValues(const GfxDevice& device)
{
    return {reinterpret_cast<const float*>(&device.GetBuiltinVector(0)),
            reinterpret_cast<const float*>(&device.GetBuiltinMatrix(0)),
            reinterpret_cast<const int32_t*>(&device.GetBuiltinTexture(0))};
}
