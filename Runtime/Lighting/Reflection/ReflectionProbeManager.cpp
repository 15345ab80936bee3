/*
 * Holds one default reflection and packs its intensity into four decode values.
 * SetDefaultReflection leaves those values as they were until RebuildProbeData runs. A single
 * shared manager exists between Initialize and Cleanup, and the getter returns null outside that
 * span.
 */
#include "Runtime/Lighting/Reflection/ReflectionProbeManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
ReflectionProbeManager* s_Manager = nullptr;
}

void ReflectionProbeManager::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
}

void ReflectionProbeManager::RebuildProbeData()
{
    m_Decode[0] = m_DefaultIntensity;
    m_Decode[1] = 1.0f;
    m_Decode[2] = 0.0f;
    m_Decode[3] = 0.0f;
}

void InitializeReflectionProbeManager()
{
    if (s_Manager == nullptr)
        s_Manager = PLIMO_NEW(ReflectionProbeManager, kMemRenderer)();
}

void CleanupReflectionProbeManager()
{
    if (s_Manager != nullptr)
        PLIMO_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

ReflectionProbeManager* GetReflectionProbeManager()
{
    return s_Manager;
}
