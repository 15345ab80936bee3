#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/Terrain/Wind/WindSource.h"

// A source of wind for trees, blowing along its transform's forward axis (directional) or out from its
// position within a radius (spherical); listed with the tree winds while it is enabled on an active
// game object.
//
// Stored form, after the behaviour's fields:
//   m_Mode int (0 directional, 1 spherical), m_Radius, m_WindMain, m_WindTurbulence,
//   m_WindPulseMagnitude, m_WindPulseFrequency (float each)
class WindZone : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(WindZone, Behaviour)
public:
    WindZone(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WindZone() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    const WindSource& GetSource() const { return m_Source; }
    // Values a listed source changes take effect in the next wind update.
    void SetMode(int32_t mode) { m_Source.mode = mode == WindSource::kSpherical ? mode : WindSource::kDirectional; }
    void SetMainStrength(float strength) { m_Source.mainStrength = strength; }

private:
    WindSource m_Source;
};
