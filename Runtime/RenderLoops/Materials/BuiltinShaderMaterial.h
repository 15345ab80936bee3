#pragma once

#include <cstdint>

class Material;
class Shader;
struct BuiltinShaderSettings;

// The shader of a graphics-settings entry, read from its file when not loaded yet; null for none.
Shader* ResolveBuiltinShader(int32_t shaderInstanceID);
// The material a render feature keeps for one of the graphics settings' built-in shaders, made on first
// use and switched to another shader when the settings change (the same material object). A shader whose
// active sub-shader has fewer passes than the feature needs is reported and leaves the slot as it was.
// The shader, or null without one.
Shader* EnsureBuiltinShaderMaterial(int32_t shaderInstanceID, Material*& material, int minimumPasses);
// The same for a feature's entry of the graphics settings: mode 0 leaves the feature off (null, the slot
// as it was) whatever its shader.
Shader* EnsureBuiltinShaderMaterial(const BuiltinShaderSettings& setting, Material*& material,
                                    int minimumPasses);
