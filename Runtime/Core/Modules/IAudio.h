#pragma once

// The interface through which engine code reaches the audio module; null when the module is absent.
// Its operations are added by the module that implements it.
class IAudio
{
public:
    virtual ~IAudio() = default;
};
