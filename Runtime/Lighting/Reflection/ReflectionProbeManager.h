#pragma once

#include <cstdint>

// The scene's reflection probes; so far the default reflection every object without a probe uses.
class ReflectionProbeManager
{
public:
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    int32_t GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }
    // The HDR decode values of the default reflection: intensity, 1 (linear), 0, 0.
    const float* GetDefaultDecodeValues() const { return m_Decode; }
    // Brings the probe data up to date with the default reflection.
    void RebuildProbeData();

private:
    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    float m_Decode[4] = {1, 1, 0, 0};
};

// Made and freed by the render settings' class hooks.
void InitializeReflectionProbeManager();
void CleanupReflectionProbeManager();
ReflectionProbeManager* GetReflectionProbeManager();
