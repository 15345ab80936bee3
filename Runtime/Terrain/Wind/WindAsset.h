#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Terrain/Wind/WindModel.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// A tree's wind: the authored parameters and the global wind model they drive, registered with the
// tree winds from load until the asset goes away. Level-of-detail trees whose renderers name the asset
// (through a wind receiver beside them) sway with the model.
//
// Stored form, after the name:
//   m_Words         float[]   the first words of the parameter block; missing words keep their defaults
//   m_Options       UInt8[]   the first option bytes, likewise
//   m_GustsEnabled  bool      the model draws random gusts
class WindAsset : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(WindAsset, NamedObject)
public:
    DECLARE_SERIALIZE_TYPE("WindAsset")
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // Defined in WindAssetTransfer.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    WindAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WindAsset() override;

    // The stored values become the model's parameters; its state starts again.
    void PostLoad(PostLoadMode mode) override;

    // What a load would have read; PostLoad applies it.
    void SetStoredValues(const float* words, size_t wordCount, const uint8_t* options, size_t optionCount,
                         bool gustsEnabled);

    const dynamic_array<float>& GetStoredWords() const { return m_Words; }
    const dynamic_array<uint8_t>& GetStoredOptions() const { return m_Options; }

    const WindModel& GetModel() const { return m_Model; }
    WindModel& GetModel() { return m_Model; }
    bool IsRegistered() const { return m_Registered; }
    // Set by the tree renderers in a frame that needs the model advanced; the wind stage clears it.
    uint8_t GetNeedsUpdate() const { return m_NeedsUpdate; }

private:
    void ApplyStoredValues();

    dynamic_array<float> m_Words;
    dynamic_array<uint8_t> m_Options;
    bool m_GustsEnabled = false;
    WindModel m_Model;
    uint8_t m_NeedsUpdate = 0;
    bool m_Registered = false;
};
