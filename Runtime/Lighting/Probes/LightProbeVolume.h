#pragma once

#include "Runtime/Lighting/Probes/ProbeVolumeManager.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

// A probe volume: renderers on its game object that ask for one are lit from a grid of probe lighting
// sampled around them instead of from one probe. Listed with the volume manager while enabled on an
// active game object; the manager refreshes its grid and texture.
//
// Stored form, after the behaviour's fields:
//   m_BoundingMode, m_ResolutionMode, m_RefreshMode (int each), m_CustomResolution (3 ints),
//   m_Density (float), m_CustomSize, m_CustomOrigin (Vector3f each), m_SamplesOnCorners (bool)
class LightProbeVolume : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(LightProbeVolume, Behaviour)
public:
    LightProbeVolume(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LightProbeVolume() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void OnWillDestroy() override;

    const ProbeVolume& GetVolume() const { return m_Volume; }

private:
    void Release();

    ProbeVolume m_Volume;
};
