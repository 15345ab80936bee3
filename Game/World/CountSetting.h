#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// One whole-number setting of a scene; its readers decide what it counts.

namespace Marrowtide
{
class CountSetting : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CountSetting, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { value = 24; }

    int32_t value;
};
} // namespace Marrowtide
