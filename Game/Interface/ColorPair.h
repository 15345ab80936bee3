#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Colors.h"

// Two colours a display picks between, white and yellow unless the scene says otherwise.

namespace Marrowtide
{
class ColorPair : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ColorPair, PlimoEngine::MonoBehaviour)
public:
    void Ctor()
    {
        first = PlimoEngine::Color::get_white();
        second = PlimoEngine::Color::get_yellow();
    }

    PlimoEngine::Color first;
    PlimoEngine::Color second;
};
} // namespace Marrowtide
