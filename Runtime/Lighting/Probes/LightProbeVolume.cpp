#include "Runtime/Lighting/Probes/LightProbeVolume.h"

#include "Runtime/Lighting/Probes/LightProbeVolumeTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(LightProbeVolume, 262);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(LightProbeVolume)

LightProbeVolume::LightProbeVolume(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

LightProbeVolume::~LightProbeVolume()
{
    // A volume destroyed without the will-destroy notification must not stay listed.
    Release();
}

void LightProbeVolume::RegisterWithManager()
{
    m_Volume.gameObject = GetGameObjectPtr();
    // Its grid may be stale after time away from the list.
    m_Volume.dirty = true;
    if (ProbeVolumeManager* manager = GetProbeVolumeManager())
        manager->Register(m_Volume);
}

void LightProbeVolume::UnregisterFromManager()
{
    if (ProbeVolumeManager* manager = GetProbeVolumeManager())
        manager->Unregister(m_Volume);
}

void LightProbeVolume::OnWillDestroy()
{
    Super::OnWillDestroy();
    Release();
}

void LightProbeVolume::Release()
{
    UnregisterFromManager();
    ReleaseProbeVolumeTextures(m_Volume);
    m_Volume.gameObject = nullptr;
}
