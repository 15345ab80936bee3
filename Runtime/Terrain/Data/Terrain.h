#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class TerrainData;

// A terrain in the scene; so far the reference to its data, told of the data's changes.
class Terrain : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Terrain, Behaviour)
public:
    Terrain(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Terrain() override;

    // So far only the reference to the data is read; the terrain's other stored fields come with the
    // component's drawing.
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // Loaded when persistent; null for none.
    TerrainData* GetTerrainData() const;
    void SetTerrainData(TerrainData* data);
    // Told by its terrain data what changed (TerrainChangedFlags); the terrain keeps nothing built
    // from the data yet.
    void OnTerrainDataChanged(int32_t flags);

private:
    PPtr<TerrainData> m_TerrainData;
};
