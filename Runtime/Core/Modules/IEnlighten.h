#pragma once

// The interface through which engine code reaches the realtime global illumination runtime; null when the
// module is absent. Its operations are added by the module that implements it.
class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
};
