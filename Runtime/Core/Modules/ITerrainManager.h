#pragma once

// The interface through which engine code reaches the terrain module; null when the module is absent.
// Its operations are added by the module that implements it.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
};
