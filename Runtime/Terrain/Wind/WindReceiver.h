#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class WindAsset;

// Beside a tree's renderer: the wind asset that moves it (none keeps the tree still).
//
// Stored form, after the component's fields: m_WindAsset (PPtr<WindAsset>).
class WindReceiver : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(WindReceiver, Component)
public:
    WindReceiver(MemLabelIdentifier label, ObjectCreationMode mode);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferOwnFields(TransferFunction& transfer);

    int32_t GetWindAssetInstanceID() const { return m_WindAsset; }
    void SetWindAssetInstanceID(int32_t id) { m_WindAsset = id; }
    // Null when the reference does not resolve.
    WindAsset* GetWindAsset() const;

private:
    int32_t m_WindAsset = 0;
};
